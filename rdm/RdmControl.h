#pragma once

#include "ArtRdm.h"
#include "ArtTodData.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class NetworkDeviceData;
class RdmDeviceData;

// The RDM controller: builds, queues, paces and decodes RDM requests carried
// in ArtRdm packets.
class RdmControl : public QObject
{
    Q_OBJECT
public:
    RdmControl(NetworkDeviceData* networkDeviceData, RdmDeviceData* rdmDeviceData, QObject* parent = nullptr);

    void setControllerUid(const uchar* uid);
    const uchar* controllerUid() const { return m_controllerUid; }
    void requestDefaultInfoAll();

public slots:
    void processArtRdm(const ArtRdm& packet, const QHostAddress& sender, ushort senderPort);
    void processArtTodData(const ArtTodData& packet, const QHostAddress& sender, ushort senderPort);
    void processUdpRdmMsg(const QStringList& fields, const QHostAddress& sender);
    void handleSettingsChanged();

signals:
    void sendArtRdm(ArtRdm packet, QHostAddress address);
    void requestArtTod(QList<quint8> universes, uchar net, QHostAddress address);
    void requestForceDiscovery();
    void sendUdpMessage(QByteArray message, QHostAddress address);
    void sendRdmErrorMsg(QString message, uchar level);

private:
    NetworkDeviceData* m_networkDeviceData;
    RdmDeviceData* m_rdmDeviceData;
    uchar m_controllerUid[6] = {0, 0, 0, 0, 0, 0};
};
