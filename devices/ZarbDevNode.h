#pragma once

#include <QByteArray>
#include <QObject>

class ZarbNode;

// The device side of a maker's node: answers that concern the device itself (firmware upgrade).
class ZarbDevNode : public QObject
{
    Q_OBJECT
public:
    ZarbDevNode();

    // Stores the node and, when it has a connection, wires the device requests and answers to it.
    void attachNode(ZarbNode* node);
    ZarbNode* node() const { return m_node; }

signals:
    void sendData(QByteArray frame);

public slots:
    void handleDevFirmwareUpgrade(const QByteArray& payload, ushort protocolVersion, ushort firmwareVersion);

private:
    ZarbNode* m_node = nullptr;
};
