// The "RDM" text commands of RdmControl: remote tools switch RDM traffic, start discovery, re-read
// every device, arm a double clear and queue any GET or SET through UDP datagrams.
#include "RdmControl.h"

#include "RdmDevice.h"
#include "RdmDeviceData.h"

#include <QDebug>

#include <algorithm>

namespace {

// The command class bytes that RDM requests carry for GET and SET.
const quint8 Get = 0x20;
const quint8 Set = 0x30;
// A message length byte of 24 + PDL must fit in 255.
const int MaxDataBytes = 231;
const int UidBytes = 6;

// Ignores case, so "enable" and "ENABLE" start the same command.
bool isKeyword(const QString& field, const char* keyword)
{
    return field.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

// One UID byte in hexadecimal; false for anything else, values above 0xFF included.
bool parseUidByte(const QString& part, quint8* byte)
{
    bool ok = false;
    const uint value = part.toUInt(&ok, 16);
    // An empty part fails the conversion, and "100" reads as 256 and is refused here rather than
    // cut down to 00. On false the target byte is left as it was.
    if (!ok || value > 0xFF)
        return false;
    *byte = quint8(value);
    return true;
}

} // namespace

void RdmControl::replyUdp(const QString& text, const QHostAddress& sender)
{
    // The text leaves as Latin-1 bytes, so a character outside that set, as an echoed unknown
    // keyword may hold, does not survive.
    emit sendUdpMessage(text.toLatin1(), sender);
}

void RdmControl::processUdpRdmMsg(const QStringList& fields, const QHostAddress& sender)
{
    // The keyword is read from the second field, so a lone "RDM" has to be turned away first.
    if (fields.size() < 2) {
        replyUdp(QStringLiteral("ERROR|UNSUFICIENT_PARAMETERS|%1").arg(fields.size()), sender);
        return;
    }
    qDebug().noquote() << QStringLiteral("RDM UDP message received: ") + fields.join(QLatin1Char('|'));

    const QString& keyword = fields.at(1);
    // The OK replies of this chain follow their call directly and depend on no result of it: they
    // tell that the command was taken, not that discovery or a refresh has finished.
    if (isKeyword(keyword, "ENABLE")) {
        enableRdmTraffic(true);
        replyUdp(QStringLiteral("RDM|ENABLE|OK"), sender);
    } else if (isKeyword(keyword, "DISABLE")) {
        enableRdmTraffic(false);
        replyUdp(QStringLiteral("RDM|DISABLE|OK"), sender);
    } else if (isKeyword(keyword, "DISCOVERY")) {
        forceDiscovery();
        replyUdp(QStringLiteral("RDM|DISCOVERY|OK"), sender);
    } else if (isKeyword(keyword, "SNAPSHOT")) {
        handleDoubleClearCommand(fields, sender);
    } else if (isKeyword(keyword, "REFRESH")) {
        requestDefaultInfoAll();
        replyUdp(QStringLiteral("RDM|REFRESH|OK"), sender);
    } else if (isKeyword(keyword, "GET") || isKeyword(keyword, "SET")) {
        handleGetSetCommand(fields, sender);
    } else {
        replyUdp(QStringLiteral("RDM|ERROR|UNKNOWN_PARAMETER|") + keyword, sender);
    }
}

void RdmControl::handleDoubleClearCommand(const QStringList& fields, const QHostAddress& sender)
{
    if (fields.size() < 3 || !isKeyword(fields.at(2), "DOUBLECLEAR")) {
        replyUdp(QStringLiteral("RDM|SNAPSHOT|PARSE_ERROR"), sender);
        return;
    }
    // Sent by the next snapshot.
    if (fields.size() > 3) {
        // Empty parts stay in the list: "a,,b" arms with three entries, the second one empty.
        armDoubleClear(fields.at(3).split(QLatin1Char(','), Qt::KeepEmptyParts));
        qDebug().noquote() << QStringLiteral("Doubleclear received for: ") + fields.at(3);
        return;
    }
    armDoubleClear();
    qDebug().noquote() << QStringLiteral("Doubleclear received for all");
    replyUdp(QStringLiteral("RDM|SNAPSHOT|DOUBLECLEAR|OK"), sender);
}

void RdmControl::handleGetSetCommand(const QStringList& fields, const QHostAddress& sender)
{
    if (fields.size() < 6) {
        replyUdp(QStringLiteral("RDM|") + fields.at(1) + QStringLiteral("|ERROR|PARSE_ERROR"), sender);
        return;
    }
    // processUdpRdmMsg sends only GET and SET here, so whatever is not GET is SET. A further
    // keyword routed to this method would go out as SET unless this choice is extended.
    const quint8 commandClass = isKeyword(fields.at(1), "GET") ? Get : Set;

    // One flag serves the three conversions below, so each has to be tested before the next
    // overwrites it. All three numbers are hexadecimal: a sub-device of "10" is 16.
    bool ok = false;
    const quint16 pid = quint16(fields.at(2).toUInt(&ok, 16));
    if (!ok) {
        replyUdp(QStringLiteral("RDM|ERROR|INVALID_PID"), sender);
        return;
    }
    qDebug().noquote() << QStringLiteral("RDM UDP message PID: 0x%1").arg(pid, 4, 16, QLatin1Char('0'));

    // Lower case matters twice: for the registry lookup, and for the comparison with "ff" further
    // down.
    const QString uidField = fields.at(3).toLower();
    // Null is no error at this point: wildcard and broadcast UIDs name no single device and are
    // sorted out below.
    RdmDevice* device = m_rdmDeviceData ? m_rdmDeviceData->device(uidField) : nullptr;

    const quint16 subDevice = quint16(fields.at(4).toUInt(&ok, 16));
    if (!ok) {
        replyUdp(QStringLiteral("RDM|ERROR|INVALID_SUBDEV"), sender);
        return;
    }
    const quint8 transactionNumber = quint8(fields.at(5).toUInt(&ok, 16));
    if (!ok) {
        replyUdp(QStringLiteral("RDM|ERROR|INVALID_TRANSACTIONID"), sender);
        return;
    }
    // Nothing is queued without a seventh field. It may be empty, which gives a request without
    // parameter data.
    if (fields.size() < 7)
        return;
    // Two digits make one byte: 462 digits are 231 bytes and pass, 464 are 232 and are refused.
    const QString& data = fields.at(6);
    // Such data does not fit one RDM message; nothing is queued.
    if (data.size() / 2 > MaxDataBytes) {
        replyUdp(QStringLiteral("RDM|ERROR|INVALID_DATA"), sender);
        return;
    }
    if (!m_rdmDeviceData)
        return;

    // Requests of text commands wait at most maxWaitingTextCommands per port: a flood of
    // datagrams must not grow the queues without bound.
    struct TextCommandFiling
    {
        // The registry is told that text commands are being filed for as long as this object
        // lives, so it has to exist before the first request is built.
        RdmDeviceData* registry;
        explicit TextCommandFiling(RdmDeviceData* data) : registry(data)
        {
            registry->setFilingTextCommands(true);
        }
        // Runs on each return below, refusals included, so that requests filed later by other code
        // are not taken for text commands. It sets false rather than the earlier state, so such
        // scopes must not be nested.
        ~TextCommandFiling() { registry->setFilingTextCommands(false); }
    } filing(m_rdmDeviceData);
    const auto queueFull = [this, &sender] {
        qDebug().noquote() << QStringLiteral(
                                  "RDM UDP message refused: %1 requests of text commands wait in its "
                                  "port queue already (the cap)")
                                  .arg(RdmDeviceData::maxWaitingTextCommands);
        replyUdp(QStringLiteral("RDM|ERROR|QUEUE_FULL"), sender);
    };

    if (device) {
        // Room is asked for before building; a full queue refuses the request and leaves those
        // already waiting alone.
        if (!m_rdmDeviceData->hasRoomForTextCommand(device))
            return queueFull();
        buildTextCommandRequest(data, transactionNumber, device->uidBytes(), device, subDevice, commandClass,
                                pid);
        return;
    }

    const QStringList parts = uidField.split(QLatin1Char(':'));
    // Only a part that is exactly "*" counts. In "7f:f7:*" it is at index 2, so two bytes are
    // compared; a plain "*" has index 0, an empty prefix that matches every device. Parts after
    // the star are not looked at.
    const int star = parts.indexOf(QStringLiteral("*"));
    if (star >= 0) {
        // A UID has six bytes: a longer prefix matches no device and is refused.
        quint8 prefix[UidBytes];
        // Tested before the loop, which would otherwise write past the end of prefix.
        bool valid = star <= UidBytes;
        for (int i = 0; valid && i < star; ++i)
            valid = parseUidByte(parts.at(i), &prefix[i]);
        if (!valid) {
            replyUdp(QStringLiteral("RDM|ERROR|WILDC_UID_INVALID_VALUE"), sender);
            return;
        }
        const QList<RdmDevice*> devices = m_rdmDeviceData->deviceList();
        bool full = false;
        for (RdmDevice* match : devices) {
            if (!std::equal(prefix, prefix + star, match->uidBytes()))
                continue;
            if (!m_rdmDeviceData->hasRoomForTextCommand(match)) {
                // A full queue skips this device only; the remaining matches are still tried, and
                // one refusal is sent after the loop however many were skipped.
                full = true;
                continue;
            }
            // Each match gets a request of its own under its own UID, all with the transaction
            // number of the datagram.
            buildTextCommandRequest(data, transactionNumber, match->uidBytes(), match, subDevice,
                                    commandClass, pid);
        }
        if (full)
            queueFull();
        return;
    }

    quint8 uid[UidBytes] = {0, 0, 0, 0, 0, 0};
    if (parts.contains(QStringLiteral("ff"))) {
        if (parts.size() < UidBytes) {
            replyUdp(QStringLiteral("RDM|ERROR|BCAST_UID_INCORRECT_FORMAT"), sender);
            return;
        }
        // "7f:f7:ff:ff:ff:ff" gives the six bytes in wire order. The size test above keeps the
        // index in range, and parts beyond the sixth are ignored.
        for (int i = 0; i < UidBytes; ++i) {
            if (!parseUidByte(parts.at(i), &uid[i])) {
                replyUdp(QStringLiteral("RDM|ERROR|BCAST_UID_INVALID_VALUE"), sender);
                return;
            }
        }
    }
    if (!m_rdmDeviceData->hasRoomForTextCommand(nullptr))
        return queueFull();
    buildTextCommandRequest(data, transactionNumber, uid, nullptr, subDevice, commandClass, pid);
}

void RdmControl::reportDeviceLogFailures(const QSet<QString>& failures)
{
    for (const QString& failure : failures) {
        // Only failures missing from the previous call's set are sent: {A} followed by {A, B}
        // reports just B.
        if (!m_deviceLogFailures.contains(failure))
            emit sendRdmErrorMsg(failure, 2);
    }
    // Replacing the set, rather than adding to it, lets a failure that went away be reported again
    // when it returns.
    m_deviceLogFailures = failures;
}
