#pragma once

#include <QColor>

// The values of the settings group "DmxViewPref" that the universe views use, read through the
// preferences service. A value that is missing or unreadable falls back to the page's default;
// numbers are kept inside the page's ranges (a refresh rate of 0 would make a busy timer).
struct DmxViewPreferences
{
    bool dockableDmxView = false;
    bool showBars = false;
    bool showFunction = false;
    int alignVal = 12;
    int offsetVal = 0;
    bool refreshSync = false;
    int refreshFps = 20;
    bool openGL = false;

    QColor viewBackground{102, 102, 102};
    QColor flickerBackgroundColor{175, 192, 233};
    QColor channelTextColor{255, 255, 255};
    QColor alternateChannelColor{255, 255, 0};
    QColor unpatchedChannelColor{0, 0, 0};
    QColor flickerOverColor{51, 102, 0};
    QColor channelBarColor{255, 165, 0};
    QColor flickerBelowColor{21, 45, 70};
    QColor channelModeColor{255, 0, 0};
    QColor flickerEqualColor{255, 0, 0};

    static constexpr int MinRefreshFps = 5;
    static constexpr int MaxRefreshFps = 40;

    // Repaint interval of the level views in milliseconds (1000 / refreshFps, integer division).
    int refreshInterval() const { return 1000 / refreshFps; }

    static DmxViewPreferences read();
    // One key, or an invalid value when the store and the page hold none.
    static QVariant value(const char* key);
    static bool readBool(const char* key, bool fallback);
    static int readInt(const char* key, int fallback, int minimum, int maximum);
    static QColor readColour(const char* key, const QColor& fallback);
};
