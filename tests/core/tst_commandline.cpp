/*
 * Runs CommandLineSwitches::parse() on hand-made argument lists and compares what the accessors of
 * the result return. Switches with a value and plain flags are table-driven: a row names the
 * accessor or switch, and the test function maps that name to the call. The -testlog cases stand
 * apart because parse() touches the disk for them, so they work in temporary directories. The
 * first element of each list is the program name, as in argv.
 */
#include "CommandLineSwitches.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// Table tests of the command-line switches: defaults, values, edge cases.
class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void values_data();
    void values();
    void flags_data();
    void flags();
    void testLogAbsoluteCreatesFile();
    void testLogAbsoluteUncreatableDirectory();
    void testLogRelative();
};

void TestCommandLine::defaults()
{
    // Only the program name is given, so these are the values seen when no switch is present. Two
    // of them are easily mixed up with a real setting: testProfile() is -1, as 0 would be a
    // readable number, and rdmErrorValue() is 1 although the log is off.
    const CommandLineSwitches s = CommandLineSwitches::parse({"prog"});
    QCOMPARE(s.rdmErrorLogEnabled(), false);
    QCOMPARE(s.rdmErrorValue(), 1);
    QCOMPARE(s.timeout(), 300);
    QCOMPARE(s.testFanMinRpm(), 1000);
    QCOMPARE(s.testFanMaxRpm(), 8000);
    QCOMPARE(s.testPortCount(), 0);
    QCOMPARE(s.testPorts(), false);
    QCOMPARE(s.testProfile(), -1);
    QCOMPARE(s.product(), 0);
    QCOMPARE(s.serial(), 0);
    QVERIFY(s.ip1().isEmpty());
    QVERIFY(s.ip2().isEmpty());
    QVERIFY(s.testLogPath().isEmpty());
    QVERIFY(!s.isTestMode());
    QVERIFY(!s.noHost());
}

// Each row: arguments, the accessor to look at, the expected value as text.
void TestCommandLine::values_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    // A switch in last place has no value to read, so the default stays. A value that is not a
    // number is another case: the next row shows that it turns the timeout into 0.
    QTest::newRow("timeout last stays 300") << QStringList{"-timeout"} << "timeout"
                                            << "300";
    QTest::newRow("timeout abc gives 0") << QStringList{"-timeout", "abc"} << "timeout"
                                         << "0";
    QTest::newRow("timeout 20") << QStringList{"-timeout", "20"} << "timeout"
                                << "20";
    // Unlike the timeout, the fan limits and the profile keep their defaults when the text is not
    // a number. Code that shares one conversion for all of them would break one group of rows.
    QTest::newRow("fanmax abc keeps 8000") << QStringList{"-testfanmaxrpm", "abc"} << "fanmax"
                                           << "8000";
    QTest::newRow("fanmax 5000") << QStringList{"-testfanmaxrpm", "5000"} << "fanmax"
                                 << "5000";
    QTest::newRow("fanmin abc keeps 1000") << QStringList{"-testfanminrpm", "abc"} << "fanmin"
                                           << "1000";
    QTest::newRow("profile abc keeps -1") << QStringList{"-testprofile", "abc"} << "profile"
                                          << "-1";
    QTest::newRow("profile 3") << QStringList{"-testprofile", "3"} << "profile"
                               << "3";
    // The count is optional. The switch alone turns port testing on with count 0, and so does a
    // following word that is not a number. The expected text joins both accessors as flag/count.
    QTest::newRow("testports alone") << QStringList{"-testports"} << "ports"
                                     << "true/0";
    QTest::newRow("testports 4") << QStringList{"-testports", "4"} << "ports"
                                 << "true/4";
    QTest::newRow("testports abc") << QStringList{"-testports", "abc"} << "ports"
                                   << "true/0";
    // Present without a value gives 0, absent gives 1, so the number alone does not tell whether
    // the log is enabled; the row checks both.
    QTest::newRow("rdmerror last") << QStringList{"-rdmerror"} << "rdmerror"
                                   << "true/0";
    QTest::newRow("rdmerror 3") << QStringList{"-rdmerror", "3"} << "rdmerror"
                                << "true/3";
    QTest::newRow("rdmerror absent") << QStringList{} << "rdmerror"
                                     << "false/1";
    QTest::newRow("ip1 valid") << QStringList{"-ip1", "10.0.0.5"} << "ip1"
                               << "10.0.0.5";
    // IPv4 and IPv6 literals are both accepted. Anything else, a host name included, leaves the
    // address empty; no name is looked up.
    QTest::newRow("ip1 ipv6") << QStringList{"-ip1", "::1"} << "ip1"
                              << "::1";
    QTest::newRow("ip1 word cleared") << QStringList{"-ip1", "node"} << "ip1"
                                      << "";
    // The element after -ip1 is taken as its value and, not being an address, cleared. It is still
    // recognised as a switch of its own, so test mode is on: the result is an empty address, the
    // slash and true.
    QTest::newRow("ip1 then -test") << QStringList{"-ip1", "-test"} << "ip1+test"
                                    << "/true";
    QTest::newRow("ip2 valid") << QStringList{"-ip2", "192.168.1.2"} << "ip2"
                               << "192.168.1.2";
    // The search stops at the first match, so the later 20 has no effect.
    QTest::newRow("first occurrence wins") << QStringList{"-timeout", "10", "-timeout", "20"} << "timeout"
                                           << "10";
    QTest::newRow("product 7") << QStringList{"-product", "7"} << "product"
                               << "7";
    QTest::newRow("product text") << QStringList{"-product", "x"} << "product"
                                  << "0";
    QTest::newRow("serial last") << QStringList{"-serial"} << "serial"
                                 << "0";
    QTest::newRow("serial 123") << QStringList{"-serial", "123"} << "serial"
                                << "123";
    QTest::newRow("passwd") << QStringList{"-testpasswd", "s3cret"} << "passwd"
                            << "s3cret";
    QTest::newRow("rdmuid") << QStringList{"-testrdmuid", "7ff7:00000001"} << "rdmuid"
                            << "7ff7:00000001";
    QTest::newRow("firmware") << QStringList{"-testfirmware", "fw.bin"} << "firmware"
                              << "fw.bin";
    // The same double use as with -ip1, but a firmware name is not checked, so the text -test
    // stays as the value while test mode is switched on as well.
    QTest::newRow("value taken even if a switch") << QStringList{"-testfirmware", "-test"} << "firmware+test"
                                                  << "-test/true";
    QTest::newRow("TEST in capitals ignored") << QStringList{"-TEST"} << "test"
                                              << "false";
    QTest::newRow("double dash ignored") << QStringList{"--test"} << "test"
                                         << "false";
    // Name and value must be separate elements; -timeout=5 matches no switch as a whole, and the
    // default 300 remains.
    QTest::newRow("equals form ignored") << QStringList{"-timeout=5"} << "timeout"
                                         << "300";
}

void TestCommandLine::values()
{
    QFETCH(QStringList, args);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    // parse() expects the program name in front, which the rows leave out.
    args.prepend("prog");
    const CommandLineSwitches s = CommandLineSwitches::parse(args);
    const auto b = [](bool v) { return QString(v ? "true" : "false"); };
    // Every field name used in values_data() needs a branch below. Without one the text stays
    // empty, which is also what the cleared address row expects.
    QString actual;
    if (field == "timeout")
        actual = QString::number(s.timeout());
    else if (field == "fanmax")
        actual = QString::number(s.testFanMaxRpm());
    else if (field == "fanmin")
        actual = QString::number(s.testFanMinRpm());
    else if (field == "profile")
        actual = QString::number(s.testProfile());
    else if (field == "ports")
        actual = b(s.testPorts()) + "/" + QString::number(s.testPortCount());
    else if (field == "rdmerror")
        actual = b(s.rdmErrorLogEnabled()) + "/" + QString::number(s.rdmErrorValue());
    else if (field == "ip1")
        actual = s.ip1();
    else if (field == "ip1+test")
        actual = s.ip1() + "/" + b(s.isTestMode());
    else if (field == "ip2")
        actual = s.ip2();
    else if (field == "product")
        actual = QString::number(s.product());
    else if (field == "serial")
        actual = QString::number(s.serial());
    else if (field == "passwd")
        actual = s.testPasswd();
    else if (field == "rdmuid")
        actual = s.testRdmUid();
    else if (field == "firmware")
        actual = s.testFirmware();
    else if (field == "firmware+test")
        actual = s.testFirmware() + "/" + b(s.isTestMode());
    else if (field == "test")
        actual = b(s.isTestMode());
    QCOMPARE(actual, expected);
}

// Every flag switch, present and absent.
void TestCommandLine::flags_data()
{
    QTest::addColumn<QString>("name");
    // Each name here needs an entry in the table of flags(), spelled the same. -testports and
    // -rdmerror also take a value, yet count as flags since their presence alone switches
    // something on.
    const char* const names[] = {"-nohost",
                                 "-rdmforcedicovery",
                                 "-test",
                                 "-testnoips",
                                 "-testnoconfig",
                                 "-testdisconnect",
                                 "-testled",
                                 "-testfan",
                                 "-testpolldut",
                                 "-testserial",
                                 "-testerror",
                                 "-testpsu",
                                 "-testi2c",
                                 "-testpoe",
                                 "-testnopoll",
                                 "-testreset",
                                 "-testautoloadoutlets",
                                 "-testfixture",
                                 "-testinterface",
                                 "-testexit",
                                 "-testlogstdout",
                                 "-testreboot",
                                 "-testnorear",
                                 "-testports",
                                 "-rdmerror"};
    for (const char* name : names)
        QTest::newRow(name) << QString(name);
}

void TestCommandLine::flags()
{
    QFETCH(QString, name);
    using Getter = bool (CommandLineSwitches::*)() const;
    // Built once and shared by all rows. Keys are compared letter by letter with the names of
    // flags_data(), -rdmforcedicovery included.
    static const QHash<QString, Getter> getters = {
        {"-nohost", &CommandLineSwitches::noHost},
        {"-rdmforcedicovery", &CommandLineSwitches::rdmForceDiscovery},
        {"-test", &CommandLineSwitches::isTestMode},
        {"-testnoips", &CommandLineSwitches::testNoIps},
        {"-testnoconfig", &CommandLineSwitches::testNoConfig},
        {"-testdisconnect", &CommandLineSwitches::testDisconnect},
        {"-testled", &CommandLineSwitches::testLed},
        {"-testfan", &CommandLineSwitches::testFan},
        {"-testpolldut", &CommandLineSwitches::testPollDut},
        {"-testserial", &CommandLineSwitches::testSerial},
        {"-testerror", &CommandLineSwitches::testError},
        {"-testpsu", &CommandLineSwitches::testPsu},
        {"-testi2c", &CommandLineSwitches::testI2c},
        {"-testpoe", &CommandLineSwitches::testPoe},
        {"-testnopoll", &CommandLineSwitches::testNoPoll},
        {"-testreset", &CommandLineSwitches::testReset},
        {"-testautoloadoutlets", &CommandLineSwitches::testAutoLoadOutlets},
        {"-testfixture", &CommandLineSwitches::testFixture},
        {"-testinterface", &CommandLineSwitches::testInterface},
        {"-testexit", &CommandLineSwitches::testExit},
        {"-testlogstdout", &CommandLineSwitches::testLogStdout},
        {"-testreboot", &CommandLineSwitches::testReboot},
        {"-testnorear", &CommandLineSwitches::testNoRear},
        {"-testports", &CommandLineSwitches::testPorts},
        {"-rdmerror", &CommandLineSwitches::rdmErrorLogEnabled},
    };
    const Getter getter = getters.value(name);
    // value() returns a null member pointer for a name that is not in the table; calling through
    // it would be undefined, so the row fails here instead.
    QVERIFY(getter);
    QCOMPARE((CommandLineSwitches::parse({"prog"}).*getter)(), false);
    // The switch is found in the middle of the list, between words that mean nothing to the
    // parser. For -testports and -rdmerror the y lands in the place of the value, and the flag is
    // still on.
    QCOMPARE((CommandLineSwitches::parse({"prog", "x", name, "y"}).*getter)(), true);
    // Whole, case-sensitive elements only.
    QCOMPARE((CommandLineSwitches::parse({"prog", name.toUpper()}).*getter)(), false);
    // Guards against matching by prefix, with which -testled or -testfan would also switch on
    // -test.
    QCOMPARE((CommandLineSwitches::parse({"prog", name + "x"}).*getter)(), false);
}

void TestCommandLine::testLogAbsoluteCreatesFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Neither new nor deeper exists yet, so parse() has to create both directories before the
    // file.
    const QString path = dir.path() + "/new/deeper/test.log";
    const CommandLineSwitches s = CommandLineSwitches::parse({"prog", "-testlog", path});
    QCOMPARE(s.testLogPath(), path);
    // The file exists as soon as parse() returns, before anything is logged, and is empty.
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(QFileInfo(path).size(), 0);
}

void TestCommandLine::testLogAbsoluteUncreatableDirectory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A file stands where the directory would have to be.
    QFile blocker(dir.path() + "/blocker");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const CommandLineSwitches s =
        CommandLineSwitches::parse({"prog", "-testlog", dir.path() + "/blocker/sub/t.log"});
    // When the file cannot be created the path comes back empty, so a caller sees from
    // testLogPath() alone that there is no log file.
    QVERIFY(s.testLogPath().isEmpty());
}

// A relative path is treated differently from an absolute one: the file must already be there, and
// nothing is created for a missing one. Both cases run in the same temporary directory.
void TestCommandLine::testLogRelative()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = QDir::currentPath();
    // Relative paths are resolved against the current directory, which belongs to the whole
    // process; hence the earlier one is kept and set again at the end.
    QVERIFY(QDir::setCurrent(dir.path()));
    const CommandLineSwitches missing =
        CommandLineSwitches::parse({"prog", "-testlog", "sub/../missing.log"});
    QVERIFY(missing.testLogPath().isEmpty());
    QVERIFY(!QFileInfo::exists(dir.path() + "/missing.log"));
    QFile existing(dir.path() + "/there.log");
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    // The directory sub does not exist, so the path is found only if sub/.. is removed from the
    // text before the file system is asked.
    const CommandLineSwitches found = CommandLineSwitches::parse({"prog", "-testlog", "sub/../there.log"});
    // The result is absolute and cleaned. The expected text is built from QDir::current() instead
    // of dir.path(), since the two can differ when the temporary path runs through a symbolic
    // link.
    QCOMPARE(found.testLogPath(), QDir::cleanPath(QDir::current().absolutePath() + "/there.log"));
    // Must come before dir is destroyed at the end of the function, because Windows does not
    // remove a directory that is the current one.
    QDir::setCurrent(previous);
}

// The guiless variant creates only a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
