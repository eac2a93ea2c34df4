#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QStringList>

class UdpMessageTransport;

// The remote-control port: takes "|"-separated text commands on UDP port 51000, hands the
// "RDM", "PROJECT" and "NODE" families to their handlers and answers everything else with an
// error; carries the handlers' replies to port 51001 of the asking host.
class UdpMessageEngine : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 ListenPort = 51000;
    static constexpr quint16 ReplyPort = 51001;
    // Nothing larger fits in one UDP datagram; a bigger pending size is dropped unread.
    static constexpr qint64 MaxDatagramSize = 65535;

    explicit UdpMessageEngine(const QHostAddress& interfaceAddress, QObject* parent = nullptr);
    // Talks through the given transport (the engine takes it over) instead of a QUdpSocket made
    // by the first connectSocket().
    UdpMessageEngine(const QHostAddress& interfaceAddress, UdpMessageTransport* transport,
                     QObject* parent = nullptr);
    ~UdpMessageEngine() override;

    QHostAddress interfaceAddress() const { return m_interfaceAddress; }
    quint16 port() const { return m_port; }

signals:
    void receivedRdmMessage(QStringList fields, QHostAddress sender);
    void receivedProjectMessage(QStringList fields, QHostAddress sender);
    void receivedNodeMessage(QStringList fields, QHostAddress sender);

public slots:
    bool connectSocket(ushort port = ListenPort);
    void disconnectSocket();
    void sendMessage(const QByteArray& data, const QHostAddress& address);

private slots:
    void readPendingDatagrams();

private:
    void dispatch(const QByteArray& datagram, const QHostAddress& sender);

    UdpMessageTransport* m_socket = nullptr;
    QHostAddress m_interfaceAddress;
    quint16 m_port = 0;
};
