#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

// The one table of preferences page keys: for each key its entry, group,
// default value and, for keys edited with a spin box, the allowed range. The
// pages fill their defaults from it, and the settings service answers from it
// when no preferences dialog is installed. A row with an empty entry is a
// setting no page edits (the update server of the fixture library); the
// settings service answers it from here.
class PreferenceDefaults
{
public:
    struct Row
    {
        QString entry;
        QString group;
        QString key;
        QVariant value;
        bool hasRange = false;
        int minimum = 0;
        int maximum = 0;

        // The type the key is held and stored as (a QMetaType id).
        int type() const { return value.userType(); }
    };

    // Every row, grouped by page, each page's keys in the order it fills them.
    static const QVector<Row>& rows();
    // The row of entry/group/key, or null when the table has none.
    static const Row* find(const QString& entry, const QString& group, const QString& key);
    // The rows of one settings group, in table order; empty for a group no page edits.
    static QVector<const Row*> groupRows(const QString& group);
    // The default of entry/group/key, or an invalid QVariant when the table has no such row.
    static QVariant value(const QString& entry, const QString& group, const QString& key);
};
