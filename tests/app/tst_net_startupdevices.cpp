#include "ArtNetEngine.h"
#include "ArtNetLogModel.h"
#include "ArtNetLogWidget.h"
#include "ArtNetProtocol.h"
#include "ArtPollReply.h"
#include "DockWindow.h"
#include "GlobalVar.h"
#include "MainWindowImpl.h"
#include "MainWindowTestSupport.h"
#include "NetworkDeviceData.h"
#include "OperatorWarning.h"
#include "PreferenceDialog.h"
#include "Preferences.h"
#include "QuietStartUp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QUdpSocket>
#include <QtTest>
#include <cstring>
#include <memory>

// A node of another maker already on the network when the program starts: its poll reply arrives
// while a start-up dialog holds the window's construction, and the docks show it as they show
// any node found later.
class TestNetStartupDevices : public QObject
{
    Q_OBJECT
private slots:
    void nodeFoundWhileStartUpDialogIsOpen_data();
    void nodeFoundWhileStartUpDialogIsOpen();
    void noSilenceReportWhileStartUpDialogIsOpen();
};

namespace {
QByteArray pollReply(quint8 lastByte)
{
    ArtPollReply reply;
    ArtNet::initRecord(reply, ArtNet::OpPollReply);
    const quint8 ip[4] = {127, 0, 0, lastByte};
    std::memcpy(reply.IpAddress, ip, 4);
    reply.Port[0] = 0x36;
    reply.Port[1] = 0x19;
    reply.OemHi = 0x00;
    reply.Oem = 0x10;
    std::strcpy(reply.ShortName, "Other node");
    reply.NumPortsLo = 1;
    reply.PortTypes[0] = 0x80;
    const quint8 mac[6] = {0x00, 0x50, 0xc2, 0x12, 0x34, lastByte};
    std::memcpy(reply.MAC, mac, 6);
    return QByteArray(reinterpret_cast<const char*>(&reply), int(sizeof reply));
}
} // namespace

void TestNetStartupDevices::nodeFoundWhileStartUpDialogIsOpen_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("node"); // the last byte of its address and MAC
    QTest::newRow("preferences") << "PreferenceDialog" << 7;
    QTest::newRow("fixture library") << "LampLibraryInitializationDialog" << 8;
}

void TestNetStartupDevices::nodeFoundWhileStartUpDialogIsOpen()
{
    QFETCH(QString, dialog);
    QFETCH(int, node);
    const QString address = QStringLiteral("127.0.0.%1").arg(node);
    {
        QSettings settings;
        settings.clear();
        MainWindowTest::seedStartUpSettings(settings);
        if (dialog == "PreferenceDialog")
            settings.remove(QStringLiteral("Environment/widgetSet"));
    }
    Preferences::instance()->setLampLibraryPath(
        dialog == "PreferenceDialog"
            ? MainWindowTest::makeLampLibrary(MainWindowTest::privateDirectory().filePath("lamplibrary"))
            : MainWindowTest::privateDirectory().filePath("nolibrary"));
    Preferences::instance()->dialog()->reloadSettings();

    QUdpSocket socket;
    QVERIFY(socket.bind(QHostAddress(address), 0));

    // The reply goes out as soon as the first start-up dialog is up; the dialog (and any box after
    // it) is closed a while later.
    QStringList dialogs;
    QElapsedTimer sinceReply;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (!sinceReply.isValid()) {
            dialogs << modal->metaObject()->className();
            socket.writeDatagram(pollReply(quint8(node)), QHostAddress(QHostAddress::LocalHost),
                                 ArtNet::Port);
            sinceReply.start();
        } else if (sinceReply.elapsed() > 1000) {
            if (auto* shown = qobject_cast<QDialog*>(modal))
                shown->reject();
        }
    });
    poll.start();
    auto window = std::make_unique<MainWindowImpl>();
    poll.stop();
    QCOMPARE(dialogs, QStringList{dialog});
    QVERIFY(GlobalVar::instance().networkDeviceData().findDevice(
        QStringLiteral("00:50:c2:12:34:%1").arg(node, 2, 16, QLatin1Char('0'))));

    DockWindow* devices = window->managedDock(MainWindowImpl::NetworkDeviceDock);
    QVERIFY(devices);
    // Every device the registry knows is counted (the nodes of earlier rows and this station's own
    // answers among them), from the first one found during the dialog on.
    const int known = GlobalVar::instance().networkDeviceData().devices().size();
    QVERIFY(known >= 1);
    QCOMPARE(devices->windowTitle(), QStringLiteral("Network Devices (%1)").arg(known));

    DockWindow* logDock = window->managedDock(MainWindowImpl::LogDock);
    QVERIFY(logDock);
    auto* logWidget = qobject_cast<ArtNetLogWidget*>(logDock->contentWidget());
    QVERIFY(logWidget);
    QStringList lines;
    for (int row = 0; row < logWidget->model()->rowCount(); ++row) {
        const ArtNetLogEntry& entry = logWidget->model()->entryAt(row);
        if (entry.source == address)
            lines << entry.message + " " + entry.source;
    }
    QCOMPARE(lines, QStringList{"discovered " + address});
    window.reset();
}

// The program polls only once the window is built: a node heard before, whose answer is older than
// the silence limit when the operator closes a start-up dialog, was not silent. The log tells
// nothing of it, and the silence check starts with the polls.
void TestNetStartupDevices::noSilenceReportWhileStartUpDialogIsOpen()
{
    const QString address = QStringLiteral("127.0.0.9");
    {
        QSettings settings;
        settings.clear();
        MainWindowTest::seedStartUpSettings(settings);
    }
    // No fixture library: the first-start dialog holds the window.
    Preferences::instance()->setLampLibraryPath(MainWindowTest::privateDirectory().filePath("nolibrary"));
    Preferences::instance()->dialog()->reloadSettings();
    NetworkDeviceData& registry = GlobalVar::instance().networkDeviceData();

    QUdpSocket socket;
    QVERIFY(socket.bind(QHostAddress(address), 0));
    // Longer than an answer counts as recent plus one period of the check.
    const int dialogOpenMs = 4000 + NetworkDeviceData::SilenceCheckMs + 500;
    QElapsedTimer sinceReply;
    bool checkedWhileOpen = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (registry.isSilenceCheckRunning())
            checkedWhileOpen = true;
        if (!sinceReply.isValid()) {
            socket.writeDatagram(pollReply(9), QHostAddress(QHostAddress::LocalHost), ArtNet::Port);
            sinceReply.start();
        } else if (sinceReply.elapsed() > dialogOpenMs) {
            if (auto* shown = qobject_cast<QDialog*>(modal))
                shown->reject();
        }
    });
    poll.start();
    auto window = std::make_unique<MainWindowImpl>();
    poll.stop();
    QVERIFY(sinceReply.isValid());
    QVERIFY(!checkedWhileOpen);
    QVERIFY(registry.isSilenceCheckRunning());
    QVERIFY(window->artNetEngine()->isAutoPolling());

    auto* logWidget =
        qobject_cast<ArtNetLogWidget*>(window->managedDock(MainWindowImpl::LogDock)->contentWidget());
    QVERIFY(logWidget);
    QStringList lines;
    for (int row = 0; row < logWidget->model()->rowCount(); ++row) {
        const ArtNetLogEntry& entry = logWidget->model()->entryAt(row);
        if (entry.source == address)
            lines << entry.message;
    }
    QCOMPARE(lines, QStringList{"discovered"});
    window.reset();
}

int main(int argc, char* argv[])
{
    TestNetStartupDevices test;
    return MainWindowTest::runWithSwitches(&test, argc, argv, {"-nohost"}, [] {
        Q_INIT_RESOURCE(resources);
        // Boxes (the test's stand-in fixture library is not read in full) are not this test's matter.
        MainWindowTest::prepareQuietStartUp();
    });
}

#include "tst_net_startupdevices.moc"
