#pragma once

#include <QColor>
#include <QVariant>

// The values of the settings group "DmxViewPref" that the universe views use, read through the
// preferences service. A value that is missing or unreadable falls back to the page's default;
// numbers are kept inside the page's ranges (a refresh rate of 0 would make a busy timer).
// Defaults and ranges come from the preferences defaults table.
struct DmxViewPreferences
{
    // Every value at the page's default.
    DmxViewPreferences();

    bool dockableDmxView;
    bool showBars;
    bool showFunction;
    int alignVal;
    int offsetVal;
    bool refreshSync;
    int refreshFps;
    bool openGL;

    QColor viewBackground;
    QColor flickerBackgroundColor;
    QColor channelTextColor;
    QColor alternateChannelColor;
    QColor unpatchedChannelColor;
    QColor flickerOverColor;
    QColor channelBarColor;
    QColor flickerBelowColor;
    QColor channelModeColor;
    QColor flickerEqualColor;

    // Repaint interval of the level views in milliseconds (1000 / refreshFps, integer division).
    int refreshInterval() const { return 1000 / refreshFps; }

    static DmxViewPreferences read();
    // One key, or an invalid value when the store and the page hold none.
    static QVariant value(const char* key);
    // One key read as its type; the page's default when it is missing or unreadable, and an
    // integer bounded to the key's range.
    static bool readBool(const char* key);
    static int readInt(const char* key);
    static QColor readColour(const char* key);
};
