#include "DrovixEngine.h"

#include "HttpChallengeProbe.h"
#include "OperatorWarning.h"
#include "UdpMessageSocket.h"

#include <QDebug>
#include <QSettings>
#include <QStringList>
#include <QtEndian>

const char* const DrovixEngine::MulticastGroup = "239.192.243.243";
const char* const DrovixEngine::GenericModel = "Quellon";

namespace {
constexpr quint32 OuterType = 0x24324300;
constexpr quint32 MiddleType = 1;
constexpr quint32 MacType = 0;
constexpr qint64 RecordHeader = 8;
constexpr qint64 MacBytes = 6;

// One type-length-value record at the start of `size` bytes. Its length is checked in 64 bits
// against what is left, so no length (up to 0xFFFFFFFF) can lead past the bytes that hold it.
struct Record
{
    quint32 type = 0;
    const uchar* value = nullptr;
    qint64 length = 0;
};

bool readRecord(const uchar* data, qint64 size, Record* record)
{
    if (size < RecordHeader)
        return false;
    record->type = qFromBigEndian<quint32>(data);
    record->length = qint64(qFromBigEndian<quint32>(data + 4));
    if (record->length > size - RecordHeader)
        return false;
    record->value = data + RecordHeader;
    return true;
}
// The MAC text of a link report: empty when the report names no MAC (flag 0 or all FF); false
// when the datagram is no well-formed report. Only the first record of each level counts.
bool parseLinkReport(const QByteArray& datagram, QString* mac)
{
    Record outer;
    Record middle;
    Record macRecord;
    if (!readRecord(reinterpret_cast<const uchar*>(datagram.constData()), datagram.size(), &outer) ||
        outer.type != OuterType)
        return false;
    if (!readRecord(outer.value, outer.length, &middle) || middle.type != MiddleType)
        return false;
    if (!readRecord(middle.value, middle.length, &macRecord) || macRecord.type != MacType)
        return false;
    // One flag byte, then the six MAC bytes when the flag says a MAC is present.
    if (macRecord.length < 1)
        return false;
    const bool present = macRecord.value[0] != 0;
    if (present && macRecord.length < 1 + MacBytes)
        return false;
    mac->clear();
    if (!present)
        return true;
    const uchar* bytes = macRecord.value + 1;
    bool allOnes = true;
    QStringList parts;
    for (qint64 i = 0; i < MacBytes; ++i) {
        allOnes = allOnes && bytes[i] == 0xFF;
        parts << QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0'));
    }
    if (!allOnes)
        *mac = parts.join(QLatin1Char(':'));
    return true;
}

} // namespace

DrovixEngine::DrovixEngine(const QHostAddress& bindAddress, QWidget* warningParent, QObject* parent)
    : DrovixEngine(bindAddress, new UdpMessageSocket, warningParent, parent)
{
}

DrovixEngine::DrovixEngine(const QHostAddress& bindAddress, UdpMessageTransport* transport,
                           QWidget* warningParent, QObject* parent)
    : QObject(parent), m_socket(transport)
{
    m_clock.start();
    m_socket->setParent(nullptr);
    m_bound =
        m_socket->bind(bindAddress, Port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    if (!m_bound) {
        qDebug() << "unable to bind to socket at port 19243!";
        OperatorWarning::show(
            warningParent, tr("DrovixEngine protocol"),
            tr("The DrovixEngine was not able to bind to port %1.\nPlease check any other "
               "applications having this port in use,\nor it might be blocked by a firewall.")
                .arg(Port));
        return;
    }

    QSettings settings;
    const QString interfaceName = settings.value(QStringLiteral("Network/interface")).toString();
    m_interface = QNetworkInterface::interfaceFromName(interfaceName);
    qDebug().noquote().nospace() << "interface mac address is " << m_interface.hardwareAddress();

    const QHostAddress group{QString::fromLatin1(MulticastGroup)};
    // Reports must come in on the interface the operator chose, not wherever the routing table
    // points multicast; an invalid interface joins on the default one.
    if (m_interface.isValid()) {
        m_socket->setMulticastInterface(m_interface);
        // The call reports no failure of its own: the socket's error text would be that of an
        // earlier call (or "Unknown error"), so only the interface is named.
        qDebug().noquote() << "multicast interface set:" << m_interface.name();
    }
    m_joined = m_socket->joinMulticastGroup(group, m_interface);
    if (!m_joined) {
        qDebug().noquote() << "unable to join multicast group " + QLatin1String(MulticastGroup) +
                                  "! Cause: '" + m_socket->errorString() + "'";
        return;
    }
    qDebug().noquote() << "joined multicast group " + QLatin1String(MulticastGroup);

    connect(m_socket, &UdpMessageTransport::readyRead, this, &DrovixEngine::readPendingDatagrams);
}

DrovixEngine::~DrovixEngine()
{
    for (HttpChallengeProbe* probe : qAsConst(m_pending))
        probe->disconnect(this);
    if (m_joined && m_bound)
        m_socket->leaveMulticastGroup(QHostAddress(QString::fromLatin1(MulticastGroup)), m_interface);
    delete m_socket;
}

void DrovixEngine::readPendingDatagrams()
{
    QByteArray datagram;
    QHostAddress sender;
    UdpMessageTransport::Take taken;
    while ((taken = m_socket->takeDatagram(&datagram, &sender, MaxDatagramSize)) !=
           UdpMessageTransport::Take::Stop) {
        // A runt is taken off the socket and dropped, so the reports behind it are read now.
        if (taken == UdpMessageTransport::Take::Datagram && datagram.size() >= RecordHeader)
            processReport(datagram, sender);
    }
}

void DrovixEngine::processReport(const QByteArray& datagram, const QHostAddress& sender)
{
    QString mac;
    if (!parseLinkReport(datagram, &mac))
        return;
    if (mac.isEmpty()) {
        qDebug() << "Empty mac address received in Drovix packet" << sender;
        return;
    }
    emit receivedDrovixData(mac, sender, QString::fromLatin1(GenericModel));
    if (shouldQuery(mac))
        queryModel(mac, sender);
}

bool DrovixEngine::shouldQuery(const QString& mac)
{
    if (m_pending.contains(mac))
        return false;
    const bool generic = m_isGeneric ? m_isGeneric(mac) : !m_named.contains(mac);
    if (!generic)
        return false;
    const auto last = m_lastQuery.constFind(mac);
    if (last != m_lastQuery.constEnd() && m_clock.elapsed() - *last < ReaskIntervalMs)
        return false;
    if (m_pending.size() >= MaxPendingQueries) {
        // One line per time the cap is reached, not one per report.
        if (!m_capLogged)
            qDebug().noquote() << QStringLiteral(
                                      "model query for %1 deferred: %2 queries under way (the cap)")
                                      .arg(mac)
                                      .arg(MaxPendingQueries);
        m_capLogged = true;
        return false;
    }
    return true;
}

void DrovixEngine::queryModel(const QString& mac, const QHostAddress& sender)
{
    m_queried.insert(mac);
    m_lastQuery.insert(mac, m_clock.elapsed());
    auto* probe = new HttpChallengeProbe(sender, this);
    m_pending.insert(mac, probe);
    // Each probe carries the MAC it asks about, so an answer is always filed under its own switch.
    connect(probe, &HttpChallengeProbe::finished, this,
            [this, probe, mac](const QString& realm, const QString& error) {
                queryFinished(probe, mac, realm, error);
            });
    probe->start();
}

void DrovixEngine::queryFinished(HttpChallengeProbe* probe, const QString& mac, const QString& realm,
                                 const QString& error)
{
    m_pending.remove(mac);
    if (m_pending.size() < MaxPendingQueries)
        m_capLogged = false;
    probe->deleteLater();
    if (!error.isEmpty())
        qDebug().noquote() << "an error occurred: " + error + " (" + probe->host().toString() + ")";
    // The switch's web server names its model as the realm of its challenge. No credentials are
    // given, so the query ends there.
    if (realm.isEmpty())
        return;
    m_named.insert(mac);
    emit receivedDrovixData(mac, probe->host(), realm);
}
