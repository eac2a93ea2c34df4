#include "OemCodeTable.h"

#include <QHash>

std::optional<OemCodeNames> lookupOemCode(quint16 code)
{
    // Built on first use (thread-safe local static) and only read afterwards.
    static const QHash<quint16, OemCodeNames> table = [] {
        QHash<quint16, OemCodeNames> hash;
        hash.reserve(OemCodeTableSize);
        for (int i = 0; i < OemCodeTableSize; ++i)
            hash.insert(OemCodeTable[i].code, {OemCodeTable[i].manufacturer, OemCodeTable[i].product});
        return hash;
    }();
    const auto it = table.constFind(code);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

bool lookupOemCode(quint16 code, QString& manufacturer, QString& product)
{
    const std::optional<OemCodeNames> names = lookupOemCode(code);
    if (!names)
        return false;
    manufacturer = QString::fromUtf8(names->manufacturer);
    product = QString::fromUtf8(names->product);
    return true;
}
