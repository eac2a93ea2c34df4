/*
 * Checks the HTML status report made from a list of RDM devices and the mail that carries it.
 * Expected reports are put together from the constants and helpers in the unnamed namespace and
 * compared as a whole with statusReportHtml(). The mail tests store an account in QSettings, start
 * a loopback SmtpTestServer, send through the registry or through the controller's keep-alive
 * slot, and read back the JSON record the server made. QSettings is the state they share: init()
 * empties it before each test, so a test has to store what it needs before it sends.
 */
#include "RdmSlotFixture.h"
#include "RdmStatusMail.h"
#include "SmtpTestServer.h"

#include <QJsonArray>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// Part of an exact comparison, so line ends and runs of blanks count: the gap before "charset" has
// to match the report character for character.
const char* const Head = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
                         "<html>\n"
                         " <head>\n"
                         "  <meta http-equiv=\"content-type\" content=\"text/html;       charset=utf-8\">\n"
                         " </head>\n"
                         " <body bgcolor=\"#ffffff\" text=\"#000000\">\n"
                         " <font face=\"Helvetica, Arial, sans-serif\">\n";
// Closes what Head leaves open, in reverse order: font, body, html.
const char* const Tail = " </font>\n"
                         " </body>\n"
                         "</html>\n";

// Takes the place name as it has to appear in the report, so a caller whose setting holds markup
// passes the escaped form. It must not contain a marker such as %2 either, because the chained
// arg() calls would fill it in.
QString counts(const QString& place, int total, int online, int offline)
{
    // The second paragraph stays open at the end. Its closing tag is the first thing discovered()
    // writes, and the table of offline devices, if there is one, goes between the two.
    return QStringLiteral(
               "<h2>RDM online status report from %1</h2><h3>Total number of RDM devices: %2</h3>\n"
               "<p><font color=\"green\"><b>Devices online: %3</b></font></p>\n"
               "<p><font color=\"red\">Devices offline: %4</font><br>\n")
        .arg(place)
        .arg(total)
        .arg(online)
        .arg(offline);
}

// The count is of devices that are neither online nor offline yet: with 4 devices, 1 online and 2
// offline it is 1.
QString discovered(int count)
{
    return QStringLiteral("</p><p><font color=\"gray\">Devices discovered (not                    complete "
                          "yet): %1</font></p>\n")
        .arg(count);
}

// The daily mail on at 08:00, keep-alive off: the keep-alive tick runs only the mail step.
void enableDailyMailAtEight()
{
    // A default-constructed QSettings works on the names set in initTestCase(), so what is written
    // here is seen by other QSettings objects of this process.
    QSettings store;
    store.setValue(QStringLiteral("RdmLogPref/dailyOnlineEmail"), true);
    store.setValue(QStringLiteral("RdmLogPref/dailyOnlineEmailHour"), 8);
    store.setValue(QStringLiteral("RdmTimingPref/keepAlive"), false);
}

// The key is given without its group: "smtpPort" is stored as MailAccountPref/smtpPort. The value
// keeps its QVariant type, so numbers and booleans can be passed directly.
void setMailPref(const char* key, const QVariant& value)
{
    QSettings().setValue(QStringLiteral("MailAccountPref/") + QLatin1String(key), value);
}

// Gives the decoded body of the first part of a mail. A record without "parsed" or "parts" reads
// as an empty array and gives empty bytes, so a malformed mail fails the caller's comparison
// instead of crashing the test.
QByteArray payloadOf(const QJsonObject& mail)
{
    const QJsonArray parts = mail.value("parsed").toObject().value("parts").toArray();
    return parts.isEmpty()
               ? QByteArray()
               : QByteArray::fromBase64(parts.at(0).toObject().value("payload").toString().toLatin1());
}

} // namespace

// The RDM online status report and the mail that carries it, against the loopback SMTP server.
class TestRdmStatusMail : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, ahead of the first init(). The names have to be set by then: init()
    // clears the settings they select, and a name of the test's own keeps other programs' settings
    // out of that.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_rdmstatusmail"));
    }

    // Runs before each test function and before each data row, so an account stored for one row is
    // gone in the next.
    void init() { QSettings().clear(); }

    // With no place stored the report falls back to "My place", and with no offline device it has
    // no table: the discovered paragraph follows the counts directly.
    void reportWithoutDevices()
    {
        RdmDeviceData registry;
        QCOMPARE(registry.statusReportHtml(), QLatin1String(Head) +
                                                  counts(QStringLiteral("My place"), 0, 0, 0) +
                                                  discovered(0) + QLatin1String(Tail));
    }

    void reportListsOfflineDevicesEscaped()
    {
        // Angle brackets and the ampersand have to come out escaped in the heading, while the
        // umlaut stays as it is.
        QSettings().setValue(QStringLiteral("RdmLogPref/placeLocation"), QStringLiteral("Hall <A> & Bühne"));
        RdmSlotFixture f;
        const quint8 uids[3][6] = {
            {0x7F, 0xF7, 0, 0, 0, 2}, {0x7F, 0xF7, 0, 0, 0, 3}, {0x7F, 0xF7, 0, 0, 0, 4}};
        QList<RdmDevice*> devices{f.dev};
        // The text and the bytes of a UID are separate arguments and have to agree: i = 0 gives
        // "...:02" and uids[0] ends in 2, up to "...:04" for i = 2.
        for (int i = 0; i < 3; ++i) {
            auto* device = new RdmDevice(&f.node, 2, 0x0123, QStringLiteral("7f:f7:00:00:00:0%1").arg(i + 2),
                                         uids[i], nullptr, &f.catalogue);
            f.registry.addDevice(device->uid(), device);
            devices.append(device);
        }
        // Online, offline with a label, still discovering, offline with the default location.
        devices[0]->replyReceived();
        // The label also carries quotation marks, which are escaped like the brackets. devices[3]
        // gets neither label nor location, so its row shows an empty label and "Undefined".
        devices[1]->setLabel(QStringLiteral("Spot <b>\"Ünï\"</b>"));
        devices[1]->setLocation(QStringLiteral("Truss & 1"));
        // Three missed replies in a row take a device offline. devices[2] is left out on purpose:
        // with neither a reply nor a miss it stays in the discovered count.
        for (RdmDevice* device : {devices[1], devices[3]}) {
            for (int i = 0; i < 3; ++i)
                device->missedReply();
        }
        // Rows exist for the two offline devices alone, :02 and :04. The online device and the one
        // still being discovered appear just in the counts.
        const QString table = QStringLiteral("<style type=\"text/css\">\n"
                                             "table.uids {\n"
                                             " border-width: 1px;\n"
                                             " border-spacing: 2px;\n"
                                             " border-style: outset;\n"
                                             " border-color: red;\n"
                                             " border-collapse: collapse;\n"
                                             " background-color: white;\n"
                                             "}\n"
                                             "table.uids th, table.uids td {\n"
                                             " border-width: 1px;\n"
                                             " padding: 4px;\n"
                                             " border-style: inset;\n"
                                             " border-color: gray;\n"
                                             " background-color: white;\n"
                                             " -moz-border-radius: ;\n"
                                             "}\n"
                                             "</style> <table class=\"uids\">\n"
                                             " <tr>\n"
                                             " <th>Uid</th>\n"
                                             " <th>Label</th>\n"
                                             " <th>Location</th>\n"
                                             " </tr>\n"
                                             " <tr>\n"
                                             " <td>7f:f7:00:00:00:02</td>\n"
                                             " <td>Spot &lt;b&gt;&quot;Ünï&quot;&lt;/b&gt;</td>\n"
                                             " <td>Truss &amp; 1</td>\n"
                                             " </tr>\n"
                                             " <tr>\n"
                                             " <td>7f:f7:00:00:00:04</td>\n"
                                             " <td></td>\n"
                                             " <td>Undefined</td>\n"
                                             " </tr>\n"
                                             " </table>");
        // The numbers add up: 4 in total are 1 online, 2 offline and 1 discovered.
        QCOMPARE(f.registry.statusReportHtml(),
                 QLatin1String(Head) + counts(QStringLiteral("Hall &lt;A&gt; &amp; Bühne"), 4, 1, 2) + table +
                     discovered(1) + QLatin1String(Tail));
    }

    // The report of a list no registry keeps: it counts what the list holds when it is made.
    void reportOfAPlainList()
    {
        QSettings().setValue(QStringLiteral("RdmLogPref/placeLocation"), QStringLiteral("Studio"));
        // Declared ahead of the devices that are given its address, so it is destroyed after them.
        RdmContainer catalogue;
        const quint8 uids[2][6] = {{0x7F, 0xF7, 0, 0, 0, 0x11}, {0x7F, 0xF7, 0, 0, 0, 0x12}};
        RdmDevice online(nullptr, 1, 0, QStringLiteral("7f:f7:00:00:00:11"), uids[0], nullptr, &catalogue);
        RdmDevice fresh(nullptr, 1, 0, QStringLiteral("7f:f7:00:00:00:12"), uids[1], nullptr, &catalogue);
        online.replyReceived();
        QList<RdmDevice*> devices{&online};
        // The object works on the caller's list and not on a copy: the append below shows up in
        // its next report. The list therefore has to outlive it.
        const RdmStatusMail mail(devices);
        QCOMPARE(mail.statusReportHtml(), QLatin1String(Head) + counts(QStringLiteral("Studio"), 1, 1, 0) +
                                              discovered(0) + QLatin1String(Tail));
        // A device with no reply and no miss raises the total to 2 and leaves online at 1, so the
        // discovered count goes from 0 to 1.
        devices.append(&fresh);
        QCOMPARE(mail.statusReportHtml(), QLatin1String(Head) + counts(QStringLiteral("Studio"), 2, 1, 0) +
                                              discovered(1) + QLatin1String(Tail));
    }

    // Both rows store the same user name and password and differ in authReq. The first one proves
    // that stored credentials alone do not cause a login.
    void mailArrives_data()
    {
        QTest::addColumn<bool>("authenticate");
        QTest::newRow("without login, a user name stored") << false;
        QTest::newRow("with login") << true;
    }

    void mailArrives()
    {
        QFETCH(bool, authenticate);
        SmtpTestServer server;
        // A server started with a user name and password refuses mail from a client that has not
        // logged in; the last row of failuresAreReturned() depends on that.
        QVERIFY(authenticate ? server.start(SmtpTestServer::Plain, QString(), QString(),
                                            QStringLiteral("rdm"), QStringLiteral("secret"))
                             : server.start(SmtpTestServer::Plain));
        QSettings().setValue(QStringLiteral("RdmLogPref/placeLocation"), QStringLiteral("Bühne 2"));
        QSettings().setValue(QStringLiteral("RdmLogPref/dailyOnlineEmailToAddress"),
                             QStringLiteral("ops@example.org"));
        setMailPref("smtpServer", QStringLiteral("127.0.0.1"));
        // The port is known once the server has started, so the settings are written after
        // start().
        setMailPref("smtpPort", server.port());
        setMailPref("senderEmail", QStringLiteral("monitor@example.org"));
        setMailPref("userName", QStringLiteral("rdm"));
        setMailPref("password", QStringLiteral("secret"));
        setMailPref("authReq", authenticate);
        setMailPref("authMethod", 1);

        RdmSlotFixture f;
        f.dev->setLabel(QStringLiteral("Ünïcode"));
        // Takes the device offline, because an online one would have no row and its label would
        // not reach the mail.
        for (int i = 0; i < 3; ++i)
            f.dev->missedReply();
        QString failure;
        // Returns when the outcome is known, with the reason in failure if it is false, so the
        // server's record can be read on the next line.
        QVERIFY2(f.registry.sendDailyOnlineMail(&failure), qPrintable(failure));

        const QList<QJsonObject> mails = server.mails();
        QCOMPARE(mails.size(), 1);
        const QJsonObject mail = mails.first();
        const QJsonObject parsed = mail.value("parsed").toObject();
        QCOMPARE(parsed.value("subject").toString(), QStringLiteral("RDM online status report from Bühne 2"));
        // The display name is fixed and the address comes from senderEmail. The extra parentheses
        // keep the commas inside the braces from being read as further macro arguments.
        QCOMPARE(parsed.value("from").toArray(),
                 (QJsonArray{QJsonArray{"OrviNet Monitor RDM Log", "monitor@example.org"}}));
        // The recipient has no name of its own in the settings, so the address stands in both
        // places.
        QCOMPARE(parsed.value("to").toArray(),
                 (QJsonArray{QJsonArray{"ops@example.org", "ops@example.org"}}));
        QCOMPARE(mail.value("rcpt_tos").toArray(), (QJsonArray{"ops@example.org"}));
        QVERIFY(parsed.value("defects").toArray().isEmpty());
        const QJsonObject part = parsed.value("parts").toArray().at(0).toObject();
        QCOMPARE(part.value("content_type").toString(), QStringLiteral("text/html"));
        QCOMPARE(part.value("charset").toString(), QStringLiteral("utf-8"));
        // The report separates lines with a bare line feed, while the mail body arrives with CR
        // LF, so the expected text is converted before comparing.
        QByteArray expected = f.registry.statusReportHtml().toUtf8();
        expected.replace("\n", "\r\n");
        QCOMPARE(payloadOf(mail), expected);
        // Both sides of the comparison above come from the same report function, so a label
        // missing from both would pass there. This line pins it down.
        QVERIFY(expected.contains("<td>Ünïcode</td>"));
        if (authenticate)
            QCOMPARE(mail.value("auth").toObject().value("login").toString(), QStringLiteral("rdm"));
        else
            QVERIFY(mail.value("auth").isNull());
    }

    // The expected text also selects the scenario: "connect" stops the server, "login" turns
    // authentication on, and the third text does neither, so the mail is offered without a login
    // and refused.
    void failuresAreReturned_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("nothing listens") << "Failed to connect to host!";
        QTest::newRow("login refused") << "Failed to login!";
        QTest::newRow("mail refused without login") << "Failed to send mail!";
    }

    void failuresAreReturned()
    {
        QFETCH(QString, failure);
        SmtpTestServer server;
        QVERIFY(server.start(SmtpTestServer::Plain, QString(), QString(), QStringLiteral("rdm"),
                             QStringLiteral("secret")));
        // Read while the server still runs, so that after stop() the settings name a port that has
        // just been given up.
        int port = server.port();
        if (failure.contains(QLatin1String("connect")))
            server.stop();
        setMailPref("smtpServer", QStringLiteral("127.0.0.1"));
        setMailPref("smtpPort", port);
        setMailPref("userName", QStringLiteral("rdm"));
        // Serves twice: it makes the login fail, and it is the word the log is searched for below,
        // since a password must not show up there.
        setMailPref("password", QStringLiteral("wrong"));
        setMailPref("authReq", failure.contains(QLatin1String("login")));

        RdmDeviceData registry;
        QString outcome;
        capturedLog.clear();
        // Installed around the one call and taken out again before the first check, because a
        // failing QVERIFY returns at once and would leave the handler in place for later tests.
        qInstallMessageHandler(captureMessages);
        const bool sent = registry.sendDailyOnlineMail(&outcome);
        qInstallMessageHandler(nullptr);
        QVERIFY(!sent);
        // Just the beginning is compared, as further detail may follow the fixed text.
        QVERIFY2(outcome.startsWith(failure), qPrintable(outcome));
        QVERIFY(capturedLog.contains(outcome));
        QVERIFY(!capturedLog.join(QLatin1Char('\n')).contains(QLatin1String("wrong")));
        QVERIFY(server.mails().isEmpty());
    }

    // The daily report through the controller's keep-alive on its injected clock: once after the
    // configured time, nothing before and nothing more that day.
    void dailyReportArrivesOnce()
    {
        SmtpTestServer server;
        QVERIFY(server.start(SmtpTestServer::Plain));
        setMailPref("smtpServer", QStringLiteral("127.0.0.1"));
        setMailPref("smtpPort", server.port());
        enableDailyMailAtEight();
        RdmSlotFixture f;
        // The controller's clock returns this variable by reference capture, so setTime() below
        // moves its time. It is declared before the controller and so outlives it.
        QDateTime now(QDate(2026, 12, 12), QTime(7, 59, 0));
        RdmControl control(nullptr, &f.registry, nullptr, [&now] { return now; });
        QSignalSpy log(&control, &RdmControl::sendRdmErrorMsg);
        // Each pair is a time and the number of mails the server has by then in total, not per
        // tick: 0 before eight, 1 from the first tick after it, and still 1 at 23:59.
        const QList<QPair<QTime, int>> ticks{
            {QTime(7, 59, 59), 0}, {QTime(8, 0, 1), 1}, {QTime(8, 0, 3), 1}, {QTime(23, 59, 0), 1}};
        for (const auto& tick : ticks) {
            now.setTime(tick.first);
            // Calls the slot by name, which fails the test if the slot is renamed. The direct
            // connection runs it to its end here, so the mails can be counted right away.
            QVERIFY(QMetaObject::invokeMethod(&control, "handleRdmKeepAliveTimeOut", Qt::DirectConnection));
            QCOMPARE(server.mails().size(), tick.second);
        }
        QByteArray expected = f.registry.statusReportHtml().toUtf8();
        expected.replace("\n", "\r\n");
        QCOMPARE(payloadOf(server.mails().first()), expected);
        // No failure was logged (a slow run may trace a request of the pool drain at level 0).
        for (const QList<QVariant>& entry : log)
            QVERIFY2(entry.at(1).toInt() == 0, qPrintable(entry.at(0).toString()));
    }

    // A failing daily mail is one level-2 entry of the RDM log; the date has moved on all the same.
    void dailyFailureIsLogged()
    {
        SmtpTestServer server;
        QVERIFY(server.start(SmtpTestServer::Plain));
        const int port = server.port();
        server.stop();
        setMailPref("smtpServer", QStringLiteral("127.0.0.1"));
        setMailPref("smtpPort", port);
        enableDailyMailAtEight();
        RdmDeviceData registry;
        // An hour past the configured time, so the mail is due on the very first tick.
        QDateTime now(QDate(2026, 12, 12), QTime(9, 0, 0));
        RdmControl control(nullptr, &registry, nullptr, [&now] { return now; });
        QSignalSpy log(&control, &RdmControl::sendRdmErrorMsg);
        QVERIFY(QMetaObject::invokeMethod(&control, "handleRdmKeepAliveTimeOut", Qt::DirectConnection));
        // Same time, same day: if the failed mail were tried again, this tick would add a second
        // log entry and the count below would be 2.
        QVERIFY(QMetaObject::invokeMethod(&control, "handleRdmKeepAliveTimeOut", Qt::DirectConnection));
        QCOMPARE(log.count(), 1);
        QVERIFY(log.at(0).at(0).toString().startsWith(QLatin1String("Failed to connect to host!")));
        QCOMPARE(log.at(0).at(1).value<uchar>(), uchar(2));
    }

    // While one mail waits for its server, another (daily or on demand) does not start.
    void oneMailAtATime()
    {
        SmtpTestServer server;
        QVERIFY(server.start(SmtpTestServer::Plain));
        setMailPref("smtpServer", QStringLiteral("127.0.0.1"));
        setMailPref("smtpPort", server.port());
        RdmDeviceData registry;
        QString second;
        // Starts as true so that the check below also fails if the timer never fires.
        bool secondSent = true;
        // Runs inside the first mail's nested wait.
        QTimer::singleShot(0, [&] { secondSent = registry.sendDailyOnlineMail(&second); });
        QString first;
        // The refused second call must not disturb the first, which still succeeds and is the one
        // mail the server receives.
        QVERIFY2(registry.sendDailyOnlineMail(&first), qPrintable(first));
        QVERIFY(!secondSent);
        QVERIFY(second.contains(QLatin1String("another mail is being sent")));
        QCOMPARE(server.mails().size(), 1);
    }
};

// Provides a QCoreApplication without a display; the nested wait for the mail server and the
// single-shot timer need its event dispatcher.
QTEST_GUILESS_MAIN(TestRdmStatusMail)
#include "tst_rdmstatusmail.moc"
