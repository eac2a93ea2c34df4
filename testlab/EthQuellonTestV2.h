#pragma once

#include "QuellonTestBase.h"

class ArtNetEngine;

// The production test of the second-generation managed switch (26 ports):
// addresses of the switch and of one test station, then the feature groups
// the command line asks for: program cable, serial console, redundant power
// supply, LED override, four fans, mode button, port link speeds on SFP and
// copper, a port traffic test run by the test station, and PoE on every port.
class EthQuellonTestV2 : public QuellonTestBase
{
    Q_OBJECT
public:
    static constexpr int TotalSteps = 17;

    EthQuellonTestV2(ArtNetEngine* engine, int portCount, const CommandLineSwitches& switches);

    QHostAddress stationAddress() const { return m_station; }

protected:
    void setupTest() override;
    void runStep() override;
    void clearCounters() override;

private:
    void testLeds();
    void testModeButton();
    void checkModeButton();
    void testPortSpeeds();
    void testPoe();
    QString trafficPage(bool read) const;

    QHostAddress m_station;
    int m_button = 0;
    int m_speed = 0;
    // Whether the last reply holds traffic results fetched in this run.
    bool m_haveTraffic = false;
};
