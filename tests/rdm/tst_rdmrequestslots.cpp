/*
 * Drives the request methods of an RdmControl against a prepared device and checks the raw Art-Net
 * packets that end up in the request registry. Each test builds its own RdmSlotFixture, calls one
 * or more control methods, then takes the queued requests, mostly through drain(), and compares
 * bytes at fixed offsets. Values that a SET leaves pending on the device, and signals caught by
 * QSignalSpy, are checked beside the bytes. Draining empties the queue, so a test that needs to
 * look at one call alone drains first, and order in the drained list is the order of sending.
 */
#include "ArtNetMetaTypes.h"
#include "ArtNetProtocol.h"
#include "NetworkDeviceData.h"
#include "RdmSlotFixture.h"
#include "RdmSubDevice.h"

#include <QSignalSpy>
#include <QtTest>

#include <cstring>

namespace {

// Gives the RDM message without its start code and checksum. The length byte at index 1 counts the
// start code, which RdmPacket doesn't hold, hence the minus 1: a length of 0x18 yields 23 bytes.
// The length byte must be at least 1.
QByteArray messageOf(const ArtRdm& packet)
{
    return QByteArray(reinterpret_cast<const char*>(packet.RdmPacket), packet.RdmPacket[1] - 1);
}

// The parameter ID is stored high byte first: 0x00 at index 20 and 0x60 at index 21 give 0x0060.
quint16 pidOf(const ArtRdm& packet)
{
    return quint16(packet.RdmPacket[20] << 8 | packet.RdmPacket[21]);
}

// The parameter data starts at index 23 and its length is the byte before it. The bytes are
// copied, so the result may outlive the packet.
QByteArray dataOf(const ArtRdm& packet)
{
    return QByteArray(reinterpret_cast<const char*>(packet.RdmPacket + 23), packet.RdmPacket[22]);
}

// Builds a reply with one entry in types and swOut for each port described. The lists are copied
// without a bounds check, so they must not exceed the four port slots of an Art-Net reply. Entries
// left out stay zero.
ArtPollReply pollReply(quint8 bindIndex, quint8 netSwitch, quint8 subSwitch, quint16 numPorts,
                       QList<quint8> types, QList<quint8> swOut)
{
    ArtPollReply reply;
    // Clearing has to come before initRecord, as it would otherwise wipe the header fields written
    // there.
    std::memset(&reply, 0, sizeof reply);
    ArtNet::initRecord(reply, ArtNet::OpPollReply);
    reply.NetSwitch = netSwitch;
    reply.SubSwitch = subSwitch;
    reply.NumPortsHi = quint8(numPorts >> 8);
    reply.NumPortsLo = quint8(numPorts);
    for (int i = 0; i < types.size(); ++i)
        reply.PortTypes[i] = types.at(i);
    for (int i = 0; i < swOut.size(); ++i)
        reply.SwOut[i] = swOut.at(i);
    reply.BindIndex = bindIndex;
    // The same MAC goes into every reply, so replies built here differ only in the arguments, such
    // as the bind index.
    const quint8 mac[6] = {0x02, 0x4B, 0x56, 0x00, 0x00, 0x10};
    std::memcpy(reply.MAC, mac, 6);
    return reply;
}

} // namespace

// The request slots: the bytes each files, pending values, the batches and the cases that file
// nothing.
class TestRdmRequestSlots : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other tests.
    void initTestCase()
    {
        // A default-constructed QSettings picks its storage from these two names, so a name of its
        // own keeps the test apart from the settings of the real program.
        QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
        QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_rdmrequestslots"));
        // The spies read arguments back as QVariant, so the types carried by the signals must be
        // known to the meta-type system before a spy is created.
        registerArtNetMetaTypes();
    }

    // Makes one row per entry of the fixture's table, carrying only the index, so the entry with
    // its callable needs no column type. The test fetches the table again, which works as long as
    // requestSlots() returns the same order each time.
    void everySlotFilesOneWellFormedRequest_data()
    {
        QTest::addColumn<int>("index");
        const auto table = RdmSlotFixture::requestSlots();
        for (int i = 0; i < table.size(); ++i)
            QTest::newRow(table.at(i).name) << i;
    }

    void everySlotFilesOneWellFormedRequest()
    {
        QFETCH(int, index);
        RdmSlotFixture f;
        const RdmSlotFixture::Slot slot = RdmSlotFixture::requestSlots().at(index);
        // One call must leave exactly one request; a slot that files two, or none, fails on the
        // size before its bytes are looked at.
        slot.call(f.control, f.dev);
        const QList<ArtRdm> packets = f.drain();
        QCOMPARE(packets.size(), 1);
        const ArtRdm& p = packets.first();
        QCOMPARE(QByteArray(p.ID, 8), QByteArray("Art-Net", 8));
        // Art-Net sends the opcode low byte first, so 0x00 then 0x83 is 0x8300, the RDM opcode.
        // The PID inside the RDM message uses the opposite order.
        QCOMPARE(p.OpCode[0], quint8(0x00));
        QCOMPARE(p.OpCode[1], quint8(0x83));
        QCOMPARE(p.ProtVerLo, quint8(14));
        QCOMPARE(p.RdmVer, quint8(1));
        // Net and Address together form the port-address 0x0123 of the fixture's device.
        QCOMPARE(p.Net, quint8(0x01));
        QCOMPARE(p.Address, quint8(0x23));
        QCOMPARE(p.RdmPacket[0], quint8(0x01));
        QCOMPARE(int(p.RdmPacket[22]), slot.pdl);
        // 24 is the length of an RDM message without data, start code included and checksum
        // excluded. With 2 data bytes the field reads 26, or 0x1A.
        QCOMPARE(int(p.RdmPacket[1]), 24 + slot.pdl);
        // The length field is one byte, so 231 is the largest parameter data length that fits.
        QVERIFY(24 + slot.pdl <= 255);
        // The destination UID sits at index 2 and the source UID at index 8, six bytes each;
        // swapping them would make the controller the addressee.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(p.RdmPacket + 2), 6),
                 QByteArray(reinterpret_cast<const char*>(RdmSlotFixture::DeviceUid), 6));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(p.RdmPacket + 8), 6),
                 QByteArray(reinterpret_cast<const char*>(RdmSlotFixture::ControllerUid), 6));
        QCOMPARE(p.RdmPacket[15], quint8(2));
        QCOMPARE(p.RdmPacket[19], slot.commandClass);
        QCOMPARE(pidOf(p), slot.pid);
    }

    void getDeviceInfoBytes()
    {
        RdmSlotFixture f;
        f.control.rdmGetDeviceInfo(f.dev);
        // Takes the request objects instead of using drain(), because the PID filter and the
        // target address belong to the request and not to its packet. The caller then owns them,
        // hence the qDeleteAll at the end.
        QList<RdmRequest*> taken = f.registry.takeDueRequests();
        QCOMPARE(taken.size(), 1);
        QVERIFY(taken.first()->pidFilter());
        QCOMPARE(taken.first()->address(), QHostAddress("127.0.0.2"));
        // Read in order: sub-start code, length 24, destination UID, source UID, transaction 0,
        // port 2, message count 0, sub-device 0, command class 0x20 (GET), PID 0x0060 and data
        // length 0. That is 23 bytes.
        QCOMPARE(messageOf(taken.first()->packet()).toHex(' '),
                 QByteArray("01 18 7f f7 00 00 00 01 7f f7 fe 00 00 01 00 02 00 00 00 20 00 60 00"));
        qDeleteAll(taken);
    }

    void setStartAddressGoesFirstAndIsPending()
    {
        RdmSlotFixture f;
        f.control.rdmGetDmxStartAddr(f.dev);
        f.control.rdmSetDmxStartAddr(1, f.dev, 0, true);
        // The asked-for address is kept on the device as soon as the SET is filed, before anything
        // is drained or answered.
        QCOMPARE(f.dev->requestedStartAddress(), quint16(1));
        const QList<ArtRdm> packets = f.drain();
        QCOMPARE(packets.size(), 2);
        const QByteArray set = messageOf(packets.first()).toHex(' ');
        QVERIFY(set.startsWith("01 1a"));
        // The tail is command class 0x30 (SET), PID 0x00F0, data length 2 and address 1 as a
        // 16-bit value.
        QVERIFY2(set.endsWith("30 00 f0 02 00 01"), set);
        // The SET was filed second but leaves first with number 0, and the earlier GET gets 1:
        // transaction numbers follow the order of sending, not of filing.
        QCOMPARE(packets.first().RdmPacket[14], quint8(0));
        QCOMPARE(packets.last().RdmPacket[14], quint8(1));
    }

    // The PID for the endpoint mode depends on model and software version. Rows 5 and 6 of the
    // same model 0x002B sit on both sides of the switch from 0x7FE3 to 0x0904.
    void endpointPidNumbers_data()
    {
        QTest::addColumn<quint16>("model");
        QTest::addColumn<quint32>("software");
        QTest::addColumn<quint16>("pid");
        QTest::newRow("other model") << quint16(0x0010) << 1u << quint16(0x0904);
        QTest::newRow("splitter software 5") << quint16(0x002B) << 5u << quint16(0x7FE3);
        QTest::newRow("splitter software 6") << quint16(0x002B) << 6u << quint16(0x0904);
        QTest::newRow("model 0x40 software 0") << quint16(0x0040) << 0u << quint16(0x7FE3);
    }

    void endpointPidNumbers()
    {
        QFETCH(quint16, model);
        QFETCH(quint32, software);
        QFETCH(quint16, pid);
        RdmSlotFixture f(model, software);
        // The expected PID is entered as supported for this model key before the call, so the
        // request isn't held back for lack of catalogue support.
        f.catalogue.addSupportedParam(f.dev->modelKey(), pid);
        f.control.rdmSetEndpointMode(1, Rdm::EndpointInput, f.dev);
        const QList<ArtRdm> packets = f.drain();
        QCOMPARE(packets.size(), 1);
        QCOMPARE(pidOf(packets.first()), pid);
        // Endpoint 1 as a 16-bit value, followed by one byte for the mode.
        QCOMPARE(dataOf(packets.first()).toHex(' '), QByteArray("00 01 01"));
        QCOMPARE(f.dev->endpoint(1)->requestedMode(), int(Rdm::EndpointInput));
    }

    void labels()
    {
        RdmSlotFixture f;
        // Longer than a label may be, to show the cut: 31 characters are kept and a closing NUL
        // makes 32 bytes, so the message length is 24 + 32 = 56. The pending label holds the
        // shortened text too.
        const QString forty(40, QChar('x'));
        f.control.rdmSetDevLabel(forty, f.dev);
        f.control.rdmSetEndpointLabel(1, QStringLiteral("A"), f.dev);
        const QList<ArtRdm> packets = f.drain();
        QCOMPARE(packets.size(), 2);
        QCOMPARE(int(packets.at(0).RdmPacket[22]), 32);
        QCOMPARE(int(packets.at(0).RdmPacket[1]), 56);
        QCOMPARE(dataOf(packets.at(0)), QByteArray(31, 'x') + QByteArray(1, '\0'));
        QCOMPARE(f.dev->requestedLabel(), QString(31, QChar('x')));
        // Two bytes of endpoint number plus a 32-byte label field. Unlike the device label, a
        // short endpoint label is padded with NULs to the full width.
        QCOMPARE(int(packets.at(1).RdmPacket[22]), 34);
        // The literal is split because "\x01A" would be read as the single byte 0x1A. The explicit
        // size of 3 is needed as the data begins with a NUL.
        QCOMPARE(dataOf(packets.at(1)), QByteArray("\x00\x01"
                                                   "A",
                                                   3) +
                                            QByteArray(31, '\0'));
        QCOMPARE(f.dev->endpoint(1)->requestedLabel(), QString("A"));
    }

    void defaultInfoAsksForEveryPersonality()
    {
        RdmSlotFixture f;
        // The personality count decides how many 0x00E1 requests follow: 3 gives three of them,
        // with data 1, 2 and 3.
        f.dev->setDmxPersTot(3);
        f.control.rdmGetDefaultInfo(f.dev);
        const QList<ArtRdm> packets = f.drain();
        QList<quint16> pids;
        QList<QByteArray> data;
        for (const ArtRdm& p : packets) {
            pids << pidOf(p);
            data << dataOf(p);
        }
        QCOMPARE(pids, (QList<quint16>{0x0080, 0x00C0, 0x00C1, 0x00C2, 0x0081, 0x00D3, 0x0120, 0x00E1, 0x00E1,
                                       0x00E1}));
        // The first seven requests come before the personality descriptions, so index 7 is where
        // the personality numbers start.
        QCOMPARE(data.mid(7), (QList<QByteArray>{"\x01", "\x02", "\x03"}));
    }

    void defaultEndpointInfoOfDraftDevices()
    {
        RdmSlotFixture draft(0x002C, 2);
        // All ten draft PIDs are registered for this model key, and the requests must come out in
        // exactly this order.
        for (quint16 pid : {0x7FE9, 0x7FE1, 0x7FE3, 0x7FE4, 0x7FE2, 0x7FD4, 0x7FE5, 0x7FEB, 0x7FEA, 0x7FE6})
            draft.catalogue.addSupportedParam(draft.dev->modelKey(), pid);
        draft.control.rdmGetDefaultEndpointInfo(1, draft.dev, 0);
        QList<quint16> pids;
        for (const ArtRdm& p : draft.drain())
            pids << pidOf(p);
        QCOMPARE(pids, (QList<quint16>{0x7FE9, 0x7FE1, 0x7FE3, 0x7FE4, 0x7FE2, 0x7FD4, 0x7FE5, 0x7FEB, 0x7FEA,
                                       0x7FE6}));
        // The fixture's default device takes the other branch. The name is legal, since final is a
        // keyword only in certain positions.
        RdmSlotFixture final;
        final.control.rdmGetDefaultEndpointInfo(1, final.dev, 0);
        QCOMPARE(final.drain().size(), 9); // no start-code filter description
    }

    void nullDeviceBroadcastsToEveryPortQueue()
    {
        RdmSlotFixture f;
        const quint8 uid[6] = {0x7F, 0xF7, 0, 0, 0, 2};
        // A second device on the same port-address 0x0123 but on port 3, where the fixture's
        // device uses port 2.
        auto* other = new RdmDevice(&f.node, 3, 0x0123, QStringLiteral("7f:f7:00:00:00:02"), uid, nullptr,
                                    &f.catalogue);
        f.registry.addDevice(other->uid(), other);
        f.control.rdmGetDeviceInfo(f.dev);
        f.control.rdmGetDeviceInfo(other);
        // Discards the two GETs, so that the packets counted below stem from the null-device call
        // alone.
        f.drain();
        f.control.rdmSetIdentifyDevice(false, nullptr);
        const QList<ArtRdm> packets = f.drain();
        QCOMPARE(packets.size(), 2);
        QList<int> ports;
        for (const ArtRdm& p : packets) {
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(p.RdmPacket + 2), 6), QByteArray(6, '\0'));
            QCOMPARE(p.Net, quint8(0x01));
            ports << p.RdmPacket[15];
        }
        // Only the set of ports matters here, one packet for each; sorting keeps the test free of
        // the order in which the queues are visited.
        std::sort(ports.begin(), ports.end());
        QCOMPARE(ports, (QList<int>{2, 3}));
    }

    // Starting from increasing 10, decreasing 20 and on-below 1, each row changes one value. The
    // data is two 16-bit levels and one byte, so increasing 30 gives 00 1e, then 00 14 and 01
    // unchanged.
    void minimumLevelSendsAllThreeValues_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("increasing") << 1 << QByteArray("00 1e 00 14 01");
        QTest::newRow("decreasing") << 2 << QByteArray("00 0a 00 1e 01");
        QTest::newRow("on below") << 3 << QByteArray("00 0a 00 14 00");
    }

    void minimumLevelSendsAllThreeValues()
    {
        QFETCH(int, which);
        QFETCH(QByteArray, data);
        RdmSlotFixture f;
        RdmDimmerInfo* dimmer = f.dev->dimmerInfo();
        dimmer->setMinLevelIncreasing(10);
        dimmer->setMinLevelDecreasing(20);
        dimmer->setOnBelowMin(1);
        if (which == 1)
            f.control.rdmSetDimmerMinLevelInc(30, f.dev);
        else if (which == 2)
            f.control.rdmSetDimmerMinLevelDec(30, f.dev);
        else
            f.control.rdmSetDimmerMinLevelOnBelow(0, f.dev);
        const QList<ArtRdm> packets = f.drain();
        QCOMPARE(packets.size(), 1);
        QCOMPARE(dataOf(packets.first()).toHex(' '), data);
        // All three pending values must match what was sent, including the two that the call
        // didn't change. The casts to quint8 stop a char above 0x7F from being sign-extended in
        // the shift.
        const QByteArray sent = dataOf(packets.first());
        QCOMPARE(dimmer->requestedMinLevelIncreasing(), quint16(quint8(sent[0]) << 8 | quint8(sent[1])));
        QCOMPARE(dimmer->requestedMinLevelDecreasing(), quint16(quint8(sent[2]) << 8 | quint8(sent[3])));
        QCOMPARE(dimmer->requestedOnBelowMin(), quint8(sent[4]));
    }

    void casesThatFileNothing()
    {
        RdmSlotFixture f;
        // Separates the two kinds of refusal: the first group of calls is dropped silently, the
        // oversize group reports an error each time.
        QSignalSpy errors(&f.control, &RdmControl::sendRdmErrorMsg);
        f.control.rdmGetSensVal(5, f.dev);                               // no such sensor
        f.control.rdmGetCustomPid(0x8001, QByteArray(2, 'x'), 3, f.dev); // shorter than its PDL
        f.control.rdmSetDimmerMinLevelInc(1, f.dev, 7);                  // no such sub-device
        // From here on the device has no dimmer data, so the dimmer calls must return without
        // filing. It comes after the sub-device case, which is meant to fail for its own reason.
        f.dev->setDimmerInfo(nullptr);
        f.control.rdmSetDimmerCurve(1, f.dev);
        f.control.rdmSetDimmerMinLevelInc(1, f.dev);
        QCOMPARE(f.registry.pendingRequestCount(), 0);
        QCOMPARE(errors.count(), 0);

        // Oversize data: a level-2 line with the slot and the length.
        f.control.rdmSetCustomPid(0x8001, QByteArray(300, 'x'), 232, f.dev);
        f.control.rdmSetRideRororLedColour(QByteArray(227, 'x'), f.dev);
        // Registered before the call, as Qt Test matches messages when they are printed, and a
        // test fails if an announced message never appears.
        QTest::ignoreMessage(QtDebugMsg, "rdmSetRideRororUpgradeData::unexpected data length: 227");
        f.control.rdmSetRideRororUpgradeData(1, 0, QByteArray(227, 'x'), f.dev);
        QCOMPARE(f.registry.pendingRequestCount(), 0);
        QCOMPARE(errors.count(), 3);
        for (const QList<QVariant>& error : errors)
            QCOMPARE(error.at(1).toInt(), 2);
        QVERIFY(errors.at(0).at(0).toString().contains("rdmSetCustomPid"));
        QVERIFY(errors.at(0).at(0).toString().contains("232"));
        QVERIFY(errors.at(1).at(0).toString().contains("rdmSetRideRororLedColour"));
        QVERIFY(errors.at(2).at(0).toString().contains("227"));

        // 226 bytes of upgrade data still fit: PDL 231.
        f.control.rdmSetRideRororUpgradeData(1, 0, QByteArray(226, 'x'), f.dev);
        QCOMPARE(f.registry.pendingRequestCount(), 1);
    }

    void unitNumberOfModelsWithoutIt()
    {
        RdmSlotFixture f;
        f.dev->setModelId(0x0099); // a model the catalogue knows nothing of
        // The catalogue is searched by model key, so the key is refreshed after the model ID
        // changes.
        f.dev->updateModelKey();
        QSignalSpy updated(f.dev, &RdmSubDevice::rdmDeviceUpdated);
        f.control.rdmSetDevUnitNumber(42, f.dev); // the model has no 0x0656 in the catalogue
        QCOMPARE(f.registry.pendingRequestCount(), 0);
        // Without a parameter to send, the number is stored on the device directly and announced
        // with one update signal.
        QCOMPARE(f.dev->fixtureId(), quint32(42));
        QCOMPARE(updated.count(), 1);
    }

    void statusRequestsKeepWhatTheyAsked()
    {
        RdmSlotFixture f;
        f.control.rdmGetStatusMessages(f.dev, Rdm::StatusWarning);
        QCOMPARE(f.dev->requestedStatusType(), int(Rdm::StatusWarning));
        f.control.rdmGetStatusIdDescription(f.dev, 0x0102);
        // Read before anything is drained, so the ID is kept from the moment of filing. It can
        // still be found by transaction number after sending, as checked below.
        QCOMPARE(f.dev->takeStatusIdRequest(), quint16(0x0102));
        f.control.rdmGetQueuedMessage(f.dev);
        const QList<ArtRdm> packets = f.drain();
        QCOMPARE(packets.size(), 3);
        // The description request is the second to leave and so carries number 1, the key under
        // which its status ID is looked up.
        QCOMPARE(packets.at(1).RdmPacket[14], quint8(1));
        QCOMPARE(f.dev->statusIdOfTransaction(1), quint16(0x0102));
        QCOMPARE(dataOf(packets.at(2)).toHex(), QByteArray("02"));
    }

    void requestDefaultInfoAll()
    {
        RdmSlotFixture f;
        NetworkDeviceData network;
        // A second control that shares the fixture's registry but has its own network data. Its
        // requests therefore still show up in f.drain().
        RdmControl control(&network, &f.registry);
        control.setControllerUid(RdmSlotFixture::ControllerUid);
        QSignalSpy tod(&control, &RdmControl::requestArtTod);
        // Port 0 is of type 0x80, an output, and port 1 of type 0x40, an input. Only the output
        // counts: sub-switch 1 and SwOut 3 combine to 0x13, and SwOut 5 is left out. The net
        // switch 0x82 is reported as 0x02, without its top bit.
        network.processArtPollReply(pollReply(1, 0x82, 0x01, 2, {0x80, 0x40}, {0x03, 0x05}),
                                    QHostAddress("127.0.0.2"), 6454);
        network.processArtPollReply(pollReply(2, 0x00, 0x00, 1, {0x40}, {0x00}), QHostAddress("127.0.0.2"),
                                    6454);
        control.requestDefaultInfoAll();
        QCOMPARE(tod.count(), 2); // one per stored reply, in bind-index order
        QCOMPARE(tod.at(0).at(0).value<QList<quint8>>(), QList<quint8>{0x13});
        QCOMPARE(tod.at(0).at(1).value<uchar>(), uchar(0x02));
        QCOMPARE(tod.at(0).at(2).value<QHostAddress>(), QHostAddress("127.0.0.2"));
        // A reply with no output port still gets its signal, with an empty address list.
        QCOMPARE(tod.at(1).at(0).value<QList<quint8>>(), QList<quint8>{});
        // "defaultInfo" is on by default: DEVICE_INFO for every listed device.
        const QList<ArtRdm> packets = f.drain();
        QCOMPARE(packets.size(), 1);
        QCOMPARE(pidOf(packets.first()), quint16(0x0060));
    }

    void textCommandRequests()
    {
        RdmSlotFixture f;
        // Seven hex digits make three bytes, 01 02 03; the odd last digit is dropped. The length
        // is then 24 + 3 = 27.
        f.control.buildTextCommandRequest(QStringLiteral("0102030"), 9, RdmSlotFixture::DeviceUid, f.dev, 0,
                                          0x30, 0x8123);
        // The command's number awaits no answer: no request left with it.
        QVERIFY(!f.dev->awaitsAnswer(9, f.now));
        QList<RdmRequest*> taken = f.registry.takeDueRequests();
        QCOMPARE(taken.size(), 1);
        // The 9 passed in isn't used for the packet. The request gets the device's next number, 0,
        // when it is taken, and from then on the device awaits an answer to 0.
        QCOMPARE(taken.first()->transactionNumber(), quint8(0));
        QCOMPARE(f.dev->expectedTransactionNumber(), quint8(0));
        QVERIFY(f.dev->awaitsAnswer(0, f.now));
        QVERIFY(!taken.first()->pidFilter());
        QCOMPARE(dataOf(taken.first()->packet()).toHex(' '), QByteArray("01 02 03"));
        QCOMPARE(int(taken.first()->packet().RdmPacket[1]), 27);
        qDeleteAll(taken);

        QSignalSpy errors(&f.control, &RdmControl::sendRdmErrorMsg);
        // 480 hex digits are 240 bytes, above the limit of 231, so the command is refused with one
        // error and nothing is queued.
        f.control.buildTextCommandRequest(QString(2 * 240, QChar('a')), 1, RdmSlotFixture::DeviceUid, f.dev,
                                          0, 0x30, 0x8123);
        QCOMPARE(f.registry.pendingRequestCount(), 0);
        QCOMPARE(errors.count(), 1);
    }

    void requeryAfterAnAnswer_data()
    {
        QTest::addColumn<quint16>("pid");
        QTest::addColumn<bool>("asked");
        QTest::newRow("DMX start address") << quint16(0x00F0) << true;
        QTest::newRow("endpoint list") << quint16(0x0900) << true;
        QTest::newRow("device label is not asked again") << quint16(0x0082) << false;
    }

    void requeryAfterAnAnswer()
    {
        QFETCH(quint16, pid);
        QFETCH(bool, asked);
        RdmSlotFixture f;
        f.catalogue.addSupportedParam(f.dev->modelKey(), pid);
        // Puts an ordinary request in the queue first, so that the repeated query can be seen to
        // overtake it. It is also the one packet left when nothing is asked again.
        f.control.rdmGetDeviceInfo(f.dev);
        ArtRdm response;
        std::memset(&response, 0, sizeof response);
        response.RdmPacket[18] = 0; // sub-device 0
        // Command class 0x31 marks the answer to a SET. The other fields stay zero, as only
        // sub-device, class and PID are filled in here.
        response.RdmPacket[19] = 0x31;
        response.RdmPacket[20] = quint8(pid >> 8);
        response.RdmPacket[21] = quint8(pid);
        f.control.requeryParameter(f.dev, response);
        const QList<ArtRdm> packets = f.drain();
        QCOMPARE(packets.size(), asked ? 2 : 1);
        if (asked) {
            QCOMPARE(pidOf(packets.first()), pid); // at the front
            // The answer to a SET is followed by a GET (0x20) of the same parameter, which fetches
            // the value the device now holds.
            QCOMPARE(packets.first().RdmPacket[19], quint8(0x20));
        }
    }
};

// Creates a QCoreApplication without any GUI, so the tests run on machines with no display.
QTEST_GUILESS_MAIN(TestRdmRequestSlots)
#include "tst_rdmrequestslots.moc"
