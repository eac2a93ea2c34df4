#include "OrvinetEngine.h"

#include <QDebug>
#include <QUdpSocket>

OrvinetEngine::OrvinetEngine(const QHostAddress& host, QObject* parent)
    : QObject(parent), m_host(host), m_socket(new QUdpSocket)
{
}

OrvinetEngine::~OrvinetEngine()
{
    delete m_socket;
}

void OrvinetEngine::setSubnetMask(const QString& mask)
{
    m_subnetMask = QHostAddress(mask);
}

void OrvinetEngine::setBroadcastAddress(const QString& address)
{
    m_broadcastAddress = address.isEmpty() ? QHostAddress(QHostAddress::Broadcast) : QHostAddress(address);
}

void OrvinetEngine::setMacAddress(const QString& mac)
{
    m_macAddress = mac;
}

bool OrvinetEngine::bindLimitedBroadcast()
{
    if (!m_socket->bind(QHostAddress::AnyIPv4, Port,
                        QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        qDebug() << "OrvinetEngine Unable to bind to limited broadcast";
        return false;
    }
    return true;
}

bool OrvinetEngine::isBound() const
{
    return m_socket->state() == QAbstractSocket::BoundState;
}
