#pragma once

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QString>

class ProfileMapItem;
class QDomDocument;

// One numbered profile map: its items by node address (owned), a picture path and a text.
class ProfileMap
{
public:
    ProfileMap() = default;
    ~ProfileMap();
    ProfileMap(const ProfileMap&) = delete;
    ProfileMap& operator=(const ProfileMap&) = delete;

    const QString& imagePath() const { return m_imagePath; }
    void setImagePath(const QString& path) { m_imagePath = path; }
    const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }

    // Items in the order they were made.
    const QList<ProfileMapItem*>& items() const { return m_items; }
    // The item of an address text, or null. Texts giving one IPv4 address find one item; a
    // text that is no IPv4 address finds only the item of that same text.
    ProfileMapItem* item(const QString& ip) const;
    // The item of an address text, made and filed when there is none.
    ProfileMapItem* addItem(const QString& ip);

    // Takes a "ProfileMap" element: picture path and text replace what the map held; its
    // items update those of the same address or are added (items without "ip" are skipped).
    void readXml(const QDomElement& element);
    QDomElement saveXml(QDomDocument& document, int mapId) const;

private:
    static QString keyOf(const QString& ip);

    QString m_imagePath;
    QString m_text;
    QList<ProfileMapItem*> m_items;
    QHash<QString, ProfileMapItem*> m_index;
};
