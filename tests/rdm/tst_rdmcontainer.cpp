/*
 * Exercises the RDM catalogue without any network: fixed text tables that need no data, and
 * records kept per model, such as labels, personalities, sensors, slots and supported parameters.
 * Tests add records under a model key and read them back, checking what a lookup returns before
 * anything is known, whether a repeated add keeps or replaces the old value, and whether a changed
 * count is reported. The last tests fill the catalogue to its limits on models, entries and
 * supported parameters and check what is still accepted. Each test builds its own catalogue, so
 * none depends on another's data.
 */
#include "RdmContainer.h"
#include "RdmParamDescription.h"
#include "RdmSensorDefinition.h"
#include "RdmSlotInfo.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {
// The key packs manufacturer 0x7FF7 into the top 16 bits, model 0x002B into the next 16 and
// software version 5 into the low 32. Adding 1 therefore gives version 6 of the same product,
// which the catalogue treats as a different model.
const quint64 modelKey = 0x7FF7002B00000005ULL;

using Lookup = std::function<QString(const RdmContainer&, int)>;

// Turns the name in a data row into a call on the catalogue, so that one test function can cover
// all the text tables.
Lookup lookupNamed(const QString& name)
{
    // Built once, at the first call. statusMessageText also takes a model key, so it is wrapped
    // with key 0, under which no test adds a text; the standard texts are what it finds.
    static const QHash<QString, Lookup> lookups{
        {"commandClassText", &RdmContainer::commandClassText},
        {"pidName", &RdmContainer::pidName},
        {"dataTypeText", &RdmContainer::dataTypeText},
        {"paramCommandClassText", &RdmContainer::paramCommandClassText},
        {"lampStateText", &RdmContainer::lampStateText},
        {"lampOnModeText", &RdmContainer::lampOnModeText},
        {"onOffText", &RdmContainer::onOffText},
        {"identifyModeText", &RdmContainer::identifyModeText},
        {"powerStateText", &RdmContainer::powerStateText},
        {"displayInvertText", &RdmContainer::displayInvertText},
        {"lockStateText", &RdmContainer::lockStateText},
        {"endpointModeText", &RdmContainer::endpointModeText},
        {"statusTypeText", &RdmContainer::statusTypeText},
        {"nackReasonText", &RdmContainer::nackReasonText},
        {"productCategoryText", &RdmContainer::productCategoryText},
        {"sensorTypeText", &RdmContainer::sensorTypeText},
        {"unitText", &RdmContainer::unitText},
        {"prefixText", &RdmContainer::prefixText},
        {"statusMessageText",
         [](const RdmContainer& catalogue, int id) { return catalogue.statusMessageText(0, quint16(id)); }},
    };
    // An unknown name gives an empty function; the test checks for that before calling it.
    return lookups.value(name);
}
} // namespace

// QtTest runs the slots in the order declared here and pairs a slot with its _data slot by name,
// so both have to be renamed together.
class TestRdmContainer : public QObject
{
    Q_OBJECT
private slots:
    void textLookups_data();
    void textLookups();
    void supportedParamsInRange_data();
    void supportedParamsInRange();
    void subDeviceEntryIsNoPlainPid();
    void mandatoryPids();
    void modelLabelsKeepTheFirstText();
    void personalityTexts();
    void dimmerCurveCount();
    void lockStateCount();
    void sensorCount();
    void sensorCountReplacementIsAnnounced();
    void statusIdDescriptions();
    void endpointTimingTexts();
    void paramAndSlotRecords();
    void modelsBeyondTheCapAreNotKept();
    void entriesBeyondTheBudgetAreNotKept();
    void supportedParametersBeyondTheirBound();
    void standardBoundsPerModel_data();
    void standardBoundsPerModel();
};

void TestRdmContainer::textLookups_data()
{
    // The lookup travels as a name because it also labels the rows; lookupNamed() resolves it in
    // the test.
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    // The examples of the catalogue's own description.
    QTest::newRow("prefix 5 has no row") << "prefixText" << 5 << "Unknown prefix (5)";
    // Fallback texts show the value in decimal: 0x1D is 29, one past the last unit, 0x1C.
    QTest::newRow("unit past E1.20") << "unitText" << 0x1D << "Unkown unit (29)";
    QTest::newRow("data type 9") << "dataTypeText" << 9 << "Unknown data tyep (9)";
    QTest::newRow("nack 0x0011") << "nackReasonText" << 0x0011 << "Endpoint number invalid";
    // 0x000C and 0x0011 share one text, while 0x000F between them has no row and falls back. A
    // range check alone would not do for this table.
    QTest::newRow("nack 0x000C") << "nackReasonText" << 0x000C << "Endpoint number invalid";
    QTest::newRow("nack 0x000F") << "nackReasonText" << 0x000F << "Unknown nack (15)";
    QTest::newRow("category 0x0A01") << "productCategoryText" << 0x0A01
                                     << "Monitor: AC line voltage / corrent / power";
    QTest::newRow("draft endpoint pid") << "pidName" << 0x7FEE << "Endpoint list change";
    // Rows inside the tables, by the standard's numbers: DMX_START_ADDRESS, IDENTIFY_DEVICE
    // (E1.20), ENDPOINT_LABEL (E1.37-7) and the GET command and its response.
    QTest::newRow("DMX_START_ADDRESS") << "pidName" << 0x00F0 << "Dmx start address";
    QTest::newRow("IDENTIFY_DEVICE") << "pidName" << 0x1000 << "Identify device";
    QTest::newRow("ENDPOINT_LABEL") << "pidName" << 0x0905 << "Endpoint label";
    QTest::newRow("GET_COMMAND") << "commandClassText" << 0x20 << "Get";
    QTest::newRow("GET_COMMAND_RESPONSE") << "commandClassText" << 0x21 << "Get response";

    // First row, last row and one past the end of every lookup.
    struct Bounds
    {
        const char* lookup;
        int first;
        const char* firstText;
        int last;
        const char* lastText;
        // Expected for last + 1. It is empty for the lookups that have no fallback text, the lock
        // states and the status messages.
        const char* pastText;
    };
    // Covers the edges of all 19 tables; gaps inside a table do not show here and need rows of
    // their own, like prefix 5 above.
    const Bounds bounds[] = {
        {"commandClassText", 0x10, "Discovery", 0x31, "Set response", "Unknown"},
        {"pidName", 0x0001, "Discovery unique branch", 0x7FEE, "Endpoint list change", "Unknown"},
        {"dataTypeText", 0x00, "Not defined", 0x08, "Signed DWord", "Unknown data tyep (9)"},
        {"paramCommandClassText", 0, "None", 3, "Get and Set", "Unknown paramter command class (4)"},
        {"lampStateText", 0x00, "Off", 0x7F, "Error", "Unknown state (128)"},
        {"lampOnModeText", 0, "Off", 3, "After Cal/Home", "Unknown mode (4)"},
        {"onOffText", 0, "Off", 1, "On", "Unknown state (2)"},
        {"identifyModeText", 0, "Quiet", 255, "Loud", "Unknown mode (256)"},
        {"powerStateText", 0, "Full power off (no response)", 255, "Normal operating mode",
         "Unknown power state (256)"},
        {"displayInvertText", 0, "Off", 2, "Auto", "Unknown invert value (3)"},
        {"lockStateText", 0, "Unlocked", 2, "Partially locked", ""},
        {"endpointModeText", 0, "Disabled", 2, "Output", "Unknown endpoint mode 3"},
        {"statusTypeText", 0x00, "None", 0x14, "Error Cleared", "Unknown status type (21)"},
        {"nackReasonText", 0x0000, "Unknown PID", 0x0011, "Endpoint number invalid", "Unknown nack (18)"},
        {"productCategoryText", 0x0000, "Undeclared", 0x7FFF, "Miscellaneous", "Unknown category (32768)"},
        {"sensorTypeText", 0x00, "Temperature", 0x7F, "Other", "Unknown type (128)"},
        {"unitText", 0x00, "Contacts", 0x1C, "Byte", "Unkown unit (29)"},
        {"prefixText", 0x00, "None", 0x1A, "Yotta", "Unknown prefix (27)"},
        {"statusMessageText", 0x0001, "%L failed calibration", 0x0083, "DMX NSC received OK", ""},
    };
    // Three rows for each table. For lampStateText they are 0x00, 0x7F and 0x80, the last
    // expecting "Unknown state (128)".
    for (const Bounds& row : bounds) {
        QTest::addRow("%s first", row.lookup) << row.lookup << row.first << row.firstText;
        QTest::addRow("%s last", row.lookup) << row.lookup << row.last << row.lastText;
        QTest::addRow("%s past the end", row.lookup) << row.lookup << row.last + 1 << row.pastText;
    }
}

void TestRdmContainer::textLookups()
{
    QFETCH(QString, lookup);
    QFETCH(int, value);
    QFETCH(QString, text);
    // Const and empty on purpose: the standard texts must be there without any device having been
    // read.
    const RdmContainer catalogue;
    const Lookup function = lookupNamed(lookup);
    // Catches a row whose name is not in the table before the empty function is called.
    QVERIFY(function);
    QCOMPARE(function(catalogue, value), text);
}

void TestRdmContainer::supportedParamsInRange_data()
{
    QTest::addColumn<int>("subDevice");
    QTest::addColumn<bool>("cached");
    QTest::addColumn<bool>("mandatory");
    QTest::addColumn<QList<quint16>>("expected");

    // Ten of the eleven mandatory PIDs in ascending order. The eleventh, 0x1000, lies outside the
    // range 0x0000 to 0x0FFF that the test asks for.
    const QList<quint16> mandatory{0x0001, 0x0002, 0x0003, 0x0020, 0x0030,
                                   0x0050, 0x0051, 0x0060, 0x00C0, 0x00F0};
    // The root sees both kinds of entries, those of sub-devices with their marker bit removed:
    // 0x10200 is listed as 0x0200. A sub-device sees the marked ones alone, so 0x0100 is missing
    // from the next row.
    QTest::newRow("root") << 0 << true << true << (mandatory + QList<quint16>{0x0100, 0x0200});
    QTest::newRow("sub-device 3") << 3 << true << true << (mandatory + QList<quint16>{0x0200});
    // 0x0060 stays although the mandatory PIDs are left out, because the device reported it
    // itself.
    QTest::newRow("without mandatory") << 0 << true << false << QList<quint16>{0x0060, 0x0100, 0x0200};
    // With nothing known about a model the mandatory PIDs are still offered.
    QTest::newRow("unknown model") << 0 << false << true << mandatory;
}

void TestRdmContainer::supportedParamsInRange()
{
    QFETCH(int, subDevice);
    QFETCH(bool, cached);
    QFETCH(bool, mandatory);
    QFETCH(QList<quint16>, expected);
    RdmContainer catalogue;
    if (cached) {
        // Unsorted, with a duplicate and a mandatory PID reported by the device.
        catalogue.addSupportedParam(modelKey, 0x0200 | 0x10000);
        catalogue.addSupportedParam(modelKey, 0x0100);
        catalogue.addSupportedParam(modelKey, 0x0060);
        catalogue.addSupportedParam(modelKey, 0x0100);
        // Reported by the device but just above the end of the range, so it must not appear in any
        // row.
        catalogue.addSupportedParam(modelKey, 0x1000);
    }
    // Comparing the lists checks order and duplicates as well: 0x0100, added twice, and 0x0060,
    // which is both mandatory and reported, may appear once each.
    QCOMPARE(catalogue.supportedParamsInRange(modelKey, quint16(subDevice), 0x0000, 0x0FFF, mandatory),
             expected);
}

void TestRdmContainer::subDeviceEntryIsNoPlainPid()
{
    RdmContainer catalogue;
    QVERIFY(!catalogue.hasSupportedParams(modelKey));
    // Creates an empty list. From then on the model counts as having one, even before a parameter
    // has been added.
    catalogue.ensureSupportedParams(modelKey);
    QVERIFY(catalogue.hasSupportedParams(modelKey));
    catalogue.addSupportedParam(modelKey, 0x0100);
    catalogue.addSupportedParam(modelKey, 0x0200 | 0x10000);
    QVERIFY(catalogue.isParamSupported(modelKey, 0x0100));
    // Here the entry is compared as stored, marker bit included: 0x10200 is supported, 0x0200 is
    // not. supportedParamsInRange() differs, as it strips the marker for the root.
    QVERIFY(!catalogue.isParamSupported(modelKey, 0x0200));
    QVERIFY(catalogue.isParamSupported(modelKey, 0x10200));
    QVERIFY(!catalogue.isParamSupported(modelKey + 1, 0x0100));
}

void TestRdmContainer::mandatoryPids()
{
    const RdmContainer catalogue;
    // The order is part of the comparison. 0x0020 and 0x0030 come last, so this list is not
    // ascending, unlike the result of supportedParamsInRange().
    QCOMPARE(catalogue.mandatoryPids(), (QList<quint16>{0x0001, 0x0002, 0x0003, 0x0050, 0x0051, 0x0060,
                                                        0x00C0, 0x00F0, 0x1000, 0x0020, 0x0030}));
    QVERIFY(catalogue.isMandatoryPid(0x1000));
    QVERIFY(!catalogue.isMandatoryPid(0x0082));
}

void TestRdmContainer::modelLabelsKeepTheFirstText()
{
    RdmContainer catalogue;
    // Reading an unknown model gives a readable placeholder, not an empty text.
    QCOMPARE(catalogue.manufacturerName(modelKey), QStringLiteral("Unknown"));
    QCOMPARE(catalogue.modelName(modelKey), QStringLiteral("Unknown"));
    QCOMPARE(catalogue.softwareVersionLabel(modelKey), QStringLiteral("Unknown version"));
    catalogue.addManufacturer(modelKey, "Korvale");
    // A second text for the same key is ignored without notice. The label read first stays,
    // whatever a later answer says.
    catalogue.addManufacturer(modelKey, "Someone else");
    catalogue.addModel(modelKey, "Splitter");
    catalogue.addModel(modelKey, "Other");
    catalogue.addSoftwareVersionLabel(modelKey, "1.0.5");
    catalogue.addSoftwareVersionLabel(modelKey, "9.9.9");
    QCOMPARE(catalogue.manufacturerName(modelKey), QStringLiteral("Korvale"));
    QCOMPARE(catalogue.modelName(modelKey), QStringLiteral("Splitter"));
    QCOMPARE(catalogue.softwareVersionLabel(modelKey), QStringLiteral("1.0.5"));
    // Another software version is another model.
    QCOMPARE(catalogue.manufacturerName(modelKey + 1), QStringLiteral("Unknown"));
}

void TestRdmContainer::personalityTexts()
{
    RdmContainer catalogue;
    // Two different fallbacks: "Unsupported" while the model has no personality at all, "Unknown
    // mode" once it has some but not the one asked for.
    QCOMPARE(catalogue.personalityDescription(modelKey, 1), QStringLiteral("Unsupported"));
    QCOMPARE(catalogue.personalityFootprint(modelKey, 1), quint16(0));
    catalogue.addPersonality(modelKey, 1, 12, "12 channels");
    // Neither part of the later record gets through: the text stays "12 channels" and the
    // footprint 12, not 20.
    catalogue.addPersonality(modelKey, 1, 20, "changed");
    QCOMPARE(catalogue.personalityDescription(modelKey, 1), QStringLiteral("12 channels"));
    QCOMPARE(catalogue.personalityFootprint(modelKey, 1), quint16(12));
    QCOMPARE(catalogue.personalityDescription(modelKey, 2), QStringLiteral("Unknown mode"));
}

void TestRdmContainer::dimmerCurveCount()
{
    RdmContainer catalogue;
    QCOMPARE(catalogue.dimmerCurveDescriptionCount(modelKey, 1), quint8(0));
    // True means that the count is new and the descriptions have to be asked for; false for an
    // unchanged count avoids asking again.
    QVERIFY(catalogue.setDimmerCurveCount(modelKey, 1, 2));
    QCOMPARE(catalogue.dimmerCurveDescriptionCount(modelKey, 1), quint8(2));
    // The count is known but the text has not arrived, which reads as an empty string and not as a
    // fallback text.
    QCOMPARE(catalogue.dimmerCurveDescription(modelKey, 1, 2), QString());
    catalogue.addDimmerCurveDescription(modelKey, 1, 2, "Linear");
    // Unlike labels and personalities, a later curve text replaces the earlier one.
    catalogue.addDimmerCurveDescription(modelKey, 1, 2, "Square law");
    QCOMPARE(catalogue.dimmerCurveDescription(modelKey, 1, 2), QStringLiteral("Square law"));
    QVERIFY(!catalogue.setDimmerCurveCount(modelKey, 1, 2));
    // A different count asks again but keeps the cached texts.
    QVERIFY(catalogue.setDimmerCurveCount(modelKey, 1, 3));
    QCOMPARE(catalogue.dimmerCurveDescriptionCount(modelKey, 1), quint8(3));
    QCOMPARE(catalogue.dimmerCurveDescription(modelKey, 1, 2), QStringLiteral("Square law"));
    // Curves belong to a personality.
    QCOMPARE(catalogue.dimmerCurveDescriptionCount(modelKey, 2), quint8(0));
}

void TestRdmContainer::lockStateCount()
{
    RdmContainer catalogue;
    QCOMPARE(catalogue.lockStateDescriptionCount(modelKey), quint8(0));
    QVERIFY(catalogue.setLockStateCount(modelKey, 2));
    // A count of 2 leads to three entries, because entry 0, "Unlocked", is added to the states
    // that the device describes.
    QCOMPARE(catalogue.lockStateDescriptionCount(modelKey), quint8(3));
    QCOMPARE(catalogue.lockStateDescription(modelKey, 0), QStringLiteral("Unlocked"));
    QVERIFY(!catalogue.setLockStateCount(modelKey, 2));

    catalogue.addLockStateDescription(modelKey, 1, "Front panel");
    // A state beyond the list grows it first.
    catalogue.addLockStateDescription(modelKey, 4, "All");
    // State 4 needs the entries 0 to 4, so the list grows from three to five. State 5 is still
    // outside and reads as empty.
    QCOMPARE(catalogue.lockStateDescriptionCount(modelKey), quint8(5));
    QCOMPARE(catalogue.lockStateDescription(modelKey, 4), QStringLiteral("All"));
    QCOMPARE(catalogue.lockStateDescription(modelKey, 5), QString());

    // A new count empties the texts 1 to count, entry 0 and those beyond stay.
    QVERIFY(catalogue.setLockStateCount(modelKey, 2));
    QCOMPARE(catalogue.lockStateDescriptionCount(modelKey), quint8(5));
    QCOMPARE(catalogue.lockStateDescription(modelKey, 0), QStringLiteral("Unlocked"));
    QCOMPARE(catalogue.lockStateDescription(modelKey, 1), QString());
    QCOMPARE(catalogue.lockStateDescription(modelKey, 4), QStringLiteral("All"));
}

void TestRdmContainer::sensorCount()
{
    RdmContainer catalogue;
    // Sensors that are not known give a null pointer, so callers have to check before using the
    // result.
    QCOMPARE(catalogue.sensorDefinition(modelKey, 0, 0), nullptr);
    QVERIFY(catalogue.setSensorCount(modelKey, 0, 2));
    // Numbers start at 0, so a count of 2 gives sensors 0 and 1. The test holds the pointer
    // without deleting it; the record belongs to the catalogue.
    RdmSensorDefinition* second = catalogue.sensorDefinition(modelKey, 0, 1);
    QVERIFY(second);
    // Placeholder values until the definition has been read: type 0x7F, which sensorTypeText()
    // calls "Other", and no description.
    QCOMPARE(second->type(), 0x7F);
    QCOMPARE(second->description(), QString());
    QCOMPARE(second->sensorNumber(), quint16(1));
    QCOMPARE(second->modelKey(), modelKey);
    QCOMPARE(catalogue.sensorDefinition(modelKey, 0, 2), nullptr);
    // Counts are kept per sub-device: those set for the root, 0, say nothing about sub-device 1.
    QCOMPARE(catalogue.sensorDefinition(modelKey, 1, 0), nullptr);

    second->setDescription("Fan");
    // An unchanged count must leave the definitions alone, the same objects with their texts, or
    // repeated device information would throw away what was read.
    QVERIFY(!catalogue.setSensorCount(modelKey, 0, 2));
    QCOMPARE(catalogue.sensorDefinition(modelKey, 0, 1), second);
    QCOMPARE(second->description(), QStringLiteral("Fan"));

    // Any other count builds all definitions anew, including those whose number still exists, so
    // "Fan" is gone. The pointer in second is out of date from here on.
    QVERIFY(catalogue.setSensorCount(modelKey, 0, 3));
    QCOMPARE(catalogue.sensorDefinition(modelKey, 0, 1)->description(), QString());
    // Zero removes the definitions, yet returns false: nothing is left to ask for.
    QVERIFY(!catalogue.setSensorCount(modelKey, 0, 0));
    QCOMPARE(catalogue.sensorDefinition(modelKey, 0, 0), nullptr);
}

void TestRdmContainer::sensorCountReplacementIsAnnounced()
{
    // Declared first: the catalogue announces its last definitions when it goes.
    QList<RdmSensorDefinition*> previous, replacement;
    RdmContainer catalogue;
    // Done before the signal is connected, so the lists below can only come from a later
    // replacement.
    catalogue.setSensorCount(modelKey, 0, 3);
    const QList<RdmSensorDefinition*> before{catalogue.sensorDefinition(modelKey, 0, 0),
                                             catalogue.sensorDefinition(modelKey, 0, 1),
                                             catalogue.sensorDefinition(modelKey, 0, 2)};
    // The signal carries both sets, which lets holders of old pointers let go of them. The slot
    // keeps addresses just for comparison and reads nothing through them.
    connect(&catalogue, &RdmContainer::sensorDefinitionsReplaced, this,
            [&](const QList<RdmSensorDefinition*>& old, const QList<RdmSensorDefinition*>& fresh) {
                previous = old;
                replacement = fresh;
            });
    catalogue.setSensorCount(modelKey, 0, 1);
    // All three old definitions are reported although one sensor remains, since sensor 0 is not
    // carried over either.
    QCOMPARE(previous, before);
    // The new definitions in the signal are the ones that the catalogue hands out afterwards.
    QCOMPARE(replacement, QList<RdmSensorDefinition*>{catalogue.sensorDefinition(modelKey, 0, 0)});
}

void TestRdmContainer::statusIdDescriptions()
{
    RdmContainer catalogue;
    QSignalSpy added(&catalogue, &RdmContainer::rdmMessageDescriptionAdded);
    QVERIFY(!catalogue.hasStatusIdDescription(modelKey, 0x8001));
    // Standard ids count as described for any model without anything having been added. 0x0006 is
    // a gap in the standard table, so it does not.
    QVERIFY(catalogue.hasStatusIdDescription(modelKey, 0x0001));
    QVERIFY(!catalogue.hasStatusIdDescription(modelKey, 0x0006));

    catalogue.addStatusIdDescription(modelKey, 0x8001, "Fan %d stalled");
    QCOMPARE(added.count(), 1);
    // The first signal argument names the model, so a listener can limit its update to that
    // model's messages.
    QCOMPARE(added.last().at(0).toULongLong(), modelKey);
    QVERIFY(catalogue.hasStatusIdDescription(modelKey, 0x8001));
    QCOMPARE(catalogue.statusMessageText(modelKey, 0x8001), QStringLiteral("Fan %d stalled"));
    // Texts from 0x8001 belong to the model that supplied them; another key finds nothing, not
    // even a fallback.
    QCOMPARE(catalogue.statusMessageText(modelKey + 1, 0x8001), QString());

    // A standard id replaces the text for every model.
    catalogue.addStatusIdDescription(modelKey, 0x0005, "Index broken");
    QCOMPARE(added.count(), 2);
    // Read through a different key on purpose: for a standard id the key given when adding decides
    // nothing about who sees the text.
    QCOMPARE(catalogue.statusMessageText(modelKey + 1, 0x0005), QStringLiteral("Index broken"));
}

void TestRdmContainer::endpointTimingTexts()
{
    RdmContainer catalogue;
    // The map is null until the first text exists for this model and sub-device, and stays so for
    // sub-device 1 at the end of the test.
    QCOMPARE(catalogue.endpointTimingDescriptions(modelKey, 0), nullptr);
    QCOMPARE(catalogue.endpointTimingDescription(modelKey, 0, 1), QStringLiteral("Unsupported"));
    catalogue.addEndpointTimingDescription(modelKey, 0, 2, "Slow");
    catalogue.addEndpointTimingDescription(modelKey, 0, 1, "Fast");
    // A later timing text replaces the earlier one, as with dimmer curves.
    catalogue.addEndpointTimingDescription(modelKey, 0, 1, "Fastest");
    QCOMPARE(catalogue.endpointTimingDescription(modelKey, 0, 1), QStringLiteral("Fastest"));
    // As with personalities, the fallback tells a missing entry, "Unknown timing", from a missing
    // table, "Unsupported".
    QCOMPARE(catalogue.endpointTimingDescription(modelKey, 0, 3), QStringLiteral("Unknown timing"));
    // Timing 2 was added before 1, yet the keys come back in ascending order.
    QCOMPARE(catalogue.endpointTimingDescriptions(modelKey, 0)->keys(), (QList<quint8>{1, 2}));
    QCOMPARE(catalogue.endpointTimingDescription(modelKey, 1, 1), QStringLiteral("Unsupported"));
}

void TestRdmContainer::paramAndSlotRecords()
{
    RdmContainer catalogue;
    QCOMPARE(catalogue.paramDescription(modelKey, 0x8000), nullptr);
    catalogue.addParamDescription(modelKey, 0x8000);
    RdmParamDescription* description = catalogue.paramDescription(modelKey, 0x8000);
    QVERIFY(description);
    QCOMPARE(description->type(), 0x7F);
    // One size serves both the GET response and the SET request. The SET response has its own, and
    // the GET request stays at 0, so the maximum is the larger of 4 and 9.
    description->setPdlSize(4);
    description->setSetReturnPdlSize(9);
    QCOMPARE(description->getReturnPdl(), quint8(4));
    QCOMPARE(description->setPdl(), quint8(4));
    QCOMPARE(description->getPdl(), quint8(0));
    QCOMPARE(description->maxPdl(), quint8(9));
    // A second add keeps the filled record.
    catalogue.addParamDescription(modelKey, 0x8000);
    // Compares addresses: the record must be the same object, or the sizes set above would be
    // lost.
    QCOMPARE(catalogue.paramDescription(modelKey, 0x8000), description);

    QCOMPARE(catalogue.slotInfoMap(modelKey, 0, 1), nullptr);
    // The record is handed over with the call; the test keeps no pointer and deletes nothing.
    catalogue.addSlotInfo(modelKey, 0, 1, 5, new RdmSlotInfo(0, 1));
    catalogue.addSlotInfo(modelKey, 0, 1, 0, new RdmSlotInfo(0, 2));
    catalogue.addSlotInfo(modelKey, 0, 1, 5, new RdmSlotInfo(1, 3));
    QCOMPARE(catalogue.slotInfoMap(modelKey, 0, 1)->keys(), (QList<quint16>{0, 5}));
    // Slot 5 was given label 1 first and 3 later. The later record wins, unlike
    // addParamDescription(), which keeps the existing one.
    QCOMPARE(catalogue.slotInfo(modelKey, 0, 1, 5)->slotLabelId(), 3);
    QCOMPARE(catalogue.slotInfo(modelKey, 0, 2, 5), nullptr);
}

// One model more than the catalogue keeps: nothing of it but its supported parameters is kept and
// no description is to be asked for it; the first model refused is logged, once; the models kept
// go on taking descriptions.
void TestRdmContainer::modelsBeyondTheCapAreNotKept()
{
    RdmContainer catalogue;
    QSignalSpy logged(&catalogue, &RdmContainer::limitReached);
    // Uses the keys from modelKey to modelKey + 1023. Reaching the cap exactly is still allowed
    // and logs nothing.
    for (int i = 0; i < RdmContainer::MaxModels; ++i)
        catalogue.addModel(modelKey + quint64(i), QStringLiteral("Model %1").arg(i));
    QCOMPARE(catalogue.modelCount(), RdmContainer::MaxModels);
    QCOMPARE(logged.count(), 0);

    // 1024 keys further on, which is software version 5 + 0x400 = 0x405. That is the number in the
    // warning expected below.
    const quint64 beyond = modelKey + quint64(RdmContainer::MaxModels);
    // A plain query: it tells whether the model would be refused without logging it. hasRoomFor()
    // below is the call that logs.
    QVERIFY(catalogue.refusesModel(beyond));
    QVERIFY(!catalogue.refusesModel(modelKey));
    // Has to be registered before the call that logs. QtTest also fails the test if the message
    // never comes.
    QTest::ignoreMessage(QtWarningMsg, "RDM catalogue holds 1024 models: manufacturer 0x7ff7, model 0x002b, "
                                       "software 0x00000405 and any further new model keep only their "
                                       "supported parameters");
    QVERIFY(!catalogue.hasRoomFor(beyond));
    catalogue.addModel(beyond, "Beyond");
    catalogue.addManufacturer(beyond, "Maker");
    catalogue.ensureSupportedParams(beyond);
    catalogue.addSupportedParam(beyond, 0x8001);
    // The false returned here and by the calls that follow tells callers not to ask the device for
    // descriptions that could not be stored.
    QVERIFY(!catalogue.addParamDescription(beyond, 0x8001));
    QVERIFY(!catalogue.setSensorCount(beyond, 0, 2));
    QVERIFY(!catalogue.setLockStateCount(beyond, 2));
    QVERIFY(!catalogue.setDimmerCurveCount(beyond, 1, 3));
    QVERIFY(!catalogue.addSlotInfo(beyond, 0, 1, 0, new RdmSlotInfo(0, 1)));
    catalogue.addPersonality(beyond, 1, 4, "Four");
    catalogue.addPersonality(beyond, 2, 1, 4, "Four");
    catalogue.addStatusIdDescription(beyond, 0x8001, "Fan");
    catalogue.addEndpointTimingDescription(beyond, 0, 1, "Fast");
    // A second refused model. It must not log again, which the final count of 1 confirms.
    catalogue.addModel(beyond + 1, "Further");

    QCOMPARE(catalogue.modelName(beyond), QStringLiteral("Unknown"));
    QCOMPARE(catalogue.manufacturerName(beyond), QStringLiteral("Unknown"));
    // The request filter lets the model's devices' requests leave by this list.
    QVERIFY(catalogue.hasRoomForSupportedParams(beyond));
    QVERIFY(catalogue.isParamSupported(beyond, 0x8001));
    QCOMPARE(catalogue.paramDescription(beyond, 0x8001), nullptr);
    QCOMPARE(catalogue.sensorDefinition(beyond, 0, 0), nullptr);
    QCOMPARE(catalogue.lockStateDescriptionCount(beyond), quint8(0));
    QCOMPARE(catalogue.dimmerCurveDescriptionCount(beyond, 1), quint8(0));
    QCOMPARE(catalogue.slotInfoMap(beyond, 0, 1), nullptr);
    QCOMPARE(catalogue.personalityDescription(beyond, 1), QStringLiteral("Unsupported"));
    QCOMPARE(catalogue.personalityName(beyond, 2, 1), QString());
    QVERIFY(!catalogue.hasStatusIdDescription(beyond, 0x8001));
    QCOMPARE(catalogue.endpointTimingDescriptions(beyond, 0), nullptr);
    QCOMPARE(catalogue.modelName(beyond + 1), QStringLiteral("Unknown"));
    QCOMPARE(catalogue.modelCount(), RdmContainer::MaxModels);
    QCOMPARE(logged.count(), 1);

    // The cap applies to new models. Those already held, here the first and the second, still take
    // new records.
    catalogue.addPersonality(modelKey, 1, 4, "Four");
    QVERIFY(catalogue.addParamDescription(modelKey + 1, 0x8001));
    QCOMPARE(catalogue.personalityDescription(modelKey, 1), QStringLiteral("Four"));
}

// The entries of all models together: once they fill the budget nothing more is kept (logged
// once, saying what stops), and what a smaller sensor count gives back can be taken again; the
// supported parameters of any model are still kept.
void TestRdmContainer::entriesBeyondTheBudgetAreNotKept()
{
    RdmContainer catalogue;
    QSignalSpy logged(&catalogue, &RdmContainer::limitReached);
    // Ten definitions take ten entries of the budget. They are set on sub-device 1 so that part of
    // it can be given back at the end.
    QVERIFY(catalogue.setSensorCount(modelKey, 1, 10));
    QCOMPARE(catalogue.entryCount(), 10);
    catalogue.addSupportedParam(modelKey, 0x0082);
    // Still 10: supported parameters do not draw on this budget.
    QCOMPARE(catalogue.entryCount(), 10);
    // Timing texts of every sub-device, model after model, up to the budget.
    quint64 key = modelKey;
    int entry = 0;
    while (catalogue.entryCount() < RdmContainer::MaxEntries) {
        catalogue.addEndpointTimingDescription(key, quint16(entry / 256), quint8(entry % 256), "T");
        // One model can take (512 + 1) * 256 = 131328 texts before the loop turns to the next key.
        // The budget of 65536 is used up earlier, so key is still modelKey afterwards.
        if (++entry == (RdmContainer::MaxSubDevice + 1) * 256) {
            entry = 0;
            ++key;
        }
    }
    // Filling the budget to the last entry is no refusal. The log comes with the first record that
    // does not fit.
    QCOMPARE(logged.count(), 0);
    QTest::ignoreMessage(QtWarningMsg,
                         "RDM catalogue holds 65536 entries: no further labels, personalities, sensor "
                         "definitions, slots or descriptions are kept; supported parameters still are");
    // A key under which nothing has been stored, so what follows is tried on a new model as well
    // as on a known one.
    const quint64 fresh = key + 1;
    catalogue.addModel(fresh, "Fresh");
    QCOMPARE(catalogue.modelName(fresh), QStringLiteral("Unknown"));
    // Unlike the model cap, a full budget also stops models that are already held.
    QVERIFY(!catalogue.hasRoomFor(modelKey));
    QVERIFY(!catalogue.addParamDescription(modelKey, 0x8001));
    QVERIFY(!catalogue.setSensorCount(modelKey, 2, 1));
    catalogue.addPersonality(modelKey, 1, 4, "Four");
    QCOMPARE(catalogue.personalityDescription(modelKey, 1), QStringLiteral("Unsupported"));
    QCOMPARE(catalogue.entryCount(), RdmContainer::MaxEntries);
    QCOMPARE(logged.count(), 1);
    // A new model's supported parameters are kept all the same.
    QVERIFY(catalogue.hasRoomForSupportedParams(fresh));
    catalogue.ensureSupportedParams(fresh);
    catalogue.addSupportedParam(fresh, 0x0082);
    catalogue.addSupportedParam(fresh, RdmContainer::SubDeviceEntry | 0x0400);
    QVERIFY(catalogue.isParamSupported(fresh, 0x0082));
    QVERIFY(catalogue.isParamSupported(fresh, RdmContainer::SubDeviceEntry | 0x0400));
    // One entry of modelKey from the start of the test and the two just added for the new model.
    QCOMPARE(catalogue.supportedEntryCount(), 3);
    QCOMPARE(logged.count(), 1);

    // Eight sensor definitions given back: the name and the footprint of a personality fit.
    QVERIFY(catalogue.setSensorCount(modelKey, 1, 2));
    QCOMPARE(catalogue.entryCount(), RdmContainer::MaxEntries - 8);
    catalogue.addPersonality(modelKey, 1, 4, "Four");
    QCOMPARE(catalogue.personalityDescription(modelKey, 1), QStringLiteral("Four"));
    // The personality takes two entries, one for the name and one for the footprint: 8 free minus
    // 2 leaves 6.
    QCOMPARE(catalogue.entryCount(), RdmContainer::MaxEntries - 6);
    QCOMPARE(logged.count(), 1);
}

// Supported-parameter entries have a bound of their own: once it is full a model without a list
// gets none (logged once, saying what stops), while the lists held keep what they have.
void TestRdmContainer::supportedParametersBeyondTheirBound()
{
    RdmContainer catalogue;
    QSignalSpy logged(&catalogue, &RdmContainer::limitReached);
    quint64 key = modelKey;
    quint32 entry = 0;
    // One model takes the entries 0 to 0x1FFFF, 131072 in all, so the bound of 262144 is filled by
    // exactly two models.
    while (catalogue.supportedEntryCount() < RdmContainer::MaxSupportedEntries) {
        catalogue.addSupportedParam(key, entry);
        if (++entry > (RdmContainer::SubDeviceEntry | 0xFFFF)) {
            entry = 0;
            ++key;
        }
    }
    // Supported parameters and descriptions are counted apart; filling one leaves the other at 0.
    QCOMPARE(catalogue.entryCount(), 0);
    QCOMPARE(logged.count(), 0);
    // key has already moved past the second full model, so neither it nor this one has a list.
    const quint64 beyond = key + 1;
    // A full bound refuses models without a list. A model that has one is not refused.
    QVERIFY(!catalogue.refusesSupportedParams(modelKey));
    QVERIFY(catalogue.refusesSupportedParams(beyond));
    // A pattern, because the model and software numbers depend on how many keys the loop above
    // used.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^RDM catalogue holds 262144 supported parameters: "
                                                          "devices of manufacturer 0x7ff7, model "
                                                          ".* and any further new model get only the "
                                                          "required requests$"));
    QVERIFY(!catalogue.hasRoomForSupportedParams(beyond));
    catalogue.ensureSupportedParams(beyond);
    catalogue.addSupportedParam(beyond, 0x0082);
    // Not even the empty list that ensureSupportedParams() normally creates exists, so the model
    // stays recognisable as one without a list.
    QVERIFY(!catalogue.hasSupportedParams(beyond));
    QVERIFY(catalogue.hasRoomForSupportedParams(modelKey));
    QCOMPARE(logged.count(), 1);
    // Descriptions have their own budget.
    catalogue.addModel(beyond, "Beyond");
    QCOMPARE(catalogue.modelName(beyond), QStringLiteral("Beyond"));
}

// The standard's bounds of a model's tables, at and past each bound.
void TestRdmContainer::standardBoundsPerModel_data()
{
    // The table name selects the branch in the test, value is the number tried there, and kept
    // tells whether it must be found afterwards.
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("kept");
    QTest::newRow("personality 1") << "personality" << 1 << true;
    // 255 is the largest number that fits the 8-bit personality field; numbering starts at 1,
    // which makes 0 invalid.
    QTest::newRow("personality 255") << "personality" << 255 << true;
    QTest::newRow("personality 0") << "personality" << 0 << false;
    QTest::newRow("personality of sub-device 512") << "sub-device personality" << 512 << true;
    QTest::newRow("personality of sub-device 513") << "sub-device personality" << 513 << false;
    QTest::newRow("sensors of sub-device 512") << "sub-device sensors" << 512 << true;
    QTest::newRow("sensors of sub-device 513") << "sub-device sensors" << 513 << false;
    // At most 255 sensors numbered from 0, so 254 is the last one.
    QTest::newRow("sensor 254") << "sensor" << 254 << true;
    QTest::newRow("sensor 255") << "sensor" << 255 << false;
    // Descriptions are kept for manufacturer-specific PIDs, 0x8000 to 0xFFDF. The rows try both
    // ends and the neighbour outside each.
    QTest::newRow("description of 0x8000") << "description" << 0x8000 << true;
    QTest::newRow("description of 0xFFDF") << "description" << 0xFFDF << true;
    QTest::newRow("description of 0x7FFF") << "description" << 0x7FFF << false;
    QTest::newRow("description of 0xFFE0") << "description" << 0xFFE0 << false;
    // The marker bit for sub-devices plus the highest PID: 0x10000 | 0xFFFF. 0x20000 would need a
    // bit that has no meaning in an entry.
    QTest::newRow("supported 0x1FFFF") << "supported" << 0x1FFFF << true;
    QTest::newRow("supported 0x20000") << "supported" << 0x20000 << false;
    // A DMX universe has 512 slots, numbered 0 to 511.
    QTest::newRow("slot 511") << "slot" << 511 << true;
    QTest::newRow("slot 512") << "slot" << 512 << false;
    QTest::newRow("timing of sub-device 513") << "sub-device timing" << 513 << false;
}

void TestRdmContainer::standardBoundsPerModel()
{
    QFETCH(QString, table);
    QFETCH(int, value);
    QFETCH(bool, kept);
    RdmContainer catalogue;
    // Stays false unless a branch below finds the record, so a new table name in the rows needs
    // its own branch.
    bool found = false;
    if (table == "personality") {
        // The form without a sub-device stores for the root, which is why the name is read back
        // with sub-device 0.
        catalogue.addPersonality(modelKey, quint8(value), 4, "Mode");
        found = catalogue.personalityName(modelKey, 0, quint8(value)) == QLatin1String("Mode");
    } else if (table == "sub-device personality") {
        catalogue.addPersonality(modelKey, quint16(value), 1, 4, "Mode");
        found = catalogue.personalityName(modelKey, quint16(value), 1) == QLatin1String("Mode");
    } else if (table == "sub-device sensors") {
        catalogue.setSensorCount(modelKey, quint16(value), 1);
        found = catalogue.sensorDefinition(modelKey, quint16(value), 0) != nullptr;
    } else if (table == "sensor") {
        // A count beyond 255 is taken as 255: sensors 0 to 254.
        catalogue.setSensorCount(modelKey, 0, 300);
        found = catalogue.sensorDefinition(modelKey, 0, quint16(value)) != nullptr;
    } else if (table == "description") {
        // The return value and the lookup have to agree: true with no record, or false with one,
        // fails here whatever the row expects.
        found = catalogue.addParamDescription(modelKey, quint16(value));
        QCOMPARE(catalogue.paramDescription(modelKey, quint16(value)) != nullptr, found);
    } else if (table == "supported") {
        catalogue.addSupportedParam(modelKey, quint32(value));
        found = catalogue.isParamSupported(modelKey, quint32(value));
    } else if (table == "slot") {
        found = catalogue.addSlotInfo(modelKey, 0, 1, quint16(value), new RdmSlotInfo(0, 1));
        QCOMPARE(catalogue.slotInfo(modelKey, 0, 1, quint16(value)) != nullptr, found);
    } else if (table == "sub-device timing") {
        catalogue.addEndpointTimingDescription(modelKey, quint16(value), 1, "Fast");
        // A null map shows that a refused sub-device leaves no empty table behind.
        found = catalogue.endpointTimingDescriptions(modelKey, quint16(value)) != nullptr;
    }
    QCOMPARE(found, kept);
}

// Needs no display: it sets up a QCoreApplication, which is enough for the signals and settings of
// a catalogue without widgets.
QTEST_GUILESS_MAIN(TestRdmContainer)
#include "tst_rdmcontainer.moc"
