/*
 * Files the items of a profile map by node address and carries the map to and from XML. The list
 * owns the items and gives the order in which they are saved, while the hash finds an item by the
 * key of its address text. Both hold the same pointers and are filled together in addItem, so an
 * item added to one alone would be lost to lookup or never saved and deleted.
 */
#include "ProfileMap.h"

#include "ProfileMapItem.h"

#include <QDomDocument>
#include <QHostAddress>

ProfileMap::~ProfileMap()
{
    qDeleteAll(m_items);
}

QString ProfileMap::keyOf(const QString& ip)
{
    // An IPv4 text is filed under its 32-bit value; any other text under itself, in a key
    // space of its own, so that it never lands on 0.0.0.0 or on another text's item.
    QHostAddress address;
    if (address.setAddress(ip) && address.protocol() == QAbstractSocket::IPv4Protocol)
        return QStringLiteral("4:") + QString::number(address.toIPv4Address());
    return QStringLiteral("t:") + ip;
}

ProfileMapItem* ProfileMap::item(const QString& ip) const
{
    return m_index.value(keyOf(ip), nullptr);
}

ProfileMapItem* ProfileMap::addItem(const QString& ip)
{
    const QString key = keyOf(ip);
    ProfileMapItem* found = m_index.value(key, nullptr);
    if (!found) {
        found = new ProfileMapItem(ip);
        m_items.append(found);
        m_index.insert(key, found);
    }
    return found;
}

void ProfileMap::readXml(const QDomElement& element)
{
    m_imagePath = element.attribute(QStringLiteral("imagePath"));
    m_text = element.attribute(QStringLiteral("text"));
    for (QDomElement itemElement = element.firstChildElement(QStringLiteral("ProfileMapItem"));
         !itemElement.isNull();
         itemElement = itemElement.nextSiblingElement(QStringLiteral("ProfileMapItem"))) {
        const QString ip = itemElement.attribute(QStringLiteral("ip"));
        if (ip.isEmpty())
            continue;
        // An address that comes twice reads into one item: the later attributes win and the
        // parameter pairs add up.
        addItem(ip)->readXml(itemElement);
    }
}

QDomElement ProfileMap::saveXml(QDomDocument& document, int mapId) const
{
    QDomElement element = document.createElement(QStringLiteral("ProfileMap"));
    element.setAttribute(QStringLiteral("imagePath"), m_imagePath);
    element.setAttribute(QStringLiteral("text"), m_text);
    element.setAttribute(QStringLiteral("mapId"), mapId);
    for (const ProfileMapItem* item : m_items)
        element.appendChild(item->saveXml(document));
    return element;
}
