#include "ZarbNode.h"

#include "ZarbSocketThread.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

ZarbNode::ZarbNode(const QHostAddress& address, quint16 productId, quint16 version, bool hasTcp,
                   QObject* parent)
    : QObject(parent), m_address(address), m_timer(new QTimer(this)), m_hasTcp(hasTcp), m_version(version),
      m_productId(productId)
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ZarbNode::korvaleTimeout);
    if (m_hasTcp)
        setUpSocketThread();
}

ZarbNode::~ZarbNode()
{
    // The socket and its timer are closed in their own thread as it finishes; the socket object is
    // deleted once, here, after the thread has been joined.
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    }
    delete m_socketThread;
}

void ZarbNode::setUpSocketThread()
{
    m_socketThread = new ZarbSocketThread(this);
    m_thread = new QThread(this);
    m_socketThread->moveToThread(m_thread);
    // The socket is made in the worker thread before its event loop runs, so that a request queued
    // before the thread came up finds it.
    connect(m_thread, &QThread::started, m_socketThread, &ZarbSocketThread::start, Qt::DirectConnection);
    connect(m_thread, &QThread::finished, m_socketThread, &ZarbSocketThread::stop, Qt::DirectConnection);
    connect(this, &ZarbNode::sendData, m_socketThread, &ZarbSocketThread::handleSendData,
            Qt::QueuedConnection);
    connect(this, &ZarbNode::connectSocket, m_socketThread, &ZarbSocketThread::handleConnect,
            Qt::QueuedConnection);
    connect(this, &ZarbNode::disConnectSocket, m_socketThread, &ZarbSocketThread::handleDisConnect,
            Qt::QueuedConnection);
    m_thread->start(QThread::InheritPriority);
}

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
    // Kind 0x0001, type 0, firmware version 0, no payload.
    return ZarbSocketThread::makeFrame(NodeFrame::KeepAliveKind, 0, 0, 0);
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
