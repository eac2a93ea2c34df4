// The "RDM" text commands: remote tools switch RDM traffic, start discovery, re-read every device,
// arm a double clear and queue any GET or SET through UDP datagrams.
#include "RdmTextCommandHandler.h"

#include "ArtRdm.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmDimmerInfo.h"
#include "RdmEndpointPids.h"
#include "RdmPid.h"
#include "RdmRequestBuilder.h"
#include "RdmRequestFiler.h"
#include "RdmUid.h"

#include <QDebug>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// A message length byte of 24 + PDL must fit in 255.
const int MaxDataBytes = 231;
const int UidBytes = 6;

bool isKeyword(const QString& field, const char* keyword)
{
    return field.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

// One UID byte: one or two hexadecimal digits; false for anything else (signs, blanks, a "0x",
// values above 0xFF), which toUInt would take.
bool parseUidByte(const QString& part, quint8* byte)
{
    if (part.isEmpty() || part.size() > 2)
        return false;
    for (const QChar c : part) {
        if (c.unicode() > 0x7F || !std::isxdigit(c.unicode()))
            return false;
    }
    *byte = quint8(part.toUInt(nullptr, 16));
    return true;
}

// The endpoint parameters address one endpoint by the two bytes that open their data; their GET
// carries that number.
int endpointIdBytes(ushort pid)
{
    return RdmEndpointPids::isEndpointRange(pid) ? 2 : 0;
}

} // namespace

RdmTextCommandHandler::RdmTextCommandHandler(RdmDeviceData* deviceData, RdmRequestBuilder& requests,
                                             RdmRequestFiler& filer, QObject* parent)
    : QObject(parent), m_deviceData(deviceData), m_requests(requests), m_filer(filer)
{
}

void RdmTextCommandHandler::replyUdp(const QString& text, const QHostAddress& sender)
{
    emit sendUdpMessage(text.toLatin1(), sender);
}

void RdmTextCommandHandler::processUdpRdmMsg(const QStringList& fields, const QHostAddress& sender)
{
    if (fields.size() < 2) {
        replyUdp(QStringLiteral("ERROR|UNSUFICIENT_PARAMETERS|%1").arg(fields.size()), sender);
        return;
    }
    qDebug().noquote() << QStringLiteral("RDM UDP message received: ") + fields.join(QLatin1Char('|'));

    const QString& keyword = fields.at(1);
    if (isKeyword(keyword, "ENABLE")) {
        emit rdmTrafficRequested(true);
        replyUdp(QStringLiteral("RDM|ENABLE|OK"), sender);
    } else if (isKeyword(keyword, "DISABLE")) {
        emit rdmTrafficRequested(false);
        replyUdp(QStringLiteral("RDM|DISABLE|OK"), sender);
    } else if (isKeyword(keyword, "DISCOVERY")) {
        emit discoveryRequested();
        replyUdp(QStringLiteral("RDM|DISCOVERY|OK"), sender);
    } else if (isKeyword(keyword, "SNAPSHOT")) {
        handleDoubleClearCommand(fields, sender);
    } else if (isKeyword(keyword, "REFRESH")) {
        emit refreshRequested();
        replyUdp(QStringLiteral("RDM|REFRESH|OK"), sender);
    } else if (isKeyword(keyword, "GET") || isKeyword(keyword, "SET")) {
        handleGetSetCommand(fields, sender);
    } else {
        replyUdp(QStringLiteral("RDM|ERROR|UNKNOWN_PARAMETER|") + keyword, sender);
    }
}

void RdmTextCommandHandler::handleDoubleClearCommand(const QStringList& fields, const QHostAddress& sender)
{
    if (fields.size() < 3 || !isKeyword(fields.at(2), "DOUBLECLEAR")) {
        replyUdp(QStringLiteral("RDM|SNAPSHOT|PARSE_ERROR"), sender);
        return;
    }
    // Sent by the next snapshot.
    if (fields.size() > 3) {
        emit doubleClearListRequested(fields.at(3).split(QLatin1Char(','), Qt::KeepEmptyParts));
        qDebug().noquote() << QStringLiteral("Doubleclear received for: ") + fields.at(3);
        return;
    }
    emit doubleClearRequested();
    qDebug().noquote() << QStringLiteral("Doubleclear received for all");
    replyUdp(QStringLiteral("RDM|SNAPSHOT|DOUBLECLEAR|OK"), sender);
}

void RdmTextCommandHandler::handleGetSetCommand(const QStringList& fields, const QHostAddress& sender)
{
    const auto parseError = [&] {
        replyUdp(QStringLiteral("RDM|") + fields.at(1) + QStringLiteral("|ERROR|PARSE_ERROR"), sender);
    };
    if (fields.size() < 6)
        return parseError();
    const quint8 commandClass = isKeyword(fields.at(1), "GET") ? Rdm::GetCommand : Rdm::SetCommand;

    bool ok = false;
    const quint16 pid = quint16(fields.at(2).toUInt(&ok, 16));
    if (!ok) {
        replyUdp(QStringLiteral("RDM|ERROR|INVALID_PID"), sender);
        return;
    }
    qDebug().noquote() << QStringLiteral("RDM UDP message PID: 0x%1").arg(pid, 4, 16, QLatin1Char('0'));

    const QString uidField = fields.at(3).toLower();
    // A registered device is named by its whole UID; the registry keys it by the text form.
    bool wholeUid = false;
    const RdmUid named = RdmUid::fromText(uidField, &wholeUid);
    RdmDevice* device = m_deviceData && wholeUid ? m_deviceData->device(named) : nullptr;

    const quint16 subDevice = quint16(fields.at(4).toUInt(&ok, 16));
    if (!ok) {
        replyUdp(QStringLiteral("RDM|ERROR|INVALID_SUBDEV"), sender);
        return;
    }
    // Only checked: a request carries the number its port queue hands out when it leaves.
    fields.at(5).toUInt(&ok, 16);
    if (!ok) {
        replyUdp(QStringLiteral("RDM|ERROR|INVALID_TRANSACTIONID"), sender);
        return;
    }
    if (fields.size() < 7)
        return;
    const QString& data = fields.at(6);
    // Such data does not fit one RDM message; nothing is queued.
    if (data.size() / 2 > MaxDataBytes) {
        replyUdp(QStringLiteral("RDM|ERROR|INVALID_DATA"), sender);
        return;
    }
    if (!m_deviceData)
        return;

    // Requests of text commands wait at most maxWaitingTextCommands per port: a flood of
    // datagrams must not grow the queues without bound.
    struct TextCommandFiling
    {
        RdmDeviceData* registry;
        explicit TextCommandFiling(RdmDeviceData* data) : registry(data)
        {
            registry->setFilingTextCommands(true);
        }
        ~TextCommandFiling() { registry->setFilingTextCommands(false); }
    } filing(m_deviceData);
    const auto queueFull = [this, &sender] {
        qDebug().noquote() << QStringLiteral(
                                  "RDM UDP message refused: %1 requests of text commands wait in its "
                                  "port queue already (the cap)")
                                  .arg(RdmDeviceData::maxWaitingTextCommands);
        replyUdp(QStringLiteral("RDM|ERROR|QUEUE_FULL"), sender);
    };

    if (device) {
        if (!m_deviceData->hasRoomForTextCommand(device))
            return queueFull();
        buildTextCommandRequest(data, device->uidBytes(), device, subDevice, commandClass, pid);
        return;
    }

    const QStringList parts = uidField.split(QLatin1Char(':'));
    const int star = parts.indexOf(QStringLiteral("*"));
    if (star >= 0) {
        // The "*" ends a wildcard: with anything after it ("*:zz") a mistyped UID would reach
        // every device.
        if (star != parts.size() - 1)
            return parseError();
        // A UID has six bytes: a longer prefix matches no device and is refused.
        quint8 prefix[UidBytes];
        bool valid = star <= UidBytes;
        for (int i = 0; valid && i < star; ++i)
            valid = parseUidByte(parts.at(i), &prefix[i]);
        if (!valid) {
            replyUdp(QStringLiteral("RDM|ERROR|WILDC_UID_INVALID_VALUE"), sender);
            return;
        }
        const QList<RdmDevice*> devices = m_deviceData->deviceList();
        bool full = false;
        for (RdmDevice* match : devices) {
            if (!std::equal(prefix, prefix + star, match->uidBytes()))
                continue;
            if (!m_deviceData->hasRoomForTextCommand(match)) {
                full = true;
                continue;
            }
            buildTextCommandRequest(data, match->uidBytes(), match, subDevice, commandClass, pid);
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
        // A broadcast names six bytes: anything after them makes it no UID, and a mistyped UID
        // must not go out to every device.
        if (parts.size() > UidBytes)
            return parseError();
        for (int i = 0; i < UidBytes; ++i) {
            if (!parseUidByte(parts.at(i), &uid[i])) {
                replyUdp(QStringLiteral("RDM|ERROR|BCAST_UID_INVALID_VALUE"), sender);
                return;
            }
        }
    } else {
        // A responder not registered (yet) is still addressed by its own UID on every port; a
        // field that is no UID names nobody, and nothing goes out in its place.
        bool valid = parts.size() == UidBytes;
        for (int i = 0; valid && i < UidBytes; ++i)
            valid = parseUidByte(parts.at(i), &uid[i]);
        if (!valid)
            return parseError();
    }
    if (!m_deviceData->hasRoomForTextCommand(nullptr))
        return queueFull();
    buildTextCommandRequest(data, uid, nullptr, subDevice, commandClass, pid);
}

bool RdmTextCommandHandler::recordTextCommandSet(RdmDevice* device, ushort subDev, ushort pid,
                                                 const QByteArray& data)
{
    // The acknowledgement of these parameters commits the value the SET carried, so the value must
    // be the pending one; parameters the acknowledgement does not commit need nothing.
    RdmSubDevice* sub = device ? device->subDevice(subDev) : nullptr;
    const auto u8 = [&data](int at) { return quint8(data.at(at)); };
    const auto u16 = [&data](int at) { return quint16(quint8(data.at(at)) << 8 | quint8(data.at(at + 1))); };
    const auto u32 = [&data, &u16](int at) { return quint32(u16(at)) << 16 | u16(at + 2); };
    const int size = data.size();
    switch (pid) {
    case Rdm::PidDeviceLabel: {
        if (!sub || size > 32)
            return false;
        // The label ends at its first zero byte, if it has one.
        const int end = data.indexOf('\0');
        sub->setRequestedLabel(QString::fromLatin1(end < 0 ? data : data.left(end)));
        return true;
    }
    case Rdm::PidDmxPersonality:
        if (!sub || size != 1)
            return false;
        sub->setRequestedPersonality(u8(0));
        return true;
    case Rdm::PidDmxStartAddress:
        if (!sub || size != 2)
            return false;
        sub->setRequestedStartAddress(u16(0));
        return true;
    case Rdm::PidDeviceHours:
    case Rdm::PidLampHours:
    case Rdm::PidLampStrikes:
    case Rdm::PidDevicePowerCycles:
    case Rdm::PidDeviceUnitNumber: {
        if (!sub || size != 4)
            return false;
        const quint32 value = u32(0);
        if (pid == Rdm::PidDeviceHours)
            sub->setRequestedDevHours(value);
        else if (pid == Rdm::PidLampHours)
            sub->setRequestedLampHours(value);
        else if (pid == Rdm::PidLampStrikes)
            sub->setRequestedLampStrikes(value);
        else if (pid == Rdm::PidDevicePowerCycles)
            sub->setRequestedPowerCycles(value);
        else
            sub->setRequestedUnitNumber(value);
        return true;
    }
    case Rdm::PidLampState:
    case Rdm::PidLampOnMode:
    case Rdm::PidShippingLock:
    case Rdm::PidIdentifyDevice:
    case Rdm::PidPowerState:
    case Rdm::PidIdentifyMode: {
        if (!sub || size != 1)
            return false;
        const quint8 value = u8(0);
        if (pid == Rdm::PidLampState)
            sub->setRequestedLampState(value);
        else if (pid == Rdm::PidLampOnMode)
            sub->setRequestedLampOnMode(value);
        else if (pid == Rdm::PidShippingLock)
            sub->setRequestedShippingLock(value);
        else if (pid == Rdm::PidIdentifyDevice)
            sub->setRequestedIdentify(value);
        else if (pid == Rdm::PidPowerState)
            sub->setRequestedPowerState(value);
        else
            sub->setRequestedIdentifyMode(value);
        return true;
    }
    case Rdm::PidLockState:
        if (!sub || size != 3)
            return false;
        sub->setRequestedLockState(u8(2));
        return true;
    case Rdm::PidIdentifyTimeout:
        if (!sub || size != 2)
            return false;
        sub->setRequestedIdentifyTimeout(u16(0));
        return true;
    case Rdm::PidMinimumLevel:
        if (!sub || !sub->dimmerInfo() || size != 5)
            return false;
        sub->dimmerInfo()->setRequestedMinLevelIncreasing(u16(0));
        sub->dimmerInfo()->setRequestedMinLevelDecreasing(u16(2));
        sub->dimmerInfo()->setRequestedOnBelowMin(u8(4));
        sub->dimmerInfo()->setMinLevelPending(true);
        return true;
    case Rdm::PidMaximumLevel:
        if (!sub || !sub->dimmerInfo() || size != 2)
            return false;
        sub->dimmerInfo()->setRequestedMaxLevel(u16(0));
        return true;
    case Rdm::PidCurve:
        if (!sub || !sub->dimmerInfo() || size != 1)
            return false;
        sub->dimmerInfo()->setRequestedCurveId(u8(0));
        return true;
    default:
        // The endpoint parameters commit what is pending for the endpoint: a text command is
        // read back instead; every other parameter commits nothing of its own.
        return endpointIdBytes(pid) == 0;
    }
}

void RdmTextCommandHandler::buildTextCommandRequest(const QString& data, const quint8* uid, RdmDevice* device,
                                                    ushort subDev, quint8 commandClass, ushort pid)
{
    QByteArray bytes;
    for (int i = 0; i + 1 < data.size(); i += 2) {
        const QString pair = data.mid(i, 2);
        qDebug() << "RdmControl::buildTextCommandRequest: data byte" << pair;
        bytes.append(char(pair.toUInt(nullptr, 16)));
    }
    qDebug() << "RdmControl::buildTextCommandRequest:"
             << QString::number(commandClass, 16) + ":" + QString::number(pid, 16);
    if (bytes.size() > MaxDataBytes) {
        emit sendRdmErrorMsg(
            QStringLiteral("buildTextCommandRequest: parameter data of %1 bytes does not fit in one request")
                .arg(bytes.size()),
            2);
        return;
    }
    ArtRdm packet = m_requests.buildRequest(device, subDev, Rdm::CommandClass(commandClass), pid, bytes);
    if (device) {
        if (m_filer.fileRequest(device, packet, true, false, RdmRequestOrigin::Asked) &&
            commandClass == Rdm::SetCommand && !recordTextCommandSet(device, subDev, pid, bytes))
            m_requests.fileRequest(device, subDev, Rdm::GetCommand, pid, bytes.left(endpointIdBytes(pid)),
                                   false);
        return;
    }
    std::memcpy(packet.RdmPacket + 2, uid, 6);
    m_filer.fileBroadcast(packet);
}
