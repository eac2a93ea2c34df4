#pragma once

#include "CommandLineSwitches.h"

#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

class ArtNetEngine;
class NetworkDeviceData;
class BoundedHttpRequest;
class QSoundLogPlayer;
class QTimer;
class RdmControl;
class TvrDmxTest;

namespace Ui {
class TestLab;
}

// The production test bench shown in test mode: picks a device type and a
// serial number, waits until the test devices or the device under test are
// reachable, runs the type's test object, shows its log and progress, and at
// the end appends the log to the test-log file and bumps the serial number.
class TestLabWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TestLabWidget(ArtNetEngine* engine, QWidget* parent = nullptr,
                           Qt::WindowFlags flags = Qt::WindowFlags());
    ~TestLabWidget() override;

    ArtNetEngine* artNetEngine() const { return m_engine; }
    // Takes the command line, the selected interface address and the device
    // registry (where the "-ip1"/"-ip2" test devices show up; may be null) and
    // does what the switches ask at start-up: the error line, the type
    // selection, the wait for the devices and the automatic start.
    void applySwitches(const CommandLineSwitches& switches, const QString& interfaceAddress,
                       NetworkDeviceData* devices);

    // The RDM controller (with its device registry) the splitter tests reach
    // their device through; may be null.
    void setRdmControl(RdmControl* control) { m_rdmControl = control; }

    // The current test object (null before the first start of a type).
    TvrDmxTest* currentTest() const { return m_test; }

signals:
    void startTesting();
    void checkIpTimedOut();
    // Each line as it is appended to the log view, before the view's rich text
    // collapses its blanks.
    void lineAppended(const QString& text);

private slots:
    void testChanged(int index);
    void testStarted();
    void testStopped();
    void testReset();
    void testFinished();
    void updateStepProgress(int value, int maximum);
    void updateTotalProgress(int value, int maximum);
    void checkIp();
    void checkIpTimeOut();
    void checkDut();
    void checkDutTimeOut();
    void logTestToFile();
    void waitForStart();
    // The DUT probe answered, failed or was given up.
    void managerFinished(BoundedHttpRequest* probe);
    void logToStdout(const QString& text);

private:
    void appendLine(const QString& text);
    void startTest();
    void connectTest(TvrDmxTest* test);
    void startWaiting();
    void beginStartDelay(const QString& line);
    void deleteWaitTimer();
    void abortProbe();
    void timedOut(const QString& line);
    void enableControls();
    // Appends the lines the "-testlog" file does not hold yet, then plays the ready sound when
    // asked; false (with the error shown) when they could not be written, true also when no file
    // is named.
    bool writeTestLog(bool readySound = true);
    // The last line of a run's record: whether the unit passed.
    QString verdictLine() const;
    static QString notPassed(const QString& reason);
    void playReadySound();

    std::unique_ptr<Ui::TestLab> m_ui;
    ArtNetEngine* m_engine;
    NetworkDeviceData* m_devices = nullptr;
    RdmControl* m_rdmControl = nullptr;
    CommandLineSwitches m_switches;
    QString m_interfaceAddress;
    TvrDmxTest* m_test = nullptr;
    QDateTime m_deadline;
    QTimer* m_waitTimer = nullptr;
    QTimer* m_retryTimer;
    QPointer<BoundedHttpRequest> m_probe;
    QList<QMetaObject::Connection> m_testConnections;
    // A test object's run is under way (until its testFinished).
    bool m_running = false;
    // The operator pressed Stop or Reset during the run.
    bool m_stopRequested = false;
    // The run ended at once on "-testerror".
    bool m_errorEarlier = false;
    // The log lines, as plain text, not yet appended to the "-testlog" file.
    QStringList m_unwritten;
    std::unique_ptr<QSoundLogPlayer> m_sound;
};
