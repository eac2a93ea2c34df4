// Projects at the archive reader's own bounds: an archive of as many members as the reader takes,
// of members without bytes, or with a fixture type folder of tens of thousands of files, opens
// within bounds of processor time and memory, is saved, and opens again with every entry as it
// was.
#include "GlobalVar.h"
#include "LampDevice.h"
#include "MainWindowTestSupport.h"
#include "PatchTestLibrary.h"
#include "PatchTestLibraryCopy.h"
#include "ProcessFigures.h"
#include "ShowData.h"
#include "TestLampLibrary.h"
#include "ZipArchive.h"
#include "ZipTestArchives.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <optional>
#include <utility>

class TestProjectArchiveBounds : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void projectsAtTheReadersBoundsOpenAndSave_data();
    void projectsAtTheReadersBoundsOpenAndSave();
    void noSecondOperationDuringAnOpen();
    void cleanupTestCase();

private:
    static GlobalVar& global() { return GlobalVar::instance(); }

    QTemporaryDir m_library;
    QTemporaryDir m_projects;
    MainWindowTest::ScriptedProjectDialogs m_dialogs;
};

void TestProjectArchiveBounds::initTestCase()
{
    MainWindowTest::usePrivateSettings();
    global().setProjectDialogs(&m_dialogs);
    QVERIFY2(!ZipTestArchives::python().isEmpty(), "python3 reads the saved archives");
    QVERIFY(freshPatchTestLibrary(m_library.path()));
    global().loadLampEnumerations();
}

void TestProjectArchiveBounds::init()
{
    QVERIFY(global().newProject());
    m_dialogs = MainWindowTest::ScriptedProjectDialogs();
}

void TestProjectArchiveBounds::cleanupTestCase()
{
    // The working copy of the last project goes with it.
    QVERIFY(global().newProject());
}

namespace {

using Entries = QList<QPair<QByteArray, QByteArray>>;

// A show of one fixture (ID 1, patched at ArtNet 0/1) of the type folder device_library/b/big of
// the project, which holds its main.xml, its part and files more.
Entries typeFolderProject(int files)
{
    Entries entries{
        {"OrviNetData/lampschedule.xml",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE LampScheduleData>\n<LampSchedule>\n" +
             TestLampLibrary::scheduleEntry(1, "B", "device_library/b/big", 0, 1) + "</LampSchedule>\n"},
        {"OrviNetData/device_library/b/big/main.xml",
         "<MainDevice Name=\"Big\">\n <SubDevice Name=\"Cell\" XmlFile=\"part.xml\" Patch=\"true\"/>\n"
         "</MainDevice>\n"},
        {"OrviNetData/device_library/b/big/part.xml", PatchTestLibrary::part("1", 1)}};
    for (int i = 0; i < files; ++i)
        entries << qMakePair("OrviNetData/device_library/b/big/notes/n" + QByteArray::number(i),
                             QByteArray("n"));
    return entries;
}

Entries members(int count, const QByteArray& data)
{
    Entries entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i)
        entries << qMakePair("OrviNetData/members/m" + QByteArray::number(i), data);
    return entries;
}

} // namespace

Q_DECLARE_METATYPE(Entries)

void TestProjectArchiveBounds::projectsAtTheReadersBoundsOpenAndSave_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<int>("fixtures"); // loaded by the open
    // The sanitizers' allocator makes each deflate stream of the save (one per entry, of a
    // quarter MB) cost a hundred times what it does in the program: their build runs a twentieth of
    // each figure, the optimised build the figures themselves.
    const int part = ProcessFigures::sanitizerSlowdown > 1 ? 20 : 1;
    QTest::newRow("100,000 one-byte members") << members(int(ZipArchive::maxEntries) / part, "x") << 0;
    QTest::newRow("99,991 empty members") << members(99991 / part, QByteArray()) << 0;
    QTest::newRow("a type folder of 50,000 files") << typeFolderProject(50000 / part - 2) << 1;
}

// Each such project opens within a few seconds of processor time and a few hundred MB while the
// program goes on answering and shows how far the open has come, is saved the same way with the
// program's own files beside its members, and the saved project opens again holding every member
// as the archive had it.
void TestProjectArchiveBounds::projectsAtTheReadersBoundsOpenAndSave()
{
    QFETCH(Entries, entries);
    QFETCH(int, fixtures);
    const QString file = m_projects.filePath(QStringLiteral("bounds-%1.ovx").arg(QTest::currentDataTag()));
    QVERIFY(ZipTestArchives::writeStored(file, entries));
    const qint64 entryCount = entries.size();
    entries.clear();

    // A debug line per file read would be most of the time; the window shows none of them.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const qint64 before = ProcessFigures::peakRssKb();
    // Stands for the program's timers, sockets and repaints: it has to go on during the open.
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(5);
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start();
    QElapsedTimer clock;
    clock.start();
    qint64 start = ProcessFigures::processCpuNs();
    const bool opened = global().openDataFile(file);
    const qint64 openCpuMs = (ProcessFigures::processCpuNs() - start) / 1000000;
    const qint64 openMs = clock.elapsed();
    const int openTicks = std::exchange(ticks, 0);
    qInfo("%lld entries: open %lld ms (%lld ms of processor time), %d timer events meanwhile", entryCount,
          openMs, openCpuMs, openTicks);
    QVERIFY2(opened, qPrintable(m_dialogs.errors.join('\n')));
    QVERIFY2(m_dialogs.errors.isEmpty(), qPrintable(m_dialogs.errors.join('\n')));
    QCOMPARE(global().showData().lampDeviceCount(), fixtures);
    QVERIFY(openTicks > 0);
    // The unpacking is reported up to its end under the project's name, then the reading; the
    // reports come to the windows' thread, and the operation's end takes them away.
    const QString name = QFileInfo(file).fileName();
    const auto& reports = m_dialogs.progressReports;
    QVERIFY(!reports.isEmpty());
    QVERIFY(!m_dialogs.progressOffThread);
    QCOMPARE(m_dialogs.progressEnds, 1);
    const auto unpacked = std::find_if(reports.cbegin(), reports.cend(), [](const auto& report) {
        return report.total > 0 && report.done == report.total;
    });
    QVERIFY(unpacked != reports.cend());
    QCOMPARE(unpacked->text, QStringLiteral("Opening the project %1").arg(name));
    QVERIFY(unpacked->total >= quint64(2 * entryCount));
    quint64 last = 0;
    for (auto report = reports.cbegin(); report != unpacked; ++report) {
        QVERIFY(report->done >= last && report->done <= report->total);
        last = report->done;
    }
    const QString reading = QStringLiteral("Reading the project %1").arg(name);
    QVERIFY(
        std::any_of(unpacked, reports.cend(), [&](const auto& report) { return report.text == reading; }));
    m_dialogs.progressReports.clear();

    const QString saved = m_projects.filePath(QStringLiteral("saved-%1.ovx").arg(QTest::currentDataTag()));
    clock.restart();
    start = ProcessFigures::processCpuNs();
    const bool wasSaved = global().saveDataAs(saved);
    const qint64 saveCpuMs = (ProcessFigures::processCpuNs() - start) / 1000000;
    const qint64 saveMs = clock.elapsed();
    const int saveTicks = std::exchange(ticks, 0);
    ticker.stop();
    QVERIFY2(wasSaved, qPrintable(m_dialogs.errors.join('\n')));
    QVERIFY(saveTicks > 0);
    QVERIFY(!m_dialogs.progressReports.isEmpty());
    QCOMPARE(m_dialogs.progressReports.last().text,
             QStringLiteral("Saving the project %1").arg(QFileInfo(saved).fileName()));
    QCOMPARE(m_dialogs.progressEnds, 2);
    const qint64 grownMb = (ProcessFigures::peakRssKb() - before) / 1024;
    QLoggingCategory::setFilterRules(QString());
    qInfo("save %lld ms (%lld ms of processor time), %lld MB, %d timer events meanwhile", saveMs, saveCpuMs,
          grownMb, saveTicks);

    // The working files of the project go as the program goes on, and so do those of the one an
    // open replaces.
    const QString removing = QStringLiteral("Removing the working files of the previous project");
    m_dialogs.progressReports.clear();
    QVERIFY(global().newProject());
    QVERIFY(!m_dialogs.progressReports.isEmpty());
    QCOMPARE(m_dialogs.progressReports.last().text, removing);
    m_dialogs.progressReports.clear();
    QVERIFY2(global().openDataFile(saved), qPrintable(m_dialogs.errors.join('\n')));
    QCOMPARE(global().showData().lampDeviceCount(), fixtures);
    QCOMPARE(m_dialogs.progressReports.last().text, removing);
    // Entry by entry: every member as the archive had it; beside them only the program's own files.
    QString error;
    const QStringList original = ZipTestArchives::listing(file, &error);
    QVERIFY2(!original.isEmpty(), qPrintable(error));
    QCOMPARE(original.size(), entryCount);
    QStringList written = ZipTestArchives::listing(saved, &error);
    QVERIFY2(!written.isEmpty(), qPrintable(error));
    const QStringList ownFiles{"generators.xml",   "lampschedule.xml", "networkdata.xml", "profilemap.xml",
                               "rdmcontainer.xml", "rdmschedule.xml",  "settings.ini"};
    QStringList own;
    for (const QString& line : qAsConst(written)) {
        if (ownFiles.contains(line.section(' ', 0, 0).section('/', 1)))
            own << line.section(' ', 0, 0);
    }
    QCOMPARE(own.size(), ownFiles.size());
    const auto mine = [&own](const QString& line) { return own.contains(line.section(' ', 0, 0)); };
    written.erase(std::remove_if(written.begin(), written.end(), mine), written.end());
    QStringList members = original;
    members.erase(std::remove_if(members.begin(), members.end(), mine), members.end());
    QCOMPARE(written.size(), members.size());
    for (int i = 0; i < members.size(); ++i)
        QCOMPARE(written.at(i), members.at(i));

    // Bounds of the program, which the sanitizers of the test build slow down. Processor time of
    // the process: the machine's other work adds little to it. Most of it is the system's own work
    // of making (and, at the next open, removing) a file per member: on a machine shared with
    // other builds an open took 3 to 7 s, where a synced file per member took 42 to 46 s.
    QVERIFY2(openCpuMs < 15000 * ProcessFigures::sanitizerSlowdown, qPrintable(QString::number(openCpuMs)));
    QVERIFY2(saveCpuMs < 15000 * ProcessFigures::sanitizerSlowdown, qPrintable(QString::number(saveCpuMs)));
    QVERIFY2(grownMb < 512, qPrintable(QString::number(grownMb)));
}

// The program answers during an open: what it does meanwhile (a timer, a datagram) may ask for a
// second open, a save or a new project, which is refused, so that the first finds the project as
// it left it.
void TestProjectArchiveBounds::noSecondOperationDuringAnOpen()
{
    const QString first = m_projects.filePath(QStringLiteral("first.ovx"));
    const QString second = m_projects.filePath(QStringLiteral("second.ovx"));
    QVERIFY(ZipTestArchives::writeStored(first, members(200, "1")));
    QVERIFY(ZipTestArchives::writeStored(second, members(3, "2")));
    std::optional<bool> opened;
    std::optional<bool> saved;
    std::optional<bool> started;
    QTimer::singleShot(0, this, [&] {
        opened = global().openDataFile(second);
        saved = global().saveDataAs(m_projects.filePath(QStringLiteral("meanwhile.ovx")));
        started = global().newProject();
    });
    QVERIFY2(global().openDataFile(first), qPrintable(m_dialogs.errors.join('\n')));
    QCOMPARE(opened, std::optional<bool>(false));
    QCOMPARE(saved, std::optional<bool>(false));
    QCOMPARE(started, std::optional<bool>(false));
    QCOMPARE(global().projectFileName(), first);
    QVERIFY(!QFile::exists(m_projects.filePath(QStringLiteral("meanwhile.ovx"))));
    QVERIFY(QFile::exists(QDir(global().projectDataDirectory()).filePath(QStringLiteral("members/m199"))));
    QVERIFY(m_dialogs.errors.isEmpty());
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TestProjectArchiveBounds test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_projectarchivebounds.moc"
