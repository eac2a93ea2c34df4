/*
 * Checks how the RDM catalogue is saved to and loaded from rdmcontainer.xml, and how a custom PID
 * file is merged into a catalogue. Tests either fill one RdmContainer, save it and read it back
 * through a second one, or write XML by hand and load that. Results are read through the
 * catalogue's getters, its signals, or the saved file parsed again as a DOM tree. Test files live
 * in a QTemporaryDir local to the test, so no files pass from one test to the next. The one piece
 * of global state is the OperatorWarning handler, which a test replaces for its own duration.
 */
#include "OperatorWarning.h"
#include "RdmContainer.h"
#include "RdmManCustomPid.h"
#include "RdmParamDescription.h"
#include "RdmSensorDefinition.h"
#include "RdmSlotInfo.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Manufacturer id with its top bit set: the key needs all 64 bits unsigned.
const quint64 highKey = 0xF7F7002B00000005ULL;
// The key packs manufacturer, model and software version from the top down: 0x7FF7, 0x002C and
// 0x00000006. The model cap test adds its loop index to this key, which changes only the software
// part.
const quint64 modelKey = 0x7FF7002C00000006ULL;

// The order matters as well as the names: the saved root's children are compared with this list
// position by position.
const QStringList sectionNames{
    "SensorDefinitions", "StatusMsgIds",      "SupParams",    "SupParamDescrs", "Models",   "Manufacturers",
    "SoftwareVerLabels", "DmxPersFootprints", "DimmerCurves", "LockStates",     "SlotInfo", "EndpointTiming"};

// Must return void, because QVERIFY leaves the function with a bare return when it fails. Existing
// content is replaced, since WriteOnly truncates.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened gives a null document. Its elements are null too, so a caller's
// comparison of names, attributes or counts fails instead of crashing.
QDomDocument readDocument(const QString& path)
{
    QFile file(path);
    QDomDocument document;
    if (file.open(QIODevice::ReadOnly))
        document.setContent(&file);
    return document;
}

// Collects the warning texts meant for the operator for as long as the object lives. The handler
// holds a pointer to this object, so the object must stay where it was built, and the destructor
// has to clear the handler before texts goes away.
struct WarningRecorder
{
    QStringList texts;
    WarningRecorder()
    {
        OperatorWarning::setHandler(
            [this](QWidget*, const QString&, const QString& text) { texts.append(text); });
    }
    ~WarningRecorder() { OperatorWarning::setHandler(nullptr); }
};
} // namespace

// Qt Test calls the private slots in the order declared here. A slot whose name ends in _data is
// no test itself: it fills the table of rows for the slot with the same name without the suffix,
// which then runs once for each row.
class TestRdmContainerFile : public QObject
{
    Q_OBJECT
private slots:
    void emptyCatalogueWritesTwelveEmptySections();
    void roundTrip();
    void lockStatesRoundTripByteIdentical();
    void personalityNamesOfUnknownTexts();
    void missingPdlIdsReadAsFixedLength();
    void wrongRootLoadsNothing();
    void statusIdsReplaceStandardOrFileUnderModel();
    void labelsMergeKeepingOldText();
    void writtenTextsStayReadable();
    void hostileFile_data();
    void hostileFile();
    void customFileLoadsOnlyParameterSections();
    void customFileSecondLoadAddsNoDuplicates();
    void customFileParametersReachTheCatalogueFile();
    void customFileProblemsAreShown_data();
    void customFileProblemsAreShown();
    void manySupportedParametersLoadInLinearTime_data();
    void manySupportedParametersLoadInLinearTime();
    void modelsBeyondTheCapAreNotLoaded();
};

void TestRdmContainerFile::emptyCatalogueWritesTwelveEmptySections()
{
    // The directory and its content are removed when this object goes out of scope, so it has to
    // be declared before whatever uses its path.
    QTemporaryDir dir;
    RdmContainer catalogue;
    QVERIFY(catalogue.saveRdmContainerData(dir.path()));
    // The raw bytes are needed because the XML declaration and the DOCTYPE are checked as exact
    // text. Reading inside a lambda closes the file before it is opened again for parsing.
    const QByteArray bytes = [&] {
        QFile file(dir.filePath("rdmcontainer.xml"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    QVERIFY(bytes.contains("<!DOCTYPE RdmContainerData>"));
    const QDomDocument document = readDocument(dir.filePath("rdmcontainer.xml"));
    const QDomElement root = document.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("RdmContainer"));
    QVERIFY(root.hasAttribute("projectName"));
    QStringList names;
    for (QDomElement section = root.firstChildElement(); !section.isNull();
         section = section.nextSiblingElement()) {
        names << section.tagName();
        // A section without entries is still written, as an element with no children, so the file
        // has the same twelve sections whatever the catalogue holds.
        QVERIFY(!section.hasChildNodes());
    }
    QCOMPARE(names, sectionNames);
}

// Fills at least one entry of each section and expects every value back. Most values are non-zero
// and differ from their neighbours, so a field that is lost or swapped with another shows up.
void TestRdmContainerFile::roundTrip()
{
    QTemporaryDir dir;
    {
        // This catalogue is destroyed at the end of the block. What the second one returns can
        // therefore only come from the file or from its own defaults.
        RdmContainer catalogue;
        catalogue.addManufacturer(highKey, "Maker");
        catalogue.addModel(highKey, "Dimmer");
        catalogue.addSoftwareVersionLabel(highKey, "v5");
        catalogue.addSupportedParam(highKey, 0x8001);
        // Bit 0x10000 on top of the PID makes a separate entry: 0x10000 | 0x8002 is 65536 + 32770
        // = 98306, the number looked up in the file at the end of this test.
        catalogue.addSupportedParam(highKey, 0x10000 | 0x8002);
        catalogue.addParamDescription(highKey, 0x8001);
        RdmParamDescription* description = catalogue.paramDescription(highKey, 0x8001);
        description->setPid(0x8001);
        description->setGetPdlSize(4);
        description->setSetReturnPdlSize(7);
        description->setVarSetPdlId(3);
        description->setVarGetPdlId(2);
        // Both limits need more than 16 bits, and the minimum needs its sign: -100000 lies below
        // -32768, and 2000000000 still fits a signed 32-bit value.
        description->setMin(-100000);
        description->setMax(2000000000);
        description->setDescr("Fan speed");
        catalogue.addParamDescription(highKey, 0x8003); // stays without fields
        // Two sensors on sub-device 2 get the indexes 0 and 1. Only index 1 is filled in below,
        // yet both must exist after loading, and index 2 must give null.
        catalogue.setSensorCount(highKey, 2, 2);
        RdmSensorDefinition* sensor = catalogue.sensorDefinition(highKey, 2, 1);
        sensor->setType(1);
        sensor->setRangeMin(-40);
        sensor->setNormalMax(85);
        sensor->setRecordedValueSupport(3);
        sensor->setDescription("Heat sink");
        catalogue.addPersonality(highKey, 1, 12, "12 channels");
        catalogue.addDimmerCurveDescription(highKey, 1, 2, "Square");
        // Only state 2 is described. The count read back is 3, because it covers states 0 to 2,
        // and state 0 reads as "Unlocked" although no text was added for it.
        catalogue.addLockStateDescription(highKey, 2, "Locked");
        auto* slot = new RdmSlotInfo(1, 0x0102);
        slot->setDescription("Pan fine");
        slot->setDefaultValue(128);
        // The slot offset 300 does not fit in 8 bits; cut to a byte it would come back as 44 and
        // the lookup below would find nothing.
        catalogue.addSlotInfo(highKey, 4, 1, 300, slot);
        catalogue.addEndpointTimingDescription(highKey, 3, 2, "Slow");
        catalogue.addEndpointTimingDescription(highKey, 5, 1, "Fast");
        catalogue.addStatusIdDescription(highKey, 0x8005, "Lamp hot");
        QVERIFY(catalogue.saveRdmContainerData(dir.path()));
    }
    RdmContainer catalogue;
    catalogue.loadRdmContainerData(dir.path());
    QCOMPARE(catalogue.manufacturerName(highKey), QStringLiteral("Maker"));
    QCOMPARE(catalogue.modelName(highKey), QStringLiteral("Dimmer"));
    QCOMPARE(catalogue.softwareVersionLabel(highKey), QStringLiteral("v5"));
    QVERIFY(catalogue.isParamSupported(highKey, 0x8001));
    QVERIFY(catalogue.isParamSupported(highKey, 0x10000 | 0x8002));
    // The entry with bit 0x10000 must not count as support for the plain PID 0x8002.
    QVERIFY(!catalogue.isParamSupported(highKey, 0x8002));
    const RdmParamDescription* description = catalogue.paramDescription(highKey, 0x8001);
    QVERIFY(description);
    QCOMPARE(description->pid(), quint16(0x8001));
    QCOMPARE(description->getPdl(), quint8(4));
    QCOMPARE(description->setReturnPdl(), quint8(7));
    QCOMPARE(description->varSetPdlId(), quint8(3));
    QCOMPARE(description->varGetPdlId(), quint8(2));
    QCOMPARE(description->min(), -100000);
    QCOMPARE(description->max(), 2000000000);
    QCOMPARE(description->descr(), QStringLiteral("Fan speed"));
    QVERIFY(catalogue.paramDescription(highKey, 0x8003));
    const RdmSensorDefinition* sensor = catalogue.sensorDefinition(highKey, 2, 1);
    QVERIFY(sensor);
    QVERIFY(catalogue.sensorDefinition(highKey, 2, 0));
    QVERIFY(!catalogue.sensorDefinition(highKey, 2, 2));
    QCOMPARE(sensor->type(), 1);
    QCOMPARE(sensor->rangeMin(), qint16(-40));
    QCOMPARE(sensor->normalMax(), qint16(85));
    QCOMPARE(sensor->recordedValueSupport(), quint8(3));
    QCOMPARE(sensor->description(), QStringLiteral("Heat sink"));
    QCOMPARE(catalogue.personalityDescription(highKey, 1), QStringLiteral("12 channels"));
    QCOMPARE(catalogue.personalityFootprint(highKey, 1), quint16(12));
    QCOMPARE(catalogue.dimmerCurveDescription(highKey, 1, 2), QStringLiteral("Square"));
    QCOMPARE(catalogue.lockStateDescriptionCount(highKey), quint8(3));
    QCOMPARE(catalogue.lockStateDescription(highKey, 0), QStringLiteral("Unlocked"));
    QCOMPARE(catalogue.lockStateDescription(highKey, 2), QStringLiteral("Locked"));
    const RdmSlotInfo* slot = catalogue.slotInfo(highKey, 4, 1, 300);
    QVERIFY(slot);
    QCOMPARE(slot->slotType(), 1);
    QCOMPARE(slot->slotLabelId(), 0x0102);
    QCOMPARE(slot->description(), QStringLiteral("Pan fine"));
    QCOMPARE(slot->defaultValue(), quint8(128));
    QCOMPARE(catalogue.endpointTimingDescription(highKey, 3, 2), QStringLiteral("Slow"));
    QCOMPARE(catalogue.endpointTimingDescription(highKey, 5, 1), QStringLiteral("Fast"));
    // Endpoint 3 has a text for setting 2 and endpoint 5 one for setting 1. The pair 3 and 1 was
    // never added, so it must give the fallback text and not one borrowed from the other endpoint.
    QCOMPARE(catalogue.endpointTimingDescription(highKey, 3, 1), QStringLiteral("Unknown timing"));
    QCOMPARE(catalogue.statusMessageText(highKey, 0x8005), QStringLiteral("Lamp hot"));

    // The key is written as the unsigned decimal number.
    const QDomElement root = readDocument(dir.filePath("rdmcontainer.xml")).documentElement();
    QCOMPARE(root.firstChildElement("Models").firstChildElement("Model").attribute("id"),
             QString::number(highKey));
    // The entry with the extra bit was added second, so it is the last child; its number keeps the
    // bit instead of being reduced to 32770.
    QCOMPARE(root.firstChildElement("SupParams").firstChildElement().lastChildElement().attribute("param"),
             QStringLiteral("98306"));
}

// Reading a file fills the lock states one after another: the texts read before stay, so the
// file written after an open and a save is the file that was opened.
void TestRdmContainerFile::lockStatesRoundTripByteIdentical()
{
    QTemporaryDir first;
    QTemporaryDir second;
    {
        RdmContainer catalogue;
        catalogue.addModel(highKey, "Dimmer");
        // The count given here leaves out state 0: setting 3 allows states 1 to 3, and the count
        // read back below is 4.
        QVERIFY(catalogue.setLockStateCount(highKey, 3));
        catalogue.addLockStateDescription(highKey, 1, "Start Address Locked");
        catalogue.addLockStateDescription(highKey, 2, "Fully Locked");
        catalogue.addLockStateDescription(highKey, 3, "Service");
        QVERIFY(catalogue.saveRdmContainerData(first.path()));
    }
    RdmContainer reopened;
    QVERIFY(reopened.loadRdmContainerData(first.path()));
    QCOMPARE(reopened.lockStateDescriptionCount(highKey), quint8(4));
    QCOMPARE(reopened.lockStateDescription(highKey, 1), QStringLiteral("Start Address Locked"));
    QCOMPARE(reopened.lockStateDescription(highKey, 2), QStringLiteral("Fully Locked"));
    // Saving the reopened catalogue into a second directory keeps the first file untouched for the
    // comparison.
    QVERIFY(reopened.saveRdmContainerData(second.path()));
    QFile written(first.filePath("rdmcontainer.xml"));
    QFile rewritten(second.filePath("rdmcontainer.xml"));
    QVERIFY(written.open(QIODevice::ReadOnly) && rewritten.open(QIODevice::ReadOnly));
    const QByteArray before = written.readAll();
    // Makes sure the texts are in the first file at all; two files that both lack them would also
    // be equal.
    QVERIFY(before.contains("Start Address Locked"));
    QCOMPARE(rewritten.readAll(), before);
}

// Two fallback texts are told apart. A personality without a name reads "Unknown mode" if its
// model has names for others, and "Unsupported" if the model has no names at all. The footprint is
// kept in both cases.
void TestRdmContainerFile::personalityNamesOfUnknownTexts()
{
    QTemporaryDir dir;
    {
        RdmContainer catalogue;
        catalogue.addPersonality(highKey, 1, 12, "12 channels");
        catalogue.addPersonality(highKey, 2, 16, QString()); // footprint only
        catalogue.addPersonality(modelKey, 1, 5, QString()); // model without names
        catalogue.saveRdmContainerData(dir.path());
    }
    RdmContainer catalogue;
    catalogue.loadRdmContainerData(dir.path());
    QCOMPARE(catalogue.personalityDescription(highKey, 2), QStringLiteral("Unknown mode"));
    QCOMPARE(catalogue.personalityFootprint(highKey, 2), quint16(16));
    QCOMPARE(catalogue.personalityDescription(modelKey, 1), QStringLiteral("Unsupported"));
    QCOMPARE(catalogue.personalityFootprint(modelKey, 1), quint16(5));
    // Stored as the names now: the model has names, personality 3 has none.
    QCOMPARE(catalogue.personalityDescription(modelKey, 3), QStringLiteral("Unknown mode"));
}

void TestRdmContainerFile::missingPdlIdsReadAsFixedLength()
{
    QTemporaryDir dir;
    // The description leaves out varSetPdlId and varGetPdlId, and its getPdl is not a number. All
    // three must read as 0 while the rest of the entry is kept. The id 32769 is 0x8001, the PID
    // asked for below.
    writeFile(dir.filePath("rdmcontainer.xml"),
              "<RdmContainer><SupParamDescrs><SupParamDescrList id=\"9\">"
              "<SupParamDescr paramId=\"32769\" pid=\"32769\" getPdl=\"x\" descr=\"A\"/>"
              "</SupParamDescrList></SupParamDescrs></RdmContainer>");
    RdmContainer catalogue;
    catalogue.loadRdmContainerData(dir.path());
    const RdmParamDescription* description = catalogue.paramDescription(9, 0x8001);
    QVERIFY(description);
    QCOMPARE(description->varSetPdlId(), quint8(0));
    QCOMPARE(description->varGetPdlId(), quint8(0));
    QCOMPARE(description->getPdl(), quint8(0));
    QCOMPARE(description->descr(), QStringLiteral("A"));
}

void TestRdmContainerFile::wrongRootLoadsNothing()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("rdmcontainer.xml"),
              "<NetworkData><Models><Model id=\"9\" name=\"X\"/></Models></NetworkData>");
    RdmContainer catalogue;
    // The expected message has to be announced before the call that logs it. Qt Test also fails
    // the test if the message never comes, so this line checks that the wrong root is reported.
    QTest::ignoreMessage(QtWarningMsg, "loadRdmContainerData: invalid root element: NetworkData");
    catalogue.loadRdmContainerData(dir.path());
    QCOMPARE(catalogue.modelName(9), QStringLiteral("Unknown"));
}

// Both ids stand under model 9 in the file, but they end up in different places. Id 5 replaces the
// standard text, so the unrelated model 1234 sees "Own text" too. Id 32769, or 0x8001, stays with
// model 9 and is not found for model 1234.
void TestRdmContainerFile::statusIdsReplaceStandardOrFileUnderModel()
{
    QTemporaryDir dir;
    writeFile(
        dir.filePath("rdmcontainer.xml"),
        "<RdmContainer><StatusMsgIds><StatusMsgIdList id=\"9\">"
        "<StatusMsgId statId=\"5\" descr=\"Own text\"/><StatusMsgId statId=\"32769\" descr=\"Model text\"/>"
        "</StatusMsgIdList></StatusMsgIds></RdmContainer>");
    RdmContainer catalogue;
    // The spy has to exist before the load, because it records only signals sent after it was
    // created. Each of the two ids must send one, whichever place it is stored in.
    QSignalSpy added(&catalogue, &RdmContainer::rdmMessageDescriptionAdded);
    catalogue.loadRdmContainerData(dir.path());
    QCOMPARE(added.count(), 2);
    QCOMPARE(catalogue.statusMessageText(1234, 5), QStringLiteral("Own text"));
    QCOMPARE(catalogue.statusMessageText(9, 0x8001), QStringLiteral("Model text"));
    QVERIFY(!catalogue.hasStatusIdDescription(1234, 0x8001));
}

// Loading into a catalogue that already has data adds to it. A name already held wins over the one
// in the file, names of new keys are taken over, and supported parameters are joined: 0x8001 from
// before and 32770, or 0x8002, from the file.
void TestRdmContainerFile::labelsMergeKeepingOldText()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("rdmcontainer.xml"),
              "<RdmContainer><Manufacturers><Manufacturer id=\"9\" name=\"From file\"/>"
              "<Manufacturer id=\"10\" name=\"New\"/></Manufacturers>"
              "<SupParams><SupParamsList id=\"9\"><SupParam param=\"32770\"/></SupParamsList></SupParams>"
              "</RdmContainer>");
    RdmContainer catalogue;
    catalogue.addManufacturer(9, "Held");
    catalogue.addSupportedParam(9, 0x8001);
    catalogue.loadRdmContainerData(dir.path());
    QCOMPARE(catalogue.manufacturerName(9), QStringLiteral("Held"));
    QCOMPARE(catalogue.manufacturerName(10), QStringLiteral("New"));
    QVERIFY(catalogue.isParamSupported(9, 0x8001));
    QVERIFY(catalogue.isParamSupported(9, 0x8002));
}

void TestRdmContainerFile::writtenTextsStayReadable()
{
    QTemporaryDir dir;
    {
        RdmContainer catalogue;
        // The literal is split after \x01 because a hex escape takes in every hex digit that
        // follows: "\x01B" would be the single character 0x1B. XML 1.0 does not allow 0x01, 0x1F,
        // 0xFFFE or a lone surrogate such as 0xD800, so these must be gone after loading, while
        // the tab is legal and stays.
        catalogue.addModel(9, QStringLiteral("A\x01"
                                             "B\x1f") +
                                  QChar(0xFFFE) + QChar(0xD800) + "C\tD");
        QVERIFY(catalogue.saveRdmContainerData(dir.path()));
    }
    RdmContainer catalogue;
    catalogue.loadRdmContainerData(dir.path());
    QCOMPARE(catalogue.modelName(9), QStringLiteral("ABC\tD"));
}

void TestRdmContainerFile::hostileFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QByteArray manyStates = "<RdmContainer><LockStates><LockStateDescrList id=\"9\">";
    for (int state = 0; state < 600; ++state)
        manyStates += "<LockStateDescr state=\"" + QByteArray::number(state) + "\" descr=\"s\"/>";
    // State 65535 comes after the run from 0 to 599; cut to 8 bits it would be 255.
    manyStates +=
        "<LockStateDescr state=\"65535\" descr=\"big\"/></LockStateDescrList></LockStates></RdmContainer>";
    QTest::newRow("lock states past 8 bits") << manyStates;
    QByteArray manySensors =
        "<RdmContainer><SensorDefinitions><SensDefList id=\"9\"><SubDevSensList subId=\"1\">";
    // The list ids run from 0 to 999, far past the index 255 that the test expects to be absent.
    for (int sensor = 0; sensor < 1000; ++sensor)
        manySensors += "<SensorDefinition listId=\"" + QByteArray::number(sensor) + "\" descr=\"s\"/>";
    manySensors += "</SubDevSensList></SensDefList></SensorDefinitions></RdmContainer>";
    QTest::newRow("a thousand sensors") << manySensors;
    // Covers text where a number is expected, a negative id, an empty id, a number too large for
    // 64 bits and a personality of 300, which does not fit in 8 bits.
    QTest::newRow("non-numbers") << QByteArray(
        "<RdmContainer><SlotInfo><SubDevList id=\"-5\"><PersList subDev=\"abc\"><SlotList pers=\"1e9\">"
        "<Slot offset=\"99999999999999999999\" type=\"x\"/></SlotList></PersList></SubDevList></SlotInfo>"
        "<DimmerCurves><DimCurveDescrList id=\"\"><DevPersDimCurveList persId=\"300\">"
        "<DimmerDescr "
        "curveId=\"-1\"/></DevPersDimCurveList></DimCurveDescrList></DimmerCurves></RdmContainer>");
    QTest::newRow("truncated") << QByteArray("<RdmContainer><Models><Model id=\"9\" name=\"X\"/><Mo");
    QTest::newRow("control character") << QByteArray("<RdmContainer><Models><Model id=\"9\" name=\"\x01\"/>");
    QTest::newRow("empty") << QByteArray();
}

void TestRdmContainerFile::hostileFile()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    writeFile(dir.filePath("rdmcontainer.xml"), content);
    RdmContainer catalogue;
    // The result is not checked, as the rows hold both well-formed and broken XML. What counts is
    // the state of the catalogue afterwards.
    catalogue.loadRdmContainerData(dir.path());
    QVERIFY(catalogue.lockStateDescriptionCount(9) <= 255);
    // Index 255 must be missing on sub-device 1 even for the row that lists a thousand sensors.
    QVERIFY(!catalogue.sensorDefinition(9, 1, 255));
    // The save goes over the hostile file itself, so the parse in the next line reads what the
    // catalogue wrote, whatever it had taken in.
    QVERIFY(catalogue.saveRdmContainerData(dir.path()));
    QVERIFY(!readDocument(dir.filePath("rdmcontainer.xml")).isNull());
}

void TestRdmContainerFile::customFileLoadsOnlyParameterSections()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("custom.xml");
    // The model name and the sensor use the same elements as a catalogue file, so they would be
    // loaded if this root were treated like RdmContainer. Under RdmManCustomPid only SupParams and
    // SupParamDescrs count.
    writeFile(path,
              "<RdmManCustomPid><Models><Model id=\"9\" name=\"X\"/></Models>"
              "<SupParams><SupParamsList id=\"9\"><SupParam param=\"32769\"/></SupParamsList></SupParams>"
              "<SensorDefinitions><SensDefList id=\"9\"><SubDevSensList subId=\"0\">"
              "<SensorDefinition listId=\"0\"/></SubDevSensList></SensDefList></SensorDefinitions>"
              "<SupParamDescrs><SupParamDescrList id=\"9\"><SupParamDescr paramId=\"32769\" pid=\"32769\" "
              "varSetPdlId=\"3\" descr=\"Fan\"/></SupParamDescrList></SupParamDescrs></RdmManCustomPid>");
    RdmContainer catalogue;
    QVERIFY(RdmManCustomPid::loadFile(path, catalogue));
    QVERIFY(catalogue.isParamSupported(9, 0x8001));
    QVERIFY(catalogue.paramDescription(9, 0x8001));
    QCOMPARE(catalogue.paramDescription(9, 0x8001)->varSetPdlId(), quint8(3));
    QCOMPARE(catalogue.paramDescription(9, 0x8001)->varGetPdlId(), quint8(0));
    QCOMPARE(catalogue.modelName(9), QStringLiteral("Unknown"));
    QVERIFY(!catalogue.sensorDefinition(9, 0, 0));
}

void TestRdmContainerFile::customFileSecondLoadAddsNoDuplicates()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("custom.xml");
    writeFile(path, "<RdmManCustomPid><SupParams><SupParamsList id=\"9\"><SupParam param=\"32769\"/>"
                    "</SupParamsList></SupParams></RdmManCustomPid>");
    RdmContainer catalogue;
    QVERIFY(RdmManCustomPid::loadFile(path, catalogue));
    // Loading the same file again must succeed as well, but the saved list must still hold a
    // single child.
    QVERIFY(RdmManCustomPid::loadFile(path, catalogue));
    QVERIFY(catalogue.saveRdmContainerData(dir.path()));
    const QDomElement list = readDocument(dir.filePath("rdmcontainer.xml"))
                                 .documentElement()
                                 .firstChildElement("SupParams")
                                 .firstChildElement("SupParamsList");
    QCOMPARE(list.childNodes().size(), 1);
}

void TestRdmContainerFile::customFileParametersReachTheCatalogueFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("custom.xml");
    // The file has descriptions only, with no model name and no supported parameter. That must be
    // enough for the saved catalogue to contain the description, under the same unsigned decimal
    // id.
    writeFile(path, "<RdmManCustomPid><SupParamDescrs><SupParamDescrList id=\"" +
                        QByteArray::number(highKey) +
                        "\"><SupParamDescr paramId=\"32769\" pid=\"32769\" descr=\"Fan\"/>"
                        "</SupParamDescrList></SupParamDescrs></RdmManCustomPid>");
    RdmContainer catalogue;
    QVERIFY(RdmManCustomPid::loadFile(path, catalogue));
    QVERIFY(catalogue.saveRdmContainerData(dir.path()));
    const QDomElement list = readDocument(dir.filePath("rdmcontainer.xml"))
                                 .documentElement()
                                 .firstChildElement("SupParamDescrs")
                                 .firstChildElement("SupParamDescrList");
    QCOMPARE(list.attribute("id"), QString::number(highKey));
    QCOMPARE(list.firstChildElement("SupParamDescr").attribute("descr"), QStringLiteral("Fan"));
}

void TestRdmContainerFile::manySupportedParametersLoadInLinearTime_data()
{
    QTest::addColumn<bool>("customFile");
    QTest::newRow("catalogue file") << false;
    QTest::newRow("custom PID file") << true;
}

// 300,000 distinct entries of one model, the last 1,000 of them twice: each
// entry was compared with every earlier one (1,000,000 took 232 s). The
// catalogue keeps every one that is an entry (a PID, with the sub-device bit
// at most), once each.
void TestRdmContainerFile::manySupportedParametersLoadInLinearTime()
{
    QFETCH(bool, customFile);
    const int count = 300000;
    QByteArray list = "<SupParams><SupParamsList id=\"" + QByteArray::number(modelKey) + "\">";
    // An entry takes at most 26 bytes, so 40 for each of the 300,000 leaves ample room for the
    // 1,000 repeated ones, and the array need not grow in the loop.
    list.reserve(count * 40);
    // Past the end the index steps back by 1,000: 300000 gives 299000 again and the last index,
    // 300999, gives 299999.
    for (int i = 0; i < count + 1000; ++i)
        list += "<SupParam param=\"" + QByteArray::number(i < count ? i : i - 1000) + "\"/>";
    list += "</SupParamsList></SupParams>";
    QTemporaryDir dir;
    // The catalogue reader is given a directory and looks for its fixed file name there, while the
    // custom file reader is given the full path.
    const QString path = dir.filePath(customFile ? "custom.xml" : "rdmcontainer.xml");
    const QByteArray root = customFile ? "RdmManCustomPid" : "RdmContainer";
    writeFile(path, "<" + root + ">" + list + "</" + root + ">");

    RdmContainer catalogue;
    if (customFile)
        QVERIFY(RdmManCustomPid::loadFile(path, catalogue));
    else
        QVERIFY(catalogue.loadRdmContainerData(dir.path()));
    // Entries run from 0 to the sub-device bit with all 16 PID bits set, hence the + 1. If that
    // bit is 0x10000, as in the round trip test, this is 0x1FFFF + 1 = 131072, well below the
    // 300,000 values in the file.
    const int kept = int(RdmContainer::SubDeviceEntry | 0xFFFF) + 1;
    QCOMPARE(catalogue.supportedEntryCount(), kept);
    QVERIFY(catalogue.isParamSupported(modelKey, 0));
    QVERIFY(catalogue.isParamSupported(modelKey, kept - 1));
    // The first value past the range and the largest one in the file must both be refused, not cut
    // down to a valid entry.
    QVERIFY(!catalogue.isParamSupported(modelKey, kept));
    QVERIFY(!catalogue.isParamSupported(modelKey, count - 1));
    QVERIFY(!catalogue.isParamSupported(highKey, 0));

    // Written back once each, in the order read.
    QTemporaryDir out;
    QVERIFY(catalogue.saveRdmContainerData(out.path()));
    const QDomElement written = readDocument(out.filePath("rdmcontainer.xml"))
                                    .documentElement()
                                    .firstChildElement("SupParams")
                                    .firstChildElement("SupParamsList");
    QCOMPARE(written.childNodes().size(), kept);
    QCOMPARE(written.lastChildElement("SupParam").attribute("param"), QString::number(kept - 1));
    QCOMPARE(written.firstChildElement("SupParam").nextSiblingElement().attribute("param"), QString("1"));

    // The catalogue's own share, both files' reader, timed without the parse: generous for a
    // sanitizer build on a busy machine, where the quadratic one took many minutes.
    QDomDocument document;
    // The list alone is a complete document whose root is SupParams, which is the element
    // readSupParams expects.
    QVERIFY(document.setContent(list));
    RdmContainer fresh;
    QElapsedTimer timer;
    timer.start();
    fresh.readSupParams(document.documentElement());
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(fresh.isParamSupported(modelKey, kept - 1));
}

void TestRdmContainerFile::customFileProblemsAreShown_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("cause");
    // The content "-" is a marker: the test then writes no file, so the load fails on opening it.
    QTest::newRow("unreadable") << QByteArray("-") << "cannot be read";
    QTest::newRow("bad XML") << QByteArray("<RdmManCustomPid><SupParams>") << "is not valid XML";
    // This file is well formed and holds a parameter for model 9, so the final check can tell that
    // nothing was taken from a file with the wrong root.
    QTest::newRow("catalogue file") << QByteArray("<RdmContainer><SupParams><SupParamsList id=\"9\">"
                                                  "<SupParam param=\"32769\"/></SupParamsList></SupParams>"
                                                  "</RdmContainer>")
                                    << "root element is \"RdmContainer\"";
}

void TestRdmContainerFile::customFileProblemsAreShown()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const QString path = dir.filePath("custom.xml");
    if (content != "-")
        writeFile(path, content);
    // Only the wrong root is logged as well as shown. Announcing the message for the other rows
    // would make them fail, because it would never arrive.
    if (cause.startsWith("root"))
        QTest::ignoreMessage(QtDebugMsg, "loadRdmManCustomPid: invalid root element: RdmContainer");
    // The recorder must be in place before the load. Each failed load must show exactly one
    // warning, naming both the cause and the file.
    WarningRecorder recorder;
    RdmContainer catalogue;
    QVERIFY(!RdmManCustomPid::loadFile(path, catalogue));
    QCOMPARE(recorder.texts.size(), 1);
    QVERIFY2(recorder.texts.first().contains(cause) && recorder.texts.first().contains("custom.xml"),
             qPrintable(recorder.texts.first()));
    QVERIFY(!catalogue.hasSupportedParams(9));
}

// A file of one model more than the catalogue keeps, each model in two sections: of the last one
// only the supported parameters are kept, the refusal is logged once, and a save writes what was
// kept.
void TestRdmContainerFile::modelsBeyondTheCapAreNotLoaded()
{
    const int models = RdmContainer::MaxModels + 1;
    QByteArray names = "<Models>";
    QByteArray params = "<SupParams>";
    for (int i = 0; i < models; ++i) {
        // Each index gives a key of its own that differs only in the software version. The last
        // index, 1024 or 0x400, gives 0x00000006 + 0x400 = 0x00000406, the version named in the
        // expected warning.
        const QByteArray id = QByteArray::number(modelKey + quint64(i));
        names += "<Model id=\"" + id + "\" name=\"Model " + QByteArray::number(i) + "\"/>";
        params += "<SupParamsList id=\"" + id + "\"><SupParam param=\"32769\"/></SupParamsList>";
    }
    QTemporaryDir dir;
    writeFile(dir.filePath("rdmcontainer.xml"),
              "<RdmContainer>" + names + "</Models>" + params + "</SupParams></RdmContainer>");
    RdmContainer catalogue;
    QSignalSpy logged(&catalogue, &RdmContainer::limitReached);
    // The pattern is anchored at the start only, so the rest of the message may vary. The log line
    // and the limitReached signal are checked separately, and the signal must come once.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^RDM catalogue holds 1024 models: manufacturer "
                                                          "0x7ff7, model 0x002c, software 0x00000406 "));
    QVERIFY(catalogue.loadRdmContainerData(dir.path()));
    const quint64 last = modelKey + quint64(models - 1);
    // Indexes start at 0, so the last of the 1024 models kept is "Model 1023". The next key has no
    // name but still has its parameter.
    QCOMPARE(catalogue.modelName(last - 1), QStringLiteral("Model 1023"));
    QVERIFY(catalogue.isParamSupported(last - 1, 0x8001));
    QCOMPARE(catalogue.modelName(last), QStringLiteral("Unknown"));
    QVERIFY(catalogue.isParamSupported(last, 0x8001));
    QCOMPARE(catalogue.modelCount(), RdmContainer::MaxModels);
    QCOMPARE(logged.count(), 1);

    QTemporaryDir out;
    QVERIFY(catalogue.saveRdmContainerData(out.path()));
    const QDomElement root = readDocument(out.filePath("rdmcontainer.xml")).documentElement();
    // The two sections differ by one in the saved file: the refused model is missing from Models,
    // but its parameter list is written.
    QCOMPARE(root.firstChildElement("Models").childNodes().size(), RdmContainer::MaxModels);
    QCOMPARE(root.firstChildElement("SupParams").childNodes().size(), RdmContainer::MaxModels + 1);
}

// Supplies main(), which runs the slots of the class. The moc file has to be included below it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestRdmContainerFile)
#include "tst_rdmcontainerfile.moc"
