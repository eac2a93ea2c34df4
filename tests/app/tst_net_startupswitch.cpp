#include "DrovixEngine.h"
#include "GlobalVar.h"
#include "HttpRealmServer.h"
#include "LinkReports.h"
#include "MainWindowImpl.h"
#include "MainWindowTestSupport.h"
#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "OperatorWarning.h"
#include "PreferenceDialog.h"
#include "Preferences.h"
#include "QuietStartUp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QUdpSocket>
#include <QtTest>
#include <memory>

// A switch already on the network when the program starts: its link report and its model answer
// arrive while a start-up dialog holds the window's construction, and still name it.
class TestNetStartupSwitch : public QObject
{
    Q_OBJECT
private slots:
    void switchNamedWhileStartUpDialogIsOpen();
};

void TestNetStartupSwitch::switchNamedWhileStartUpDialogIsOpen()
{
    const QString mac = QStringLiteral("02:4b:56:a1:b2:c3");
    HttpRealmServer server(QHostAddress(QStringLiteral("127.0.0.5")), QStringLiteral("Quellon12"));
    QVERIFY(server.isListening());
    QUdpSocket switchSocket;
    QVERIFY(switchSocket.bind(QHostAddress(QStringLiteral("127.0.0.5")), 0));
    switchSocket.setMulticastInterface(QNetworkInterface::interfaceFromName(QStringLiteral("lo")));

    // Without "widgetSet" the preferences dialog opens modally during construction.
    {
        QSettings settings;
        settings.remove(QStringLiteral("Environment/widgetSet"));
    }
    Preferences::instance()->dialog()->reloadSettings();

    // While the dialog is open: one report, then the dialog stays until the model could be in.
    QStringList dialogs;
    QElapsedTimer sinceReport;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (!sinceReport.isValid()) {
            dialogs << modal->metaObject()->className();
            switchSocket.writeDatagram(LinkReports::report(), QHostAddress(QStringLiteral("239.192.243.243")),
                                       DrovixEngine::Port);
            sinceReport.start();
        } else if (sinceReport.elapsed() > 1500) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
    });
    poll.start();
    auto window = std::make_unique<MainWindowImpl>();
    poll.stop();

    QCOMPARE(dialogs, QStringList{"PreferenceDialog"});
    QCOMPARE(server.requests, 1);
    // No further report: what came during the dialog named the switch.
    const NetworkDevice* device = GlobalVar::instance().networkDeviceData().findDevice(mac);
    QVERIFY(device);
    QCOMPARE(int(device->productId()), 36);
    window.reset();
}

int main(int argc, char* argv[])
{
    TestNetStartupSwitch test;
    return MainWindowTest::runWithSwitches(&test, argc, argv, {"-nohost"}, [] {
        Q_INIT_RESOURCE(resources);
        // Boxes (the test's stand-in fixture library is not read in full) are not this test's matter.
        MainWindowTest::prepareQuietStartUp();
    });
}

#include "tst_net_startupswitch.moc"
