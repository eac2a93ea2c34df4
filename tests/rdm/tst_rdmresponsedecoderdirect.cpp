// The response decoder on its own: answers go straight in, without the controller or its timers;
// the requests it files in return are recorded by the test's filer. The answers follow the wire
// layouts of ANSI E1.20 and E1.37-1/-2/-7.
#include "NetworkPeer.h"
#include "RdmAnswer.h"
#include "RdmContainer.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmEndpointInfo.h"
#include "RdmRequestBuilder.h"
#include "RdmRequestFiler.h"
#include "RdmResponseDecoder.h"
#include "RdmSensor.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The same six bytes are given to the request builder as its own address and to every built answer
// as the controller's, so answers reach the decoder addressed to the controller it works for.
const quint8 ControllerUid[6] = {0x7F, 0xF7, 0xFE, 0x00, 0x00, 0x01};
// Another maker's device: the maker's own splitter parameters do not apply to it.
const quint8 DeviceUid[6] = {0x41, 0x42, 0x00, 0x00, 0x00, 0x07};
// A UID starts with two bytes of manufacturer id, followed by four of device id. This one shares
// 7F F7 with the controller, while the device above starts with 41 42. The splitter test depends
// on that difference.
const quint8 SplitterUid[6] = {0x7F, 0xF7, 0x00, 0x00, 0x00, 0x09};
// In E1.20 a response class is the request class plus one: a GET request is 0x20 and its answer
// 0x21, a SET request 0x30 and its answer 0x31. The follow-up lists therefore show 20 where the
// answers sent in carry 21 or 31.
const quint8 GetResponse = 0x21;
const quint8 SetResponse = 0x31;

// Keeps what is filed instead of queueing it.
class RecordingFiler : public RdmRequestFiler
{
public:
    // Returning true reports the request as accepted, so the caller goes on as if it had been
    // queued. Device, flags and origin are dropped; the tests compare packets only.
    bool fileRequest(RdmDevice*, const ArtRdm& packet, bool, bool, RdmRequestOrigin) override
    {
        filed.append(packet);
        return true;
    }
    // Broadcasts go into the same list as addressed requests, so a test that expects no requests
    // also fails on a broadcast.
    bool fileBroadcast(const ArtRdm& packet) override
    {
        filed.append(packet);
        return true;
    }

    // The command class and PID of every request filed, as "20:0082".
    QStringList requests() const
    {
        // The Art-Net packet leaves out the RDM start code, so every field sits one byte earlier
        // than in the E1.20 layout: the command class is at 19 instead of 20, and the PID is at 20
        // and 21, high byte first. Bytes 20 00 82 give "20:0082".
        QStringList result;
        for (const ArtRdm& packet : filed)
            result.append(
                QStringLiteral("%1:%2")
                    .arg(packet.RdmPacket[19], 2, 16, QLatin1Char('0'))
                    .arg(quint16(packet.RdmPacket[20] << 8 | packet.RdmPacket[21]), 4, 16, QLatin1Char('0')));
        return result;
    }

    // Appending keeps the filing order, which the expected lists of the follow-up test rely on.
    QList<ArtRdm> filed;
};

// A registry with one device of another maker (sub-device count 0, one sensor, endpoint 1) and
// one of the maker's splitters, and the decoder with its builder on a recording filer.
struct Rig
{
    RdmContainer catalogue;
    RdmDeviceData registry;
    RecordingFiler filer;
    // Members are built in the order they are declared, and the builder keeps working through the
    // filer, as the decoder does with the registry, the catalogue and the builder. Keep those four
    // above the decoder, or it would be handed objects that do not exist yet.
    RdmRequestBuilder requests{filer};
    RdmResponseDecoder decoder{&registry, &catalogue, requests};
    NetworkPeer node{nullptr, QHostAddress("127.0.0.2")};
    // Shortcuts for the tests; add() also enters both devices in the registry, where the decoder
    // can find them by UID.
    RdmDevice* dev = nullptr;
    RdmDevice* splitter = nullptr;

    Rig()
    {
        requests.setControllerUid(RdmUid(ControllerUid));
        dev = add(DeviceUid);
        // The SENSOR_VALUE rows address sensor number 0, the one sensor that this count allows.
        dev->setSensorCount(1);
        // The endpoint id must stay 1: the rows address it as 0001, valueOf() reads endpoint(1)
        // without a null check, and id 2 has to remain unknown for the row about another endpoint.
        dev->addEndpoint(1, new RdmEndpointInfo(1, dev, dev));
        splitter = add(SplitterUid);
    }

    // Makes a device on the rig's node and registers it. The UID's text serves both as the
    // device's own text and as its registry key, so the two cannot differ.
    RdmDevice* add(const quint8* uid)
    {
        const QString text = RdmUid(uid).text();
        auto* device = new RdmDevice(&node, 1, 0, text, uid, nullptr, &catalogue);
        registry.addDevice(text, device);
        return device;
    }

    // Builds a complete Ack packet that looks as if it came from the device and passes it to the
    // decoder in the same call. There is no queue or event loop in between, so tests can check the
    // result on the very next line.
    void answer(RdmDevice* device, quint8 commandClass, quint16 pid, const QByteArray& data)
    {
        decoder.decode(RdmAnswer::build(*device, ControllerUid, commandClass, pid, RdmAnswer::Ack, data),
                       device->nodeAddress());
    }
};

// One value of the root sub-device by name.
QVariant valueOf(const RdmDevice* d, const QString& name)
{
    if (name == QLatin1String("label"))
        return d->label();
    if (name == QLatin1String("devHours"))
        return d->devHours();
    if (name == QLatin1String("lampState"))
        return d->lampState();
    if (name == QLatin1String("dmxStartAddress"))
        return d->dmxStartAddress();
    // Current personality and total are joined so that one comparison covers both bytes: 02 03
    // reads as "2/3".
    if (name == QLatin1String("dmxPersonality"))
        return QStringLiteral("%1/%2").arg(d->dmxPersonality()).arg(d->dmxPersTot());
    if (name == QLatin1String("bootVerId"))
        return d->bootVerId();
    if (name == QLatin1String("identify"))
        return d->identifyState();
    if (name == QLatin1String("panInvert"))
        return d->panInvert();
    if (name == QLatin1String("identifyTimeout"))
        return d->identifyTimeout();
    if (name == QLatin1String("fixtureId"))
        return d->fixtureId();
    if (name == QLatin1String("lockPin"))
        return d->lockPin();
    // The four readings are joined in the order they have on the wire, so a swapped pair shows up
    // as a different text. A missing sensor gives an empty string.
    if (name == QLatin1String("sensor0")) {
        const RdmSensor* s = d->sensor(0);
        return s ? QStringLiteral("%1 %2 %3 %4")
                       .arg(s->value())
                       .arg(s->minValue())
                       .arg(s->maxValue())
                       .arg(s->recordedValue())
                 : QString();
    }
    if (name == QLatin1String("endpointLabel"))
        return d->endpoint(1)->getLabel();
    if (name == QLatin1String("endpointUniverse"))
        return d->endpoint(1)->getUniverse();
    if (name == QLatin1String("endpointIdentify"))
        return d->endpoint(1)->getIdentify();
    // A name with no branch above yields an invalid QVariant, whose text is empty. Every new name
    // used in a data row needs its own branch here.
    return QVariant();
}

// Two digits make one byte, so "0001e240" is four bytes. Adjacent literals are joined before the
// call, which lets the sensor rows put each field on its own line.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

} // namespace

// Each data-driven slot runs once per row of its _data partner and builds a new Rig every time, so
// no value, log entry or filed request carries over from one row to the next. The pattern is the
// same throughout: prepare the rig, attach a spy where signals matter, send one answer, then
// compare.
class TestRdmResponseDecoderDirect : public QObject
{
    Q_OBJECT

private slots:
    // A GET answer sets the value its parameter names; a short, long or malformed one leaves it
    // as it was and is logged.
    void getAnswerSetsValue_data()
    {
        // QFETCH looks columns up by name and type, so the rows must stream exactly these types.
        // That is why the PID constants are cast to quint16.
        QTest::addColumn<quint16>("pid");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("value");
        // Null: the value stays as it was.
        QTest::addColumn<QVariant>("expected");

        const QVariant unchanged;
        QTest::newRow("DEVICE_LABEL") << quint16(Rdm::PidDeviceLabel) << QByteArray("Stage left") << "label"
                                      << QVariant(QStringLiteral("Stage left"));
        // One character more than the 32 that E1.20 allows for a label.
        QTest::newRow("DEVICE_LABEL of 33 characters")
            << quint16(Rdm::PidDeviceLabel) << QByteArray(33, 'x') << "label" << unchanged;
        // Numbers travel high byte first: 0x0001E240 is 123456.
        QTest::newRow("DEVICE_HOURS")
            << quint16(Rdm::PidDeviceHours) << hex("0001e240") << "devHours" << QVariant(quint32(123456));
        // The same number without its last byte. Reading the three bytes anyway would give 482
        // instead of leaving the hours alone.
        QTest::newRow("DEVICE_HOURS of 3 bytes")
            << quint16(Rdm::PidDeviceHours) << hex("0001e2") << "devHours" << unchanged;
        QTest::newRow("LAMP_STATE on")
            << quint16(Rdm::PidLampState) << hex("01") << "lampState" << QVariant(quint32(1));
        QTest::newRow("LAMP_STATE empty")
            << quint16(Rdm::PidLampState) << QByteArray() << "lampState" << unchanged;
        // 0x01FF is 511; both bytes are non-zero, so losing or swapping one changes the result.
        QTest::newRow("DMX_START_ADDRESS")
            << quint16(Rdm::PidDmxStartAddress) << hex("01ff") << "dmxStartAddress" << QVariant(quint16(511));
        QTest::newRow("DMX_START_ADDRESS of 1 byte")
            << quint16(Rdm::PidDmxStartAddress) << hex("01") << "dmxStartAddress" << unchanged;
        QTest::newRow("DMX_PERSONALITY") << quint16(Rdm::PidDmxPersonality) << hex("0203") << "dmxPersonality"
                                         << QVariant(QStringLiteral("2/3"));
        // Four different bytes reveal a wrong byte order, which would give 0x04030201.
        QTest::newRow("BOOT_SOFTWARE_VERSION_ID") << quint16(Rdm::PidBootSoftwareVersionId) << hex("01020304")
                                                  << "bootVerId" << QVariant(quint32(0x01020304));
        QTest::newRow("IDENTIFY_DEVICE on")
            << quint16(Rdm::PidIdentifyDevice) << hex("01") << "identify" << QVariant(quint8(1));
        QTest::newRow("PAN_INVERT on")
            << quint16(Rdm::PidPanInvert) << hex("01") << "panInvert" << QVariant(quint8(1));
        QTest::newRow("IDENTIFY_TIMEOUT")
            << quint16(Rdm::PidIdentifyTimeout) << hex("003c") << "identifyTimeout" << QVariant(quint16(60));
        QTest::newRow("DEVICE_UNIT_NUMBER")
            << quint16(Rdm::PidDeviceUnitNumber) << hex("0000002a") << "fixtureId" << QVariant(quint32(42));
        QTest::newRow("LOCK_PIN") << quint16(Rdm::PidLockPin) << hex("04d2") << "lockPin"
                                  << QVariant(quint16(1234));
        // Sensor number, present, lowest, highest and recorded value, signed.
        QTest::newRow("SENSOR_VALUE") << quint16(Rdm::PidSensorValue)
                                      << hex("00"
                                             "0064"
                                             "fff6"
                                             "00c8"
                                             "0032")
                                      << "sensor0" << QVariant(QStringLiteral("100 -10 200 50"));
        // A full answer is nine bytes, one for the sensor number and two for each of the four
        // values; here the recorded value is cut in half. In the complete row above, FFF6 must be
        // read as signed to give -10, since unsigned it would be 65526.
        QTest::newRow("SENSOR_VALUE of 8 bytes") << quint16(Rdm::PidSensorValue)
                                                 << hex("00"
                                                        "0064"
                                                        "fff6"
                                                        "00c8"
                                                        "00")
                                                 << "sensor0" << unchanged;
        // E1.37-7: endpoint id, then the label.
        QTest::newRow("ENDPOINT_LABEL") << quint16(Rdm::PidEndpointLabel) << QByteArray(hex("0001") + "Truss")
                                        << "endpointLabel" << QVariant(QStringLiteral("Truss"));
        // The draft PID carries the same layout as the published one, so the same bytes must give
        // the same label.
        QTest::newRow("ENDPOINT_LABEL under its draft number")
            << quint16(Rdm::PidDraftEndpointLabel) << QByteArray(hex("0001") + "Truss") << "endpointLabel"
            << QVariant(QStringLiteral("Truss"));
        // Well formed, but the device has no endpoint 2. The label of endpoint 1 must not be
        // overwritten in its place.
        QTest::newRow("ENDPOINT_LABEL of another endpoint")
            << quint16(Rdm::PidEndpointLabel) << QByteArray(hex("0002") + "Truss") << "endpointLabel"
            << unchanged;
        // Endpoint id and universe; the drafts add a physical flag.
        QTest::newRow("ENDPOINT_TO_UNIVERSE") << quint16(Rdm::PidEndpointToUniverse) << hex("00010005")
                                              << "endpointUniverse" << QVariant(quint16(5));
        // Endpoint 0001, universe 0005, then the flag 01: five bytes where the published parameter
        // has four.
        QTest::newRow("ENDPOINT_TO_UNIVERSE draft")
            << quint16(Rdm::PidDraftEndpointToUniverse) << hex("0001000501") << "endpointUniverse"
            << QVariant(quint16(5));
        // These four bytes are accepted under the published PID two rows up. Under the draft PID
        // they are one short, so the expected length has to follow the PID.
        QTest::newRow("ENDPOINT_TO_UNIVERSE draft without its flag")
            << quint16(Rdm::PidDraftEndpointToUniverse) << hex("00010005") << "endpointUniverse" << unchanged;
        QTest::newRow("IDENTIFY_ENDPOINT on")
            << quint16(Rdm::PidIdentifyEndpoint) << hex("000101") << "endpointIdentify" << QVariant(true);
    }

    void getAnswerSetsValue()
    {
        QFETCH(quint16, pid);
        QFETCH(QByteArray, data);
        QFETCH(QString, value);
        QFETCH(QVariant, expected);

        Rig rig;
        // Read from the new device before the answer, so the rows that expect no change need not
        // know its default values.
        const QVariant before = valueOf(rig.dev, value);
        // The spy must be attached before the answer goes in, because it records only signals
        // emitted after that.
        QSignalSpy log(&rig.decoder, &RdmResponseDecoder::sendRdmErrorMsg);
        rig.answer(rig.dev, GetResponse, pid, data);

        const QVariant after = valueOf(rig.dev, value);
        if (expected.isNull()) {
            QCOMPARE(after, before);
            // ENDPOINT_LABEL is exempt because its only unchanged row is a well-formed answer for
            // an unknown endpoint, not a malformed one.
            QVERIFY2(!log.isEmpty() || pid == Rdm::PidEndpointLabel, "a malformed answer is logged");
        } else {
            // Compared as text, so the integer type a getter returns does not matter: a 1 held as
            // quint8 equals a 1 given as quint32.
            QCOMPARE(after.toString(), expected.toString());
            QVERIFY(log.isEmpty());
        }
        // The answer asked for nothing more.
        QVERIFY(rig.filer.requests().isEmpty());
    }

    // An acknowledged SET commits the value the request carried (kept as the requested one).
    void setAcknowledgementCommitsRequestedValue_data()
    {
        QTest::addColumn<quint16>("pid");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QVariant>("expected");

        // The expected values repeat the requested ones set in the test body; change both
        // together.
        QTest::newRow("DEVICE_LABEL")
            << quint16(Rdm::PidDeviceLabel) << "label" << QVariant(QStringLiteral("New"));
        QTest::newRow("DEVICE_HOURS") << quint16(Rdm::PidDeviceHours) << "devHours" << QVariant(quint32(77));
        QTest::newRow("DMX_START_ADDRESS")
            << quint16(Rdm::PidDmxStartAddress) << "dmxStartAddress" << QVariant(quint16(200));
        QTest::newRow("IDENTIFY_DEVICE")
            << quint16(Rdm::PidIdentifyDevice) << "identify" << QVariant(quint8(1));
        QTest::newRow("IDENTIFY_TIMEOUT")
            << quint16(Rdm::PidIdentifyTimeout) << "identifyTimeout" << QVariant(quint16(30));
        QTest::newRow("DEVICE_UNIT_NUMBER")
            << quint16(Rdm::PidDeviceUnitNumber) << "fixtureId" << QVariant(quint32(9));
        QTest::newRow("ENDPOINT_LABEL")
            << quint16(Rdm::PidEndpointLabel) << "endpointLabel" << QVariant(QStringLiteral("Pit"));
        QTest::newRow("ENDPOINT_TO_UNIVERSE draft")
            << quint16(Rdm::PidDraftEndpointToUniverse) << "endpointUniverse" << QVariant(quint16(12));
    }

    void setAcknowledgementCommitsRequestedValue()
    {
        QFETCH(quint16, pid);
        QFETCH(QString, value);
        QFETCH(QVariant, expected);

        Rig rig;
        // All requested values are set for every row, and the PID of the answer decides which one
        // is committed.
        rig.dev->setRequestedLabel(QStringLiteral("New"));
        rig.dev->setRequestedDevHours(77);
        rig.dev->setRequestedStartAddress(200);
        rig.dev->setRequestedIdentify(1);
        rig.dev->setRequestedIdentifyTimeout(30);
        rig.dev->setRequestedUnitNumber(9);
        rig.dev->endpoint(1)->setRequestedLabel(QStringLiteral("Pit"));
        rig.dev->endpoint(1)->setRequestedUniverse(12);
        // Makes sure the current value differs from the requested one. Without this, the last
        // check could pass even if the decoder did nothing.
        QVERIFY(valueOf(rig.dev, value).toString() != expected.toString());

        // An endpoint SET is answered with the endpoint id alone.
        const bool endpoint = pid == Rdm::PidEndpointLabel || pid == Rdm::PidDraftEndpointToUniverse;
        rig.answer(rig.dev, SetResponse, pid, endpoint ? hex("0001") : QByteArray());
        QCOMPARE(valueOf(rig.dev, value).toString(), expected.toString());
    }

    // What an answer asks for next, in filing order ("command class:PID").
    void answerFilesFollowUps_data()
    {
        QTest::addColumn<quint8>("commandClass");
        QTest::addColumn<quint16>("pid");
        QTest::addColumn<QByteArray>("data");
        // Entries have the form RecordingFiler::requests() produces, without parameter data, so
        // two requests that differ only in their data look the same.
        QTest::addColumn<QStringList>("requests");

        // The SET of these is read back.
        QTest::newRow("SET DISPLAY_INVERT") << SetResponse << quint16(Rdm::PidDisplayInvert) << QByteArray()
                                            << QStringList{QStringLiteral("20:0500")};
        // The acknowledgement carries no data, so the current setting comes from a GET of the same
        // PID, 0602.
        QTest::newRow("SET PAN_TILT_SWAP") << SetResponse << quint16(Rdm::PidPanTiltSwap) << QByteArray()
                                           << QStringList{QStringLiteral("20:0602")};
        QTest::newRow("SET FACTORY_DEFAULTS") << SetResponse << quint16(Rdm::PidFactoryDefaults)
                                              << QByteArray() << QStringList{QStringLiteral("20:0090")};
        // LOCK_STATE: current state and the number of states; each state's text is asked for.
        QTest::newRow("GET LOCK_STATE with two states")
            << GetResponse << quint16(Rdm::PidLockState) << hex("0102")
            << QStringList{QStringLiteral("20:0642"), QStringLiteral("20:0642")};
        // One byte too many, so nothing is asked for. The two-byte answer above gave a count of 2
        // and hence two requests for PID 0642, one per state.
        QTest::newRow("GET LOCK_STATE of 3 bytes")
            << GetResponse << quint16(Rdm::PidLockState) << hex("010200") << QStringList();
        // ENDPOINT_LIST_CHANGE: a new change number asks for the list.
        QTest::newRow("GET ENDPOINT_LIST_CHANGE")
            << GetResponse << quint16(Rdm::PidEndpointListChange) << hex("00000005")
            << QStringList{QStringLiteral("20:0900")};
        // The change number takes four bytes. With three, the 5 at the end must not be taken for a
        // new number.
        QTest::newRow("GET ENDPOINT_LIST_CHANGE of 3 bytes")
            << GetResponse << quint16(Rdm::PidEndpointListChange) << hex("000005") << QStringList();
    }

    void answerFilesFollowUps()
    {
        QFETCH(quint8, commandClass);
        QFETCH(quint16, pid);
        QFETCH(QByteArray, data);
        QFETCH(QStringList, requests);

        Rig rig;
        rig.answer(rig.dev, commandClass, pid, data);
        // Compares the whole list, so a missing, extra or reordered request fails.
        QCOMPARE(rig.filer.requests(), requests);
    }

    // A PROXIED_DEVICE_COUNT of the wrong length is logged at level 3, other length errors at 2.
    void lengthErrorLevel_data()
    {
        QTest::addColumn<quint16>("pid");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("level");

        // The full answer has three bytes, a two-byte count and a change flag; the flag is missing
        // here.
        QTest::newRow("PROXIED_DEVICE_COUNT of 2 bytes")
            << quint16(Rdm::PidProxiedDeviceCount) << hex("0001") << 3;
        // Both this row and the next are one byte short: DEVICE_INFO has 19 bytes and PRESET_INFO
        // 32.
        QTest::newRow("DEVICE_INFO of 18 bytes") << quint16(Rdm::PidDeviceInfo) << QByteArray(18, '\0') << 2;
        QTest::newRow("PRESET_INFO of 31 bytes") << quint16(Rdm::PidPresetInfo) << QByteArray(31, '\0') << 2;
    }

    void lengthErrorLevel()
    {
        QFETCH(quint16, pid);
        QFETCH(QByteArray, data);
        QFETCH(int, level);

        Rig rig;
        QSignalSpy log(&rig.decoder, &RdmResponseDecoder::sendRdmErrorMsg);
        rig.answer(rig.dev, GetResponse, pid, data);
        // Exactly one message: a bad length must be reported once and not again by a later step.
        QCOMPARE(log.size(), 1);
        // The signal's arguments are the text at 0 and the level at 1.
        QCOMPARE(log.at(0).at(1).toInt(), level);
        QVERIFY(log.at(0).at(0).toString().contains(QStringLiteral("Invalid packet data length")));
    }

    // The splitter parameters are the maker's own: another maker's device answering the same PID
    // is taken for a manufacturer parameter.
    void splitterButtonsOnlyFromTheMakersDevices()
    {
        Rig rig;
        QSignalSpy pushed(&rig.decoder, &RdmResponseDecoder::rideRororPushedButtonAck);
        rig.answer(rig.splitter, GetResponse, Rdm::PidRideRororPushedButton, hex("0102"));
        QCOMPARE(pushed.size(), 1);
        // The two data bytes arrive as one number, high byte first, so 01 02 becomes 0x0102.
        QCOMPARE(pushed.at(0).at(0).value<quint16>(), quint16(0x0102));

        rig.answer(rig.dev, GetResponse, Rdm::PidRideRororPushedButton, hex("0102"));
        // The spy keeps counting across answers, so a count still at 1 means the second answer
        // emitted nothing.
        QCOMPARE(pushed.size(), 1);
        // A SET answer to a GET-only splitter parameter is no acknowledgement either.
        rig.answer(rig.splitter, SetResponse, Rdm::PidRideRororPushedButton, hex("0102"));
        QCOMPARE(pushed.size(), 1);
    }

    // Answers that are not for this controller or not from a registered device change nothing.
    void answersNotForUsChangeNothing()
    {
        Rig rig;
        QSignalSpy log(&rig.decoder, &RdmResponseDecoder::sendRdmErrorMsg);
        // A broken checksum.
        ArtRdm packet = RdmAnswer::build(*rig.dev, ControllerUid, GetResponse, Rdm::PidDeviceLabel,
                                         RdmAnswer::Ack, QByteArray("Broken"));
        // Byte 1 is the message length, counted with the start code that this packet leaves out,
        // so it is also the index of the checksum's low byte. "Broken" makes the length 24 + 6 =
        // 30, and byte 30 ends the checksum. Flipping one bit there leaves the contents intact but
        // no longer matching their sum.
        packet.RdmPacket[packet.RdmPacket[1]] ^= 0x01;
        // Goes to the decoder directly, since Rig::answer() would build a new packet with a
        // correct checksum.
        rig.decoder.decode(packet, rig.node.address());
        QCOMPARE(rig.dev->label(), QString());
        QCOMPARE(log.size(), 1);

        // An unknown device.
        const quint8 stranger[6] = {0x41, 0x42, 0x00, 0x00, 0x00, 0x55};
        // Built like the rig's devices but never added to the registry, so the decoder cannot find
        // its UID. The object serves only to build the answer and to show that its label stays
        // empty.
        RdmDevice unknown(&rig.node, 1, 0, RdmUid(stranger).text(), stranger, nullptr, &rig.catalogue);
        rig.answer(&unknown, GetResponse, Rdm::PidDeviceLabel, QByteArray("Nobody"));
        QCOMPARE(unknown.label(), QString());
        // Covers both answers: neither the damaged packet nor the unknown sender may lead to a new
        // request.
        QVERIFY(rig.filer.requests().isEmpty());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include that follows
// is required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestRdmResponseDecoderDirect)
#include "tst_rdmresponsedecoderdirect.moc"
