#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

class HttpChallengeProbe;
class QWidget;
class UdpMessageTransport;

// Listener for the link reports of the maker's managed switches (multicast 239.192.243.243,
// UDP port 19243): reports every switch MAC it hears and learns each switch's model name from the
// realm of the authentication challenge its web server answers with. A switch is asked again while
// it still counts as the generic product, at most once per report period; queries are bounded in
// number, one per MAC, and each reads only a bounded answer head.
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
    // Model queries under way at once; a switch over the cap is asked at a later report.
    static constexpr int MaxPendingQueries = 16;
    // The span one link report keeps a switch alive: no MAC is asked more often.
    static constexpr int ReaskIntervalMs = 3300;
    // Whether the switch of a MAC is still the generic product (worth asking for its model).
    using GenericCheck = std::function<bool(const QString& mac)>;

    DrovixEngine(const QHostAddress& bindAddress, QWidget* warningParent, QObject* parent = nullptr);
    // Listens through the given transport (the engine takes it over) instead of a socket of its own.
    DrovixEngine(const QHostAddress& bindAddress, UdpMessageTransport* transport, QWidget* warningParent,
                 QObject* parent = nullptr);
    ~DrovixEngine() override;

    bool isBound() const { return m_bound; }
    bool hasJoined() const { return m_joined; }
    // The MACs whose model has been asked for.
    const QSet<QString>& queriedMacs() const { return m_queried; }
    int pendingQueries() const { return m_pending.size(); }
    // Replaces the engine's own judgement (no model heard yet for the MAC), for example by the
    // device registry's product of that MAC.
    void setGenericCheck(GenericCheck check) { m_isGeneric = std::move(check); }

signals:
    void receivedDrovixData(QString mac, QHostAddress sender, QString model);

public slots:
    void readPendingDatagrams();

private:
    void processReport(const QByteArray& datagram, const QHostAddress& sender);
    bool shouldQuery(const QString& mac);
    void queryModel(const QString& mac, const QHostAddress& sender);
    void queryFinished(HttpChallengeProbe* probe, const QString& mac, const QString& realm,
                       const QString& error);

    UdpMessageTransport* m_socket;
    QNetworkInterface m_interface;
    bool m_bound = false;
    bool m_joined = false;
    QSet<QString> m_queried;
    // The MACs whose web server named a model.
    QSet<QString> m_named;
    QHash<QString, HttpChallengeProbe*> m_pending;
    // When each MAC was last asked (engine clock, ms).
    QHash<QString, qint64> m_lastQuery;
    QElapsedTimer m_clock;
    GenericCheck m_isGeneric;
    bool m_capLogged = false;
};
