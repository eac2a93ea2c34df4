/*
 * Carries the parsed switches as plain values that callers can read but not set one by one. The
 * initial values of the fields are what a reader gets when a switch is missing, so a
 * default-constructed object equals the result of parsing an empty list. Several values do not
 * tell whether their switch was given; where a matching flag exists, read that first.
 */
#pragma once

#include <QString>
#include <QStringList>

// The values of the program's command-line switches, parsed once from the
// argument list (element 0 is the program path).
class CommandLineSwitches
{
public:
    static CommandLineSwitches parse(const QStringList& arguments);

    bool noHost() const { return m_noHost; }
    bool rdmErrorLogEnabled() const { return m_rdmErrorLog; }
    // 1 without the switch and 0 when the switch has no number behind it, so the value means
    // something only together with rdmErrorLogEnabled().
    int rdmErrorValue() const { return m_rdmErrorValue; }
    bool rdmForceDiscovery() const { return m_rdmForceDiscovery; }
    bool isTestMode() const { return m_testMode; }
    // Empty when the switch is missing or its text is no IP address. The reference lives as long
    // as this object.
    const QString& ip1() const { return m_ip1; }
    const QString& ip2() const { return m_ip2; }
    int product() const { return m_product; }
    int serial() const { return m_serial; }
    int timeout() const { return m_timeout; }
    // Empty without the switch, and also when a relative path names no existing file or the
    // folders of an absolute one could not be made.
    QString testLogPath() const { return m_testLogPath; }
    bool testNoIps() const { return m_testNoIps; }
    bool testNoConfig() const { return m_testNoConfig; }
    bool testDisconnect() const { return m_testDisconnect; }
    bool testLed() const { return m_testLed; }
    bool testFan() const { return m_testFan; }
    bool testPorts() const { return m_testPorts; }
    // 0 both without the switch and when no number follows it; testPorts() tells the two apart.
    int testPortCount() const { return m_testPortCount; }
    bool testPollDut() const { return m_testPollDut; }
    bool testSerial() const { return m_testSerial; }
    bool testError() const { return m_testError; }
    bool testPsu() const { return m_testPsu; }
    bool testI2c() const { return m_testI2c; }
    bool testPoe() const { return m_testPoe; }
    bool testNoPoll() const { return m_testNoPoll; }
    bool testReset() const { return m_testReset; }
    int testProfile() const { return m_testProfile; }
    QString testPasswd() const { return m_testPasswd; }
    bool testAutoLoadOutlets() const { return m_testAutoLoadOutlets; }
    int testFanMinRpm() const { return m_testFanMinRpm; }
    int testFanMaxRpm() const { return m_testFanMaxRpm; }
    bool testFixture() const { return m_testFixture; }
    QString testRdmUid() const { return m_testRdmUid; }
    QString testFirmware() const { return m_testFirmware; }
    bool testInterface() const { return m_testInterface; }
    bool testExit() const { return m_testExit; }
    bool testLogStdout() const { return m_testLogStdout; }
    bool testReboot() const { return m_testReboot; }
    bool testNoRear() const { return m_testNoRear; }

private:
    bool m_noHost = false;
    bool m_rdmErrorLog = false;
    // Differs on purpose of the reader from parse()'s fallback of 0, which applies once the switch
    // is present.
    int m_rdmErrorValue = 1;
    bool m_rdmForceDiscovery = false;
    bool m_testMode = false;
    QString m_ip1;
    QString m_ip2;
    int m_product = 0;
    int m_serial = 0;
    // Stays 300 when the switch is missing or stands last; "-timeout abc" gives 0 instead.
    int m_timeout = 300;
    QString m_testLogPath;
    bool m_testNoIps = false;
    bool m_testNoConfig = false;
    bool m_testDisconnect = false;
    bool m_testLed = false;
    bool m_testFan = false;
    bool m_testPorts = false;
    int m_testPortCount = 0;
    bool m_testPollDut = false;
    bool m_testSerial = false;
    bool m_testError = false;
    bool m_testPsu = false;
    bool m_testI2c = false;
    bool m_testPoe = false;
    bool m_testNoPoll = false;
    bool m_testReset = false;
    // -1 stands for no usable number, which leaves 0 free as a value that can be asked for.
    int m_testProfile = -1;
    QString m_testPasswd;
    bool m_testAutoLoadOutlets = false;
    // The same 1000 and 8000 are the fallbacks in parse() for unreadable numbers; change both
    // places together.
    int m_testFanMinRpm = 1000;
    int m_testFanMaxRpm = 8000;
    bool m_testFixture = false;
    QString m_testRdmUid;
    QString m_testFirmware;
    bool m_testInterface = false;
    bool m_testExit = false;
    bool m_testLogStdout = false;
    bool m_testReboot = false;
    bool m_testNoRear = false;
};
