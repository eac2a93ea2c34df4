#pragma once

#include "CommandLineSwitches.h"
#include "TvrDmxTest.h"

#include <QHostAddress>
#include <QUrlQuery>

class QAuthenticator;
class QTimer;

// What both generations of the managed-switch production test share: the
// ports under test, the web credential, the switch page and test station
// requests, the operator's prompts, questions and notices, the blocking
// pauses, the wait timer and the reply handling of the step machine.
class QuellonTestBase : public TvrDmxTest
{
    Q_OBJECT
public:
    ~QuellonTestBase() override;

    int portCount() const { return m_portCount; }
    int portsUnderTest() const { return m_ports; }
    int currentStep() const { return m_step; }
    QString credential() const { return m_credential; }
    QHostAddress dutAddress() const { return m_dut; }

    // "http://<credential>@<dut><page>" with the switch form's Content-Type.
    QNetworkRequest switchRequest(const QString& page) const;
    // "http://<station><page>", no credential, with the same Content-Type.
    static QNetworkRequest stationRequest(const QHostAddress& station, const QString& page);

public slots:
    void startTest() override;
    void stopTest() override;

signals:
    void stepUp();

protected:
    QuellonTestBase(const CommandLineSwitches& switches, int portCount, int totalSteps, int finishStep);

    // Runs the action of the current step.
    virtual void runStep() = 0;
    // Clears the sub-step counters and results.
    virtual void clearCounters() = 0;

    void getPage(const QString& page);
    void postPage(const QString& page, const QUrlQuery& form);
    void getStation(const QHostAddress& station, const QString& page);
    void postStation(const QHostAddress& station, const QString& page, const QUrlQuery& form);

    // The operator dialogs; false when a stop ended the run meanwhile.
    bool prompt(const QString& title, const QString& text);
    // The first two steps both generations share: the programmer cable is disconnected, and the
    // serial console is given time to come up. Each is skipped without its feature switch.
    void disconnectProgrammerStep();
    void serialConsoleStep();
    bool question(const QString& title, const QString& text, const QString& failure);
    bool notice(const QString& title, const QString& text);
    // Blocks for the (scaled) duration, as the operator's bench expects.
    static void pause(int ms);
    void startWait(int ms);

    // Takes an address text for a field; logs the set-up error and returns a
    // null address when it names no single host.
    QHostAddress takeAddress(const QString& text, const QString& field);
    // Ends the run at set-up: the next start begins with the set-up again.
    void endAtSetup();
    // Logs the error when the ports under test lie outside 1 to maximum; true when they are usable.
    bool checkPorts(int maximum);

    void advance(int by);
    const CommandLineSwitches& switches() const { return m_switches; }

    const CommandLineSwitches m_switches;
    const int m_portCount;
    const int m_ports;
    const int m_totalSteps;
    const int m_finishStep;
    QString m_credential;
    QHostAddress m_dut;
    QByteArray m_lastReply;
    int m_step = 0;
    int m_runningStep = 0;
    QTimer* m_waitTimer;

private slots:
    void step();
    void managerFinished(QNetworkReply* reply);
    void waitTimedOut();
    void authenticate(QNetworkReply* reply, QAuthenticator* authenticator);
};
