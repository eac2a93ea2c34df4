/*
 * Drives the outgoing request queues, mostly through RdmDeviceData and at the end through
 * RdmRequestQueues alone. A test files packets built by request() for devices on one or two nodes,
 * then calls take() once per tick and checks which request left each port, in what order and with
 * which transaction number. Time is the member m_now, which the queues read through an injected
 * clock, so a test steps to the exact millisecond at which a request falls due. init() makes a new
 * registry for each test function and data row, while the parameter catalogue and the nodes last
 * for the whole run.
 */
#include "NetworkPeer.h"
#include "RdmAnswer.h"
#include "RdmContainer.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmRequest.h"
#include "RdmRequestQueues.h"

#include <QtTest>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// A request as the request builders make it: GET or SET of pid for sub-device subDev.
ArtRdm request(quint16 pid, quint16 subDev = 0, quint8 commandClass = 0x20, quint8 marker = 0)
{
    ArtRdm packet = RdmAnswer::blankRecord();
    // The message length has to equal 24 plus the parameter data length in byte 22, here one byte
    // for the marker; a packet where the two disagree is refused on filing.
    packet.RdmPacket[1] = 24 + 1;
    // 16-bit fields go into the packet high byte first: sub-device 0x0102 would be stored as 0x01,
    // 0x02. The PID below is split the same way.
    packet.RdmPacket[17] = quint8(subDev >> 8);
    packet.RdmPacket[18] = quint8(subDev);
    packet.RdmPacket[19] = commandClass;
    packet.RdmPacket[20] = quint8(pid >> 8);
    packet.RdmPacket[21] = quint8(pid);
    packet.RdmPacket[22] = 1;
    packet.RdmPacket[23] = marker; // tells requests apart
    return packet;
}

quint8 markerOf(const RdmRequest* request)
{
    // Byte 23 is the first byte of parameter data, where request() puts the marker. The value
    // means nothing for a packet built without data.
    return request->packet().RdmPacket[23];
}

} // namespace

// The outgoing request tables: order, pacing, transaction numbers, the PID filter, broadcasts,
// the injected monotonic clock and requests whose device goes away.
class TestRdmRequestQueues : public QObject
{
    Q_OBJECT

    qint64 m_now = 5000000;
    // Not reset between tests or rows, so a parameter list added for a model key is still there
    // for later devices with the same key.
    RdmContainer m_catalogue;
    // The two nodes differ in address, which is part of what identifies a port queue together with
    // universe and port.
    NetworkPeer m_nodeA{nullptr, QHostAddress("127.0.0.2")};
    NetworkPeer m_nodeB{nullptr, QHostAddress("127.0.0.3")};
    // Hands out raw RdmRequest pointers that the caller has to delete; the devices filed with it
    // are owned elsewhere.
    std::unique_ptr<RdmDeviceData> m_registry;

    RdmDevice* device(NetworkPeer& node, quint8 port, quint16 universe, quint8 last)
    {
        // The text form and the bytes must name the same UID. A last of 1 gives 7f:f7:00:00:00:01,
        // padded to two hexadecimal digits.
        const quint8 uid[6] = {0x7F, 0xF7, 0, 0, 0, last};
        // The test object is the parent, so a device stays alive after its row ends unless a test
        // takes it away or deletes it.
        return new RdmDevice(&node, port, universe,
                             QStringLiteral("7f:f7:00:00:00:%1").arg(last, 2, 16, QChar('0')), uid, this,
                             &m_catalogue);
    }

    // Takes everything due now, keeping ownership in a list the test inspects.
    QList<std::shared_ptr<RdmRequest>> take()
    {
        // takeDueRequests passes ownership to the caller. Shared pointers free the requests when
        // the list goes out of scope, also when a failing QCOMPARE returns early.
        QList<std::shared_ptr<RdmRequest>> taken;
        for (RdmRequest* request : m_registry->takeDueRequests())
            taken.append(std::shared_ptr<RdmRequest>(request));
        return taken;
    }

private slots:
    void init()
    {
        m_registry.reset(new RdmDeviceData);
        // The lambda reads m_now at each call, so adding to m_now is enough to move the queues'
        // time. m_now is not set back between tests; they rely on differences only.
        m_registry->setClock([this] { return m_now; });
    }

    void cleanup() { m_registry.reset(); }

    void frontFlagJumpsTheLine()
    {
        RdmDevice* dev = device(m_nodeA, 1, 0, 1);
        QVERIFY(m_registry->enqueueRequest(dev, request(0x0060, 0, 0x20, 1), false, false));
        // Each front request goes before all that wait, including earlier front ones: the queue
        // grows from 1 to 2, 1 and then to 3, 2, 1.
        QVERIFY(m_registry->enqueueRequest(dev, request(0x0060, 0, 0x20, 2), true, false));
        QVERIFY(m_registry->enqueueRequest(dev, request(0x0060, 0, 0x20, 3), true, false));
        QList<quint8> order;
        for (int tick = 0; tick < 3; ++tick) {
            const auto taken = take();
            // The clock stands still in this loop. What limits a port to one request is the call,
            // not elapsed time.
            QCOMPARE(taken.size(), 1); // one per port per tick
            order << markerOf(taken.first().get());
        }
        QCOMPARE(order, (QList<quint8>{3, 2, 1}));
        QVERIFY(take().isEmpty());
    }

    void broadcastReachesExistingPortQueuesOnly()
    {
        // A null device makes this a broadcast, which is copied into the port queues that exist.
        // With none there, nothing is filed and no queue is created.
        m_registry->enqueueRequest(nullptr, request(0x1000, 0, 0x30), false, false); // no tables yet
        QCOMPARE(m_registry->pendingRequestCount(), 0);
        QCOMPARE(m_registry->portQueueCount(), 0);

        RdmDevice* dev = device(m_nodeA, 2, 0x0123, 1);
        m_registry->enqueueRequest(dev, request(0x0060), false, true);
        QCOMPARE(m_registry->portQueueCount(), 1);
        // The template asks for the PID filter, yet the copy taken below has it off: a broadcast
        // has no device whose parameter list could be consulted.
        RdmRequest broadcast(request(0x1000, 0, 0x30, 7), nullptr, true);
        // Filed at the front, so marker 7 leaves before the DEVICE_INFO request that was already
        // waiting, and two requests are pending on the one port.
        QVERIFY(m_registry->broadcastRequest(broadcast, true));
        QCOMPARE(m_registry->pendingRequestCount(), 2);
        QCOMPARE(m_registry->portQueueCount(), 1);

        const auto taken = take();
        QCOMPARE(taken.size(), 1);
        const RdmRequest* copy = taken.first().get();
        QCOMPARE(markerOf(copy), quint8(7));
        // The copy is addressed to the queue it lands in: universe 0x0123 splits into Net 0x01 and
        // Address 0x23, and byte 15 takes the port number 2.
        QCOMPARE(copy->packet().Net, quint8(0x01));
        QCOMPARE(copy->packet().Address, quint8(0x23));
        QCOMPARE(copy->packet().RdmPacket[15], quint8(2));
        QCOMPARE(copy->address(), QHostAddress("127.0.0.2"));
        QVERIFY(!copy->pidFilter());
        QCOMPARE(copy->device(), nullptr);
        QCOMPARE(broadcast.address(), QHostAddress("127.0.0.2")); // the caller's template
    }

    void supportedParametersHoldsItsPortOnly()
    {
        RdmDevice* a = device(m_nodeA, 1, 0, 1);
        RdmDevice* b = device(m_nodeA, 2, 0, 2);
        // Once this request leaves, its port pauses for 100 ms. The two requests for port 2 show
        // that the pause does not spread to other ports of the same node.
        m_registry->enqueueRequest(a, request(0x0050), false, true);
        m_registry->enqueueRequest(a, request(0x0060), false, true);
        m_registry->enqueueRequest(b, request(0x0060), false, true);
        m_registry->enqueueRequest(b, request(0x0060), false, true);
        QCOMPARE(take().size(), 2);
        // 99 ms after the first tick port 1 is still one millisecond short, so only the second
        // request of port 2 leaves.
        m_now += 99;
        auto taken = take();
        QCOMPARE(taken.size(), 1); // port 2 goes on, port 1 waits
        QCOMPARE(taken.first()->device(), b);
        m_now += 1;
        taken = take();
        QCOMPARE(taken.size(), 1);
        QCOMPARE(taken.first()->device(), a);
    }

    void pidFilter_data()
    {
        QTest::addColumn<quint16>("pid");
        QTest::addColumn<quint16>("subDev");
        // 0 means that the row adds nothing to the catalogue.
        QTest::addColumn<quint32>("listed");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("DEVICE_INFO is mandatory") << quint16(0x0060) << quint16(0) << 0u << true;
        // With no SUPPORTED_PARAMETERS request under way there is no list to wait for, so the
        // request is dropped at once. This row has to come before the one that lists 0x0082,
        // because the catalogue keeps its entries between rows.
        QTest::newRow("DEVICE_LABEL unknown") << quint16(0x0082) << quint16(0) << 0u << false;
        QTest::newRow("DEVICE_LABEL listed") << quint16(0x0082) << quint16(0) << 0x0082u << true;
        QTest::newRow("SUPPORTED_PARAMETERS always") << quint16(0x0050) << quint16(3) << 0u << true;
        // The root device's entry 0x0060 does not count for a sub-device, and DEVICE_INFO is
        // exempt from the filter for the root device only.
        QTest::newRow("sub-device DEVICE_INFO unknown") << quint16(0x0060) << quint16(1) << 0x0060u << false;
        // Sub-device parameters are listed apart from the root's by a bit above the 16-bit PID,
        // hence 0x10060 instead of 0x0060.
        QTest::newRow("sub-device DEVICE_INFO listed") << quint16(0x0060) << quint16(1) << 0x10060u << true;
    }

    void pidFilter()
    {
        QFETCH(quint16, pid);
        QFETCH(quint16, subDev);
        QFETCH(quint32, listed);
        QFETCH(bool, leaves);
        RdmDevice* dev = device(m_nodeA, 1, 0, 1);
        if (listed)
            m_catalogue.addSupportedParam(dev->modelKey(), listed);
        // Marker 1 is the request under test and marker 2 one that passes the filter, so the
        // marker that leaves tells whether the first was dropped.
        m_registry->enqueueRequest(dev, request(pid, subDev, 0x20, 1), false, true);
        m_registry->enqueueRequest(dev, request(0x0060, 0, 0x20, 2), false, true);
        // A dropped request makes way for the next one in the same call.
        const auto taken = take();
        QCOMPARE(taken.size(), 1);
        QCOMPARE(markerOf(taken.first().get()), quint8(leaves ? 1 : 2));
        // The number is 0 in both cases: a dropped request does not use up a transaction number.
        QCOMPARE(taken.first()->transactionNumber(), quint8(0));
        QCOMPARE(m_registry->pendingRequestCount(), leaves ? 1 : 0);
    }

    // A filtered request of a device whose SUPPORTED_PARAMETERS request has left waits for that
    // list, while the port's other requests go on, and is judged once the list is in; when the
    // request is refused or never answered, the model has no list from then on, and the debug
    // log names the request dropped. The same holds for a sub-device's list.
    void filteredRequestsAwaitTheSupportedList_data()
    {
        QTest::addColumn<quint16>("subDev");
        QTest::addColumn<QString>("outcome"); // of the SUPPORTED_PARAMETERS request
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<QString>("reason"); // in the debug line of a dropped request
        const QString unlisted = QStringLiteral("its model's supported parameters do not list it");
        const QString noList = QStringLiteral("its model gave no supported parameters, and the parameter is "
                                              "not a required one");
        QTest::newRow("list names the parameter") << quint16(0) << "listed" << true << QString();
        QTest::newRow("list without the parameter") << quint16(0) << "unlisted" << false << unlisted;
        QTest::newRow("list refused") << quint16(0) << "refused" << false << noList;
        QTest::newRow("list never answered") << quint16(0) << "timed out" << false << noList;
        QTest::newRow("sub-device list names the parameter") << quint16(2) << "listed" << true << QString();
        QTest::newRow("sub-device list never answered") << quint16(2) << "timed out" << false << noList;
    }

    void filteredRequestsAwaitTheSupportedList()
    {
        QFETCH(quint16, subDev);
        QFETCH(QString, outcome);
        QFETCH(bool, leaves);
        QFETCH(QString, reason);
        RdmDevice* a = device(m_nodeA, 1, 0x0123, 1);
        RdmDevice* b = device(m_nodeA, 1, 0x0123, 2);
        // A model of its own in each row: the catalogue outlives the rows.
        static quint16 model = 0x0100;
        // The first row gets model 0x0101, the next 0x0102 and so on. The key is derived anew
        // after the id changes, so that lists of earlier rows are not found for this device.
        a->setModelId(++model);
        a->updateModelKey();
        m_registry->enqueueRequest(a, request(0x0050, subDev, 0x20, 1), false, true);
        // The request whose fate the test follows: DEVICE_LABEL is neither mandatory nor listed
        // yet, so it has to wait for the answer to marker 1.
        m_registry->enqueueRequest(a, request(0x0082, subDev, 0x20, 2), false, true);
        m_registry->enqueueRequest(b, request(0x0060, 0, 0x20, 3), false, true);
        m_registry->enqueueRequest(a, request(0x0060, 0, 0x20, 4), false, true);
        auto taken = take();
        QCOMPARE(taken.size(), 1);
        QCOMPARE(markerOf(taken.first().get()), quint8(1));
        // The list is on its way: the others leave past the label, then the port waits.
        for (quint8 marker : {3, 4}) {
            // 100 ms is the pause after SUPPORTED_PARAMETERS. Markers 3 and 4 overtake the waiting
            // label, one belonging to the other device and one to the same device.
            m_now += 100;
            taken = take();
            QCOMPARE(taken.size(), 1);
            QCOMPARE(markerOf(taken.first().get()), marker);
        }
        // 200 ms have passed since marker 1 left, so this brings the total to answerTimeoutMs - 1,
        // the last millisecond in which the label still waits.
        m_now += RdmDevice::answerTimeoutMs - 201;
        QVERIFY(take().isEmpty());
        QCOMPARE(m_registry->pendingRequestCount(), 1);

        // The list of a sub-device is marked by a flag in the entry, so the same PID can be listed
        // for the root and for sub-devices separately.
        const quint32 entry = subDev != 0 ? RdmContainer::SubDeviceEntry : 0;
        if (outcome == "listed" || outcome == "unlisted") {
            m_catalogue.ensureSupportedParams(a->modelKey());
            // In the unlisted case some other parameter is added, so the model does have a list
            // and the drop is reported as not listed instead of as no list given.
            m_catalogue.addSupportedParam(a->modelKey(), entry | (outcome == "listed" ? 0x0082u : 0x0080u));
        }
        // One more millisecond completes the timeout. In the other cases the answer ends the wait;
        // for the refused one nothing was added to the catalogue before it, which leaves the model
        // without a list.
        if (outcome == "timed out")
            m_now += 1;
        else
            a->markAnswered(0);
        // Has to be announced before the take that logs it. Qt Test also fails the function if the
        // expected message does not appear, so this checks the wording as well.
        if (!leaves)
            QTest::ignoreMessage(QtDebugMsg,
                                 qPrintable(QStringLiteral("RdmDeviceData::takeDueRequests: GET 0x0082 "
                                                           "for 7f:f7:00:00:00:01 sub-device %1 dropped "
                                                           "on port 1 of universe 0x0123 of 127.0.0.2: %2")
                                                .arg(subDev)
                                                .arg(reason)));
        taken = take();
        QCOMPARE(taken.size(), leaves ? 1 : 0);
        // Without a list entry the label is dropped within the same call, so the queue ends up
        // empty either way.
        if (leaves)
            QCOMPARE(markerOf(taken.first().get()), quint8(2));
        QCOMPARE(m_registry->pendingRequestCount(), 0);
    }

    void transactionNumbersWrapPerPort()
    {
        RdmDevice* a = device(m_nodeA, 1, 0, 1);
        RdmDevice* b = device(m_nodeA, 2, 0, 2);
        // One more than the 256 values of the number's byte: the requests leave with 0 to 255 and
        // the last one with 0 again.
        for (int i = 0; i < 257; ++i)
            m_registry->enqueueRequest(a, request(0x0060), false, false);
        m_registry->enqueueRequest(b, request(0x0060), false, false);
        QList<quint8> numbersA;
        for (int tick = 0; tick < 257; ++tick) {
            for (const auto& taken : take()) {
                // Both ports hand out a request in the first tick; from the second on only port 1
                // has any left.
                if (taken->device() == a)
                    numbersA << taken->transactionNumber();
                else
                    QCOMPARE(taken->transactionNumber(), quint8(0)); // port 2 counts on its own
            }
        }
        QCOMPARE(numbersA.size(), 257);
        QCOMPARE(numbersA.at(255), quint8(255));
        QCOMPARE(numbersA.at(256), quint8(0));
        // The device expects the number of the request that left last, here the wrapped 0 of the
        // 257th.
        QCOMPARE(a->expectedTransactionNumber(), quint8(0));
    }

    void holdOffAndClockSetBack()
    {
        RdmDevice* dev = device(m_nodeA, 1, 0x0123, 1);
        m_registry->enqueueRequest(dev, request(0x0060), false, false);
        // A hold-off applies to the queue with this address, universe and port, and counts from
        // the current m_now: nothing leaves at 2499 ms, and the request leaves at 2500.
        m_registry->holdOffQueue(QHostAddress("127.0.0.2"), 0x0123, 1, 2500);
        // A hold-off for a queue that does not exist has no effect. Were address or universe
        // ignored in the match, the request would still be held after 2500 ms.
        m_registry->holdOffQueue(QHostAddress("127.0.0.9"), 0x0123, 1, 99999); // no such table
        m_registry->holdOffQueue(QHostAddress("127.0.0.2"), 0x0124, 1, 99999); // no such universe
        m_now += 2499;
        QVERIFY(take().isEmpty());
        m_now += 1;
        QCOMPARE(take().size(), 1);
    }

    void wallClockDoesNotDecide()
    {
        RdmDevice* dev = device(m_nodeA, 1, 0, 1);
        m_registry->enqueueRequest(dev, request(0x0060), false, false);
        m_registry->enqueueRequest(dev, request(0x0060), false, false);
        // The time a caller passes is the wall clock's: an hour back or ahead changes nothing.
        QCOMPARE(m_registry->takeDueRequests(QDateTime::currentDateTime().addSecs(-3600)).size(), 1);
        QList<RdmRequest*> later = m_registry->takeDueRequests(QDateTime::currentDateTime().addSecs(3600));
        QCOMPARE(later.size(), 1);
        qDeleteAll(later);
    }

    void countsAfterClearing()
    {
        // Devices on different nodes get a queue each, hence two queues for two requests.
        m_registry->enqueueRequest(device(m_nodeA, 1, 0, 1), request(0x0060), false, false);
        m_registry->enqueueRequest(device(m_nodeB, 1, 7, 2), request(0x0060), false, false);
        QCOMPARE(m_registry->pendingRequestCount(), 2);
        QCOMPARE(m_registry->portQueueCount(), 2);
        // Removes the port queues themselves and not just their contents, so the queue count falls
        // to 0 as well.
        m_registry->clearRequestTables();
        QCOMPARE(m_registry->pendingRequestCount(), 0);
        QCOMPARE(m_registry->portQueueCount(), 0);
        QVERIFY(take().isEmpty());
    }

    void removedDeviceTakesItsRequests_data()
    {
        QTest::addColumn<bool>("viaRegistry");
        QTest::newRow("removeDevice") << true;
        QTest::newRow("deleted elsewhere") << false;
    }

    void removedDeviceTakesItsRequests()
    {
        QFETCH(bool, viaRegistry);
        RdmDevice* stays = device(m_nodeA, 1, 0, 1);
        RdmDevice* goes = device(m_nodeA, 1, 0, 2);
        // The device must not belong to the test object here, since the test itself decides how it
        // goes away.
        goes->setParent(nullptr);
        m_registry->addDevice(goes->uid(), goes);
        for (int i = 0; i < 50; ++i) {
            // Every second request of this device goes to the front, so its requests stand at both
            // ends of the queue and between those of the other device.
            m_registry->enqueueRequest(goes, request(0x0060), i % 2, false);
            m_registry->enqueueRequest(stays, request(0x0060), false, false);
        }
        QCOMPARE(m_registry->pendingRequestCount(), 100);
        if (viaRegistry) {
            m_registry->removeDevice(goes);
            // The requests are withdrawn within the call, before the device object itself is
            // destroyed.
            QCOMPARE(m_registry->pendingRequestCount(), 50);
            // Delivers pending deferred deletions now, as no event loop runs between these lines.
            // The takes below then work with the device gone.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            delete goes;
            // Destroying the device is enough to withdraw its requests, also when the registry was
            // not asked to remove it.
            QCOMPARE(m_registry->pendingRequestCount(), 50);
        }
        for (int tick = 0; tick < 50; ++tick) {
            const auto taken = take();
            QCOMPARE(taken.size(), 1);
            // Each take finds a request of the remaining device; a leftover of the other would
            // hold a dangling pointer.
            QCOMPARE(taken.first()->device(), stays);
        }
    }

    void nodeOfTheQueueIsKept()
    {
        // A device moved to another node: what waited leaves for the node it was filed under.
        RdmDevice* dev = device(m_nodeA, 1, 0x0123, 1);
        m_registry->enqueueRequest(dev, request(0x0060), false, false);
        // Node, port and universe all change while the request waits. The queue keeps the
        // destination it was filed with and does not ask the device again.
        dev->setNode(&m_nodeB, 3, 0x0045);
        const auto taken = take();
        QCOMPARE(taken.size(), 1);
        QCOMPARE(taken.first()->address(), QHostAddress("127.0.0.2"));
    }

    void packetsLeaveAsFiled_data()
    {
        QTest::addColumn<int>("pdl");
        QTest::addColumn<bool>("front");
        QTest::addColumn<int>("strayByte"); // a non-zero byte the builder left after the message, or -1
        QTest::newRow("no data") << 0 << false << -1;
        QTest::newRow("no data, front") << 0 << true << -1;
        // 231 bytes is the most a message can carry, since 24 + 231 = 255 fills the length byte.
        QTest::newRow("231 bytes") << 231 << false << -1;
        QTest::newRow("231 bytes, front") << 231 << true << -1;
        // The last byte of the record lies far beyond a message with 4 bytes of data, so a queue
        // that kept just the message would lose it.
        QTest::newRow("stray byte at the end") << 4 << false << int(sizeof(ArtRdm)) - 1;
        QTest::newRow("stray byte after the checksum") << 4 << true << 24 + 24 + 1 + 3;
    }

    void packetsLeaveAsFiled()
    {
        QFETCH(int, pdl);
        QFETCH(bool, front);
        QFETCH(int, strayByte);
        RdmDevice* dev = device(m_nodeA, 1, 0, 1);
        ArtRdm packet = request(0x8000);
        packet.RdmPacket[1] = quint8(24 + pdl);
        packet.RdmPacket[22] = quint8(pdl);
        // A running pattern makes shifted or missing bytes visible. It wraps within the byte: i =
        // 95 gives 0xFF and i = 96 gives 0x00.
        for (int i = 0; i < pdl; ++i)
            packet.RdmPacket[23 + i] = quint8(0xA0 + i);
        // A non-zero byte in the header part in front of the RDM message, to see that this part is
        // kept too.
        packet.Spare[3] = 0x5A;
        auto* bytes = reinterpret_cast<quint8*>(&packet);
        if (strayByte >= 0)
            bytes[strayByte] = 0x77;
        QVERIFY(m_registry->enqueueRequest(dev, packet, front, false));
        const auto taken = take();
        QCOMPARE(taken.size(), 1);
        // The first request of a port leaves with number 0, so the expected packet gets the same
        // before the comparison.
        packet.RdmPacket[14] = 0; // the transaction number it left with
        // Compares the whole record byte for byte, including what lies behind the message, and not
        // just the length the message declares.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&taken.first()->packet()), sizeof(ArtRdm)),
                 QByteArray(reinterpret_cast<const char*>(&packet), sizeof(ArtRdm)));
        QCOMPARE(taken.first()->address(), QHostAddress("127.0.0.2"));
        QCOMPARE(taken.first()->device(), dev);
    }

    void mixedFilingKeepsTheOrder()
    {
        // Front and tail requests of varying length for two devices of one port, some of them
        // taken on the way and one device removed midway, against a plain list.
        RdmDevice* a = device(m_nodeA, 1, 0, 1);
        RdmDevice* b = device(m_nodeA, 1, 0, 2);
        m_registry->addDevice(b->uid(), b);
        // The model the queue is checked against: filing at the front prepends, filing at the tail
        // appends, and a take removes the first entry.
        QList<QPair<RdmDevice*, quint8>> expected; // head first
        auto file = [&](RdmDevice* dev, quint8 marker, bool front) {
            ArtRdm packet = request(0x0060, 0, 0x20, marker);
            // Lengths run from 1 to 40 and depend on the marker, so takeOne can work out the
            // expected length: marker 39 gives 40 bytes, marker 40 gives 1.
            const int pdl = 1 + marker % 40;
            packet.RdmPacket[1] = quint8(24 + pdl);
            packet.RdmPacket[22] = quint8(pdl);
            // Marks the last data byte. With a single byte of data that byte is the marker itself
            // and must not be overwritten.
            if (pdl > 1)
                packet.RdmPacket[23 + pdl - 1] = 0xEE;
            QVERIFY(m_registry->enqueueRequest(dev, packet, front, false));
            if (front)
                expected.prepend({dev, marker});
            else
                expected.append({dev, marker});
        };
        auto takeOne = [&] {
            const auto taken = take();
            QCOMPARE(taken.size(), 1);
            QCOMPARE(taken.first()->device(), expected.first().first);
            QCOMPARE(markerOf(taken.first().get()), expected.first().second);
            const int pdl = taken.first()->parameterDataLength();
            QCOMPARE(pdl, 1 + expected.first().second % 40);
            expected.removeFirst();
        };
        for (int i = 0; i < 200; ++i) {
            // Device b gets each multiple of 3 up to 120, device a the rest. For example, 21 goes
            // to b at the front, as 21 % 5 is 1, and 120 goes to b at the tail. Markers stay below
            // 200 and so fit the byte without repeating.
            file(i % 3 || i > 120 ? a : b, quint8(i), i % 5 == 1 || i % 7 == 0);
            // One take after each four filings: 50 of the 200 leave on the way, so the queue keeps
            // growing while it is also used from its head.
            if (i % 4 == 3)
                takeOne();
            // A failing QCOMPARE inside the lambdas returns from the lambda alone, so the loop has
            // to look for itself and stop.
            if (QTest::currentTestFailed())
                return;
            if (i == 120) {
                // The 120th request was filed for b just above, so at least that one is still
                // waiting when the device goes. The pointer is merely compared after this, not
                // followed.
                delete b;
                expected.erase(
                    std::remove_if(expected.begin(), expected.end(),
                                   [b](const QPair<RdmDevice*, quint8>& e) { return e.first == b; }),
                    expected.end());
                QCOMPARE(m_registry->pendingRequestCount(), expected.size());
            }
        }
        QCOMPARE(m_registry->pendingRequestCount(), expected.size());
        // The failure check also keeps the loop finite: a failed takeOne returns before it
        // shortens the list.
        while (!expected.isEmpty() && !QTest::currentTestFailed())
            takeOne();
        QVERIFY(take().isEmpty());
        QCOMPARE(m_registry->pendingRequestCount(), 0);
    }

    void oversizeMessagesAreRefused_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("pdl");
        QTest::addColumn<bool>("filed");
        QTest::newRow("24 + 231") << 255 << 231 << true;
        // 24 + 232 = 256 leaves 0 in the length byte. Both bytes agree modulo 256, so the limit on
        // the data length has to be checked by itself.
        QTest::newRow("PDL 232 wraps") << (24 + 232) % 256 << 232 << false;
        // 4 bytes of data need a length of 28, not 30.
        QTest::newRow("length not 24 + PDL") << 30 << 4 << false;
    }

    void oversizeMessagesAreRefused()
    {
        QFETCH(int, length);
        QFETCH(int, pdl);
        QFETCH(bool, filed);
        ArtRdm packet = request(0x8000);
        packet.RdmPacket[1] = quint8(length);
        packet.RdmPacket[22] = quint8(pdl);
        QCOMPARE(m_registry->enqueueRequest(device(m_nodeA, 1, 0, 1), packet, false, false), filed);
        QCOMPARE(m_registry->pendingRequestCount(), filed ? 1 : 0);
    }

    void checksumAtTheEndOfTheMessage()
    {
        ArtRdm packet = request(0x0060);
        // Takes back the marker byte that request() adds, leaving the shortest message: length 24
        // and no data.
        packet.RdmPacket[22] = 0;
        packet.RdmPacket[1] = 24;
        packet.RdmPacket[23] = 0;
        // Six bytes of 0xFF push the sum past one byte, so the high byte of the checksum is tested
        // with a value other than 0.
        std::memset(packet.RdmPacket + 2, 0xFF, 6);
        RdmRequest::writeChecksum(packet);
        // 0xCC + 0x01 + 0x18 + 6 * 0xFF + 0x20 + 0x60 = 0x075F, in bytes 23 + 24 and 24 + 24.
        const quint8* bytes = reinterpret_cast<const quint8*>(&packet);
        // RdmPacket begins at byte 24 of the record, so these are RdmPacket[23] and [24], directly
        // behind a message without data; the high byte comes first.
        QCOMPARE(bytes[47], quint8(0x07));
        QCOMPARE(bytes[48], quint8(0x5F));
    }

    // The queues count each device's waiting requests as they file, hand out, drop and clear
    // them: keep-alive asks the count instead of walking the queue.
    void waitingCountFollowsTheQueues()
    {
        RdmDevice* first = device(m_nodeA, 1, 0, 1);
        RdmDevice* second = device(m_nodeA, 1, 0, 2);
        m_registry->enqueueRequest(first, request(0x0060, 0, 0x20, 1), false, false);
        m_registry->enqueueRequest(first, request(0x8FFF, 0, 0x20, 2), false, true); // filtered out
        m_registry->enqueueRequest(second, request(0x0060, 0, 0x20, 3), false, false);
        m_registry->enqueueRequest(first, request(0x0060, 0, 0x20, 4), true, false);
        RdmRequest broadcast(request(0x1000, 0, 0x30, 5), nullptr, false);
        // Filed without a device, so it raises neither of the two counts although it waits in the
        // same queue.
        m_registry->broadcastRequest(broadcast, false);
        QCOMPARE(first->waitingRequestCount(), 3);
        QCOMPARE(second->waitingRequestCount(), 1);
        QVERIFY(m_registry->hasWaitingRequest(first));

        // The queue holds markers 4, 1, 2, 3, 5. The first two takes remove 4 and 1. The third
        // drops 2 and hands out 3, which brings both counts to 0 at once, and the fourth takes the
        // broadcast.
        const QList<QPair<int, int>> expected{{2, 1}, {1, 1}, {0, 0}, {0, 0}};
        for (const auto& counts : expected) {
            take();
            QCOMPARE(first->waitingRequestCount(), counts.first);
            QCOMPARE(second->waitingRequestCount(), counts.second);
        }
        QVERIFY(!m_registry->hasWaitingRequest(first));
        QVERIFY(!m_registry->hasWaitingRequest(second));
        QCOMPARE(m_registry->pendingRequestCount(), 0);

        m_registry->enqueueRequest(first, request(0x0060), false, false);
        m_registry->enqueueRequest(second, request(0x0060), true, false);
        // Clearing has to reset the counts kept for the devices too, or they would go on reporting
        // requests that are gone.
        m_registry->clearRequestTables();
        QCOMPARE(first->waitingRequestCount(), 0);
        QCOMPARE(second->waitingRequestCount(), 0);
    }

    // The queues on their own: no registry files or forgets the devices.
    void queuesWorkWithoutTheRegistry()
    {
        RdmRequestQueues queues([this] { return m_now; });
        RdmDevice* a = device(m_nodeA, 1, 0, 1);
        RdmDevice* b = device(m_nodeB, 2, 0x0123, 2);
        QVERIFY(queues.enqueueRequest(a, request(0x0060, 0, 0x20, 1), false, false));
        QVERIFY(queues.enqueueRequest(b, request(0x0060, 0, 0x20, 2), false, false));
        QVERIFY(queues.enqueueRequest(a, request(0x0060, 0, 0x20, 3), false, false));
        QCOMPARE(queues.portQueueCount(), 2);
        QCOMPARE(queues.pendingRequestCount(), 3);
        QVERIFY(queues.hasWaitingRequest(a));

        // A device that goes away takes its requests along; the other port's stay.
        queues.purgeRequests(a);
        QCOMPARE(queues.pendingRequestCount(), 1);
        // The queues hand over ownership just as the registry does, so the test deletes what it
        // took.
        const QList<RdmRequest*> taken = queues.takeDueRequests();
        QCOMPARE(taken.size(), 1);
        QCOMPARE(taken.first()->device(), b);
        QCOMPARE(markerOf(taken.first()), quint8(2));
        qDeleteAll(taken);

        // Text commands fill one port queue up to their limit; the other port keeps its room.
        queues.setFilingTextCommands(true);
        for (int i = 0; i < RdmRequestQueues::maxWaitingTextCommands; ++i)
            queues.enqueueRequest(a, request(0x0060), false, false);
        queues.setFilingTextCommands(false);
        QVERIFY(!queues.hasRoomForTextCommand(a));
        QVERIFY(queues.hasRoomForTextCommand(b));
        // Without a device there is no port queue to file into, so there is no room.
        QVERIFY(!queues.hasRoomForTextCommand(nullptr));

        queues.clear();
        QCOMPARE(queues.pendingRequestCount(), 0);
        QCOMPARE(queues.portQueueCount(), 0);
        // Clearing also gives back the text command places, so the port that was full accepts them
        // again.
        QVERIFY(queues.hasRoomForTextCommand(a));
    }
};

QTEST_GUILESS_MAIN(TestRdmRequestQueues)
#include "tst_rdmrequestqueues.moc"
