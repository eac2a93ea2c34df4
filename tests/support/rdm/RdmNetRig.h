#pragma once

// The network tests' rig: the program's Art-Net engine, device tree, RDM registry and controller,
// connected as the main window does, and the configuration pieces of the scripted fake node.

#include "ArtNetEngine.h"
#include "ArtNetMetaTypes.h"
#include "FakeNodeProcess.h"
#include "NetworkDeviceData.h"
#include "RdmControl.h"
#include "RdmDeviceData.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QStringList>
#include <QtTest>

#include <memory>

inline QJsonObject responder(const QString& uid, const QJsonObject& extra = {})
{
    QJsonObject object = extra;
    object.insert("uid", uid);
    return object;
}

// A responder that leaves DEVICE_INFO unanswered and answers everything else: without that
// first answer no full read of the device starts, so the requests seen are the test's own.
inline QJsonObject quiet(const QString& uid)
{
    return responder(uid, {{"script", QJsonObject{{"0x0060", QJsonObject{{"silence", true}}}}}});
}

inline QJsonObject port(int number, int universe, const QJsonArray& responders, const QJsonObject& tod = {})
{
    QJsonObject object{{"port", number}, {"universe", universe}, {"responders", responders}};
    if (!tod.isEmpty())
        object.insert("tod", tod);
    return object;
}

inline QJsonObject node(const QString& address, int net, int subnet, const QJsonArray& ports)
{
    return {{"address", address}, {"net", net}, {"subnet", subnet}, {"ports", ports}};
}

inline QJsonObject config(const QJsonArray& nodes)
{
    return {{"controller_uid", "7ff7fe000001"}, {"nodes", nodes}};
}

// The start of a test against the fake node: settings of its own (under testName), the metatypes,
// RDM traffic paced at 20 ms without keep-alive. False when python3 is missing: the test skips.
inline bool prepareFakeNodeTest(const QString& testName)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor ") + testName);
    registerArtNetMetaTypes();
    if (FakeNodeProcess::python().isEmpty())
        return false;
    QSettings().setValue(QStringLiteral("RdmTimingPref/outletTrafficTime"), 20);
    QSettings().setValue(QStringLiteral("RdmTimingPref/keepAlive"), false);
    return true;
}

// The program's engine, device tree, registry and controller, connected as the main window does.
struct RdmNetRig
{
    ArtNetEngine engine{QHostAddress(QStringLiteral("127.0.0.1")), 6454, 6, false};
    NetworkDeviceData network;
    RdmDeviceData registry;
    std::unique_ptr<RdmControl> control;
    static constexpr quint8 controllerUid[6] = {0x7F, 0xF7, 0xFE, 0x00, 0x00, 0x01};

    bool start()
    {
        engine.setBroadcastAddress(QStringLiteral("127.255.255.255"));
        if (!engine.bindSockets())
            return false;
        QObject::connect(&engine, &ArtNetEngine::receivedArtPollReply, &network,
                         &NetworkDeviceData::processArtPollReply);
        control = std::make_unique<RdmControl>(&network, &registry);
        control->setControllerUid(controllerUid);
        QObject::connect(&engine, &ArtNetEngine::receivedArtTodData, control.get(),
                         &RdmControl::processArtTodData);
        QObject::connect(&engine, &ArtNetEngine::receivedArtRdm, control.get(), &RdmControl::processArtRdm);
        QObject::connect(control.get(), &RdmControl::sendArtRdm, &engine, &ArtNetEngine::sendArtRdm);
        QObject::connect(
            control.get(), &RdmControl::requestArtTod, &engine,
            qOverload<const QList<quint8>&, uchar, const QHostAddress&>(&ArtNetEngine::sendArtTodRequest));
        QObject::connect(control.get(), &RdmControl::requestForceDiscovery, &engine,
                         &ArtNetEngine::sendForceDiscovery);
        return true;
    }

    // Discovers the node and registers the responders that its tables list.
    bool registerDevices(const QString& address, int count)
    {
        if (!discover({address}))
            return false;
        control->requestDefaultInfoAll();
        return QTest::qWaitFor([&] { return registry.deviceList().size() == count; }, 10000);
    }

    // Polls the node addresses and waits until each has a peer in the device tree.
    bool discover(const QStringList& addresses)
    {
        for (const QString& address : addresses)
            engine.sendArtPoll(QHostAddress(address), false);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            bool all = true;
            for (const QString& address : addresses)
                all = all && network.findPeer(QHostAddress(address));
            if (all)
                return true;
            QTest::qWait(10);
        }
        return false;
    }
};
