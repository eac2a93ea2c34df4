#pragma once

#include "RideRororTest.h"

// The production test of the RDM DMX splitter with one input (with a Thru
// connector beside it) and six outputs, on two bench test nodes.
class RideRoror16Test : public RideRororTest
{
    Q_OBJECT
public:
    static constexpr int PortCount = 8;
    static constexpr int TotalSteps = 28;
    static constexpr int StopStep = 20;

    explicit RideRoror16Test(ArtNetEngine* engine,
                             const CommandLineSwitches& switches = CommandLineSwitches(),
                             RdmControl* control = nullptr);

    static QString portName(int port);
    // Whether sensing sees the pattern while driving drives it.
    static bool expects(int driving, int sensing);

protected:
    int activePorts() const override { return PortCount; }
    QString activePortName(int port) const override { return portName(port); }
    bool expectsData(int driving, int sensing) const override { return expects(driving, sensing); }
};
