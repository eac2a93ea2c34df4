/*
 * Turns a connector number into its label: 0 to 3 index the table, 4 gives Output 1.
 */
#include "TwoInputConnectors.h"

namespace {
const char* const inputNames[4] = {"Input B back", "Input A back", "Input A front", "Input B front"};
}

QString TwoInputConnectors::name(int connector)
{
    if (connector >= 0 && connector < 4)
        return QLatin1String(inputNames[connector]);
    return QStringLiteral("Output %1").arg(connector - 3);
}
