/*
 * Answers questions about products from a constant table. name() and toolTip() go through find()
 * and return an empty string when it has no match, whereas imagePath() builds its path without
 * looking at the table and so returns one for any id.
 */
#include "DeviceProductTable.h"

#include <iterator>

namespace {
// Ids have gaps, so a position is not an id: id 8 stands at index 1. at() takes the position,
// find() the id.
const DeviceProductTable::Product products[] = {
    {1, "Quellon", false, false},
    {8, "Tavrel-DMX8", true, false},
    {11, "Tavrel-DMX2 Wall", true, true},
    {14, "Tavrel-DMX8/Wifi", false, false},
    {17, "Tavrel-DMX2 Wifi", true, false},
    {18, "Tavrel-DMX2 Box", true, false},
    {25, "Tavrel-DMX8/Truss", false, true},
    {27, "OrviWifi", false, true},
    {29, "Tavrel-DMX4/Truss MkII", false, true},
    {30, "Tavrel-DMX4 MkII", false, false},
    {32, "Tavrel-DMX2 MkII", false, false},
    {35, "OrviNet Monitor V2", false, true},
    {36, "Quellon 12", false, false},
    {37, "Tavrel-DMX8 MkII", false, false},
    {38, "Quellon 14R", false, false},
    {39, "Ethernet-Kessa2", false, true},
    {40, "Tavrel-DMX8/Truss MkII", false, true},
    {42, "Ethernet-Kessa4", false, true},
    {45, "Tavrel-DMX2/Truss MkII", false, true},
    {48, "Quellon 16Xt", false, false},
    {52, "Quellon 26i", false, false},
    {56, "Quellon 16RFO", false, false},
    {58, "Quellon 10", false, false},
    {60, "Tavrel-DMX2/Wall MkII", false, true},
    {69, "OrviNode 1", false, true},
    {70, "OrviNode 2", false, true},
    {71, "OrviNode 4", false, false},
    {72, "OrviNode 12", false, false},
    {73, "OrviNode 12 RJ45", false, false},
    {74, "OrviCore", false, false},
    {82, "OrviNode 4 DIN", false, false},
    {86, "OrviNode 4 Wall", false, false},
    {99, "OrviNode 8 IP", false, false},
};
} // namespace

const DeviceProductTable::Product* DeviceProductTable::find(quint16 productId)
{
    // A linear search, so the rows need no order; with a duplicate id the first row would win.
    for (const Product& product : products) {
        if (product.id == productId)
            return &product;
    }
    return nullptr;
}

QString DeviceProductTable::name(quint16 productId)
{
    const Product* product = find(productId);
    return product ? QString::fromUtf8(product->name) : QString();
}

QString DeviceProductTable::imagePath(quint16 productId)
{
    if (productId == 1)
        return QStringLiteral(":/device_image/quellon_logo_color");
    // The id is padded to three digits: 37 ends the path in 0100037.
    return QStringLiteral(":/device_image/0100%1").arg(productId, 3, 10, QLatin1Char('0'));
}

QString DeviceProductTable::toolTip(quint16 productId)
{
    const Product* product = find(productId);
    if (!product)
        return QString();
    // Only one dimension is given, so the picture keeps its proportions: id 11 gets height 64, id
    // 8 width 300.
    const QString image =
        QStringLiteral("<img src=\"%1\" %2=\"%3\" />")
            .arg(imagePath(productId), product->byHeight ? QStringLiteral("height") : QStringLiteral("width"),
                 product->byHeight ? QStringLiteral("64") : QStringLiteral("300"));
    const QString name = QString::fromUtf8(product->name);
    if (product->tableForm)
        return QStringLiteral("<table><tr><td>%1</td><td>%2</td></tr></table>").arg(image, name);
    return image + name;
}

int DeviceProductTable::count()
{
    return int(std::size(products));
}

const DeviceProductTable::Product& DeviceProductTable::at(int index)
{
    // The index is not checked and must lie between 0 and count() - 1.
    return products[index];
}
