/*
 * Checks the choice of a network interface and the wiring of the engines at start-up with real
 * sockets on loopback. A test clears the stored "Network" settings, calls select to fill the
 * engines and the chosen interface, and then, where connections matter, calls wireEngines on those
 * same engines. That order is fixed, since wiring needs the engines that the selection built.
 * Warnings meant for the operator land in a shared list that the tests read back. The ports are
 * fixed, so the engines of one test have to be gone before the next one starts.
 */
#include "ArtNetEngine.h"
#include "DrovixEngine.h"
#include "GlobalVar.h"
#include "LinkReports.h"
#include "NetworkAttachment.h"
#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "OperatorWarning.h"
#include "OrvinetEngine.h"
#include "RdmControl.h"
#include "RdmDeviceData.h"
#include "SelectIpDialog.h"
#include "UdpMessageEngine.h"

#include <QCheckBox>
#include <QNetworkInterface>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QtTest>
#include <memory>

namespace {
// One warning as it would have reached the operator. The handler fills it by position, so the
// order of the fields must stay parent, title, text.
struct Warning
{
    // Not owned and only compared with the test window; it dangles once cleanup has destroyed that
    // window.
    QWidget* parent;
    QString title;
    QString text;
};

// The list is a function-local static so that the handler, a lambda without captures, and the test
// functions reach the same one. init empties it, which lets a test count its own warnings.
QList<Warning>& warnings()
{
    static QList<Warning> list;
    return list;
}

// Interfaces that are down don't count, whatever their kind. The result is also true when nothing
// is up at all, loopback included.
bool onlyLoopbackIsUp()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        const auto flags = interface.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && !flags.testFlag(QNetworkInterface::IsLoopBack))
            return false;
    }
    return true;
}

// Builds the expected box text, which is compared character by character, line breaks included.
// bindText("ArtNetEngine", 6454) starts "The ArtNetEngine was not able to bind to port 6454."; a
// plain %2 adds no thousands separator, so 51000 stays "51000".
QString bindText(const char* engine, int port)
{
    return QStringLiteral(
               "The %1 was not able to bind to port %2.\nPlease check any other applications having "
               "this port in use,\nor it might be blocked by a firewall.")
        .arg(QLatin1String(engine))
        .arg(port);
}

// Gives the dialog one interface with one address, so index 0 is valid at both levels of its tree
// and the tests don't depend on the machine's real interfaces.
QList<NetworkInterfaceRecord> loopbackOnly()
{
    NetworkInterfaceRecord lo;
    lo.humanReadableName = QStringLiteral("lo");
    lo.hardwareAddress = QStringLiteral("02:00:00:00:00:7F");
    lo.name = QStringLiteral("lo");
    lo.description = QStringLiteral("lo");
    lo.isUp = true;
    lo.addresses = {{QHostAddress(QStringLiteral("127.0.0.1")), QHostAddress(QStringLiteral("255.0.0.0")),
                     QHostAddress(QStringLiteral("127.255.255.255"))}};
    return {lo};
}
} // namespace

// The interface and wiring steps of start-up: settings, the dialog, the engines built on the
// chosen interface, their connections, and the boxes for ports that cannot be bound. Binds the
// program's fixed ports, so it runs only where loopback is the one interface up.
class TestNetNetworkAttachment : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this slot once before the tests, and init and cleanup around each test
    // function and each data row. A slot ending in _data supplies the rows for the function of the
    // same name.
    void initTestCase();
    void init();
    void cleanup();

    void noHost_data();
    void noHost();
    void noHostIsCaseSensitive();
    void dialogAcceptedStoresTheChoice();
    void dialogRejectedStoresNothing();
    void metaTypes_data();
    void metaTypes();
    void allConnectionsMadeAndPortsBound();
    void repliesReachTheTextPort_data();
    void repliesReachTheTextPort();
    void rdmPacketsReachTheArtNetPort();
    void portInUse_data();
    void portInUse();
    void cancelledDialogEndsWithExitCodeZero();

private:
    // The factory can be left out when -nohost is among the arguments, because no dialog is asked
    // for then; noHost checks this.
    bool select(const QStringList& arguments, const NetworkAttachment::DialogFactory& factory = {});
    QByteArray askTextPort(const QByteArray& payload);

    std::unique_ptr<QWidget> m_window;
    // Filled by select and released by cleanup through deleteEngines.
    NetworkAttachment::Engines m_engines;
    NetworkAttachment::Interface m_chosen;
    // This and the next object are handed to m_rdmControl as plain pointers, so both must outlive
    // it. The order of declaration keeps that true on destruction as well.
    std::unique_ptr<NetworkDeviceData> m_networkDeviceData;
    std::unique_ptr<RdmDeviceData> m_rdmDeviceData;
    std::unique_ptr<RdmControl> m_rdmControl;
};

// A skip here skips all the test functions, so none of them tries the fixed ports on a machine
// with a live network.
void TestNetNetworkAttachment::initTestCase()
{
    if (!onlyLoopbackIsUp())
        QSKIP("binds fixed ports: run inside a private network namespace (unshare --net)");
    // Moves the standard locations, and on Linux the QSettings files with them, to test
    // directories. It has to come before the first QSettings, or init would remove the user's own
    // "Network" group.
    QStandardPaths::setTestModeEnabled(true);
    // A QSettings built without arguments finds its store by these two names, so the tests and the
    // code under test share one store only if both are set first.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor"));
    // Collects the warning and returns at once, so a run needs nobody to close a box. It captures
    // nothing and therefore stays valid for the whole run.
    OperatorWarning::setHandler([](QWidget* parent, const QString& title, const QString& text) {
        warnings().append({parent, title, text});
    });
}

void TestNetNetworkAttachment::init()
{
    // Removes the group with all its keys. Otherwise the values of an earlier test would show up
    // in the "empty store" row and upset the key counts.
    QSettings().remove(QStringLiteral("Network"));
    warnings().clear();
    m_window = std::make_unique<QWidget>();
    // select appends the address and mask to this title. A new window for each test keeps those
    // additions from piling up.
    m_window->setWindowTitle(QStringLiteral("OrviNet Monitor (v2.3.7 (0ff6702))"));
    // m_engines is not reset here: the tests count on the previous cleanup for that, and
    // dialogRejectedStoresNothing needs its pointers to be null.
    m_chosen = NetworkAttachment::Interface();
    m_networkDeviceData = std::make_unique<NetworkDeviceData>();
    m_rdmDeviceData = std::make_unique<RdmDeviceData>();
    m_rdmControl = std::make_unique<RdmControl>(m_networkDeviceData.get(), m_rdmDeviceData.get());
}

// Runs after a failed test too. The engines go first because they are connected to the objects
// below, then the controller before the two data objects it points to.
void TestNetNetworkAttachment::cleanup()
{
    // Closes the engines' sockets; if they stayed open, the next test would find its fixed ports
    // taken and get warnings it doesn't expect.
    NetworkAttachment::deleteEngines(m_engines);
    m_rdmControl.reset();
    m_rdmDeviceData.reset();
    m_networkDeviceData.reset();
    m_window.reset();
}

// Passes on the result of selectInterface: true once an interface is settled and the engines
// exist, false when the dialog was rejected.
bool TestNetNetworkAttachment::select(const QStringList& arguments,
                                      const NetworkAttachment::DialogFactory& factory)
{
    return NetworkAttachment::selectInterface(m_window.get(), m_engines, m_chosen, arguments, factory);
}

// Sends one text command from 127.0.0.1 and returns the reply caught on port 51001 (empty: none).
QByteArray TestNetNetworkAttachment::askTextPort(const QByteArray& payload)
{
    // Bound before the command is sent, since a reply that arrives while no socket holds the port
    // is lost.
    QUdpSocket replies;
    // QVERIFY can't be used in a function that returns a value, so the failure comes back as text
    // and shows up in the caller's comparison.
    if (!replies.bind(QHostAddress(QHostAddress::LocalHost), UdpMessageEngine::ReplyPort))
        return "cannot bind 51001";
    QUdpSocket sender;
    // The sender has no fixed port. The answer is expected on ReplyPort, not on the port the
    // command came from.
    sender.writeDatagram(payload, QHostAddress(QHostAddress::LocalHost), UdpMessageEngine::ListenPort);
    QElapsedTimer timer;
    timer.start();
    // Waits at most about 2 seconds. qWait keeps the event loop of this thread turning, so socket
    // events get delivered between the looks at the reply socket.
    while (!replies.hasPendingDatagrams() && timer.elapsed() < 2000)
        QTest::qWait(5);
    if (!replies.hasPendingDatagrams())
        return QByteArray();
    QByteArray reply(int(replies.pendingDatagramSize()), Qt::Uninitialized);
    replies.readDatagram(reply.data(), reply.size());
    return reply;
}

// Each row: what the store holds before a start with -nohost, and what the engines get.
void TestNetNetworkAttachment::noHost_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("subnet");
    QTest::addColumn<QString>("bcast");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<bool>("limited");

    // Defaults for a first start: the any-address, no mask or broadcast, a zero hardware address
    // and limited broadcast on.
    QTest::newRow("empty store") << QVariantMap() << "0.0.0.0"
                                 << ""
                                 << ""
                                 << "00:00:00:00:00:00" << true;
    // The hardware address is in lower case and must come through unchanged. All six keys count in
    // the later check of the store's size.
    QTest::newRow("previous run") << QVariantMap{{"ip", "127.0.0.1"},          {"subnet", "255.0.0.0"},
                                                 {"bcast", "127.255.255.255"}, {"mac", "02:00:00:00:00:7f"},
                                                 {"limited", false},           {"interface", "lo"}}
                                  << "127.0.0.1"
                                  << "255.0.0.0"
                                  << "127.255.255.255"
                                  << "02:00:00:00:00:7f" << false;
}

void TestNetNetworkAttachment::noHost()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QString, ip);
    QFETCH(QString, subnet);
    QFETCH(QString, bcast);
    QFETCH(QString, mac);
    QFETCH(bool, limited);
    {
        // The inner scope ends this object before select runs, so its values are written out by
        // the time they are read.
        QSettings settings;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            settings.setValue(QStringLiteral("Network/") + it.key(), it.value());
    }

    // Counts calls of the factory, which has to stay at 0: with -nohost the program must start
    // without asking.
    int dialogs = 0;
    QVERIFY(select({QStringLiteral("prog"), QStringLiteral("-nohost")}, [&dialogs]() -> SelectIpDialog* {
        ++dialogs;
        return nullptr;
    }));
    QCOMPARE(dialogs, 0);

    QCOMPARE(m_chosen.ip, ip);
    QCOMPARE(m_chosen.subnet, subnet);
    QCOMPARE(m_chosen.bcast, bcast);
    QCOMPARE(m_chosen.mac, mac);
    QCOMPARE(m_chosen.limited, limited);

    const QHostAddress expectedBroadcast =
        bcast.isEmpty() ? QHostAddress(QHostAddress::Broadcast) : QHostAddress(bcast);
    QVERIFY(m_engines.artNet);
    QCOMPARE(m_engines.artNet->bindAddress(), QHostAddress(ip));
    QCOMPARE(m_engines.artNet->port(), quint16(6454));
    QCOMPARE(m_engines.artNet->broadcastAddress(), expectedBroadcast);
    QCOMPARE(m_engines.artNet->macAddress(), mac);
    QCOMPARE(m_engines.artNet->limitedBroadcast(), limited);
    // QByteArray reads up to the first zero byte, so the padding of the fixed-size name field
    // takes no part in the comparison.
    QCOMPARE(QByteArray(m_engines.artNet->pollReply().ShortName), QByteArray("OrviNet Monitor"));
    QCOMPARE(QByteArray(m_engines.artNet->pollReply().LongName), QByteArray("Korvale OrviNet Monitor"));
    QCOMPARE(m_engines.artNet->pollReply().Style, quint8(6));
    QVERIFY(!m_engines.artNet->isAutoPolling());

    QVERIFY(m_engines.orvinet);
    QCOMPARE(m_engines.orvinet->hostAddress(), QHostAddress(ip));
    QCOMPARE(m_engines.orvinet->broadcastAddress(), expectedBroadcast);
    QCOMPARE(m_engines.orvinet->macAddress(), mac);
    QVERIFY(!m_engines.orvinet->isBound()); // bound only by the wiring step

    QVERIFY(m_engines.udpMessage);
    QCOMPARE(m_engines.udpMessage->interfaceAddress(), QHostAddress(ip));
    // Unlike the orvinet engine, this one is bound during the selection already, before
    // wireEngines is called.
    QVERIFY(m_engines.drovix);
    QVERIFY(m_engines.drovix->isBound());

    QCOMPARE(m_window->windowTitle(),
             QStringLiteral("OrviNet Monitor (v2.3.7 (0ff6702)) (%1 / %2)").arg(ip, subnet));
    // The previous run's values are used, not rewritten.
    QSettings settings;
    settings.beginGroup(QStringLiteral("Network"));
    // Expects 0 keys in the first row and 6 in the second, so defaults written back to an empty
    // store would be noticed.
    QCOMPARE(settings.childKeys().size(), stored.size());
    QVERIFY(warnings().isEmpty());
}

// Neither a different case nor a second dash is taken for -nohost, so the dialog is asked for
// once, and rejecting it makes select return false.
void TestNetNetworkAttachment::noHostIsCaseSensitive()
{
    int dialogs = 0;
    QVERIFY(!select({QStringLiteral("prog"), QStringLiteral("-NOHOST"), QStringLiteral("--nohost")},
                    [&dialogs]() -> SelectIpDialog* {
                        ++dialogs;
                        auto* dialog = new SelectIpDialog(loopbackOnly());
                        // Fires as soon as the dialog's event loop runs. Without it the modal
                        // dialog would wait for a user and the test would hang.
                        QTimer::singleShot(0, dialog, &QDialog::reject);
                        return dialog;
                    }));
    QCOMPARE(dialogs, 1);
}

void TestNetNetworkAttachment::dialogAcceptedStoresTheChoice()
{
    // Starts as the opposite of what the dialog will choose, so the false read at the end must
    // have been stored by this run.
    QSettings().setValue(QStringLiteral("Network/limited"), true);
    // A QPointer turns null when its dialog is destroyed, which shows the deletion without
    // touching freed memory.
    QPointer<SelectIpDialog> shown;
    QVERIFY(select({QStringLiteral("prog")}, [&shown]() {
        auto* dialog = new SelectIpDialog(loopbackOnly());
        shown = dialog;
        QTimer::singleShot(0, dialog, [dialog] {
            QTreeWidget* tree = dialog->interfaceTree();
            // The top-level item is the interface and its child the address. Address and check box
            // have to be set before the click, which closes the dialog.
            tree->setCurrentItem(tree->topLevelItem(0)->child(0));
            dialog->findChild<QCheckBox*>(QStringLiteral("limitedCheckBox"))->setChecked(false);
            dialog->okButton()->click();
        });
        return dialog;
    }));
    QVERIFY(!shown); // deleted once read

    QSettings settings;
    settings.beginGroup(QStringLiteral("Network"));
    QCOMPARE(settings.value(QStringLiteral("interface")).toString(), QStringLiteral("lo"));
    // The case of the hardware address is kept as the interface record gave it.
    QCOMPARE(settings.value(QStringLiteral("mac")).toString(), QStringLiteral("02:00:00:00:00:7F"));
    QCOMPARE(settings.value(QStringLiteral("ip")).toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(settings.value(QStringLiteral("subnet")).toString(), QStringLiteral("255.0.0.0"));
    QCOMPARE(settings.value(QStringLiteral("bcast")).toString(), QStringLiteral("127.255.255.255"));
    QCOMPARE(settings.value(QStringLiteral("limited")).toBool(), false);

    QCOMPARE(m_engines.artNet->bindAddress(), QHostAddress(QHostAddress::LocalHost));
    QCOMPARE(m_engines.artNet->broadcastAddress(), QHostAddress(QStringLiteral("127.255.255.255")));
    QCOMPARE(m_engines.artNet->limitedBroadcast(), false);
    QCOMPARE(m_engines.orvinet->subnetMask(), QHostAddress(QStringLiteral("255.0.0.0")));
    QVERIFY(m_window->windowTitle().endsWith(QStringLiteral(" (127.0.0.1 / 255.0.0.0)")));
}

void TestNetNetworkAttachment::dialogRejectedStoresNothing()
{
    // With one key there beforehand, the final comparison catches a key that was added as well as
    // one that was removed.
    QSettings().setValue(QStringLiteral("Network/ip"), QStringLiteral("127.0.0.1"));
    const QString title = m_window->windowTitle();
    QPointer<SelectIpDialog> shown;
    // Must be set before select runs; the test also fails if this message never comes.
    QTest::ignoreMessage(QtDebugMsg, "NO IP SELECTED");
    QVERIFY(!select({QStringLiteral("prog")}, [&shown]() {
        auto* dialog = new SelectIpDialog(loopbackOnly());
        shown = dialog;
        QTimer::singleShot(0, dialog, &QDialog::reject);
        return dialog;
    }));
    QVERIFY(!shown);
    QVERIFY(!m_engines.artNet && !m_engines.orvinet && !m_engines.udpMessage && !m_engines.drovix);
    QCOMPARE(m_window->windowTitle(), title);
    QSettings settings;
    settings.beginGroup(QStringLiteral("Network"));
    QCOMPARE(settings.childKeys(), QStringList{QStringLiteral("ip")});
}

// The fixed sizes pin the layout of the packet structures: a padding byte or a new field in
// ArtPollReply, for instance, would no longer give 239. QHostAddress is a Qt class, so its size is
// taken from the build.
void TestNetNetworkAttachment::metaTypes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("size");
    QTest::newRow("ArtPollReply") << QByteArray("ArtPollReply") << 239;
    QTest::newRow("ArtCommand") << QByteArray("ArtCommand") << 528;
    QTest::newRow("ArtDmx") << QByteArray("ArtDmx") << 530;
    QTest::newRow("ArtRdm") << QByteArray("ArtRdm") << 303;
    QTest::newRow("ArtTodData") << QByteArray("ArtTodData") << 1228;
    QTest::newRow("ArtTodRequest") << QByteArray("ArtTodRequest") << 56;
    QTest::newRow("OrvinetDetect") << QByteArray("OrvinetDetect") << 26;
    QTest::newRow("QHostAddress") << QByteArray("QHostAddress") << int(sizeof(QHostAddress));
}

void TestNetNetworkAttachment::metaTypes()
{
    QFETCH(QByteArray, name);
    QFETCH(int, size);
    // Called again for each of the eight rows, so registering a type twice must do no harm. Queued
    // connections need their argument types registered.
    NetworkAttachment::registerMetaTypes();
    const int id = QMetaType::type(name.constData());
    QVERIFY2(id != QMetaType::UnknownType, name.constData());
    QCOMPARE(QMetaType::sizeOf(id), size);
    // Six of the rows begin with "Art". The movable flag lets Qt containers relocate such values
    // by copying their bytes.
    if (name.startsWith("Art"))
        QVERIFY(QMetaType::typeFlags(id).testFlag(QMetaType::MovableType));
    // The universe list of a TOD request is known under its own name as the same type.
    QCOMPARE(QMetaType::type("TODUnivList"), qMetaTypeId<QList<quint8>>());
}

void TestNetNetworkAttachment::allConnectionsMadeAndPortsBound()
{
    QVERIFY(select({QStringLiteral("prog"), QStringLiteral("-nohost")}));
    const NetworkAttachment::Wiring wiring = NetworkAttachment::wireEngines(
        m_window.get(), m_engines, m_networkDeviceData.get(), m_rdmControl.get());
    QVERIFY(warnings().isEmpty());
    QVERIFY(wiring.artNetBound);
    QVERIFY(wiring.orvinetBound);
    QVERIFY(wiring.textCommandsBound);
    QCOMPARE(wiring.connected.size(), 15);
    // The message counts from 1 while the list counts from 0, so "connection 10" is the entry
    // at(9) that portInUse looks at.
    for (int i = 0; i < wiring.connected.size(); ++i)
        QVERIFY2(wiring.connected.at(i), qPrintable(QStringLiteral("connection %1").arg(i + 1)));
    QVERIFY(m_engines.orvinet->isBound());
    // The auto-poll is started by the caller after the project is loaded, not here.
    QVERIFY(!m_engines.artNet->isAutoPolling());
    // A full round trip: the part before the bar is read as the command's name, isn't known, and
    // comes back in the error.
    QCOMPARE(askTextPort("FOO|x"), QByteArray("ERROR|UNKNOWN_MESSAGE|FOO"));

    // A switch's link report on the chosen interface becomes a device.
    QUdpSocket switchSocket;
    QVERIFY(switchSocket.bind(QHostAddress(QStringLiteral("127.0.0.5")), 0));
    // Without this the system would pick the outgoing interface for the multicast from its routing
    // table, which need not be loopback.
    switchSocket.setMulticastInterface(QNetworkInterface::interfaceFromName(QStringLiteral("lo")));
    switchSocket.writeDatagram(LinkReports::report(), QHostAddress(QStringLiteral("239.192.243.243")), 19243);
    QTRY_VERIFY(m_networkDeviceData->findDevice(QStringLiteral("02:4b:56:a1:b2:c3")));
    QVERIFY(m_networkDeviceData->findDevice(QStringLiteral("02:4b:56:a1:b2:c3"))
                ->nodeAt(QHostAddress(QStringLiteral("127.0.0.5"))));
}

// Replies of both text-command handlers leave through the engine to port 51001.
void TestNetNetworkAttachment::repliesReachTheTextPort_data()
{
    QTest::addColumn<bool>("fromRdm");
    QTest::newRow("RdmControl") << true;
    QTest::newRow("NetworkDeviceData") << false;
}

void TestNetNetworkAttachment::repliesReachTheTextPort()
{
    QFETCH(bool, fromRdm);
    QVERIFY(select({QStringLiteral("prog"), QStringLiteral("-nohost")}));
    NetworkAttachment::wireEngines(m_window.get(), m_engines, m_networkDeviceData.get(), m_rdmControl.get());

    QUdpSocket replies;
    QVERIFY(replies.bind(QHostAddress(QHostAddress::LocalHost), UdpMessageEngine::ReplyPort));
    const QByteArray reply = fromRdm ? "RDM|ANSWER|1" : "NODE|ANSWER|2";
    // The signals are emitted directly, so the test covers the connections and the sending engine
    // and not the handlers' own logic.
    if (fromRdm)
        emit m_rdmControl->sendUdpMessage(reply, QHostAddress(QHostAddress::LocalHost));
    else
        emit m_networkDeviceData->sendUdpMessage(reply, QHostAddress(QHostAddress::LocalHost));
    QTRY_VERIFY_WITH_TIMEOUT(replies.hasPendingDatagrams(), 2000);
    QByteArray received(int(replies.pendingDatagramSize()), Qt::Uninitialized);
    replies.readDatagram(received.data(), received.size());
    QCOMPARE(received, reply);
}

// An RDM request of the controller goes out as an ArtRdm to the node's address on port 6454.
void TestNetNetworkAttachment::rdmPacketsReachTheArtNetPort()
{
    QVERIFY(select({QStringLiteral("prog"), QStringLiteral("-nohost")}));
    NetworkAttachment::wireEngines(m_window.get(), m_engines, m_networkDeviceData.get(), m_rdmControl.get());

    QUdpSocket node;
    QVERIFY(node.bind(QHostAddress(QStringLiteral("127.0.0.2")), 6454,
                      QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    ArtRdm packet;
    // Bytes not set below are then known to be zero, which the byte comparison at the end relies
    // on.
    memset(&packet, 0, sizeof packet);
    memcpy(packet.ID, "Art-Net", 8);
    // The operation code travels low byte first: 0x00 followed by 0x83 reads as 0x8300, the code
    // of ArtRdm.
    packet.OpCode[1] = 0x83;
    packet.ProtVerLo = 14;
    packet.Address = 7;
    packet.RdmPacket[0] = 0x01;
    packet.RdmPacket[1] = 24;
    emit m_rdmControl->sendArtRdm(packet, QHostAddress(QStringLiteral("127.0.0.2")));
    QTRY_VERIFY_WITH_TIMEOUT(node.hasPendingDatagrams(), 2000);
    QByteArray received(int(node.pendingDatagramSize()), Qt::Uninitialized);
    node.readDatagram(received.data(), received.size());
    QVERIFY(received.size() >= 26);
    // Compares only the first 26 bytes, up to the two RdmPacket bytes set above, and leaves open
    // how much of the packet is sent after them.
    QCOMPARE(received.left(26), QByteArray(reinterpret_cast<const char*>(&packet), 26));
}

// Each row: the port another program holds (without address reuse), and the one box expected.
void TestNetNetworkAttachment::portInUse_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    QTest::newRow("Art-Net") << 6454 << "ArtNetEngine protocol" << bindText("ArtNetEngine", 6454);
    // Title and text spell the engine's name differently, and both are compared exactly.
    QTest::newRow("OrviNet discovery") << 7362 << "OrviNetEngine protocol" << bindText("OrvinetEngine", 7362);
    QTest::newRow("text commands") << 51000 << "UDPMsgEngine protocol" << bindText("UDPMsgEngine", 51000);
    QTest::newRow("switch link reports")
        << 19243 << "DrovixEngine protocol" << bindText("DrovixEngine", 19243);
}

void TestNetNetworkAttachment::portInUse()
{
    QFETCH(int, port);
    QFETCH(QString, title);
    QFETCH(QString, text);

    // Takes the port before select, because one engine is bound in there, and holds it to the end
    // of the test.
    QUdpSocket other;
    // Bound to all IPv4 addresses without sharing, so an engine can't join the port even if it
    // asks for address reuse.
    QVERIFY(other.bind(QHostAddress(QHostAddress::AnyIPv4), quint16(port), QUdpSocket::DontShareAddress));

    QVERIFY(select({QStringLiteral("prog"), QStringLiteral("-nohost")}));
    const NetworkAttachment::Wiring wiring = NetworkAttachment::wireEngines(
        m_window.get(), m_engines, m_networkDeviceData.get(), m_rdmControl.get());

    // Exactly one box: the engine that failed reports once and the other three stay quiet.
    QCOMPARE(warnings().size(), 1);
    QCOMPARE(warnings().first().title, title);
    QCOMPARE(warnings().first().text, text);
    QCOMPARE(warnings().first().parent, m_window.get());

    // Only the engine of the row's port may be unbound. In the row for 7362, orvinetBound is false
    // and the other three checks expect true.
    QCOMPARE(wiring.artNetBound, port != 6454);
    QCOMPARE(wiring.orvinetBound, port != 7362);
    QCOMPARE(wiring.textCommandsBound, port != 51000);
    QCOMPARE(m_engines.drovix->isBound(), port != 19243);
    // Without the discovery port no discovery record may reach the device tree.
    QCOMPARE(wiring.connected.at(9), port != 7362);

    // The program runs on: the text-command engine still answers unless its own port is taken.
    if (port != 51000)
        QCOMPARE(askTextPort("FOO|x"), QByteArray("ERROR|UNKNOWN_MESSAGE|FOO"));
}

// Runs this test program again as a child that reaches the application state, as the main
// window has by then, and ends as after a cancelled dialog: it must end at once, with 0, and not
// crash on threads or widgets left behind.
void TestNetNetworkAttachment::cancelledDialogEndsWithExitCodeZero()
{
    // Parent and child both run this function, and the variable tells them apart.
    // exitWithoutInterface must not return, or the child would go on to start a child of its own.
    if (qEnvironmentVariableIsSet("ORVINET_EXIT_WITHOUT_INTERFACE")) {
        GlobalVar::instance();
        NetworkAttachment::exitWithoutInterface();
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVINET_EXIT_WITHOUT_INTERFACE"), QStringLiteral("1"));
    // Ending inside a test function leaves the test logger and font caches behind on purpose.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    child.setProcessEnvironment(environment);
    // Crash messages of the child appear in this test's output, while its standard output is still
    // captured for the last check.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The function's name as argument limits the child to this one test.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("cancelledDialogEndsWithExitCodeZero")});
    QVERIFY(child.waitForFinished(60000));
    // Tells a crash from a normal end, which the exit code alone doesn't do.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // Ended before the test could report a result of its own.
    QVERIFY(!child.readAllStandardOutput().contains("Totals:"));
}

// Creates the application object that the widgets need before running the slots. The class is
// declared in a source file, so its generated moc code is included below it.
QTEST_MAIN(TestNetNetworkAttachment)
#include "tst_net_networkattachment.moc"
