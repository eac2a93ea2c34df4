/*
 * Combines stored settings with the defaults table. The constructor fills each field from the
 * table alone; read() starts from such an object and replaces the fields one by one through
 * readBool(), readInt() and readColour(). Those three share value() for the stored setting and the
 * table helpers for the fallback, so a key must be spelled the same in the store, the table and
 * both field lists.
 */
#include "DmxViewPreferences.h"

#include "PreferenceDefaults.h"
#include "Preferences.h"

namespace {
const QString entryName = QStringLiteral("DmxView");
const QString groupName = QStringLiteral("DmxViewPref");

const PreferenceDefaults::Row* defaultRow(const char* key)
{
    return PreferenceDefaults::find(entryName, groupName, QString::fromLatin1(key));
}

QVariant defaultValue(const char* key)
{
    const PreferenceDefaults::Row* row = defaultRow(key);
    // A key without a row gives an invalid variant, which the callers convert to false, 0 or an
    // invalid colour.
    return row ? row->value : QVariant();
}
} // namespace

DmxViewPreferences::DmxViewPreferences()
    : dockableDmxView(defaultValue("dockableDmxView").toBool()), showBars(defaultValue("showBars").toBool()),
      showFunction(defaultValue("showFunction").toBool()), alignVal(defaultValue("alignVal").toInt()),
      offsetVal(defaultValue("offsetVal").toInt()), refreshSync(defaultValue("refreshSync").toBool()),
      refreshFps(defaultValue("refreshFps").toInt()), openGL(defaultValue("openGL").toBool()),
      viewBackground(defaultValue("viewBackground").value<QColor>()),
      flickerBackgroundColor(defaultValue("flickerBackgroundColor").value<QColor>()),
      channelTextColor(defaultValue("channelTextColor").value<QColor>()),
      alternateChannelColor(defaultValue("alternateChannelColor").value<QColor>()),
      unpatchedChannelColor(defaultValue("unpatchedChannelColor").value<QColor>()),
      flickerOverColor(defaultValue("flickerOverColor").value<QColor>()),
      channelBarColor(defaultValue("channelBarColor").value<QColor>()),
      flickerBelowColor(defaultValue("flickerBelowColor").value<QColor>()),
      channelModeColor(defaultValue("channelModeColor").value<QColor>()),
      flickerEqualColor(defaultValue("flickerEqualColor").value<QColor>())
{
}

QVariant DmxViewPreferences::value(const char* key)
{
    return Preferences::instance()->getPref(entryName, groupName, QString::fromLatin1(key));
}

bool DmxViewPreferences::readBool(const char* key)
{
    const QVariant v = value(key);
    // Only an invalid variant falls back. Stored text is converted by Qt's rule: empty, "0" and
    // "false" read as false, other text as true.
    return v.isValid() ? v.toBool() : defaultValue(key).toBool();
}

int DmxViewPreferences::readInt(const char* key)
{
    const PreferenceDefaults::Row* row = defaultRow(key);
    bool ok = false;
    // Converting an invalid variant also clears ok, so a missing value and unreadable text take
    // the same fallback.
    const int number = value(key).toInt(&ok);
    if (!ok)
        return row ? row->value.toInt() : 0;
    // With a range of 1 to 50, a stored 200 would become 50. The fallback above is returned
    // without this bound, so a default must itself lie within its range.
    return row && row->hasRange ? qBound(row->minimum, number, row->maximum) : number;
}

QColor DmxViewPreferences::readColour(const char* key)
{
    // A colour stored as its name ("#00ff00") converts; anything unreadable keeps the default.
    const QColor colour = value(key).value<QColor>();
    return colour.isValid() ? colour : defaultValue(key).value<QColor>();
}

DmxViewPreferences DmxViewPreferences::read()
{
    // A field left out below would silently keep its default whatever the store holds, so a new
    // field needs a line here and one in the constructor.
    DmxViewPreferences p;
    p.dockableDmxView = readBool("dockableDmxView");
    p.showBars = readBool("showBars");
    p.showFunction = readBool("showFunction");
    p.alignVal = readInt("alignVal");
    p.offsetVal = readInt("offsetVal");
    p.refreshSync = readBool("refreshSync");
    p.refreshFps = readInt("refreshFps");
    p.openGL = readBool("openGL");
    p.viewBackground = readColour("viewBackground");
    p.flickerBackgroundColor = readColour("flickerBackgroundColor");
    p.channelTextColor = readColour("channelTextColor");
    p.alternateChannelColor = readColour("alternateChannelColor");
    p.unpatchedChannelColor = readColour("unpatchedChannelColor");
    p.flickerOverColor = readColour("flickerOverColor");
    p.channelBarColor = readColour("channelBarColor");
    p.flickerBelowColor = readColour("flickerBelowColor");
    p.channelModeColor = readColour("channelModeColor");
    p.flickerEqualColor = readColour("flickerEqualColor");
    return p;
}
