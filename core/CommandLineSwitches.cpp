/*
 * Turns the argument list into one CommandLineSwitches value in a single pass of lookups. A flag
 * is set by the mere presence of its switch; a value is the element behind the switch, converted
 * by the helpers below. A value switch that is absent or stands last leaves the header's default,
 * while text that is no number gives the fallback named at the call, and the two can differ.
 * Unknown switches are passed over silently.
 */
#include "CommandLineSwitches.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <optional>

namespace {

// Switches match whole, case-sensitive elements; a value is the element right
// after the first occurrence, whatever it is.
class ArgumentList
{
public:
    explicit ArgumentList(const QStringList& arguments) : m_arguments(arguments) {}

    bool has(const char* name) const { return m_arguments.contains(QLatin1String(name)); }

    std::optional<QString> valueOf(const char* name) const
    {
        const int index = m_arguments.indexOf(QLatin1String(name));
        // A switch in last place has no element behind it and counts as having no value.
        if (index < 0 || index + 1 >= m_arguments.size())
            return std::nullopt;
        return m_arguments.at(index + 1);
    }

private:
    // Only a reference: the list must outlive this object, as parse()'s argument does.
    const QStringList& m_arguments;
};

// The whole text must be a decimal number: "12" gives 12, while "12a", "0x10" and an empty text
// give the fallback.
int toIntOr(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : fallback;
}

// An absolute path is made usable: missing folders and the file itself are created, and the result
// is empty only when the folders cannot be made. A relative path is taken from the current
// directory and must already exist: "../a.log" started in /var/run becomes /var/a.log, or an empty
// text when there is no such file.
QString resolveTestLogPath(const QString& value)
{
    if (value.startsWith(QLatin1Char('/'))) {
        const QFileInfo info(value);
        if (!QDir().mkpath(info.absolutePath()))
            return QString();
        if (!info.exists()) {
            QFile file(value);
            // Opening for reading and writing creates the missing file; nothing is written to it.
            if (file.open(QIODevice::ReadWrite))
                file.close();
        }
        return value;
    }
    const QString path = QDir::cleanPath(QDir::current().absolutePath() + QLatin1Char('/') + value);
    qDebug() << "test log path" << path;
    return QFileInfo::exists(path) ? path : QString();
}

// Passes the text on as typed, not in a normalised form; IPv6 addresses are accepted too.
QString keepIfAddress(const QString& text)
{
    QHostAddress address;
    return address.setAddress(text) ? text : QString();
}

} // namespace

CommandLineSwitches CommandLineSwitches::parse(const QStringList& arguments)
{
    const ArgumentList args(arguments);
    CommandLineSwitches s;

    s.m_noHost = args.has("-nohost");
    s.m_rdmErrorLog = args.has("-rdmerror");
    // "-rdmerror" without a number gives 0, whereas leaving the switch out keeps the default 1.
    if (s.m_rdmErrorLog)
        s.m_rdmErrorValue = toIntOr(args.valueOf("-rdmerror").value_or(QString()), 0);
    s.m_rdmForceDiscovery = args.has("-rdmforcedicovery");
    s.m_testMode = args.has("-test");

    if (args.has("-ip1"))
        s.m_ip1 = keepIfAddress(args.valueOf("-ip1").value_or(QString()));
    if (args.has("-ip2"))
        s.m_ip2 = keepIfAddress(args.valueOf("-ip2").value_or(QString()));
    if (const auto v = args.valueOf("-product"))
        s.m_product = toIntOr(*v, 0);
    if (const auto v = args.valueOf("-serial"))
        s.m_serial = toIntOr(*v, 0);
    if (const auto v = args.valueOf("-timeout"))
        s.m_timeout = toIntOr(*v, 0);
    if (const auto v = args.valueOf("-testlog"))
        s.m_testLogPath = resolveTestLogPath(*v);

    s.m_testNoIps = args.has("-testnoips");
    s.m_testNoConfig = args.has("-testnoconfig");
    s.m_testDisconnect = args.has("-testdisconnect");
    s.m_testLed = args.has("-testled");
    s.m_testFan = args.has("-testfan");
    s.m_testPorts = args.has("-testports");
    // One switch feeds two fields: "-testports 8" sets the flag and the count 8. In "-testports
    // -testled" the next element is no number, so the count is 0, and -testled still takes effect
    // by itself.
    if (const auto v = args.valueOf("-testports"))
        s.m_testPortCount = toIntOr(*v, 0);
    s.m_testPollDut = args.has("-testpolldut");
    s.m_testSerial = args.has("-testserial");
    s.m_testError = args.has("-testerror");
    s.m_testPsu = args.has("-testpsu");
    s.m_testI2c = args.has("-testi2c");
    s.m_testPoe = args.has("-testpoe");
    s.m_testNoPoll = args.has("-testnopoll");
    s.m_testReset = args.has("-testreset");
    if (const auto v = args.valueOf("-testprofile"))
        s.m_testProfile = toIntOr(*v, -1);
    if (const auto v = args.valueOf("-testpasswd"))
        s.m_testPasswd = *v;
    s.m_testAutoLoadOutlets = args.has("-testautoloadoutlets");
    if (const auto v = args.valueOf("-testfanminrpm"))
        s.m_testFanMinRpm = toIntOr(*v, 1000);
    if (const auto v = args.valueOf("-testfanmaxrpm"))
        s.m_testFanMaxRpm = toIntOr(*v, 8000);
    s.m_testFixture = args.has("-testfixture");
    if (const auto v = args.valueOf("-testrdmuid"))
        s.m_testRdmUid = *v;
    if (const auto v = args.valueOf("-testfirmware"))
        s.m_testFirmware = *v;
    s.m_testInterface = args.has("-testinterface");
    s.m_testExit = args.has("-testexit");
    s.m_testLogStdout = args.has("-testlogstdout");
    s.m_testReboot = args.has("-testreboot");
    s.m_testNoRear = args.has("-testnorear");
    return s;
}
