#include "OemCodeTable.h"

#include <QHash>

namespace {
// One row with its texts decoded: every new node of a big network asks for them, and a shared
// copy costs no allocation.
struct DecodedRow
{
    OemCodeNames names;
    QString manufacturer;
    QString product;
};

// Built on first use (thread-safe local static) and only read afterwards.
const DecodedRow* findRow(quint16 code)
{
    static const QHash<quint16, DecodedRow> rows = [] {
        QHash<quint16, DecodedRow> hash;
        hash.reserve(OemCodeTableSize);
        for (int i = 0; i < OemCodeTableSize; ++i) {
            const OemCodeRow& row = OemCodeTable[i];
            hash.insert(row.code, {{row.manufacturer, row.product},
                                   QString::fromUtf8(row.manufacturer),
                                   QString::fromUtf8(row.product)});
        }
        return hash;
    }();
    const auto it = rows.constFind(code);
    return it == rows.constEnd() ? nullptr : &*it;
}
} // namespace

std::optional<OemCodeNames> lookupOemCode(quint16 code)
{
    if (const DecodedRow* row = findRow(code))
        return row->names;
    return std::nullopt;
}

bool lookupOemCode(quint16 code, QString& manufacturer, QString& product)
{
    const DecodedRow* row = findRow(code);
    if (!row)
        return false;
    manufacturer = row->manufacturer;
    product = row->product;
    return true;
}
