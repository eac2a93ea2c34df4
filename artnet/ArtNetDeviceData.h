#pragma once

#include "ArtPollReply.h"

#include <QDateTime>
#include <QDomElement>
#include <QList>
#include <QObject>
#include <QString>
#include <QVarLengthArray>

#include <functional>

class QDomDocument;

// What the program knows of one Art-Net node at one address: its poll replies by bind index,
// when it was last heard, whether it is online, and its OEM manufacturer and product names.
class ArtNetDeviceData : public QObject
{
    Q_OBJECT
public:
    // Milliseconds on a monotonic clock; tests inject their own.
    using Clock = std::function<qint64()>;
    static qint64 monotonicMs();

    explicit ArtNetDeviceData(const ArtPollReply& reply, Clock clock = Clock());
    ~ArtNetDeviceData() override;

    // Time-outs are judged on the monotonic clock only: a wall clock set back or forward must
    // neither keep a silent node online nor take a live one offline. The QDateTime overload is
    // for callers that pass the time of their check; its value is not used.
    bool checkTimeOut();
    bool checkTimeOut(const QDateTime& now);

    bool isOnline() const { return m_online; }
    bool hasBeenSeen() const { return m_seen; }
    bool hasChanged() const { return m_changed; }
    QDateTime lastSeen() const { return m_lastSeen.toLocalTime(); }
    uint timeOut() const { return m_timeOut; }

    // Readers of the first stored reply (the lowest bind index).
    quint8 getBindIndex() const;
    quint16 getNumPorts() const;
    quint16 getOem() const;
    QString getShortName() const;
    quint8 getStyle() const;
    bool supportsWebConfig() const;

    // Every stored reply, in ascending bind index.
    QList<ArtPollReply> replies() const;

    QString oemManufacturer() const { return m_oemManufacturer; }
    QString oemProduct() const { return m_oemProduct; }

    QDomElement saveXml(QDomDocument& doc) const;

public slots:
    // Stores or refreshes the reply of its bind index; true when the stored bytes changed.
    bool updatePacket(const ArtPollReply& reply);
    void setTimeOut(uint seconds);

private:
    const ArtPollReply& firstReply() const { return m_replies.front(); }

    // By ascending bind index. Almost every node answers with one bind index: its reply lives
    // inside the object, and only nodes of several bind indexes take memory of their own.
    QVarLengthArray<ArtPollReply, 1> m_replies;
    // Kept in UTC: the local time costs a look at the time zone on every reply.
    QDateTime m_lastSeen;
    bool m_changed = true;
    bool m_seen = false;
    bool m_online = false;
    quint32 m_timeOut = 4;

public:
    // The device tree reads these two directly for display.
    QString m_oemProduct;
    QString m_oemManufacturer;

private:
    Clock m_clock;
    qint64 m_lastSeenMs = 0;
};
