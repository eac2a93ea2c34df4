#include "DrovixEngine.h"

#include "OperatorWarning.h"

#include <QDebug>
#include <QSettings>
#include <QUdpSocket>

const char* const DrovixEngine::MulticastGroup = "239.192.243.243";

DrovixEngine::DrovixEngine(const QHostAddress& bindAddress, QWidget* warningParent, QObject* parent)
    : QObject(parent), m_socket(new QUdpSocket)
{
    if (!m_socket->bind(bindAddress, Port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        qDebug() << "DrovixEngine::DrovixEngine: unable to bind to socket at port 19243!";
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
    qDebug().noquote().nospace() << "DrovixEngine::DrovixEngine: interface mac address is "
                                 << m_interface.hardwareAddress();

    const QHostAddress group{QString::fromLatin1(MulticastGroup)};
    // Reports must come in on the interface the operator chose, not wherever the routing table
    // points multicast.
    if (m_interface.isValid()) {
        m_socket->setMulticastInterface(m_interface);
        qDebug().noquote() << "DrovixEngine::DrovixEngine: multicast interface set:"
                           << m_socket->errorString();
        m_joined = m_socket->joinMulticastGroup(group, m_interface);
    } else {
        m_joined = m_socket->joinMulticastGroup(group);
    }
    if (!m_joined) {
        qDebug().noquote() << "DrovixEngine::DrovixEngine: unable to join multicast group " +
                                  QLatin1String(MulticastGroup) + "! Cause: '" + m_socket->errorString() +
                                  "'";
        return;
    }
    qDebug().noquote() << "DrovixEngine::DrovixEngine: joined multicast group " +
                              QLatin1String(MulticastGroup);
}

DrovixEngine::~DrovixEngine()
{
    if (m_joined && isBound()) {
        const QHostAddress group{QString::fromLatin1(MulticastGroup)};
        if (m_interface.isValid())
            m_socket->leaveMulticastGroup(group, m_interface);
        else
            m_socket->leaveMulticastGroup(group);
    }
    delete m_socket;
}

bool DrovixEngine::isBound() const
{
    return m_socket->state() == QAbstractSocket::BoundState;
}
