/*
 * Maps a "-product" number to a type index, and that index to the serial code, the model name and
 * the test object. The index is the shared key: modelNames is ordered by it and the switches below
 * spell it out as a number, so a type that moves in the list has to move in all of them. A type
 * with a test must stand in both serialCode() and createTest(), because hasTest() looks at the
 * serial code alone.
 */
#include "TestProductTable.h"

#include "CommandLineSwitches.h"
#include "EthQuellonTest.h"
#include "EthQuellonTestV2.h"
#include "RideRoror16Test.h"
#include "RideRoror210Test.h"
#include "TvrDmxHub210Test.h"

#include <QCoreApplication>
#include <utility>

namespace {
// "-product" number to type index.
const std::pair<int, int> productIndexes[] = {{6, 10},  {29, 9},  {30, 8},  {32, 6},  {36, 15}, {37, 13},
                                              {38, 16}, {40, 19}, {42, 14}, {44, 22}, {45, 7},  {48, 17},
                                              {52, 21}, {55, 20}, {56, 18}, {64, 23}};

// The model names by type index; from index 14 on they are translated.
const char* const modelNames[TestProductTable::TypeCount] = {
    "OrviNet DMX8",
    "OrviNet DMX2",
    "OrviNet DMX4",
    "OrviNode 1",
    "OrviNode 2",
    "OrviNode 4",
    "OrviNode 12",
    "OrviNode 12 RJ45",
    "OrviNode 4 DIN",
    "OrviNode 4 Wall",
    "OrviHub 2.10",
    "OrviCore",
    "OrviNode 8 IP",
    "OrviHub 1.6",
    QT_TRANSLATE_NOOP("TestProductTable", "OrviSwitch 8 PoE"),
    QT_TRANSLATE_NOOP("TestProductTable", "OrviSwitch 12"),
    QT_TRANSLATE_NOOP("TestProductTable", "OrviSwitch 14"),
    QT_TRANSLATE_NOOP("TestProductTable", "OrviSwitch 16"),
    QT_TRANSLATE_NOOP("TestProductTable", "OrviSwitch 16 II"),
    QT_TRANSLATE_NOOP("TestProductTable", "OrviSwitch 10 Rack"),
    QT_TRANSLATE_NOOP("TestProductTable", "OrviSwitch 13"),
    QT_TRANSLATE_NOOP("TestProductTable", "OrviSwitch 26 G2"),
    QT_TRANSLATE_NOOP("TestProductTable", "OrviSplit 2.10"),
    QT_TRANSLATE_NOOP("TestProductTable", "OrviSplit 1.6"),
};
} // namespace

// A linear search that returns the first match. Types 0 to 5, 11 and 12 have no entry, so no
// product number leads to them. The -1 for an unknown number may be passed on: modelName() and
// serialCode() answer it with an empty text, createTest() with null.
int TestProductTable::indexOfProduct(int product)
{
    for (const auto& entry : productIndexes) {
        if (entry.first == product)
            return entry.second;
    }
    return -1;
}

// The code is the type's "-product" number in three digits: product 55 has index 20, and index 20
// gives "055".
QString TestProductTable::serialCode(int index)
{
    switch (index) {
    case 10:
        return QStringLiteral("006");
    case 15:
        return QStringLiteral("036");
    case 16:
        return QStringLiteral("038");
    case 17:
        return QStringLiteral("048");
    case 18:
        return QStringLiteral("056");
    case 20:
        return QStringLiteral("055");
    case 21:
        return QStringLiteral("052");
    case 22:
        return QStringLiteral("044");
    case 23:
        return QStringLiteral("064");
    default:
        return QString();
    }
}

// Index 10 with serial 42 gives "Serial number: QZK0060042". Four digits is a minimum width, so
// 12345 is written in full.
QString TestProductTable::serialLine(int index, int serial)
{
    return QStringLiteral("Serial number: QZK%1%2")
        .arg(serialCode(index))
        .arg(serial, 4, 10, QLatin1Char('0'));
}

QString TestProductTable::modelName(int index)
{
    if (index < 0 || index >= TypeCount)
        return QString();
    // The names before index 14 are the same in every language. The later ones are looked up at
    // each call, under the context they were marked with in the table.
    if (index < 14)
        return QString::fromLatin1(modelNames[index]);
    return QCoreApplication::translate("TestProductTable", modelNames[index]);
}

// The number given to the EthQuellon tests is the one in the type's model name: index 16,
// "OrviSwitch 14", passes 14. Indexes 17 and 18 share the value 16. Only types 22 and 23 are given
// rdmControl.
TvrDmxTest* TestProductTable::createTest(int index, ArtNetEngine* engine, const CommandLineSwitches& switches,
                                         const QString& interfaceAddress, RdmControl* rdmControl)
{
    switch (index) {
    case 10:
        return new TvrDmxHub210Test(engine);
    case 15:
        return new EthQuellonTest(engine, 12, switches, interfaceAddress);
    case 16:
        return new EthQuellonTest(engine, 14, switches, interfaceAddress);
    case 17:
    case 18:
        return new EthQuellonTest(engine, 16, switches, interfaceAddress);
    case 20:
        return new EthQuellonTest(engine, 13, switches, interfaceAddress);
    case 21:
        return new EthQuellonTestV2(engine, 26, switches);
    case 22:
        return new RideRoror210Test(engine, switches, rdmControl);
    case 23:
        return new RideRoror16Test(engine, switches, rdmControl);
    default:
        return nullptr;
    }
}
