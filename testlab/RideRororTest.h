#pragma once

#include "CommandLineSwitches.h"
#include "TvrDmxTest.h"

#include <QHostAddress>
#include <QPointer>
#include <QStringList>
#include <QVector>

class ArtNetDataLoop;
class ArtNetEngine;
class QTimer;
class RdmControl;
class RdmDevice;

// The production test of the maker's RDM DMX splitters: over RDM it upgrades the
// firmware, switches the test mode on, drives the LEDs, reads the buttons and
// recalls the test preset; over Art-Net its bench test nodes drive each DMX
// connector in turn and read the others back. The models differ in their
// connectors, test nodes and expected routing (see the derived tests).
class RideRororTest : public TvrDmxTest
{
    Q_OBJECT
public:
    // How long a step waits for the splitter's acknowledgement.
    static constexpr int AckTimeoutMs = 5000;

    ~RideRororTest() override;

    int currentStep() const { return m_step; }
    int drivingPort() const { return m_drivingPort; }
    int totalSteps() const { return m_finalStep; }
    bool isQuick() const { return m_quick; }
    QString dutUid() const { return m_uid; }
    const ArtNetDataLoop* dataLoop() const { return m_loop; }
    // The 7 LED bytes of colour 1 (red), 2 (green), 3 (blue), else off.
    static QByteArray ledColour(int colour);
    static QString colourName(int colour);

public slots:
    void startTest() override;
    void stopTest() override;

signals:
    void stepUp();

protected:
    // nodes: the bench test nodes (four connectors each); rebootNodes: the
    // indexes of the test nodes rebooted at the end.
    RideRororTest(ArtNetEngine* engine, const CommandLineSwitches& switches, RdmControl* control,
                  const QString& settingsGroup, int ports, int nodes, int rdmPorts,
                  const QVector<int>& rebootNodes, const QString& buttonPrompt, quint16 pushedOk);

    // The connectors that take part in a data round, and a connector's name.
    virtual int activePorts() const = 0;
    virtual QString activePortName(int port) const = 0;
    // Whether sensing port sees the pattern while driving port drives it.
    virtual bool expectsData(int driving, int sensing) const = 0;
    virtual QString checkMessage() const { return QStringLiteral("Check results"); }
    virtual QString endMessage() const { return QStringLiteral("--> End data test"); }

    const CommandLineSwitches& switches() const { return m_switches; }
    void managerFinished(const QByteArray& body) override;

private slots:
    void step();
    void loopFinished();
    void waitTimedOut();
    void ackTimedOut();
    void rideRororTestModeEnableAck(RdmDevice* device);
    void rideRororLedColourAck(RdmDevice* device);
    void rideRororTestRcallPresetAck(RdmDevice* device);
    void rideRororCurrentButtonAck(quint16 state, RdmDevice* device);
    void rideRororPushedButtonAck(quint16 state, RdmDevice* device);
    void logMessage(const QString& text);

private:
    enum class Awaiting
    {
        Nothing,
        TestMode,
        LedColour,
        CurrentButton,
        PushedButton,
        PresetRecall
    };

    void next();
    void progress();
    void setupTest();
    void rdmNodeSetup();
    void startWait(int ms);
    void firmwareUpgrade();
    void testMode(bool on);
    void sendLedColour(int colour);
    void ledPrompt(int colour);
    void currentButton();
    void pushedButton();
    void recallPreset();
    void setupTestNode(int node, bool allSensing);
    void checkResults();
    void reboot(int node);
    void finish();
    RdmDevice* findDut() const;
    void await(Awaiting what);
    bool takeAck(Awaiting what, RdmDevice* device);
    bool hasUid() const { return !m_uid.isEmpty(); }
    bool rdmTests() const;

    ArtNetEngine* m_engine;
    CommandLineSwitches m_switches;
    RdmControl* m_control;
    QString m_settingsGroup;
    int m_nodes;
    int m_rdmPorts;
    QVector<int> m_rebootNodes;
    QString m_buttonPrompt;
    quint16 m_pushedOk;
    ArtNetDataLoop* m_loop;
    QVector<QHostAddress> m_testIp;
    QByteArray m_lastReply;
    QString m_uid;
    RdmDevice* m_dut = nullptr;
    QTimer* m_waitTimer;
    QTimer* m_ackTimer;
    Awaiting m_awaiting = Awaiting::Nothing;
    bool m_stopped = false;
    int m_step = 0;
    int m_drivingPort = 0;
    bool m_quick = false;
    // Step numbers: first set-up step of the driving round (16), the Art-Net
    // loop, the check, the first closing step, the RDM set-up after it, the
    // test-mode-off step and the last step.
    int m_loopStep;
    int m_checkStep;
    int m_closingStep;
    int m_rdmCloseStep;
    int m_testModeOffStep;
    int m_finalStep;
};
