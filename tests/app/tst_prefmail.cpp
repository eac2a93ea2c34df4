// The mail account page: its keys, defaults and widgets, the refused port
// values, and the test mail against a real SMTP server on loopback with the
// exact texts it prints.

#include "MailInProgress.h"
#include "PrefTabMail1.h"
#include "SmtpTestServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Finds a widget anywhere below the page by object name and type; a widget of that name but
// another type counts as missing. A miss ends the whole test program through qFatal, so callers
// use the result without a null check.
template <typename T> T* child(QWidget& page, const char* name)
{
    T* widget = page.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

const QString opening = QStringLiteral("Trying to send an test email to: ops@korvale.example\n"
                                       "Timeout will be in 30seconds\n");

} // namespace

class TestPrefMail : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order they are declared, apart from the reserved names:
    // initTestCase comes once before all, init before each test and each data row. A slot ending
    // in _data supplies the rows of the test named before the suffix.
    void initTestCase();
    void init();
    void defaultsAndWidgets();
    void showAndTake();
    void refusedPort_data();
    void refusedPort();
    void portMessageIsShownWholeWhenNarrow();
    void testMail_data();
    void testMail();
    void testMailFailures_data();
    void testMailFailures();
    void testUsesFieldsAndClearsOutput();
    void testWaitsForMailInProgress();

private:
    // A page loaded from the store as the preferences dialog does it.
    void prepare(PrefTabMail1& page)
    {
        // The order matters: loading fills the held values from the store, the defaults then fill
        // the keys still absent, and showing copies the result into the widgets. Showing first
        // would leave the widgets without the loaded values.
        page.loadSettings();
        page.setDefaults();
        page.showSettings();
    }

    // Filled once in initTestCase and shared by all rows, so every TLS server of this run presents
    // certificates from the same set.
    TestCertificates m_certificates;
};

// The two names decide which store a plain QSettings() opens, so they are set before init()
// touches it. A failure to make the certificates here stops the run before any test, instead of
// showing up later as failed connections.
void TestPrefMail::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor"));
    QVERIFY2(m_certificates.make(), qPrintable(m_certificates.error()));
}

// Gives each data row an empty group. refusedPort leaves its bad port text in the store, for
// example 70000, and the next row expects to start from the default 25.
void TestPrefMail::init()
{
    QSettings().remove(QStringLiteral("MailAccountPref"));
}

void TestPrefMail::defaultsAndWidgets()
{
    PrefTabMail1 page(QStringLiteral("Server settings"));
    prepare(page);

    QCOMPARE(page.group(), QStringLiteral("MailAccountPref"));
    QCOMPARE(page.title(), QStringLiteral("Server settings"));
    QCOMPARE(page.value("smtpServer"), QVariant(QStringLiteral("localhost")));
    QCOMPARE(page.value("smtpPort"), QVariant(25));
    QCOMPARE(page.value("security"), QVariant(0));
    QCOMPARE(page.value("senderEmail"), QVariant(QStringLiteral("rdmlog@korvale.example")));
    QCOMPARE(page.value("authReq"), QVariant(false));
    QCOMPARE(page.value("userName"), QVariant(QString()));
    QCOMPARE(page.value("password"), QVariant(QString()));
    QCOMPARE(page.value("authMethod"), QVariant(0));

    QCOMPARE(child<QLineEdit>(page, "serverLineEdit")->text(), QStringLiteral("localhost"));
    QCOMPARE(child<QLineEdit>(page, "portLineEdit")->text(), QStringLiteral("25"));
    auto* security = child<QComboBox>(page, "securityCombo");
    QCOMPARE(security->currentText(), QStringLiteral("None"));
    QCOMPARE(security->count(), 3);
    QCOMPARE(security->itemText(1), QStringLiteral("SSL/TLS"));
    QCOMPARE(security->itemText(2), QStringLiteral("STARTTLS"));
    QCOMPARE(child<QLineEdit>(page, "senderEmail")->text(), QStringLiteral("rdmlog@korvale.example"));
    auto* auth = child<QGroupBox>(page, "authenticationRequired");
    QVERIFY(auth->isCheckable());
    QVERIFY(!auth->isChecked());
    QCOMPARE(auth->title(), QStringLiteral("Authentication required"));
    // An unchecked checkable group box disables its children, which is why the user field is off
    // here although nothing disabled it directly. Checking the box further down enables it again.
    QVERIFY(!child<QLineEdit>(page, "userLineEdit")->isEnabled());
    QCOMPARE(child<QLineEdit>(page, "userLineEdit")->text(), QString());
    auto* password = child<QLineEdit>(page, "passwordLineEdit");
    QCOMPARE(password->text(), QString());
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    // The hints are a set of flags and others may be set along with this one, so a single bit is
    // tested instead of the whole value.
    QVERIFY(password->inputMethodHints() & Qt::ImhSensitiveData);
    auto* method = child<QComboBox>(page, "authMethodCombo");
    QCOMPARE(method->currentText(), QStringLiteral("Plain"));
    QCOMPARE(method->itemText(1), QStringLiteral("Login"));
    QCOMPARE(child<QPushButton>(page, "testButton")->text(), QStringLiteral("Test Mailing"));
    auto* output = child<QPlainTextEdit>(page, "testOutput");
    QVERIFY(output->isReadOnly());
    QCOMPARE(output->toPlainText(), QString());
    // The page is not on screen in this test, so isVisible() would be false for all its widgets.
    // isHidden() tells whether the label itself is hidden.
    QVERIFY(child<QLabel>(page, "portMessage")->isHidden());

    auth->setChecked(true);
    QVERIFY(child<QLineEdit>(page, "userLineEdit")->isEnabled());

    // The dialog writes every key into the store from the first start on.
    page.saveSettings();
    QSettings settings;
    settings.beginGroup(QStringLiteral("MailAccountPref"));
    QStringList keys = settings.childKeys();
    // The order of childKeys() depends on the settings backend; sorting makes the comparison with
    // the alphabetical list independent of it. Because the full list is compared, an extra key
    // fails as well as a missing one.
    keys.sort();
    QCOMPARE(keys, (QStringList{"authMethod", "authReq", "password", "security", "senderEmail", "smtpPort",
                                "smtpServer", "userName"}));
    QCOMPARE(settings.value("smtpServer").toString(), QStringLiteral("localhost"));
    QCOMPARE(settings.value("smtpPort").toInt(), 25);
}

void TestPrefMail::showAndTake()
{
    // Each value below differs from its default, so a widget that ignored its key would be
    // noticed. The object stays open while the page loads: QSettings objects on the same store
    // within one process see each other's changes at once.
    QSettings settings;
    settings.setValue("MailAccountPref/smtpServer", "mail.korvale.example");
    settings.setValue("MailAccountPref/smtpPort", 587);
    settings.setValue("MailAccountPref/security", 2);
    settings.setValue("MailAccountPref/senderEmail", "ops@korvale.example");
    settings.setValue("MailAccountPref/authReq", true);
    settings.setValue("MailAccountPref/userName", "tally");
    settings.setValue("MailAccountPref/password", "pw");
    settings.setValue("MailAccountPref/authMethod", 1);

    PrefTabMail1 page(QStringLiteral("Server settings"));
    prepare(page);
    QCOMPARE(child<QLineEdit>(page, "serverLineEdit")->text(), QStringLiteral("mail.korvale.example"));
    QCOMPARE(child<QLineEdit>(page, "portLineEdit")->text(), QStringLiteral("587"));
    QCOMPARE(child<QComboBox>(page, "securityCombo")->currentIndex(), 2);
    QCOMPARE(child<QLineEdit>(page, "senderEmail")->text(), QStringLiteral("ops@korvale.example"));
    QVERIFY(child<QGroupBox>(page, "authenticationRequired")->isChecked());
    QCOMPARE(child<QLineEdit>(page, "userLineEdit")->text(), QStringLiteral("tally"));
    QCOMPARE(child<QLineEdit>(page, "passwordLineEdit")->text(), QStringLiteral("pw"));
    QCOMPARE(child<QComboBox>(page, "authMethodCombo")->currentIndex(), 1);

    // The same edits twice: once to be dropped, once to be taken.
    const auto editEveryField = [&page]() {
        child<QLineEdit>(page, "serverLineEdit")->setText("smtp.korvale.example");
        // The blanks are deliberate: takeSettings() must still arrive at the number 465, so blanks
        // around the port do not make it invalid.
        child<QLineEdit>(page, "portLineEdit")->setText(" 465 ");
        child<QComboBox>(page, "securityCombo")->setCurrentIndex(1);
        child<QLineEdit>(page, "senderEmail")->setText("night@korvale.example");
        // Unchecking the box disables the user and password fields before they are edited.
        // setText() works on disabled fields too, and the values taken later show that the page
        // reads them whether or not login is required.
        child<QGroupBox>(page, "authenticationRequired")->setChecked(false);
        child<QLineEdit>(page, "userLineEdit")->setText("crew");
        child<QLineEdit>(page, "passwordLineEdit")->setText("pw2");
        child<QComboBox>(page, "authMethodCombo")->setCurrentIndex(0);
    };
    editEveryField();
    page.restoreSettings(); // drops unconfirmed edits
    QCOMPARE(child<QLineEdit>(page, "serverLineEdit")->text(), QStringLiteral("mail.korvale.example"));

    editEveryField();
    // Copies the fields into the held values. The checks that follow read those through value(),
    // not the store, which still has the values written at the top.
    page.takeSettings();
    QCOMPARE(page.value("smtpServer"), QVariant(QStringLiteral("smtp.korvale.example")));
    QCOMPARE(page.value("smtpPort"), QVariant(465));
    QCOMPARE(page.value("security"), QVariant(1));
    QCOMPARE(page.value("senderEmail"), QVariant(QStringLiteral("night@korvale.example")));
    QCOMPARE(page.value("authReq"), QVariant(false));
    QCOMPARE(page.value("userName"), QVariant(QStringLiteral("crew")));
    QCOMPARE(page.value("password"), QVariant(QStringLiteral("pw2")));
    QCOMPARE(page.value("authMethod"), QVariant(0));
}

// The rows surround the range 1 to 65535. 0 and 65536 lie just outside it, and the larger misses
// would look valid if cut to 16 bits: 70000 would become 4464 and -25 would become 65511. 25x
// shows that a leading number is not enough.
void TestPrefMail::refusedPort_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("70000") << "70000";
    QTest::newRow("65536") << "65536";
    QTest::newRow("abc") << "abc";
    QTest::newRow("0") << "0";
    QTest::newRow("-25") << "-25";
    QTest::newRow("empty") << "";
    QTest::newRow("25x") << "25x";
}

// Takes one bad text through each way a port can reach the page: typed and taken, used for a test
// mail, and loaded from the store. The good value in the middle shows that the message goes away
// again.
void TestPrefMail::refusedPort()
{
    QFETCH(QString, text);

    PrefTabMail1 page(QStringLiteral("Server settings"));
    prepare(page);
    auto* port = child<QLineEdit>(page, "portLineEdit");
    auto* message = child<QLabel>(page, "portMessage");

    port->setText(text);
    // Setting the text alone brings up the message; neither taking the settings nor a button is
    // needed.
    QVERIFY(!message->isHidden());
    QCOMPARE(message->text(), QStringLiteral("The port must be a number from 1 to 65535."));
    page.takeSettings();
    // A refused text leaves the held port as it was, here the default 25, instead of storing 0 or
    // a part of the text.
    QCOMPARE(page.value("smtpPort"), QVariant(25));

    // The test mail refuses it too, before any connection.
    child<QPushButton>(page, "testButton")->click();
    // The comparison covers the whole output, so the usual opening lines must be absent: the port
    // is checked before they are printed. The refused text is quoted as typed.
    QCOMPARE(child<QPlainTextEdit>(page, "testOutput")->toPlainText(),
             QStringLiteral("Invalid port \"%1\": the port must be a number from 1 to 65535.\n").arg(text));
    QVERIFY(child<QPushButton>(page, "testButton")->isEnabled());

    // The highest valid port is accepted, and the held value moves from 25 to 65535. That also
    // makes the reload below meaningful, since the page now holds something other than the stored
    // text.
    port->setText(QStringLiteral("65535"));
    QVERIFY(message->isHidden());
    page.takeSettings();
    QCOMPARE(page.value("smtpPort"), QVariant(65535));

    // A stored value out of range is shown with the message, not wrapped.
    QSettings().setValue("MailAccountPref/smtpPort", text);
    // Loading again is needed because the text went straight into the store. With 70000 stored the
    // field must read 70000, not a wrapped or default number.
    page.loadSettings();
    page.showSettings();
    QCOMPARE(port->text(), text);
    QVERIFY(!message->isHidden());
}

// In a dialog at the width it opens with, the port message is shown whole when it comes up.
void TestPrefMail::portMessageIsShownWholeWhenNarrow()
{
    QWidget dialog;
    auto* layout = new QVBoxLayout(&dialog);
    // Created on the heap because adding it to the layout makes the dialog its parent, and the
    // dialog then deletes it.
    auto* page = new PrefTabMail1(QStringLiteral("Server settings"));
    layout->addWidget(page);
    prepare(*page);
    dialog.resize(dialog.sizeHint());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The width before the message appears. The message must find its room within it, since the
    // dialog may not grow; this local name hides the output text of the same name.
    const int opening = dialog.width();
    child<QLineEdit>(*page, "portLineEdit")->setText(QStringLiteral("70000"));
    auto* message = child<QLabel>(*page, "portMessage");
    QTRY_VERIFY(message->isVisible());
    // Showing the label posts layout requests. They are worked off here so that the geometry
    // measured below is final.
    QCoreApplication::processEvents();
    QCOMPARE(dialog.width(), opening);
    const QRect inside = message->contentsRect();
    // The label's right edge is mapped into dialog coordinates, because a label can be wide enough
    // and still be cut off by the dialog. In a dialog 400 pixels wide the last column that passes
    // is 399.
    QVERIFY2(message->mapTo(&dialog, QPoint(inside.right(), 0)).x() < dialog.width(),
             qPrintable(QStringLiteral("%1 at %2").arg(inside.width()).arg(message->x())));
    // Compares the width of the text on one line with the room inside the label; a clipped text
    // would still count as visible above.
    QVERIFY2(message->fontMetrics().horizontalAdvance(message->text()) <= inside.width(),
             qPrintable(QStringLiteral("needs %1, has %2")
                            .arg(message->fontMetrics().horizontalAdvance(message->text()))
                            .arg(inside.width())));
}

// The security column is the index in the page's combo box and has to match the server mode beside
// it: 0 with Plain, 1 with Ssl, 2 with StartTls. The expected output is put together from the
// steps, with the authentication line only where login is used.
void TestPrefMail::testMail_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("security");
    QTest::addColumn<bool>("serverWantsLogin");
    QTest::addColumn<bool>("authChecked");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("output");

    const QString connected = QStringLiteral("Succesfully to connect to host.\n\n");
    const QString authenticated = QStringLiteral("Succesfully authenticated.\n\n");
    const QString sent = QStringLiteral("Succesfully sent the test email.\n");
    QTest::newRow("plain, no login") << int(SmtpTestServer::Plain) << 0 << false << false << 0
                                     << opening + connected + sent;
    // testMail fills in user and password in every row. Here the method is moved off its default
    // as well, and still no login may take place, because the group box decides.
    QTest::newRow("plain, login unchecked, fields filled")
        << int(SmtpTestServer::Plain) << 0 << false << false << 1 << opening + connected + sent;
    QTest::newRow("plain, Plain") << int(SmtpTestServer::Plain) << 0 << true << true << 0
                                  << opening + connected + authenticated + sent;
    QTest::newRow("SSL/TLS, Login") << int(SmtpTestServer::Ssl) << 1 << true << true << 1
                                    << opening + connected + authenticated + sent;
    QTest::newRow("STARTTLS, Plain") << int(SmtpTestServer::StartTls) << 2 << true << true << 0
                                     << opening + connected + authenticated + sent;
}

void TestPrefMail::testMail()
{
    QFETCH(int, mode);
    QFETCH(int, security);
    QFETCH(bool, serverWantsLogin);
    QFETCH(bool, authChecked);
    QFETCH(int, method);
    QFETCH(QString, output);

    SmtpTestServer server;
    QVERIFY2(server.start(SmtpTestServer::Mode(mode), m_certificates.serverCert(), m_certificates.serverKey(),
                          serverWantsLogin ? QStringLiteral("tally") : QString(),
                          QStringLiteral("s3cret-Pw")),
             qPrintable(server.errorOutput()));
    // The page uses the platform's trust store; the test CA joins it here.
    const QSslConfiguration previousDefault = QSslConfiguration::defaultConfiguration();
    // The default configuration is shared by the whole process. It is replaced before the page
    // connects and put back right after the click, with no checking macro in between: a failed one
    // returns at once and would leave the test CA trusted for the untrusted certificate row of
    // testMailFailures.
    QSslConfiguration::setDefaultConfiguration(m_certificates.trustingConfiguration());

    PrefTabMail1 page(QStringLiteral("Server settings"));
    prepare(page);
    child<QLineEdit>(page, "serverLineEdit")->setText(QStringLiteral("127.0.0.1"));
    child<QLineEdit>(page, "portLineEdit")->setText(QString::number(server.port()));
    child<QComboBox>(page, "securityCombo")->setCurrentIndex(security);
    // The test mail goes from this address to this same address, so it turns up below as sender
    // and as recipient.
    child<QLineEdit>(page, "senderEmail")->setText(QStringLiteral("ops@korvale.example"));
    child<QGroupBox>(page, "authenticationRequired")->setChecked(authChecked);
    child<QLineEdit>(page, "userLineEdit")->setText(QStringLiteral("tally"));
    child<QLineEdit>(page, "passwordLineEdit")->setText(QStringLiteral("s3cret-Pw"));
    child<QComboBox>(page, "authMethodCombo")->setCurrentIndex(method);

    auto* button = child<QPushButton>(page, "testButton");
    bool disabledWhileRunning = false;
    // Queued before the click, so it fires when the page waits for the server and events are
    // processed. It then sees the button in the middle of sending; if the click returned without
    // running events, the flag would stay false and the check below would fail.
    QTimer::singleShot(0, &page, [&]() { disabledWhileRunning = !button->isEnabled(); });
    capturedLog.clear();
    // Log messages are captured for the duration of the click only. The previous handler is back
    // before the first check that can leave the function.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    button->click();
    qInstallMessageHandler(previous);
    QSslConfiguration::setDefaultConfiguration(previousDefault);

    QCOMPARE(child<QPlainTextEdit>(page, "testOutput")->toPlainText(), output);
    QVERIFY(disabledWhileRunning);
    QVERIFY(button->isEnabled());
    // The password must not reach the log, even when login succeeds. Joining with line breaks
    // keeps the ends of two messages from forming it by accident.
    QVERIFY(!capturedLog.join(QLatin1Char('\n')).contains(QStringLiteral("s3cret-Pw")));

    const QList<QJsonObject> mails = server.mails();
    QCOMPARE(mails.size(), 1);
    const QJsonObject mail = mails.first();
    // A missing key would be undefined rather than null in QJsonValue, so without login the
    // server's record must carry an explicit null.
    QCOMPARE(mail.value("auth").isNull(), !authChecked);
    if (authChecked)
        QCOMPARE(mail.value("auth").toObject().value("mechanism").toString(),
                 method == 1 ? QStringLiteral("LOGIN") : QStringLiteral("PLAIN"));
    // Both encrypted settings, 1 and 2, must end in TLS; STARTTLS begins in plain text, so this
    // shows that the upgrade took place.
    QCOMPARE(mail.value("tls").toBool(), security != 0);
    QCOMPARE(mail.value("mail_from").toString(), QStringLiteral("ops@korvale.example"));
    QCOMPARE(mail.value("rcpt_tos").toArray(), QJsonArray{"ops@korvale.example"});
    const QJsonObject parsed = mail.value("parsed").toObject();
    QCOMPARE(parsed.value("defects").toArray(), QJsonArray());
    // Each mailbox is a pair of display name and address. The recipient has the address in both
    // places.
    const QJsonArray from{QJsonArray{"OrviNet Monitor Test", "ops@korvale.example"}};
    const QJsonArray to{QJsonArray{"ops@korvale.example", "ops@korvale.example"}};
    QCOMPARE(parsed.value("from").toArray(), from);
    QCOMPARE(parsed.value("to").toArray(), to);
    QCOMPARE(parsed.value("subject").toString(), QStringLiteral("Test mail: Orvinet Monitor"));
    QCOMPARE(parsed.value("content_type").toString(), QStringLiteral("multipart/related"));
    const QJsonArray parts = parsed.value("parts").toArray();
    QCOMPARE(parts.size(), 1);
    QCOMPARE(parts[0].toObject().value("content_type").toString(), QStringLiteral("text/plain"));
    // The payload arrives as base64 inside the JSON, so the comparison is made on the decoded
    // bytes and covers the CRLF line ends too.
    QCOMPARE(QByteArray::fromBase64(parts[0].toObject().value("payload").toString().toLatin1()),
             QByteArray("Dear,\r\n\r\nOrvinet Monitor succesfully sent the test email.\r\n\r\n"
                        "http://www.korvale.example"));
}

// The server column picks what listens on the port, failure is the exact text after the opening,
// and cause is a piece that the reason line has to contain.
void TestPrefMail::testMailFailures_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("security");
    QTest::addColumn<bool>("authChecked");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("cause");

    const QString connectFailure =
        QStringLiteral("Failed to connect to host! Try changing the security setting.\n\n");
    QTest::newRow("closed port") << "closed" << 0 << false << "" << connectFailure << "Connection refused";
    QTest::newRow("untrusted certificate")
        << "self-signed" << 1 << false << "" << connectFailure << "certificate";
    QTest::newRow("TLS to a plain server") << "plain" << 1 << false << "" << connectFailure << "";
    // The server expects another password and answers 535, the SMTP code for rejected credentials.
    // The connection itself works, so the success line for it comes before the failure.
    QTest::newRow("wrong password") << "plain" << 0 << true << "wrong"
                                    << QStringLiteral(
                                           "Succesfully to connect to host.\n\n"
                                           "Failed to login! Try changing the authentication method.\n\n")
                                    << "535";
    // Without login the server refuses the mail with 530, authentication required. The password is
    // the right one here, which shows that it is not used while the box is unchecked.
    QTest::newRow("login required, box unchecked")
        << "plain" << 0 << false << "s3cret-Pw"
        << QStringLiteral("Succesfully to connect to host.\n\n"
                          "Failed to send mail! Please check your authentication settings.\n\n")
        << "530";
}

void TestPrefMail::testMailFailures()
{
    QFETCH(QString, server);
    QFETCH(int, security);
    QFETCH(bool, authChecked);
    QFETCH(QString, password);
    QFETCH(QString, failure);
    QFETCH(QString, cause);

    SmtpTestServer smtp;
    int port = 0;
    QTcpServer probe;
    if (server == QLatin1String("closed")) {
        // Port 0 lets the system choose a free port. The number is read before closing, since
        // serverPort() is 0 on a server that is not listening; afterwards nothing listens there
        // and the connection is refused.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
        probe.close();
    } else if (server == QLatin1String("self-signed")) {
        // The default TLS configuration is left alone in this test, so this certificate is not
        // among the trusted ones and the handshake has to fail.
        QVERIFY(
            smtp.start(SmtpTestServer::Ssl, m_certificates.selfSignedCert(), m_certificates.selfSignedKey()));
        port = smtp.port();
    } else {
        QVERIFY(smtp.start(SmtpTestServer::Plain, QString(), QString(), QStringLiteral("tally"),
                           QStringLiteral("s3cret-Pw")));
        port = smtp.port();
    }

    PrefTabMail1 page(QStringLiteral("Server settings"));
    prepare(page);
    child<QLineEdit>(page, "serverLineEdit")->setText(QStringLiteral("127.0.0.1"));
    child<QLineEdit>(page, "portLineEdit")->setText(QString::number(port));
    child<QComboBox>(page, "securityCombo")->setCurrentIndex(security);
    child<QLineEdit>(page, "senderEmail")->setText(QStringLiteral("ops@korvale.example"));
    child<QGroupBox>(page, "authenticationRequired")->setChecked(authChecked);
    child<QLineEdit>(page, "userLineEdit")->setText(QStringLiteral("tally"));
    child<QLineEdit>(page, "passwordLineEdit")->setText(password);

    QElapsedTimer timer;
    timer.start();
    child<QPushButton>(page, "testButton")->click();
    // The opening text announces a timeout of 30 seconds; each of these failures has to be
    // reported before that, not by running into it.
    QVERIFY(timer.elapsed() < 30000);

    const QString text = child<QPlainTextEdit>(page, "testOutput")->toPlainText();
    QVERIFY2(text.startsWith(opening + failure), qPrintable(text));
    // The failure names its cause on the line after it.
    const QString rest = text.mid(opening.size() + failure.size());
    QVERIFY2(rest.startsWith(QStringLiteral("Reason: ")) && rest.endsWith(QStringLiteral("\n")),
             qPrintable(rest));
    QVERIFY2(rest.contains(cause), qPrintable(rest));
    QVERIFY(!text.contains(QStringLiteral("Succesfully sent")));
    QVERIFY(child<QPushButton>(page, "testButton")->isEnabled());
    // Holds for the closed port as well, where this server was not started.
    QVERIFY(smtp.mails().isEmpty());
}

void TestPrefMail::testUsesFieldsAndClearsOutput()
{
    SmtpTestServer server;
    QVERIFY(server.start(SmtpTestServer::Plain));

    PrefTabMail1 page(QStringLiteral("Server settings"));
    prepare(page);
    // Makes the page hold the defaults as read from its fields, so that the edits below differ
    // from what is held.
    page.takeSettings();
    auto* output = child<QPlainTextEdit>(page, "testOutput");
    // Because the whole output is compared after the click, this text would show up there if the
    // page appended instead of clearing first.
    output->setPlainText(QStringLiteral("left over from an earlier test"));

    // Edited but not taken: the test uses the fields, the held values stay.
    child<QLineEdit>(page, "serverLineEdit")->setText(QStringLiteral("127.0.0.1"));
    child<QLineEdit>(page, "portLineEdit")->setText(QString::number(server.port()));
    child<QLineEdit>(page, "senderEmail")->setText(QStringLiteral("ops@korvale.example"));
    child<QPushButton>(page, "testButton")->click();

    QCOMPARE(output->toPlainText(),
             opening +
                 QStringLiteral("Succesfully to connect to host.\n\nSuccesfully sent the test email.\n"));
    QCOMPARE(page.value("smtpServer"), QVariant(QStringLiteral("localhost")));
    QCOMPARE(page.value("smtpPort"), QVariant(25));
    QCOMPARE(server.mails().size(), 1);
}

void TestPrefMail::testWaitsForMailInProgress()
{
    SmtpTestServer server;
    QVERIFY(server.start(SmtpTestServer::Plain));

    PrefTabMail1 page(QStringLiteral("Server settings"));
    prepare(page);
    child<QLineEdit>(page, "serverLineEdit")->setText(QStringLiteral("127.0.0.1"));
    child<QLineEdit>(page, "portLineEdit")->setText(QString::number(server.port()));
    child<QLineEdit>(page, "senderEmail")->setText(QStringLiteral("ops@korvale.example"));
    auto* output = child<QPlainTextEdit>(page, "testOutput");
    {
        // The status mail is being sent: the test does not start a second one.
        const MailInProgress statusMail;
        // The guard belongs to this object and is given back at the end of the inner block. While
        // it is held, the click must return with the message alone: no opening lines, no mail, and
        // a button that can be pressed again.
        QVERIFY(statusMail.acquired());
        child<QPushButton>(page, "testButton")->click();
        QCOMPARE(output->toPlainText(),
                 QStringLiteral("Another mail is being sent: try again when it is done.\n"));
        QVERIFY(child<QPushButton>(page, "testButton")->isEnabled());
        QVERIFY(server.mails().isEmpty());
    }
    QVERIFY(!MailInProgress::active());
    // The same page and fields now send, so it was the guard that held back the first click.
    child<QPushButton>(page, "testButton")->click();
    QCOMPARE(server.mails().size(), 1);
    // The test gave the guard back when it was done.
    QVERIFY(!MailInProgress::active());
    // Taking the guard anew shows that it can be acquired again after a sent mail, beyond being
    // reported as inactive.
    const MailInProgress next;
    QVERIFY(next.acquired());
}

// Creates the QApplication that widgets need before the test object runs. The moc output is
// included after it because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestPrefMail)
#include "tst_prefmail.moc"
