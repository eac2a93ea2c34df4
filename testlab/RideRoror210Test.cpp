/*
 * Gives the step machine in RideRororTest the wiring of the two-input splitter: how many ports
 * take part, their names, and which of them must see what another one drives. The hooks depend on
 * noRear(), which drops the back connectors by shifting port numbers by two.
 */
#include "RideRoror210Test.h"

#include "TwoInputConnectors.h"

namespace {

bool isOutputA(int port)
{
    return port >= 4 && port <= 9;
}

bool isOutputB(int port)
{
    return port >= 10 && port <= 13;
}
} // namespace

// 0x0FFF has twelve bits set, matching the 12 buttons of the prompt.
RideRoror210Test::RideRoror210Test(ArtNetEngine* engine, const CommandLineSwitches& switches,
                                   RdmControl* control)
    : RideRororTest(engine, switches, control, QStringLiteral("RideRoror210"), PortCount, 4, 2, {0, 2},
                    QStringLiteral("Push all 12 buttons once."), 0x0FFF)
{
}

QString RideRoror210Test::portName(int port)
{
    return TwoInputConnectors::name(port);
}

// Without the rear, driving 8 becomes connector 10, a B output, so only B inputs must see the
// pattern.
bool RideRoror210Test::expects(int driving, int sensing, bool noRear)
{
    if (noRear) {
        // Port k is the connector of index k + 2; the back connectors take no part.
        driving += 2;
        sensing += 2;
    }
    if (TwoInputConnectors::isInputA(driving))
        return TwoInputConnectors::isInputA(sensing) || isOutputA(sensing);
    if (TwoInputConnectors::isInputB(driving))
        return TwoInputConnectors::isInputB(sensing) || isOutputB(sensing);
    if (isOutputA(driving))
        return TwoInputConnectors::isInputA(sensing);
    // Reached by the B outputs alone, as all other connectors have returned above.
    return TwoInputConnectors::isInputB(sensing);
}

int RideRoror210Test::activePorts() const
{
    return noRear() ? NoRearPortCount : PortCount;
}

QString RideRoror210Test::activePortName(int port) const
{
    return portName(noRear() ? port + 2 : port);
}

bool RideRoror210Test::expectsData(int driving, int sensing) const
{
    return expects(driving, sensing, noRear());
}

QString RideRoror210Test::checkMessage() const
{
    return noRear() ? QStringLiteral("Check results without rear connection")
                    : QStringLiteral("Check results");
}

QString RideRoror210Test::endMessage() const
{
    return noRear() ? QStringLiteral("--> End data test with No rear") : QStringLiteral("--> End data test");
}
