/*
 * Links a node's socket thread with this object in both directions and checks the firmware upgrade
 * answers that come back, whose outcome goes to the debug log and changes no state.
 */
#include "ZarbDevNode.h"

#include "NodeFrame.h"
#include "ZarbNode.h"
#include "ZarbSocketThread.h"

#include <QDebug>
#include <QtEndian>

ZarbDevNode::ZarbDevNode()
{
    setObjectName(QStringLiteral("ZarbDevNode"));
}

void ZarbDevNode::attachNode(ZarbNode* node)
{
    m_node = node;
    ZarbSocketThread* thread = node ? node->socketThread() : nullptr;
    // The node is stored even when it has no thread; then nothing is connected.
    if (!thread)
        return;
    connect(this, &ZarbDevNode::sendData, thread, &ZarbSocketThread::handleSendData, Qt::QueuedConnection);
    connect(thread, &ZarbSocketThread::DevFirmwareUpgradeReply, this, &ZarbDevNode::handleDevFirmwareUpgrade,
            Qt::QueuedConnection);
}

void ZarbDevNode::handleDevFirmwareUpgrade(const QByteArray& payload, ushort protocolVersion,
                                           ushort firmwareVersion)
{
    if (protocolVersion != NodeFrame::ProtocolVersion || firmwareVersion != 1)
        return;
    if (payload.size() != 2) {
        qDebug().noquote() << QStringLiteral("handleDevFirmwareUpgrade :: Invalid datasize ") +
                                  QString::number(payload.size());
        return;
    }
    // The size check above guarantees the two bytes read here, a big-endian status of which only 0
    // is logged.
    if (qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(payload.constData())) == 0)
        qDebug() << "handleDevFirmwareUpgrade";
}
