// The fixture library check and the index run: what a complete library is, the "list.xml"
// files with their progress, the types and folders left out, and every way a run stops.
#include "LampLibrary.h"
#include "LampLibraryGenerator.h"

#include "LampLibraryArchives.h"
#include "TestLampLibrary.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Builds small fixture libraries on disk, damages or extends them, and compares the library check,
// the generated index files and the error texts with exact expectations. Every test works in its
// own QTemporaryDir, so none depends on what another left behind. The two table-driven tests
// describe the damage as a string, an action word followed by a path below the library root, which
// the test body parses before it calls the code under test. New action words therefore need both a
// row and a branch.
class TestLampLibraryGenerator : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs a slot ending in _data first, to fill the table for the slot of the same name
    // without the ending, so such a pair must be renamed together.
    void libraryCheck_data();
    void libraryCheck();
    void writesIndexes();
    void leavesOutOtherTypes();
    void stops_data();
    void stops();
    void stopKeepsEarlierIndexes();
    void twoRunsWriteTheSameFiles();

private:
    // The test library without its indexes in a fresh directory.
    QString makeLibrary(QTemporaryDir& dir);
    QByteArray read(const QString& path);
};

// An empty string reports that writing failed. The caller keeps dir alive while it uses the path,
// because QTemporaryDir deletes the folder when it is destroyed.
QString TestLampLibraryGenerator::makeLibrary(QTemporaryDir& dir)
{
    return LampLibraryArchives::writeSource(dir.path(), "2.1.0") ? dir.path() : QString();
}

QByteArray TestLampLibraryGenerator::read(const QString& path)
{
    QFile file(path);
    // A file that can't be opened yields a marker text, so a failed comparison tells a missing
    // index from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// What the library check asks for; "not empty" counts hidden entries, never "." and "..".
void TestLampLibraryGenerator::libraryCheck_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("problem");
    // An empty change matches no branch of the test and leaves the library whole.
    QTest::newRow("complete") << "" << true << "";
    QTest::newRow("no directory") << "remove all" << false << "the directory does not exist";
    QTest::newRow("empty directory") << "empty all" << false << "the directory is empty";
    QTest::newRow("no device_library")
        << "remove device_library" << false << "it has no 'device_library' folder";
    QTest::newRow("empty device_library")
        << "empty device_library" << false << "its 'device_library' folder is empty";
    QTest::newRow("device_library with a hidden file") << "hidden in device_library" << true << "";
    QTest::newRow("no version.txt") << "remove version.txt" << false << "it has no 'version.txt'";
    QTest::newRow("no main_device.xsd") << "remove main_device.xsd" << false << "it has no 'main_device.xsd'";
    QTest::newRow("no declarations.xsd")
        << "remove declarations.xsd" << false << "it has no 'declarations.xsd'";
    QTest::newRow("no device_description.xsd")
        << "remove device_description.xsd" << false << "it has no 'device_description.xsd'";
    // The name exists here but belongs to a directory, and the expected text is the same as for a
    // missing file.
    QTest::newRow("a schema is a folder")
        << "folder declarations.xsd" << false << "it has no 'declarations.xsd'";
}

void TestLampLibraryGenerator::libraryCheck()
{
    QFETCH(QString, change);
    QFETCH(bool, valid);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    // The library sits one level below the temporary directory, so "remove all" can delete its
    // root while the QTemporaryDir stays intact.
    const QString root = dir.filePath("library");
    QVERIFY(LampLibraryArchives::writeSource(root, "2.1.0"));
    // Everything after the first space: "remove version.txt" gives "version.txt". The hidden-file
    // branch names its paths itself and doesn't use this.
    const QString what = change.section(' ', 1);
    if (change.startsWith("remove")) {
        const QString path = what == "all" ? root : root + '/' + what;
        QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
    } else if (change.startsWith("empty")) {
        const QString path = what == "all" ? root : root + '/' + what;
        // Removing recursively deletes the folder too, so it has to be made again to be present
        // but empty.
        QVERIFY(QDir(path).removeRecursively());
        QVERIFY(QDir().mkpath(path));
    } else if (change == "hidden in device_library") {
        // The folder is cleared first so that ".keep" is its only entry; otherwise the ordinary
        // contents would make the row pass.
        QVERIFY(QDir(root + "/device_library").removeRecursively());
        QVERIFY(TestLampLibrary::writeFile(root + "/device_library/.keep", ""));
    } else if (change.startsWith("folder")) {
        // The file must go first, since a directory can't be made under a name that a file holds.
        QVERIFY(QFile::remove(root + '/' + what));
        QVERIFY(QDir().mkpath(root + '/' + what));
    }
    QCOMPARE(isValidLampLibrary(root), valid);
    QCOMPARE(lampLibraryProblem(root), problem);
}

// Two manufacturers and "gobos": five listed entries with "." and "..", two Manufacturer
// elements, a TypeList each, nothing for "gobos"; indent 1, no declaration.
void TestLampLibraryGenerator::writesIndexes()
{
    QTemporaryDir dir;
    const QString root = makeLibrary(dir);
    QVERIFY(!root.isEmpty());
    LampLibraryGenerator generator;
    // The spy records only what is emitted after its construction, so it has to exist before the
    // run starts.
    QSignalSpy progress(&generator, &LampLibraryGenerator::progress);
    QVERIFY(generator.generate(root));
    QVERIFY(!generator.lastError());

    QList<QPair<int, int>> reports;
    for (const QList<QVariant>& report : qAsConst(progress))
        reports.append({report.at(0).toInt(), report.at(1).toInt()});
    // One report comes before the first entry and one after each entry, so five entries give six
    // reports.
    QCOMPARE(reports, (QList<QPair<int, int>>{{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));

    // The comparison is byte for byte: manufacturer order, attribute order, indent and the final
    // newline all count.
    QCOMPARE(read(root + "/device_library/list.xml"),
             QByteArray("<ManufacturerList>\n"
                        " <Manufacturer Name=\"Acme\" Location=\"acme/\"/>\n"
                        " <Manufacturer Name=\"Brightline\" "
                        "Location=\"brightline/\"/>\n"
                        "</ManufacturerList>\n"));
    QCOMPARE(read(root + "/device_library/acme/list.xml"),
             QByteArray("<TypeList Name=\"Acme\">\n"
                        " <Type Name=\"Mover\" Location=\"mover/\"/>\n"
                        "</TypeList>\n"));
    QCOMPARE(read(root + "/device_library/brightline/list.xml"),
             QByteArray("<TypeList Name=\"Brightline\">\n"
                        " <Type Name=\"Tri Bar\" Location=\"tribar/\"/>\n"
                        "</TypeList>\n"));
    // The folder still counts as one of the five entries in the progress, although it gets no
    // index.
    QVERIFY(!QFile::exists(root + "/device_library/gobos/list.xml"));
}

// A type folder of another root is passed over without error; a "gobos" folder of a
// manufacturer is not read at all.
void TestLampLibraryGenerator::leavesOutOtherTypes()
{
    QTemporaryDir dir;
    const QString root = makeLibrary(dir);
    // This file is well formed, so only its root element rules the type out. At the manufacturer
    // level a wrong root stops the run instead, as a row of stops_data shows.
    QVERIFY(TestLampLibrary::writeFile(root + "/device_library/acme/spare/main.xml",
                                       "<DeviceDescription><ManufacturerInfo Manufacturer=\"Acme\"/>"
                                       "</DeviceDescription>\n"));
    // Any attempt to read this folder as a type would stop the run for want of a "main.xml", so a
    // successful run shows that it was skipped.
    QVERIFY(TestLampLibrary::writeFile(root + "/device_library/acme/gobos/readme.txt", "no main.xml here"));
    LampLibraryGenerator generator;
    QVERIFY(generator.generate(root));
    QVERIFY(!generator.lastError());
    QCOMPARE(read(root + "/device_library/acme/list.xml"),
             QByteArray("<TypeList Name=\"Acme\">\n"
                        " <Type Name=\"Mover\" Location=\"mover/\"/>\n"
                        "</TypeList>\n"));
}

// Each way a run stops, with its text; "%1" is the folder the text names.
void TestLampLibraryGenerator::stops_data()
{
    QTest::addColumn<QString>("change");
    // Path below the library root, empty for the root itself. The "folder" action also reads it to
    // choose between planting a manufacturer and planting a type.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("error");
    QTest::newRow("no device_library")
        << "remove device_library"
        << ""
        << "could not find the device_library folder in the Lamp library at '%1'";
    QTest::newRow("manufacturer without main.xml")
        << "remove device_library/brightline/main.xml"
        << "/device_library/brightline"
        << "could not read the 'main.xml' in the manufactur directory '%1'";
    // A file with a DOCTYPE and an entity is present but refused, and gives the same text as a
    // missing one.
    QTest::newRow("manufacturer main.xml refused by the guarded reader")
        << "hostile device_library/brightline/main.xml"
        << "/device_library/brightline"
        << "could not read the 'main.xml' in the manufactur directory '%1'";
    // Here the file can be read and only its root element is wrong, which has a message of its
    // own.
    QTest::newRow("manufacturer main.xml of another root")
        << "typelist device_library/brightline/main.xml"
        << "/device_library/brightline"
        << "the 'main.xml' in the manufacturer directory '%1' is not a manufacturer file";
    QTest::newRow("type without main.xml") << "remove device_library/brightline/tribar/main.xml"
                                           << "/device_library/brightline/tribar"
                                           << "failed to read the 'main.xml' in the device directory '%1'.";
    QTest::newRow("index of the library can't be written") << "folder device_library/list.xml"
                                                           << ""
                                                           << "could not write the 'list.xml' file at '%1'";
    QTest::newRow("index of a manufacturer can't be written")
        << "folder device_library/brightline/list.xml"
        << "/device_library/brightline"
        << "could not write the 'list.xml' file in the manufacturer's directory '%1'.";
}

void TestLampLibraryGenerator::stops()
{
    QFETCH(QString, change);
    QFETCH(QString, folder);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString root = makeLibrary(dir);
    // For "remove device_library/brightline/main.xml" the path ends in
    // "/device_library/brightline/main.xml" and the action word is "remove".
    const QString path = root + '/' + change.section(' ', 1);
    const QString how = change.section(' ', 0, 0);
    // QVERIFY expands to a single statement, so the else branches bind correctly without braces.
    // An unknown action word changes nothing, and the test then fails because the run succeeds.
    if (how == "remove")
        QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
    else if (how == "hostile")
        QVERIFY(TestLampLibrary::writeFile(
            path, "<!DOCTYPE m [<!ENTITY a \"aaaa\">]><Manufacturer Name=\"&a;\"/>"));
    else if (how == "typelist")
        QVERIFY(TestLampLibrary::writeFile(path, "<TypeList Name=\"Brightline\"/>"));
    else if (how == "folder")
        // A folder where the index goes: listed like any other, so it is made a manufacturer
        // (or a type) of its own that indexes well; then the index can't replace it.
        QVERIFY(TestLampLibrary::writeFile(path + "/main.xml", folder.isEmpty()
                                                                   ? "<Manufacturer Name=\"Odd\"/>"
                                                                   : "<MainDevice Name=\"Odd\"/>"));
    LampLibraryGenerator generator;
    QVERIFY(!generator.generate(root));
    // The check after this one uses isFile because one row leaves a folder named "list.xml" there,
    // for which a plain test of existence would be true.
    QCOMPARE(generator.lastError().value_or("<none>"), error.arg(root + folder));
    // The library's own index is written last, only after every manufacturer.
    QVERIFY(!QFileInfo(root + "/device_library/list.xml").isFile());
}

// The manufacturers handled before the failing one keep their indexes.
void TestLampLibraryGenerator::stopKeepsEarlierIndexes()
{
    QTemporaryDir dir;
    const QString root = makeLibrary(dir);
    // An empty folder has no "main.xml" and so stops the run. Its name sorts after the others,
    // which lets both good manufacturers finish first.
    QVERIFY(QDir().mkpath(root + "/device_library/zulu"));
    LampLibraryGenerator generator;
    QSignalSpy progress(&generator, &LampLibraryGenerator::progress);
    QVERIFY(!generator.generate(root));
    QCOMPARE(generator.lastError().value_or("<none>"),
             QString("could not read the 'main.xml' in the manufactur directory '%1'")
                 .arg(root + "/device_library/zulu"));
    QVERIFY(QFile::exists(root + "/device_library/acme/list.xml"));
    QVERIFY(QFile::exists(root + "/device_library/brightline/list.xml"));
    QVERIFY(!QFile::exists(root + "/device_library/list.xml"));
    // "." ".." acme brightline gobos: the run stops at the sixth entry.
    QCOMPARE(progress.first(), (QList<QVariant>{0, 6}));
    // The failing entry is never reported as done, so the count stays at 5 and {6, 6} does not
    // appear.
    QCOMPARE(progress.last(), (QList<QVariant>{5, 6}));

    // The next good run clears the error.
    QVERIFY(QDir(root + "/device_library/zulu").removeRecursively());
    // The same generator object is used again, and it finds the two manufacturer indexes that the
    // stopped run left behind.
    QVERIFY(generator.generate(root));
    QVERIFY(!generator.lastError());
}

// The second run starts with the "list.xml" files of the first already in the folders, so equal
// snapshots show that old indexes are neither listed as entries nor added to.
void TestLampLibraryGenerator::twoRunsWriteTheSameFiles()
{
    QTemporaryDir dir;
    const QString root = makeLibrary(dir);
    LampLibraryGenerator generator;
    QVERIFY(generator.generate(root));
    const auto first = LampLibraryArchives::snapshot(root);
    QVERIFY(generator.generate(root));
    QCOMPARE(LampLibraryArchives::snapshot(root), first);
}

// The tests need no windows, so a main function with QCoreApplication is enough. The moc include
// below is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestLampLibraryGenerator)
#include "tst_lamplibrarygenerator.moc"
