#pragma once

#include "CommandLineSwitches.h"
#include "TvrDmxTest.h"

#include <QHostAddress>
#include <QStringList>
#include <QUrlQuery>
#include <QVector>

#include <initializer_list>
#include <utility>

class QTimer;

// What both generations of the managed-switch production test share: the
// ports under test, the web credential, the address set-up, the switch page
// and test station requests, the operator's prompts, questions and notices,
// the blocking pauses, the wait timer, the reply handling of the step machine
// and the feature rounds both generations run alike.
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
    // An address a generation asks for beyond the switch and the second one: its stored key, its
    // text (the default before the set-up, the stored or entered one after it), its form field
    // (the label also names it in a set-up error) and, after the set-up, the host it names.
    struct PlanAddress
    {
        QString key;
        QString value;
        QString label;
        int row = 0;
        int column = 0;
        QHostAddress host;
    };

    // One round of an LED test: the question on what the previous round lit (none in the first)
    // with its failure line, the values it posts, each left out where null (every port's LED, the
    // poe, status, redundancy and psu group, the status LED alone, the override), and its log line.
    struct LedRound
    {
        const char* question;
        const char* failure;
        const char* port;
        const char* group;
        const char* status;
        const char* override;
        const char* line;
    };

    QuellonTestBase(const CommandLineSwitches& switches, int portCount, int totalSteps, int finishStep);

    // Step 0: the set-up of the addresses; it leaves for step 1 when they are usable.
    virtual void setupTest() = 0;
    // Runs the action of the current step from step 3 on (the programmer cable and the serial
    // console before it are alike in both generations).
    virtual void runStep() = 0;
    // Clears the sub-step counters and results.
    virtual void clearCounters() = 0;

    void getPage(const QString& page);
    void postPage(const QString& page, const QUrlQuery& form);
    void getStation(const QHostAddress& station, const QString& page);
    void postStation(const QHostAddress& station, const QString& page, const QUrlQuery& form);
    // A form of the items in their order.
    static QUrlQuery formQuery(std::initializer_list<std::pair<QString, QString>> items);
    // The override of the switch's LEDs, fans and buttons on or off.
    static QUrlQuery overrideForm(bool on);
    // The PoE mode of ports first to last, each with its port number.
    static QUrlQuery poeModeForm(int first, int last, const QString& mode);
    void sendLines(const QStringList& lines);

    // The operator dialogs; false when a stop ended the run meanwhile.
    bool prompt(const QString& title, const QString& text);
    bool question(const QString& title, const QString& text, const QString& failure);
    bool notice(const QString& title, const QString& text);
    // Blocks for the (scaled) duration, as the operator's bench expects.
    static void pause(int ms);
    void startWait(int ms);

    // The set-up step: takes the switch address, the second one (a host behind the switch or the
    // test station; secondDefault when nothing is stored) and the plan from the command line, the
    // stored values or the set-up form, stores them again and logs the first two. False when the
    // run ended at set-up or was stopped meanwhile.
    bool setupAddresses(const QString& secondDefault, const QString& secondName, QHostAddress& second,
                        QVector<PlanAddress>& plan);
    // Leaves the set-up for the first feature step.
    void leaveSetup();

    // The feature group of the current step runs when its switch is on; otherwise the group's two
    // steps are skipped.
    bool enterGroup(bool wanted);
    // Counts a group's round and runs its first step again.
    void nextRound(int& counter, int firstStep);

    // The pieces of the feature groups both generations run alike.
    // The rounds of the LED test, each posted to page.
    void ledRounds(const LedRound* rounds, int count, const QString& page);
    // The fan test under the override: the first fans set to 60%, read back after settleMs, then off.
    void fanRounds(int fans, int settleMs);
    // Round 0 to 2 of a button test under the override; name is the button in the log lines.
    void buttonOverrideRound(int round, const QString& name);
    // The port test's notice; false when a stop ended the run meanwhile.
    bool portsConnected();
    void getPortSpeeds();
    // Logs the check of the last reply's port speeds.
    void reportPortSpeeds();
    void postPoe(const QUrlQuery& form, const QString& line);
    void readPoeStatus();

    // Takes an address text for a field; logs the set-up error and returns a
    // null address when it names no single host.
    QHostAddress takeAddress(const QString& text, const QString& field);
    // Ends the run at set-up: the next start begins with the set-up again.
    void endAtSetup();
    // Logs the error when the ports under test lie outside 1 to maximum; true when they are usable.
    bool checkPorts(int maximum);

    void advance(int by);
    const CommandLineSwitches& switches() const { return m_switches; }
    void managerFinished(const QByteArray& body) override;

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
    // The round counters of the groups both generations run.
    int m_led = 0;
    int m_fan = 0;
    int m_poe = 0;
    QTimer* m_waitTimer;

private:
    // Step 1 and 2: the programmer cable is disconnected, and the serial console is given time to
    // come up. Each is skipped without its feature switch.
    void disconnectProgrammerStep();
    void serialConsoleStep();

private slots:
    void step();
    void waitTimedOut();
};
