#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The checks of the managed-switch production tests: each turns the text of a
// switch page or test station reply into log lines (failures begin
// "--> ERROR::"). Replies are split with empty parts kept and compared
// case-sensitively.
class SwitchChecks
{
public:
    // The value of a name in a "|"-separated name/value reply ("name/value"):
    // the last occurrence wins; a missing name or a value that is no decimal
    // integer reads 0.
    static int lookup(const QString& reply, const QString& name);

    // Fan speeds of "fan1" to "fan4": an error line each when a tested fan lies
    // below min or above max (a limit itself passes), then "Fan n: x rpm" for
    // fans 1 to fanLines.
    static QStringList fanCheck(const QString& reply, const QList<int>& testedFans, int fanLines, int minRpm,
                                int maxRpm);
    // "Fan T: ..." of a fan temperature reply ("|"-separated integers).
    static QString fanTemperatures(const QString& reply);
    // The front button: the first generation's reset button or the second's mode button.
    static QString buttonCheck(const QString& reply, bool secondGeneration);
    // Link of ports 1 to ports (entries counted from 1): state "Up" and a mode
    // containing "1Gfdx" pass; fewer entries than ports is reported too.
    static QStringList portSpeedCheck(const QString& reply, int ports);
    // Delivered PoE power of ports up to highestPort: the reply holds ports + 1
    // entries; more than 5 W and less than 15 W pass.
    static QStringList poePowerCheck(const QString& reply, int ports, int highestPort);
    // The power-supply read-backs: empty when the reply holds the expected
    // values, else the error line of sub-step.
    static QString poeConfigReadBack(const QString& reply, int first, int second, int subStep);
    static QString switchPowerReadBack(const QString& reply, int expected, int subStep);
    // The firmware version of a "/stat/sys" reply ("" when it holds none).
    static QString firmwareVersion(const QString& reply, bool* found = nullptr);

    // The loss of a first-generation ping summary into two flags: true for no
    // loss, false for any loss or no "received,"; a reply without "%" or with a
    // figure that does not read leaves them.
    static void readPingLoss(const QString& reply, bool& first, bool& second);
    // The second generation's "|"-separated traffic entries: one line per
    // entry that names a test.
    static QStringList trafficCheck(const QString& reply);
};
