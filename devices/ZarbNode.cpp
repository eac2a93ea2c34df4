/*
 * Keeps the connected state of one network node and hands its traffic to a connection object in a
 * worker thread. Requests leave as queued signals, so the sender does not wait for the socket. The
 * result comes back through setConnected(), which is why that flag sits behind a mutex; the
 * pending flag and the timer have no such lock.
 */
#include "ZarbNode.h"

#include "NodeConnectionThread.h"
#include "ZarbSocketThread.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

std::atomic<int> ZarbNode::s_tcpNodes{0};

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
    if (!m_socketThread)
        return;
    // Pairs with the increment in setUpSocketThread(), so nodes without a TCP channel leave the
    // count alone.
    --s_tcpNodes;
    // The connection is closed and deleted in the worker thread, and this waits for it: once this
    // returns no slot of it runs, so it never reaches this node again.
    ZarbSocketThread* connection = m_socketThread;
    m_socketThread = nullptr;
    QThread* worker = connection->thread();
    // A blocking queued call to the current thread would deadlock, and one to a stopped thread
    // would wait forever, so those cases clean up directly.
    if (worker != QThread::currentThread() && worker && worker->isRunning()) {
        QMetaObject::invokeMethod(
            connection,
            [connection] {
                connection->stop();
                delete connection;
            },
            Qt::BlockingQueuedConnection);
    } else {
        connection->stop();
        delete connection;
    }
}

void ZarbNode::setUpSocketThread()
{
    ++s_tcpNodes;
    // Made without a QObject parent, because moveToThread() refuses objects that have one; hence
    // the explicit delete in the destructor.
    m_socketThread = new ZarbSocketThread(this);
    // Its socket is made when the node is first connected to (ZarbSocketThread::handleConnect).
    m_socketThread->moveToThread(NodeConnectionThread::instance());
    connect(this, &ZarbNode::sendData, m_socketThread, &ZarbSocketThread::handleSendData,
            Qt::QueuedConnection);
    connect(this, &ZarbNode::connectSocket, m_socketThread, &ZarbSocketThread::handleConnect,
            Qt::QueuedConnection);
    connect(this, &ZarbNode::disConnectSocket, m_socketThread, &ZarbSocketThread::handleDisConnect,
            Qt::QueuedConnection);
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
    // The flag may change before the queued frame arrives, so handleSendData() checks it again.
    if (isConnected())
        emit sendData(keepAliveFrame());
}

void ZarbNode::korvaleTimeout()
{
    qDebug() << "Korvale TIMEOUTED \\\\\\\\\\\\\\\\\\\\\\\\\\\\";
    // With TCP the socket's own signals decide the connected flag; without it, this time-out is
    // what marks the node as gone.
    if (m_hasTcp)
        m_connectPending = false;
    else
        setConnected(false);
}
