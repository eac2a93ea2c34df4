/*
 * Starts the built executable as a child process in a temporary home and exchanges real UDP
 * datagrams with it on loopback. The home is seeded and the reply socket bound before the process
 * starts, so its first answer cannot be lost. The request is then repeated until an answer comes,
 * the process ends or 90 seconds pass.
 */
#include "ProgramHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

// The real program, started on loopback with "-nohost" and seeded settings,
// answers text commands of an unknown family on UDP 51001.
class TestNetMainWindowProgram : public QObject
{
    Q_OBJECT
private slots:
    void answersUnknownTextCommand();
};

void TestNetMainWindowProgram::answersUnknownTextCommand()
{
    const QString program = QStringLiteral(ORVINET_BINARY_DIR "/orvinet-monitor");
    QVERIFY2(QFileInfo(program).isExecutable(), "build the target orvinet-monitor first");

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString config = home.filePath("config");
    ProgramHome::seed(home.path());
    // A failed check inside a helper returns only from that helper, so the test has to stop itself
    // here.
    if (QTest::currentTestFailed())
        return;

    QUdpSocket replies;
    QVERIFY2(replies.bind(QHostAddress::LocalHost, 51001), qPrintable(replies.errorString()));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess monitor;
    monitor.setProcessEnvironment(env);
    monitor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    monitor.start(program, {"-nohost"});
    QVERIFY(monitor.waitForStarted(10000));

    // The program needs a moment to come up: ask until it answers.
    QUdpSocket sender;
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    while (answer.isEmpty() && clock.elapsed() < 90000 && monitor.state() == QProcess::Running) {
        // Sent again on every round, because a datagram that arrives before the program listens is
        // simply dropped.
        sender.writeDatagram("FOO|x", QHostAddress::LocalHost, 51000);
        if (replies.waitForReadyRead(300)) {
            const QNetworkDatagram datagram = replies.receiveDatagram();
            answer = datagram.data();
            QCOMPARE(datagram.senderAddress(), QHostAddress(QHostAddress::LocalHost));
        }
    }
    // Ended before the comparison, since a failing QCOMPARE returns at once and would skip the
    // orderly shutdown. Without any answer the comparison fails on an empty array.
    monitor.terminate();
    monitor.waitForFinished(10000);
    QCOMPARE(answer, QByteArray("ERROR|UNKNOWN_MESSAGE|FOO"));
}

QTEST_GUILESS_MAIN(TestNetMainWindowProgram)
#include "tst_net_mainwindow_program.moc"
