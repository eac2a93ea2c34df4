/*
 * Drives a profile list window against a local HTTP test server and checks both sides: the
 * requests the window sends, and the rows, buttons, message line and log texts it shows. A typical
 * test starts a server with default answers, overrides the answers it cares about, builds the
 * window, and waits for rows, requests or log entries. Showing the window loads the protection
 * state and then the slot list, so tests that count later requests first clear the recorded ones.
 * Saved settings are removed around every test, so a password stored by one test can't reach the
 * next.
 */
#include "BasicAuthorization.h"
#include "HttpTestServer.h"
#include "PeerWindows.h"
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

namespace {
const QByteArray protectPath = "/config/icfg_protect_reset";
const QByteArray listPath = "/config/icfg_profile_list";
const QByteArray deletePath = "/config/icfg_profile_delete";
const QByteArray uploadPath = "/config/icfg_profile_upload";
const QByteArray firmwarePath = "/config/qzv_firmware";

// Entries are separated by '*'. Each is "Slot", one character for the slot, then a percent-encoded
// name that may be missing: "Slot3Stage%20Left" becomes the row "Slot3: Stage Left", and "Slot4"
// becomes "Slot4: (empty)". The tenth slot is SlotA, so the slot is still one character.
const QByteArray tenSlots =
    "Slot1Main%20Show*Slot2*Slot3Stage%20Left*Slot4*Slot5Tour*Slot6*Slot7*Slot8Backup*Slot9*SlotASpare";

QHostAddress nextAddress()
{
    static int last = 100;
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(++last));
}

} // namespace

// QtTest runs the private slots in declaration order. initTestCase runs once before the tests,
// init and cleanup run around each test function and each data row, and a slot ending in _data
// supplies the rows for the slot it is named after.
class TestNetQuellonProfileList : public WebToolListTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void protectionLocksFirstSlot_data();
    void protectionLocksFirstSlot();
    void listShowsTenRows();
    void deleteActsOnTheRowsSlot();
    void deleteWithoutSelectionSendsNothing();
    void failedDeleteReportsError();
    void replaceUploadsIntoSelectedSlot();
    void uploadParts();
    void firmwareTexts();
    void firmwareFailure();
    void unreadableFileSendsNothing();
    void pingCarriesCredentials();
    void umlautPasswordIsUtf8InHeader();
    void refusedPasswordCancelledSignInAndRetry();
    void screenshots();

private:
    // Stands outside the slots section so that QtTest doesn't run it as a test. The result must be
    // checked, since a false return means the server isn't listening.
    bool startServer(HttpTestServer& server);
};

void TestNetQuellonProfileList::initTestCase()
{
    initWebToolRun(QStringLiteral("tst_net_quellonprofilelist"));
}

void TestNetQuellonProfileList::init()
{
    // Removes the whole group with all its keys. Tests that expect an empty password in the
    // authorization header depend on this.
    QSettings().remove(QStringLiteral("QuellonLM"));
}

void TestNetQuellonProfileList::cleanup()
{
    // Runs after a failed test too, so a password remembered there doesn't stay in the settings.
    QSettings().remove(QStringLiteral("QuellonLM"));
}

// Sets the answers of a device that accepts everything and locks nothing, then starts listening.
// Tests change single answers afterwards by calling setBody again for the same path. Each test
// calls this before it builds a window from m_host.
bool TestNetQuellonProfileList::startServer(HttpTestServer& server)
{
    server.setBody(protectPath, "0|0");
    server.setBody(listPath, tenSlots);
    server.setBody(deletePath, "OK");
    server.setBody(uploadPath, "Profile stored");
    server.setBody(firmwarePath, "Firmware accepted");
    server.setBody("/", "<html></html>");
    return listen(server, nextAddress());
}

// The lock depends on the second field between the bars being "1". In "0|1|more" the third field
// changes nothing, "x|0" leaves the slot open, and an answer with no bar or no text at all counts
// as unlocked, even when it is just "1".
void TestNetQuellonProfileList::protectionLocksFirstSlot_data()
{
    QTest::addColumn<QByteArray>("protection");
    QTest::addColumn<bool>("locked");
    QTest::newRow("x|1") << QByteArray("x|1") << true;
    QTest::newRow("0|1|more") << QByteArray("0|1|more") << true;
    QTest::newRow("x|0") << QByteArray("x|0") << false;
    QTest::newRow("no bar") << QByteArray("1") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestNetQuellonProfileList::protectionLocksFirstSlot()
{
    QFETCH(QByteArray, protection);
    QFETCH(bool, locked);
    HttpTestServer server;
    QVERIFY(startServer(server));
    server.setBody(protectPath, protection);
    // The switch lists Slot1 second here: the lock follows the slot, not the row.
    server.setBody(listPath, "Slot2*Slot1Main*Slot3");
    QuellonProfileList window(m_host);
    window.show();
    QTRY_COMPARE(window.list()->count(), 3);
    QCOMPARE(
        rowTexts(window.list()),
        (QStringList{"Slot2: (empty)", locked ? "Slot1: Main [Locked]" : "Slot1: Main", "Slot3: (empty)"}));
    // Row 1 holds Slot1 in this list, so its buttons follow the lock. Row 0 holds Slot2 and must
    // stay usable in every data row.
    window.list()->setCurrentRow(1);
    QCOMPARE(button(&window, "deleteButton")->isEnabled(), !locked);
    QCOMPARE(button(&window, "replaceButton")->isEnabled(), !locked);
    window.list()->setCurrentRow(0);
    QVERIFY(button(&window, "deleteButton")->isEnabled());
    QVERIFY(button(&window, "replaceButton")->isEnabled());
    // Protection is asked for before the list, and one load sends nothing else.
    QCOMPARE(server.acceptedPaths(), (QList<QByteArray>{protectPath, listPath}));
}

void TestNetQuellonProfileList::listShowsTenRows()
{
    HttpTestServer server;
    QVERIFY(startServer(server));
    // Twelve entries are sent but ten rows are expected, so whatever follows the tenth entry is
    // dropped.
    server.setBody(listPath, tenSlots + "*SlotBExtra*SlotC");
    QuellonProfileList window(m_host);
    QCOMPARE(window.windowTitle(), m_host);
    window.show();
    QTRY_COMPARE(window.list()->count(), 10);
    QCOMPARE(window.list()->item(2)->text(), QStringLiteral("Slot3: Stage Left"));
    QCOMPARE(window.list()->item(3)->text(), QStringLiteral("Slot4: (empty)"));
    QCOMPARE(window.list()->item(9)->text(), QStringLiteral("SlotA: Spare"));
    // Covers both the protection and the list request. The content type is expected even on these
    // GET requests, and the credentials go out unasked, with the user name "tally" and an empty
    // password because none is saved.
    for (const HttpTestRequest& request : server.accepted()) {
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(request.header("authorization"), makeBasicAuthorization(QStringLiteral("tally"), QString()));
    }
}

void TestNetQuellonProfileList::deleteActsOnTheRowsSlot()
{
    HttpTestServer server;
    QVERIFY(startServer(server));
    // The list starts with Slot2, so a delete that worked out the slot from the row number would
    // send Slot1 for row 0 and fail the body check.
    server.setBody(listPath, "Slot2Old*Slot1*Slot3");
    QuellonProfileList window(m_host);
    window.show();
    QTRY_COMPARE(window.list()->count(), 3);
    // Drops the two requests of the initial load, so that the delete is the first one recorded.
    server.clearRequests();
    window.list()->setCurrentRow(0);
    button(&window, "deleteButton")->click();
    QVERIFY(server.waitForAccepted(3));
    const HttpTestRequest request = server.accepted().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, deletePath);
    QCOMPARE(request.body, QByteArray("slot_name=Slot2"));
    QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.header("authorization"), makeBasicAuthorization(QStringLiteral("tally"), QString()));
    // A successful delete reloads protection and list.
    QCOMPARE(server.acceptedPaths(), (QList<QByteArray>{deletePath, protectPath, listPath}));
}

void TestNetQuellonProfileList::deleteWithoutSelectionSendsNothing()
{
    HttpTestServer server;
    QVERIFY(startServer(server));
    // The second entry still gets a row although Z is no known slot, which allows a selection that
    // has no slot behind it.
    server.setBody(listPath, "Slot1*SlotZunknown");
    QuellonProfileList window(m_host);
    window.show();
    QTRY_COMPARE(window.list()->count(), 2);
    server.clearRequests();
    button(&window, "deleteButton")->click();
    button(&window, "replaceButton")->click(); // no file dialog either: nothing is selected
    // A row that names no known slot acts on nothing.
    window.list()->setCurrentRow(1);
    button(&window, "deleteButton")->click();
    // A request would go out only once the event loop runs, so the test gives it time before
    // checking that there was none.
    QTest::qWait(300);
    QVERIFY(server.requests().isEmpty());
}

void TestNetQuellonProfileList::failedDeleteReportsError()
{
    HttpTestServer server;
    QVERIFY(startServer(server));
    // Replaces the "OK" set by startServer with a status 500 answer. The body "busy" appears in
    // neither the log nor the message line.
    server.setBody(deletePath, "busy", 500);
    QuellonProfileList window(m_host);
    QSignalSpy log(&window, &QuellonProfileList::updateLog);
    window.show();
    QTRY_COMPARE(window.list()->count(), 10);
    window.list()->setCurrentRow(4);
    server.clearRequests();
    button(&window, "deleteButton")->click();
    QTRY_COMPARE(log.size(), 1);
    // The same error has two forms: the log text has a leading '!' and a line break, while the
    // message line drops the mark and turns the break into a space.
    QCOMPARE(logTexts(log), QStringList{"!Error: Got no reply from device.\nPlease try again"});
    QCOMPARE(window.messageLine()->text(),
             QStringLiteral("Error: Got no reply from device. Please try again"));
    // Leaves time for a reload to arrive, which would then show up as extra paths in the next
    // check.
    QTest::qWait(200);
    QCOMPARE(server.acceptedPaths(), QList<QByteArray>{deletePath}); // no reload
    QCOMPARE(server.accepted().first().body, QByteArray("slot_name=Slot5"));
}

void TestNetQuellonProfileList::replaceUploadsIntoSelectedSlot()
{
    const QString path = writeFile(QStringLiteral("stage.cfg"), "profile bytes");
    QVERIFY(!path.isEmpty());
    HttpTestServer server;
    QVERIFY(startServer(server));
    QuellonProfileList window(m_host);
    window.show();
    QTRY_COMPARE(window.list()->count(), 10);
    window.list()->setCurrentRow(2);
    server.clearRequests();
    QString title;
    // Must be queued before the click, because the click doesn't return until the file dialog is
    // closed. The timer then fires inside the dialog's own event loop and waits until the dialog
    // is the active modal widget.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        title = dialog->windowTitle();
        dialog->selectFile(path);
        // Queued, so the dialog closes only after this callback has returned.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    button(&window, "replaceButton")->click();
    QCOMPARE(title, QStringLiteral("Select a profile"));
    QVERIFY(server.waitForAccepted(3));
    QCOMPARE(server.acceptedPaths(), (QList<QByteArray>{uploadPath, protectPath, listPath}));
    // Row 2 is Slot3 in the default list. value(0) yields an empty part if none was parsed, so a
    // wrong request fails the comparison instead of indexing out of range.
    QCOMPARE(server.accepted().first().parts.value(0).body, QByteArray("Slot3"));
}

void TestNetQuellonProfileList::uploadParts()
{
    // The length is given because the data starts with a zero byte, at which a plain string
    // constructor would stop. The ten bytes are 0x00, 0x01, the seven letters and 0xff, so any
    // text conversion on the way would show.
    const QByteArray content("\x00\x01profile\xff", 10);
    const QString path = writeFile(QStringLiteral("Stage Left.prf"), content);
    QVERIFY(!path.isEmpty());
    HttpTestServer server;
    QVERIFY(startServer(server));
    QuellonProfileList window(m_host); // not shown, as the drop-to-upload uses it
    QSignalSpy log(&window, &QuellonProfileList::updateLog);
    QVERIFY(window.uploadProfile(path, QStringLiteral("Slot7")));
    // The window was never shown, so no initial load is mixed in: the three requests are the
    // upload and the reload that follows it.
    QVERIFY(server.waitForAccepted(3));
    const HttpTestRequest request = server.accepted().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, uploadPath);
    QVERIFY(request.header("content-type").startsWith("multipart/form-data; boundary="));
    // The boundary must be sent without quotes around it.
    QVERIFY(!request.header("content-type").contains('"'));
    QCOMPARE(request.header("authorization"), makeBasicAuthorization(QStringLiteral("tally"), QString()));
    QCOMPARE(request.parts.size(), 2);
    // The slot goes first as a plain field without a file name, and the file follows under its
    // base name, space included, without the directory.
    QCOMPARE(request.parts.at(0).name, QByteArray("slot_name"));
    QVERIFY(!request.parts.at(0).hasFileName);
    QCOMPARE(request.parts.at(0).body, QByteArray("Slot7"));
    QCOMPARE(request.parts.at(1).name, QByteArray("source_file"));
    QCOMPARE(request.parts.at(1).fileName, QByteArray("Stage Left.prf"));
    QCOMPARE(request.parts.at(1).contentType, QByteArray("application/octet-stream"));
    QCOMPARE(request.parts.at(1).body, content);
    QCOMPARE(server.acceptedPaths(), (QList<QByteArray>{uploadPath, protectPath, listPath}));
    // On success the server's answer itself becomes the log text, without the '!' that errors
    // carry.
    QCOMPARE(logTexts(log), QStringList{"Profile stored"});
}

void TestNetQuellonProfileList::firmwareTexts()
{
    const QString path = writeFile(QStringLiteral("switch.qzv"), "firmware image");
    QVERIFY(!path.isEmpty());
    HttpTestServer server;
    QVERIFY(startServer(server));
    QuellonProfileList window(m_host);
    QSignalSpy log(&window, &QuellonProfileList::updateLog);
    QVERIFY(window.uploadFirmware(path));
    // Checked before the event loop runs again, so the first text must be logged by uploadFirmware
    // itself and not by a later reply.
    QCOMPARE(logTexts(log), QStringList{"!Uploading firmware.\nPlease wait, this may take a while."});
    QTRY_COMPARE(log.size(), 3);
    QCOMPARE(logTexts(log),
             (QStringList{"!Uploading firmware.\nPlease wait, this may take a while.",
                          "!Updating firmware.\nThis may take up to 3 minutes.", "Firmware accepted"}));
    const HttpTestRequest request = server.accepted().first();
    QCOMPARE(request.path, firmwarePath);
    // Firmware belongs to no slot, so the file is the only part, unlike the two parts of a profile
    // upload.
    QCOMPARE(request.parts.size(), 1);
    QCOMPARE(request.parts.at(0).name, QByteArray("firmware"));
    QCOMPARE(request.parts.at(0).fileName, QByteArray("switch.qzv"));
    QCOMPARE(request.parts.at(0).body, QByteArray("firmware image"));
    QVERIFY(request.hasHeader("authorization"));
    QTest::qWait(200);
    QCOMPARE(server.acceptedPaths(), QList<QByteArray>{firmwarePath}); // no reload
}

void TestNetQuellonProfileList::firmwareFailure()
{
    const QString path = writeFile(QStringLiteral("broken.qzv"), "x");
    QVERIFY(!path.isEmpty());
    HttpTestServer server;
    QVERIFY(startServer(server));
    server.setBody(firmwarePath, "no", 500);
    QuellonProfileList window(m_host);
    QSignalSpy log(&window, &QuellonProfileList::updateLog);
    QVERIFY(window.uploadFirmware(path));
    QTRY_COMPARE(log.size(), 2);
    // The error comes straight after the "Uploading" text. The "Updating" text appears only when
    // the upload succeeds.
    QCOMPARE(logTexts(log).at(1), QStringLiteral("!Error: Got no reply from device.\nPlease try again"));
}

void TestNetQuellonProfileList::unreadableFileSendsNothing()
{
    HttpTestServer server;
    QVERIFY(startServer(server));
    QuellonProfileList window(m_host);
    QSignalSpy log(&window, &QuellonProfileList::updateLog);
    // The file lies in a subdirectory that this test doesn't create, so opening it fails. Both
    // uploads must then return false and log the path at once, before anything is sent.
    const QString missing = m_files.filePath(QStringLiteral("missing/profile"));
    QVERIFY(!window.uploadProfile(missing, QStringLiteral("Slot1")));
    QVERIFY(!window.uploadFirmware(missing));
    QCOMPARE(logTexts(log),
             (QStringList{"!Could not open file " + missing, "!Could not open file " + missing}));
    QTest::qWait(200);
    QVERIFY(server.requests().isEmpty());
}

void TestNetQuellonProfileList::pingCarriesCredentials()
{
    HttpTestServer server;
    QVERIFY(startServer(server));
    QuellonProfileList window(m_host);
    QSignalSpy log(&window, &QuellonProfileList::updateLog);
    window.pingWebInterface();
    QVERIFY(server.waitForAccepted(1));
    QCOMPARE(server.accepted().first().path, QByteArray("/"));
    QCOMPARE(server.accepted().first().header("authorization"),
             makeBasicAuthorization(QStringLiteral("tally"), QString()));
    // Gives the reply time to be handled, so that an empty log really means it was ignored.
    QTest::qWait(100);
    QVERIFY(log.isEmpty()); // the answer is dropped
}

void TestNetQuellonProfileList::umlautPasswordIsUtf8InHeader()
{
    // The umlaut is the two bytes c3 a4 in UTF-8 but the single byte e4 in Latin-1. With "tally:"
    // in front, the header therefore encodes 15 bytes rather than 14, and the wrong encoding can't
    // match.
    const QString password = QString::fromUtf8("sch\xc3\xa4lter");
    HttpTestServer server;
    QVERIFY(startServer(server));
    server.requireCredentials(QStringLiteral("Quellon"), QStringLiteral("tally"), password);
    // Must be stored before the window is built and loads. The script below rejects any dialog,
    // and the count of zero shows that the saved password was enough.
    WebInterfaceSignIn::rememberPassword(QStringLiteral("QuellonLM"), password);
    AuthDialogScript script([](AuthDialog* dialog) { dialog->reject(); });
    // The collected log is shared between tests, so older lines have to go before the handler is
    // installed.
    webToolLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWebToolLog);
    QuellonProfileList window(m_host);
    QSignalSpy log(&window, &QuellonProfileList::updateLog);
    window.show();
    // Waits with qWaitFor instead of QTRY_COMPARE, because a failing macro returns from the
    // function at once and would leave the collecting handler installed. The result is checked
    // only after the previous handler is back.
    const bool listed = QTest::qWaitFor([&] { return window.list()->count() == 10; }, 5000);
    qInstallMessageHandler(previous);
    QVERIFY(listed);
    QCOMPARE(script.opened(), 0);
    // After the challenge the window's own header carries the UTF-8 bytes of the password.
    const HttpTestRequest list = server.accepted().last();
    QCOMPARE(list.path, listPath);
    QCOMPARE(list.header("authorization"),
             QByteArray("Basic ") + QByteArray("tally:sch\xc3\xa4lter").toBase64());
    // The ASCII start of the password is enough to find it in any encoding. It must appear neither
    // in the window's own log nor in the collected Qt messages.
    for (const QList<QVariant>& call : log)
        QVERIFY(!call.at(0).toByteArray().contains("sch"));
    QVERIFY(!webToolLog.join(QLatin1Char('\n')).contains(QStringLiteral("sch")));
}

// A refused password says so in the dialog; a cancelled sign-in is not reported as a device that
// did not answer; "List Profiles" on the open window asks again, and the list that then loads
// clears the old line.
void TestNetQuellonProfileList::refusedPasswordCancelledSignInAndRetry()
{
    HttpTestServer server;
    QVERIFY(startServer(server));
    server.requireCredentials(QStringLiteral("Quellon"), QStringLiteral("tally"), QStringLiteral("secret"));
    // Holds one entry per dialog opened, so its size also tells the script which answer is due:
    // first a wrong password, then a cancel, then the right one. The entry is added before the
    // size is tested, so the first dialog sees size 1.
    QList<bool> refusedShown;
    AuthDialogScript script([&](AuthDialog* dialog) {
        refusedShown << dialog->findChild<QLabel*>(QStringLiteral("refusedLine"))->isVisible();
        if (refusedShown.size() == 1)
            AuthDialogScript::answer(dialog, QStringLiteral("wrong"), false);
        else if (refusedShown.size() == 2)
            dialog->reject();
        else
            AuthDialogScript::answer(dialog, QStringLiteral("secret"), false);
    });
    QuellonProfileList window(m_host);
    QSignalSpy log(&window, &QuellonProfileList::updateLog);
    window.show();
    QTRY_COMPARE(log.size(), 1);
    // The first dialog shows no refusal, although the window had already tried an empty password.
    // Only the one that follows "wrong" does.
    QCOMPARE(refusedShown, (QList<bool>{false, true}));
    QCOMPARE(logTexts(log), QStringList{"!Sign-in cancelled."});
    QCOMPARE(window.messageLine()->text(), QStringLiteral("Sign-in cancelled."));
    QCOMPARE(window.messageLine()->textFormat(), Qt::PlainText); // answers are text, not markup
    QCOMPARE(window.list()->count(), 0);

    // Asked for again while open: the list is read again.
    PeerWindows windows;
    windows.showWindow(&window);
    QTRY_COMPARE(window.list()->count(), 10);
    // Just one more dialog opens for the retry, and its correct answer is enough for both the
    // protection and the list request.
    QCOMPARE(refusedShown.size(), 3);
    QVERIFY(window.messageLine()->text().isEmpty());
}

void TestNetQuellonProfileList::screenshots()
{
    // Without a target directory the pictures are skipped, and the run doesn't count that as a
    // failure.
    if (qEnvironmentVariableIsEmpty("ORVINET_SCREENSHOT_DIR"))
        QSKIP("ORVINET_SCREENSHOT_DIR is not set");
    for (const bool night : {false, true}) {
        applyWebToolStyle(night);
        HttpTestServer server;
        QVERIFY(startServer(server));
        server.setBody(protectPath, "x|1");
        // Makes the delete below fail, so that the message line holds an error when the picture is
        // taken.
        server.setBody(deletePath, "busy", 500);
        QuellonProfileList window(m_host);
        window.show();
        QTRY_COMPARE(window.list()->count(), 10);
        window.list()->setCurrentRow(3);
        button(&window, "deleteButton")->click();
        QTRY_VERIFY(!window.messageLine()->text().isEmpty());
        // Moves the selection to a slot with a name. The error text stays while the selection
        // changes.
        window.list()->setCurrentRow(2);
        QTest::qWait(50);
        saveScreenshot(&window, QStringLiteral("profilelist-%1.png").arg(night ? "night" : "day"));

        // A wrong password: the dialog says it was refused; cancelled, the list says so.
        HttpTestServer guarded;
        // A second server runs beside the first one, on its own address from nextAddress. The
        // window for the refused sign-in is built only after this.
        QVERIFY(startServer(guarded));
        guarded.requireCredentials(QStringLiteral("Quellon"), QStringLiteral("tally"),
                                   QStringLiteral("secret"));
        // Declared inside the loop, so each style starts again with the wrong password and
        // photographs the second dialog.
        int opened = 0;
        AuthDialogScript script([&](AuthDialog* dialog) {
            if (++opened == 1) {
                AuthDialogScript::answer(dialog, QStringLiteral("wrong"), false);
                return;
            }
            // Puts something in the password field for the picture only. The dialog is rejected
            // afterwards, so this text is never submitted.
            dialog->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(QStringLiteral("x"));
            QTest::qWait(50);
            saveScreenshot(dialog, QStringLiteral("authdialog-refused-%1.png").arg(night ? "night" : "day"));
            dialog->reject();
        });
        QuellonProfileList refused(m_host);
        refused.show();
        // The line is filled once the second dialog is cancelled, so waiting for it also waits for
        // both dialogs to finish.
        QTRY_VERIFY(!refused.messageLine()->text().isEmpty());
        QTest::qWait(50);
        saveScreenshot(&refused, QStringLiteral("profilelist-refused-%1.png").arg(night ? "night" : "day"));
    }
}

// Creates the QApplication that the widgets need and runs the slots. The class with Q_OBJECT is
// defined in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestNetQuellonProfileList)
#include "tst_net_quellonprofilelist.moc"
