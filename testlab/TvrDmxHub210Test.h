#pragma once

#include "TvrDmxTest.h"

#include <QHostAddress>
#include <QStringList>
#include <QVector>

class ArtNetDataLoop;
class ArtNetEngine;

// The production test of the DMX hub with two inputs (A and B, back and front
// connectors) and ten outputs: four bench test nodes cabled to its 14
// connectors drive each connector in turn and read the others back, under the
// four settings of the input (bidirectional) and output (zone) switches.
class TvrDmxHub210Test : public TvrDmxTest
{
    Q_OBJECT
public:
    static constexpr int PortCount = 14;
    static constexpr int TotalSteps = 341;
    static constexpr int StopStep = 30;

    explicit TvrDmxHub210Test(ArtNetEngine* engine);
    ~TvrDmxHub210Test() override;

    // Whether port sensing sees the pattern while port driving drives it, in
    // sub-test 1 to 4.
    static bool expectsData(int subTest, int driving, int sensing);
    static QString portName(int port);

    int currentStep() const { return m_step; }
    int drivingPort() const { return m_drivingPort; }
    bool isQuick() const { return m_quick; }
    const ArtNetDataLoop* dataLoop() const { return m_loop; }

public slots:
    void startTest() override;
    void stopTest() override;

signals:
    void stepUp();

private slots:
    void step();
    void loopFinished();

protected:
    void managerFinished(const QByteArray& body) override;

private:
    void setupTest();
    void prompt(const QString& text);
    void setupTestNode(int first, int end);
    void startDataLoop();
    void checkResults(int subTest);
    bool takeAddresses(const QStringList& texts);

    ArtNetEngine* m_engine;
    ArtNetDataLoop* m_loop;
    QVector<QHostAddress> m_testIp;
    QByteArray m_lastReply;
    int m_step = 0;
    int m_drivingPort = 0;
    int m_progressCounter = 0;
    bool m_quick = false;
    // Whether the set-up has given four usable addresses; until then a run
    // begins with the set-up again.
    bool m_configured = false;
};
