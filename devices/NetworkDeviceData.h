#pragma once

#include <QDomElement>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QDomDocument;
class NetworkPeer;

// Root of the discovered-device tree and registry of the received Art-Net
// universes.
class NetworkDeviceData : public QObject
{
    Q_OBJECT
public:
    explicit NetworkDeviceData(QObject* parent = nullptr);
    ~NetworkDeviceData() override;

    void loadNetworkDeviceData(const QString& directory);
    bool saveNetworkDeviceData(const QString& directory);
    QDomElement toXml(QDomDocument& document);

    int universeCount() const;
    void clearUniverses();
    NetworkPeer* findPeer(const QHostAddress& address) const;

    // The 768 prepared level texts: decimal, two hex digits, percent.
    const QStringList& dmxValueTexts() const { return m_dmxValueTexts; }

public slots:
    void processUdpNodeMsg(const QStringList& fields, const QHostAddress& sender);
    void handleSettingsChanged();
    void highlightDevices(const QList<int>& devices);

signals:
    void sendUdpMessage(QByteArray message, QHostAddress address);
    void requestArtTod(QList<quint8> universes, uchar net, QHostAddress address);
    void artNetUniverseAdded(int row);

private:
    QStringList m_dmxValueTexts;
};
