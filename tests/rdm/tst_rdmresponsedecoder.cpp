/*
 * Builds ArtRdm answers by hand, feeds them straight into processArtRdm and checks what each one
 * logs, stores and files as follow-up requests. A test describes a message as an Answer, build
 * turns it into a record with a valid checksum, and the fixture's control object decodes it. The
 * effects are then read back from the device, registry and catalogue, while QSignalSpy objects
 * catch log entries and updates. Time is the counter f.now of the fixture, so holds and time-outs
 * are reached by adding to it, not by sleeping. Taking requests out of the registry makes them
 * leave and use up transaction numbers, so the order of drains and answers matters throughout.
 */
#include "Preferences.h"
#include "RdmAnswer.h"
#include "RdmNetworkInterface.h"
#include "RdmParamDescription.h"
#include "RdmSensor.h"
#include "RdmSlotFixture.h"
#include "RdmSlotInfo.h"
#include "RdmStatusMessage.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A UID that is neither the fixture's controller nor its device. As a source it names a responder
// that is not registered; as a destination it makes the answer one for another controller.
const quint8 ForeignUid[6] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};

// Describes one answer before it is packed. Most tests fill it by position, so the order of the
// fields is part of its use: {0x0082, hex("0001"), 0x21, 1, 9} is PID 0x0082, two data bytes, an
// answer to GET, ACK_TIMER, sub-device 9. Moving a field or adding one in the middle would quietly
// change what those brace lists mean.
struct Answer
{
    quint16 pid = 0;
    QByteArray data;
    // 0x21 marks an answer to GET and 0x31 an answer to SET. The default makes a short brace list
    // an acknowledged GET.
    quint8 commandClass = 0x21;
    // 0 is ACK, 1 ACK_TIMER, 2 NACK and 3 ACK_OVERFLOW.
    quint8 type = 0;
    quint16 sub = 0;
    // A fresh fixture expects number 0, so the default passes without a log entry. Once requests
    // have left, a test has to copy the expected number or accept a level 1 entry for a wrong one.
    quint8 tn = 0;
    quint8 messageCount = 0;
    // Both pointers must lead to six bytes that live until build has copied them; the struct does
    // not own them.
    const quint8* destination = RdmSlotFixture::ControllerUid;
    const quint8* source = RdmSlotFixture::DeviceUid;
};

// Lays the fields out at their places in an RDM message, with 16-bit values high byte first.
// Nothing is checked here, so a test can describe a message that breaks the rules and see what the
// decoder makes of it.
ArtRdm build(const Answer& a)
{
    ArtRdm packet = RdmAnswer::blankRecord();
    quint8* m = packet.RdmPacket;
    // The length counts 24 bytes besides the data and is also the index of the checksum's low
    // byte. For "Lamp" it is 24 + 4 = 28: the data fill bytes 23 to 26, the checksum bytes 27 and
    // 28. The byte can hold a length for at most 231 data bytes, since 24 + 231 = 255.
    m[1] = quint8(24 + a.data.size());
    std::memcpy(m + 2, a.destination, 6);
    std::memcpy(m + 8, a.source, 6);
    m[14] = a.tn;
    m[15] = a.type;
    m[16] = a.messageCount;
    m[17] = quint8(a.sub >> 8);
    m[18] = quint8(a.sub);
    m[19] = a.commandClass;
    m[20] = quint8(a.pid >> 8);
    m[21] = quint8(a.pid);
    m[22] = quint8(a.data.size());
    std::memcpy(m + 23, a.data.constData(), size_t(a.data.size()));
    // This comes last because the checksum covers the bytes set above. A test that changes a field
    // afterwards must call writeChecksum again if it still wants a valid record.
    RdmRequest::writeChecksum(packet);
    return packet;
}

// Lets the tests write data as one string per field, since the compiler joins the pieces. fromHex
// skips characters that are not hex digits, so a typing error shortens the data instead of
// failing.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// DEVICE_INFO of the fixture's model (0x0010, software 6): footprint 4, personality 1 of 2,
// start 1, the given sub-device and sensor counts.
QByteArray deviceInfo(quint16 subDevices = 0, quint8 sensors = 0)
{
    QByteArray data = hex("0100"
                          "0010"
                          "0101"
                          "00000006"
                          "0004"
                          "01"
                          "02"
                          "0001");
    // These three bytes, the sub-device count with its high byte first and the sensor count, bring
    // the 16 above to 19. That is the one length the rule for 0x0060 in lengthRules_data allows.
    data.append(char(subDevices >> 8)).append(char(subDevices & 0xFF)).append(char(sensors));
    return data;
}

struct Filed
{
    quint16 pid;
    quint16 sub;
    quint8 commandClass;
};

// Every request filed since the last call, in the order the queues hand them out.
QList<quint16> filedPids(RdmSlotFixture& f)
{
    // The PID stands in bytes 20 and 21, high byte first. Because drain takes the requests out of
    // the registry, a check of pendingRequestCount has to come before this call, not after it.
    QList<quint16> pids;
    for (const ArtRdm& packet : f.drain())
        pids.append(quint16(packet.RdmPacket[20] << 8 | packet.RdmPacket[21]));
    return pids;
}

// Takes the level from the second argument of the sendRdmErrorMsg calls a spy caught; the first is
// the text. Comparing the whole list checks the number of entries and their order along with the
// levels.
QList<int> levels(const QSignalSpy& spy)
{
    QList<int> result;
    for (const QList<QVariant>& call : spy)
        result.append(call.at(1).toInt());
    return result;
}

// Gives the resident memory of this process in kB, or 0 where /proc cannot be read. In that case
// mutations compares 0 with 0 and its memory check passes without measuring anything.
long rssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Files under /proc report a size of 0, so a loop that asks atEnd first would stop at once;
    // readAll reads until nothing more comes.
    for (const QByteArray& line : status.readAll().split('\n')) {
        // For "VmRSS:   12345 kB" the label's six characters go, the blanks around the rest are
        // trimmed, and the first word, 12345, is the number.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Preferences::instance() is shared by the whole process, so the value outlives the test that sets
// it.
void setIgnoreDuid(bool on)
{
    Preferences::instance()->setPref(QStringLiteral("RdmGeneralPref"), QStringLiteral("ignoreDuid"), on);
}

} // namespace

// Under AddressSanitizer freed memory waits in a quarantine (256 MB by default) before it is used
// again; a small one lets the memory check of the mutation run see what the program keeps.
extern "C" const char* __asan_default_options()
{
    // The sanitizer's runtime looks this function up by its plain C name while it starts, hence
    // the C linkage. In a build without the sanitizer nothing calls it.
    return "quarantine_size_mb=8";
}

// Lets an Answer travel through a QTest data column and come back through QFETCH. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace and before the first
// addColumn<Answer>.
Q_DECLARE_METATYPE(Answer)

// In-process decoding of ArtRdm answers: the acceptance checks, the decoders' length rules and
// the requests each answer files, fed straight to processArtRdm (no sockets).
class TestRdmResponseDecoder : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row. Without it a
    // row that turned ignoreDuid on would change the outcome of the rows and tests after it.
    void init() { setIgnoreDuid(false); }

    void checksumAndLengthTexts()
    {
        QCOMPARE(RdmControl::lengthErrorText(19, 18),
                 QStringLiteral("Invalid packet data length 18, expected 19 (max)"));
        ArtRdm packet = build({0x0082, "Lamp"});
        QCOMPARE(RdmControl::rdmChecksum(packet), quint16(packet.RdmPacket[27] << 8 | packet.RdmPacket[28]));
        RdmSlotFixture f;
        QSignalSpy log(&f.control, &RdmControl::sendRdmErrorMsg);
        QVERIFY(f.control.checksumOk(packet));
        // Flipping bits always gives another byte, so the carried checksum is wrong whatever its
        // value was. Writing a fixed byte could by chance be the right one.
        packet.RdmPacket[28] ^= 0x0F;
        QVERIFY(!f.control.checksumOk(packet));
        QCOMPARE(log.count(), 1);
        // The expected text names the checksum found in the record first and the computed one
        // second, both as four hex digits filled up with blanks. The words before them are
        // compared letter by letter with what the control object emits.
        const quint16 carried = quint16(packet.RdmPacket[27] << 8 | packet.RdmPacket[28]);
        const QString expected = QStringLiteral("Incorrect checkum 0x%1, expected 0x%2")
                                     .arg(carried, 4, 16, QLatin1Char(' '))
                                     .arg(RdmControl::rdmChecksum(packet), 4, 16, QLatin1Char(' '));
        QVERIFY2(log.at(0).at(0).toString().endsWith(expected), qPrintable(log.at(0).at(0).toString()));
        QCOMPARE(log.at(0).at(1).toInt(), 2);
        // A message too short to carry a checksum has none that is right.
        packet.RdmPacket[1] = 1;
        QVERIFY(!f.control.checksumOk(packet));
    }

    // The acceptance steps: what is logged (levels in order), what is filed, what changes.
    void acceptance_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("ignoreDuid");
        // logLevels and filed are compared as whole lists, so an empty list states that nothing at
        // all was logged or filed.
        QTest::addColumn<QList<int>>("logLevels");
        QTest::addColumn<QList<quint16>>("filed");
        QTest::addColumn<QString>("label");

        // A null QString compares equal to an empty one, so this stands for a label that was not
        // stored.
        const QString none;
        const QString lamp = QStringLiteral("Lamp");
        Answer label{0x0082, "Lamp"};
        QTest::newRow("ACK to GET DEVICE_LABEL")
            << label << false << QList<int>{} << QList<quint16>{} << lamp;

        Answer substart = label;
        // Messages that are no answer to GET or SET are dropped without a trace, not even a log
        // entry. This row and the next carry a decodable label to show that the command class
        // alone stops them.
        QTest::newRow("request, not an answer")
            << Answer{0x0082, "Lamp", 0x20} << false << QList<int>{} << QList<quint16>{} << none;
        QTest::newRow("discovery answer")
            << Answer{0x0082, "Lamp", 0x11} << false << QList<int>{} << QList<quint16>{} << none;

        Answer unknown = label;
        // An unregistered source is dropped silently, while a foreign destination from a known
        // device is logged at level 1, as the rows below show.
        unknown.source = ForeignUid;
        QTest::newRow("unregistered source UID")
            << unknown << false << QList<int>{} << QList<quint16>{} << none;

        Answer foreign = label;
        // An answer to GET states a value of the device whoever asked for it, so the label is
        // still taken; the level 1 entry only records the foreign destination.
        foreign.destination = ForeignUid;
        QTest::newRow("foreign DUID, GET answer decoded")
            << foreign << false << QList<int>{1} << QList<quint16>{} << lamp;

        Answer foreignSet{0x0082, {}, 0x31};
        foreignSet.destination = ForeignUid;
        QTest::newRow("foreign DUID, SET answer re-read")
            << foreignSet << false << QList<int>{1} << QList<quint16>{} << none;

        Answer foreignTimer = label;
        foreignTimer.destination = ForeignUid;
        foreignTimer.type = 1;
        // An ACK_TIMER meant for this controller would file 0x0020, as a later row shows. The
        // empty list here means that another controller's waiting time does not make this one ask.
        foreignTimer.data = hex("0005");
        QTest::newRow("foreign DUID, ACK_TIMER dropped")
            << foreignTimer << false << QList<int>{1} << QList<quint16>{} << none;

        // Two entries are expected: one for the foreign destination, as in the rows above, and one
        // for the refusal. With reason 0x0001, in the next row, the handling ends after the first.
        Answer foreignNack{0x0082, hex("0000"), 0x21, 2};
        foreignNack.destination = ForeignUid;
        QTest::newRow("foreign DUID, NACK unknown PID goes on")
            << foreignNack << false << QList<int>{1, 1} << QList<quint16>{} << none;
        Answer foreignNack2 = foreignNack;
        foreignNack2.data = hex("0001");
        QTest::newRow("foreign DUID, other NACK dropped")
            << foreignNack2 << false << QList<int>{1} << QList<quint16>{} << none;

        Answer wrongTn = label;
        // The fresh fixture expects number 0, so 7 is wrong. The answer to GET is decoded all the
        // same, with one level 1 entry for the number.
        wrongTn.tn = 7;
        QTest::newRow("wrong transaction number, ACK decoded")
            << wrongTn << false << QList<int>{1} << QList<quint16>{} << lamp;
        // A wrong number stops a refused SET after the entry for the number, while a refused GET
        // goes on and logs the refusal as a second entry.
        Answer wrongTnSetNack{0x0082, hex("0001"), 0x31, 2};
        wrongTnSetNack.tn = 7;
        QTest::newRow("wrong transaction number, SET NACK stops")
            << wrongTnSetNack << false << QList<int>{1} << QList<quint16>{} << none;
        Answer wrongTnGetNack{0x0082, hex("0001"), 0x21, 2};
        wrongTnGetNack.tn = 7;
        QTest::newRow("wrong transaction number, GET NACK logged")
            << wrongTnGetNack << false << QList<int>{1, 1} << QList<quint16>{} << none;

        Answer counted = label;
        // A message count above zero says that the device holds queued messages. The answer is
        // decoded first-hand as usual and GET QUEUED_MESSAGE, 0x0020, is filed in addition.
        counted.messageCount = 3;
        QTest::newRow("message count asks for the queued message")
            << counted << false << QList<int>{} << QList<quint16>{0x0020} << lamp;

        QTest::newRow("NACK with reason")
            << Answer{0x0082, hex("0001"), 0x21, 2} << false << QList<int>{1} << QList<quint16>{} << none;
        // The reason of a NACK takes two bytes. One byte is therefore logged as a length error at
        // level 2 instead of as a refusal at level 1.
        QTest::newRow("NACK of another length")
            << Answer{0x0082, hex("00"), 0x21, 2} << false << QList<int>{2} << QList<quint16>{} << none;
        QTest::newRow("ACK_TIMER asks for the queued message")
            << Answer{0x0082, hex("0001"), 0x21, 1} << false << QList<int>{} << QList<quint16>{0x0020}
            << none;
        QTest::newRow("ACK_TIMER with a wrong length")
            << Answer{0x0082, hex("01"), 0x21, 1} << false << QList<int>{2} << QList<quint16>{} << none;
        // Sub-device 9 is not held by the device, yet the answer still leads to the request for
        // the queued message.
        QTest::newRow("ACK_TIMER for a sub-device not held")
            << Answer{0x0082, hex("0001"), 0x21, 1, 9} << false << QList<int>{} << QList<quint16>{0x0020}
            << none;
        QTest::newRow("response type 4")
            << Answer{0x0082, "Lamp", 0x21, 4} << false << QList<int>{} << QList<quint16>{} << none;
        // A status entry takes 9 bytes, so 26 of them make 234, more than the 231 data bytes a
        // message can carry. The most that fit are 25 entries with 225 bytes.
        QTest::newRow("STATUS_MESSAGES with 26 entries stores nothing")
            << Answer{0x0030, QByteArray(234, '\x01')} << false << QList<int>{2} << QList<quint16>{} << none;
        // The size has to be given because the text contains a zero byte, at which a plain literal
        // would end. 0x01 and 0x1F are dropped and the zero ends the text, so what follows it does
        // not reach the label and "Lamp" remains.
        Answer control{0x0082, QByteArray("La\x01m\x1fp\0junk", 10)};
        QTest::newRow("control characters are dropped")
            << control << false << QList<int>{} << QList<quint16>{} << lamp;
        Q_UNUSED(substart)
    }

    void acceptance()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, ignoreDuid);
        QFETCH(QList<int>, logLevels);
        QFETCH(QList<quint16>, filed);
        QFETCH(QString, label);
        setIgnoreDuid(ignoreDuid);
        RdmSlotFixture f;
        QSignalSpy log(&f.control, &RdmControl::sendRdmErrorMsg);
        // The sender has to be the address of the device's own node; with another one the answer
        // would be ignored and the rows that expect an effect would fail. 6454 is the UDP port of
        // Art-Net.
        f.control.processArtRdm(build(answer), f.node.address(), 6454);
        QCOMPARE(levels(log), logLevels);
        QCOMPARE(filedPids(f), filed);
        QCOMPARE(f.dev->label(), label);
    }

    // Only the node that carries a device answers for it: the same answer from any other host
    // changes nothing, logs nothing and files nothing, whatever it would have started.
    void answersOnlyFromTheDevicesNode_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("taken");
        QTest::newRow("the device's node") << QStringLiteral("127.0.0.2") << true;
        // A socket that serves both IP versions reports an IPv4 sender in this form.
        // QHostAddress's == treats the two forms as different, so this row fails if the sender is
        // compared that way.
        QTest::newRow("the node as IPv4-mapped IPv6") << QStringLiteral("::ffff:127.0.0.2") << true;
        QTest::newRow("a host that is no node") << QStringLiteral("127.0.0.9") << false;
        QTest::newRow("another node") << QStringLiteral("127.0.0.3") << false;
        // An empty string gives a null QHostAddress, which must not match the node either.
        QTest::newRow("no address") << QString() << false;
    }

    void answersOnlyFromTheDevicesNode()
    {
        QFETCH(QString, sender);
        QFETCH(bool, taken);
        RdmSlotFixture f;
        // Another node with a device of its own: it does not speak for the fixture's device.
        NetworkPeer other(nullptr, QHostAddress(QStringLiteral("127.0.0.3")));
        const quint8 otherUid[6] = {0x7F, 0xF7, 0x00, 0x00, 0x00, 0x03};
        auto* neighbour = new RdmDevice(&other, 1, 0x0123, QStringLiteral("7f:f7:00:00:00:03"), otherUid,
                                        nullptr, &f.catalogue);
        f.registry.addDevice(neighbour->uid(), neighbour);
        QSignalSpy log(&f.control, &RdmControl::sendRdmErrorMsg);
        QSignalSpy updated(f.dev, &RdmSubDevice::rdmDeviceUpdated);
        // A label, a wrong transaction number (logged) and queued messages (asked for).
        Answer answer{0x0082, "Lamp"};
        answer.tn = 7;
        answer.messageCount = 2;
        f.control.processArtRdm(build(answer), QHostAddress(sender), 6454);
        QCOMPARE(f.dev->label(), taken ? QStringLiteral("Lamp") : QString());
        // Taking an answer also brings the device online. An answer from a wrong host must
        // therefore leave the online state alone as well, or it could make an absent device look
        // present.
        QCOMPARE(f.dev->onlineState(), int(taken ? RdmDevice::Online : RdmDevice::NotYetAnswered));
        QCOMPARE(levels(log), taken ? QList<int>{1} : QList<int>{});
        QCOMPARE(filedPids(f), taken ? QList<quint16>{0x0020} : QList<quint16>{});
        QCOMPARE(updated.isEmpty(), !taken);
        QCOMPARE(neighbour->label(), QString());
    }

    void structureAndChecksumDropEverything_data()
    {
        QTest::addColumn<int>("lengthByte");
        QTest::addColumn<int>("pdlByte");
        QTest::addColumn<bool>("spoilChecksum");
        // 28 and 4 are the right bytes for "Lamp", so here only the checksum is wrong. In the
        // other rows 20 is below the 24 bytes of an empty message, 29 is not 24 + 4, and a data
        // length of 200 would need a message length of 224.
        QTest::newRow("bad checksum") << 28 << 4 << true;
        QTest::newRow("message length below 24") << 20 << 4 << false;
        QTest::newRow("length and PDL disagree") << 29 << 4 << false;
        QTest::newRow("PDL beyond the message") << 28 << 200 << false;
        QTest::newRow("truncated: length of a longer message") << 60 << 36 << false;
    }

    void structureAndChecksumDropEverything()
    {
        QFETCH(int, lengthByte);
        QFETCH(int, pdlByte);
        QFETCH(bool, spoilChecksum);
        RdmSlotFixture f;
        QSignalSpy log(&f.control, &RdmControl::sendRdmErrorMsg);
        QSignalSpy updated(f.dev, &RdmSubDevice::rdmDeviceUpdated);
        Answer answer{0x0082, "Lamp"};
        // Acting on any part of the record would file a request for the queued message. The
        // pending count of 0 below thus shows that the record was dropped before its header had an
        // effect.
        answer.messageCount = 1;
        ArtRdm packet = build(answer);
        packet.RdmPacket[1] = quint8(lengthByte);
        packet.RdmPacket[22] = quint8(pdlByte);
        // After the length bytes are changed the checksum is written again, so that only the
        // structure is at fault. A wrong checksum logs level 2 as well and would hide which check
        // caught the record. For the length 20 no new checksum is written.
        if (!spoilChecksum && lengthByte >= 24)
            RdmRequest::writeChecksum(packet);
        else
            packet.RdmPacket[lengthByte] ^= 0x01;
        // 60 and 36 agree, since 24 + 36 = 60. Clearing everything from byte 28 on also wipes the
        // checksum that belongs at bytes 59 and 60, which is how a record that was cut short
        // arrives.
        if (lengthByte == 60) {
            // What arrived ends after the label; the rest of the record is zero.
            std::memset(packet.RdmPacket + 28, 0, sizeof packet.RdmPacket - 28);
        }
        f.control.processArtRdm(packet, f.node.address(), 6454);
        QCOMPARE(levels(log), QList<int>{2});
        QCOMPARE(updated.count(), 0);
        QCOMPARE(f.registry.pendingRequestCount(), 0);
        QCOMPARE(f.dev->label(), QString());
        QCOMPARE(f.dev->onlineState(), int(RdmDevice::NotYetAnswered));
    }

    void foreignDuidDeviceInfo_data()
    {
        QTest::addColumn<bool>("ignoreDuid");
        QTest::newRow("ignoreDuid off") << false;
        QTest::newRow("ignoreDuid on") << true;
    }

    void foreignDuidDeviceInfo()
    {
        QFETCH(bool, ignoreDuid);
        setIgnoreDuid(ignoreDuid);
        RdmSlotFixture f;
        QSignalSpy log(&f.control, &RdmControl::sendRdmErrorMsg);
        Answer answer{0x0060, deviceInfo()};
        answer.destination = ForeignUid;
        f.control.processArtRdm(build(answer), f.node.address(), 6454);
        QCOMPARE(levels(log), QList<int>{1});
        // DEVICE_INFO is treated more strictly than the label in acceptance_data: with a foreign
        // destination its footprint of 4 is taken, and its follow-ups are filed, only with the
        // preference on. The level 1 entry appears either way.
        QCOMPARE(f.dev->dmxFootprint(), quint16(ignoreDuid ? 4 : 0));
        QCOMPARE(f.registry.pendingRequestCount() > 0, ignoreDuid);
    }

    void foreignDuidStartAddressSetIsNotTakenAsDone()
    {
        RdmSlotFixture f;
        // Start from a known address, so that the old value 10 and the requested value 20 can be
        // told apart after each answer.
        f.dev->setDmxStartAddress(10);
        f.control.rdmSetDmxStartAddr(20, f.dev);
        QCOMPARE(filedPids(f), QList<quint16>{0x00F0});
        Answer ack{0x00F0, {}, 0x31};
        ack.destination = ForeignUid;
        f.control.processArtRdm(build(ack), f.node.address(), 6454);
        QCOMPARE(f.dev->dmxStartAddress(), quint16(10));
        // The mark tells the two outcomes apart: 2 after an acknowledgement for another
        // controller, 1 after our own has committed the address.
        QCOMPARE(f.dev->patchMark(), 2);
        const QList<ArtRdm> filed = f.drain();
        QCOMPARE(filed.size(), 1);
        // 0x20 is GET, while the request drained earlier came from the SET. An acknowledgement for
        // somebody else does not say which address was written, so the device is asked for it.
        QCOMPARE(filed.at(0).RdmPacket[19], quint8(0x20));
        QCOMPARE(quint16(filed.at(0).RdmPacket[20] << 8 | filed.at(0).RdmPacket[21]), quint16(0x00F0));

        // Our own acknowledgement commits it with mark 1.
        f.dev->setExpectedTransactionNumber(0, f.now);
        // An answer to SET carries no data. The 20 committed here comes from the earlier
        // rdmSetDmxStartAddr call, which has to be remembered until the matching acknowledgement
        // arrives.
        f.control.processArtRdm(build({0x00F0, {}, 0x31}), f.node.address(), 6454);
        QCOMPARE(f.dev->dmxStartAddress(), quint16(20));
        QCOMPARE(f.dev->patchMark(), 1);
    }

    // Whether an answer counts as asked for decides how its follow-ups are filed: an answer to a
    // request that left and has had no answer yet, also one that comes after the device's next
    // request has left, files them as asked for; an answer that matches no request sent is held
    // to the rule for those, which refuses them here (64 such requests wait on the port) and says
    // so in the debug log. An answer meant for another controller, whatever it says, does not use
    // up the number; a request whose answer has not come within the time-out is given up.
    void followUpsOfAnAnswer_data()
    {
        QTest::addColumn<QList<quint16>>("leaving");    // requests that leave, in order
        QTest::addColumn<QList<int>>("earlierAnswers"); // numbers answered before
        QTest::addColumn<Answer>("foreign");            // an answer meant for another controller first
        QTest::addColumn<int>("laterMs");               // from the last request leaving to the answer
        QTest::addColumn<int>("number");                // the DEVICE_INFO answer's number
        QTest::addColumn<bool>("asked");
        const QList<quint16> info{0x0060};
        // Requests are numbered in the order they leave: DEVICE_INFO gets 0 and DEVICE_LABEL gets
        // 1. The number 7 used below belongs to none of them.
        const QList<quint16> infoThenLabel{0x0060, 0x0082};
        const Answer none;
        QTest::newRow("answer to the latest request") << info << QList<int>{} << none << 0 << 0 << true;
        QTest::newRow("answer after the device's next request left")
            << infoThenLabel << QList<int>{} << none << 0 << 0 << true;
        // Number 1 went out with DEVICE_LABEL, yet a DEVICE_INFO answer under it counts as asked
        // for. The match goes by the number and not by the PID.
        QTest::newRow("answer to the latest, an earlier one still unanswered")
            << infoThenLabel << QList<int>{} << none << 0 << 1 << true;
        QTest::newRow("second answer to the same request")
            << info << QList<int>{0} << none << 0 << 0 << false;
        QTest::newRow("number no request left with") << info << QList<int>{} << none << 0 << 7 << false;
        QTest::newRow("number of a request answered, after the next left")
            << infoThenLabel << QList<int>{0} << none << 0 << 0 << false;
        const int timeout = int(RdmDevice::answerTimeoutMs);
        // The limit is exact: at timeout - 1 the request is still open, at timeout it has been
        // given up.
        QTest::newRow("answer just before its request times out")
            << info << QList<int>{} << none << timeout - 1 << 0 << true;
        QTest::newRow("answer after its request timed out")
            << info << QList<int>{} << none << timeout << 0 << false;
        // The requests leave 100 ms apart.
        QTest::newRow("answer to an earlier request that timed out")
            << infoThenLabel << QList<int>{} << none << timeout - 50 << 0 << false;
        // When the answer comes, the second request is timeout - 50 ms old and still open. The
        // first left 100 ms earlier and is timeout + 50 ms old, so only number 1 still matches.
        QTest::newRow("answer to the latest, an earlier one timed out")
            << infoThenLabel << QList<int>{} << none << timeout - 50 << 1 << true;

        Answer foreignInfo{0x0060, deviceInfo()};
        foreignInfo.destination = ForeignUid;
        QTest::newRow("after a DEVICE_INFO answer meant for another controller")
            << info << QList<int>{} << foreignInfo << 0 << 0 << true;
        Answer foreignLabel{0x0082, "Lamp"};
        foreignLabel.destination = ForeignUid;
        QTest::newRow("after a GET answer meant for another controller")
            << info << QList<int>{} << foreignLabel << 0 << 0 << true;
        Answer foreignNack{0x0082, hex("0000"), 0x21, 2};
        foreignNack.destination = ForeignUid;
        QTest::newRow("after a refusal meant for another controller")
            << info << QList<int>{} << foreignNack << 0 << 0 << true;
    }

    void followUpsOfAnAnswer()
    {
        QFETCH(QList<quint16>, leaving);
        QFETCH(QList<int>, earlierAnswers);
        QFETCH(Answer, foreign);
        QFETCH(int, laterMs);
        QFETCH(int, number);
        QFETCH(bool, asked);
        RdmSlotFixture f;
        // The port holds its most of requests that answers nobody asked for filed: three status
        // message answers that no request left for ask for the descriptions of 64 of the maker's
        // status ids.
        for (int first = 0; first < RdmDeviceData::maxWaitingUnsolicited; first += 25) {
            // With the cap of 64 the three answers carry 25, 25 and 14 entries, for the ids 0x8000
            // to 0x803F. 25 entries of 9 bytes are 225 bytes; a 26th would not fit into a message.
            QByteArray entries;
            for (int id = 0x8000 + first;
                 id < 0x8000 + qMin(first + 25, RdmDeviceData::maxWaitingUnsolicited); ++id)
                entries += QByteArray::fromHex("000002") + char(id >> 8) + char(id) + QByteArray(4, '\0');
            Answer status{0x0030, entries};
            // No request has left yet, so 200 matches none and the description requests count as
            // following from answers nobody asked for.
            status.tn = 200;
            f.control.processArtRdm(build(status), f.node.address(), 6454);
        }
        QCOMPARE(f.registry.pendingRequestCount(), RdmDeviceData::maxWaitingUnsolicited);
        // The refusals below are the first the debug log names.
        f.now += 1000;
        for (quint16 pid : qAsConst(leaving)) {
            if (pid != leaving.first())
                f.now += 100;
            if (pid == 0x0060)
                f.control.rdmGetDeviceInfo(f.dev);
            else
                f.control.rdmGetDevLabel(f.dev);
            // One request comes out, and it is the one just filed: it passes the 64 that wait
            // because of unsolicited answers. The caller owns what takeDueRequests returns and has
            // to delete it.
            const QList<RdmRequest*> left = f.registry.takeDueRequests();
            QCOMPARE(left.size(), 1);
            QCOMPARE(left.at(0)->pid(), pid);
            qDeleteAll(left);
        }
        for (int earlier : qAsConst(earlierAnswers)) {
            // These answers use their number up, so the same number is no longer open when the
            // answer under test comes. Their follow-ups are filed here, which is why the waiting
            // requests are counted only later.
            Answer answer{0x0060, deviceInfo()};
            answer.tn = quint8(earlier);
            f.control.processArtRdm(build(answer), f.node.address(), 6454);
        }
        // A default Answer has PID 0, which serves here as the sign for a row without a foreign
        // answer. Otherwise it gets the number of the answer under test, to show that it leaves
        // that number open.
        if (foreign.pid != 0) {
            foreign.tn = quint8(number);
            f.control.processArtRdm(build(foreign), f.node.address(), 6454);
        }
        f.now += laterMs;
        const int waiting = f.registry.pendingRequestCount();
        Answer answer{0x0060, deviceInfo()};
        answer.tn = quint8(number);
        // ignoreMessage is a check too: Qt Test fails the row if no debug message matches. The
        // pattern names 0x0340 because that is the follow-up refused first.
        if (!asked)
            QTest::ignoreMessage(QtDebugMsg,
                                 QRegularExpression("^RdmDeviceData::enqueueRequest: GET 0x0340 for "
                                                    "7f:f7:00:00:00:01 sub-device 0 not filed on port 2 of "
                                                    "universe 0x0123 of 127.0.0.2: it follows from an answer "
                                                    "that matches no request sent, and 64 such requests wait "
                                                    "there already; "));
        f.control.processArtRdm(build(answer), f.node.address(), 6454);
        // What the answer says is taken in both cases; whether it was asked for decides only about
        // the requests that follow from it.
        QCOMPARE(f.dev->dmxFootprint(), quint16(4));
        const int filed = f.registry.pendingRequestCount() - waiting;
        if (asked)
            QVERIFY2(filed >= 20, qPrintable(QString::number(filed)));
        else
            QCOMPARE(filed, 0);
    }

    // 60,000 answers nobody asked for, in the name of the node, for one of eight responders on a
    // port (a third asking for the queued message, a third overflowing, a third device
    // information with its follow-ups): the seven others keep at least 80 % of the requests they
    // get without them, and what waits in the port's queue stays small. Also when the responders
    // answer late: each answer comes after the responder's next request has left.
    void unsolicitedAnswersKeepTheOtherRespondersPace_data()
    {
        QTest::addColumn<int>("answerTicks"); // ticks from a request to its answer
        QTest::newRow("answers in time") << 0;
        // One request leaves per tick of 200 ms and eight responders share the port, so a
        // responder's turn comes round after about 8 ticks. An answer 12 ticks late therefore
        // arrives when its next request is already out.
        QTest::newRow("answers after the responder's next request") << 12;
    }

    void unsolicitedAnswersKeepTheOtherRespondersPace()
    {
        QFETCH(int, answerTicks);
        RdmSlotFixture f;
        QList<RdmDevice*> devices{f.dev};
        // Kept in step with devices, since the index found there selects the UID here.
        // refusal.source points into these arrays, so the list must not change while run is
        // working.
        QList<QByteArray> uids{QByteArray(reinterpret_cast<const char*>(RdmSlotFixture::DeviceUid), 6)};
        for (int i = 0; i < 7; ++i) {
            const quint8 uid[6] = {0x7F, 0xF7, 0x00, 0x00, 0x01, quint8(i)};
            auto* device = new RdmDevice(&f.node, 2, 0x0123, RdmUid(uid).text(), uid, nullptr, &f.catalogue);
            f.registry.addDevice(device->uid(), device);
            // The same model and software as the fixture's device. With the same maker in the UID,
            // updateModelKey gives all eight one model key, so what the catalogue holds for that
            // model applies to each of them.
            device->setModelId(0x0010);
            device->setSoftwareVersionId(6);
            device->updateModelKey();
            devices << device;
            uids << QByteArray(reinterpret_cast<const char*>(uid), 6);
        }
        // Each responder answers its request with a refusal, and the keep-alive polls it again:
        // once the answer is in, or, with late answers, as soon as the request has left.
        for (RdmDevice* device : devices)
            f.control.rdmGetQueuedMessage(device, false);
        const QByteArray info = deviceInfo(0, 1);
        int maxWaiting = 0;
        // The refusals on their way, by the tick they arrive at.
        QMap<int, QList<ArtRdm>> onTheWay;
        int tick = 0;
        // In one tick the flood comes in, late refusals arrive, due requests leave and the clock
        // moves on by 200 ms. tick is kept outside, so a refusal still on its way when one run
        // ends arrives in the next. The result counts the requests sent to each responder.
        const auto run = [&](int ticks, int floodPerTick) {
            QHash<RdmDevice*, int> sent;
            for (const int end = tick + ticks; tick < end; ++tick) {
                for (int k = 0; k < floodPerTick; ++k) {
                    Answer unasked{0x0082, QByteArray("Lamp"), 0x21, 0};
                    // Of 100 answers a tick, 34 announce a queued message, 33 are overflows and 33
                    // are DEVICE_INFO. Each kind tries to make the control object file requests in
                    // its own way.
                    if (k % 3 == 0)
                        unasked.messageCount = 1;
                    else if (k % 3 == 1)
                        unasked.type = 3;
                    else
                        unasked = Answer{0x0060, info};
                    // The number wraps at 256, so 128 ahead is as far from the expected number as
                    // possible. The answer therefore cannot pass for one to a request sent lately.
                    unasked.tn = quint8(f.dev->expectedTransactionNumber() + 128);
                    f.control.processArtRdm(build(unasked), f.node.address(), 6454);
                }
                for (const ArtRdm& refusal : onTheWay.take(tick))
                    f.control.processArtRdm(refusal, f.node.address(), 6454);
                maxWaiting = qMax(maxWaiting, f.registry.pendingRequestCount());
                for (RdmRequest* request : f.registry.takeDueRequests()) {
                    RdmDevice* device = request->device();
                    ++sent[device];
                    // Reason 0x0000 under the request's own number: it counts as the answer to
                    // that request but brings no values and so no follow-ups of its own.
                    Answer refusal{request->pid(), hex("0000"), 0x21, 2};
                    refusal.tn = request->transactionNumber();
                    refusal.source =
                        reinterpret_cast<const quint8*>(uids.at(devices.indexOf(device)).constData());
                    // The PID, the number and the device have been read by now, so the request can
                    // go; request must not be touched below.
                    delete request;
                    if (answerTicks > 0) {
                        onTheWay[tick + answerTicks].append(build(refusal));
                        // The next poll is filed only when nothing waits for this device. This
                        // keeps it to one poll in the queue and makes the bound of 8 + 64 checked
                        // at the end possible.
                        if (device->waitingRequestCount() == 0)
                            f.control.rdmGetQueuedMessage(device, false);
                        continue;
                    }
                    f.control.processArtRdm(build(refusal), f.node.address(), 6454);
                    if (device->waitingRequestCount() == 0)
                        f.control.rdmGetQueuedMessage(device, false);
                }
                f.now += 200;
            }
            return sent;
        };
        // The quiet run comes first, because it supplies the pace the flooded run is measured
        // against. 600 ticks with 100 answers each are the 60,000 answers; the counts are divided
        // by their ticks since the runs differ in length.
        const QHash<RdmDevice*, int> quiet = run(400, 0);
        const QHash<RdmDevice*, int> flooded = run(600, 100);
        double worst = 1e9;
        // Index 0 is the responder in whose name the flood comes. Its own pace is not held to the
        // limit, so it is left out.
        for (int i = 1; i < devices.size(); ++i)
            worst = qMin(worst, flooded.value(devices.at(i)) / 600.0 / (quiet.value(devices.at(i)) / 400.0));
        qInfo("worst pace ratio %.2f, at most %d requests waiting", worst, maxWaiting);
        for (int i = 1; i < devices.size(); ++i) {
            const double quietPace = quiet.value(devices.at(i)) / 400.0;
            const double floodedPace = flooded.value(devices.at(i)) / 600.0;
            QVERIFY2(floodedPace >= 0.8 * quietPace,
                     qPrintable(QStringLiteral("responder %1: %2 requests a tick, %3 without the answers")
                                    .arg(i)
                                    .arg(floodedPace)
                                    .arg(quietPace)));
        }
        // The responders' polls and at most a bounded number of follow-ups of the answers.
        QVERIFY2(maxWaiting <= 8 + 64, qPrintable(QString::number(maxWaiting)));
        // What the answers said is still taken.
        QCOMPARE(f.dev->label(), QStringLiteral("Lamp"));
    }

    // Fourteen ACK_TIMER answers in a row, each to the queued-message request the one before
    // asked for, each ask for the queued message; the fifteenth logs and stops; any other answer
    // starts the count again.
    void ackTimerCount()
    {
        RdmSlotFixture f;
        QSignalSpy log(&f.control, &RdmControl::sendRdmErrorMsg);
        int asked = 0;
        for (int i = 0; i < 16; ++i) {
            Answer timer{0x0082, hex("0001"), 0x21, 1};
            // Follows the number that the drain below has moved on, so that each ACK_TIMER answers
            // the request just sent and no level 1 entry for a wrong number gets into the log.
            timer.tn = f.dev->expectedTransactionNumber();
            f.control.processArtRdm(build(timer), f.node.address(), 6454);
            asked += f.drain().size();
        }
        QCOMPARE(asked, 14);
        // The fifteenth and the sixteenth answer log one entry each. The extra parentheses keep
        // the commas in the braces from splitting the macro's arguments.
        QCOMPARE(levels(log), (QList<int>{2, 2}));
        QVERIFY(log.at(0).at(0).toString().endsWith(
            QStringLiteral("Unexpected large number of ACK_TIMER count: 15")));
        // Sixteen answers came but the count stops at 15, so it cannot wrap round and start the
        // asking again.
        QCOMPARE(f.dev->ackTimerCount(), quint8(15));
        f.control.processArtRdm(build({0x0082, "Lamp"}), f.node.address(), 6454);
        QCOMPARE(f.dev->ackTimerCount(), quint8(0));
        f.control.processArtRdm(build({0x0082, hex("0001"), 0x21, 1}), f.node.address(), 6454);
        QCOMPARE(f.registry.pendingRequestCount(), 1);
    }

    // The port holds back for the estimated time, then GET QUEUED_MESSAGE leaves first.
    void ackTimerHoldsThePortBack()
    {
        RdmSlotFixture f;
        f.control.rdmGetDevLabel(f.dev);
        f.control.rdmGetDevHours(f.dev);
        QList<RdmRequest*> taken = f.registry.takeDueRequests(); // the queue exists; one left
        QCOMPARE(taken.size(), 1);
        qDeleteAll(taken);
        // 0x0019 is 25 tenths of a second, so the port is held for 2500 ms from here: nothing may
        // leave at 2499 and one request at 2500.
        f.control.processArtRdm(build({0x0082, hex("0019"), 0x21, 1}), f.node.address(), 6454);
        f.now += 2499;
        QVERIFY(f.registry.takeDueRequests().isEmpty());
        f.now += 1;
        const QList<RdmRequest*> due = f.registry.takeDueRequests();
        // DEVICE_HOURS was filed before the ACK_TIMER came and still waits. The request for the
        // queued message overtakes it, since that message holds the answer the device put off.
        QCOMPARE(due.size(), 1);
        QCOMPARE(due.at(0)->pid(), quint16(0x0020));
        qDeleteAll(due);
    }

    // An estimate of 0xFFFF tenths (109 minutes) from one of two responders on a port: only its
    // requests wait, for the cap of 60 s; then it is asked again first.
    void ackTimerHoldsOnlyItsResponder()
    {
        RdmSlotFixture f;
        const quint8 otherUid[6] = {0x7F, 0xF7, 0x00, 0x00, 0x00, 0x02};
        auto* other = new RdmDevice(&f.node, 2, 0x0123, QStringLiteral("7f:f7:00:00:00:02"), otherUid,
                                    nullptr, &f.catalogue);
        f.registry.addDevice(other->uid(), other);
        other->setModelId(0x0010);
        other->setSoftwareVersionId(6);
        other->updateModelKey();
        // Let one request leave first, so that the ACK_TIMER below, which carries number 0,
        // answers a request that was really sent.
        f.control.rdmGetDevLabel(f.dev);
        f.drain();
        const qint64 heldAt = f.now;
        f.control.processArtRdm(build({0x0082, hex("FFFF"), 0x21, 1}), f.node.address(), 6454);
        // The held device's requests are filed before and after the other's three, to show that
        // they neither block the ones behind them nor slip out among them. Equal requests are not
        // merged: both DEVICE_HOURS and all three labels are still counted below.
        f.control.rdmGetDevHours(f.dev);
        for (int i = 0; i < 3; ++i)
            f.control.rdmGetDevLabel(other);
        f.control.rdmGetDevHours(f.dev);

        // The other responder's requests leave one per tick, past the held ones.
        QList<const RdmDevice*> sent;
        // Ten ticks are 2 s, far inside the hold of 60 s. The three requests still pending
        // afterwards are the one for the queued message and two DEVICE_HOURS.
        for (int tick = 0; tick < 10; ++tick) {
            for (RdmRequest* request : f.registry.takeDueRequests()) {
                sent.append(request->device());
                delete request;
            }
            f.now += 200;
        }
        QCOMPARE(sent, (QList<const RdmDevice*>{other, other, other}));
        QCOMPARE(f.registry.pendingRequestCount(), 3);
        QVERIFY(f.registry.hasWaitingRequest(f.dev));
        QVERIFY(!f.registry.hasWaitingRequest(other));

        // Held for the cap, not the estimate.
        f.now = heldAt + RdmDeviceData::maxAckTimerHoldMs - 1;
        QVERIFY(f.registry.takeDueRequests().isEmpty());
        f.now += 1;
        QList<quint16> pids;
        // The clock stands still over these calls: once the hold has ended, the waiting requests
        // need no further time.
        for (int tick = 0; tick < 3; ++tick) {
            for (RdmRequest* request : f.registry.takeDueRequests()) {
                QCOMPARE(request->device(), f.dev);
                pids.append(request->pid());
                delete request;
            }
        }
        QCOMPARE(pids, (QList<quint16>{0x0020, 0x0400, 0x0400}));
        QVERIFY(!f.registry.hasWaitingRequest(f.dev));
    }

    void productUrl_data()
    {
        QTest::addColumn<QList<QByteArray>>("parts");
        QTest::addColumn<QString>("url");
        // The text is split in the middle of a word, so the stored value is right only if the
        // parts are joined without anything between them.
        const QByteArray first = "https://example.org/prod";
        const QByteArray second = "ucts/dimmer-4.html";
        QTest::newRow("one ACK") << QList<QByteArray>{first + second} << QString::fromLatin1(first + second);
        QTest::newRow("ACK_OVERFLOW then ACK")
            << QList<QByteArray>{first, second} << QString::fromLatin1(first + second);
    }

    void productUrl()
    {
        QFETCH(QList<QByteArray>, parts);
        QFETCH(QString, url);
        RdmSlotFixture f;
        for (int i = 0; i < parts.size(); ++i) {
            const bool last = i == parts.size() - 1;
            f.control.processArtRdm(build({0x00D1, parts.at(i), 0x21, quint8(last ? 0 : 3)}),
                                    f.node.address(), 6454);
            // An overflow part makes the control object ask for the same PID again; the closing
            // ACK files nothing more and completes the text.
            QCOMPARE(filedPids(f), last ? QList<quint16>{} : QList<quint16>{0x00D1});
        }
        QCOMPARE(f.dev->prodUrl(), url);
        QCOMPARE(url.size(), 42);
    }

    // An endless ACK_OVERFLOW: one GET per accepted part, sixteen at most in a row.
    void endlessOverflowIsBounded_data()
    {
        QTest::addColumn<quint16>("pid");
        QTest::newRow("firmware URL") << quint16(0x00D2);
        QTest::newRow("status messages") << quint16(0x0030);
        QTest::newRow("sub-device not held") << quint16(0x0120);
    }

    void endlessOverflowIsBounded()
    {
        QFETCH(quint16, pid);
        RdmSlotFixture f;
        QSignalSpy log(&f.control, &RdmControl::sendRdmErrorMsg);
        // 7 is a sub-device the fixture does not hold. The limit has to work there too, where no
        // sub-device object could keep the count.
        const quint16 sub = pid == 0x0120 ? 7 : 0;
        int gets = 0;
        for (int i = 0; i < 40; ++i) {
            // Status entries have a fixed size, so 0x0030 gets empty parts, which are valid; the
            // other PIDs get 100 bytes of text.
            Answer part{pid, QByteArray(pid == 0x0030 ? 0 : 100, 'x'), 0x21, 3, sub};
            part.tn = f.dev->expectedTransactionNumber();
            f.control.processArtRdm(build(part), f.node.address(), 6454);
            gets += filedPids(f).count(pid);
        }
        // For the firmware URL sixteen parts are 1600 bytes, still below 2048, so it is the count
        // of parts that ends the run here and not the length. The other 24 of the 40 parts are
        // logged at level 2.
        QCOMPARE(gets, 16);
        QVERIFY(log.count() >= 24);
        QVERIFY(levels(log).count(2) == log.count());
        QVERIFY(f.dev->firmUrlPieces().size() <= 2048);
    }

    void urlLongerThan2048IsDropped()
    {
        RdmSlotFixture f;
        QSignalSpy log(&f.control, &RdmControl::sendRdmErrorMsg);
        int gets = 0;
        for (int i = 0; i < 10; ++i) {
            Answer part{0x00D0, QByteArray(231, 'u'), 0x21, 3};
            part.tn = f.dev->expectedTransactionNumber();
            f.control.processArtRdm(build(part), f.node.address(), 6454);
            gets += filedPids(f).size();
        }
        QCOMPARE(gets, 8); // 8 x 231 = 1848; the ninth part would pass 2048
        // The ninth part would make 2079 bytes and is refused. So is the tenth: a dropped text
        // does not start again from a piece of its middle. Ten parts stay below the limit of
        // sixteen in a row, so the length alone is tested.
        QCOMPARE(levels(log), (QList<int>{2, 2}));
        QVERIFY(f.dev->manUrlPieces().isEmpty());
        QCOMPARE(f.dev->manUrl(), QString());
    }

    void statusIdDescriptionByTransaction()
    {
        RdmSlotFixture f;
        QSignalSpy log(&f.control, &RdmControl::sendRdmErrorMsg);
        // Nothing asked under transaction 0: logged and dropped.
        f.control.processArtRdm(build({0x0031, "Fan stalled"}), f.node.address(), 6454);
        QCOMPARE(levels(log), QList<int>{1});
        QCOMPARE(f.catalogue.statusMessageText(f.dev->modelKey(), 0x8001), QString());

        f.control.rdmGetStatusIdDescription(f.dev, 0x8001);
        f.control.rdmGetStatusIdDescription(f.dev, 0x0006);
        f.control.rdmGetDevHours(f.dev);
        QCOMPARE(f.drain().size(), 3); // transaction numbers 0, 1, 2
        Answer second{0x0031, "Six"};
        second.tn = 1;
        Answer first{0x0031, "Fan stalled"};
        first.tn = 0;
        f.dev->setExpectedTransactionNumber(2, f.now);
        // The answers come in reverse order. They carry only the text, so the status id has to be
        // looked up by number: 0x8001 was asked for under 0 and 0x0006 under 1.
        f.control.processArtRdm(build(second), f.node.address(), 6454);
        f.control.processArtRdm(build(first), f.node.address(), 6454);
        QCOMPARE(f.catalogue.statusMessageText(f.dev->modelKey(), 0x8001), QStringLiteral("Fan stalled"));
        QCOMPARE(f.catalogue.statusMessageText(f.dev->modelKey(), 0x0006), QStringLiteral("Six"));
        // An answer under the number of a later, other request is no description of the id.
        Answer late{0x0031, "Late"};
        late.tn = 2;
        f.control.processArtRdm(build(late), f.node.address(), 6454);
        // Two entries are descriptions without a matching question, the first answer of the test
        // and the late one. The other two are for the numbers 1 and 0 while 2 was expected; the
        // late answer carries 2 and adds none of that kind.
        QCOMPARE(levels(log).count(1), 2 + 2); // and two wrong transaction numbers
    }

    void statusMessages()
    {
        RdmSlotFixture f;
        QSignalSpy added(f.dev, &RdmDevice::addMessage);
        // Two entries and a partial third: one text known, one manufacturer id to ask for.
        const QByteArray data = hex("0001"
                                    "04"
                                    "0041"
                                    "0001"
                                    "0002"
                                    "0000"
                                    "02"
                                    "8005"
                                    "ffff"
                                    "0000"
                                    "0000");
        Answer answer{0x0030, data};
        answer.tn = 0;
        f.control.processArtRdm(build(answer), f.node.address(), 6454);
        QCOMPARE(added.count(), 2);
        const QList<RdmStatusMessage*> messages = f.dev->statusMessages();
        QCOMPARE(messages.at(0)->subDevice(), quint16(1));
        QCOMPARE(messages.at(0)->type(), 4);
        QCOMPARE(messages.at(0)->messageId(), quint16(0x0041));
        // The data values are signed 16-bit numbers, so ffff reads as -1.
        QCOMPARE(messages.at(1)->dataValue1(), qint16(-1));
        const QList<ArtRdm> filed = f.drain();
        // Only 0x8005 has no text yet. Its id is the data of the request and stands in bytes 23
        // and 24.
        QCOMPARE(filed.size(), 1);
        QCOMPARE(filed.at(0).RdmPacket[23], quint8(0x80));
        QCOMPARE(filed.at(0).RdmPacket[24], quint8(0x05));
    }

    void nackToSupportedParametersMovesOn()
    {
        RdmSlotFixture f;
        f.dev->setSubDeviceCount(2);
        // Sub-device 1 refuses the question for its supported parameters. The search has to go on
        // with sub-device 2, or one refusal would keep the remaining sub-devices from being read.
        f.control.processArtRdm(build({0x0050, hex("0009"), 0x21, 2, 1}), f.node.address(), 6454);
        const QList<ArtRdm> filed = f.drain();
        QCOMPARE(filed.size(), 1);
        QCOMPARE(quint16(filed.at(0).RdmPacket[17] << 8 | filed.at(0).RdmPacket[18]), quint16(2));
        // Nothing remains to be found: the chain ends.
        RdmSlotFixture g;
        g.control.processArtRdm(build({0x0050, hex("0009"), 0x21, 2, 1}), g.node.address(), 6454);
        QCOMPARE(g.registry.pendingRequestCount(), 0);
    }

    // A run that has met 600 models before this device's: the new model's supported parameters are
    // still asked for and kept, so that its optional requests (DEVICE_LABEL, DEVICE_HOURS) leave,
    // whether the models held are ordinary ones or fill the catalogue with descriptions.
    void newModelIsReadAfterManyModels_data()
    {
        QTest::addColumn<bool>("descriptionsFull");
        QTest::newRow("ordinary models") << false;
        QTest::newRow("descriptions fill the catalogue") << true;
    }

    void newModelIsReadAfterManyModels()
    {
        QFETCH(bool, descriptionsFull);
        RdmSlotFixture f;
        // Each model held: three labels and 112 more entries, supported parameters and
        // personalities, or slots.
        for (int i = 0; i < 600; ++i) {
            // The key holds the maker in the top 16 bits, then the model in 16 and the software
            // version in 32; for i = 0 it is 0x7FF7100000000001. The cast to 64 bits has to come
            // before the shift by 32.
            const quint64 key = 0x7ff7000000000000ULL | quint64(0x1000 + i) << 32 | 1u;
            f.catalogue.addManufacturer(key, QStringLiteral("Maker"));
            f.catalogue.addModel(key, QStringLiteral("Model %1").arg(i));
            f.catalogue.addSoftwareVersionLabel(key, QStringLiteral("1.0"));
            if (descriptionsFull) {
                for (quint16 offset = 0; offset < 112; ++offset)
                    f.catalogue.addSlotInfo(key, 0, 1, offset, new RdmSlotInfo(0, offset));
                continue;
            }
            // Half of the PIDs run from 0x0080 to 0x00A7 and half from 0x8028 to 0x804F, so both
            // standard and maker-specific ones are held.
            for (quint16 pid = 0; pid < 80; ++pid)
                f.catalogue.addSupportedParam(key, pid < 40 ? 0x0080 + pid : 0x8000 + pid);
            for (quint8 personality = 1; personality <= 16; ++personality)
                f.catalogue.addPersonality(key, personality, 4, QStringLiteral("Mode %1").arg(personality));
        }
        QVERIFY(f.catalogue.modelCount() >= 600);

        // DEVICE_INFO of a model not seen before: 0x0777, software 9.
        f.control.processArtRdm(build({0x0060, hex("0100"
                                                   "0777"
                                                   "0101"
                                                   "00000009"
                                                   "0004"
                                                   "01"
                                                   "02"
                                                   "0001"
                                                   "0000"
                                                   "00")}),
                                f.node.address(), 6454);
        // Composed of the maker 0x7FF7 from the device's UID, the model 0x0777 and the software
        // version 9.
        const quint64 newKey = 0x7ff7077700000009ULL;
        QCOMPARE(f.dev->modelKey(), newKey);
        // The first request to leave asks for the supported parameters; the answer comes back
        // before the next one leaves.
        const QList<RdmRequest*> first = f.registry.takeDueRequests();
        QCOMPARE(first.size(), 1);
        // This points into the request's own packet, so it has to be read before qDeleteAll.
        const quint8* message = first.first()->packet().RdmPacket;
        QCOMPARE(quint16(message[20] << 8 | message[21]), quint16(0x0050));
        qDeleteAll(first);
        // The data are a plain list of 16-bit PIDs, here 0x0082 and 0x0400. 0x0401 is not among
        // them, so the request for it must be held back.
        f.control.processArtRdm(build({0x0050, hex("00820400")}), f.node.address(), 6454);
        QVERIFY(f.catalogue.isParamSupported(newKey, 0x0082));
        const QList<quint16> sent = filedPids(f);
        QVERIFY2(sent.contains(0x0082), qPrintable(QString::number(sent.size())));
        QVERIFY(sent.contains(0x0400));
        // Not supported: filtered out as for any model.
        QVERIFY(!sent.contains(0x0401));
    }

    void subDeviceCountIsBounded()
    {
        RdmSlotFixture f;
        QSignalSpy log(&f.control, &RdmControl::sendRdmErrorMsg);
        f.control.processArtRdm(build({0x0060, deviceInfo(0xFFFF)}), f.node.address(), 6454);
        QCOMPARE(levels(log), QList<int>{2});
        // 0xFFFF is cut to 512 and logged once. The count comes from the device and decides how
        // many sub-devices are searched for, so it must not be taken unbounded.
        QCOMPARE(f.dev->pendingSubDeviceCount(), quint16(512));
        // The same total again keeps the count of those still to be found.
        f.dev->createSubDevice(1);
        f.control.processArtRdm(build({0x0060, deviceInfo(512)}), f.node.address(), 6454);
        // 512 announced less the one created above. The count is of those still missing, and
        // sub-device 1 must survive the second answer.
        QCOMPARE(f.dev->pendingSubDeviceCount(), quint16(511));
        QVERIFY(f.dev->subDevice(1));
    }

    // Every decoder with a length rule, at PDL 0, 1 and one below (or above) its rule: one length
    // error at the rule's level, nothing stored, nothing filed.
    void lengthRules_data()
    {
        QTest::addColumn<quint16>("pid");
        QTest::addColumn<quint8>("commandClass");
        QTest::addColumn<int>("pdl");
        QTest::addColumn<int>("level");
        struct Rule
        {
            quint16 pid;
            quint8 cc;
            int minimum; // smallest valid PDL
            int maximum; // largest valid PDL, -1 for none
        };
        const QList<Rule> rules = {
            {0x0011, 0x21, 3, 3},    {0x0031, 0x21, 0, 32},  {0x0032, 0x31, 0, 0},   {0x0051, 0x21, 20, 52},
            {0x0060, 0x21, 19, 19},  {0x0080, 0x21, 0, 32},  {0x0081, 0x21, 0, 32},  {0x0082, 0x21, 0, 32},
            {0x0090, 0x21, 1, -1},   {0x00C0, 0x21, 0, 32},  {0x00C1, 0x21, 4, -1},  {0x00C2, 0x21, 0, 32},
            {0x00D1, 0x21, 0, 231},  {0x00D3, 0x21, 0, 231}, {0x00E0, 0x21, 2, -1},  {0x00E1, 0x21, 3, 35},
            {0x00F0, 0x21, 2, -1},   {0x0121, 0x21, 2, 34},  {0x0140, 0x21, 4, -1},  {0x0140, 0x31, 0, 0},
            {0x0141, 0x21, 7, -1},   {0x0142, 0x21, 7, -1},  {0x0200, 0x21, 13, 45}, {0x0201, 0x21, 9, 9},
            {0x0201, 0x31, 9, 9},    {0x0340, 0x21, 8, 11},  {0x0341, 0x21, 5, 5},   {0x0342, 0x21, 2, 2},
            {0x0343, 0x21, 2, 2},    {0x0344, 0x21, 1, 33},  {0x0400, 0x21, 4, -1},  {0x0401, 0x21, 4, -1},
            {0x0402, 0x21, 4, -1},   {0x0403, 0x21, 1, -1},  {0x0404, 0x21, 1, -1},  {0x0405, 0x21, 4, -1},
            {0x0500, 0x21, 1, -1},   {0x0501, 0x21, 1, -1},  {0x0600, 0x21, 1, -1},  {0x0601, 0x21, 1, -1},
            {0x0602, 0x21, 1, -1},   {0x0640, 0x21, 2, -1},  {0x0641, 0x21, 2, 2},   {0x0642, 0x21, 1, 33},
            {0x0650, 0x21, 1, -1},   {0x0656, 0x21, 4, -1},  {0x0701, 0x21, 4, 36},  {0x0702, 0x21, 0, 10},
            {0x1000, 0x21, 1, -1},   {0x1010, 0x21, 1, -1},  {0x1020, 0x21, 1, -1},  {0x1040, 0x21, 1, -1},
            {0x1041, 0x21, 32, 32},  {0x1050, 0x21, 2, -1},  {0x0901, 0x21, 4, -1},  {0x0902, 0x21, 3, 3},
            {0x0902, 0x31, 2, 2},    {0x0903, 0x21, 4, 4},   {0x7FE1, 0x21, 5, 5},   {0x0904, 0x21, 3, 3},
            {0x0905, 0x21, 2, 34},   {0x0905, 0x31, 2, 2},   {0x0906, 0x21, 3, 3},   {0x0907, 0x21, 5, 5},
            {0x0908, 0x21, 3, 3},    {0x0909, 0x21, 4, 4},   {0x090A, 0x21, 1, 33},  {0x090B, 0x21, 6, 198},
            {0x7FEC, 0x21, 10, 202}, {0x090C, 0x21, 6, 6},   {0x7FD4, 0x21, 34, 34}, {0xDFF7, 0x21, 2, 2},
            {0xDFF8, 0x21, 2, 2},    {0xDFFC, 0x31, 1, 1},   {0xDFFE, 0x31, 2, 2},
        };
        for (const Rule& rule : rules) {
            // Lengths worth trying are the two shortest, the one below the minimum and the one
            // above the maximum. For 0x0341, which takes exactly 5 bytes, this gives 0, 1, 4 and
            // 6. Some candidates are valid or cannot be sent and are filtered out below.
            QList<int> pdls{0, 1, rule.minimum - 1};
            if (rule.maximum >= 0)
                pdls.append(rule.maximum + 1);
            for (int pdl : pdls) {
                // Skips -1, which comes from a minimum of 0, lengths over 231, which no message
                // can carry, and lengths the rule allows. For 0x00D1, with 0 to 231 allowed,
                // nothing is left, so its row with 232 is added by hand further down.
                if (pdl < 0 || pdl > 231 ||
                    (pdl >= rule.minimum && (rule.maximum < 0 || pdl <= rule.maximum)))
                    continue;
                // A wrong length for 0x0011 is logged at level 3; the other PIDs in the table use
                // level 2.
                QTest::addRow("%s 0x%04x PDL %d", rule.cc == 0x31 ? "SET" : "GET", rule.pid, pdl)
                    << rule.pid << rule.cc << pdl << (rule.pid == 0x0011 ? 3 : 2);
            }
        }
        QTest::newRow("GET 0x00D1 PDL 232") << quint16(0x00D1) << quint8(0x21) << 232 << 2;
        QTest::newRow("GET 0x0030 PDL 234") << quint16(0x0030) << quint8(0x21) << 234 << 2;
        QTest::newRow("GET 0x0900 PDL 5") << quint16(0x0900) << quint8(0x21) << 5 << 2;
        QTest::newRow("GET 0x0900 PDL 231") << quint16(0x0900) << quint8(0x21) << 231 << 2;
        // A negative length marks a NACK: lengthRules takes the absolute value as the number of
        // data bytes and sets the response type to 2.
        QTest::newRow("NACK PDL 3") << quint16(0x0082) << quint8(0x21) << -3 << 2;
    }

    void lengthRules()
    {
        QFETCH(quint16, pid);
        QFETCH(quint8, commandClass);
        QFETCH(int, pdl);
        QFETCH(int, level);
        RdmSlotFixture f;
        // Targets exist, so that only the length keeps the value out.
        f.catalogue.addParamDescription(f.dev->modelKey(), 0x8001);
        f.catalogue.setSensorCount(f.dev->modelKey(), 0, 1);
        f.dev->replyReceived(); // online already: the answer changes nothing
        QSignalSpy log(&f.control, &RdmControl::sendRdmErrorMsg);
        QSignalSpy updated(f.dev, &RdmSubDevice::rdmDeviceUpdated);
        QSignalSpy endpoint(f.dev->endpoint(1), &RdmEndpointInfo::endpointUpdated);
        QSignalSpy pushed(&f.control, &RdmControl::rideRororPushedButtonAck);
        const bool nack = pdl < 0;
        QByteArray data(qAbs(pdl), '\x01');
        if (data.size() >= 2) {
            // With 0x0001 in front, decoders that begin with an endpoint id find endpoint 1, which
            // the fixture has, so an unknown endpoint cannot be the reason for the drop.
            data[0] = 0;
            data[1] = 1; // endpoint 1 where an id comes first
        }
        f.control.processArtRdm(build({pid, data, commandClass, quint8(nack ? 2 : 0)}), f.node.address(),
                                6454);
        QCOMPARE(levels(log), QList<int>{level});
        // The level alone could come from another complaint. The text has to be a length error and
        // name the number of bytes that was sent.
        QVERIFY(log.at(0).at(0).toString().contains(
            QStringLiteral("Invalid packet data length %1").arg(qAbs(pdl))));
        QCOMPARE(updated.count(), 0);
        QCOMPARE(endpoint.count(), 0);
        QCOMPARE(pushed.count(), 0);
        QCOMPARE(f.registry.pendingRequestCount(), 0);
    }

    // Lists read whole entries only.
    void partialEntries()
    {
        RdmSlotFixture f;
        // An entry is 6 bytes, a four-byte id and a two-byte hardware type. The 3 bytes after the
        // first entry are no whole one and are passed over without spoiling it.
        f.control.processArtRdm(build({0x0700, hex("00000001"
                                                   "0006"
                                                   "000000")}),
                                f.node.address(), 6454);
        QVERIFY(f.dev->networkInterface(1));
        QCOMPARE(f.dev->networkInterface(1)->hardwareType(), quint16(6));
        // A slot answer does not name a personality, so its slots are stored under the one the
        // device has set. It has to be 1 here for the lookups below to find them.
        f.dev->setDmxPersonality(1);
        f.control.processArtRdm(build({0x0120, hex("0000"
                                                   "00"
                                                   "0001"
                                                   "0001"
                                                   "01")}),
                                f.node.address(), 6454);
        QVERIFY(f.catalogue.slotInfo(f.dev->modelKey(), 0, 1, 0));
        QCOMPARE(f.catalogue.slotInfoMap(f.dev->modelKey(), 0, 1)->size(), 1);
        // The slot that was read whole leads to requests for its description and for the default
        // values. The partial one adds nothing.
        QCOMPARE(filedPids(f), (QList<quint16>{0x0121, 0x0122}));
        f.control.processArtRdm(build({0x0900, hex("00000005"
                                                   "0002"
                                                   "01"
                                                   "0003")}),
                                f.node.address(), 6454);
        QCOMPARE(f.dev->endpointCount(), 2); // endpoint 1 of the fixture and endpoint 2
        QCOMPARE(f.dev->endpointListChangeNumber(), quint32(5));
        QVERIFY(f.dev->endpoint(2)->getPhysical());
        // Four bytes are a change number with an empty list behind it, which is valid and must
        // still update the stored number.
        f.control.processArtRdm(build({0x0900, hex("00000006")}), f.node.address(), 6454);
        QCOMPARE(f.dev->endpointListChangeNumber(), quint32(6));
    }

    void endpointResponders()
    {
        RdmSlotFixture f;
        // Two UIDs, a zero UID, a broadcast UID, the gateway's own and half a UID.
        const QByteArray data = hex("0001"
                                    "00000003"
                                    "7ff700000101"
                                    "123400000202"
                                    "000000000000"
                                    "7ff7ffffffff"
                                    "7ff700000001"
                                    "7ff7");
        f.control.processArtRdm(build({0x090B, data}), f.node.address(), 6454);
        RdmEndpointInfo* endpoint = f.dev->endpoint(1);
        // The zero UID, the broadcast UID and the half UID are left out because they name no
        // single device. The gateway's own UID stays in the list, in the order received.
        QCOMPARE(endpoint->getDevices(),
                 (QStringList{"7f:f7:00:00:01:01", "12:34:00:00:02:02", "7f:f7:00:00:00:01"}));
        QCOMPARE(endpoint->listChangeNumber(), quint32(3));
        RdmDevice* behind = f.registry.device(QStringLiteral("12:34:00:00:02:02"));
        QVERIFY(behind);
        // A device found behind an endpoint is reached through the gateway's node and port, so it
        // takes over both. Otherwise its answers would count as coming from the wrong host.
        QCOMPARE(behind->nodeAddress(), f.dev->nodeAddress());
        QCOMPARE(behind->universe(), f.dev->universe());
        QCOMPARE(behind->portNo(), f.dev->portNo());
        QCOMPARE(f.registry.deviceList().size(), 3);
        // DEVICE_INFO is asked for the two devices that are new; the gateway was registered before
        // and is not asked again.
        QCOMPARE(filedPids(f), (QList<quint16>{0x0060, 0x0060}));
        // The same list again adds nothing; a new change number starts the list anew.
        f.control.processArtRdm(build({0x090B, data}), f.node.address(), 6454);
        QCOMPARE(f.registry.deviceList().size(), 3);
        f.control.processArtRdm(build({0x090B, hex("0001"
                                                   "00000004"
                                                   "7ff700000101")}),
                                f.node.address(), 6454);
        // Change number 4 replaces the list collected under 3 instead of adding to it, so UIDs
        // that are gone disappear.
        QCOMPARE(endpoint->getDevices(), QStringList{"7f:f7:00:00:01:01"});
    }

    void splitterAcks()
    {
        RdmSlotFixture own;
        QSignalSpy pushed(&own.control, &RdmControl::rideRororPushedButtonAck);
        QSignalSpy start(&own.control, &RdmControl::rideRororUpgradeStartProcedureAck);
        QSignalSpy preset(&own.control, &RdmControl::rideRororTestRcallPresetAck);
        own.control.processArtRdm(build({0xDFF7, hex("0102")}), own.node.address(), 6454);
        // 03e8 is 1000, which the signal hands on as the value of the acknowledgement.
        own.control.processArtRdm(build({0xDFFE, hex("03e8"), 0x31}), own.node.address(), 6454);
        own.control.processArtRdm(build({0xDFF6, {}, 0x31}), own.node.address(), 6454);
        QCOMPARE(pushed.count(), 1);
        QCOMPARE(pushed.at(0).at(0).value<quint16>(), quint16(0x0102));
        QCOMPARE(pushed.at(0).at(1).value<RdmDevice*>(), own.dev);
        QCOMPARE(start.at(0).at(0).value<quint16>(), quint16(1000));
        QCOMPARE(preset.count(), 1);
    }

    void otherMakersSplitterPidsAreCustom()
    {
        RdmSlotFixture f;
        const quint8 otherUid[6] = {0x12, 0x34, 0, 0, 0, 9};
        auto* other = new RdmDevice(&f.node, 2, 0x0123, QStringLiteral("12:34:00:00:00:09"), otherUid,
                                    nullptr, &f.catalogue);
        f.registry.addDevice(other->uid(), other);
        QSignalSpy pushed(&f.control, &RdmControl::rideRororPushedButtonAck);
        QSignalSpy log(&f.control, &RdmControl::sendRdmErrorMsg);
        Answer answer{0xDFF7, hex("0102")};
        answer.source = otherUid;
        f.control.processArtRdm(build(answer), f.node.address(), 6454);
        // The PID and data are the same as in splitterAcks, but the UID names another maker. PIDs
        // in the maker's own range mean something only together with the maker, so no button
        // signal may come.
        QCOMPARE(pushed.count(), 0);
        QCOMPARE(levels(log), QList<int>{2});
        QVERIFY(log.at(0).at(0).toString().endsWith(QStringLiteral("Unknown custom PID")));
        f.catalogue.addParamDescription(other->modelKey(), 0xDFF7);
        // The description says 4 bytes while the answer carries 2; the value is kept exactly as it
        // came.
        f.catalogue.paramDescription(other->modelKey(), 0xDFF7)->setPdlSize(4);
        f.control.processArtRdm(build(answer), f.node.address(), 6454);
        QCOMPARE(*other->customPidValue(0xDFF7), hex("0102"));
    }

    // Valid answers mutated from a fixed seed: no crash and no read past the record under the
    // sanitizers, memory settles.
    void mutations()
    {
        // One valid answer for many of the decoders, so that mutations start from data that
        // reaches deep into them. A new decoder with a length rule or a list gains from a seed
        // here.
        const QList<Answer> seeds = {
            {0x0060, deviceInfo(3, 2)},
            {0x0050, hex("0082"
                         "0120"
                         "8001"
                         "00e0")},
            {0x0050,
             hex("0082"
                 "0120"),
             0x21, 0, 2},
            {0x0051, hex("8001"
                         "04"
                         "03"
                         "03"
                         "00"
                         "01"
                         "00"
                         "00000000"
                         "0000ffff"
                         "00000001") +
                         "Speed"},
            {0x0030, hex("0001"
                         "04"
                         "0041"
                         "0001"
                         "0002"
                         "0000"
                         "02"
                         "8005"
                         "ffff"
                         "0000")},
            {0x0031, "Fan stalled"},
            {0x0082, "Lamp"},
            {0x00D1, "https://example.org", 0x21, 3},
            {0x00E0, hex("0102")},
            {0x00E0, {}, 0x31},
            {0x00E1, hex("01"
                         "0004") +
                         "Four"},
            {0x00F0, hex("0001")},
            {0x00F0, {}, 0x31},
            {0x0120, hex("0000"
                         "00"
                         "0001"
                         "0001"
                         "01"
                         "0002")},
            {0x0121, hex("0000") + "Intensity"},
            {0x0122, hex("0000"
                         "ff"
                         "0001"
                         "00")},
            {0x0140, hex("0020"
                         "0001")},
            {0x0141, hex("0001"
                         "0002"
                         "0003"
                         "04")},
            {0x0200, hex("00"
                         "00"
                         "01"
                         "00"
                         "ffce"
                         "0064"
                         "0000"
                         "0032"
                         "01") +
                         "Temp"},
            {0x0201, hex("00"
                         "0010"
                         "0001"
                         "0020"
                         "0011")},
            {0x0340, hex("0000"
                         "0100"
                         "0000"
                         "ffff"
                         "03"
                         "08"
                         "01")},
            {0x0341, hex("0010"
                         "0020"
                         "01")},
            {0x0341, {}, 0x31},
            {0x0343, hex("0103")},
            {0x0344, hex("01") + "Linear"},
            {0x0641, hex("0102")},
            {0x0642, hex("01") + "Locked"},
            {0x0700, hex("00000001"
                         "0006")},
            {0x0701, hex("00000001") + "eth0"},
            {0x1041, QByteArray(32, '\x02')},
            {0x0900, hex("00000007"
                         "0001"
                         "01"
                         "0002"
                         "00")},
            {0x7FD3, hex("00000007"
                         "0001"
                         "0002")},
            {0x0909, hex("0001"
                         "01"
                         "03")},
            {0x090A, hex("01") + "Fast"},
            {0x090B, hex("0001"
                         "00000003"
                         "7ff700000101"
                         "123400000202")},
            {0x7FEC, hex("0001"
                         "00000003"
                         "00000010"
                         "7ff700000103")},
            {0x090C, hex("0001"
                         "00000009")},
            {0x7FD4, hex("0001") + QByteArray(32, '\x0f')},
            {0xDFF7, hex("0102")},
            {0xDFFC, hex("00"), 0x31},
            {0x8001, hex("00ff")},
            {0x0082, hex("0001"), 0x21, 1},
            {0x0050, hex("0000"), 0x21, 2, 1},
        };
        // The decoders' debug lines would flood the log.
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        // With a fixed seed the sequence repeats, so a failing iteration can be run again with the
        // same input.
        QRandomGenerator random(20261212);
        std::unique_ptr<RdmSlotFixture> f;
        long rssAfterTenth = 0;
        long filed = 0;
        // The variable sets another number of iterations; unset, 0 or not a number it gives the
        // default of 100,000. It has to be above 10,000 for the memory check to get its starting
        // value.
        const int total = qEnvironmentVariableIntValue("RDM_MUTATIONS")
                              ? qEnvironmentVariableIntValue("RDM_MUTATIONS")
                              : 100000;
        for (int i = 0; i < total; ++i) {
            if (i % 1000 == 0) {
                // By now ten batches have run, so caches and pools have grown to their usual size.
                // Growth is measured from here and not from the start of the program.
                if (i == 10000)
                    rssAfterTenth = rssKb();
                f.reset(); // registry, queues and catalogue go with the fixture
                f = std::make_unique<RdmSlotFixture>();
                // One sub-device held out of three announced, so that sub-device numbers in the
                // seeds and mutations meet held, missing and impossible ones.
                f->dev->setSubDeviceCount(3);
                f->dev->createSubDevice(1);
            }
            Answer seed = seeds.at(int(random.bounded(seeds.size())));
            seed.tn = quint8(random.bounded(3));
            ArtRdm packet = build(seed);
            quint8* m = packet.RdmPacket;
            const int mutations = 1 + int(random.bounded(4));
            for (int k = 0; k < mutations; ++k) {
                switch (random.bounded(6)) {
                case 0: // one byte anywhere in the message or its checksum
                    // The index can reach m[1], the low byte of the checksum; for "Lamp" that is 0
                    // to 28. An earlier mutation may have changed m[1], and qMax keeps at least
                    // the first two bytes within reach.
                    m[random.bounded(qMax(2, m[1] + 1))] = quint8(random.bounded(256));
                    break;
                case 1: // the data length, message length following
                    // The message length wraps at 256: a data length of 240 gives 264, stored as
                    // 8. Such a record has to be caught by the structure checks.
                    m[22] = quint8(random.bounded(256));
                    m[1] = quint8(24 + m[22]);
                    break;
                case 2: // a data byte
                    m[23 + random.bounded(232)] = quint8(random.bounded(256));
                    break;
                case 3: // the response type or the sub-device
                    if (random.bounded(2))
                        m[15] = quint8(random.bounded(5));
                    else
                        m[18] = quint8(random.bounded(6));
                    break;
                case 4: // truncation: the rest arrives as zero
                    std::memset(m + random.bounded(m[1] + 1), 0, 8);
                    break;
                default: // the PID
                    // Only the low byte changes, so the PID stays in its block and often hits a
                    // neighbour that has a decoder of its own, which then sees data of another
                    // shape.
                    m[21] = quint8(random.bounded(256));
                    break;
                }
            }
            // Nine records in ten get a fitting checksum again; otherwise nearly all would be
            // dropped at that check and the decoders would hardly be tested.
            if (random.bounded(10) != 0)
                RdmRequest::writeChecksum(packet);
            f->control.processArtRdm(packet, f->node.address(), 6454);
            // The requests are counted and thrown away every 50 answers, so the queues do not fill
            // up and refuse what later answers ask for.
            if (i % 50 == 49) {
                filed += f->registry.pendingRequestCount();
                f->registry.clearRequestTables();
            }
        }
        f.reset();
        // The usual handler must be back before the qInfo below, which would otherwise be
        // swallowed along with the debug lines.
        qInstallMessageHandler(previous);
        const long rssAfterLast = rssKb();
        qInfo() << "mutations:" << total << "requests filed:" << filed << "RSS kB:" << rssAfterTenth
                << rssAfterLast;
        QVERIFY(filed > total / 4); // most mutations stay decodable
        // 16 * 1024 kB are 16 MB. The limit leaves room for fluctuation in the allocator; a leak
        // in each batch would add up over the batches after the tenth.
        QVERIFY2(rssAfterLast - rssAfterTenth < 16 * 1024,
                 qPrintable(QStringLiteral("RSS %1 kB after the tenth batch, %2 kB after the last")
                                .arg(rssAfterTenth)
                                .arg(rssAfterLast)));
    }
};

// Supplies main with a QCoreApplication, so the tests run without a display. The moc output has to
// be included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestRdmResponseDecoder)
#include "tst_rdmresponsedecoder.moc"
