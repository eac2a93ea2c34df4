#pragma once

#include <QHostAddress>
#include <QNetworkInterface>
#include <QObject>
#include <QSet>
#include <QString>

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkReply;
class QWidget;
class UdpMessageTransport;

// Listener for the link reports of the maker's managed switches (multicast 239.192.243.243,
// UDP port 19243): reports every switch MAC it hears and learns each switch's model name once,
// from the realm of the authentication challenge its web server answers with.
class DrovixEngine : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 Port = 19243;
    static const char* const MulticastGroup;
    // The model of a switch whose web server has not named it yet.
    static const char* const GenericModel;
    // Nothing larger fits in one UDP datagram; a bigger pending size is dropped unread.
    static constexpr qint64 MaxDatagramSize = 65535;

    DrovixEngine(const QHostAddress& bindAddress, QWidget* warningParent, QObject* parent = nullptr);
    // Listens through the given transport (the engine takes it over) instead of a socket of its own.
    DrovixEngine(const QHostAddress& bindAddress, UdpMessageTransport* transport, QWidget* warningParent,
                 QObject* parent = nullptr);
    ~DrovixEngine() override;

    bool isBound() const { return m_bound; }
    bool hasJoined() const { return m_joined; }
    // The MACs whose model has been asked for, one query each per run.
    const QSet<QString>& queriedMacs() const { return m_queried; }

signals:
    void receivedDrovixData(QString mac, QHostAddress sender, QString model);

public slots:
    void readPendingDatagrams();
    void handleAuthenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator);
    void httpFinished(QNetworkReply* reply);

private:
    void processReport(const QByteArray& datagram, const QHostAddress& sender);
    void queryModel(const QString& mac, const QHostAddress& sender);

    UdpMessageTransport* m_socket;
    QNetworkAccessManager* m_http;
    QNetworkInterface m_interface;
    bool m_bound = false;
    bool m_joined = false;
    QSet<QString> m_queried;
};
