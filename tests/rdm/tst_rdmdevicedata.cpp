/*
 * Drives an RdmDeviceData registry through adding, lookup, counting, sensor polling, removal and
 * clearing, and checks return values as well as signals. Each test that needs a registry builds
 * its own on the stack and fills it with devices from one shared DeviceFactory. An accepted device
 * belongs to the registry, while a refused or never offered one stays with the test in a
 * std::unique_ptr. Some deletions are deferred, so the tests on lifetimes watch devices through
 * QPointer and flush the pending deletes by hand where that matters.
 */
#include "ArtNetProtocol.h"
#include "NetworkPeer.h"
#include "RdmContainer.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmEndpointInfo.h"
#include "RdmSensor.h"
#include "RdmSensorDefinition.h"

#include <QPointer>
#include <QtTest>

#include <cstring>

namespace {
// Pads the byte to two lower-case hex digits: 1 gives 7f:f7:00:00:00:01 and 0xA2 ends in a2. The
// padding and case matter because the result is compared with what uid() returns.
QString uidText(quint8 last)
{
    return QStringLiteral("7f:f7:00:00:00:%1").arg(last, 2, 16, QLatin1Char('0'));
}

// Devices of one model; the registry under test owns what it accepts.
class DeviceFactory
{
public:
    // The caller must hand the result to a registry or delete it. Text and byte array have to
    // describe the same UID, since the registry is asked by both forms.
    RdmDevice* make(quint8 last)
    {
        const quint8 uid[6] = {0x7F, 0xF7, 0, 0, 0, last};
        return new RdmDevice(nullptr, 1, 0, uidText(last), uid, nullptr, &catalogue);
    }
    RdmContainer catalogue;
};

// Nothing turns the event loop between two statements of a test, so a deleteLater() would still be
// pending at the next check. The null receiver means the deferred deletes of all objects are
// delivered.
void deliverDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

class TestRdmDeviceData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void addedDevicesAreListedWithoutTree();
    void secondObjectForKnownUidIsRefused();
    void devicesAreFoundByUid_data();
    void devicesAreFoundByUid();
    void deviceAtOutsideTheList_data();
    void deviceAtOutsideTheList();
    void countsByOnlineState();
    void pollListTakesPolledSensors();
    void removeDeviceDropsItsPollEntriesAndDeletesLater();
    void clearReleasesEverything();
    void deviceDeletedElsewhereLeavesTheRegistry();

private:
    // A member rather than a local, so that the catalogue the devices point to outlives the
    // registry of each test.
    DeviceFactory m_factory;
};

void TestRdmDeviceData::initTestCase()
{
    // A default-constructed QSettings finds its storage through these two names, so they are set
    // before the first registry exists.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_rdmdevicedata"));
}

void TestRdmDeviceData::addedDevicesAreListedWithoutTree()
{
    RdmDeviceData registry;
    QSignalSpy added(&registry, &RdmDeviceData::rdmDeviceAdded);
    RdmDevice* device = m_factory.make(1);
    // Has to come before the call that logs. Qt Test fails the test if the announced message never
    // arrives, so this also checks the text.
    QTest::ignoreMessage(QtDebugMsg, "RDM device added -> 7f:f7:00:00:00:01");
    QVERIFY(registry.addDevice(device->uid(), device));
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.last().at(0).value<RdmDevice*>(), device);
    QCOMPARE(registry.deviceList(), QList<RdmDevice*>{device});
    QCOMPARE(registry.device(uidText(1)), device);
    QCOMPARE(registry.device(uidText(2)), nullptr);

    // The same object again changes nothing.
    QVERIFY(registry.addDevice(device->uid(), device));
    // Adding the same pointer again returns true but sends no second signal and makes no second
    // list entry.
    QCOMPARE(added.count(), 1);
    QCOMPARE(registry.deviceList().size(), 1);
    QVERIFY(!registry.addDevice(uidText(5), nullptr));

    // Text that is no UID files nothing.
    std::unique_ptr<RdmDevice> named(m_factory.make(6));
    // The refused device stays with its unique_ptr. If the registry took it as well, it would be
    // deleted twice.
    QVERIFY(!registry.addDevice(QStringLiteral("dimmer"), named.get()));
    QCOMPARE(added.count(), 1);
    QCOMPARE(registry.deviceList().size(), 1);
}

void TestRdmDeviceData::secondObjectForKnownUidIsRefused()
{
    RdmDeviceData registry;
    RdmDevice* first = m_factory.make(1);
    registry.addDevice(first->uid(), first);
    // Created after the first add, so a count of 0 speaks for the refused add alone.
    QSignalSpy added(&registry, &RdmDeviceData::rdmDeviceAdded);
    std::unique_ptr<RdmDevice> second(m_factory.make(1));
    // Same UID but another object: this is refused, unlike adding the registered pointer once
    // more, which succeeds.
    QVERIFY(!registry.addDevice(second->uid(), second.get()));
    QCOMPARE(added.count(), 0);
    QCOMPARE(registry.device(uidText(1)), first);
    QCOMPARE(registry.deviceList(), QList<RdmDevice*>{first});
}

void TestRdmDeviceData::devicesAreFoundByUid_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("found"); // last UID byte of the device found, 0 for none
    QTest::newRow("first") << "7f:f7:00:00:00:01" << 1;
    QTest::newRow("second") << "7f:f7:00:00:00:a2" << 0xA2;
    QTest::newRow("upper case") << "7F:F7:00:00:00:A2" << 0xA2;
    QTest::newRow("unknown") << "7f:f7:00:00:00:03" << 0;
    // Differs from the first device in the second byte only, so a lookup that compared just the
    // end of the UID would wrongly find something here.
    QTest::newRow("another maker") << "7f:f8:00:00:00:01" << 0;
    QTest::newRow("no uid") << "dimmer" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestRdmDeviceData::devicesAreFoundByUid()
{
    QFETCH(QString, asked);
    QFETCH(int, found);
    RdmDeviceData registry;
    RdmDevice* first = m_factory.make(1);
    RdmDevice* second = m_factory.make(0xA2);
    // One filed by its UID value, one by its text.
    QVERIFY(registry.addDevice(first->rdmUid(), first));
    QVERIFY(registry.addDevice(second->uid(), second));
    // Turns the row's byte into the object: 1 gives first, 0xA2 gives second, and 0 gives the null
    // pointer that a failed lookup must return.
    RdmDevice* expected = found == 1 ? first : found == 0xA2 ? second : nullptr;

    QCOMPARE(registry.device(asked), expected);
    bool isUid = false;
    const RdmUid uid = RdmUid::fromText(asked, &isUid);
    // Text that does not parse leaves no UID value to ask with, so the lookup by value is compared
    // only when the flag is set.
    if (isUid)
        QCOMPARE(registry.device(uid), expected);
    if (expected)
        QCOMPARE(registry.device(expected->rdmUid()), expected);
}

void TestRdmDeviceData::deviceAtOutsideTheList_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("found");
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("first") << 0 << true;
    QTest::newRow("last") << 1 << true;
    // With two devices the valid indexes are 0 and 1, so 2 is the first one past the end.
    QTest::newRow("size") << 2 << false;
}

void TestRdmDeviceData::deviceAtOutsideTheList()
{
    QFETCH(int, index);
    QFETCH(bool, found);
    RdmDeviceData registry;
    for (quint8 last : {1, 2}) {
        RdmDevice* device = m_factory.make(last);
        registry.addDevice(device->uid(), device);
    }
    QCOMPARE(registry.deviceAt(index) != nullptr, found);
    // The devices with bytes 1 and 2 were added in that order, so index 0 must give byte 1 and
    // index 1 byte 2.
    if (found)
        QCOMPARE(registry.deviceAt(index)->uid(), uidText(quint8(index + 1)));
}

void TestRdmDeviceData::countsByOnlineState()
{
    RdmDeviceData registry;
    QCOMPARE(registry.countDevicesInState(true), 0);
    RdmDevice* online = m_factory.make(1);
    RdmDevice* offline = m_factory.make(2);
    RdmDevice* fresh = m_factory.make(3);
    for (RdmDevice* device : {online, offline, fresh})
        registry.addDevice(device->uid(), device);
    online->replyReceived();
    offline->replyReceived();
    // Three missed replies in a row turn a device that had answered offline.
    for (int tick = 0; tick < 3; ++tick)
        offline->missedReply();
    QCOMPARE(offline->onlineState(), int(RdmDevice::Offline));
    // One online and one offline among three devices: fresh has not answered yet and belongs to
    // neither count.
    QCOMPARE(registry.countDevicesInState(true), 1);
    QCOMPARE(registry.countDevicesInState(false), 1);

    // The counts follow every way a device changes its state, and forget removed devices.
    offline->setIdentify(1);
    // setIdentify(1) brought the offline device back online, so it moved from one count to the
    // other.
    QCOMPARE(registry.countDevicesInState(true), 2);
    fresh->setOnlineState(RdmDevice::Online);
    QCOMPARE(registry.countDevicesInState(true), 3);
    QCOMPARE(registry.countDevicesInState(false), 0);
    registry.removeDevice(online);
    QCOMPARE(registry.countDevicesInState(true), 2);
    // The removed device still exists until its deferred delete runs, so it can change state here.
    // That change must no longer reach the counts.
    online->setOnlineState(RdmDevice::NotYetAnswered);
    QCOMPARE(registry.countDevicesInState(false), 0);
    // Filed again before its deletion, it counts once.
    QVERIFY(registry.addDevice(online->uid(), online));
    online->setOnlineState(RdmDevice::Online);
    // From 2 to 3, not 4: filing the device a second time must not make its state changes count
    // double.
    QCOMPARE(registry.countDevicesInState(true), 3);
    QCOMPARE(registry.countDevicesInState(false), 0);
    registry.removeDevice(online);
    delete fresh;
    // Three were online; the removal and the direct delete take away one each, which leaves the
    // device named offline.
    QCOMPARE(registry.countDevicesInState(true), 1);
    RdmDevice* late = m_factory.make(4);
    registry.addDevice(late->uid(), late);
    QCOMPARE(registry.countDevicesInState(false), 1);
    registry.clear();
    QCOMPARE(registry.countDevicesInState(true), 0);
    QCOMPARE(registry.countDevicesInState(false), 0);
}

void TestRdmDeviceData::pollListTakesPolledSensors()
{
    RdmDeviceData registry;
    RdmDevice* device = m_factory.make(1);
    registry.addDevice(device->uid(), device);
    // Two sensors here and three in sub-device 3, with one polled in each: five sensors must give
    // two entries.
    device->setSensorCount(2);
    device->sensor(0)->setPoll(1);
    device->createSubDevice(3);
    RdmSubDevice* sub = device->subDevice(3);
    sub->setSensorCount(3);
    sub->sensor(1)->setPoll(1);
    // A device outside the registry is not walked.
    std::unique_ptr<RdmDevice> stranger(m_factory.make(9));
    stranger->setSensorCount(1);
    stranger->sensor(0)->setPoll(1);

    registry.rebuildSensorPollList();
    QCOMPARE(registry.polledSensors().size(), 2);
    // The device's own sensor comes first, under sub-device number 0. The second entry carries the
    // number 3 the sub-device was created with, not its position.
    const RdmPolledSensor& root = registry.polledSensors().at(0);
    QCOMPARE(root.device.data(), device);
    QCOMPARE(root.subDevice, quint16(0));
    QCOMPARE(root.sensor, quint8(0));
    const RdmPolledSensor& second = registry.polledSensors().at(1);
    QCOMPARE(second.device.data(), device);
    QCOMPARE(second.subDevice, quint16(3));
    QCOMPARE(second.sensor, quint8(1));

    sub->sensor(1)->setPoll(0);
    registry.rebuildSensorPollList();
    QCOMPARE(registry.polledSensors().size(), 1);
}

void TestRdmDeviceData::removeDeviceDropsItsPollEntriesAndDeletesLater()
{
    RdmDeviceData registry;
    RdmDevice* kept = m_factory.make(1);
    RdmDevice* removed = m_factory.make(2);
    for (RdmDevice* device : {kept, removed}) {
        registry.addDevice(device->uid(), device);
        device->setSensorCount(1);
        device->sensor(0)->setPoll(1);
    }
    registry.rebuildSensorPollList();
    QCOMPARE(registry.polledSensors().size(), 2);

    // A QPointer turns null when its object is destroyed, so it can be tested after the deletion,
    // where a plain pointer would dangle.
    QPointer<RdmDevice> guard = removed;
    registry.removeDevice(removed);
    QCOMPARE(registry.deviceList(), QList<RdmDevice*>{kept});
    QCOMPARE(registry.device(uidText(2)), nullptr);
    // The entry is gone without another rebuildSensorPollList(), so the list never offers a device
    // on its way to deletion.
    QCOMPARE(registry.polledSensors().size(), 1);
    QCOMPARE(registry.polledSensors().at(0).device.data(), kept);
    // Still there for whatever refers to it in this pass of the event loop.
    QVERIFY(guard);
    deliverDeferredDeletes();
    QVERIFY(!guard);

    // A pointer the registry does not hold changes nothing.
    std::unique_ptr<RdmDevice> stranger(m_factory.make(3));
    registry.removeDevice(stranger.get());
    registry.removeDevice(nullptr);
    QCOMPARE(registry.deviceList().size(), 1);
    QVERIFY(stranger);
}

void TestRdmDeviceData::clearReleasesEverything()
{
    RdmDeviceData registry;
    RdmDevice* device = m_factory.make(1);
    registry.addDevice(device->uid(), device);
    device->setSensorCount(1);
    device->sensor(0)->setPoll(1);
    device->createSubDevice(1);
    RdmSubDevice* sub = device->subDevice(1);
    sub->addEndpoint(1, new RdmEndpointInfo(1, device, sub, sub));
    registry.rebuildSensorPollList();

    QPointer<RdmDevice> deviceGuard = device;
    QPointer<RdmSubDevice> subGuard = sub;
    QPointer<RdmSensor> sensorGuard = device->sensor(0);
    QPointer<RdmEndpointInfo> endpointGuard = sub->endpoint(1);
    QSignalSpy cleared(&registry, &RdmDeviceData::rdmDeviceDataCleared);
    // Unlike removeDevice(), this deletes at once: the guards are checked without flushing
    // deferred deletes, and sub-device, sensor and endpoint must go with their device.
    registry.clear();
    QCOMPARE(cleared.count(), 1);
    QVERIFY(!deviceGuard);
    QVERIFY(!subGuard);
    QVERIFY(!sensorGuard);
    QVERIFY(!endpointGuard);
    QVERIFY(registry.deviceList().isEmpty());
    QVERIFY(registry.polledSensors().isEmpty());
    QCOMPARE(registry.device(uidText(1)), nullptr);
    // What was filed before may be filed again.
    RdmDevice* again = m_factory.make(1);
    // Fails if clear() emptied the list but kept the UID as known, since a different object under
    // a known UID is refused.
    QVERIFY(registry.addDevice(again->uid(), again));
}

void TestRdmDeviceData::deviceDeletedElsewhereLeavesTheRegistry()
{
    RdmDeviceData registry;
    RdmDevice* device = m_factory.make(1);
    registry.addDevice(device->uid(), device);
    device->setSensorCount(1);
    device->sensor(0)->setPoll(1);
    registry.rebuildSensorPollList();
    // Bypasses removeDevice(). The registry must still drop the device from list, lookup, poll
    // list and counts, or it would keep dangling pointers.
    delete device;
    QVERIFY(registry.deviceList().isEmpty());
    QCOMPARE(registry.device(uidText(1)), nullptr);
    QVERIFY(registry.polledSensors().isEmpty());
    QCOMPARE(registry.countDevicesInState(false), 0);
}

// Runs the tests under a QCoreApplication, without a GUI. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRdmDeviceData)
#include "tst_rdmdevicedata.moc"
