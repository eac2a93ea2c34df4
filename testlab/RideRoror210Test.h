#pragma once

#include "RideRororTest.h"

// The production test of the RDM DMX splitter with two inputs (A and B, back
// and front connectors; A feeds outputs 1 to 6, B outputs 7 to 10), on four
// bench test nodes. Without the rear connection the back connectors take no
// part and the twelve others move up to test-node ports 0 to 11.
class RideRoror210Test : public RideRororTest
{
    Q_OBJECT
public:
    static constexpr int PortCount = 14;
    static constexpr int NoRearPortCount = 12;
    static constexpr int TotalSteps = 33;
    static constexpr int StopStep = 22;

    explicit RideRoror210Test(ArtNetEngine* engine,
                              const CommandLineSwitches& switches = CommandLineSwitches(),
                              RdmControl* control = nullptr);

    static QString portName(int port);
    // Whether sensing sees the pattern while driving drives it, with or without the rear connection
    // (ports numbered as the data test numbers them).
    static bool expects(int driving, int sensing, bool noRear);

protected:
    int activePorts() const override;
    QString activePortName(int port) const override;
    bool expectsData(int driving, int sensing) const override;
    QString checkMessage() const override;
    QString endMessage() const override;

private:
    bool noRear() const { return switches().testNoRear(); }
};
