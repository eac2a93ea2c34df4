#pragma once

#include "QuellonTestBase.h"

#include <QVector>

class ArtNetEngine;

// The production test of the first-generation managed switches (12 to 16
// ports): addresses of the switch, the hosts behind its ports and the four
// test stations, then the feature groups the command line asks for: program
// cable, serial console, LED override, redundant power supply, fans, reset
// button, port link speeds, I2C test LED, port-to-port traffic and PoE.
class EthQuellonTest : public QuellonTestBase
{
    Q_OBJECT
public:
    static constexpr int TotalSteps = 21;
    static constexpr int MaximumPorts = 16;
    static constexpr int StationCount = 4;

    EthQuellonTest(ArtNetEngine* engine, int portCount, const CommandLineSwitches& switches,
                   const QString& interfaceAddress);

    // The default host address, the test station interface and the test
    // station of a port index (0 to 15).
    static QString defaultAddress(int index);
    static QString interfaceName(int index);
    static int stationOf(int index) { return index % 2 + 2 * (index / 8); }
    // The ping that port index i starts towards port index j.
    static QString pingCommand(int i, int j, const QString& target);

protected:
    void setupTest() override;
    void runStep() override;
    void clearCounters() override;

private:
    void testLeds();
    void testLedsMa();
    void testRedundantPsu();
    void checkPsu();
    void checkFans();
    void testFansMa();
    void checkFansMa();
    void testResetButton();
    void checkResetButton();
    void requestPortSpeeds();
    void testI2c();
    void startPings();
    void readPings();
    void checkTraffic();
    void testPoe();
    int nextPort(int i) const { return i + 1 == m_ports ? 0 : i + 1; }

    QString m_interfaceAddress;
    QHostAddress m_secondHost;
    QVector<QHostAddress> m_ipPlan;
    QVector<QHostAddress> m_stations;
    bool m_results[MaximumPorts + 1][2] = {};
    int m_psu = 0;
    int m_reset = 0;
    int m_i2c = 0;
    int m_traffic = 0;
};
