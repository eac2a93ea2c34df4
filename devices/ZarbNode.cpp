#include "ZarbNode.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTimer>

ZarbNode::ZarbNode(const QHostAddress& address, quint16 productId, quint16 version, bool hasTcp,
                   QObject* parent)
    : QObject(parent), m_address(address), m_timer(new QTimer(this)), m_hasTcp(hasTcp), m_version(version),
      m_productId(productId)
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ZarbNode::korvaleTimeout);
}

ZarbNode::~ZarbNode() = default;

bool ZarbNode::isConnected() const
{
    QMutexLocker lock(&m_mutex);
    return m_connected;
}

void ZarbNode::setConnected(bool connected)
{
    QMutexLocker lock(&m_mutex);
    m_connected = connected;
}

void ZarbNode::startConnectTimer(int milliseconds)
{
    m_timer->start(milliseconds);
}

bool ZarbNode::isConnectTimerActive() const
{
    return m_timer->isActive();
}

QByteArray ZarbNode::keepAliveFrame()
{
    // Magic, kind 0x0001, protocol 2, type 0, firmware version 0, no payload.
    static const char frame[KeepAliveFrameSize] = {'O', 'r', 'v', 'i', 'N', 'e', 't', 0, 0,
                                                   1,   0,   2,   0,   0,   0,   0,   0, 0};
    return QByteArray(frame, KeepAliveFrameSize);
}

void ZarbNode::sendKeepAlive()
{
    if (isConnected())
        emit sendData(keepAliveFrame());
}

void ZarbNode::korvaleTimeout()
{
    qDebug() << "Korvale TIMEOUTED \\\\\\\\\\\\\\\\\\\\\\\\\\\\";
    if (m_hasTcp)
        m_connectPending = false;
    else
        setConnected(false);
}
