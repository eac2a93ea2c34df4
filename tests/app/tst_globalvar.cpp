/*
 * Checks the application-wide state object through its single instance, and the schema reader that
 * supplies its lamp tables. Because that instance is built once per process, settings and library
 * path must be in place before the first call to instance(). Cases that need a fresh object, or
 * its destruction at exit, start this same executable again with one test function named on the
 * command line. Environment variables tell such a child process which role it has.
 */
#include "GlobalVar.h"
#include "LampXmlReader.h"
#include "OperatorWarning.h"
#include "Preferences.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The application state object: construction with and without a fixture
// library, tables, switches, interface address, clean shut-down.
class TestGlobalVar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void construction();
    void interfaceIpv4_data();
    void interfaceIpv4();
    void readEnumerationEdgeCases();
    void createAndDestroyInChildProcess();
    void refusedLibrarySchemaIsNamedAtStart();

private:
    // Takes the user-scope settings for this run; the directory is removed with the test object.
    QTemporaryDir m_settingsDir;
    // Holds the schema copy that construction() sees through the state object and
    // readEnumerationEdgeCases() loads directly.
    QTemporaryDir m_library;
};

void TestGlobalVar::initTestCase()
{
    // Qt Test runs this slot in a child process too. There it returns at once, and a child that
    // needs its own library sets it up in the test function.
    if (qEnvironmentVariableIsSet("ORVINET_GLOBALVAR_CHILD"))
        return;
    QVERIFY(m_settingsDir.isValid());
    QCoreApplication::setOrganizationName("Korvale");
    QCoreApplication::setApplicationName("OrviNet Monitor");
    // setPath() affects only QSettings objects created afterwards, so it comes before the first
    // use of Preferences.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QVERIFY(QFile::copy(ORVINET_SOURCE_DIR "/tests/core/data/declarations.xsd",
                        m_library.filePath("declarations.xsd")));
    Preferences::instance()->setLampLibraryPath(m_library.path());
}

void TestGlobalVar::construction()
{
    GlobalVar& g = GlobalVar::instance();
    // Comparing addresses shows that both calls give the same object, not two equal ones.
    QCOMPARE(&g, &GlobalVar::instance());
    QCOMPARE(g.protocolNames().size(), 1);
    QCOMPARE(g.protocolNames().value(0), QString("ArtNet"));
    // contains() is used because value() would return a default for a missing key and hide the
    // difference.
    QVERIFY(!g.protocolNames().contains(1));
    QCOMPARE(g.protocolRanges().value(0), qMakePair(0, 32767));
    QVERIFY(!g.protocolRanges().contains(1));
    QVERIFY(g.rdmControl() == nullptr);
    QVERIFY(g.isDayStyle());
    QCOMPARE(g.rdmErrorValue(), 1);
    QCOMPARE(g.timeout(), 300);
    // Only "ChanNameType" exists in the schema: categories stay empty.
    QVERIFY(g.lampCategories().isEmpty());
    // The stored number is the zero-based position in the schema: of three names, "Dimmer" is 0
    // and "Pan", the last, is 2.
    QCOMPARE(g.lampChannelNames().size(), 3);
    QCOMPARE(g.lampChannelNames().value("Dimmer"), 0);
    QCOMPARE(g.lampChannelNames().value("Pan"), 2);
    QVERIFY(!g.projectDataDirectory().isEmpty());
    QVERIFY(QDir(g.projectDataDirectory()).exists());
}

void TestGlobalVar::interfaceIpv4_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("empty") << "" << 0u;
    // The first octet is the most significant byte: 127 is 0x7F and the final 1 is the lowest
    // byte, giving 0x7F000001. Text that is not an IPv4 address gives 0.
    QTest::newRow("ipv4") << "127.0.0.1" << 0x7F000001u;
    QTest::newRow("ipv6") << "::1" << 0u;
    QTest::newRow("garbage") << "node" << 0u;
}

void TestGlobalVar::interfaceIpv4()
{
    QFETCH(QString, address);
    QFETCH(quint32, expected);
    GlobalVar::instance().setInterfaceAddress(address);
    QCOMPARE(GlobalVar::instance().interfaceIpv4(), expected);
    // The text is kept as given even when it has no IPv4 value: "node" reads back as "node" while
    // interfaceIpv4() is 0.
    QCOMPARE(GlobalVar::instance().interfaceAddress(), address);
}

void TestGlobalVar::readEnumerationEdgeCases()
{
    QHash<QString, int> table;
    LampXmlReader none;
    // A reader that has loaded nothing, a null table and an absent type each return -1. The table
    // is still empty after these refusals.
    QCOMPARE(none.readEnumeration("ChanNameType", &table), -1);
    LampXmlReader reader;
    QCOMPARE(reader.load(m_library.filePath("declarations.xsd")), LampXmlKind::XsSchema);
    QCOMPARE(reader.readEnumeration("ChanNameType", nullptr), -1);
    QCOMPARE(reader.readEnumeration("Category", &table), -1);
    QVERIFY(table.isEmpty());
    QCOMPARE(reader.readEnumeration("Other", &table), 1);
    QCOMPARE(reader.load(m_library.filePath("missing.xsd")), LampXmlKind::NoLampXml);
}

// A process that creates and destroys the state object (with its generator
// thread) must exit cleanly, without thread warnings.
void TestGlobalVar::createAndDestroyInChildProcess()
{
    if (qEnvironmentVariableIsSet("ORVINET_GLOBALVAR_CHILD"))
        QSKIP("child");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORVINET_GLOBALVAR_CHILD", "1");
    child.setProcessEnvironment(env);
    // Naming a function makes Qt Test run only that one, with all its data rows, after
    // initTestCase(). Its call to instance() is what creates the state object in the child.
    child.start(QCoreApplication::applicationFilePath(), {"interfaceIpv4"});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray err = child.readAllStandardError();
    // The exit code has a meaning only after a normal exit, so the exit status is compared first.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(!err.contains("QThread"), err.constData());
    QVERIFY2(!err.contains("ERROR"), err.constData());
}

// A fixture library whose schema would overflow the stack: the state object
// is built all the same, without the tables, and the operator is told which
// file was refused and why. Runs in a child, where the state object is new.
void TestGlobalVar::refusedLibrarySchemaIsNamedAtStart()
{
    // A path in this variable selects the child's half of the function. It is tested before the
    // general child marker, since this child has both variables set and would otherwise skip.
    const QString library = qEnvironmentVariable("ORVINET_GLOBALVAR_LIBRARY");
    if (!library.isEmpty()) {
        QTemporaryDir settings;
        QCoreApplication::setOrganizationName("Korvale");
        QCoreApplication::setApplicationName("OrviNet Monitor");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        Preferences::instance()->setLampLibraryPath(library);
        QList<QStringList> warnings;
        // The handler is installed before instance() is called, because the warning is raised
        // while the object is being built.
        OperatorWarning::setHandler([&warnings](QWidget*, const QString& title, const QString& text) {
            warnings << QStringList{title, text};
        });
        GlobalVar& global = GlobalVar::instance();
        QVERIFY(global.lampChannelNames().isEmpty());
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings.at(0).at(0), QString("Lamp library"));
        const QString text = warnings.at(0).at(1);
        QVERIFY2(text.contains(library + "/declarations.xsd") && text.contains("cap of 256 levels"),
                 qPrintable(text));
        return;
    }
    if (qEnvironmentVariableIsSet("ORVINET_GLOBALVAR_CHILD"))
        QSKIP("child");
    QTemporaryDir deep;
    QFile schema(deep.filePath("declarations.xsd"));
    QVERIFY(schema.open(QIODevice::WriteOnly));
    schema.write("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">");
    // All opening tags come before all closing ones, so the elements nest 100000 deep inside the
    // root, far beyond the cap of 256, while the XML stays well formed.
    schema.write(QByteArray("<xs:element>").repeated(100000));
    schema.write(QByteArray("</xs:element>").repeated(100000));
    schema.write("</xs:schema>");
    // Closing flushes the buffered text to disk before the child reads the file.
    schema.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORVINET_GLOBALVAR_CHILD", "1");
    env.insert("ORVINET_GLOBALVAR_LIBRARY", deep.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"refusedLibrarySchemaIsNamedAtStart"});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    // A skipped test also exits with 0, so the PASS line is needed to show that the child's half
    // really ran.
    QVERIFY2(output.contains("PASS   : TestGlobalVar::refusedLibrarySchemaIsNamedAtStart()"),
             output.constData());
}

QTEST_MAIN(TestGlobalVar)
#include "tst_globalvar.moc"
