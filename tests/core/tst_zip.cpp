/*
 * Runs the packing and unpacking functions and ZipArchive on real files in temporary directories
 * and compares messages, bytes and directory trees with what is expected. Archives the code writes
 * are read back by Python as well as by the code itself, so a mistake shared by its writer and
 * reader still shows. The damaged and malicious archives are built once, in initTestCase, and
 * hostileArchives picks them by kind; the other tests make their own input. Functions ending in
 * _data fill the rows for the test of the same name. Tests with FIFOs or devices go through
 * NonRegularFiles, which tells whether a call hung.
 */
#include "NonRegularFiles.h"
#include "ZipArchive.h"
#include "ZipTestArchives.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

// The archive layer: what it writes, what it unpacks, and what it refuses.
class TestZip : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void emptyDirectoryGivesArchiveWithComment();
    void packAndUnpackKeepsTreeAndBytes();
    void unpackReplacesNamedFilesOnly();
    void missingArchiveIsNamed();
    void noRegularArchiveIsNamedAndNeverWaitedOn_data();
    void noRegularArchiveIsNamedAndNeverWaitedOn();
    void deviceInThePackedDirectoryIsNamed();
    void swappedFileIsNeverWaitedOnWhilePacking();
    void hostileArchives_data();
    void hostileArchives();
    void failedSaveKeepsOldArchive_data();
    void failedSaveKeepsOldArchive();
    void safeEntryNames_data();
    void safeEntryNames();
    void truncationsAndFlippedBytesNeverCrash();

private:
    static void writeFile(const QString& path, const QByteArray& data);
    static QByteArray readFile(const QString& path);
    static QStringList treeOf(const QString& directory);

    QTemporaryDir m_archives;       // one archive of each hostile kind
    QTemporaryDir m_absoluteTarget; // where the absolute entry name points
};

// Qt Test runs this before the other tests and skips them if it fails, so a lack of python3 shows
// up here once and not as a row of puzzling failures. The absolute entry name points into
// m_absoluteTarget, so an unpack that obeyed it would leave abs_evil there, where hostileArchives
// looks.
void TestZip::initTestCase()
{
    QVERIFY2(!ZipTestArchives::python().isEmpty(), "python3 builds and inspects the test archives");
    QString error;
    QVERIFY2(ZipTestArchives::build(ZipTestArchives::kinds(), m_archives.path(),
                                    m_absoluteTarget.filePath("abs_evil"), &error),
             qPrintable(error));
}

// Makes missing parent directories first, so callers can name a deep path straight away. A failed
// check in here is recorded but returns only from this helper; the calling test runs on.
void TestZip::writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    // QCOMPARE takes two values of one type, hence the cast to the qint64 that write returns. A
    // short write fails here.
    QCOMPARE(file.write(data), qint64(data.size()));
}

// A file that can't be opened gives a marker text instead of an empty array, so a missing file
// can't pass for an empty one and the failed comparison shows what happened.
QByteArray TestZip::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// Every file and directory under directory, relative, sorted; hidden ones too.
QStringList TestZip::treeOf(const QString& directory)
{
    QStringList tree;
    // QDir::System is needed to list FIFOs, devices and broken links; without it a stray one would
    // be left out and a check for an empty tree would pass wrongly.
    QDirIterator it(directory, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        tree << QDir(directory).relativeFilePath(it.next());
    // The iterator promises no order, while the callers compare whole lists.
    tree.sort();
    return tree;
}

void TestZip::emptyDirectoryGivesArchiveWithComment()
{
    QTemporaryDir work;
    QVERIFY(QDir(work.path()).mkdir("empty"));
    const QString archive = work.filePath("empty.ovx");
    QString error;
    QVERIFY2(archiveDirectory(archive, work.filePath("empty"), "This is a OrviNetMonitor project archieve",
                              &error),
             qPrintable(error));

    // An empty object means that the inspection itself failed; the reason is then in error.
    const QJsonObject seen = ZipTestArchives::inspect(archive, &error);
    QVERIFY2(!seen.isEmpty(), qPrintable(error));
    QCOMPARE(seen.value("comment").toString(), QString("This is a OrviNetMonitor project archieve"));
    // Python's testzip returns the name of the first bad entry, or None when all can be read,
    // which arrives here as a JSON null.
    QVERIFY(seen.value("testzip").isNull());
    QCOMPARE(seen.value("names").toArray().size(), 0);

    // The same archive through the project's own reader: it must agree with Python on the comment
    // and on the absence of entries.
    ZipArchive reader;
    QVERIFY2(reader.open(archive), qPrintable(reader.errorString()));
    QCOMPARE(reader.infolist().size(), 0);
    QCOMPARE(reader.comment(), QByteArray("This is a OrviNetMonitor project archieve"));
}

// Packs a small tree, lets Python judge the archive, then unpacks it and compares the bytes. The
// tree covers a nested path, a name beyond ASCII, a hidden file and data that doesn't compress.
void TestZip::packAndUnpackKeepsTreeAndBytes()
{
    QTemporaryDir work;
    const QString source = work.filePath("src");
    // 70000 bytes are more than 64 KiB, so this entry can't pass through a buffer or a 16-bit
    // length in one go. The fixed seed gives the same bytes on each run, which makes a failure
    // repeatable.
    QByteArray random(70000, '\0');
    QRandomGenerator generator(7);
    for (char& c : random)
        c = char(generator.bounded(256));
    writeFile(source + "/generators.xml", "<Generators/>");
    writeFile(source + "/a/b.xml", "<b/>");
    writeFile(source + "/Lamps/Maker/Spot/main.xml", random);
    writeFile(source + QString::fromUtf8("/Lamps/M\u00fcller.xml"), "umlaut");
    writeFile(source + "/.hidden", "not packed");

    const QString archive = work.filePath("p.ovx");
    QString error;
    QVERIFY2(archiveDirectory(archive, source, "This is a OrviNetMonitor project archieve", &error),
             qPrintable(error));

    const QJsonObject seen = ZipTestArchives::inspect(archive, &error);
    QVERIFY2(!seen.isEmpty(), qPrintable(error));
    QCOMPARE(seen.value("comment").toString(), QString("This is a OrviNetMonitor project archieve"));
    QVERIFY2(seen.value("testzip").isNull(), qPrintable(seen.value("testzip").toString()));
    QVERIFY(seen.value("deflated").toBool());
    QStringList names;
    for (const QJsonValue& name : seen.value("names").toArray())
        names << name.toString();
    // The entries start with OrviNetData although the source directory is called src, and
    // directories have no entries of their own. Comparing lists checks the order too: capital L
    // comes before a and g, and Maker before Müller because a (0x61) sorts before ü (0xFC). The
    // hidden file must be absent.
    const QStringList expected{"OrviNetData/Lamps/Maker/Spot/main.xml",
                               QString::fromUtf8("OrviNetData/Lamps/M\u00fcller.xml"), "OrviNetData/a/b.xml",
                               "OrviNetData/generators.xml"};
    QCOMPARE(names, expected);

    const QString target = work.filePath("target");
    QVERIFY(QDir().mkpath(target));
    QVERIFY2(unarchiveFile(archive, target, &error), qPrintable(error));
    QCOMPARE(readFile(target + "/OrviNetData/a/b.xml"), QByteArray("<b/>"));
    QCOMPARE(readFile(target + "/OrviNetData/Lamps/Maker/Spot/main.xml"), random);
    QCOMPARE(readFile(target + QString::fromUtf8("/OrviNetData/Lamps/M\u00fcller.xml")),
             QByteArray("umlaut"));
    QVERIFY(!QFile::exists(target + "/OrviNetData/.hidden"));
}

// Unpacking into a directory in use overwrites the files the archive names and leaves the others
// alone.
void TestZip::unpackReplacesNamedFilesOnly()
{
    QTemporaryDir work;
    writeFile(work.filePath("src/x.xml"), "new");
    const QString archive = work.filePath("p.ovx");
    QVERIFY(archiveDirectory(archive, work.filePath("src"), QString()));
    // The old text is longer than the new one on purpose: if the unpack wrote over it without
    // truncating, the file would read "new and longer" instead of "new".
    writeFile(work.filePath("target/OrviNetData/x.xml"), "old and longer");
    writeFile(work.filePath("target/OrviNetData/other.xml"), "stays");
    QString error;
    QVERIFY2(unarchiveFile(archive, work.filePath("target"), &error), qPrintable(error));
    QCOMPARE(readFile(work.filePath("target/OrviNetData/x.xml")), QByteArray("new"));
    QCOMPARE(readFile(work.filePath("target/OrviNetData/other.xml")), QByteArray("stays"));
}

void TestZip::missingArchiveIsNamed()
{
    QTemporaryDir work;
    const QString missing = work.filePath("gone.ovx");
    QString error;
    QVERIFY(!unarchiveFile(missing, work.path(), &error));
    // The whole message is compared, with its spelling, so a change to the wording in the archive
    // code has to be made here too.
    QCOMPARE(error, QString("Archieve does not exist %1").arg(missing));
    // The target is the otherwise empty work directory, so this also shows that the failed open
    // didn't create gone.ovx.
    QCOMPARE(treeOf(work.path()), QStringList());
}

void TestZip::noRegularArchiveIsNamedAndNeverWaitedOn_data()
{
    QTest::addColumn<QString>("kind");
    // Each text serves both as the row's name and as the kind handed to NonRegularFiles::probe.
    for (const char* kind : {"fifo", "directory", "device link", "swapped"})
        QTest::newRow(kind) << kind;
}

// A FIFO, a directory or a link to /dev/zero in an archive's place (also one a path switches to
// between a look and an open): the unpack names it at once, never waits in the open or reads
// without end, and writes nothing.
void TestZip::noRegularArchiveIsNamedAndNeverWaitedOn()
{
    QFETCH(QString, kind);
    QTemporaryDir work;
    writeFile(work.filePath("source/x.xml"), "<X/>");
    QVERIFY(archiveDirectory(work.filePath("good.ovx"), work.filePath("source"), "c"));
    const QByteArray good = readFile(work.filePath("good.ovx"));
    QDir().mkpath(work.filePath("paths"));
    const QString target = work.filePath("target");
    QDir().mkpath(target);
    // The callback turns each unpack into a short verdict: a null string for success, "refused"
    // for exactly the expected message, and otherwise the error itself, so that the comparison
    // below prints it. The file name is made from the kind, for example device-link.ovx.
    const NonRegularFiles::Probe probe = NonRegularFiles::probe(
        kind, work.filePath("paths"), QString(kind).replace(' ', '-') + ".ovx", good,
        [&](const QString& path) {
            QString error;
            if (unarchiveFile(path, target, &error))
                return QString();
            return error == QString("%1 can't be opened: it is not a regular file").arg(path)
                       ? QString("refused")
                       : error;
        });
    QVERIFY(probe.ready);
    QVERIFY2(!probe.waited, "an unpack was held in the open of the FIFO until it was let go");
    for (const QString& refusal : probe.refusals)
        QCOMPARE(refusal, QString("refused"));
    // A swapped path is tried while it changes, so both outcomes must have been seen; with only
    // one, the test would have missed the switch. The target isn't compared there, since the
    // successful unpacks write to it. The other kinds are refused exactly once and leave the
    // target empty.
    if (kind == "swapped") {
        QVERIFY(probe.opened > 0);
        QVERIFY(!probe.refusals.isEmpty());
    } else {
        QCOMPARE(probe.refusals.size(), 1);
        QCOMPARE(treeOf(target), QStringList());
    }
}

// A link in the packed directory to /dev/zero: the pack names it as no regular file at once instead
// of reading without end (run in a child process, which is stopped after 10 s), and the old archive
// stays.
void TestZip::deviceInThePackedDirectoryIsNamed()
{
    QTemporaryDir work;
    const QString directory = work.filePath("project");
    writeFile(directory + "/a.xml", "<A/>");
    const QString archive = work.filePath("project.ovx");
    QVERIFY(archiveDirectory(archive, directory, "c"));
    const QByteArray before = readFile(archive);
    // Made only after the first pack, which needs a directory of plain files to give the old
    // archive that is compared at the end.
    const QString device = NonRegularFiles::make("device link", directory, "zero.xml");
    QVERIFY(!device.isEmpty());
    // The optional stays empty when the time runs out. A pack that succeeds gives "packed", which
    // then fails the comparison with the expected message.
    const std::optional<QByteArray> error = NonRegularFiles::returnedWithin(10000, [&] {
        QString text;
        return archiveDirectory(archive, directory, "c", &text) ? QByteArray("packed") : text.toUtf8();
    });
    QVERIFY2(error, "the pack did not return within 10 s");
    QCOMPARE(QString::fromUtf8(*error),
             QString("write error: %1 can't be read: it is not a regular file").arg(device));
    QCOMPARE(readFile(archive), before);
}

// A link in the packed directory that names a FIFO by turns: the pack names it as no regular file
// at once instead of waiting in the open.
void TestZip::swappedFileIsNeverWaitedOnWhilePacking()
{
    QTemporaryDir work;
    const QString directory = work.filePath("project");
    writeFile(directory + "/a.xml", "<A/>");
    const QString archive = work.filePath("project.ovx");
    // The probed link lies inside the packed directory, while the archive is written beside that
    // directory and so is not packed into itself. The callback ignores the link's path when
    // packing and uses it only to recognise the message.
    const NonRegularFiles::Probe probe =
        NonRegularFiles::probe("swapped", directory, "swapped.xml", "<B/>", [&](const QString& path) {
            QString error;
            if (archiveDirectory(archive, directory, "c", &error))
                return QString();
            // Only the switching name may be refused, or the link the swap renames over it, which
            // names the same FIFO or is gone by the time it is read.
            const QString name = QString("write error: %1").arg(path);
            if (error == name + " can't be read: it is not a regular file" ||
                error == name + ".next can't be read: it is not a regular file" ||
                error == name + ".next can't be read: No such file or directory")
                return QString("refused");
            return error;
        });
    QVERIFY(probe.ready);
    QVERIFY2(!probe.waited, "a pack was held in the open of the FIFO until it was let go");
    for (const QString& refusal : probe.refusals)
        QCOMPARE(refusal, QString("refused"));
    // Without one refusal at least, the FIFO was never met and the test would have proved nothing.
    QVERIFY(!probe.refusals.isEmpty());
}

// kind of archive, whether it unpacks, a part of the message, and what lands
// in the target when it unpacks.
void TestZip::hostileArchives_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("unpacks");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("tree");

    const QStringList none;
    QTest::newRow("../evil") << "dotdot" << false << "climbs out" << none;
    QTest::newRow("OrviNetData/../../evil") << "nested dotdot" << false << "climbs out" << none;
    QTest::newRow("/abs") << "absolute" << false << "absolute path" << none;
    QTest::newRow("a\\b") << "backslash" << false << "backslash" << none;
    QTest::newRow("C:x") << "drive letter" << false << "drive letter" << none;
    // The one row that unpacks: a directory entry is legitimate. Its tree is listed in sorted
    // order, parents first, as treeOf returns it.
    QTest::newRow("dir/") << "directory entry" << true << QString()
                          << QStringList{"OrviNetData", "OrviNetData/dir", "OrviNetData/dir/f.xml"};
    QTest::newRow("declares less than it holds")
        << "size lies small" << false << "more than the 10 bytes" << none;
    QTest::newRow("declares more than it holds") << "size lies big" << false << "not the 100000" << none;
    QTest::newRow("damaged data") << "bad crc" << false << "couldn't be read" << none;
    QTest::newRow("wrong CRC") << "wrong crc" << false << "CRC" << none;
    // 1073741824 is 1024 * 1024 * 1024, that is 1 GiB.
    QTest::newRow("zip bomb over the cap") << "bomb" << false << "more than 1073741824 bytes" << none;
    QTest::newRow("100001 entries") << "too many entries" << false << "100001 entries" << none;
    QTest::newRow("truncated end record")
        << "truncated end record" << false << "damaged or truncated" << none;
    QTest::newRow("truncated half") << "truncated half" << false << "not a zip archive" << none;
    QTest::newRow("overlong comment length")
        << "overlong comment length" << false << "damaged or truncated" << none;
    QTest::newRow("not a zip") << "not a zip" << false << "not a zip archive" << none;
    QTest::newRow("empty file") << "empty file" << false << "not a zip archive" << none;
}

void TestZip::hostileArchives()
{
    QFETCH(QString, kind);
    QFETCH(bool, unpacks);
    QFETCH(QString, message);
    QFETCH(QStringList, tree);

    // This is where a climbing name would land: both staging/../evil and
    // staging/OrviNetData/../../evil come out as evil in outer, beside staging, and the tree
    // comparison below would find it.
    QTemporaryDir outer; // the staging directory is one level inside it
    const QString archive = m_archives.filePath(kind + ".zip");
    const QString staging = outer.filePath("staging");
    QVERIFY(QDir().mkpath(staging));
    QString error;

    const bool ok = unarchiveFile(archive, staging, &error);
    QCOMPARE(ok, unpacks);
    if (!unpacks) {
        // The message must name the archive as well as the reason.
        QVERIFY2(error.contains(archive), qPrintable(error));
        QVERIFY2(error.contains(message), qPrintable(error));
    }
    // Nothing outside the staging directory, and a refused listing writes
    // nothing at all.
    QCOMPARE(
        treeOf(outer.path()), QStringList{"staging"} + [&] {
            QStringList inside;
            for (const QString& entry : tree)
                inside << "staging/" + entry;
            return inside;
        }());
    QCOMPARE(treeOf(m_absoluteTarget.path()), QStringList());
}

// Two ways for a save to fail: the parent directory doesn't exist, or the archive's name is
// already taken by a directory.
void TestZip::failedSaveKeepsOldArchive_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("missing directory") << "no/such/dir/p.ovx";
    QTest::newRow("target is a directory") << "adir";
}

void TestZip::failedSaveKeepsOldArchive()
{
    QFETCH(QString, target);
    QTemporaryDir work;
    writeFile(work.filePath("src/x.xml"), "x");
    QVERIFY(QDir(work.path()).mkdir("adir"));
    QString error;
    QVERIFY(!archiveDirectory(work.filePath(target), work.filePath("src"), QString(), &error));
    QVERIFY2(error.contains(work.filePath(target)), qPrintable(error));
    // Holds for a path that doesn't exist and for one that is a directory, so it suits both rows.
    QVERIFY(!QFileInfo(work.filePath(target)).isFile());
}

// Two dots count only as a whole path component, so a..b.xml passes and a final /.. does not. A
// colon counts as a drive letter when it is the second character, as in c:/x, but not at index 13
// as in OrviNetData/a:b.
void TestZip::safeEntryNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "OrviNetData/a.xml" << true;
    QTest::newRow("dots inside a name") << "OrviNetData/a..b.xml" << true;
    QTest::newRow("directory") << "OrviNetData/dir/" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dotdot at the end") << "OrviNetData/.." << false;
    QTest::newRow("dotdot alone") << ".." << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("backslash") << "OrviNetData\\..\\x" << false;
    QTest::newRow("lower drive letter") << "c:/x" << false;
    QTest::newRow("colon later is fine") << "OrviNetData/a:b" << true;
}

void TestZip::safeEntryNames()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QString reason;
    QCOMPARE(ZipArchive::isSafeEntryName(name, &reason), safe);
    // A reason is given exactly when the name is refused.
    QCOMPARE(reason.isEmpty(), safe);
}

// Every cut-off length and a few hundred flipped bytes of a real archive:
// each either unpacks or fails with a message, never crashes, and never
// writes outside its target.
void TestZip::truncationsAndFlippedBytesNeverCrash()
{
    QTemporaryDir work;
    writeFile(work.filePath("src/networkdata.xml"),
              QByteArray("<NetworkData>") + QByteArray(300, 'a') + "</NetworkData>");
    writeFile(work.filePath("src/sub/rdmschedule.xml"), "<RdmSchedule/>");
    const QString archive = work.filePath("p.ovx");
    QVERIFY(archiveDirectory(archive, work.filePath("src"), "This is a OrviNetMonitor project archieve"));
    const QByteArray image = readFile(archive);

    QTemporaryDir outer;
    const QString mutated = outer.filePath("mutated.ovx");
    const QString staging = outer.filePath("staging");
    QVERIFY(QDir().mkpath(staging));
    // Writes the bytes over the previous attempt and closes the file before unpacking, so that
    // they are all on disk. Success is accepted as well, since a change may hit a byte that
    // doesn't matter; a failure has to name the archive. The checks return only from the lambda,
    // so the loops run on after a failed one.
    auto attempt = [&](const QByteArray& bytes) {
        QFile file(mutated);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        QString error;
        if (!unarchiveFile(mutated, staging, &error))
            QVERIFY2(error.contains(mutated), qPrintable(error));
    };
    // From the empty file up to one byte short of the whole image.
    for (int length = 0; length < image.size(); ++length)
        attempt(image.left(length));
    QRandomGenerator generator(42);
    for (int i = 0; i < 400; ++i) {
        QByteArray bytes = image;
        // Between 1 and 4 bytes per round, since bounded(4) gives 0 to 3. Each gets a random
        // value, which may happen to be the old one. The fixed seed makes a failing round
        // repeatable.
        const int flips = 1 + generator.bounded(4);
        for (int f = 0; f < flips; ++f)
            bytes[generator.bounded(bytes.size())] = char(generator.bounded(256));
        attempt(bytes);
    }
    // Anything written one level above staging would appear as a third name. The parentheses
    // around the list keep the macro from splitting it at its comma.
    QCOMPARE(QDir(outer.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{"mutated.ovx", "staging"}));
}

// Needs no display, as it sets up a QCoreApplication. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestZip)
#include "tst_zip.moc"
