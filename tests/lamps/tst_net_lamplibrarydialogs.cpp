// The first-start dialog and the Lamp Library Manager against a web server on loopback
// (127.0.0.32:80 in the test's private network namespace): their texts and states, the
// version check, installs that work and installs that fail, the boxes that tell the operator,
// reloads, directory changes, progress, closing while the server stalls, and screenshots.
#include "LampLibrary.h"
#include "LampLibraryDialog.h"
#include "LampLibraryDownloader.h"
#include "LampLibraryInitializationDialog.h"
#include "Preferences.h"

#include "DisplayStyle.h"
#include "HttpTestServer.h"
#include "LampLibraryArchives.h"
#include "MainWindowTestSupport.h"
#include "NonRegularFiles.h"
#include "ScreenshotSupport.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The server listens on this one address, so the test needs a loopback range where port 80 may be
// bound.
const QHostAddress serverAddress(QStringLiteral("127.0.0.32"));
const QString serverUrl = QStringLiteral("http://127.0.0.32/");
// The same host on a port where the test opens no listener, so a connection is refused at once
// instead of running into a time-out.
const QString closedPortUrl = QStringLiteral("http://127.0.0.32:81/");
const QByteArray versionPath = "/lamplibrary/latest_version.txt";
// The version is part of the path and has to match the text that init() serves as the latest
// version, or the install would ask for another path.
const QByteArray archivePath = "/lamplibrary/2.1.0/lamplibrary.zip";
// The tests compare style sheets as text, so even a change of spacing in the dialogs' red style
// has to be repeated here.
const QString redStyleSheet = QStringLiteral("QLabel { color: \"red\"; }");

// Finds a widget at any depth by its object name. The callers use the result without a check, so
// the warning is what names the missing widget before a null pointer is used. Renaming an object
// in a dialog means renaming it here.
template <typename T> T* child(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QLatin1String(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

QLabel* label(QWidget* parent, const char* name)
{
    return child<QLabel>(parent, name);
}
QPushButton* button(QWidget* parent, const char* name)
{
    return child<QPushButton>(parent, name);
}

// Shows the first-start dialog, chooses target through its "Change Directory" button and waits
// until the online version makes "Install" available.
bool chooseTarget(LampLibraryInitializationDialog& dialog, const QString& target)
{
    // The chooser stands in for the file dialog, which would otherwise wait for a user. It
    // captures the target by value, because the dialog keeps it beyond this call.
    dialog.setDirectoryChooser([target](QWidget*, const QString&, const QString&) { return target; });
    dialog.show();
    QTest::mouseClick(button(&dialog, "changeDirectoryButton"), Qt::LeftButton);
    // Gives false if the online version has not arrived within five seconds. The install button
    // depends on that answer, so callers can click it as soon as this returns true.
    return QTest::qWaitFor([&] { return button(&dialog, "installButton")->isEnabled(); }, 5000);
}

// Nothing clipped: every shown label that does not wrap has the width its text takes.
bool fits(QWidget& dialog)
{
    // Polls because layouts get their final sizes while events are processed, which a single look
    // right after show() could miss.
    return QTest::qWaitFor(
        [&] {
            for (QLabel* label : dialog.findChildren<QLabel*>()) {
                // Hidden labels do not count, and neither do wrapping ones: they may be narrower
                // than their size hint and take more lines instead.
                if (label->isVisibleTo(&dialog) && !label->wordWrap() &&
                    label->width() < label->sizeHint().width())
                    return false;
            }
            return true;
        },
        2000);
}

// Takes the URLs handed to the desktop services.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // This has to be a slot, since QDesktopServices finds the handler method by its name.
    void open(const QUrl& url) { urls.append(url); }
};

// Tests that change the server do so before they build the dialog meant to use it. init() puts the
// test server back for the next one.
void setServer(const QString& url)
{
    Preferences::instance()->setPref("Lamp library", "update_server", url);
}
} // namespace

// Each test builds a dialog on the shared Preferences, operates its buttons by object name and
// compares texts, states, files on disk and the requests the server counted. The stored library
// path carries over from test to test, so the order of the slots matters:
// managerWithoutDirectory() needs a store without a path and has to stay first. ModalAnswerer
// records the message boxes and answers them, because a box left open would block the test.
class TestNetLampLibraryDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void managerWithoutDirectory();
    void firstStartTexts();
    void firstStartConnectionFailure();
    void firstStartInstallsIntoEmptyTarget();
    void downloadProgress_data();
    void downloadProgress();
    void firstStartTargetCannotBeCreated();
    void firstStartFailingInstall();
    void firstStartIndexRunFails();
    void managerTexts();
    void managerButtons_data();
    void managerButtons();
    void managerBadVersionFile();
    void managerVersionFileSwappedForAFifo();
    void managerWithoutDeclarations();
    void managerConnectionFailure();
    void versionFailureInDialogs_data();
    void versionFailureInDialogs();
    void failureTextKeepsDialogInPlace_data();
    void failureTextKeepsDialogInPlace();
    void managerSameDirectoryChangesNothing();
    void managerReload();
    void managerCorruptDirectoryChosen();
    void managerInstalls();
    void managerFailingInstall_data();
    void managerFailingInstall();
    void closingWhileServerStalls_data();
    void closingWhileServerStalls();
    void screenshots();

private:
    // A library of the given version in a fresh directory, indexes included.
    QString makeLibrary(QTemporaryDir& parent, const QByteArray& version);
    // The check button is disabled while a request runs and comes back after a success as well as
    // a failure, so this wait does not tell which of the two it was.
    void waitForOnlineAnswer(LampLibraryDialog& dialog);

    // One server serves the whole run. init() resets what it serves, its request counts and any
    // hold.
    HttpTestServer m_server;
    QTemporaryDir m_work;
    QMap<QString, QByteArray> m_archives;
    QByteArray m_badIndexArchive;
    // A path outside the libraries under test. The archives are built with it, and the failing
    // installs check that no file appeared there.
    QString m_absoluteName;
};

void TestNetLampLibraryDialogs::initTestCase()
{
    QVERIFY2(m_server.listen(serverAddress), qPrintable(m_server.errorString()));
    // The test archives are built with Python, so without an interpreter the run stops here and
    // not with a puzzling failure later.
    QVERIFY(!ZipTestArchives::python().isEmpty());
    m_absoluteName = m_work.filePath("outside/absolute.txt");
    QString error;
    // The archives are built once for the run, because building them for each test would be
    // repeated work; the tests pick them by name, such as "good".
    m_archives = LampLibraryArchives::buildTestArchives(m_work, m_absoluteName, &error);
    QVERIFY2(!m_archives.isEmpty(), qPrintable(error));
    // A complete library whose index run fails: a manufacturer file of another root.
    const QString badIndex = m_work.filePath("badindex");
    QVERIFY(LampLibraryArchives::writeSource(badIndex, "2.1.0"));
    // The file stays readable XML, but its root is that of a type list. The archive therefore
    // unpacks like the good one, and the failure comes up in the index run that follows.
    QVERIFY(TestLampLibrary::writeFile(badIndex + "/device_library/brightline/main.xml",
                                       "<TypeList Name=\"B\"/>"));
    // The output folder is made before the build that writes into it.
    QVERIFY(QDir().mkpath(m_work.filePath("badindex-archives")));
    m_badIndexArchive = LampLibraryArchives::build(badIndex, {"good"}, m_absoluteName,
                                                   m_work.filePath("badindex-archives"), &error)
                            .value("good");
    QVERIFY2(!m_badIndexArchive.isEmpty(), qPrintable(error));
    // Checks the starting point that managerWithoutDirectory() needs: no library path is stored
    // yet.
    QVERIFY(!Preferences::instance()->getLampLibraryPath());
}

void TestNetLampLibraryDialogs::init()
{
    // Lifts a hold that a test may have left behind when a check ended it early.
    m_server.release();
    // The counts start at zero for each test, so a comparison such as two version requests covers
    // that test alone.
    m_server.clearRequests();
    // Restores the good answers after tests that served a 404, another version or another archive.
    m_server.setBody(versionPath, "2.1.0\n");
    m_server.setBody(archivePath, m_archives.value("good"));
    setServer(serverUrl);
}

QString TestNetLampLibraryDialogs::makeLibrary(QTemporaryDir& parent, const QByteArray& version)
{
    // The folder name is fixed, so one parent directory holds one library. A failed write gives a
    // null string instead of a path.
    const QString library = parent.filePath("library");
    if (!LampLibraryArchives::writeSource(library, version))
        return QString();
    return library;
}

void TestNetLampLibraryDialogs::waitForOnlineAnswer(LampLibraryDialog& dialog)
{
    QVERIFY(QTest::qWaitFor([&] { return button(&dialog, "checkButton")->isEnabled(); }, 5000));
}

// Runs first: the store has no library path yet.
void TestNetLampLibraryDialogs::managerWithoutDirectory()
{
    QVERIFY(!Preferences::instance()->getLampLibraryPath());
    LampLibraryDialog dialog(Preferences::instance());
    dialog.show();
    waitForOnlineAnswer(dialog);
    QLabel* directory = label(&dialog, "directoryLabel");
    // With no path stored the label shows a hint in place of a directory, and Install stays
    // disabled although the online version is known: there is nowhere to install to.
    QCOMPARE(directory->text(), QString("no directory has been set"));
    QCOMPARE(directory->styleSheet(), redStyleSheet);
    QCOMPARE(directory->toolTip(), QString("set directory to a valid Lamp Library directory"));
    QCOMPARE(label(&dialog, "installedVersionLabel")->text(), QString("no valid Lamp Library found!"));
    QPushButton* install = button(&dialog, "installButton");
    QCOMPARE(install->text(), QString("Install"));
    QVERIFY(!install->isEnabled());
    QCOMPARE(install->toolTip(), QString("Specify a directory first"));
    QVERIFY(!button(&dialog, "reloadButton")->isEnabled());
    // "Set directory" starts at the default directory; a cancelled choice changes nothing.
    QStringList asked;
    // The replacement records what it was asked and returns a null string, which the dialog takes
    // as a cancelled choice.
    dialog.setDirectoryChooser([&](QWidget*, const QString& title, const QString& start) {
        asked << title << start;
        return QString();
    });
    QTest::mouseClick(button(&dialog, "setDirectoryButton"), Qt::LeftButton);
    QCOMPARE(asked, QStringList({"Select Lamp Library Directory",
                                 Preferences::instance()->getDefaultLampLibraryPath()}));
    // The store still has no path, so the default directory was a starting point for the chooser
    // and was not adopted.
    QVERIFY(!Preferences::instance()->getLampLibraryPath());
    // The online version is shown all the same.
    QVERIFY(child<QGroupBox>(&dialog, "onlineBox")->isVisible());
    QCOMPARE(label(&dialog, "latestVersionLabel")->text(), QString("2.1.0"));
}

void TestNetLampLibraryDialogs::firstStartTexts()
{
    LampLibraryInitializationDialog dialog(Preferences::instance());
    QCOMPARE(label(&dialog, "textLabel")->text(),
             QString("The Lamp Library has not yet been installed.<br><br>Do you "
                     "wish to download and install the latest version?"));
    QCOMPARE(child<QGroupBox>(&dialog, "detailsBox")->title(), QString("Installation details:"));
    QCOMPARE(button(&dialog, "changeDirectoryButton")->text(), QString("Change Directory"));
    QCOMPARE(button(&dialog, "installButton")->text(), QString("Install"));
    QCOMPARE(button(&dialog, "skipButton")->text(), QString("Skip"));
    QCOMPARE(dialog.minimumSize(), QSize(480, 240));
    // Waiting for the server: Install disabled, no bar; the default target is shown.
    QVERIFY(!button(&dialog, "installButton")->isEnabled());
    // The dialog is not shown yet, so isVisible() would be false for any child. isHidden() tells
    // whether the bar itself was hidden.
    QVERIFY(child<QProgressBar>(&dialog, "progressBar")->isHidden());
    const QString target = Preferences::instance()->getDefaultLampLibraryPath();
    QCOMPARE(dialog.targetDirectory(), target);
    QCOMPARE(label(&dialog, "directoryLabel")->text(), target);
    QCOMPARE(label(&dialog, "directoryLabel")->toolTip(), target);
    // Runs the event loop until the answer has been read; the label and the button are compared
    // after that.
    QVERIFY(QTest::qWaitFor([&] { return dialog.onlineVersion().has_value(); }, 5000));
    QCOMPARE(label(&dialog, "versionLabel")->text(), QString("2.1.0"));
    QCOMPARE(label(&dialog, "versionLabel")->styleSheet(), QString());
    QVERIFY(button(&dialog, "installButton")->isEnabled());

    // "Skip" closes it.
    dialog.show();
    QTest::mouseClick(button(&dialog, "skipButton"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

void TestNetLampLibraryDialogs::firstStartConnectionFailure()
{
    setServer(closedPortUrl);
    LampLibraryInitializationDialog dialog(Preferences::instance());
    // The label starts empty and is filled by success and failure alike, so a text that is not
    // empty marks the end of the check.
    QLabel* version = label(&dialog, "versionLabel");
    QVERIFY(QTest::qWaitFor([&] { return !version->text().isEmpty(); }, 5000));
    // The text names the host without the port, followed by the socket's own reason.
    QCOMPARE(version->text(),
             QString("could not connect to 127.0.0.32 to retrieve the latest version: Connection refused"));
    QCOMPARE(version->styleSheet(), redStyleSheet);
    QVERIFY(!button(&dialog, "installButton")->isEnabled());
    QVERIFY(!dialog.onlineVersion());
}

// Into a target that does not exist yet: created, installed, indexed, stored, closed.
void TestNetLampLibraryDialogs::firstStartInstallsIntoEmptyTarget()
{
    QTemporaryDir parent;
    // Neither "new" nor "lamps" exists, so the install has to create both levels.
    const QString target = parent.filePath("new/lamps");
    int installed = 0;
    // The callback is counted, not just noted: it must run exactly once for an install.
    LampLibraryInitializationDialog dialog(Preferences::instance(), [&] { ++installed; });
    QStringList titles;
    dialog.setDirectoryChooser([&](QWidget*, const QString& title, const QString& start) {
        titles << title << start;
        return target;
    });
    dialog.show();
    QTest::mouseClick(button(&dialog, "changeDirectoryButton"), Qt::LeftButton);
    QCOMPARE(titles, QStringList({"Select Lamp Library installation directory", ""}));
    QCOMPARE(label(&dialog, "directoryLabel")->text(), target);
    QCOMPARE(label(&dialog, "directoryLabel")->toolTip(), target);
    QVERIFY(QTest::qWaitFor([&] { return button(&dialog, "installButton")->isEnabled(); }, 5000));

    // The answerer is set up before the click so that it catches a box that opens during it. After
    // a successful install its list must still be empty.
    MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
    // The spy has to be connected before the install starts, or the change of the stored path
    // would be missed.
    QSignalSpy changed(Preferences::instance(), &Preferences::lampLibraryPathChanged);
    QTest::mouseClick(button(&dialog, "installButton"), Qt::LeftButton);
    // The download goes on in the event loop, so the click returns while it is still running and
    // the busy state can be seen here.
    QVERIFY(!button(&dialog, "installButton")->isEnabled());
    QVERIFY(child<QProgressBar>(&dialog, "progressBar")->isVisible());
    // The dialog closes itself once the files are in place, the index run is done and the path is
    // stored, so its disappearance marks the end of the whole chain.
    QVERIFY(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(answerer.seen, QStringList());
    QCOMPARE(installed, 1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(Preferences::instance()->getLampLibraryPath().value_or(""), target);
    QVERIFY(isValidLampLibrary(target));
    // The archive's tree and the indexes; no archive file, no staging folder.
    auto expected = LampLibraryArchives::snapshot(m_work.filePath("source"));
    for (const char* index :
         {"device_library/list.xml", "device_library/acme/list.xml", "device_library/brightline/list.xml"}) {
        QVERIFY(QFile::exists(target + '/' + index));
        // The content of an index is copied from the target itself, so what is checked for these
        // three files is that they exist, not what is in them.
        expected.insert(index, LampLibraryArchives::snapshot(target).value(index));
    }
    QCOMPARE(LampLibraryArchives::snapshot(target), expected);
}

// The bar follows the download: up to 95 in the first-start dialog (the index run takes the
// rest), up to 100 in the manager; an unknown total leaves it as it is, a negative one empties it.
void TestNetLampLibraryDialogs::downloadProgress_data()
{
    QTest::addColumn<bool>("manager");
    // The list is flat, three numbers to a step. In the first-start row, 50 of 200 gives 95 * 50 /
    // 200 = 23.75, cut to 23, and 200 of 200 gives 95. A total of 0 leaves 95 standing, and -1
    // sets the bar to 0.
    QTest::addColumn<QList<int>>("steps"); // received, total, expected bar value, ...
    QTest::newRow("first start") << false << QList<int>{50, 200, 23, 200, 200, 95, 50, 0, 95, 50, -1, 0};
    // The manager uses the whole bar: 50 of 200 gives 25, and a total of 0 keeps it. 300 of 200
    // would be 150 and is held at 100.
    QTest::newRow("manager") << true << QList<int>{50, 200, 25, 50, 0, 25, 300, 200, 100, 50, -1, 0};
}

void TestNetLampLibraryDialogs::downloadProgress()
{
    QFETCH(bool, manager);
    QFETCH(QList<int>, steps);
    LampLibraryInitializationDialog first(Preferences::instance());
    LampLibraryDialog library(Preferences::instance());
    // The cast gives both branches a common type, since pointers to two sibling dialog classes do
    // not convert to each other.
    QDialog* dialog = manager ? static_cast<QDialog*>(&library) : &first;
    QProgressBar* bar = child<QProgressBar>(dialog, "progressBar");
    // The steps run on one dialog in order, because the rows with a total of 0 depend on the value
    // the step before left in the bar.
    for (int i = 0; i + 2 < steps.size(); i += 3) {
        if (manager)
            library.downloadProgressed(steps.at(i), steps.at(i + 1));
        else
            first.downloadProgressed(steps.at(i), steps.at(i + 1));
        QCOMPARE(bar->value(), steps.at(i + 2));
    }
}

void TestNetLampLibraryDialogs::firstStartTargetCannotBeCreated()
{
    QTemporaryDir parent;
    // A plain file stands where a parent folder would be needed, so creating the target fails
    // whatever rights the test runs with.
    QVERIFY(TestLampLibrary::writeFile(parent.filePath("file"), "a file, not a folder"));
    const QString target = parent.filePath("file/lamps");
    LampLibraryInitializationDialog dialog(Preferences::instance());
    QVERIFY(chooseTarget(dialog, target));
    MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(button(&dialog, "installButton"), Qt::LeftButton);
    // Compared right after the click, without a wait: the folder is created before anything is
    // downloaded, so the box opens and is answered within the click.
    QCOMPARE(answerer.titles, QStringList{"Installing Failed"});
    QCOMPARE(answerer.seen,
             QStringList{"Failed to install the Lamp library!<br><br>Reason: could not create the "
                         "directory '" +
                         target + "'"});
    // Otherwise unchanged.
    QVERIFY(dialog.isVisible());
    QVERIFY(button(&dialog, "installButton")->isEnabled());
    QVERIFY(child<QProgressBar>(&dialog, "progressBar")->isHidden());
    // The failure came before the download, so the server must not have seen a request for the
    // archive.
    QCOMPARE(m_server.acceptedCount(archivePath), 0);
}

void TestNetLampLibraryDialogs::firstStartFailingInstall()
{
    // The version is still served, so Install becomes available and the failure belongs to the
    // archive alone.
    m_server.setBody(archivePath, "not found", 404);
    QTemporaryDir target;
    LampLibraryInitializationDialog dialog(Preferences::instance());
    QVERIFY(chooseTarget(dialog, target.path()));
    MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(button(&dialog, "installButton"), Qt::LeftButton);
    // This failure arrives with the server's answer, so unlike a folder that cannot be created it
    // has to be waited for.
    QVERIFY(QTest::qWaitFor([&] { return !answerer.seen.isEmpty(); }, 5000));
    QCOMPARE(answerer.titles, QStringList{"Installing Failed"});
    QCOMPARE(answerer.seen,
             QStringList{"Failed to install the Lamp library!<br><br>Reason: the update server "
                         "answered with the HTTP status 404 Not Found"});
    QVERIFY(dialog.isVisible());
    QVERIFY(button(&dialog, "installButton")->isEnabled());
    QVERIFY(child<QProgressBar>(&dialog, "progressBar")->isHidden());
    // The target stays empty: the error page must not be left behind as an archive. The extra
    // parentheses keep the comma of the map type from splitting the macro's arguments.
    QCOMPARE(LampLibraryArchives::snapshot(target.path()), (QMap<QString, QByteArray>()));
}

void TestNetLampLibraryDialogs::firstStartIndexRunFails()
{
    m_server.setBody(archivePath, m_badIndexArchive);
    QTemporaryDir target;
    // Earlier tests may have stored a path, so the check at the end compares with this value and
    // does not expect an empty one.
    const std::optional<QString> pathBefore = Preferences::instance()->getLampLibraryPath();
    int installed = 0;
    LampLibraryInitializationDialog dialog(Preferences::instance(), [&] { ++installed; });
    QVERIFY(chooseTarget(dialog, target.path()));
    MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(button(&dialog, "installButton"), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !answerer.seen.isEmpty(); }, 5000));
    // The title differs from that of a failed download because the archive was fetched and
    // unpacked and the index run then gave up.
    QCOMPARE(answerer.titles, QStringList{"Parsing the Lamp library failed!"});
    QCOMPARE(answerer.seen,
             QStringList{"Failed to parse the Lamp library!<br><br>Reason: the 'main.xml' in the "
                         "manufacturer directory '" +
                         target.path() + "/device_library/brightline' is not a manufacturer file"});
    QVERIFY(dialog.isVisible());
    QVERIFY(button(&dialog, "installButton")->isEnabled());
    QVERIFY(child<QProgressBar>(&dialog, "progressBar")->isHidden());
    // The callback and the stored path belong to a complete install. With the index run failed
    // neither may happen, so the program keeps the library it had.
    QCOMPARE(installed, 0);
    QCOMPARE(Preferences::instance()->getLampLibraryPath(), pathBefore);
}

void TestNetLampLibraryDialogs::managerTexts()
{
    QTemporaryDir parent;
    Preferences::instance()->setLampLibraryPath(makeLibrary(parent, "2.1.0"));
    LampLibraryDialog dialog(Preferences::instance());
    QCOMPARE(dialog.windowTitle(), QString("Lamp Library Manager"));
    QCOMPARE(dialog.minimumSize(), QSize(400, 280));
    QCOMPARE(child<QGroupBox>(&dialog, "directoryBox")->title(), QString("Lamp Directory details:"));
    QCOMPARE(child<QGroupBox>(&dialog, "onlineBox")->title(), QString("Online version:"));
    QCOMPARE(button(&dialog, "checkButton")->text(), QString("Check for Updates"));
    QCOMPARE(button(&dialog, "checkButton")->toolTip(),
             QString("Check online for updated versions of the Lamp library"));
    QCOMPARE(button(&dialog, "setDirectoryButton")->text(), QString("Set directory"));
    QCOMPARE(button(&dialog, "setDirectoryButton")->toolTip(),
             QString("Use another directory containing a Lamp library"));
    QCOMPARE(button(&dialog, "reloadButton")->text(), QString("Reload"));
    QCOMPARE(button(&dialog, "closeButton")->text(), QString("Close"));
    QCOMPARE(button(&dialog, "closeButton")->toolTip(), QString("Close this dialog menu"));
    // The fixed captions are the labels without an object name. They are sorted so that the
    // comparison does not depend on the order in which the dialog creates them; a new unnamed
    // label has to be added to the list.
    QStringList captions;
    for (QLabel* caption : dialog.findChildren<QLabel*>()) {
        if (caption->objectName().isEmpty())
            captions << caption->text();
    }
    captions.sort();
    QCOMPARE(captions, QStringList({"Directory:", "Last check:", "Latest version:", "Version:"}));
    // Asking the server on open: the check button waits for the answer.
    QVERIFY(!button(&dialog, "checkButton")->isEnabled());
    QVERIFY(child<QGroupBox>(&dialog, "onlineBox")->isHidden());
    QVERIFY(child<QProgressBar>(&dialog, "progressBar")->isHidden());
    QVERIFY(label(&dialog, "statusLabel")->isHidden());
    dialog.show();
    waitForOnlineAnswer(dialog);
    QVERIFY(child<QGroupBox>(&dialog, "onlineBox")->isVisible());
    QVERIFY(!label(&dialog, "lastCheckLabel")->text().isEmpty());
    QCOMPARE(label(&dialog, "directoryLabel")->text(), *Preferences::instance()->getLampLibraryPath());
    QCOMPARE(label(&dialog, "directoryLabel")->styleSheet(), QString());
    QCOMPARE(button(&dialog, "installButton")->toolTip(), QString("Download and install the this version."));
    QVERIFY(button(&dialog, "reloadButton")->isEnabled());

    // A click on the directory opens it in the file browser.
    UrlCatcher catcher;
    // File URLs go to the catcher's slot named "open" instead of starting a file browser.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    QTest::mouseClick(label(&dialog, "directoryLabel"), Qt::LeftButton);
    // The handler is removed before the comparison: a failing check returns at once and would
    // leave the desktop services pointing at a destroyed catcher.
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(*Preferences::instance()->getLampLibraryPath())});

    // "Check for Updates" asks again.
    QTest::mouseClick(button(&dialog, "checkButton"), Qt::LeftButton);
    waitForOnlineAnswer(dialog);
    // One request came from opening the dialog and one from the click.
    QCOMPARE(m_server.acceptedCount(versionPath), 2);
    // "Close" closes it.
    QTest::mouseClick(button(&dialog, "closeButton"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

void TestNetLampLibraryDialogs::managerButtons_data()
{
    QTest::addColumn<QByteArray>("installed");
    QTest::addColumn<QByteArray>("online");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("text");
    // The three rows cover the three outcomes of comparing the versions. An older or equal
    // installation may be replaced, and an equal one changes the button's text; a newer one
    // disables the button, so the manager does not go back to an older version.
    QTest::newRow("older installed") << QByteArray("2.1.0") << QByteArray("2.2.0") << true << "Install";
    QTest::newRow("same installed") << QByteArray("2.2.0") << QByteArray("2.2.0") << true << "Re-install";
    QTest::newRow("newer installed") << QByteArray("2.3.0") << QByteArray("2.2.0") << false << "Install";
}

void TestNetLampLibraryDialogs::managerButtons()
{
    QFETCH(QByteArray, installed);
    QFETCH(QByteArray, online);
    QFETCH(bool, enabled);
    QFETCH(QString, text);
    // The file ends in a line break, yet the label is compared without one, so the version text
    // has to be trimmed on reading.
    m_server.setBody(versionPath, online + '\n');
    QTemporaryDir parent;
    Preferences::instance()->setLampLibraryPath(makeLibrary(parent, installed));
    LampLibraryDialog dialog(Preferences::instance());
    dialog.show();
    waitForOnlineAnswer(dialog);
    QCOMPARE(label(&dialog, "installedVersionLabel")->text(), QString(installed));
    QCOMPARE(label(&dialog, "latestVersionLabel")->text(), QString(online));
    QCOMPARE(button(&dialog, "installButton")->isEnabled(), enabled);
    QCOMPARE(button(&dialog, "installButton")->text(), text);
}

void TestNetLampLibraryDialogs::managerBadVersionFile()
{
    QTemporaryDir parent;
    const QString library = makeLibrary(parent, "2.1.0");
    QVERIFY(TestLampLibrary::writeFile(library + "/version.txt", "version two\n"));
    Preferences::instance()->setLampLibraryPath(library);
    LampLibraryDialog dialog(Preferences::instance());
    // A version text that cannot be read counts as 1.0.0, and the label is not red: the library
    // itself still passes as valid. The constructor fills this label, so the dialog need not be
    // shown.
    QCOMPARE(label(&dialog, "installedVersionLabel")->text(), QString("1.0.0"));
    QCOMPARE(label(&dialog, "installedVersionLabel")->styleSheet(), QString());
    QCOMPARE(dialog.installedVersion()->toString(), QString("1.0.0"));
}

// The library's version.txt swapped for a FIFO between the library's check and the read: the read
// goes through the checked open, so the window is never held by it.
void TestNetLampLibraryDialogs::managerVersionFileSwappedForAFifo()
{
    QTemporaryDir parent;
    const QString library = makeLibrary(parent, "2.1.0");
    QVERIFY(QFile::remove(library + "/version.txt"));
    Preferences::instance()->setLampLibraryPath(library);
    // The callback opens a manager and returns an empty text if the label shows 2.1.0; otherwise
    // it returns what the label showed.
    const NonRegularFiles::Probe probe =
        NonRegularFiles::probe("swapped", library, "version.txt", "2.1.0\n", [](const QString&) {
            LampLibraryDialog dialog(Preferences::instance());
            const QString shown = label(&dialog, "installedVersionLabel")->text();
            return shown == QLatin1String("2.1.0") ? QString() : shown;
        });
    QVERIFY(probe.ready);
    // Opening a FIFO for reading normally blocks until something opens it for writing, and here
    // that would freeze the window while the dialog is built.
    QVERIFY2(!probe.waited, "the version was read through a plain open of the FIFO");
    // Guards against a pass in which the version file was not opened at all.
    QVERIFY(probe.opened > 0);
}

void TestNetLampLibraryDialogs::managerWithoutDeclarations()
{
    QTemporaryDir parent;
    const QString library = makeLibrary(parent, "2.1.0");
    Preferences::instance()->setLampLibraryPath(library);
    // Without declarations.xsd the directory no longer counts as a library. The file goes after
    // the path was stored and before the dialog looks at it.
    QVERIFY(QFile::remove(library + "/declarations.xsd"));
    LampLibraryDialog dialog(Preferences::instance());
    // The path is still shown, now in red, so the operator can see which directory is meant.
    QCOMPARE(label(&dialog, "directoryLabel")->text(), library);
    QCOMPARE(label(&dialog, "directoryLabel")->styleSheet(), redStyleSheet);
    QCOMPARE(label(&dialog, "installedVersionLabel")->text(), QString("no valid Lamp Library found!"));
    QCOMPARE(label(&dialog, "installedVersionLabel")->styleSheet(), redStyleSheet);
    QVERIFY(!dialog.installedVersion());
    // Nothing installed: the online version may be installed.
    dialog.show();
    waitForOnlineAnswer(dialog);
    // With no installed version there is nothing to compare, so any online version is offered,
    // with the text for a first install.
    QVERIFY(button(&dialog, "installButton")->isEnabled());
    QCOMPARE(button(&dialog, "installButton")->text(), QString("Install"));
}

void TestNetLampLibraryDialogs::managerConnectionFailure()
{
    setServer(closedPortUrl);
    QTemporaryDir parent;
    Preferences::instance()->setLampLibraryPath(makeLibrary(parent, "2.1.0"));
    LampLibraryDialog dialog(Preferences::instance());
    dialog.show();
    // The check button comes back after a failure too, so this wait also serves the refused
    // connection.
    waitForOnlineAnswer(dialog);
    QVERIFY(child<QGroupBox>(&dialog, "onlineBox")->isHidden());
    QVERIFY(!dialog.onlineVersion());
    // An installed library alone does not enable the button: without an online version there is
    // nothing to fetch.
    QVERIFY(!button(&dialog, "installButton")->isEnabled());
    // The status line says why.
    QLabel* status = label(&dialog, "statusLabel");
    QVERIFY(status->isVisible());
    QCOMPARE(status->text(),
             QString("could not retrieve the latest version from 127.0.0.32: Connection refused"));
    QCOMPARE(status->styleSheet(), redStyleSheet);
    // A check that succeeds takes it away.
    setServer(serverUrl);
    // A second dialog is built after the server has been changed, and its own first check finds
    // the test server.
    LampLibraryDialog again(Preferences::instance());
    again.show();
    waitForOnlineAnswer(again);
    QVERIFY(label(&again, "statusLabel")->isHidden());
}

// Whatever kept the version from the dialogs: the manager hides the online box, the first start
// shows the red connection text; Install stays disabled in both.
void TestNetLampLibraryDialogs::versionFailureInDialogs_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("server"); // empty: the test's server
    QTest::addColumn<QString>("cause");  // as the dialogs name it
    // Two numbers are not enough for a version; the good answers in this file have three.
    QTest::newRow("2.1") << 200 << QByteArray("2.1\n") << QString()
                         << "the update server's version text is no version: 2.1";
    // The page contains 2.1.0, but the text as a whole has to be a version, so nothing is picked
    // out of it.
    QTest::newRow("HTML page")
        << 200 << QByteArray("<html><body>2.1.0</body></html>") << QString()
        << "the update server's version text is no version: <html><body>2.1.0</body></html>";
    QTest::newRow("404") << 404 << QByteArray("not found") << QString()
                         << "the update server answered with the HTTP status 404 Not Found";
    // A redirect counts as a failure and is not followed. The handler adds the Location header to
    // this status alone.
    QTest::newRow("301 with a Location")
        << 301 << QByteArray() << QString()
        << "the update server answered with the HTTP status 301 Moved Permanently";
    QTest::newRow("closed port") << 200 << QByteArray() << closedPortUrl << "Connection refused";
    // Names under .invalid are reserved and do not resolve, so the lookup fails without depending
    // on a real host.
    QTest::newRow("host not found") << 200 << QByteArray() << "http://library.invalid/"
                                    << "Host library.invalid not found";
    // "held" is a marker for the test and no address: the test server is told to hold its answers.
    // The 0.3 seconds are the 300 ms set as stall time in the test.
    QTest::newRow("time-out") << 200 << QByteArray() << "held"
                              << "the update server sent nothing for 0.3 seconds";
}

void TestNetLampLibraryDialogs::versionFailureInDialogs()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, server);
    QFETCH(QString, cause);
    // The handler copies status and body, so it does not refer to the test's local variables when
    // init() or a later test runs.
    m_server.setHandler(versionPath, [=](const HttpTestRequest&) {
        return HttpTestReply{status, body,
                             status == 301 ? QByteArray("Location: /moved.txt\r\n") : QByteArray()};
    });
    // A valid version waits behind the redirect, so a dialog that followed it would succeed and
    // the checks below would fail.
    m_server.setBody("/moved.txt", "2.1.0\n");
    const bool held = server == "held";
    // The hold is set before either dialog exists, so the check each one makes on opening stalls
    // as well.
    if (held)
        m_server.hold();
    else if (!server.isEmpty())
        setServer(server);
    const QString host = QUrl(held || server.isEmpty() ? serverUrl : server).host();
    QTemporaryDir parent;
    Preferences::instance()->setLampLibraryPath(makeLibrary(parent, "2.0.0"));

    // A server that holds the answer is given up after the (here short) stall time: the check is
    // asked again with it.
    LampLibraryDialog manager(Preferences::instance());
    if (held) {
        manager.downloader()->setStallTimeout(300);
        manager.checkForUpdates();
    }
    manager.show();
    waitForOnlineAnswer(manager);
    QVERIFY(child<QGroupBox>(&manager, "onlineBox")->isHidden());
    QVERIFY(!button(&manager, "installButton")->isEnabled());
    QCOMPARE(label(&manager, "statusLabel")->text(),
             QString("could not retrieve the latest version from %1: %2").arg(host, cause));
    QVERIFY(label(&manager, "statusLabel")->isVisible());

    // The first-start dialog meets the same failure with the same cause, but words its sentence
    // differently and shows it in the version label.
    LampLibraryInitializationDialog firstStart(Preferences::instance());
    if (held) {
        firstStart.downloader()->setStallTimeout(300);
        firstStart.checkForUpdates();
    }
    QLabel* version = label(&firstStart, "versionLabel");
    QVERIFY(QTest::qWaitFor([&] { return !version->text().isEmpty(); }, 5000));
    QCOMPARE(version->text(),
             QString("could not connect to %1 to retrieve the latest version: %2").arg(host, cause));
    QCOMPARE(version->styleSheet(), redStyleSheet);
    QVERIFY(!button(&firstStart, "installButton")->isEnabled());
    // Neither dialog asked for the redirect's target.
    QCOMPARE(m_server.acceptedCount("/moved.txt"), 0);
}

// The red reason of a failed check takes more lines, not a wider dialog: the dialog keeps its
// width and its centre (where it was placed, on the main window), and the whole text shows.
void TestNetLampLibraryDialogs::failureTextKeepsDialogInPlace_data()
{
    QTest::addColumn<bool>("manager");
    QTest::newRow("manager") << true;
    QTest::newRow("first start") << false;
}

void TestNetLampLibraryDialogs::failureTextKeepsDialogInPlace()
{
    QFETCH(bool, manager);
    QTemporaryDir parent;
    Preferences::instance()->setLampLibraryPath(makeLibrary(parent, "2.0.0"));
    // The server is held before the dialog is built, so no answer can change the layout before its
    // starting geometry has been taken.
    m_server.hold();
    std::unique_ptr<QDialog> dialog;
    if (manager)
        dialog = std::make_unique<LampLibraryDialog>(Preferences::instance());
    else
        dialog = std::make_unique<LampLibraryInitializationDialog>(Preferences::instance());
    dialog->show();
    // The window system may still place and size the window after show(), so the geometry is read
    // once the window is exposed and a short wait has passed.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QTest::qWait(100);
    const QRect before = dialog->geometry();
    // The two dialogs report the failure in different labels.
    QLabel* reason = label(dialog.get(), manager ? "statusLabel" : "versionLabel");
    // The server's answer never comes: given up, the reason names the stall.
    if (auto* managerDialog = qobject_cast<LampLibraryDialog*>(dialog.get())) {
        managerDialog->downloader()->setStallTimeout(300);
        managerDialog->checkForUpdates();
    } else {
        auto* firstStart = qobject_cast<LampLibraryInitializationDialog*>(dialog.get());
        firstStart->downloader()->setStallTimeout(300);
        firstStart->checkForUpdates();
    }
    // Waiting for "0.3 seconds" makes sure the text comes from the repeated check with the short
    // stall time.
    QVERIFY(
        QTest::qWaitFor([&] { return reason->isVisible() && reason->text().contains("0.3 seconds"); }, 5000));
    QCOMPARE(reason->styleSheet(), redStyleSheet);
    // Gives the dialog time to grow and be moved before it is measured again.
    QTest::qWait(100);
    QCOMPARE(dialog->width(), before.width());
    // A tolerance of one pixel is needed because a centre in whole pixels is rounded: when the
    // height grows by an odd number, the centre cannot stay exactly where it was.
    QVERIFY2((dialog->geometry().center() - before.center()).manhattanLength() <= 1,
             qPrintable(QStringLiteral("centre moved from (%1, %2) to (%3, %4)")
                            .arg(before.center().x())
                            .arg(before.center().y())
                            .arg(dialog->geometry().center().x())
                            .arg(dialog->geometry().center().y())));
    // heightForWidth() is the height the wrapped text needs at the label's width, so a smaller
    // label would cut off lines.
    QVERIFY(reason->height() >= reason->heightForWidth(reason->width()));
    // The label's rectangle is moved into the dialog's coordinates to check that no part of it
    // lies outside the window.
    QVERIFY(dialog->rect().contains(QRect(reason->mapTo(dialog.get(), QPoint()), reason->size())));
    QVERIFY(fits(*dialog));
    // The dialog goes first, so the answers let go by release() find no dialog to reach.
    dialog.reset();
    m_server.release();
}

void TestNetLampLibraryDialogs::managerSameDirectoryChangesNothing()
{
    QTemporaryDir parent;
    const QString library = makeLibrary(parent, "2.1.0");
    Preferences::instance()->setLampLibraryPath(library);
    LampLibraryDialog dialog(Preferences::instance());
    QStringList asked;
    // The chooser returns the directory already in use. Its starting point is that directory too,
    // not the default one that is offered while no path is stored.
    dialog.setDirectoryChooser([&](QWidget*, const QString& title, const QString& start) {
        asked << title << start;
        return library;
    });
    dialog.show();
    QSignalSpy changed(Preferences::instance(), &Preferences::lampLibraryPathChanged);
    MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(button(&dialog, "setDirectoryButton"), Qt::LeftButton);
    // Leaves time for a late signal, box or index run, since the checks that follow expect nothing
    // to happen.
    QTest::qWait(100);
    QCOMPARE(asked, QStringList({"Select Lamp Library Directory", library}));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(answerer.seen, QStringList());
    // makeLibrary() leaves no list.xml here, so the file would be the trace of an index run.
    QVERIFY(!QFile::exists(library + "/device_library/list.xml"));
}

void TestNetLampLibraryDialogs::managerReload()
{
    QTemporaryDir parent;
    const QString library = makeLibrary(parent, "2.1.0");
    Preferences::instance()->setLampLibraryPath(library);
    int reloaded = 0;
    LampLibraryDialog dialog(Preferences::instance(), [&] { ++reloaded; });
    dialog.show();
    MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
    // Reload works on the local files, so it does not wait for the server's answer. The index run
    // and its box are over when the click returns.
    QTest::mouseClick(button(&dialog, "reloadButton"), Qt::LeftButton);
    QCOMPARE(answerer.titles, QStringList{"Reloaded Lamp Library"});
    QCOMPARE(answerer.seen, QStringList{"Succesfully reloaded the Lamp library."});
    QCOMPARE(reloaded, 1);
    // The index file did not exist before the click, so its presence shows that the run really
    // wrote.
    QVERIFY(QFile::exists(library + "/device_library/list.xml"));
    QVERIFY(child<QProgressBar>(&dialog, "progressBar")->isHidden());
    QVERIFY(label(&dialog, "statusLabel")->isHidden());

    // A failing index run names the generator's reason.
    QVERIFY(TestLampLibrary::writeFile(library + "/device_library/acme/main.xml", "<TypeList/>"));
    QTest::mouseClick(button(&dialog, "reloadButton"), Qt::LeftButton);
    // The answerer keeps the boxes of the whole test, so the latest one is the one to look at.
    QCOMPARE(answerer.titles.last(), QString("Reloading Failed"));
    QCOMPARE(answerer.seen.last(), "Failed to reload the Lamp library!<br><br>Reason: the 'main.xml' in the "
                                   "manufacturer directory '" +
                                       library + "/device_library/acme' is not a manufacturer file");
    // The count stays at 1: the callback runs after a successful reload and not after a failed
    // one.
    QCOMPARE(reloaded, 1);
}

void TestNetLampLibraryDialogs::managerCorruptDirectoryChosen()
{
    QTemporaryDir parent;
    Preferences::instance()->setLampLibraryPath(makeLibrary(parent, "2.1.0"));
    // An empty directory is no library, so the index run has nothing to work on.
    QTemporaryDir empty;
    LampLibraryDialog dialog(Preferences::instance());
    dialog.setDirectoryChooser([&](QWidget*, const QString&, const QString&) { return empty.path(); });
    dialog.show();
    MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(button(&dialog, "setDirectoryButton"), Qt::LeftButton);
    QCOMPARE(answerer.titles, QStringList{"Reloading Failed"});
    QCOMPARE(answerer.seen,
             QStringList{"Failed to reload the Lamp library!<br><br>Reason: the Lamp libary is corrupt!"});
    // The chosen directory is stored although it was refused. The dialog then shows it in red, and
    // the earlier library is no longer the current one.
    QCOMPARE(Preferences::instance()->getLampLibraryPath().value_or(""), empty.path());
    QCOMPARE(label(&dialog, "directoryLabel")->text(), empty.path());
    QCOMPARE(label(&dialog, "directoryLabel")->styleSheet(), redStyleSheet);
    QCOMPARE(label(&dialog, "installedVersionLabel")->text(), QString("no valid Lamp Library found!"));
}

void TestNetLampLibraryDialogs::managerInstalls()
{
    QTemporaryDir parent;
    // The installed version is older than the 2.1.0 that init() serves, so Install is available.
    const QString library = makeLibrary(parent, "2.0.0");
    Preferences::instance()->setLampLibraryPath(library);
    int changed = 0;
    LampLibraryDialog dialog(Preferences::instance(), [&] { ++changed; });
    dialog.show();
    waitForOnlineAnswer(dialog);
    MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(button(&dialog, "installButton"), Qt::LeftButton);
    // The download continues in the event loop, so these checks see the dialog in its busy state,
    // with both buttons locked against a second start.
    QVERIFY(!button(&dialog, "installButton")->isEnabled());
    QVERIFY(!button(&dialog, "checkButton")->isEnabled());
    QVERIFY(child<QProgressBar>(&dialog, "progressBar")->isVisible());
    QCOMPARE(label(&dialog, "statusLabel")->text(), QString("Downloading ..."));
    // The version label changes after the new files are in place, so it serves as the sign that
    // the install is complete.
    QVERIFY(
        QTest::qWaitFor([&] { return label(&dialog, "installedVersionLabel")->text() == "2.1.0"; }, 10000));
    QCOMPARE(answerer.seen, QStringList());
    QCOMPARE(changed, 1);
    QVERIFY(QFile::exists(library + "/device_library/list.xml"));
    QVERIFY(button(&dialog, "checkButton")->isEnabled());
    QVERIFY(button(&dialog, "installButton")->isEnabled());
    // Installed and online version are now equal, so the button offers to install the same version
    // again.
    QCOMPARE(button(&dialog, "installButton")->text(), QString("Re-install"));
    QVERIFY(child<QProgressBar>(&dialog, "progressBar")->isHidden());
    QVERIFY(label(&dialog, "statusLabel")->isHidden());
    // Hidden entries are listed as well, so a staging folder with a leading dot would also show.
    // The names are expected in sorted order, the default of entryList().
    QStringList leftovers = QDir(library).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(leftovers, QStringList({"declarations.xsd", "device_description.xsd", "device_library",
                                     "main_device.xsd", "version.txt"}));
}

void TestNetLampLibraryDialogs::managerFailingInstall_data()
{
    // The rows come from a shared helper and provide the columns status, archive and cause that
    // the test fetches.
    LampLibraryArchives::addRefusedInstallRows();
}

void TestNetLampLibraryDialogs::managerFailingInstall()
{
    QFETCH(int, status);
    QFETCH(QString, archive);
    QFETCH(QString, cause);
    // The expected cause depends on this setup. The good archive is passed in too, and
    // "/other.zip" must not have been requested by the end of the test.
    LampLibraryArchives::serveRefusedAnswer(m_server, archivePath, status, m_archives.value(archive),
                                            "127.0.0.32", m_archives.value("good"));
    QTemporaryDir parent;
    const QString library = makeLibrary(parent, "2.0.0");
    Preferences::instance()->setLampLibraryPath(library);
    int changed = 0;
    LampLibraryDialog dialog(Preferences::instance(), [&] { ++changed; });
    dialog.show();
    waitForOnlineAnswer(dialog);
    // The snapshot covers the parent directory and not just the library, so files written beside
    // the library are noticed too. It is taken after the version check and right before the
    // install.
    const auto before = LampLibraryArchives::snapshot(parent.path());
    MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(button(&dialog, "installButton"), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !answerer.seen.isEmpty(); }, 10000));
    // Leaves room for a second box or a late write, so the comparisons below really see the final
    // state.
    QTest::qWait(100);
    QCOMPARE(answerer.titles, QStringList{"Installing Failed"});
    QVERIFY2(answerer.seen.first().startsWith("Failed to install the Lamp library!<br><br>Reason: "),
             qPrintable(answerer.seen.first()));
    // The box shows HTML, as its line breaks tell, so characters such as "<" in the cause appear
    // escaped there and the expected text has to be escaped the same way.
    QVERIFY2(answerer.seen.first().contains(cause.toHtmlEscaped()), qPrintable(answerer.seen.first()));
    // A refused archive leaves the old library as it was, file by file, with nothing half
    // replaced.
    QCOMPARE(LampLibraryArchives::snapshot(parent.path()), before);
    // An entry with an absolute path must not be written to the place it names.
    QVERIFY(!QFileInfo::exists(m_absoluteName));
    QCOMPARE(m_server.acceptedCount("/other.zip"), 0);
    QCOMPARE(changed, 0);
    // The buttons come back.
    QVERIFY(button(&dialog, "installButton")->isEnabled());
    QVERIFY(button(&dialog, "checkButton")->isEnabled());
    QVERIFY(child<QProgressBar>(&dialog, "progressBar")->isHidden());
    QVERIFY(label(&dialog, "statusLabel")->isHidden());
    QCOMPARE(label(&dialog, "installedVersionLabel")->text(), QString("2.0.0"));
}

// Closed while the server holds the archive: the answer is dropped, nothing changes on disk.
void TestNetLampLibraryDialogs::closingWhileServerStalls_data()
{
    QTest::addColumn<bool>("manager");
    QTest::newRow("manager") << true;
    QTest::newRow("first start") << false;
}

void TestNetLampLibraryDialogs::closingWhileServerStalls()
{
    QFETCH(bool, manager);
    QTemporaryDir parent;
    const QString library = makeLibrary(parent, "2.0.0");
    Preferences::instance()->setLampLibraryPath(library);
    // The manager installs into the library in use, the first start into a separate folder. Both
    // lie under the same parent, so one snapshot covers either case.
    const QString target = manager ? library : parent.filePath("target");
    QVERIFY(QDir().mkpath(target));
    const auto before = LampLibraryArchives::snapshot(parent.path());
    int changed = 0;
    std::unique_ptr<QDialog> dialog;
    if (manager) {
        dialog = std::make_unique<LampLibraryDialog>(Preferences::instance(), [&] { ++changed; });
    } else {
        auto firstStart =
            std::make_unique<LampLibraryInitializationDialog>(Preferences::instance(), [&] { ++changed; });
        // The chooser can be set only while the pointer still has its own type; after the move
        // into dialog it is a plain QDialog.
        firstStart->setDirectoryChooser([&](QWidget*, const QString&, const QString&) { return target; });
        QTest::mouseClick(button(firstStart.get(), "changeDirectoryButton"), Qt::LeftButton);
        dialog = std::move(firstStart);
    }
    dialog->show();
    // The version has to arrive before the server is held, or Install would never become
    // available.
    QVERIFY(QTest::qWaitFor([&] { return button(dialog.get(), "installButton")->isEnabled(); }, 5000));
    m_server.hold();
    MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(button(dialog.get(), "installButton"), Qt::LeftButton);
    // Lets the download start, so that its file exists in the target and the check after it can
    // see that file.
    QTest::qWait(200);
    QVERIFY(QFileInfo::exists(target + "/library.2.1.0.zip"));
    dialog->close();
    QVERIFY(!dialog->isVisible());
    // No events run between closing and this check, so the partial archive has to be removed by
    // the close itself and not at some later time.
    QVERIFY(!QFileInfo::exists(target + "/library.2.1.0.zip"));
    // Now the held answer may go out. It reaches a dialog that is closed but not yet destroyed,
    // and must neither write files nor open a box nor run the callback.
    m_server.release();
    QTest::qWait(300);
    QCOMPARE(LampLibraryArchives::snapshot(parent.path()), before);
    QCOMPARE(answerer.seen, QStringList());
    QCOMPARE(changed, 0);
    // And again once the dialog is gone.
    dialog.reset();
    QTest::qWait(100);
    QCOMPARE(LampLibraryArchives::snapshot(parent.path()), before);
}

// Both dialogs in the day and the night style: the first start with the red connection text
// and during a download; the manager with a library installed and with none.
void TestNetLampLibraryDialogs::screenshots()
{
    QTemporaryDir parent;
    const QString library = makeLibrary(parent, "2.0.0");
    QTemporaryDir empty;
    // The day palette is kept because the night pass replaces it for the whole application.
    const QPalette dayPalette = QApplication::palette();
    for (const bool day : {true, false}) {
        qApp->setPalette(day ? dayPalette : DisplayStyle::nightPalette());
        qApp->setStyleSheet(day ? QString() : DisplayStyle::nightStyleSheet());
        const QString style = day ? QStringLiteral("day") : QStringLiteral("night");
        {
            setServer(closedPortUrl);
            LampLibraryInitializationDialog dialog(Preferences::instance());
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QVERIFY(QTest::qWaitFor([&] { return !label(&dialog, "versionLabel")->text().isEmpty(); }, 5000));
            QVERIFY(fits(dialog));
            saveScreenshot(&dialog, "lamplibrary-firststart-noconnection-" + style + ".png");
        }
        {
            setServer(serverUrl);
            // The server is held while the window opens and is released once it is exposed, so the
            // version arrives in a window that is already on the screen.
            m_server.hold();
            LampLibraryInitializationDialog dialog(Preferences::instance());
            dialog.setDirectoryChooser(
                [&](QWidget*, const QString&, const QString&) { return empty.path(); });
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            m_server.release();
            QVERIFY(QTest::qWaitFor([&] { return button(&dialog, "installButton")->isEnabled(); }, 5000));
            QTest::mouseClick(button(&dialog, "changeDirectoryButton"), Qt::LeftButton);
            // Held again before the install, so the archive does not arrive and the dialog stays
            // in its download state for the picture.
            m_server.hold();
            QTest::mouseClick(button(&dialog, "installButton"), Qt::LeftButton);
            // The bar is set by hand to get the same picture each time: 120 of 200 gives 95 * 120
            // / 200 = 57.
            dialog.downloadProgressed(120, 200);
            QVERIFY(fits(dialog));
            saveScreenshot(&dialog, "lamplibrary-firststart-downloading-" + style + ".png");
            // Closing drops the install before the server is released, so nothing is unpacked into
            // the empty folder that the last picture needs.
            dialog.close();
            m_server.release();
        }
        {
            // The path is stored before the dialog is built, since the constructor reads it.
            Preferences::instance()->setLampLibraryPath(library);
            LampLibraryDialog dialog(Preferences::instance());
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            waitForOnlineAnswer(dialog);
            QVERIFY(fits(dialog));
            saveScreenshot(&dialog, "lamplibrary-manager-installed-" + style + ".png");
        }
        {
            setServer(closedPortUrl);
            // Answers a box should one open, so that the run cannot hang on it.
            MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
            Preferences::instance()->setLampLibraryPath(empty.path());
            LampLibraryDialog dialog(Preferences::instance());
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            waitForOnlineAnswer(dialog);
            QVERIFY(fits(dialog));
            saveScreenshot(&dialog, "lamplibrary-manager-none-" + style + ".png");
        }
    }
    // Palette and style sheet belong to the application, so they are put back once both passes are
    // done.
    qApp->setPalette(dayPalette);
    qApp->setStyleSheet(QString());
}

int main(int argc, char* argv[])
{
    // The main function is written out because the settings have to be prepared between creating
    // the application and running the tests.
    QApplication app(argc, argv);
    // Fixes the resolution at 96 dpi, so that text sizes, and with them the label widths and
    // screenshots, do not follow the screen in use.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Comes before the first use of Preferences, so the tests neither read nor change the settings
    // of the user who runs them.
    MainWindowTest::usePrivateSettings();
    // Removes what an earlier run may have stored; initTestCase() requires that no library path is
    // set.
    QSettings().clear();
    TestNetLampLibraryDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_net_lamplibrarydialogs.moc"
