#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

class RdmDevice;
class RdmDeviceData;
class RdmRequestBuilder;
class RdmRequestFiler;

// The "RDM" text commands over UDP: remote tools switch RDM traffic, start discovery, re-read
// every device, arm a double clear and queue any GET or SET. The controller's own actions are
// asked for by signal; requests are built by the request builder and filed through the filer.
class RdmTextCommandHandler : public QObject
{
    Q_OBJECT
public:
    RdmTextCommandHandler(RdmDeviceData* deviceData, RdmRequestBuilder& requests, RdmRequestFiler& filer,
                          QObject* parent = nullptr);

    // The fields of one datagram, split at "|"; the first is "RDM".
    void processUdpRdmMsg(const QStringList& fields, const QHostAddress& sender);
    // "SNAPSHOT|DOUBLECLEAR", optionally with a comma-separated UID list.
    void handleDoubleClearCommand(const QStringList& fields, const QHostAddress& sender);
    // "GET" or "SET", PID, UID, sub-device, transaction number, data.
    void handleGetSetCommand(const QStringList& fields, const QHostAddress& sender);
    // A request of the "RDM" text commands: data as pairs of hexadecimal digits; with a device
    // it goes to the front of its queue, without one to every port queue for the given UID.
    void buildTextCommandRequest(const QString& data, const quint8* uid, RdmDevice* device, ushort subDev,
                                 quint8 commandClass, ushort pid);

signals:
    void sendUdpMessage(QByteArray message, QHostAddress address);
    void sendRdmErrorMsg(QString message, uchar level);
    void rdmTrafficRequested(bool on);
    void discoveryRequested();
    void refreshRequested();
    // For every device, or (uidTexts given) for the listed ones.
    void doubleClearRequested();
    void doubleClearListRequested(const QStringList& uidTexts);

private:
    void replyUdp(const QString& text, const QHostAddress& sender);
    // Makes the parameter data of a SET sent as a text command the pending value that its
    // acknowledgement commits; false when there is no such value to record (unknown sub-device,
    // data of the wrong size, an endpoint parameter): then the parameter is read back instead.
    bool recordTextCommandSet(RdmDevice* device, ushort subDev, ushort pid, const QByteArray& data);

    RdmDeviceData* m_deviceData;
    RdmRequestBuilder& m_requests;
    RdmRequestFiler& m_filer;
};
