#pragma once

#include "QuellonRecords.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class BoundedHttpRequest;
class WebInterfaceSignIn;

// The load monitor's conversation with a switch's web interface: the configuration chain, the counter
// polls every second while the window is shown, and the configuration again after every fifth poll.
// Exactly one request is outstanding at a time; what the replies say is passed on as signals.
class QuellonLoadPoller : public QObject
{
    Q_OBJECT
public:
    enum RequestKind
    {
        None,
        ConfigPorts,
        StatPorts,
        PoeStatus,
        PortLegend,
        Sensors,
        Groups
    };
    Q_ENUM(RequestKind)

    static constexpr int pollInterval = 1000;

    QuellonLoadPoller(const QString& host, int productId, QObject* parent = nullptr);

    WebInterfaceSignIn* signIn() const { return m_signIn; }
    int productId() const { return m_productId; }
    int portCount() const { return m_portCount; }
    int statPollCount() const { return m_statPollCount; }
    RequestKind pendingRequest() const { return m_kind; }
    // Why the last failed request was stopped by its size or time limit; empty for other failures.
    const QString& lastFailure() const { return m_lastFailure; }

    // Whether the window is shown; polls stop while it is not.
    void setShownCheck(std::function<bool()> shown) { m_shown = std::move(shown); }

public slots:
    // The window was shown: read the configuration, then poll.
    void start();
    void refreshStats();
    // Gives the request still out up (it fails as not answered).
    void abortPending();

signals:
    // Every request as it finishes, after the poller has taken its outcome and before its answer
    // is handled: an answer, or the cause of a failure.
    void requestFinished(const BoundedHttpRequest* request);
    // A "/config/ports" reply with another port count: the old tiles go, count new ones come.
    void portCountChanged(int count);
    void linkSpeedRead(int portIndex, const QString& mode);
    void poeFansDetected();
    void legendRead(int portIndex, const QString& legend);
    void sensorRead(QuellonRecords::Sensor sensor, const QString& text);
    void groupRead(int portIndex, const QString& name, const QString& colour);
    void countersRead(int portIndex, quint64 rx, quint64 tx, quint64 dropped, quint64 time);
    // A request failed (network, HTTP or refused sign-in); polling stops until the next start.
    void failed();

private:
    void request(RequestKind kind, const QString& path);
    void requestDone(BoundedHttpRequest* request);
    void requestConfigPorts();
    void requestStatPorts();
    void requestPoeStatus();
    void requestPortLegend();
    void requestSensors();
    void requestGroups();
    void processConfigPorts(const QString& body);
    void processPoeStatus(const QString& body);
    void processConfigPortLegend(const QString& body);
    void processSensors(const QString& body);
    void processGroups(const QString& body);
    void processStatPorts(const QString& body);

    WebInterfaceSignIn* m_signIn;
    int m_productId;
    RequestKind m_kind = None;
    BoundedHttpRequest* m_pending = nullptr;
    bool m_restartPending = false;
    int m_portCount = 0;
    int m_statPollCount = 0;
    QTimer m_pollTimer;
    std::function<bool()> m_shown;
    QString m_lastFailure;
};
