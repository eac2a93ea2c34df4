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
    const QString library = home.filePath("lamplibrary");
    QDir().mkpath(library + "/device_library");
    for (const char* name :
         {"version.txt", "main_device.xsd", "declarations.xsd", "device_description.xsd"}) {
        QFile file(library + '/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?>\n");
    }
    {
        // A library without fixtures still has an index.
        QFile index(library + "/device_library/list.xml");
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("<ManufacturerList/>\n");
    }
    {
        // What an earlier run on loopback left behind; nothing asks at start.
        QSettings settings(config + "/Korvale/OrviNet Monitor.conf", QSettings::IniFormat);
        settings.setValue("Network/interface", "lo");
        settings.setValue("Network/mac", "02:4b:56:00:00:02");
        settings.setValue("Network/ip", "127.0.0.1");
        settings.setValue("Network/subnet", "255.0.0.0");
        settings.setValue("Network/bcast", "127.255.255.255");
        settings.setValue("Network/limited", false);
        settings.setValue("Environment/widgetSet", 1);
        settings.setValue("Lamp library/library_path_new", library);
        settings.setValue("RdmLogPref/storageLocation", home.filePath("rdmlogs"));
    }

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
        sender.writeDatagram("FOO|x", QHostAddress::LocalHost, 51000);
        if (replies.waitForReadyRead(300)) {
            const QNetworkDatagram datagram = replies.receiveDatagram();
            answer = datagram.data();
            QCOMPARE(datagram.senderAddress(), QHostAddress(QHostAddress::LocalHost));
        }
    }
    monitor.terminate();
    monitor.waitForFinished(10000);
    QCOMPARE(answer, QByteArray("ERROR|UNKNOWN_MESSAGE|FOO"));
}

QTEST_GUILESS_MAIN(TestNetMainWindowProgram)
#include "tst_net_mainwindow_program.moc"
