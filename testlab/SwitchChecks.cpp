/*
 * Parses the text replies of a switch and its test station and judges them against limits or
 * expected values handed in by the caller. Replies are cut at "|" or "/", and traffic entries at
 * "_", into fields picked by position or, through lookup, by name. Where a bad number may count as
 * 0 the parsing goes through readInt; where 0 would be a valid answer, toInt is used with its flag
 * so that unreadable text cannot pass. Nothing is kept between calls, so the checks can run in any
 * order; readPingLoss alone reports through flags the caller owns.
 */
#include "SwitchChecks.h"

#include <QDebug>

namespace {
// Text that is empty, not a decimal integer or out of int range gives 0, so callers cannot tell it
// from a real 0 unless they pass ok.
int readInt(const QString& text, bool* ok = nullptr)
{
    bool converted = false;
    const int value = text.toInt(&converted, 10);
    if (ok)
        *ok = converted;
    return converted ? value : 0;
}

// The text after a "received," or "errors," mark up to its first "%"; null when there is none.
QString lossFigure(const QString& text, int from)
{
    const QString rest = text.mid(from);
    const int percent = rest.indexOf(QLatin1Char('%'));
    // The null string fails toInt later, so a missing percent sign counts as an unreadable figure
    // and not as zero loss.
    return percent < 0 ? QString() : rest.left(percent);
}
} // namespace

int SwitchChecks::lookup(const QString& reply, const QString& name)
{
    int value = 0;
    const QStringList entries = reply.split(QLatin1Char('|'));
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(QLatin1Char('/'));
        // split with empty parts kept returns at least one part, so at(0) is valid even for an
        // empty entry. value(1) gives an empty string when the "/" is missing, which reads as 0.
        if (parts.at(0) == name)
            value = readInt(parts.value(1));
    }
    return value;
}

QStringList SwitchChecks::fanCheck(const QString& reply, const QList<int>& testedFans, int fanLines,
                                   int minRpm, int maxRpm)
{
    QStringList lines;
    bool belowMin = false;
    bool aboveMax = false;
    for (int fan : testedFans) {
        // A fan missing from the reply reads as 0 rpm and so fails any minimum above 0. The two
        // flags gather the results of all tested fans, which limits the errors to one line per
        // limit.
        const int rpm = lookup(reply, QStringLiteral("fan%1").arg(fan));
        belowMin = belowMin || rpm < minRpm;
        aboveMax = aboveMax || rpm > maxRpm;
    }
    if (belowMin)
        lines << QStringLiteral("--> ERROR::FanTest (Min): Unexpected fan values");
    if (aboveMax)
        lines << QStringLiteral("--> ERROR::FanTest (Max): Unexpected fan values");
    // The listing runs over fanLines and not testedFans, so it can show fans that were not judged.
    for (int fan = 1; fan <= fanLines; ++fan)
        lines
            << QStringLiteral("Fan %1: %2 rpm").arg(fan).arg(lookup(reply, QStringLiteral("fan%1").arg(fan)));
    return lines;
}

QString SwitchChecks::fanTemperatures(const QString& reply)
{
    const QStringList fields = reply.split(QLatin1Char('|'));
    // Fields are taken by position; value() makes a short reply print 0 for the absent ones.
    return QStringLiteral("Fan T: %1 - T on: %2 - T full: %3 - T hyst: %4")
        .arg(readInt(fields.value(0)))
        .arg(readInt(fields.value(1)))
        .arg(readInt(fields.value(2)))
        .arg(readInt(fields.value(3)));
}

QString SwitchChecks::buttonCheck(const QString& reply, bool secondGeneration)
{
    // A reply without this name reads as 0 and therefore reports the button as not pressed.
    const bool pressed = lookup(reply, QStringLiteral("fr_bttn_pressed")) != 0;
    if (secondGeneration)
        return pressed ? QStringLiteral("Button pressed")
                       : QStringLiteral("--> ERROR::ButtonTest: Button not pressed");
    return pressed ? QStringLiteral("Reset pressed")
                   : QStringLiteral("--> ERROR::ResetTest: Reset not pressed");
}

QStringList SwitchChecks::portSpeedCheck(const QString& reply, int ports)
{
    QStringList lines;
    const QStringList entries = reply.split(QLatin1Char('|'));
    for (int i = 0; i < entries.size() && i < ports; ++i) {
        const QStringList fields = entries.at(i).split(QLatin1Char('/'));
        bool ok = false;
        const int port = fields.at(0).toInt(&ok, 10);
        if (!ok || port == 0)
            continue;
        // Fields 9 and 10 come back empty when the entry is too short, so the port gets an error
        // line.
        const QString state = fields.value(9);
        const QString mode = fields.value(10);
        if (state != QLatin1String("Up") || !mode.contains(QLatin1String("1Gfdx")))
            lines << QStringLiteral("--> ERROR::Speedtest: Port %1 incorrect link: %2 - %3")
                         .arg(port)
                         .arg(state, mode);
    }
    // No port may pass unseen.
    if (entries.size() < ports)
        lines << QStringLiteral("--> ERROR::Speedtest: Not all ports tested %1").arg(entries.size());
    return lines;
}

QStringList SwitchChecks::poePowerCheck(const QString& reply, int ports, int highestPort)
{
    QStringList entries = reply.split(QLatin1Char('|'));
    // The extra entry is the last one, dropped below unread; a reply that ends in "|" yields such
    // an empty entry. Any other count rejects the whole reply, since entries could not be matched
    // to ports.
    if (entries.size() != ports + 1)
        return {QStringLiteral("--> ERROR::PoeTest: Testing POE invalid read back")};
    entries.removeLast();
    QStringList lines;
    for (const QString& entry : qAsConst(entries)) {
        const QStringList fields = entry.split(QLatin1Char('/'));
        // Higher ports are skipped before their power is parsed, so unreadable power there does no
        // harm. An unreadable port number reads as 0 and is still checked.
        if (readInt(fields.at(0)) > highestPort)
            continue;
        bool ok = false;
        const int tenths = fields.value(2).toInt(&ok, 10);
        if (!ok) {
            lines << QStringLiteral("--> ERROR::PoeTest: Testing POE invalid power value");
            // One unreadable power value ends the check; lines already gathered for earlier ports
            // are kept.
            break;
        }
        // The reply gives tenths of a watt: 74 becomes 7.4 and is logged as "7.40(W)". Both limits
        // are exclusive, so 50 and 150 fail while 51 and 149 pass.
        const double watts = tenths / 10.0;
        if (watts <= 5 || watts >= 15)
            lines << QStringLiteral("--> ERROR::PoeTest: Invalid power value %1 for port %2")
                         .arg(QString::number(watts, 'g', 6), fields.at(0));
        else
            lines << QStringLiteral("Port %1: %2(W)").arg(fields.at(0), QString::number(watts, 'f', 2));
    }
    return lines;
}

QString SwitchChecks::poeConfigReadBack(const QString& reply, int first, int second, int subStep)
{
    const QStringList fields = reply.split(QLatin1Char('|'));
    if (fields.size() > 2) {
        const QStringList parts = fields.at(2).split(QLatin1Char('/'));
        bool okFirst = false;
        bool okSecond = false;
        // The flags are needed because toInt returns 0 on failure, which would match an expected
        // 0. Each flag must be tested after its own conversion, an order that && guarantees.
        if (parts.size() == 7 && parts.at(2).toInt(&okFirst, 10) == first && okFirst &&
            parts.at(3).toInt(&okSecond, 10) == second && okSecond)
            return QString();
    }
    // The reply is inserted last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("--> ERROR::PsuTest - %1: Testing PSU invalid read back: %2")
        .arg(subStep)
        .arg(reply);
}

QString SwitchChecks::switchPowerReadBack(const QString& reply, int expected, int subStep)
{
    const QStringList fields = reply.split(QLatin1Char('|'));
    bool ok = false;
    // The whole reply must be one number; a single "|" makes two fields and fails it.
    if (fields.size() == 1 && fields.at(0).toInt(&ok, 10) == expected && ok)
        return QString();
    return QStringLiteral("--> ERROR::PsuTest - %1: Testing PSU invalid read back: %2")
        .arg(subStep)
        .arg(reply);
}

QString SwitchChecks::firmwareVersion(const QString& reply, bool* found)
{
    const QStringList fields = reply.split(QLatin1Char('/'));
    if (found)
        *found = fields.size() > 3;
    if (fields.size() <= 3)
        return QString();
    // Takes the text between the first and second lower-case "v" of the fourth field:
    // "a/b/c/v4.3.20" gives "4.3.20". A field without "v" gives an empty version although found is
    // true.
    return fields.at(3).section(QLatin1Char('v'), 1, 1);
}

void SwitchChecks::readPingLoss(const QString& reply, bool& first, bool& second)
{
    if (!reply.contains(QLatin1Char('%')))
        return;
    const int received = reply.indexOf(QLatin1String("received,"));
    if (received < 0) {
        // No summary: nothing came back.
        first = false;
        second = false;
        return;
    }
    bool ok = false;
    // "received," has 9 characters and the tenth skips the blank after it: "received, 0% packet
    // loss" gives "0".
    const int loss = lossFigure(reply, received + 10).trimmed().toInt(&ok, 10);
    if (!ok)
        return;
    first = loss == 0;
    second = loss == 0;
}

QStringList SwitchChecks::trafficCheck(const QString& reply)
{
    QStringList lines;
    int evaluated = 0;
    const QStringList entries = reply.split(QLatin1Char('|'));
    for (const QString& entry : entries) {
        if (!entry.contains(QLatin1String("test")))
            continue;
        // An entry such as "test_1_2_5 received, 0% packet loss" gives from 1, to 2 and the
        // summary in the fourth field. The summary must hold no "_", as the text after it would be
        // cut off.
        const QStringList fields = entry.split(QLatin1Char('_'));
        if (fields.size() < 4)
            continue;
        // Unreadable results count too, because they get their own error line; the closing error
        // is for replies with no usable entry at all.
        ++evaluated;
        const QString& from = fields.at(1);
        const QString& to = fields.at(2);
        const QString& summary = fields.at(3);
        qDebug() << from << to;
        QString figure;
        const int errors = summary.indexOf(QLatin1String("errors,"));
        const int received = summary.indexOf(QLatin1String("received,"));
        // The errors mark is tried first because it stands between "received," and the loss: in
        // "received, +2 errors, 50% packet loss", reading from "received," would give "+2 errors,
        // 50", which is no number. From "errors," it gives 50.
        if (errors > 0)
            figure = lossFigure(summary, errors + 8);
        else if (received >= 0)
            figure = lossFigure(summary, received + 10);
        bool ok = false;
        const int loss = figure.trimmed().toInt(&ok, 10);
        if (!ok) {
            lines << QStringLiteral("--> ERROR::DataTest: Port %1 - %2: Unreadable traffic result")
                         .arg(from, to);
            continue;
        }
        qDebug() << loss << "%loss";
        if (loss != 0)
            lines << QStringLiteral("--> ERROR::DataTest: Port %1 - %2: Traffic error: %3 %loss")
                         .arg(from, to)
                         .arg(loss);
        else
            lines << QStringLiteral("Port %1 - %2: Traffic OK").arg(from, to);
    }
    if (evaluated == 0)
        lines << QStringLiteral("--> ERROR::DataTest: No traffic results");
    return lines;
}
