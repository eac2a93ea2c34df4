#pragma once

#include <QString>

class ArtNetEngine;
class CommandLineSwitches;
class RdmControl;
class TvrDmxTest;

// The device types of the bench: the type list's index of a "-product"
// number, and for the types with a production test their serial code and
// test object.
class TestProductTable
{
public:
    static constexpr int TypeCount = 24;

    // The type index of a "-product" number, or -1 for an unknown number.
    static int indexOfProduct(int product);
    // The three-digit serial code after "QZK" of a type with a test, else empty.
    static QString serialCode(int index);
    static bool hasTest(int index) { return !serialCode(index).isEmpty(); }
    // The serial line of a run: "Serial number: QZK<code><serial in 4 digits>".
    static QString serialLine(int index, int serial);
    // The model name of a type, as the type list shows it.
    static QString modelName(int index);
    // A new test object for a type with a test (owned by the caller), else null.
    // switches and interfaceAddress: the command line and the selected interface, which the
    // tests read for their set-up and feature groups; rdmControl: the RDM controller (with its
    // device registry) the splitter tests reach their device through.
    static TvrDmxTest* createTest(int index, ArtNetEngine* engine, const CommandLineSwitches& switches,
                                  const QString& interfaceAddress, RdmControl* rdmControl = nullptr);
};
