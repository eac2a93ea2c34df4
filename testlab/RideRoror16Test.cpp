#include "RideRoror16Test.h"

RideRoror16Test::RideRoror16Test(ArtNetEngine* engine, const CommandLineSwitches& switches,
                                 RdmControl* control)
    : RideRororTest(engine, switches, control, QStringLiteral("RideRoror16"), PortCount, 2, 1, {0},
                    QStringLiteral("Push the input button once."), 1)
{
}

QString RideRoror16Test::portName(int port)
{
    switch (port) {
    case 0:
        return QStringLiteral("Input");
    case 1:
        return QStringLiteral("Thru");
    default:
        return QStringLiteral("Output %1").arg(port - 1);
    }
}

bool RideRoror16Test::expects(int driving, int sensing)
{
    // The input and its thru connector feed everything; an output reaches back to them only.
    if (driving <= 1)
        return true;
    return sensing <= 1;
}
