#include "DmxViewPreferences.h"

#include "Preferences.h"

#include <QVariant>

QVariant DmxViewPreferences::value(const char* key)
{
    return Preferences::instance()->getPref(QStringLiteral("DmxView"), QStringLiteral("DmxViewPref"),
                                            QString::fromLatin1(key));
}

bool DmxViewPreferences::readBool(const char* key, bool fallback)
{
    const QVariant v = value(key);
    return v.isValid() ? v.toBool() : fallback;
}

int DmxViewPreferences::readInt(const char* key, int fallback, int minimum, int maximum)
{
    const QVariant v = value(key);
    bool ok = false;
    const int number = v.toInt(&ok);
    if (!ok)
        return fallback;
    return qBound(minimum, number, maximum);
}

QColor DmxViewPreferences::readColour(const char* key, const QColor& fallback)
{
    const QVariant v = value(key);
    // A colour stored as its name ("#00ff00") converts; anything unreadable keeps the default.
    const QColor colour = v.value<QColor>();
    return colour.isValid() ? colour : fallback;
}

DmxViewPreferences DmxViewPreferences::read()
{
    const DmxViewPreferences d;
    DmxViewPreferences p;
    p.dockableDmxView = readBool("dockableDmxView", d.dockableDmxView);
    p.showBars = readBool("showBars", d.showBars);
    p.showFunction = readBool("showFunction", d.showFunction);
    p.alignVal = readInt("alignVal", d.alignVal, 1, 512);
    p.offsetVal = readInt("offsetVal", d.offsetVal, 0, 511);
    p.refreshSync = readBool("refreshSync", d.refreshSync);
    p.refreshFps = readInt("refreshFps", d.refreshFps, MinRefreshFps, MaxRefreshFps);
    p.openGL = readBool("openGL", d.openGL);
    p.viewBackground = readColour("viewBackground", d.viewBackground);
    p.flickerBackgroundColor = readColour("flickerBackgroundColor", d.flickerBackgroundColor);
    p.channelTextColor = readColour("channelTextColor", d.channelTextColor);
    p.alternateChannelColor = readColour("alternateChannelColor", d.alternateChannelColor);
    p.unpatchedChannelColor = readColour("unpatchedChannelColor", d.unpatchedChannelColor);
    p.flickerOverColor = readColour("flickerOverColor", d.flickerOverColor);
    p.channelBarColor = readColour("channelBarColor", d.channelBarColor);
    p.flickerBelowColor = readColour("flickerBelowColor", d.flickerBelowColor);
    p.channelModeColor = readColour("channelModeColor", d.channelModeColor);
    p.flickerEqualColor = readColour("flickerEqualColor", d.flickerEqualColor);
    return p;
}
