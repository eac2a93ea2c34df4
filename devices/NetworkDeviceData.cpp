#include "NetworkDeviceData.h"

#include "XmlFiles.h"

#include <QDomDocument>

NetworkDeviceData::NetworkDeviceData(QObject* parent) : QObject(parent)
{
    m_dmxValueTexts.reserve(768);
    for (int level = 0; level < 256; ++level)
        m_dmxValueTexts << QString::number(level);
    for (int level = 0; level < 256; ++level)
        m_dmxValueTexts << QStringLiteral("%1").arg(level, 2, 16, QLatin1Char('0')).toUpper();
    for (int level = 0; level < 256; ++level)
        m_dmxValueTexts << QStringLiteral("%1%").arg(level * 100 / 255);
}

NetworkDeviceData::~NetworkDeviceData()
{
    clearUniverses();
}

void NetworkDeviceData::loadNetworkDeviceData(const QString& directory)
{
    QDomDocument document;
    XmlFiles::load(directory + QStringLiteral("/networkdata.xml"), QStringLiteral("NetworkData"),
                   "loadNetworkDeviceData", document);
}

bool NetworkDeviceData::saveNetworkDeviceData(const QString& directory)
{
    QDomDocument document;
    QDomElement root = XmlFiles::createRoot(document, QStringLiteral("NetworkData"));
    root.appendChild(document.createElement(QStringLiteral("NetworkDeviceList")));
    return XmlFiles::save(directory + QStringLiteral("/networkdata.xml"), document);
}

QDomElement NetworkDeviceData::toXml(QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("NetworkData"));
    element.appendChild(document.createElement(QStringLiteral("DeviceData")));
    element.appendChild(document.createElement(QStringLiteral("UniverseData")));
    return element;
}

int NetworkDeviceData::universeCount() const
{
    return 0;
}

void NetworkDeviceData::clearUniverses() {}

NetworkPeer* NetworkDeviceData::findPeer(const QHostAddress&) const
{
    return nullptr;
}

void NetworkDeviceData::processUdpNodeMsg(const QStringList&, const QHostAddress&) {}

void NetworkDeviceData::handleSettingsChanged() {}

void NetworkDeviceData::highlightDevices(const QList<int>&) {}
