#include "OemCodeTable.h"

#include <QHash>
#include <QPair>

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
    // The texts are decoded once, on first use: every new node of a big network asks, and a
    // shared copy costs no allocation.
    static const QHash<quint16, QPair<QString, QString>> texts = [] {
        QHash<quint16, QPair<QString, QString>> hash;
        hash.reserve(OemCodeTableSize);
        for (int i = 0; i < OemCodeTableSize; ++i)
            hash.insert(OemCodeTable[i].code, {QString::fromUtf8(OemCodeTable[i].manufacturer),
                                               QString::fromUtf8(OemCodeTable[i].product)});
        return hash;
    }();
    const auto it = texts.constFind(code);
    if (it == texts.constEnd())
        return false;
    manufacturer = it->first;
    product = it->second;
    return true;
}
