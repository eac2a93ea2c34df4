/*
 * Tracks one node through its poll replies: each is filed by bind index in a sorted array, and its
 * arrival marks the node as seen and online. checkTimeOut takes the node offline when the last
 * reply is too old, and the next reply brings it back. The getters read the first stored reply,
 * which exists from construction on, as the constructor stores one and none is removed.
 */
#include "ArtNetDeviceData.h"

#include "OemCodeTable.h"

#include <QDomDocument>

#include <algorithm>
#include <chrono>
#include <cstring>

qint64 ArtNetDeviceData::monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

ArtNetDeviceData::ArtNetDeviceData(const ArtPollReply& reply, Clock clock)
    : QObject(nullptr), m_clock(clock ? std::move(clock) : Clock(&ArtNetDeviceData::monotonicMs))
{
    // Reads m_clock, which the initialiser list has already set, and leaves m_replies non-empty as
    // firstReply() requires.
    updatePacket(reply);
    m_changed = true;
    m_timeOut = 4;
}

ArtNetDeviceData::~ArtNetDeviceData() = default;

bool ArtNetDeviceData::updatePacket(const ArtPollReply& reply)
{
    const quint8 bindIndex = reply.BindIndex;
    // Finds the place that keeps the array sorted: with bind indexes 1 and 3 stored, index 2 lands
    // on the entry of 3, is not known, and is inserted before it.
    auto it =
        std::lower_bound(m_replies.begin(), m_replies.end(), bindIndex,
                         [](const ArtPollReply& stored, quint8 index) { return stored.BindIndex < index; });
    const bool known = it != m_replies.end() && it->BindIndex == bindIndex;
    // An identical reply only renews the time stamps and the online state, which spares the OEM
    // lookup.
    if (known && std::memcmp(it, &reply, sizeof(ArtPollReply)) == 0) {
        m_lastSeen = QDateTime::currentDateTimeUtc();
        m_lastSeenMs = m_clock();
        m_seen = true;
        m_online = true;
        return false;
    }
    m_changed = true;
    if (known)
        std::memcpy(it, &reply, sizeof(ArtPollReply));
    else
        m_replies.insert(it, reply);
    // Uses the reply with the lowest bind index, which need not be the one just stored, so this
    // has to follow the insertion.
    lookupOemCode(getOem(), m_oemManufacturer, m_oemProduct);
    m_lastSeen = QDateTime::currentDateTimeUtc();
    m_lastSeenMs = m_clock();
    m_seen = true;
    m_online = true;
    return true;
}

void ArtNetDeviceData::setTimeOut(uint seconds)
{
    m_timeOut = seconds;
}

bool ArtNetDeviceData::checkTimeOut()
{
    // The limit itself still counts as in time: with 4 seconds, 4000 ms passes and 4001 ms does
    // not.
    const qint64 elapsed = m_clock() - m_lastSeenMs;
    // A clock that went backwards (an injected one) counts as no time passed.
    if (elapsed <= qint64(m_timeOut) * 1000) {
        // Leaves m_online as it is, because only a reply may bring a node back online.
        return true;
    }
    m_online = false;
    return false;
}

bool ArtNetDeviceData::checkTimeOut(const QDateTime& now)
{
    Q_UNUSED(now)
    return checkTimeOut();
}

quint8 ArtNetDeviceData::getBindIndex() const
{
    return firstReply().BindIndex;
}

quint16 ArtNetDeviceData::getNumPorts() const
{
    return quint16((firstReply().NumPortsHi << 8) | firstReply().NumPortsLo);
}

quint16 ArtNetDeviceData::getOem() const
{
    return quint16((firstReply().OemHi << 8) | firstReply().Oem);
}

QString ArtNetDeviceData::getShortName() const
{
    const char* name = firstReply().ShortName;
    // A name that fills its field has no terminating zero; the length then stops at the field's
    // size.
    const void* end = std::memchr(name, 0, sizeof(firstReply().ShortName));
    const int length = end ? int(static_cast<const char*>(end) - name) : int(sizeof(firstReply().ShortName));
    return QString::fromLatin1(name, length);
}

quint8 ArtNetDeviceData::getStyle() const
{
    return firstReply().Style;
}

bool ArtNetDeviceData::supportsWebConfig() const
{
    return (firstReply().Status2 & 0x01) != 0;
}

QDomElement ArtNetDeviceData::saveXml(QDomDocument& doc) const
{
    QDomElement element = doc.createElement(QStringLiteral("ArtNetData"));
    element.setAttribute(QStringLiteral("oem"), QString::number(getOem()));
    element.setAttribute(QStringLiteral("online"), m_online ? QStringLiteral("yes") : QStringLiteral("no"));
    return element;
}

QList<ArtPollReply> ArtNetDeviceData::replies() const
{
    QList<ArtPollReply> list;
    list.reserve(m_replies.size());
    for (const ArtPollReply& reply : m_replies)
        list.append(reply);
    return list;
}
