// The fixture description reader, the type parser and the fixture records: cursors and
// defaults, Patch values, byte indexes and resolutions, enumerations, and hostile files.
#include "ChannelItem.h"
#include "LampDevice.h"
#include "LampType.h"
#include "LampTypeParser.h"
#include "LampXmlReader.h"

#include "DebugLog.h"
#include "TestLampLibrary.h"

#include <QTemporaryDir>
#include <QtTest>

using Table = QHash<QString, int>;

namespace {
// The enumerations of the test library.
const QHash<QString, int>& categories()
{
    // These tables belong to the test library and not to the reader, so a new category or name
    // there changes what the parser tests accept. The tests below rely on "Intensity" and "Dimmer"
    // both standing at 0.
    return TestLampLibrary::expectedCategories();
}
const QHash<QString, int>& names()
{
    return TestLampLibrary::expectedChannelNames();
}

QByteArray description(const QByteArray& channels, const QByteArray& align = "Align=\"4\"")
{
    return "<?xml version=\"1.0\"?>\n<DeviceDescription>\n"
           " <ManufacturerInfo Manufacturer=\"Acme\" Model=\"Probe\"/>\n"
           " <ChannelDefinition " +
           align + ">\n" + channels + " </ChannelDefinition>\n</DeviceDescription>\n";
}

// One channel element with the given attributes (a null text leaves one out).
QByteArray channel(const QString& channelNo, const QString& byteNo, const QString& bitRes,
                   const QByteArray& rest = "Category=\"Intensity\" Name=\"Dimmer\" Semantic=\"Dim\"")
{
    QByteArray text = "  <Channel";
    // The test is for null, not for empty: QString() leaves the attribute out, while "" would
    // still write it with an empty value.
    if (!channelNo.isNull())
        text += " ChannelNo=\"" + channelNo.toUtf8() + "\"";
    if (!byteNo.isNull())
        text += " ByteNo=\"" + byteNo.toUtf8() + "\"";
    if (!bitRes.isNull())
        text += " BitRes=\"" + bitRes.toUtf8() + "\"";
    return text + " " + rest + "/>\n";
}
} // namespace

// Qt Test runs the private slots in their declared order and calls a slot with a matching _data()
// slot once for each row. A test writes a small file, loads it into a LampXmlReader and checks the
// getters directly, or passes the reader to parseLampType() and checks the LampType that was
// filled. Expected values live in the _data() slots, so a new case is normally a new row.
class TestLampXmlReader : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the files of the one before.
    void init();

    void subDevicePatch_data();
    void subDevicePatch();
    void byteIndexAndResolution_data();
    void byteIndexAndResolution();
    void channelGettersAndDefaults();
    void itemValidation_data();
    void itemValidation();
    void enumerations_data();
    void enumerations();
    void emptyTablesRefuseEveryDescription();

    void sameFileIsReadOnceAndCursorsRestart();
    void cursorOfAnotherKind();
    void listsAndMainDevice();
    void unusableFiles_data();
    void unusableFiles();

    void recordEdgeCases();
    void testLibraryTypes();

private:
    // Returns the full path inside the current temporary directory, or a null string when the file
    // could not be written.
    QString writeFile(const QString& name, const QByteArray& content);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestLampXmlReader::init()
{
    // Assigning a new directory destroys the old one, which removes its files. The "missing" row
    // of unusableFiles() needs this: the rows before it wrote a main.xml under the same name.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestLampXmlReader::writeFile(const QString& name, const QByteArray& content)
{
    const QString path = m_dir->filePath(name);
    if (!TestLampLibrary::writeFile(path, content))
        return QString();
    return path;
}

// One attribute feeds three getters with different rules, so each row states the three results on
// its own. The number accepts "true" and "True", while the two flags also accept "TRUE".
void TestLampXmlReader::subDevicePatch_data()
{
    QTest::addColumn<QString>("patch");
    QTest::addColumn<int>("patchValue");
    QTest::addColumn<bool>("patched");
    QTest::addColumn<bool>("startsGroup");

    QTest::newRow("1") << "1" << 1 << false << true;
    QTest::newRow("true") << "true" << 1 << true << true;
    QTest::newRow("True") << "True" << 1 << true << true;
    // Here the number is 0 although both flags hold, so neither flag can be derived from the
    // number.
    QTest::newRow("TRUE") << "TRUE" << 0 << true << true;
    // The number comes out as 1, not 2: it tells whether there is a patch and does not carry the
    // written value.
    QTest::newRow("2") << "2" << 1 << false << true;
    QTest::newRow("0") << "0" << 0 << false << false;
    QTest::newRow("yes") << "yes" << 0 << false << false;
    // A null text leaves the attribute out, and the results equal those for a written "0".
    QTest::newRow("absent") << QString() << 0 << false << false;
}

void TestLampXmlReader::subDevicePatch()
{
    QFETCH(QString, patch);
    QFETCH(int, patchValue);
    QFETCH(bool, patched);
    QFETCH(bool, startsGroup);

    // Null stands for an absent attribute; the leading blank separates Patch from XmlFile in the
    // element.
    const QByteArray attribute = patch.isNull() ? QByteArray() : " Patch=\"" + patch.toUtf8() + "\"";
    const QString path = writeFile("main.xml", "<MainDevice Name=\"Bar\"><SubDevice Name=\"Left\" "
                                               "XmlFile=\"left.xml\"" +
                                                   attribute + "/></MainDevice>");
    LampXmlReader reader;
    QCOMPARE(reader.load(path), LampXmlKind::MainDevice);
    // Before the cursor stands on a sub-device nothing fits.
    QCOMPARE(reader.subDevicePatch(), -1);
    QVERIFY(!reader.isSubDevicePatched());
    QVERIFY(!reader.subDeviceStartsGroup());
    // The cursor returns the index of the element it moved to, counted from 0, and -1 at the end.
    // The getters then answer for that element.
    QCOMPARE(reader.nextSubDevice(), 0);
    QCOMPARE(reader.subDeviceName(), QString("Left"));
    QCOMPARE(reader.subDeviceXmlFile(), QString("left.xml"));
    QCOMPARE(reader.subDevicePatch(), patchValue);
    QCOMPARE(reader.isSubDevicePatched(), patched);
    QCOMPARE(reader.subDeviceStartsGroup(), startsGroup);
    QCOMPARE(reader.nextSubDevice(), -1);
    // Past the end the value is -1 again, as before the first step. A 0 would mean that the cursor
    // stands on a sub-device without a patch.
    QCOMPARE(reader.subDevicePatch(), -1);
}

// In the rows that parse, the resolution is the number of bytes minus one, and the byte index is 2
// - resolution + ByteNo. So 16 bits with ByteNo 0 gives 2 - 1 + 0 = 1, with ByteNo 1 it gives 2,
// and 24 bits with ByteNo 0 gives 0. The last byte of a value therefore lands on index 2 whatever
// the width.
void TestLampXmlReader::byteIndexAndResolution_data()
{
    QTest::addColumn<QString>("channelNo");
    QTest::addColumn<QString>("byteNo");
    QTest::addColumn<QString>("bitRes");
    QTest::addColumn<QString>("failure"); // empty: parses
    QTest::addColumn<QString>("cause");   // the operator's words for the failure
    QTest::addColumn<int>("byteIndex");
    QTest::addColumn<int>("resolution");

    const QString none;
    // With both attributes absent the reader answers ByteNo "0" and BitRes "8", which gives
    // resolution 0 and byte index 2 - 0 + 0 = 2.
    QTest::newRow("absent/absent") << "1" << none << none << QString() << QString() << 2 << 0;
    QTest::newRow("0/16") << "1"
                          << "0"
                          << "16" << QString() << QString() << 1 << 1;
    QTest::newRow("1/16") << "1"
                          << "1"
                          << "16" << QString() << QString() << 2 << 1;
    QTest::newRow("0/24") << "1"
                          << "0"
                          << "24" << QString() << QString() << 0 << 2;
    // 512 is the highest channel number accepted; the row with 513 below is the first one refused
    // on that side.
    QTest::newRow("512") << "512" << none << none << QString() << QString() << 2 << 0;
    // ByteNo 1 is a number from 0 to 2 and passes that first test, but 8 bits have a single byte,
    // so the check against the resolution refuses it with another message than "x" or "-1" gets.
    // The -1 results of the failing rows are never compared.
    QTest::newRow("1/8") << "1"
                         << "1"
                         << "8"
                         << "Invalid bytNo / resolution: "
                         << "ByteNo \"1\" at line 5 is outside 0 to 0 for BitRes \"8\"" << -1 << -1;
    QTest::newRow("2/16") << "1"
                          << "2"
                          << "16"
                          << "Invalid bytNo / resolution: "
                          << "ByteNo \"2\" at line 5 is outside 0 to 1 for BitRes \"16\"" << -1 << -1;
    QTest::newRow("0/12") << "1"
                          << "0"
                          << "12"
                          << "Invalid channel resolution: "
                          << "BitRes \"12\" at line 5 is not 8, 16 or 24" << -1 << -1;
    QTest::newRow("x/8") << "1"
                         << "x"
                         << "8"
                         << "Invalid byteNo"
                         << "ByteNo \"x\" at line 5 is not a number from 0 to 2" << -1 << -1;
    QTest::newRow("-1/8") << "1"
                          << "-1"
                          << "8"
                          << "Invalid byteNo"
                          << "ByteNo \"-1\" at line 5 is not a number from 0 to 2" << -1 << -1;
    // The log text is the same for the four bad channel numbers, but the cause given to the
    // operator tells an absent number from one that is out of range or not a number.
    QTest::newRow("ChannelNo absent") << none << none << none << "Invalid channel numbr"
                                      << "the Channel at line 5 gives no ChannelNo" << -1 << -1;
    QTest::newRow("ChannelNo 0") << "0" << none << none << "Invalid channel numbr"
                                 << "ChannelNo \"0\" at line 5 is outside 1 to 512" << -1 << -1;
    QTest::newRow("ChannelNo 513") << "513" << none << none << "Invalid channel numbr"
                                   << "ChannelNo \"513\" at line 5 is outside 1 to 512" << -1 << -1;
    QTest::newRow("ChannelNo x") << "x" << none << none << "Invalid channel numbr"
                                 << "ChannelNo \"x\" at line 5 is outside 1 to 512" << -1 << -1;
}

void TestLampXmlReader::byteIndexAndResolution()
{
    QFETCH(QString, channelNo);
    QFETCH(QString, byteNo);
    QFETCH(QString, bitRes);
    QFETCH(QString, failure);
    QFETCH(QString, cause);
    QFETCH(int, byteIndex);
    QFETCH(int, resolution);

    const QString path = writeFile("probe.xml", description(channel(channelNo, byteNo, bitRes)));
    LampXmlReader reader;
    QCOMPARE(reader.load(path), LampXmlKind::DeviceDescription);
    LampType type(categories(), names());
    // The log has to exist before the parse, since the check below looks for messages written
    // during it.
    DebugLog log;
    QString said;
    // parseLampType() returns true when it fails. The cause goes to the optional last argument and
    // stays empty on success, which the comparison of said relies on.
    const bool failed = parseLampType(type, reader, &said);
    QCOMPARE(failed, !failure.isEmpty());
    QCOMPARE(said, cause);
    if (failed) {
        QVERIFY2(log.contains(failure), qPrintable(log.all().join('\n')));
        // A refused description leaves nothing further to compare: the columns for byte index and
        // resolution hold placeholders in these rows.
        return;
    }
    // The type's name comes from the Model attribute of ManufacturerInfo, not from the file name.
    QCOMPARE(type.name(), QString("Probe"));
    QCOMPARE(type.manufacturer(), QString("Acme"));
    QCOMPARE(type.alignment(), 4);
    QCOMPARE(int(type.channelItems().size()), 1);
    const ChannelItem* item = type.channelItem(0);
    QVERIFY(item);
    QCOMPARE(int(item->dmxChannels().size()), 1);
    // The lookup goes by byte index, not by position in the item, and gives null for an index
    // without a channel. This check therefore has to come before the pointer is used.
    QVERIFY(item->dmxChannel(quint32(byteIndex)));
    QCOMPARE(item->dmxChannel(quint32(byteIndex))->channelNo, channelNo.toInt());
    QCOMPARE(item->resolution(), resolution);
    // The element gives no MasterChannelNo, so the channel counts as its own master; in the "512"
    // row that is 512.
    QCOMPARE(item->masterChannel(), qint16(channelNo.toInt()));
    QCOMPARE(item->name(), QString("Dimmer"));
    QCOMPARE(item->nameIndex(), 0);
    QCOMPARE(item->categoryIndex(), 0);
    QCOMPARE(item->semantic(), QString("Dim"));
    // The name of a single byte comes from Semantic, while name() of the whole item comes from
    // Name. The two texts differ here so that a mix-up shows.
    QCOMPARE(item->channelName(quint32(byteIndex)), QString("Dim"));
}

void TestLampXmlReader::channelGettersAndDefaults()
{
    // The first element sets the attributes and the second sets none, which shows that values do
    // not carry over from one step to the next. The empty align leaves Align out, so
    // channelAlign() answers -1.
    const QString path =
        writeFile("probe.xml",
                  description("  <Channel ChannelNo=\"7\" ByteNo=\"1\" BitRes=\"24\" MasterChannelNo=\"5\" "
                              "Category=\"Beam\" Name=\"Pan\" Semantic=\"S\" DefaultValue=\"12\" "
                              "HighlightValue=\"x\"/>\n  <Channel/>\n",
                              QByteArray()));
    LampXmlReader reader;
    QCOMPARE(reader.load(path), LampXmlKind::DeviceDescription);
    // Before the first step: the defaults.
    QCOMPARE(reader.channelNo(), -1);
    // The reader hands out ByteNo and BitRes as text with defaults of their own, and the parser
    // turns them into numbers. That is how it can quote a bad value such as "x" in its cause.
    QCOMPARE(reader.byteNo(), QString("0"));
    QCOMPARE(reader.bitRes(), QString("8"));
    QCOMPARE(reader.masterChannelNo(), -1);
    QCOMPARE(reader.defaultValue(), -1);
    QCOMPARE(reader.highlightValue(), -1);
    QCOMPARE(reader.channelAlign(), -1);
    QCOMPARE(reader.modelName(), QString("Probe"));
    QCOMPARE(reader.modelManufacturer(), QString("Acme"));

    QCOMPARE(reader.nextChannel(), 0);
    QCOMPARE(reader.channelNo(), 7);
    QCOMPARE(reader.byteNo(), QString("1"));
    QCOMPARE(reader.bitRes(), QString("24"));
    QCOMPARE(reader.masterChannelNo(), 5);
    QCOMPARE(reader.category(), QString("Beam"));
    QCOMPARE(reader.channelName(), QString("Pan"));
    QCOMPARE(reader.semantic(), QString("S"));
    QCOMPARE(reader.defaultValue(), 12);
    QCOMPARE(reader.highlightValue(), 0); // present, not an integer
    QCOMPARE(reader.nextChannel(), 1);
    QCOMPARE(reader.channelNo(), -1);
    QCOMPARE(reader.category(), QString());
    // Stepping past the end keeps answering -1 and does not start over at the first channel.
    QCOMPARE(reader.nextChannel(), -1);
    QCOMPARE(reader.nextChannel(), -1);
}

void TestLampXmlReader::itemValidation_data()
{
    QTest::addColumn<QByteArray>("channels");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("cause");

    QTest::newRow("same master and byte index")
        << channel("1", "0", "16", "Category=\"Position\" Name=\"Pan\"") +
               channel("2", "0", "16", "MasterChannelNo=\"1\"")
        << "Invalid channel description"
        << "the Channel at line 6 gives a byte of master channel 1 that another Channel gives already";
    // The braces pass null strings, so the channel takes the default byte and width, and the name
    // is the one thing left to refuse.
    QTest::newRow("unknown name") << channel("1", {}, {}, "Category=\"Intensity\" Name=\"Zoom\"")
                                  << "Invalid channel name: Zoom"
                                  << "Name \"Zoom\" at line 5 is not one of the library's channel names";
    QTest::newRow("unknown category")
        << channel("1", {}, {}, "Category=\"Smell\" Name=\"Dimmer\"") << "Invalid channel category: Smell"
        << "Category \"Smell\" at line 5 is not one of the library's categories";
}

void TestLampXmlReader::itemValidation()
{
    QFETCH(QByteArray, channels);
    QFETCH(QString, failure);
    QFETCH(QString, cause);

    LampXmlReader reader;
    QCOMPARE(reader.load(writeFile("probe.xml", description(channels))), LampXmlKind::DeviceDescription);
    LampType type(categories(), names());
    DebugLog log;
    QString said;
    QVERIFY(parseLampType(type, reader, &said));
    QVERIFY2(log.contains(failure), qPrintable(log.all().join('\n')));
    QCOMPARE(said, cause);
}

void TestLampXmlReader::enumerations_data()
{
    QTest::addColumn<QByteArray>("restriction");
    QTest::addColumn<int>("result");
    QTest::addColumn<Table>("expected");

    // The expected positions count the child nodes of the restriction from 0, comments included:
    // the comment is 0, A is 1 and B is 2. The next row has no comment, so A is 0, B is 1 and the
    // second A is 2, which replaces the 0.
    QTest::newRow("after a comment")
        << QByteArray("<xs:restriction base=\"xs:string\"><!-- c --><xs:enumeration value=\"A\"/>"
                      "<xs:enumeration value=\"B\"/></xs:restriction>")
        << 2 << Table{{"A", 1}, {"B", 2}};
    QTest::newRow("repeated value keeps the later position")
        << QByteArray("<xs:restriction base=\"xs:string\"><xs:enumeration value=\"A\"/>"
                      "<xs:enumeration value=\"B\"/><xs:enumeration value=\"A\"/></xs:restriction>")
        << 2 << Table{{"A", 2}, {"B", 1}};
    // An element standing before the restriction makes the read fail with -1, and the table stays
    // empty.
    QTest::newRow("another element first")
        << QByteArray("<xs:annotation/><xs:restriction base=\"xs:string\"><xs:enumeration "
                      "value=\"A\"/></xs:restriction>")
        << -1 << Table();
    QTest::newRow("another base")
        << QByteArray("<xs:restriction base=\"xs:int\"><xs:enumeration value=\"A\"/></xs:restriction>") << -1
        << Table();
}

void TestLampXmlReader::enumerations()
{
    QFETCH(QByteArray, restriction);
    QFETCH(int, result);
    // The alias Table is needed in this macro: the comma in QHash<QString, int> would be taken as
    // a separator between macro arguments.
    QFETCH(Table, expected);

    // A type named "Other" comes first with the value Z. If the lookup took the first simple type
    // instead of the one asked for by name, Z would turn up in the table.
    const QString path =
        writeFile("declarations.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                                      "<xs:simpleType name=\"Other\"><xs:restriction base=\"xs:string\">"
                                      "<xs:enumeration value=\"Z\"/></xs:restriction></xs:simpleType>"
                                      "<xs:simpleType name=\"Category\">" +
                                          restriction + "</xs:simpleType></xs:schema>");
    LampXmlReader reader;
    QCOMPARE(reader.load(path), LampXmlKind::XsSchema);
    QHash<QString, int> table;
    QCOMPARE(reader.readEnumeration("Category", &table), result);
    QCOMPARE(table, expected);
    // A null table gives -1 even for a name that exists.
    QCOMPARE(reader.readEnumeration("Category", nullptr), -1);
}

// Both descriptions come from the valid test library, so the empty tables are the reason for the
// refusal. The message looked for is the one about the category, although the names are unknown as
// well.
void TestLampXmlReader::emptyTablesRefuseEveryDescription()
{
    QTemporaryDir library;
    QVERIFY(TestLampLibrary::write(library.path()));
    const QHash<QString, int> empty;
    for (const char* part :
         {"/device_library/acme/mover/mover.xml", "/device_library/brightline/tribar/left.xml"}) {
        LampXmlReader reader;
        QCOMPARE(reader.load(library.path() + part), LampXmlKind::DeviceDescription);
        LampType type(empty, empty);
        DebugLog log;
        QVERIFY(parseLampType(type, reader));
        QVERIFY(log.contains("Invalid channel category: "));
    }
}

// Loading the path that is already held restarts the cursors but keeps the content read before.
// Whoever needs the changed content of a file must not count on loading the same path again in the
// same reader.
void TestLampXmlReader::sameFileIsReadOnceAndCursorsRestart()
{
    const QByteArray list = "<ManufacturerList><Manufacturer Name=\"A\" Location=\"a/\"/>"
                            "<Manufacturer Name=\"B\" Location=\"b/\"/></ManufacturerList>";
    const QString path = writeFile("list.xml", list);
    LampXmlReader reader;
    QCOMPARE(reader.load(path), LampXmlKind::ManufacturerList);
    QCOMPARE(reader.nextManufacturer(), 0);
    QCOMPARE(reader.nextManufacturer(), 1);
    QCOMPARE(reader.manufacturerName(), QString("B"));
    QCOMPARE(reader.manufacturerLocation(), QString("b/"));

    // Rewritten between the loads: the reader still holds the old content.
    QVERIFY(
        !writeFile("list.xml", "<ManufacturerList><Manufacturer Name=\"C\"/></ManufacturerList>").isEmpty());
    QCOMPARE(reader.load(path), LampXmlKind::ManufacturerList);
    QCOMPARE(reader.manufacturerName(), QString()); // cursor restarted
    QCOMPARE(reader.nextManufacturer(), 0);
    // "A" is the old content; "C" would show that the rewritten file had been read.
    QCOMPARE(reader.manufacturerName(), QString("A"));
    QCOMPARE(reader.nextManufacturer(), 1);
    QCOMPARE(reader.nextManufacturer(), -1);
    QCOMPARE(reader.nextManufacturer(), -1);
    QCOMPARE(reader.manufacturerName(), QString());

    // Another file is read.
    const QString other =
        writeFile("other.xml", "<ManufacturerList><Manufacturer Name=\"C\"/></ManufacturerList>");
    QCOMPARE(reader.load(other), LampXmlKind::ManufacturerList);
    QCOMPARE(reader.nextManufacturer(), 0);
    QCOMPARE(reader.manufacturerName(), QString("C"));
}

// The cursors and getters of another kind answer with their end or empty values instead of
// failing. The type cursor is read last: its first step still gives 0, so the foreign calls did
// not move it.
void TestLampXmlReader::cursorOfAnotherKind()
{
    LampXmlReader reader;
    QCOMPARE(reader.load(writeFile("list.xml",
                                   "<TypeList Name=\"Acme\"><Type Name=\"T\" Location=\"t/\"/></TypeList>")),
             LampXmlKind::TypeList);
    QCOMPARE(reader.nextManufacturer(), -1);
    QCOMPARE(reader.manufacturerName(), QString());
    QCOMPARE(reader.nextSubDevice(), -1);
    QCOMPARE(reader.nextChannel(), -1);
    QCOMPARE(reader.mainDeviceName(), QString());
    QCOMPARE(reader.channelAlign(), -1);
    QHash<QString, int> table;
    QCOMPARE(reader.readEnumeration("Category", &table), -1);
    QCOMPARE(reader.nextType(), 0);
    QCOMPARE(reader.typeName(), QString("T"));
    QCOMPARE(reader.typeLocation(), QString("t/"));
}

void TestLampXmlReader::listsAndMainDevice()
{
    QTemporaryDir library;
    QVERIFY(TestLampLibrary::write(library.path()));
    // One reader goes through files of five kinds in this test, so each load has to replace the
    // kind and the cursors of the one before.
    LampXmlReader reader;
    QCOMPARE(reader.load(library.filePath("device_library/list.xml")), LampXmlKind::ManufacturerList);
    QStringList manufacturers;
    // The cursor doubles as the loop condition: it starts before the first entry and gives -1 once
    // past the last.
    while (reader.nextManufacturer() != -1)
        manufacturers << reader.manufacturerName() + "@" + reader.manufacturerLocation();
    QCOMPARE(manufacturers, QStringList({"Acme@acme/", "Brightline@brightline/"}));
    QCOMPARE(reader.load(library.filePath("device_library/acme/main.xml")), LampXmlKind::Manufacturer);
    QCOMPARE(reader.load(TestLampLibrary::barMain(library.path())), LampXmlKind::MainDevice);
    QCOMPARE(reader.mainDeviceName(), QString("Tri Bar"));
    QStringList parts;
    while (reader.nextSubDevice() != -1)
        parts << reader.subDeviceName() + "@" + reader.subDeviceXmlFile();
    QCOMPARE(parts, QStringList({"Left@left.xml", "Middle@middle.xml", "Right@right.xml"}));
    QCOMPARE(reader.load(library.filePath("declarations.xsd")), LampXmlKind::XsSchema);
}

// The refused column separates two sorts of failure. Nesting 300 deep and declared entities are
// turned down although the XML is well formed, while a foreign root, broken XML or an absent file
// is simply no usable document.
void TestLampXmlReader::unusableFiles_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<bool>("refused");

    QTest::newRow("foreign root") << QByteArray("<Fixture Name=\"x\"/>") << false;
    QTest::newRow("not xml") << QByteArray("<MainDevice>") << false;
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("300 deep") << "<MainDevice>" + QByteArray("<SubDevice>").repeated(300) +
                                     QByteArray("</SubDevice>").repeated(300) + "</MainDevice>"
                              << true;
    QTest::newRow("entities") << QByteArray("<!DOCTYPE MainDevice [<!ENTITY a \"aaaa\">]><MainDevice "
                                            "Name=\"&a;\"/>")
                              << true;
}

void TestLampXmlReader::unusableFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, refused);

    const QString path = content.isNull() ? m_dir->filePath("main.xml") : writeFile("main.xml", content);
    // The earlier document has the name "G" and one sub-device. If a failed load kept any of it,
    // the name would not be empty and nextSubDevice() would give 0.
    LampXmlReader reader;
    // A good document first: a failed load empties the reader.
    QCOMPARE(reader.load(writeFile("good.xml", "<MainDevice Name=\"G\"><SubDevice/></MainDevice>")),
             LampXmlKind::MainDevice);
    QCOMPARE(reader.load(path), LampXmlKind::NoLampXml);
    QCOMPARE(reader.kind(), LampXmlKind::NoLampXml);
    QCOMPARE(reader.loadResult().isRefused(), refused);
    QCOMPARE(reader.mainDeviceName(), QString());
    QCOMPARE(reader.nextSubDevice(), -1);
    QCOMPARE(reader.subDevicePatch(), -1);
    QCOMPARE(reader.nextChannel(), -1);
    QCOMPARE(reader.channelNo(), -1);
    LampType type(categories(), names());
    // The parser reports failure for a reader that holds no document.
    QVERIFY(parseLampType(type, reader));
}

void TestLampXmlReader::recordEdgeCases()
{
    ChannelItem item(categories(), names());
    QVERIFY(item.addDmxChannel(2, 1, "Pan"));
    QCOMPARE(item.channelName(1), QString("Pan"));
    // An index without a channel gives a fixed text, not an empty string.
    QCOMPARE(item.channelName(2), QString("Invalid chnl"));
    {
        DebugLog log;
        // An occupied byte index is refused and the first entry stays, as the two checks after
        // this block confirm.
        QVERIFY(!item.addDmxChannel(3, 1, "Pan again"));
        QVERIFY(log.contains("dmx channel 3 already exist with byteNo: 1"));
    }
    QCOMPARE(item.channelName(1), QString("Pan"));
    QCOMPARE(item.dmxChannel(1)->channelNo, 2);

    QVERIFY(!item.defaultValue());
    // 0x1FF is wider than a byte. The expected value holds 0xFF in bits 8 to 15 and nothing above,
    // so the extra bit must not spill into the next byte. Setting one byte is enough to make the
    // value present.
    item.setDefaultByte(0x1FF, 1);
    QCOMPARE(item.defaultValue(), std::optional<quint32>(0x0000FF00));
    item.setDefaultByte(0x12, 0);
    // A later byte replaces the earlier one at its index: 0x34 takes the place of 0xFF, and
    // together with 0x12 at index 0 the value is 0x3412. Combining the bits would have left 0xFF.
    item.setDefaultByte(0x34, 1);
    QCOMPARE(item.defaultValue(), std::optional<quint32>(0x00003412));
    // Index 6 means a shift of 48 bits, which modulo 32 is 16, so the byte lands where index 2
    // would put it.
    item.setHighlightByte(0xAB, 2 + 4); // the shift is taken modulo 32 bits
    QCOMPARE(item.highlightValue(), std::optional<quint32>(0x00AB0000));

    LampType type(categories(), names());
    // The first argument decides the item: the calls with 1 share item 0, and the call with 3
    // opens item 1. The third argument is the byte index, and a second use of it within an item
    // gives null.
    QVERIFY(type.addChannel(1, 1, 1, "coarse"));
    {
        DebugLog log;
        QVERIFY(!type.addChannel(1, 2, 1, "again"));
        QVERIFY(log.contains("Unable to add dmx channel to existing channelItem"));
    }
    ChannelItem* const fine = type.addChannel(1, 2, 2, "fine");
    QCOMPARE(fine, type.channelItem(0));
    ChannelItem* const other = type.addChannel(3, 3, 2, "other");
    QCOMPARE(other, type.channelItem(1));
    QVERIFY(!type.channelItem(2));

    // The type is declared before the device tree, so it outlives the devices that point to it.
    // The last constructor argument is the patch flag.
    auto top = std::make_unique<LampDevice>(nullptr, &type, nullptr, false);
    top->setId(42);
    // addSubDevice() takes over the new device and returns a plain pointer to it, which is valid
    // as long as the tree is. Each device gets its parent when it is built, so the tree has to be
    // built from the top down.
    LampDevice* part = top->addSubDevice(1, std::make_unique<LampDevice>(nullptr, &type, top.get(), true));
    LampDevice* subPart = part->addSubDevice(1, std::make_unique<LampDevice>(nullptr, &type, part, false));
    // An id was set on the top device alone. The two devices below it get 42 by way of their
    // parents.
    QCOMPARE(subPart->rootId(), 42);
    QCOMPARE(part->rootId(), 42);
    QCOMPARE(top->rootId(), 42);
    QVERIFY(part->patchFlag());
    QVERIFY(!subPart->patchChannels());
}

void TestLampXmlReader::testLibraryTypes()
{
    QTemporaryDir library;
    QVERIFY(TestLampLibrary::write(library.path()));
    LampXmlReader reader;
    QCOMPARE(reader.load(library.filePath("device_library/acme/mover/mover.xml")),
             LampXmlKind::DeviceDescription);
    // Each parse gets a fresh LampType, so nothing from an earlier description can be left in it.
    LampType mover(categories(), names());
    QVERIFY(!parseLampType(mover, reader));
    QCOMPARE(mover.name(), QString("Mover"));
    QCOMPARE(int(mover.channelItems().size()), 3);
    const ChannelItem* pan = mover.channelItem(1);
    QCOMPARE(pan->name(), QString("Pan"));
    QCOMPARE(pan->categoryIndex(), categories().value("Position"));
    // Resolution 1 means two bytes. They sit at indexes 1 and 2, the coarse byte first, as the
    // formula for 16 bits gives.
    QCOMPARE(pan->resolution(), 1);
    QCOMPARE(pan->channelName(1), QString("Pan"));
    QCOMPARE(pan->channelName(2), QString("Pan fine"));
    const ChannelItem* dimmer = mover.channelItem(0);
    // A default of 0 is a value that was set and differs from no default at all. The highlight
    // 0xFF0000 is 0xFF at byte index 2, shifted by 16 bits.
    QCOMPARE(dimmer->defaultValue(), std::optional<quint32>(0));
    QCOMPARE(dimmer->highlightValue(), std::optional<quint32>(0xFF0000));

    QCOMPARE(reader.load(TestLampLibrary::barMain(library.path())), LampXmlKind::MainDevice);
    // A main device parses too, but yields its name and no channels. Its alignment is 0, whereas
    // the description read below gives -1.
    LampType bar(categories(), names());
    QVERIFY(!parseLampType(bar, reader));
    QCOMPARE(bar.name(), QString("Tri Bar"));
    QCOMPARE(bar.alignment(), 0);
    QVERIFY(bar.channelItems().empty());

    QCOMPARE(reader.load(library.filePath("device_library/brightline/tribar/right.xml")),
             LampXmlKind::DeviceDescription);
    LampType right(categories(), names());
    QVERIFY(!parseLampType(right, reader));
    QCOMPARE(right.alignment(), -1);
    QCOMPARE(right.highestChannelNo(), 3);
}

// This main sets up a QCoreApplication without a GUI, so the test runs without a display.
QTEST_GUILESS_MAIN(TestLampXmlReader)
#include "tst_lampxmlreader.moc"
