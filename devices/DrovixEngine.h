#pragma once

#include <QHostAddress>
#include <QNetworkInterface>
#include <QObject>
#include <QString>

class QUdpSocket;
class QWidget;

// Listener for the link reports of the maker's managed switches (multicast 239.192.243.243,
// UDP port 19243). For now it binds and joins the group, reporting a port it cannot bind to the
// operator, but reads nothing, so no link report is emitted yet.
class DrovixEngine : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 Port = 19243;
    static const char* const MulticastGroup;

    DrovixEngine(const QHostAddress& bindAddress, QWidget* warningParent, QObject* parent = nullptr);
    ~DrovixEngine() override;

    bool isBound() const;

signals:
    void receivedDrovixData(QString mac, QHostAddress sender, QString model);

private:
    QUdpSocket* m_socket;
    QNetworkInterface m_interface;
    bool m_joined = false;
};
