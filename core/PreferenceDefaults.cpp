/*
 * Answers which settings exist, their default values and, for some numbers, their limits. The rows
 * are built once, on first use, together with a hash from "group/key" to the row's position, and
 * neither changes afterwards. find() goes through the hash and then checks the entry, value()
 * builds on find(), and groupRows() walks the rows in order. Pointers handed out lead into this
 * shared table, so callers must neither delete them nor keep them past the end of the program.
 */
#include "PreferenceDefaults.h"

#include <QColor>
#include <QHash>

namespace {
using Row = PreferenceDefaults::Row;

// The order of the calls here is the order in which rows() and groupRows() return the settings. A
// new setting needs one line here and nothing else in this file, as the index is derived from the
// rows.
QVector<Row> buildRows()
{
    QVector<Row> rows;
    // Leaves the range fields to Row's own defaults. The type of the value passed becomes the type
    // of the default: false is stored as a bool, 0 as an int and a QStringLiteral as a QString, so
    // the literal must have the type that readers of the setting expect.
    auto add = [&rows](const char* entry, const char* group, const char* key, const QVariant& value) {
        rows.append(
            {QString::fromLatin1(entry), QString::fromLatin1(group), QString::fromLatin1(key), value});
    };
    // For whole numbers with limits: the true marks the row as ranged, followed by the smallest
    // and largest value. The limits are only recorded here; nothing in this table clamps a value
    // to them.
    auto addRanged = [&rows](const char* entry, const char* group, const char* key, int value, int minimum,
                             int maximum) {
        rows.append({QString::fromLatin1(entry), QString::fromLatin1(group), QString::fromLatin1(key), value,
                     true, minimum, maximum});
    };

    // Tool windows the main window builds, interface language, display style (0 day, 1 night).
    for (const char* flag : {"widgetArtNetUniv", "widgetArtNetLog", "widgetArtNetStats", "widgetDmxGen",
                             "widgetRdmDev", "widgetLampPatch", "widgetLampLib", "widgetNetworkDev"})
        add("Env", "Environment", flag, true);
    add("Env", "Environment", "language", QStringLiteral("en"));
    add("Env", "Environment", "defaultStyle", 1);

    add("Env", "EnvAuto", "autoLoadProject", false);
    add("Env", "EnvAuto", "autoSaveProject", false);
    add("Env", "EnvAuto", "dontAskToSave", false);

    add("DmxView", "DmxViewPref", "dockableDmxView", false);
    add("DmxView", "DmxViewPref", "showBars", false);
    add("DmxView", "DmxViewPref", "showFunction", false);
    // A DMX512 universe has 512 slots, so an offset counted from 0 ends at 511.
    addRanged("DmxView", "DmxViewPref", "alignVal", 12, 1, 512);
    addRanged("DmxView", "DmxViewPref", "offsetVal", 0, 0, 511);
    // Colours are stored in the QVariant as QColor, not as text, so they are read back with
    // value<QColor>().
    add("DmxView", "DmxViewPref", "viewBackground", QColor(102, 102, 102));
    add("DmxView", "DmxViewPref", "channelTextColor", QColor(255, 255, 255));
    add("DmxView", "DmxViewPref", "alternateChannelColor", QColor(255, 255, 0));
    add("DmxView", "DmxViewPref", "unpatchedChannelColor", QColor(0, 0, 0));
    add("DmxView", "DmxViewPref", "channelBarColor", QColor(255, 165, 0));
    add("DmxView", "DmxViewPref", "channelModeColor", QColor(255, 0, 0));
    add("DmxView", "DmxViewPref", "flickerBackgroundColor", QColor(175, 192, 233));
    add("DmxView", "DmxViewPref", "flickerOverColor", QColor(51, 102, 0));
    add("DmxView", "DmxViewPref", "flickerBelowColor", QColor(21, 45, 70));
    add("DmxView", "DmxViewPref", "flickerEqualColor", QColor(255, 0, 0));
    add("DmxView", "DmxViewPref", "refreshSync", false);
    // The limits of 5 and 40 correspond to 200 ms and 25 ms between refreshes; the default of 20
    // gives 50 ms.
    addRanged("DmxView", "DmxViewPref", "refreshFps", 20, 5, 40);
    add("DmxView", "DmxViewPref", "openGL", false);

    add("Rdm", "RdmGeneralPref", "enableRdmStartup", true);
    add("Rdm", "RdmGeneralPref", "getTod", true);
    add("Rdm", "RdmGeneralPref", "defaultInfo", true);
    add("Rdm", "RdmGeneralPref", "keepAliveModeQueued", true);
    add("Rdm", "RdmGeneralPref", "keepAliveModeStatus", false);
    add("Rdm", "RdmGeneralPref", "ignoreDuid", false);

    // Milliseconds between RDM requests on one outlet; seconds between keep-alive polls.
    add("Rdm", "RdmTimingPref", "keepAlive", true);
    // At the default of 200 ms one outlet gets at most five requests a second; the lower limit of
    // 1 keeps the pause from being 0.
    addRanged("Rdm", "RdmTimingPref", "outletTrafficTime", 200, 1, 1000);
    addRanged("Rdm", "RdmTimingPref", "keepAliveInterval", 2, 1, 10000);

    add("Rdm", "RdmLogPref", "autolog", false);
    add("Rdm", "RdmLogPref", "logInUTC", false);
    add("Rdm", "RdmLogPref", "placeLocation", QStringLiteral("My place"));
    add("Rdm", "RdmLogPref", "storageLocation", QString());
    add("Rdm", "RdmLogPref", "dailyOnlineEmail", false);
    // The time of day is spread over three settings, here 10:00:00. They carry no range, so a page
    // that edits them has to bring its own limits.
    add("Rdm", "RdmLogPref", "dailyOnlineEmailHour", 10);
    add("Rdm", "RdmLogPref", "dailyOnlineEmailMinute", 0);
    add("Rdm", "RdmLogPref", "dailyOnlineEmailSecond", 0);
    add("Rdm", "RdmLogPref", "dailyOnlineEmailToAddress", QStringLiteral("rdm-status@localhost"));
    add("Rdm", "RdmLogPref", "snapshotLog", false);
    addRanged("Rdm", "RdmLogPref", "snapshotLogInterval", 10, 2, 9999);
    add("Rdm", "RdmLogPref", "snapshotLogDev", false);
    add("Rdm", "RdmLogPref", "snapshotLogProj", false);
    add("Rdm", "RdmLogPref", "snapshotReadSensor", false);
    add("Rdm", "RdmLogPref", "logSequenceNo", 0);
    add("Rdm", "RdmLogPref", "doubleClearCheck", false);
    add("Rdm", "RdmLogPref", "doubleClearHour", 12);
    add("Rdm", "RdmLogPref", "doubleClearMinute", 0);
    add("Rdm", "RdmLogPref", "doubleClearSecond", 0);

    // Security 0 is a plain connection, method 0 plain authentication (the mail client's numbering).
    add("Mail", "MailAccountPref", "smtpServer", QStringLiteral("localhost"));
    add("Mail", "MailAccountPref", "smtpPort", 25);
    add("Mail", "MailAccountPref", "security", 0);
    add("Mail", "MailAccountPref", "senderEmail", QStringLiteral("rdmlog@korvale.example"));
    add("Mail", "MailAccountPref", "authReq", false);
    add("Mail", "MailAccountPref", "userName", QString());
    add("Mail", "MailAccountPref", "password", QString());
    add("Mail", "MailAccountPref", "authMethod", 0);

    // The five project texts share one group and start empty; their order here is the order
    // groupRows() gives.
    for (const char* key : {"projectName", "projectCreator", "projectEmail", "projectPhone", "projectNote"})
        add("General", "GeneralProjInfoPref", key, QString());

    // Settings no page edits (entry empty): the settings service answers them.
    add("", "Lamp library", "update_server", QStringLiteral("http://updates.korvale.example/"));
    return rows;
}

// Rows and index belong together: the index holds positions in rows, so rows must not be reordered
// or shortened once the index is built.
struct Table
{
    // Filled by its initialiser before the constructor's body runs, which already reads it.
    QVector<Row> rows = buildRows();
    // "group/key" to the row's index; a group belongs to one entry only.
    QHash<QString, int> index;

    Table()
    {
        // The entry is not part of the key. If two rows had the same group and key, the later one
        // would replace the earlier in the index, and find() could no longer reach the earlier,
        // although rows() would still list both.
        for (int i = 0; i < rows.size(); ++i)
            index.insert(rows.at(i).group + QLatin1Char('/') + rows.at(i).key, i);
    }
};

const Table& table()
{
    // C++ initialises a local static once, even when several threads arrive together; being const,
    // the table can then be read without a lock.
    static const Table instance;
    return instance;
}
} // namespace

const QVector<PreferenceDefaults::Row>& PreferenceDefaults::rows()
{
    return table().rows;
}

const PreferenceDefaults::Row* PreferenceDefaults::find(const QString& entry, const QString& group,
                                                        const QString& key)
{
    const Table& t = table();
    // -1 serves as the miss, since 0 is the position of the first row. "DmxViewPref/alignVal"
    // gives 16: ten rows of "Environment", three of "EnvAuto" and three of "DmxViewPref" stand
    // before it.
    const int i = t.index.value(group + QLatin1Char('/') + key, -1);
    // The group and key alone are not enough: asking for alignVal of "DmxViewPref" under the entry
    // "Rdm" finds position 16 but returns null, because that row belongs to "DmxView".
    if (i < 0 || t.rows.at(i).entry != entry)
        return nullptr;
    return &t.rows.at(i);
}

// Compares the group of every row, without using the index; "EnvAuto" gives its three rows. An
// unknown group gives an empty list.
QVector<const PreferenceDefaults::Row*> PreferenceDefaults::groupRows(const QString& group)
{
    QVector<const Row*> result;
    // Taken by reference, so that the address appended is that of the table's row and not of a
    // copy that ends with the loop.
    for (const Row& row : table().rows)
        if (row.group == group)
            result.append(&row);
    return result;
}

QVariant PreferenceDefaults::value(const QString& entry, const QString& group, const QString& key)
{
    const Row* row = find(entry, group, key);
    // A setting without a row, such as "lastProjectFile" in "EnvAuto", gives an invalid QVariant;
    // isValid() tells that apart from a default that is false or 0.
    return row ? row->value : QVariant();
}
