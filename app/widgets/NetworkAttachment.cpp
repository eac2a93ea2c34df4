/*
 * Turns the operator's choice of network interface into connected engines. The choice goes from
 * the dialog into QSettings and is read back from there, so a start that skips the dialog builds
 * its engines from the same keys. The engines are then linked by signals and slots to the device
 * data and the RDM controller, their sockets are opened, and the outcome is returned as flags. The
 * Engines struct is what passes between the steps: selectInterface() fills it, wireEngines() reads
 * it and deleteEngines() empties it.
 */
#include "NetworkAttachment.h"

#include "ArtNetEngine.h"
#include "ArtNetMetaTypes.h"
#include "BuildInfo.h"
#include "DrovixEngine.h"
#include "GlobalVar.h"
#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "OperatorWarning.h"
#include "OrvinetDetect.h"
#include "OrvinetEngine.h"
#include "Preferences.h"
#include "ProductTable.h"
#include "RdmControl.h"
#include "SelectIpDialog.h"
#include "UdpMessageEngine.h"

#include <QDebug>
#include <QHostAddress>
#include <QMessageBox>
#include <QMetaType>
#include <QSettings>
#include <QWidget>
#include <cstdlib>

namespace {
const QString networkGroup = QStringLiteral("Network");

// Boxes go through OperatorWarning so that engines without widgets (the switch link listener)
// can report too; a test that installed its own handler keeps it.
void ensureWarningBox()
{
    if (OperatorWarning::hasHandler())
        return;
    // QMessageBox::warning() blocks in its own event loop until the operator closes it, so timers
    // and socket signals still run while a box is open.
    OperatorWarning::setHandler([](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::warning(parent, title, text, QMessageBox::Ok);
    });
}
} // namespace

bool NetworkAttachment::selectInterface(QWidget* window, Engines& engines, Interface& chosen,
                                        const QStringList& arguments, const DialogFactory& dialogFactory)
{
    QSettings settings;
    settings.beginGroup(networkGroup);

    if (!arguments.contains(QStringLiteral("-nohost"))) {
        // Whichever way the dialog is made, this function deletes it on both paths, so a factory
        // must return a fresh heap object.
        SelectIpDialog* dialog = dialogFactory ? dialogFactory() : new SelectIpDialog(nullptr);
        if (dialog->exec() != QDialog::Accepted) {
            qDebug() << "NO IP SELECTED";
            delete dialog;
            return false;
        }
        settings.setValue(QStringLiteral("interface"), dialog->interfaceName());
        settings.setValue(QStringLiteral("mac"), dialog->macAddress());
        settings.setValue(QStringLiteral("ip"), dialog->ipAddress());
        settings.setValue(QStringLiteral("subnet"), dialog->subnetMask());
        settings.setValue(QStringLiteral("bcast"), dialog->broadcastAddress());
        settings.setValue(QStringLiteral("limited"), dialog->useLimitedBroadcast());
        delete dialog;
    }

    // Both paths read the settings back, so chosen holds what the engines are given. With
    // "-nohost" and nothing stored yet, the defaults give the all-zero IPv4 address, empty subnet
    // and broadcast strings, and limited broadcast on.
    chosen.ip = settings.value(QStringLiteral("ip"), QStringLiteral("0.0.0.0")).toString();
    chosen.subnet = settings.value(QStringLiteral("subnet"), QString()).toString();
    chosen.bcast = settings.value(QStringLiteral("bcast"), QString()).toString();
    chosen.mac = settings.value(QStringLiteral("mac"), QStringLiteral("00:00:00:00:00:00")).toString();
    chosen.limited = settings.value(QStringLiteral("limited"), true).toBool();

    ensureWarningBox();
    const QHostAddress address(chosen.ip);

    // The pointers are overwritten without deleting what they held, so the caller passes an empty
    // Engines or one that deleteEngines() has reset.
    engines.artNet = new ArtNetEngine(address, ArtNetPort, ArtNetStyle, true);
    const QString applicationName = QLatin1String(BuildInfo::applicationName);
    engines.artNet->setShortName(applicationName);
    engines.artNet->setLongName(QLatin1String(BuildInfo::organisationName) + QLatin1Char(' ') +
                                applicationName);
    engines.artNet->setSubnetMask(chosen.subnet);
    engines.artNet->setBroadcastAddress(chosen.bcast);
    engines.artNet->setMacAddress(chosen.mac);
    engines.artNet->setLimitedBroadcast(chosen.limited);

    engines.orvinet = new OrvinetEngine(address);
    engines.orvinet->setSubnetMask(chosen.subnet);
    engines.orvinet->setBroadcastAddress(chosen.bcast);
    engines.orvinet->setMacAddress(chosen.mac);

    engines.udpMessage = new UdpMessageEngine(address);

    // Switch link reports are multicast: they must be heard whatever address was chosen.
    engines.drovix = new DrovixEngine(QHostAddress(QHostAddress::AnyIPv4), window, nullptr);

    if (window)
        window->setWindowTitle(window->windowTitle() + QStringLiteral(" (") + chosen.ip +
                               QStringLiteral(" / ") + chosen.subnet + QStringLiteral(")"));

    settings.endGroup();
    return true;
}

// std::exit() does not unwind the stack, so local objects of the callers are not destroyed and the
// shared state has to be torn down here first.
void NetworkAttachment::exitWithoutInterface()
{
    GlobalVar::tearDown();
    Preferences::tearDown();
    std::exit(0);
}

void NetworkAttachment::registerMetaTypes()
{
    registerArtNetMetaTypes();
    qRegisterMetaType<OrvinetDetect>("OrvinetDetect");
}

// The order matters: types, then links, then binds, so that a receiver is in place before its
// socket can deliver. Link 10 is the exception, made only after its bind succeeded. Null engines
// or data owners are skipped rather than treated as errors, which leaves their flags false.
NetworkAttachment::Wiring NetworkAttachment::wireEngines(QWidget* window, const Engines& engines,
                                                         NetworkDeviceData* networkDeviceData,
                                                         RdmControl* rdmControl)
{
    Wiring wiring;
    // fill() with a size also resizes the empty vector, which makes indexes 0 to 14 valid; a link
    // numbered 16 would need a larger size here.
    wiring.connected.fill(false, 15);
    // Connection number n is recorded at index n - 1; a missing engine or data owner leaves it
    // unconnected.
    auto link = [&wiring](int number, const auto* sender, auto signal, const auto* receiver, auto slot) {
        // connect() returns a handle that converts to false when Qt refused the connection, so a
        // true entry means the link was really made.
        if (sender && receiver)
            wiring.connected[number - 1] = bool(QObject::connect(sender, signal, receiver, slot));
    };
    auto bindFailed = [window](const QString& title, const QString& engine, quint16 port) {
        ensureWarningBox();
        OperatorWarning::show(
            window, title,
            tr("The %1 was not able to bind to port %2.\nPlease check any other applications "
               "having this port in use,\nor it might be blocked by a firewall.")
                .arg(engine)
                .arg(port));
    };

    registerMetaTypes();

    ArtNetEngine* artNet = engines.artNet;
    // The engine sends a TOD request either as a record or from its universe list.
    const auto sendTodRequest =
        qOverload<const QList<quint8>&, uchar, const QHostAddress&>(&ArtNetEngine::sendArtTodRequest);
    link(1, artNet, &ArtNetEngine::receivedArtPollReply, networkDeviceData,
         &NetworkDeviceData::processArtPollReply);
    link(2, networkDeviceData, &NetworkDeviceData::sendArtCommand, artNet, &ArtNetEngine::sendArtCommand);
    link(3, networkDeviceData, &NetworkDeviceData::requestArtTod, artNet, sendTodRequest);
    link(4, artNet, &ArtNetEngine::receivedArtRdm, rdmControl, &RdmControl::processArtRdm);
    link(5, artNet, &ArtNetEngine::receivedArtTodData, rdmControl, &RdmControl::processArtTodData);
    link(6, rdmControl, &RdmControl::sendArtRdm, artNet, &ArtNetEngine::sendArtRdm);
    link(7, rdmControl, &RdmControl::requestArtTod, artNet, sendTodRequest);
    link(8, rdmControl, &RdmControl::requestForceDiscovery, artNet, &ArtNetEngine::sendForceDiscovery);
    link(9, artNet, &ArtNetEngine::receivedArtDmx, networkDeviceData, &NetworkDeviceData::processArtDmx);

    // Connected before any warning box below runs an event loop, so no model answer is lost.
    link(15, engines.drovix, &DrovixEngine::receivedDrovixData, networkDeviceData,
         &NetworkDeviceData::processDrovixData);
    if (engines.drovix && networkDeviceData) {
        // A switch is asked for its model again while the tree still shows it as the generic one.
        engines.drovix->setGenericCheck([networkDeviceData](const QString& mac) {
            const NetworkDevice* device = networkDeviceData->findDevice(mac);
            return !device || ProductTable::isGeneric(device->productId());
        });
    }

    if (artNet) {
        wiring.artNetBound = artNet->bindSockets();
        if (!wiring.artNetBound)
            bindFailed(tr("ArtNetEngine protocol"), QStringLiteral("ArtNetEngine"), ArtNetPort);
    }

    if (engines.orvinet) {
        wiring.orvinetBound = engines.orvinet->bindLimitedBroadcast();
        if (wiring.orvinetBound)
            link(10, engines.orvinet, &OrvinetEngine::receivedOrvinetDetect, networkDeviceData,
                 &NetworkDeviceData::processOrvinetDetect);
        else
            bindFailed(tr("OrviNetEngine protocol"), QStringLiteral("OrvinetEngine"), OrvinetEngine::Port);
    }

    UdpMessageEngine* textCommands = engines.udpMessage;
    link(11, textCommands, &UdpMessageEngine::receivedRdmMessage, rdmControl, &RdmControl::processUdpRdmMsg);
    link(12, rdmControl, &RdmControl::sendUdpMessage, textCommands, &UdpMessageEngine::sendMessage);
    link(13, textCommands, &UdpMessageEngine::receivedNodeMessage, networkDeviceData,
         &NetworkDeviceData::processUdpNodeMsg);
    link(14, networkDeviceData, &NetworkDeviceData::sendUdpMessage, textCommands,
         &UdpMessageEngine::sendMessage);

    if (textCommands) {
        // Links 11 to 14 are made by now whatever the bind gives, so connected can be true for
        // them while textCommandsBound is false.
        wiring.textCommandsBound = textCommands->connectSocket(TextCommandPort);
        if (!wiring.textCommandsBound)
            bindFailed(tr("UDPMsgEngine protocol"), QStringLiteral("UDPMsgEngine"), TextCommandPort);
    }

    return wiring;
}

// Deleting a null pointer does nothing, so an empty or partly filled struct is accepted. The reset
// makes a second call harmless, but other copies of the pointers dangle afterwards. Qt drops the
// links of a destroyed engine by itself.
void NetworkAttachment::deleteEngines(Engines& engines)
{
    delete engines.artNet;
    delete engines.orvinet;
    delete engines.drovix;
    delete engines.udpMessage;
    engines = Engines();
}
