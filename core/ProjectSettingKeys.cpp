/*
 * Answers which type a remembered tool setting is held as, by a linear search through a constant
 * table of group and key patterns. typeOf() hands the group and the key of each row to matches(),
 * and the first row where both fit decides. A pair that fits no row gives QMetaType::UnknownType.
 */
#include "ProjectSettingKeys.h"

#include <QMetaType>

namespace {
struct KeyRow
{
    const char* group;
    const char* key;
    int type;
};

const KeyRow rows[] = {
    {"RdmPatchWidget", "autoIdentify", QMetaType::Bool},
    {"RdmPatchWidget", "autoIncrement", QMetaType::Bool},
    {"RdmPatchWidget", "all", QMetaType::Bool},
    {"RdmPatchWidget", "OverRule", QMetaType::Bool},
    {"RdmPatchWidget", "OverRuleLevel", QMetaType::Int},
    {"RdmPatchWidget", "exclOverRule", QMetaType::Bool},
    {"RdmPatchWidget", "fixtureId", QMetaType::Bool},
    {"RdmPatchWidget", "fixtureIdNo", QMetaType::Int},
    {"RdmPatchWidget", "fixtureIdInc", QMetaType::Bool},
    {"RdmPatchWidget", "fixtureIdIncNo", QMetaType::Int},
    {"RdmRideRoror", "ResetAfterUpgrade", QMetaType::Bool},
    {"Test-Hub210", "testip1", QMetaType::QString},
    {"Test-Hub210", "testip2", QMetaType::QString},
    {"Test-Hub210", "testip3", QMetaType::QString},
    {"Test-Hub210", "testip4", QMetaType::QString},
    {"Test-Hub210", "quick", QMetaType::Bool},
    {"Test-Quellon %1", "dutip", QMetaType::QString},
    {"Test-Quellon %1", "secip", QMetaType::QString},
    {"Test-Quellon %1", "ip%1", QMetaType::QString},
    {"Test-Quellon %1", "TOSIp%1", QMetaType::QString},
    {"RideRoror16", "testip1", QMetaType::QString},
    {"RideRoror16", "testip2", QMetaType::QString},
    {"RideRoror16", "quick", QMetaType::Bool},
    {"RideRoror210", "testip1", QMetaType::QString},
    {"RideRoror210", "testip2", QMetaType::QString},
    {"RideRoror210", "testip3", QMetaType::QString},
    {"RideRoror210", "testip4", QMetaType::QString},
    {"RideRoror210", "quick", QMetaType::Bool},
};

// Whether text is pattern with its one "%1" (if any) standing for one or more decimal digits.
bool matches(const QString& text, const QLatin1String pattern)
{
    const int hole = QString(pattern).indexOf(QLatin1String("%1"));
    if (hole < 0)
        return text == pattern;
    const QString head = QString(pattern).left(hole);
    const QString tail = QString(pattern).mid(hole + 2);
    // The text must be longer than head and tail together, so that at least one digit is left for
    // the hole and the two can't overlap: "ip" is refused for "ip%1".
    if (text.size() <= head.size() + tail.size() || !text.startsWith(head) || !text.endsWith(tail))
        return false;
    const QStringRef number = text.midRef(head.size(), text.size() - head.size() - tail.size());
    for (const QChar c : number) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}
} // namespace

int ProjectSettingKeys::typeOf(const QString& group, const QString& key)
{
    // The numbers in group and key are not compared with each other: "Test-Quellon 1" with "ip7"
    // is found as a text.
    for (const KeyRow& row : rows) {
        if (matches(group, QLatin1String(row.group)) && matches(key, QLatin1String(row.key)))
            return row.type;
    }
    return QMetaType::UnknownType;
}
