#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QNetworkReply;

// Bounds one reply of a device's web interface: its body may not grow past a cap and the transfer
// must move within a time-out. Past either the reply is aborted; the cause goes to the debug log
// and stays readable on the reply for whoever tells the operator.
class WebReplyLimits : public QObject
{
    Q_OBJECT
public:
    // Pages and lists of a device's web interface are a few kilobytes.
    static constexpr qint64 PageCap = 1024 * 1024;
    // Time the transfer may stand still, in either direction, before it is given up.
    static constexpr int TimeoutMs = 10000;

    // Watches reply (the watcher is its child and goes with it).
    static void guard(QNetworkReply* reply, qint64 cap = PageCap, int timeoutMs = TimeoutMs);
    // Why the limits aborted the reply; empty when they did not.
    static QString abortCause(const QNetworkReply* reply);

private:
    WebReplyLimits(QNetworkReply* reply, qint64 cap, int timeoutMs);
    void checkSize(qint64 received, qint64 total);
    void progressed();
    void timedOut();
    void abortWith(const QString& cause);

    QNetworkReply* m_reply;
    qint64 m_cap;
    QTimer m_timer;
};
