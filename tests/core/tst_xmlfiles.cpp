#include "NonRegularFiles.h"
#include "XmlFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

// The guarded XML reader: hostile, malformed and foreign files are refused or
// named before any document is built; the program's own files load.
class TestXmlFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void load_data();
    void load();
    void oversizedFileIsRefusedUnread();
    void checkedBytesAreNotCheckedAgain();
    void projectTotalIsCapped();
    void missingAndUnreadable();
    void noRegularFileIsNamedAndNeverWaitedOn_data();
    void noRegularFileIsNamedAndNeverWaitedOn();
    void saveChecksWhatIsOnDisk();

private:
    QString write(const QString& name, const QByteArray& bytes);
    QTemporaryDir m_dir;
};

namespace {

QByteArray nested(int depth, const QByteArray& prolog = QByteArray())
{
    QByteArray bytes = prolog;
    bytes.reserve(prolog.size() + depth * 7);
    for (int i = 0; i < depth; ++i)
        bytes += "<a>";
    for (int i = 0; i < depth; ++i)
        bytes += "</a>";
    return bytes;
}

// One big entity referenced many times: gigabytes once expanded.
QByteArray quadraticEntity()
{
    QByteArray bytes = "<?xml version=\"1.0\"?>\n<!DOCTYPE Generators [<!ENTITY big \"";
    bytes += QByteArray(100 * 1024, 'x');
    bytes += "\">]>\n<Generators>";
    for (int i = 0; i < 20000; ++i)
        bytes += "&big;";
    bytes += "</Generators>\n";
    return bytes;
}

QByteArray laughs(bool parameter)
{
    QByteArray bytes = "<?xml version=\"1.0\"?>\n<!DOCTYPE Generators [\n";
    if (parameter)
        bytes += "<!ENTITY % p0 \"lol\">\n<!ENTITY % p1 \"%p0;%p0;%p0;%p0;%p0;%p0;%p0;%p0;\">\n%p1;\n";
    bytes += "<!ENTITY l0 \"lol\">\n";
    for (int i = 1; i < 10; ++i) {
        bytes += QByteArray("<!ENTITY l") + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j)
            bytes += QByteArray("&l") + QByteArray::number(i - 1) + ";";
        bytes += "\">\n";
    }
    bytes += "]>\n<Generators>&l9;</Generators>\n";
    return bytes;
}

// One element with that many attributes (a1="1" a2="2" …).
QByteArray attributes(int count, const QByteArray& prolog = QByteArray())
{
    QByteArray bytes = prolog + "<Generators";
    for (int i = 0; i < count; ++i)
        bytes += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
    return bytes + "/>\n";
}

// Elements of 200 attributes each, one a line after the root's line.
QByteArray spreadAttributes(int elements, const QByteArray& prolog)
{
    QByteArray element = "<a";
    for (int i = 0; i < 200; ++i)
        element += " a" + QByteArray::number(i) + "=\"\"";
    element += "/>\n";
    return prolog + "<Generators>\n" + element.repeated(elements) + "</Generators>\n";
}

} // namespace

void TestXmlFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestXmlFiles::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

void TestXmlFiles::load_data()
{
    using Status = XmlFiles::LoadResult::Status;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("cause");

    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    QTest::newRow("own file")
        << declaration + "<Generators projectName=\"p\">\n <Generator name=\"a\"/>\n</Generators>\n"
        << int(Status::Loaded) << "";
    QTest::newRow("bare doctype as the savers write it")
        << declaration + "<!DOCTYPE ProfileMapData>\n<Generators/>\n"
        << int(Status::Loaded) << "";
    // The DOM reads without namespace processing: a prefix nobody declared
    // (as in a hand-edited library schema) is still a file it reads.
    QTest::newRow("undeclared namespace prefix")
        << declaration + "<Generators>\n <xs:element name=\"a\"/>\n</Generators>\n"
        << int(Status::Loaded) << "";
    QTest::newRow("256 deep") << nested(255, declaration + "<Generators>") + "</Generators>"
                              << int(Status::Loaded) << "";
    QTest::newRow("257 deep") << nested(256, declaration + "<Generators>") + "</Generators>"
                              << int(Status::Refused) << "cap of 256 levels";
    QTest::newRow("100000 deep") << nested(100000) << int(Status::Refused) << "cap of 256 levels";
    QTest::newRow("100000 deep, never closed")
        << QByteArray(declaration).append(QByteArray("<a>").repeated(100000)) << int(Status::Refused)
        << "cap of 256 levels";
    QTest::newRow("quadratic entity") << quadraticEntity() << int(Status::Refused) << "DTD internal subset";
    QTest::newRow("billion laughs") << laughs(false) << int(Status::Refused) << "DTD internal subset";
    // The stream reader does not expand parameter entities: not XML to it,
    // and so never handed to the DOM.
    QTest::newRow("parameter entities") << laughs(true) << int(Status::NotXml) << "Unexpected '%'";
    QTest::newRow("internal subset without entities")
        << declaration + "<!DOCTYPE Generators [<!ELEMENT Generators ANY>]>\n<Generators/>\n"
        << int(Status::Refused) << "DTD internal subset";
    QTest::newRow("undeclared entity") << declaration + "<Generators>&big;</Generators>\n"
                                       << int(Status::NotXml) << "line 2";
    QTest::newRow("truncated") << declaration + "<Generators>\n <Generator name=\"a\"/>\n <Gen"
                               << int(Status::NotXml) << "line 4, column 5";
    QTest::newRow("not XML") << QByteArray("PK\x03\x04 binary") << int(Status::NotXml) << "line 1, column";
    QTest::newRow("empty file") << QByteArray() << int(Status::NotXml) << "not well-formed XML";
    QTest::newRow("wrong root") << declaration + "<NetworkData/>\n"
                                << int(Status::WrongRoot)
                                << "its root element is \"NetworkData\", not \"Generators\"";
    // Qt's reader compares each attribute with every other one: 100,000 took
    // it 50 s. Refused before it sees the tag.
    QTest::newRow("256 attributes") << attributes(256, declaration) << int(Status::Loaded) << "";
    QTest::newRow("257 attributes") << attributes(257, declaration) << int(Status::Refused)
                                    << "cap of 256 attributes (line 2)";
    QTest::newRow("100000 attributes")
        << attributes(100000) << int(Status::Refused) << "cap of 256 attributes";
    QTest::newRow("UTF-16, 100000 attributes")
        << QTextCodec::codecForName("UTF-16")->fromUnicode(QString::fromLatin1(attributes(100000)))
        << int(Status::Refused) << "cap of 256 attributes";
    QTest::newRow("declared UTF-16LE without byte order mark")
        << QTextCodec::codecForName("UTF-16LE")
               ->fromUnicode(
                   QString::fromLatin1(attributes(1000, "<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>\n")))
        << int(Status::Refused) << "cap of 256 attributes";
    // Markup inside values, comments and CDATA sections is no attribute.
    QTest::newRow("= and > inside values, comments and CDATA")
        << declaration + "<Generators a=\"" + QByteArray("x=y>").repeated(1000) + "\" b='=\"='>\n<!-- " +
               attributes(1000) + " -->\n<![CDATA[" + attributes(1000) + "]]>\n</Generators>\n"
        << int(Status::Loaded) << "";
    QTest::newRow("start tag of 64 KB")
        << declaration + "<Generators a=\"" + QByteArray(64 * 1024 - 18, 'x') + "\"/>\n"
        << int(Status::Loaded) << "";
    QTest::newRow("start tag past 64 KB")
        << declaration + "<Generators a=\"" + QByteArray(64 * 1024, 'x') + "\"/>\n"
        << int(Status::Refused) << "cap of 65536 bytes (line 2)";
    QTest::newRow("start tag never closed") << declaration + "<Generators a=\"" + QByteArray(1024 * 1024, 'x')
                                            << int(Status::Refused) << "cap of 65536 bytes";
    // 63 MB of these peaked at 3.7 GB in the DOM.
    QTest::newRow("16 MB of elements") << "<a>" + QByteArray("<a/>").repeated(4 * 1024 * 1024) + "</a>"
                                       << int(Status::Refused) << "cap of 2000000 elements (line 1)";
    // Comments, processing instructions and CDATA sections cost the DOM as
    // much as elements: 92 KB of zipped comments took it to 2 GB.
    const QString otherNodes =
        "cap of 2000000 elements, comments, processing instructions and CDATA sections "
        "together (line 2)";
    QTest::newRow("2000000 comments")
        << declaration + "<Generators>" + QByteArray("<!---->").repeated(2000000) + "</Generators>\n"
        << int(Status::Refused) << otherNodes;
    QTest::newRow("2000000 processing instructions")
        << declaration + "<Generators>" + QByteArray("<?a?>").repeated(2000000) + "</Generators>\n"
        << int(Status::Refused) << otherNodes;
    QTest::newRow("2000000 CDATA sections")
        << declaration + "<Generators>" + QByteArray("<![CDATA[]]>").repeated(2000000) + "</Generators>\n"
        << int(Status::Refused) << otherNodes;
    QTest::newRow("1000000 elements and 1000000 comments")
        << declaration + "<Generators>" + QByteArray("<a/><!---->").repeated(1000000) + "</Generators>\n"
        << int(Status::Refused) << otherNodes;
    // The declaration is no node: a file of elements alone is still named so.
    QTest::newRow("16 MB of elements after the declaration")
        << declaration + "<a>" + QByteArray("<a/>").repeated(4 * 1024 * 1024) + "</a>" << int(Status::Refused)
        << "cap of 2000000 elements (line 2)";
    QTest::newRow("a few comments, instructions and CDATA sections")
        << declaration + "<?xml-stylesheet href=\"a\"?>\n<!-- saved -->\n<Generators><?keep it?>" +
               QByteArray("<!-- x --><![CDATA[ y ]]><Generator name=\"a\"/>").repeated(1000) +
               "</Generators>\n"
        << int(Status::Loaded) << "";
    // Each element under its own cap, 2,000,200 attributes in all: 312 KB of
    // such a project took 3.56 GB and 48 s. The first past the cap stands on
    // the line of the 10,001st element.
    QTest::newRow("attributes spread over 10001 elements")
        << spreadAttributes(10001, declaration) << int(Status::Refused)
        << "refused: it holds more than the cap of 2000000 attributes (line 10003)";
    QTest::newRow("UTF-16, 100000 deep")
        << QTextCodec::codecForName("UTF-16")->fromUnicode(QString::fromLatin1(nested(100000)))
        << int(Status::Refused) << "cap of 256 levels";
}

void TestXmlFiles::load()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(QString, cause);

    const QString path = write("generators.xml", bytes);
    QVERIFY(!path.isEmpty());
    QElapsedTimer timer;
    timer.start();
    QDomDocument document;
    const XmlFiles::LoadResult result = XmlFiles::load(path, "Generators", "LoadGeneratorData", document);
    QVERIFY2(int(result.status) == status, qPrintable(result.text()));
    QCOMPARE(bool(result), status == int(XmlFiles::LoadResult::Status::Loaded));
    QCOMPARE(result.path, path);
    QVERIFY2(result.cause.contains(cause), qPrintable(result.cause));
    QVERIFY2(result.text().startsWith(path), qPrintable(result.text()));
    QCOMPARE(result.isReportable(), !result);
    if (result)
        QCOMPARE(document.documentElement().tagName(), QString("Generators"));
    // Refused without expanding anything.
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
}

void TestXmlFiles::oversizedFileIsRefusedUnread()
{
    QFile file(m_dir.filePath("big.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("<Generators>"));
    // Sparse: the cap is checked before a byte is read.
    QVERIFY(file.resize(XmlFiles::maxFileSize + 1));
    file.close();
    QDomDocument document;
    const XmlFiles::LoadResult result = XmlFiles::read(file.fileName(), document);
    QVERIFY(result.isRefused());
    QVERIFY2(result.cause.contains("cap of 64 MB"), qPrintable(result.cause));
    QVERIFY(XmlFiles::check(file.fileName()).isRefused());
    QVERIFY(document.isNull());
}

// The project open checks its files before anything is cleared; the loaders
// then read the same bytes without a second check, but never bytes that
// changed in between.
void TestXmlFiles::checkedBytesAreNotCheckedAgain()
{
    const QByteArray good = attributes(200, "<?xml version=\"1.0\"?>\n");
    const QString path = write("checked.xml", good);
    QVERIFY(XmlFiles::check(path));
    QDomDocument document;
    QVERIFY(XmlFiles::load(path, "Generators", "x", document));
    QCOMPARE(document.documentElement().attributes().count(), 200);

    // Same size, other bytes after the check: an attribute twice.
    QVERIFY(XmlFiles::check(path));
    QByteArray hostile = good;
    hostile.replace(" a199=", " a198=");
    QCOMPARE(hostile.size(), good.size());
    QVERIFY(!write("checked.xml", hostile).isEmpty());
    QDomDocument second;
    const XmlFiles::LoadResult result = XmlFiles::load(path, "Generators", "x", second);
    QCOMPARE(result.status, XmlFiles::LoadResult::Status::NotXml);
    QVERIFY(second.isNull());

    // A result serves one read: the next one checks again.
    QVERIFY(!write("checked.xml", good).isEmpty());
    QVERIFY(XmlFiles::load(path, "Generators", "x", second));
}

void TestXmlFiles::projectTotalIsCapped()
{
    const QString own = write("own.xml", "<Generators/>\n");
    const QString hostile = write("hostile.xml", attributes(300));
    QCOMPARE(XmlFiles::checkAll({own, m_dir.filePath("none.xml")}).status,
             XmlFiles::LoadResult::Status::Loaded);
    const XmlFiles::LoadResult refused = XmlFiles::checkAll({own, hostile});
    QVERIFY(refused.isRefused());
    QCOMPARE(refused.path, hostile);

    // Three files of 50 MB (sparse): past the total before one is read.
    QStringList big;
    for (int i = 0; i < 3; ++i) {
        QFile file(m_dir.filePath(QString("big%1.xml").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(50 * 1024 * 1024));
        big << file.fileName();
    }
    QElapsedTimer timer;
    timer.start();
    const XmlFiles::LoadResult total = XmlFiles::checkAll(QStringList{own} + big);
    QVERIFY(total.isRefused());
    QCOMPARE(total.path, own);
    QVERIFY2(total.cause.contains("151 MB together, more than the cap of 128 MB"), qPrintable(total.cause));
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    for (const QString& path : big)
        QVERIFY(QFile::remove(path));
}

void TestXmlFiles::missingAndUnreadable()
{
    QDomDocument document;
    const XmlFiles::LoadResult missing = XmlFiles::load(m_dir.filePath("none.xml"), "A", "x", document);
    QCOMPARE(missing.status, XmlFiles::LoadResult::Status::Missing);
    QVERIFY(!missing.isReportable());

    const XmlFiles::LoadResult directory = XmlFiles::load(m_dir.path(), "A", "x", document);
    QCOMPARE(directory.status, XmlFiles::LoadResult::Status::Unreadable);
    QVERIFY(directory.isReportable());
}

void TestXmlFiles::noRegularFileIsNamedAndNeverWaitedOn_data()
{
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"fifo", "directory", "device link", "swapped"})
        QTest::newRow(kind) << kind;
}

// A FIFO, a directory or a link to /dev/zero in an XML file's place (also one that a path switches
// to between a look and an open): the read names it as no regular file at once, and never waits in
// the open or reads without end.
void TestXmlFiles::noRegularFileIsNamedAndNeverWaitedOn()
{
    QFETCH(QString, kind);
    const QString name = QStringLiteral("%1.xml").arg(kind).replace(' ', '-');
    const NonRegularFiles::Probe probe =
        NonRegularFiles::probe(kind, m_dir.path(), name, "<Generators/>\n", [](const QString& path) {
            QDomDocument document;
            const XmlFiles::LoadResult result = XmlFiles::load(path, "Generators", "x", document);
            if (result)
                return QString();
            return result.status == XmlFiles::LoadResult::Status::Unreadable && result.isReportable()
                       ? result.cause
                       : QStringLiteral("status %1: %2").arg(int(result.status)).arg(result.cause);
        });
    QVERIFY(probe.ready);
    QVERIFY2(!probe.waited, "a read was held in the open of the FIFO until it was let go");
    for (const QString& refusal : probe.refusals)
        QCOMPARE(refusal, QString("it is not a regular file"));
    if (kind == "swapped") {
        QVERIFY(probe.opened > 0);
        QVERIFY(!probe.refusals.isEmpty());
    } else {
        QCOMPARE(probe.refusals.size(), 1);
    }
}

void TestXmlFiles::saveChecksWhatIsOnDisk()
{
    QDomDocument document;
    XmlFiles::createRoot(document, "Generators", false);
    const QString path = m_dir.filePath("saved.xml");
    QVERIFY(XmlFiles::save(path, document));
    QVERIFY(XmlFiles::lastSaveError(path).isEmpty());
    QDomDocument back;
    QVERIFY(XmlFiles::load(path, "Generators", "x", back));

    // A directory where the file should be: the save fails and says why.
    const QString blocked = m_dir.filePath("blocked.xml");
    QVERIFY(QDir().mkdir(blocked));
    QVERIFY(!XmlFiles::save(blocked, document));
    QVERIFY(!XmlFiles::lastSaveError(blocked).isEmpty());
}

QTEST_GUILESS_MAIN(TestXmlFiles)
#include "tst_xmlfiles.moc"
