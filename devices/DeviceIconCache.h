#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

// The device tree's status icons, each made once per resource path: the tree asks for them on
// every repaint and every refresh, and a fresh QIcon looks its file type up each time.
inline QIcon cachedDeviceIcon(const QString& path)
{
    static QHash<QString, QIcon> icons;
    auto found = icons.find(path);
    if (found == icons.end())
        found = icons.insert(path, QIcon(path));
    return *found;
}
