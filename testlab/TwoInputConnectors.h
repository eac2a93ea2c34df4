#pragma once

#include <QString>

// The connector layout of the two-input DMX products (hub and splitter): connectors 0 to 3 are
// input B back, input A back, input A front and input B front; the outputs follow from 4 on.
class TwoInputConnectors
{
public:
    static QString name(int connector);
    static bool isInputA(int connector) { return connector == 1 || connector == 2; }
    static bool isInputB(int connector) { return connector == 0 || connector == 3; }
};
