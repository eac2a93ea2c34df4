// The open's report and refusal through the real boxes: however many entries a project gives,
// each list shows its first 20 lines and counts the rest, a long name is shortened in its middle,
// and the box with its OK button lies on the screen.
#include "GlobalVar.h"
#include "ListText.h"
#include "MainWindowTestSupport.h"
#include "PatchTestLibraryCopy.h"
#include "ProjectDialogBoxes.h"
#include "ProjectProgressWindow.h"
#include "ShowData.h"
#include "ZipArchive.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>

#include <functional>

namespace {

const QString archiveComment = QStringLiteral("This is a OrviNetMonitor project archieve");

// Takes the first message box that comes: its text, where it and its OK button lie on the screen,
// and the screen's free area; with ORVINET_SCREENSHOT_DIR set it takes the screen first. Then OK.
class BoxTaker : public QObject
{
public:
    explicit BoxTaker(const QString& screenshot) : m_screenshot(screenshot)
    {
        connect(&m_timer, &QTimer::timeout, this, &BoxTaker::poll);
        m_timer.start(20);
    }

    int boxes = 0;
    QString text;
    QRect box;
    QRect okButton;
    QRect screen;
    // What shows of the text.
    QSize textShown;

private:
    void poll()
    {
        auto* found = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!found || found == m_last || !found->isVisible())
            return;
        m_last = found;
        ++boxes;
        text = found->text();
        box = found->frameGeometry();
        if (auto* label = found->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            textShown = label->visibleRegion().boundingRect().size();
        QAbstractButton* ok = found->button(QMessageBox::Ok);
        if (ok)
            okButton = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        QScreen* where = found->screen() ? found->screen() : QGuiApplication::primaryScreen();
        screen = where->availableGeometry();
        const QString directory = qEnvironmentVariable("ORVINET_SCREENSHOT_DIR");
        if (!m_screenshot.isEmpty() && !directory.isEmpty()) {
            QTest::qWait(300);
            where->grabWindow(0).save(directory + QLatin1Char('/') + m_screenshot);
        }
        if (ok)
            ok->click();
        else
            found->close();
    }

    QTimer m_timer;
    QPointer<QMessageBox> m_last;
    QString m_screenshot;
};

// The longest run of characters without blanks in text.
int longestRun(const QString& text)
{
    int longest = 0;
    const QRegularExpression run(QStringLiteral("[^\\s]+"));
    for (QRegularExpressionMatchIterator it = run.globalMatch(text); it.hasNext();)
        longest = qMax(longest, it.next().capturedLength());
    return longest;
}

} // namespace

class TestProjectOpenReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void manyUnplacedFixturesFitTheScreen();
    void longMemberNameIsShortened();
    void longOperationShowsItsProgressOnScreen();

private:
    static GlobalVar& global() { return GlobalVar::instance(); }
    void checkOnScreen(const BoxTaker& taker);

    QTemporaryDir m_library;
    QTemporaryDir m_projects;
    ProjectDialogBoxes m_boxes;
};

void TestProjectOpenReport::initTestCase()
{
    MainWindowTest::usePrivateSettings();
    global().setProjectDialogs(&m_boxes);
}

void TestProjectOpenReport::init()
{
    QVERIFY(freshPatchTestLibrary(m_library.path()));
    global().loadLampEnumerations();
    QVERIFY(global().newProject());
}

void TestProjectOpenReport::cleanupTestCase()
{
    global().setProjectDialogs(nullptr);
}

void TestProjectOpenReport::checkOnScreen(const BoxTaker& taker)
{
    QVERIFY2(taker.screen.contains(taker.box),
             qPrintable(QStringLiteral("box %1,%2 %3x%4 on a screen of %5x%6")
                            .arg(taker.box.x())
                            .arg(taker.box.y())
                            .arg(taker.box.width())
                            .arg(taker.box.height())
                            .arg(taker.screen.width())
                            .arg(taker.screen.height())));
    QVERIFY(taker.okButton.isValid());
    QVERIFY(taker.screen.contains(taker.okButton));
}

// 200 fixtures whose stored start of their leading parts is malformed: the box names 20 of them
// and counts the rest, and fits the screen.
void TestProjectOpenReport::manyUnplacedFixturesFitTheScreen()
{
    constexpr int fixtures = 200;
    QTemporaryDir copy;
    const QString data = copy.filePath("OrviNetData");
    QVERIFY(QDir().mkpath(data + "/device_library/b"));
    QVERIFY(ShowData::copyDirectory(m_library.filePath("device_library/b/lead"),
                                    data + "/device_library/b/lead"));
    QByteArray entries;
    for (int id = 1; id <= fixtures; ++id)
        entries += " <LampId id=\"" + QByteArray::number(id) +
                   "\" manufacturer=\"B\" type=\"device_library/b/lead\" legend=\"\" leadstart=\"junk " +
                   QByteArray::number(id) +
                   "\">\n"
                   "  <PatchInfo protocol=\"ArtNet\" universe=\"0\" channel=\"100\"/>\n"
                   "  <PatchInfo protocol=\"ArtNet\" universe=\"0\" channel=\"200\"/>\n </LampId>\n";
    QVERIFY(
        TestLampLibrary::writeFile(data + "/lampschedule.xml",
                                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE LampScheduleData>\n"
                                   "<LampSchedule>\n" +
                                       entries + "</LampSchedule>\n"));
    const QString file = m_projects.filePath("leadstarts.ovx");
    QString error;
    QVERIFY2(archiveDirectory(file, data, archiveComment, &error), qPrintable(error));

    BoxTaker taker(QStringLiteral("open_report_200_malformed_leadstarts.png"));
    QVERIFY(global().openDataFile(file));
    QCOMPARE(global().showData().lampDeviceIds().size(), fixtures);
    QCOMPARE(taker.boxes, 1);
    const QStringList lines = taker.text.split('\n');
    QCOMPARE(lines.filter(QRegularExpression("^fixture \\d+ \\(Lead\\): its leadstart")).size(), 20);
    QVERIFY2(
        lines.contains("fixture 20 (Lead): its leadstart \"junk 20\" is not a protocol/universe/channel in "
                       "range, so nothing says where its parts before the first patch group go"),
        qPrintable(taker.text));
    QCOMPARE(lines.last(), QStringLiteral("and 180 more"));
    checkOnScreen(taker);
    // The text shows in a good part of the box, the rest a scroll away.
    QVERIFY2(taker.textShown.width() > 300 && taker.textShown.height() > taker.screen.height() / 3,
             qPrintable(QStringLiteral("%1x%2").arg(taker.textShown.width()).arg(taker.textShown.height())));
}

// A member of 64 KB of name that the reader refuses: the refusal names it shortened in its middle,
// and the box fits the screen.
void TestProjectOpenReport::longMemberNameIsShortened()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    const QString file = m_projects.filePath("longname.ovx");
    QProcess maker;
    maker.start(python, {"-c",
                         "import sys, zipfile\n"
                         "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                         "    z.writestr('OrviNetData/generators.xml', '<Generators/>')\n"
                         "    z.writestr('OrviNetData/' + 'n' * 65000 + '\\\\end.xml', 'x')\n",
                         file});
    QVERIFY(maker.waitForFinished(30000));
    QCOMPARE(maker.exitCode(), 0);

    BoxTaker taker(QString{});
    QVERIFY(!global().openDataFile(file));
    QCOMPARE(taker.boxes, 1);
    QVERIFY2(taker.text.size() < 2000, qPrintable(taker.text.left(500)));
    QVERIFY2(longestRun(taker.text) <= 120, qPrintable(taker.text));
    QVERIFY2(taker.text.contains(QStringLiteral("nnnn") + QChar(0x2026) + QStringLiteral("nnnn")),
             qPrintable(taker.text));
    checkOnScreen(taker);
}

// The window with the progress of an open or a save: none for a quick one; once one has run a
// while, a window on the screen naming what it does with a bar; gone when it ends, and the next
// operation waits again before it shows one.
void TestProjectOpenReport::longOperationShowsItsProgressOnScreen()
{
    const auto window = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* widget : windows) {
            if (auto* found = qobject_cast<ProjectProgressWindow*>(widget))
                return found;
        }
        return static_cast<ProjectProgressWindow*>(nullptr);
    };
    ProjectDialogBoxes boxes;
    const QString opening =
        QStringLiteral("Opening the project %1").arg(ListText::shortened(QString(300, 'p')));
    boxes.progress(opening, 0, 200000);
    QVERIFY(!window());
    QTRY_VERIFY((boxes.progress(opening, 50000, 200000), window() && window()->isVisible()));
    ProjectProgressWindow* shown = window();
    QCOMPARE(shown->findChild<QLabel*>(QStringLiteral("projectProgressText"))->text(), opening);
    auto* bar = shown->findChild<QProgressBar*>(QStringLiteral("projectProgressBar"));
    QCOMPARE(double(bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum()), 0.25);
    QScreen* where = shown->screen() ? shown->screen() : QGuiApplication::primaryScreen();
    QTRY_VERIFY(where->availableGeometry().contains(shown->frameGeometry()));
    const QString directory = qEnvironmentVariable("ORVINET_SCREENSHOT_DIR");
    if (!directory.isEmpty()) {
        QTest::qWait(300);
        where->grabWindow(0).save(directory + QStringLiteral("/project_open_progress.png"));
    }
    // A step of unknown length: a bar without an end.
    boxes.progress(QStringLiteral("Reading the project p.ovx"), 0, 0);
    QCOMPARE(shown->findChild<QLabel*>(QStringLiteral("projectProgressText"))->text(),
             QStringLiteral("Reading the project p.ovx"));
    QCOMPARE(bar->maximum(), 0);
    boxes.endProgress();
    QTRY_VERIFY(!window());
    boxes.progress(QStringLiteral("Saving the project p.ovx"), 0, 0);
    QVERIFY(!window());
    boxes.endProgress();
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TestProjectOpenReport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_projectopenreport.moc"
