// Putting a library archive in place of the installed library: a complete archive replaces the
// library's own entries and leaves other files; any bad archive leaves the old library byte
// for byte, removes the staging folder and writes nothing outside the library.
#include "LampLibrary.h"
#include "LampLibraryInstaller.h"

#include "LampLibraryArchives.h"
#include "TestLampLibrary.h"

#include <QTemporaryDir>
#include <QtTest>

// The archives are built once and kept in m_work for the whole run, while each test installs into
// a temporary directory of its own. The tests only read m_work, so their order doesn't matter; a
// test that wrote there could upset the checks for stray files.
class TestLampLibraryInstaller : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void replacesTheLibrary();
    void installsIntoAnEmptyDirectory();
    void badArchiveKeepsTheLibrary_data();
    void badArchiveKeepsTheLibrary();

private:
    // An installed 2.0.0 in <parent>/library with a manufacturer the new version lacks and a
    // file of the operator's own.
    QString installOld(QTemporaryDir& parent);

    QTemporaryDir m_work;
    QString m_absoluteName;
};

void TestLampLibraryInstaller::initTestCase()
{
    // A failed check here ends the set-up, and Qt Test then runs none of the test functions, so no
    // test meets a half-built set of archives.
    QVERIFY(!ZipTestArchives::python().isEmpty());
    const QString source = m_work.filePath("source");
    // This folder serves twice: the archives are built from it, and the install tests take a
    // snapshot of it as the content they expect.
    QVERIFY(LampLibraryArchives::writeSource(source, "2.1.0"));
    // The absolute entry points into m_work, so that even an installer that obeyed it would write
    // inside the temporary directory, where badArchiveKeepsTheLibrary() looks for it.
    m_absoluteName = m_work.filePath("outside/absolute.txt");
    QString error;
    // Each kind is also the base name of its archive: "good" is opened later as "good.zip".
    // "missing" is left out on purpose of the row that needs an absent file.
    const QStringList kinds{"good",      "dotdot", "absolute", "backslash", "no declarations",
                            "truncated", "html"};
    const auto archives = LampLibraryArchives::build(source, kinds, m_absoluteName, m_work.path(), &error);
    QVERIFY2(archives.size() == kinds.size(), qPrintable(error));
}

// Returns an empty string on failure, because QVERIFY can't be used in a function that returns a
// value; callers have to check for it. The library sits one level below parent so that anything
// left beside it can be seen.
QString TestLampLibraryInstaller::installOld(QTemporaryDir& parent)
{
    const QString library = parent.filePath("library");
    if (!LampLibraryArchives::writeSource(library, "2.0.0") ||
        !TestLampLibrary::writeFile(library + "/device_library/oldco/main.xml",
                                    "<Manufacturer Name=\"Old\"/>") ||
        !TestLampLibrary::writeFile(library + "/device_library/list.xml", "<ManufacturerList/>") ||
        !TestLampLibrary::writeFile(library + "/notes.txt", "the operator's own"))
        return QString();
    return library;
}

void TestLampLibraryInstaller::replacesTheLibrary()
{
    QTemporaryDir parent;
    const QString library = installOld(parent);
    QVERIFY(!library.isEmpty());
    QString cause;
    QVERIFY2(LampLibraryInstaller::install(m_work.filePath("good.zip"), library, &cause), qPrintable(cause));
    QVERIFY(cause.isEmpty());
    // The expected state is the source tree plus the one file the archive doesn't hold. Anything
    // left of "oldco" would be an extra key and fail the comparison.
    auto expected = LampLibraryArchives::snapshot(m_work.filePath("source"));
    expected.insert("notes.txt", "the operator's own");
    // The archive's entries replace the library's; the operator's file stays; the old
    // manufacturer and the old index went with the old "device_library".
    QCOMPARE(LampLibraryArchives::snapshot(library), expected);
    // Hidden entries are listed too, so a staging or backup folder with a leading dot would also
    // fail the test.
    QCOMPARE(QDir(parent.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"library"});
}

void TestLampLibraryInstaller::installsIntoAnEmptyDirectory()
{
    // The target exists but is empty, so the result has to equal the source exactly, with nothing
    // kept from before.
    QTemporaryDir target;
    QString cause;
    QVERIFY2(LampLibraryInstaller::install(m_work.filePath("good.zip"), target.path(), &cause),
             qPrintable(cause));
    QCOMPARE(LampLibraryArchives::snapshot(target.path()),
             LampLibraryArchives::snapshot(m_work.filePath("source")));
    QVERIFY(isValidLampLibrary(target.path()));
}

void TestLampLibraryInstaller::badArchiveKeepsTheLibrary_data()
{
    QTest::addColumn<QString>("archive");
    // A part of the message, not the whole of it: the test looks for it with contains().
    QTest::addColumn<QString>("cause");
    QTest::newRow("entry ../x") << "dotdot.zip"
                                << "../x";
    QTest::newRow("absolute entry") << "absolute.zip"
                                    << "absolute.txt";
    QTest::newRow("entry with a backslash") << "backslash.zip"
                                            << "\\";
    QTest::newRow("HTML page") << "html.zip"
                               << "html.zip";
    QTest::newRow("truncated zip") << "truncated.zip"
                                   << "truncated.zip";
    QTest::newRow("no declarations.xsd") << "no declarations.zip"
                                         << "the archive holds no complete Lamp library: it has no "
                                            "'declarations.xsd'";
    QTest::newRow("no archive") << "missing.zip"
                                << "missing.zip";
}

void TestLampLibraryInstaller::badArchiveKeepsTheLibrary()
{
    QFETCH(QString, archive);
    QFETCH(QString, cause);
    QTemporaryDir parent;
    const QString library = installOld(parent);
    QVERIFY(!library.isEmpty());
    // The snapshot covers the parent, not just the library, so a leftover staging folder or a file
    // written by "../x" next to the library shows up as a difference.
    const auto before = LampLibraryArchives::snapshot(parent.path());
    QString got;
    QVERIFY(!LampLibraryInstaller::install(m_work.filePath(archive), library, &got));
    QVERIFY2(got.contains(cause), qPrintable(got));
    QCOMPARE(LampLibraryArchives::snapshot(parent.path()), before);
    QVERIFY(!QFileInfo::exists(m_absoluteName));
    // The other place "../x" could reach: one level above a folder that lies directly in m_work.
    QVERIFY(!QFileInfo::exists(m_work.filePath("x")));
}

QTEST_GUILESS_MAIN(TestLampLibraryInstaller)
#include "tst_lamplibraryinstaller.moc"
