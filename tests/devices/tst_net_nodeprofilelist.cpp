/*
 * Runs the profile and firmware windows against a local HTTP server and checks both ends: the
 * requests that arrive, and the rows, message line and updateLog signals that follow. A typical
 * test calls startServer, which loads default answers and listens on an unused loopback address,
 * then builds a window for m_host, triggers an action and waits for the server or the log. Tests
 * replace single answers after startServer to bring about failures or special replies. The parsing
 * tests call the static parsers directly, and the peer window test feeds detect records to a
 * registry without any server.
 */
#include "BasicAuthorization.h"
#include "HttpTestServer.h"
#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "NodeProfileList.h"
#include "NodeProfileRequests.h"
#include "OrvinetDetect.h"
#include "OrvinodeProfileList.h"
#include "PeerWindows.h"
#include "QuellonLoadMonitor.h"
#include "QuellonProfileList.h"
#include "ScreenshotSupport.h"
#include "WebInterfaceSignIn.h"
#include "WebToolTestSupport.h"

#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

namespace {
// Requests to list, delete and import all go to this one path and differ by method and body, so
// tests that need different answers install a handler.
const QByteArray profilePath = "/cgi-bin/toolbox_profile.cgi";
const QByteArray firmwarePath = "/cgi-bin/toolbox_firmware.cgi";
const QByteArray orvinodeUploadPath = "/api/software/upload";
// The updateLog signal carries these notices with a leading "!" and the line break; the message
// line shows a space in place of the break.
const QByteArray updatingNotice = "Updating firmware.\nThis may take up to 3 minutes.";
const QByteArray uploadingNotice = "Uploading firmware.\nPlease wait, this may take a while.";

// A profile page with count option elements named "<prefix> n".
QByteArray profilePage(int count, const QByteArray& prefix = "Profile")
{
    QByteArray page = "<html><body><form><select name=\"profile\" size=\"40\">\n";
    // Option values count from one while list rows count from zero, so row 7 is the option with
    // value 8.
    for (int n = 1; n <= count; ++n)
        page += "<option value=\"" + QByteArray::number(n) + "\">" + prefix + ' ' + QByteArray::number(n) +
                "</option>\n";
    return page + "</select></form></body></html>";
}

// The row texts a list should show after loading profilePage with the same count and prefix.
QStringList profileNames(int count, const QString& prefix)
{
    QStringList names;
    for (int n = 1; n <= count; ++n)
        names << QStringLiteral("%1 %2").arg(prefix).arg(n);
    return names;
}

QHostAddress nextAddress()
{
    static int last = 40;
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(++last));
}

OrvinetDetect detectRecord(quint8 productId, quint8 lastMacByte)
{
    OrvinetDetect record;
    // Fields not set below must be zero, not stack contents; the memset requires a plain struct.
    std::memset(&record, 0, sizeof(record));
    // Eight bytes: the seven letters and the terminating zero.
    std::memcpy(record.magic, "OrviNet", 8);
    // Here and for the product id only index 1 is written, and index 0 stays zero from the memset.
    // The parameter is a single byte, so ids up to 255 fit.
    record.version[1] = 4;
    record.productId[1] = productId;
    // Only the last byte varies, so callers pass different values to describe different devices.
    const quint8 mac[6] = {0x02, 0x4b, 0x56, 0x00, 0x02, lastMacByte};
    std::memcpy(record.mac, mac, 6);
    return record;
}
} // namespace

// Members used but not declared here, such as m_host, m_files, listen and writeFile, are inherited
// from the base class.
class TestNetNodeProfileList : public WebToolListTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageParsing_data();
    void pageParsing();
    void answerMessage_data();
    void answerMessage();
    void listNeedsFortyOptions_data();
    void listNeedsFortyOptions();
    void deletePostsProfileNumber_data();
    void deletePostsProfileNumber();
    void failedDeleteReportsError();
    void replaceImportsIntoSelectedRow();
    void importParts();
    void firmwareAnswer_data();
    void firmwareAnswer();
    void firmwareUrlCarriesPasswordOnlyWhenSet();
    void unreadableFileSendsNothing();
    void orvinodePing();
    void orvinodeUpload();
    void orvinodeFailureAndUnreadableFile();
    void peerWindowsMakesEveryKind();
    void screenshots();

private:
    bool startServer(HttpTestServer& server);
};

void TestNetNodeProfileList::initTestCase()
{
    initWebToolRun(QStringLiteral("tst_net_nodeprofilelist"));
}

void TestNetNodeProfileList::init()
{
    // Passwords are remembered in the settings under these groups. One left from an earlier test
    // or run could add credentials to requests that are checked for having none.
    QSettings().remove(QStringLiteral("NodeLM"));
    QSettings().remove(QStringLiteral("OrviNodeLM"));
}

void TestNetNodeProfileList::cleanup()
{
    // The same removal after each test, so that nothing stays in the settings after the last one
    // either.
    init();
}

bool TestNetNodeProfileList::startServer(HttpTestServer& server)
{
    // Default answers for every path the windows use. A test can replace one afterwards, before it
    // triggers the request in question.
    server.setBody(profilePath, profilePage(40));
    // The line break right after the span tag is needed: without it no message is found and the
    // window falls back to its own notice.
    server.setBody(firmwarePath, "<html><body><span class=\"info\">\nFirmware received</span></body></html>");
    server.setBody(orvinodeUploadPath, "{\"state\":\"installing\"}");
    server.setBody("/", "<html></html>");
    return listen(server, nextAddress());
}

void TestNetNodeProfileList::pageParsing_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QStringList>("texts");
    // Parsing is all or nothing: exactly forty options give forty texts, and one too few or too
    // many gives an empty list.
    QTest::newRow("40") << profilePage(40) << profileNames(40, "Profile");
    QTest::newRow("39") << profilePage(39) << QStringList();
    QTest::newRow("41") << profilePage(41) << QStringList();
    QTest::newRow("empty") << QByteArray() << QStringList();
    QByteArray split = profilePage(40);
    split.replace("Profile 3</option>", "Profile\n3</option>"); // a line break inside: no match
    QTest::newRow("line break in option") << split << QStringList();
    QByteArray unterminated = profilePage(40);
    // Cuts the page at the last closing tag, leaving 39 complete options and one open. The open
    // one does not count, so the result is empty.
    unterminated.chop(unterminated.size() - unterminated.lastIndexOf("</option>"));
    QTest::newRow("cut off") << unterminated << QStringList();
    QByteArray empties;
    for (int n = 0; n < 40; ++n)
        empties += "<option></option>";
    // Empty options still count, so forty of them are a valid page of forty empty texts and not a
    // failed parse.
    QTest::newRow("empty options") << empties << QStringList(QVector<QString>(40).toList());
}

void TestNetNodeProfileList::pageParsing()
{
    QFETCH(QByteArray, page);
    QFETCH(QStringList, texts);
    QCOMPARE(NodeProfileRequests::profileTexts(page), texts);
}

void TestNetNodeProfileList::answerMessage_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("message");
    // The message is the text of the first matching span: it must start after a line break, stay
    // on one line and be closed. The break itself is not part of the result, and no match gives an
    // empty array.
    QTest::newRow("span") << QByteArray("<p><span class=\"a\">\nDone. Rebooting</span>")
                          << QByteArray("Done. Rebooting");
    QTest::newRow("first of two") << QByteArray("<span>\nOne</span><span>\nTwo</span>") << QByteArray("One");
    QTest::newRow("no line break") << QByteArray("<span>Done</span>") << QByteArray();
    QTest::newRow("message on two lines") << QByteArray("<span>\nDone\nthen</span>") << QByteArray();
    QTest::newRow("unterminated") << QByteArray("<span>\nDone") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestNetNodeProfileList::answerMessage()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, message);
    QCOMPARE(NodeProfileRequests::answerMessage(page), message);
}

void TestNetNodeProfileList::listNeedsFortyOptions_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("40") << 40;
    QTest::newRow("39") << 39;
    QTest::newRow("41") << 41;
}

void TestNetNodeProfileList::listNeedsFortyOptions()
{
    QFETCH(int, count);
    HttpTestServer server;
    QVERIFY(startServer(server));
    NodeProfileList window(m_host);
    QCOMPARE(window.windowTitle(), m_host);
    window.show();
    // The first show loads the default forty rows, the starting point against which the second
    // load is judged.
    QTRY_COMPARE(window.list()->count(), 40);
    QCOMPARE(rowTexts(window.list()), profileNames(40, "Profile"));
    // Every show reloads; only a page of exactly forty replaces the rows.
    server.setBody(profilePath, profilePage(count, "Show"));
    // Hiding first makes the next show a real show event. The prefix "Show" tells newly loaded
    // rows from the old ones.
    window.hide();
    window.show();
    QVERIFY(server.waitForAccepted(2));
    // The server has the request before the window has the answer. A rejected page changes nothing
    // that could be polled for, so a fixed pause is used.
    QTest::qWait(100);
    // With 39 or 41 options the old rows stay; the list is neither cleared nor partly filled.
    QCOMPARE(rowTexts(window.list()), profileNames(40, count == 40 ? "Show" : "Profile"));
    for (const HttpTestRequest& request : server.accepted()) {
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, profilePath);
        QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QVERIFY(!request.hasHeader("authorization"));
    }
}

void TestNetNodeProfileList::deletePostsProfileNumber_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("body");
    // The body carries the row plus one, so row 7 posts profile=8. The other two rows cover both
    // ends of the list.
    QTest::newRow("row 7") << 7 << QByteArray("pr_submitted=1&profile=8&delete_profile=Delete");
    QTest::newRow("row 0") << 0 << QByteArray("pr_submitted=1&profile=1&delete_profile=Delete");
    QTest::newRow("row 39") << 39 << QByteArray("pr_submitted=1&profile=40&delete_profile=Delete");
}

void TestNetNodeProfileList::deletePostsProfileNumber()
{
    QFETCH(int, row);
    QFETCH(QByteArray, body);
    HttpTestServer server;
    QVERIFY(startServer(server));
    NodeProfileList window(m_host);
    QSignalSpy log(&window, &NodeProfileList::updateLog);
    window.show();
    QTRY_COMPARE(window.list()->count(), 40);
    // Delete and reload share a path, so the answer depends on the method.
    server.setHandler(profilePath, [](const HttpTestRequest& request) {
        return request.method == "POST" ? HttpTestReply{200, "deleted"} : HttpTestReply{200, profilePage(40)};
    });
    // Forgets the request of the first load, so that the first one accepted from here on is the
    // delete.
    server.clearRequests();
    window.list()->setCurrentRow(row);
    QVERIFY(button(&window, "deleteButton")->isEnabled());
    button(&window, "deleteButton")->click();
    // Two requests: the delete itself and the reload that follows it.
    QVERIFY(server.waitForAccepted(2));
    const HttpTestRequest request = server.accepted().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, profilePath);
    QCOMPARE(request.body, body);
    QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QVERIFY(!request.hasHeader("authorization"));
    // The successful delete reloads the list and hands on the raw answer.
    QCOMPARE(server.accepted().at(1).method, QByteArray("GET"));
    QCOMPARE(logTexts(log), QStringList{"deleted"});
}

void TestNetNodeProfileList::failedDeleteReportsError()
{
    HttpTestServer server;
    QVERIFY(startServer(server));
    NodeProfileList window(m_host);
    QSignalSpy log(&window, &NodeProfileList::updateLog);
    window.show();
    QTRY_COMPARE(window.list()->count(), 40);
    // Status 500 applies to every later request on this path, including the load at the end of the
    // test.
    server.setBody(profilePath, "busy", 500);
    server.clearRequests();
    window.list()->setCurrentRow(2);
    button(&window, "deleteButton")->click();
    QTRY_COMPARE(log.size(), 1);
    // In the log the error starts with "!" and keeps its line break, whereas the raw answer of a
    // successful delete is logged without the mark.
    QCOMPARE(logTexts(log), QStringList{"!Error: Got no reply from device.\nPlease try again"});
    QCOMPARE(window.messageLine()->text(),
             QStringLiteral("Error: Got no reply from device. Please try again"));
    // Leaves time for an unwanted reload to show up before the requests are counted.
    QTest::qWait(200);
    QCOMPARE(server.requests().size(), 1); // no reload
    QCOMPARE(window.list()->count(), 40);
    // A failed load tells the operator as well.
    window.hide();
    // The server still answers 500, so this load fails and adds the second log entry.
    window.show();
    QTRY_COMPARE(log.size(), 2);
}

void TestNetNodeProfileList::replaceImportsIntoSelectedRow()
{
    const QString path = writeFile(QStringLiteral("stage.prf"), "profile bytes");
    QVERIFY(!path.isEmpty());
    HttpTestServer server;
    QVERIFY(startServer(server));
    NodeProfileList window(m_host);
    window.show();
    QTRY_COMPARE(window.list()->count(), 40);
    // Row 11 is profile 12, the number expected in the request below.
    window.list()->setCurrentRow(11);
    server.clearRequests();
    QString title;
    QStringList filters;
    // The click below does not return until the file dialog closes. This timer is therefore set
    // beforehand and fires inside the dialog's own event loop, where it can read the dialog and
    // choose the file.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        dialog->selectFile(path);
        // Queued, so the dialog closes only after this function has returned to the event loop.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    button(&window, "replaceButton")->click();
    QCOMPARE(title, QStringLiteral("Select a profile"));
    QCOMPARE(filters, QStringList{"Profiles (*.prf)"});
    QVERIFY(server.waitForAccepted(2));
    QCOMPARE(server.accepted().first().method, QByteArray("POST"));
    // The second part holds the profile number. Using value() gives an empty part if it is
    // missing, which fails the comparison instead of asserting.
    QCOMPARE(server.accepted().first().parts.value(1).body, QByteArray("12"));
}

void TestNetNodeProfileList::importParts()
{
    // The explicit length of 10 is needed because the data starts with a zero byte, which would
    // otherwise end the string. The zero, 0x01 and 0xff bytes show that the file is sent unchanged
    // as binary.
    const QByteArray content("\x00\x01profile\xff", 10);
    const QString path = writeFile(QStringLiteral("Stage Left.prf"), content);
    QVERIFY(!path.isEmpty());
    HttpTestServer server;
    QVERIFY(startServer(server));
    // The import answer carries no message: the list is reloaded all the same.
    server.setHandler(profilePath, [](const HttpTestRequest& request) {
        return request.method == "POST" ? HttpTestReply{200, "<html>stored</html>"}
                                        : HttpTestReply{200, profilePage(40)};
    });
    NodeProfileList window(m_host); // not shown, as the drop-to-upload uses it
    QSignalSpy log(&window, &NodeProfileList::updateLog);
    // The second argument is the profile number as sent, counting from one, not a list row: 5
    // arrives as "5".
    QVERIFY(window.uploadProfile(path, 5));
    QVERIFY(server.waitForAccepted(2));
    const HttpTestRequest request = server.accepted().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, profilePath);
    QVERIFY(request.header("content-type").startsWith("multipart/form-data; boundary="));
    QVERIFY(!request.hasHeader("authorization"));
    QCOMPARE(request.parts.size(), 3);
    QCOMPARE(request.parts.at(0).name, QByteArray("profile_file"));
    QCOMPARE(request.parts.at(0).fileName, QByteArray("Stage Left.prf"));
    QCOMPARE(request.parts.at(0).contentType, QByteArray("application/octet-stream"));
    QCOMPARE(request.parts.at(0).body, content);
    QCOMPARE(request.parts.at(1).name, QByteArray("profile"));
    // The number is an ordinary form field; only the first part is a file.
    QVERIFY(!request.parts.at(1).hasFileName);
    QCOMPARE(request.parts.at(1).body, QByteArray("5"));
    QCOMPARE(request.parts.at(2).name, QByteArray("import_profile"));
    QCOMPARE(request.parts.at(2).body, QByteArray("Import"));
    QCOMPARE(server.accepted().at(1).method, QByteArray("GET"));
    // The reload fills the list although the window was never shown.
    QTRY_COMPARE(window.list()->count(), 40);
    // An answer without a message is still logged, as the mark "!" followed by nothing.
    QCOMPARE(logTexts(log), QStringList{"!"});
}

void TestNetNodeProfileList::firmwareAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("shown");
    // A message found in the answer is shown as it is; in the other two rows none is found and the
    // standing notice takes its place.
    QTest::newRow("span") << QByteArray("<div><span id=\"m\">\nUpgrade accepted</span></div>")
                          << QByteArray("Upgrade accepted");
    QTest::newRow("no span") << QByteArray("<html>ok</html>") << updatingNotice;
    QTest::newRow("span without line break") << QByteArray("<span>Upgrade accepted</span>") << updatingNotice;
}

void TestNetNodeProfileList::firmwareAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, shown);
    const QString path = writeFile(QStringLiteral("node.bin"), "firmware image");
    QVERIFY(!path.isEmpty());
    HttpTestServer server;
    QVERIFY(startServer(server));
    server.setBody(firmwarePath, answer);
    NodeProfileList window(m_host);
    QSignalSpy log(&window, &NodeProfileList::updateLog);
    QVERIFY(window.uploadFirmware(path));
    // Two entries per upload: the notice when it starts and the outcome when the answer is in.
    QTRY_COMPARE(log.size(), 2);
    QCOMPARE(logTexts(log), (QStringList{"!" + uploadingNotice, "!" + shown}));
    QCOMPARE(window.messageLine()->text(), QString::fromUtf8(shown).replace('\n', ' '));
    const HttpTestRequest request = server.accepted().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, firmwarePath);
    QVERIFY(!request.hasHeader("authorization"));
    // The file comes first, then a field named as the form's button would send it.
    QCOMPARE(request.parts.size(), 2);
    QCOMPARE(request.parts.at(0).name, QByteArray("upgrade_file"));
    QCOMPARE(request.parts.at(0).fileName, QByteArray("node.bin"));
    QCOMPARE(request.parts.at(0).body, QByteArray("firmware image"));
    QCOMPARE(request.parts.at(1).name, QByteArray("upgrade"));
    QCOMPARE(request.parts.at(1).body, QByteArray("Upgrade"));
    QTest::qWait(200);
    QCOMPARE(server.acceptedPaths(), QList<QByteArray>{firmwarePath}); // no reload
}

void TestNetNodeProfileList::firmwareUrlCarriesPasswordOnlyWhenSet()
{
    const QString path = writeFile(QStringLiteral("node2.bin"), "image");
    QVERIFY(!path.isEmpty());
    HttpTestServer server;
    QVERIFY(startServer(server));
    server.requireCredentials(QStringLiteral("Node"), QStringLiteral("tally"), QStringLiteral("n0de"));
    // Stored under the same group that init removes, so the password does not reach other tests.
    WebInterfaceSignIn::rememberPassword(QStringLiteral("NodeLM"), QStringLiteral("n0de"));
    NodeProfileList window(m_host);
    QSignalSpy log(&window, &NodeProfileList::updateLog);
    QStringList sent; // the URLs of the finished requests
    // The finished URL is recorded because it shows whether the credentials were put into the
    // address, which the headers alone would not tell.
    QObject::connect(window.requests(), &WebToolRequests::requestFinished, &window,
                     [&sent](const QUrl& url) { sent << url.toString(); });
    webToolLog.clear();
    // Collects Qt's messages during both uploads, to be searched for the password later.
    const QtMessageHandler previous = qInstallMessageHandler(collectWebToolLog);
    // Without a password the upload goes to the host alone; the node's challenge brings the
    // remembered password.
    QVERIFY(window.uploadFirmware(path));
    // The result is kept and verified only after the previous handler is back in place. The
    // challenge and its repeat count as one finished request, so one entry is expected.
    const bool first = QTest::qWaitFor([&] { return sent.size() == 1; }, 5000);
    QCOMPARE(sent.value(0), QStringLiteral("http://%1/cgi-bin/toolbox_firmware.cgi").arg(m_host));
    // Now that the password is known it travels in the URL.
    QVERIFY(window.uploadFirmware(path));
    const bool second = QTest::qWaitFor([&] { return sent.size() == 2; }, 5000);
    qInstallMessageHandler(previous);
    QVERIFY(first && second);
    QCOMPARE(sent.value(1), QStringLiteral("http://tally:n0de@%1/cgi-bin/toolbox_firmware.cgi").arg(m_host));
    // Counts accepted requests only; the refused first attempt appears in requests() but not here.
    QCOMPARE(server.accepted().size(), 2);
    QCOMPARE(server.requests().first().accepted, false); // the challenge
    QVERIFY(!server.requests().first().hasCredentials);
    QCOMPARE(server.accepted().last().password, QStringLiteral("n0de"));
    // The password may travel in the URL but must not show up in Qt's messages, nor in the texts
    // given to the log.
    QVERIFY(!webToolLog.join('\n').contains(QStringLiteral("n0de")));
    for (const QList<QVariant>& call : log)
        QVERIFY(!call.at(0).toByteArray().contains("n0de"));
}

void TestNetNodeProfileList::unreadableFileSendsNothing()
{
    HttpTestServer server;
    QVERIFY(startServer(server));
    NodeProfileList window(m_host);
    QSignalSpy log(&window, &NodeProfileList::updateLog);
    // The directory does not exist either, so opening the file fails.
    const QString missing = m_files.filePath(QStringLiteral("missing/profile.prf"));
    // Both calls return false and log the path at once, before any request is made.
    QVERIFY(!window.uploadProfile(missing, 1));
    QVERIFY(!window.uploadFirmware(missing));
    QCOMPARE(logTexts(log),
             (QStringList{"!Could not open file " + missing, "!Could not open file " + missing}));
    // A request sent by mistake would need a moment to arrive, so the empty list is checked after
    // a pause.
    QTest::qWait(200);
    QVERIFY(server.requests().isEmpty());
}

void TestNetNodeProfileList::orvinodePing()
{
    HttpTestServer server;
    QVERIFY(startServer(server));
    OrvinodeProfileList window(m_host);
    QCOMPARE(window.windowTitle(), m_host);
    QSignalSpy log(&window, &OrvinodeProfileList::updateLog);
    // Sends a plain GET to the root page; nothing is shown or logged whatever the answer holds.
    window.pingWebInterface();
    QVERIFY(server.waitForAccepted(1));
    const HttpTestRequest request = server.accepted().first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, QByteArray("/"));
    QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QVERIFY(!request.hasHeader("authorization"));
    // Gives the answer time to reach the window, as a log entry could appear only then.
    QTest::qWait(100);
    QVERIFY(log.isEmpty()); // the answer is dropped
}

void TestNetNodeProfileList::orvinodeUpload()
{
    const QString path = writeFile(QStringLiteral("update.swu"), "swupdate image");
    QVERIFY(!path.isEmpty());
    HttpTestServer server;
    QVERIFY(startServer(server));
    OrvinodeProfileList window(m_host);
    QSignalSpy log(&window, &OrvinodeProfileList::updateLog);
    QVERIFY(window.uploadFirmware(path));
    // Three entries here against two for the other window: the start notice, the updating notice
    // and then the server's raw answer without the "!" mark.
    QTRY_COMPARE(log.size(), 3);
    QCOMPARE(logTexts(log),
             (QStringList{"!" + uploadingNotice, "!" + updatingNotice, "{\"state\":\"installing\"}"}));
    const HttpTestRequest request = server.accepted().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, orvinodeUploadPath);
    // Unlike the other window's first upload, this one carries an authorization header without
    // having been challenged.
    QCOMPARE(request.header("authorization"), makeBasicAuthorization(QStringLiteral("tally"), QString()));
    QVERIFY(request.header("content-type").startsWith("multipart/form-data; boundary="));
    // The file is the only part; no button field follows it.
    QCOMPARE(request.parts.size(), 1);
    QCOMPARE(request.parts.at(0).name, QByteArray("data"));
    QCOMPARE(request.parts.at(0).fileName, QByteArray("update.swu"));
    QCOMPARE(request.parts.at(0).contentType, QByteArray("application/octet-stream"));
    QCOMPARE(request.parts.at(0).body, QByteArray("swupdate image"));
}

void TestNetNodeProfileList::orvinodeFailureAndUnreadableFile()
{
    const QString path = writeFile(QStringLiteral("broken.swu"), "x");
    QVERIFY(!path.isEmpty());
    HttpTestServer server;
    QVERIFY(startServer(server));
    server.setBody(orvinodeUploadPath, "no", 500);
    OrvinodeProfileList window(m_host);
    QSignalSpy log(&window, &OrvinodeProfileList::updateLog);
    QVERIFY(window.uploadFirmware(path));
    // A failed upload logs the start notice and then the error, without the updating notice in
    // between.
    QTRY_COMPARE(log.size(), 2);
    QCOMPARE(logTexts(log).at(1), QStringLiteral("!Error: Got no reply from device.\nPlease try again"));
    const QString missing = m_files.filePath(QStringLiteral("missing.swu"));
    // Fails before sending, so it adds a third log entry while the request count below stays at
    // one.
    QVERIFY(!window.uploadFirmware(missing));
    QCOMPARE(logTexts(log).at(2), "!Could not open file " + missing);
    QTest::qWait(100);
    QCOMPARE(server.requests().size(), 1);
}

// The widget side makes the real window of every web-interface kind, titled with the address.
void TestNetNodeProfileList::peerWindowsMakesEveryKind()
{
    // Makes the real widget windows available to the peers, so it comes before the first ensure
    // call.
    PeerWindows::install();
    NetworkDeviceData registry;
    // Different product ids, MAC addresses and IP addresses make two devices with one peer each,
    // found below in the order they were heard.
    registry.processOrvinetDetect(detectRecord(8, 1), QHostAddress(QStringLiteral("127.0.0.2")));
    registry.processOrvinetDetect(detectRecord(69, 2), QHostAddress(QStringLiteral("127.0.0.3")));
    QCOMPARE(registry.devices().size(), 2);
    NetworkPeer* node = registry.devices().at(0)->peers().first();
    NetworkPeer* newer = registry.devices().at(1)->peers().first();

    auto* nodeList = qobject_cast<NodeProfileList*>(node->ensureNodeProfileList());
    QVERIFY(nodeList);
    QCOMPARE(node->nodeProfileListWindow(), nodeList);
    // A second call returns the existing window instead of making another.
    QCOMPARE(node->ensureNodeProfileList(), nodeList);
    QCOMPARE(nodeList->windowTitle(), QStringLiteral("127.0.0.2"));
    // Creating the window does not show it, and since loading follows a show, no profile page is
    // requested here.
    QVERIFY(!nodeList->isVisible());

    auto* orvinodeList = qobject_cast<OrvinodeProfileList*>(newer->ensureOrviNodeProfileList());
    QVERIFY(orvinodeList);
    QCOMPARE(newer->orviNodeProfileListWindow(), orvinodeList);
    QCOMPARE(orvinodeList->windowTitle(), QStringLiteral("127.0.0.3"));

    // The same peer also makes the switch windows: the kind of window follows from the call, not
    // from the product id in the detect.
    auto* switchList = qobject_cast<QuellonProfileList*>(node->ensureQuellonProfileList());
    QVERIFY(switchList);
    QCOMPARE(switchList->windowTitle(), QStringLiteral("127.0.0.2"));
    QVERIFY(
        qobject_cast<QuellonLoadMonitor*>(node->ensureWindow(PeerWindowFactory::Kind::QuellonLoadMonitor)));
}

void TestNetNodeProfileList::screenshots()
{
    // Pictures are written only on request; an ordinary run reports this test as skipped.
    if (qEnvironmentVariableIsEmpty("ORVINET_SCREENSHOT_DIR"))
        QSKIP("ORVINET_SCREENSHOT_DIR is not set");
    for (const bool night : {false, true}) {
        // The style is set before the window is built, so the whole window is drawn in it.
        applyWebToolStyle(night);
        HttpTestServer server;
        QVERIFY(startServer(server));
        server.setBody(profilePath, profilePage(40, "Stage profile"));
        const QString path = writeFile(QStringLiteral("shot.bin"), "image");
        NodeProfileList window(m_host);
        window.show();
        QTRY_COMPARE(window.list()->count(), 40);
        window.list()->setCurrentRow(3);
        QVERIFY(window.uploadFirmware(path));
        // This text comes from the default firmware answer in startServer and shows that the
        // upload has finished, so the picture does not catch the interim notice.
        QTRY_COMPARE(window.messageLine()->text(), QStringLiteral("Firmware received"));
        // Lets pending repaints finish before the picture is taken.
        QTest::qWait(50);
        saveScreenshot(&window, QStringLiteral("nodeprofilelist-%1.png").arg(night ? "night" : "day"));
    }
}

// The windows are widgets, so a full application object is needed and not the GUI-less main.
QTEST_MAIN(TestNetNodeProfileList)
#include "tst_net_nodeprofilelist.moc"
