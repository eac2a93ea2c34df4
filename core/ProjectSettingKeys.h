#pragma once

#include <QString>

// The settings keys a project may carry that no preferences page owns (the remembered state of
// tool windows and production tests), each with the type it is held as. A project brings in a
// key only when a page or this table knows it, or this machine's store holds it already.
class ProjectSettingKeys
{
public:
    // The QMetaType id of group/key, or QMetaType::UnknownType when the table has no such key.
    // "%1" in a group or key of the table stands for a decimal number.
    static int typeOf(const QString& group, const QString& key);
};
