#include "ProgramHome.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The real program in test mode with "-testexit": a run that ends inside the main window's
// constructor, before the event loop runs, still ends the program with the run's exit code.
class TestNetTestExit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void exitsAfterEarlyRun_data();
    void exitsAfterEarlyRun();

private:
    QTemporaryDir m_home;
};

void TestNetTestExit::initTestCase()
{
    QVERIFY(QFileInfo(QStringLiteral(ORVINET_BINARY_DIR "/orvinet-monitor")).isExecutable());
    QVERIFY(m_home.isValid());
    ProgramHome::seed(m_home.path());
}

void TestNetTestExit::exitsAfterEarlyRun_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("logIsFolder");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("recordLine");
    QTest::newRow("error earlier") << QStringList({"-testerror"}) << false << 0
                                   << "ERROR: : Error occured earlier in the test";
    QTest::newRow("error earlier, log not writable") << QStringList({"-testerror"}) << true << 1 << QString();
    // The switch test without a feature switch runs from its start to its end at once.
    QTest::newRow("switch run at start")
        << QStringList({"-product", "36", "-serial", "5", "-testnopoll", "-ip1", "127.0.0.1", "-testnoips"})
        << false << 0 << "Serial number: QZK0360005";
}

void TestNetTestExit::exitsAfterEarlyRun()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, logIsFolder);
    QFETCH(int, exitCode);
    QFETCH(QString, recordLine);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString log = work.filePath("test.log");
    if (logIsFolder)
        QVERIFY(QDir().mkpath(log));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", m_home.path());
    env.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
    env.insert("XDG_DATA_HOME", m_home.filePath("data"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess monitor;
    monitor.setProcessEnvironment(env);
    monitor.setProcessChannelMode(QProcess::MergedChannels);
    monitor.start(QStringLiteral(ORVINET_BINARY_DIR "/orvinet-monitor"),
                  QStringList({"-nohost", "-test"}) + arguments +
                      QStringList({"-testexit", "-testlog", log}));
    QByteArray output;
    connect(&monitor, &QProcess::readyRead, this, [&] { output += monitor.readAll(); });
    QVERIFY(monitor.waitForStarted(10000));

    // The run ends during start-up: its record is in the file (or its failure on the console).
    const auto runEnded = [&] {
        if (logIsFolder)
            return output.contains("could not write test log");
        QFile file(log);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("Test result:");
    };
    QVERIFY(QTest::qWaitFor(runEnded, 90000));
    // From there the program ends within 5 s, with the run's code.
    const bool ended = monitor.state() == QProcess::NotRunning || monitor.waitForFinished(5000);
    if (!ended) {
        monitor.kill();
        monitor.waitForFinished(10000);
    }
    output += monitor.readAll();
    QVERIFY2(ended, output.constData());
    QCOMPARE(monitor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(monitor.exitCode(), exitCode);
    if (logIsFolder) {
        QVERIFY2(output.contains("ERROR: could not write test log " + log.toLocal8Bit()), output.constData());
        return;
    }
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(file.readAll()).split('\n');
    QVERIFY2(lines.contains(recordLine), qPrintable(lines.join('\n')));
    QVERIFY(lines.contains("Test finished"));
    QCOMPARE(lines.count("Test finished"), 1);
}

QTEST_GUILESS_MAIN(TestNetTestExit)
#include "tst_net_testexit.moc"
