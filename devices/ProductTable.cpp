/*
 * Holds what the program knows about each product in one constant table and answers questions
 * about it by product id. The lookups go through find, and an id without a row gets a neutral
 * answer such as false, zero or an empty text. Two searches run the other way, from an Art-Net OEM
 * code or a switch's model text to the id. The build column holds a function that creates the node
 * object, and it is null for products that get none. Tooltips combine a row's name, its picture
 * path and its layout choices.
 */
#include "ProductTable.h"

#include "ArtNetProtocol.h"
#include "OrvinetDeviceTreeItem.h"
#include "QuellonRecords.h"
#include "ZarbProductNodes.h"

#include <iterator>

namespace {
// Gives every node class the same plain function signature, so that one table column can hold the
// constructor call of any of them.
template <class Node>
ZarbNode* node(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
               quint16 version)
{
    return new Node(parentItem, address, productId, version);
}

// The switch of unknown model is a bare connection object: no DMX side, no device side.
ZarbNode* plainNode(OrvinetDeviceTreeItem* parentItem, const QHostAddress& address, quint16 productId,
                    quint16 version)
{
    // The TCP choice is read back from the table by id, so the row stays the one place that
    // decides it.
    return new ZarbNode(address, productId, version, ProductTable::usesTcp(productId), parentItem);
}

using F = ProductFamily;
// Short names that keep each table row on one line with its columns aligned.
constexpr auto Inline = ProductTable::ToolTip::Inline;
constexpr auto Table = ProductTable::ToolTip::Table;
constexpr auto W300 = ProductTable::PictureSize::Width300;
constexpr auto H64 = ProductTable::PictureSize::Height64;
constexpr auto Temp3 = QuellonRecords::Temp3;
constexpr auto Fan1 = QuellonRecords::Fan1;
constexpr auto Fan3 = QuellonRecords::Fan3;
constexpr auto Fan4 = QuellonRecords::Fan4;

// Builds a bit mask in which each sensor's number is a bit position: sensors numbered 0 and 2 give
// 1 | 4 = 5. With no arguments the result is 0. A number above 7 would be lost in the cast to
// eight bits.
template <class... Sensors> constexpr quint8 hidden(Sensors... sensors)
{
    return quint8((0u | ... | (1u << sensors)));
}

// A new product is one row here and, when it has a node class of its own, one class in
// ZarbProductNodes.h. The ids 28, 31 and 33 are DMX nodes by family that discovery makes no node for.
// clang-format off
const ProductTable::Row rows[] = {
//   id  family        build                    ports tcp    name                      tooltip size  picture                               newer node: OEM, always   switch: model, hidden sensors, PoE fans
    { 1, F::Other,     plainNode,                   0, false, "Quellon",                Inline, W300, ":/device_image/quellon_logo_color", {},                            {"Quellon", 0, false}},
    { 8, F::DmxNode,   node<ZarbTq0100008Node>,     4, true,  "Tavrel-DMX8",            Table,  W300, nullptr,                             {},                            {}},
    {11, F::DmxNode,   node<ZarbTq0100011Node>,     2, true,  "Tavrel-DMX2 Wall",       Table,  H64,  nullptr,                             {},                            {}},
    {14, F::DmxNode,   node<ZarbTq0100014Node>,     4, true,  "Tavrel-DMX8/Wifi",       Inline, W300, nullptr,                             {},                            {}},
    {17, F::DmxNode,   node<ZarbTq0100017Node>,     2, true,  "Tavrel-DMX2 Wifi",       Table,  W300, nullptr,                             {},                            {}},
    {18, F::DmxNode,   node<ZarbTq0100018Node>,     2, true,  "Tavrel-DMX2 Box",        Table,  W300, nullptr,                             {},                            {}},
    {25, F::DmxNode,   node<ZarbTq0100025Node>,     4, true,  "Tavrel-DMX8/Truss",      Inline, H64,  nullptr,                             {},                            {}},
    {27, F::DmxNode,   node<ZarbTq0100027Node>,     0, false, "OrviWifi",               Inline, H64,  nullptr,                             {},                            {}},
    {28, F::DmxNode,   nullptr,                     0, false, nullptr,                  Inline, W300, nullptr,                             {},                            {}},
    {29, F::DmxNode,   node<ZarbTq0100029Node>,     4, true,  "Tavrel-DMX4/Truss MkII", Inline, H64,  nullptr,                             {},                            {}},
    {30, F::DmxNode,   node<ZarbTq0100030Node>,     4, true,  "Tavrel-DMX4 MkII",       Inline, W300, nullptr,                             {},                            {}},
    {31, F::DmxNode,   nullptr,                     0, false, nullptr,                  Inline, W300, nullptr,                             {},                            {}},
    {32, F::DmxNode,   node<ZarbTq0100032Node>,     2, true,  "Tavrel-DMX2 MkII",       Inline, W300, nullptr,                             {},                            {}},
    {33, F::DmxNode,   nullptr,                     0, false, nullptr,                  Inline, W300, nullptr,                             {},                            {}},
    {35, F::Other,     node<ZarbTq0100035Node>,     0, true,  "OrviNet Monitor V2",     Inline, H64,  nullptr,                             {},                            {}},
    {36, F::Switch,    node<ZarbTq0100038Node>,     0, false, "Quellon 12",             Inline, W300, nullptr,                             {},                            {"Quellon12", hidden(Temp3, Fan3, Fan4), false}},
    {37, F::DmxNode,   node<ZarbTq0100037Node>,     4, true,  "Tavrel-DMX8 MkII",       Inline, W300, nullptr,                             {},                            {}},
    {38, F::Switch,    node<ZarbTq0100038Node>,     0, false, "Quellon 14R",            Inline, W300, nullptr,                             {},                            {"Quellon14R", hidden(Temp3, Fan3, Fan4), false}},
    {39, F::DmxNode,   node<ZarbTq0100039Node>,     2, true,  "Ethernet-Kessa2",        Inline, H64,  nullptr,                             {},                            {}},
    {40, F::DmxNode,   node<ZarbTq0100040Node>,     4, true,  "Tavrel-DMX8/Truss MkII", Inline, H64,  nullptr,                             {},                            {}},
    {42, F::DmxNode,   node<ZarbTq0100042Node>,     4, true,  "Ethernet-Kessa4",        Inline, H64,  nullptr,                             {},                            {}},
    {45, F::DmxNode,   node<ZarbTq0100045Node>,     2, true,  "Tavrel-DMX2/Truss MkII", Inline, H64,  nullptr,                             {},                            {}},
    {48, F::Switch,    node<ZarbTq0100038Node>,     0, false, "Quellon 16Xt",           Inline, W300, nullptr,                             {},                            {"Quellon16Xt", hidden(Temp3, Fan3, Fan4), false}},
    {52, F::Switch,    node<ZarbTq0100038Node>,     0, false, "Quellon 26i",            Inline, W300, nullptr,                             {},                            {"Quellon26i", hidden(Fan3, Fan4), true}},
    {56, F::Switch,    node<ZarbTq0100038Node>,     0, false, "Quellon 16RFO",          Inline, W300, nullptr,                             {},                            {"Quellon16RFO", hidden(Temp3, Fan3, Fan4), false}},
    {58, F::Switch,    node<ZarbTq0100038Node>,     0, false, "Quellon 10",             Inline, W300, nullptr,                             {},                            {"Quellon10", hidden(Temp3, Fan1, Fan3, Fan4), false}},
    {60, F::DmxNode,   node<ZarbTq0100060Node>,     2, true,  "Tavrel-DMX2/Wall MkII",  Inline, H64,  nullptr,                             {},                            {}},
    {69, F::NewerNode, node<ZarbTq0100069Node>,     0, false, "OrviNode 1",             Inline, H64,  nullptr,                             {ArtNet::OemOrviNode1, true},      {}},
    {70, F::NewerNode, node<ZarbTq0100070Node>,     0, false, "OrviNode 2",             Inline, H64,  nullptr,                             {ArtNet::OemOrviNode2, true},      {}},
    {71, F::NewerNode, node<ZarbTq0100071Node>,     0, false, "OrviNode 4",             Inline, W300, nullptr,                             {ArtNet::OemOrviNode4, true},      {}},
    {72, F::NewerNode, node<ZarbTq0100072Node>,     0, false, "OrviNode 12",            Inline, W300, nullptr,                             {ArtNet::OemOrviNode12, true},     {}},
    {73, F::NewerNode, node<ZarbTq0100073Node>,     0, false, "OrviNode 12 RJ45",       Inline, W300, nullptr,                             {ArtNet::OemOrviNode12Rj45, true}, {}},
    {74, F::NewerNode, node<ZarbTq0100074Node>,     0, false, "OrviCore",               Inline, W300, nullptr,                             {ArtNet::OemOrviCore, false},      {}},
    {82, F::NewerNode, node<ZarbTq0100082Node>,     0, false, "OrviNode 4 DIN",         Inline, W300, nullptr,                             {ArtNet::OemOrviNode4Din, true},   {}},
    {86, F::NewerNode, node<ZarbTq0100086Node>,     0, false, "OrviNode 4 Wall",        Inline, W300, nullptr,                             {ArtNet::OemOrviNode4Wall, true},  {}},
    {99, F::NewerNode, node<ZarbTq0100099Node>,     0, false, "OrviNode 8 IP",          Inline, W300, nullptr,                             {ArtNet::OemOrviNode8Ip, true},    {}},
};
// clang-format on
} // namespace

// Searches in table order and returns the first match, so ids must stay unique. The pointer leads
// into the constant table and remains valid while the program runs. Callers have to handle null,
// the answer for an id without a row.
const ProductTable::Row* ProductTable::find(quint16 productId)
{
    for (const Row& row : rows) {
        if (row.id == productId)
            return &row;
    }
    return nullptr;
}

// Together with at() this lets a caller walk the table, and it grows by itself when a row is
// added.
int ProductTable::count()
{
    return int(std::size(rows));
}

// The index is not checked: it must lie from 0 to count() - 1.
const ProductTable::Row& ProductTable::at(int index)
{
    return rows[index];
}

// Other is also the family of listed products such as 1 and 35, so this answer alone does not tell
// whether an id is in the table.
ProductFamily ProductTable::family(quint16 productId)
{
    const Row* row = find(productId);
    return row ? row->family : ProductFamily::Other;
}

// Being listed is not enough: 28, 31 and 33 have a row but no build function and give false. Id 1
// gives true through plainNode.
bool ProductTable::hasNodeClass(quint16 productId)
{
    const Row* row = find(productId);
    return row && row->build;
}

bool ProductTable::usesTcp(quint16 productId)
{
    const Row* row = find(productId);
    // A product for which no node can be built never counts as a TCP product, whatever its tcp
    // column says.
    return row && row->build && row->tcp;
}

// Zero does not mean an unknown product: listed ones such as 27 and the newer nodes carry a zero
// here as well.
quint8 ProductTable::dmxPorts(quint16 productId)
{
    const Row* row = find(productId);
    return row ? row->dmxPorts : 0;
}

// The family does not decide this: 74 is a newer node like 69, yet its row says false.
bool ProductTable::alwaysConnected(quint16 productId)
{
    const Row* row = find(productId);
    return row && row->newerNode.alwaysConnected;
}

// A set bit means that the sensor is not shown, at the position hidden() gave it. The switches
// differ: 52 hides Fan3 and Fan4 but keeps Temp3, while 58 hides Fan1 as well as the other three.
// An unlisted id hides nothing.
quint8 ProductTable::hiddenSensors(quint16 productId)
{
    const Row* row = find(productId);
    return row ? row->switchFacts.hiddenSensors : 0;
}

// Among the switch rows only 52 sets this flag.
bool ProductTable::hasPoeFans(quint16 productId)
{
    const Row* row = find(productId);
    return row && row->switchFacts.poeFans;
}

quint16 ProductTable::idOfArtNetOem(quint16 oem)
{
    // Zero is turned away before the search, since it would otherwise match the first row whose
    // code is zero and name an unrelated product.
    if (oem == 0)
        return NoProduct;
    for (const Row& row : rows) {
        if (row.newerNode.artNetOem == oem)
            return row.id;
    }
    return NoProduct;
}

// Finds the row whose model text equals the given one exactly, case included. These texts differ
// from the display names: id 36 is matched by "Quellon12", not by "Quellon 12". A text that fits
// no row gives GenericSwitch.
quint16 ProductTable::idOfSwitchModel(const QString& model)
{
    for (const Row& row : rows) {
        // The null test comes first because a null pointer makes an empty QLatin1String, and an
        // empty model text would then match the first row without a model.
        if (row.switchFacts.model && model == QLatin1String(row.switchFacts.model))
            return row.id;
    }
    return GenericSwitch;
}

// Narrows find to rows that can be displayed. Ids 28, 31 and 33 have no name and are treated here
// like ids without a row, so name() and toolTip() give empty texts for them.
const ProductTable::Row* ProductTable::named(quint16 productId)
{
    const Row* row = find(productId);
    return row && row->name ? row : nullptr;
}

QString ProductTable::name(quint16 productId)
{
    const Row* row = named(productId);
    return row ? QString::fromUtf8(row->name) : QString();
}

// A picture named in the row wins, as for id 1. Otherwise the path is formed from the id in
// decimal, padded with zeros to three digits: 8 gives ":/device_image/0100008". An id without a
// row gets such a path too, so a result does not prove that the picture exists.
QString ProductTable::imagePath(quint16 productId)
{
    const Row* row = find(productId);
    if (row && row->picture)
        return QString::fromLatin1(row->picture);
    return QStringLiteral(":/device_image/0100%1").arg(productId, 3, 10, QLatin1Char('0'));
}

// Builds rich text from the picture and the name. Id 11 gets its picture at height 64 in a table,
// while id 14 gets width 300 with the name directly after the image.
QString ProductTable::toolTip(quint16 productId)
{
    const Row* row = named(productId);
    if (!row)
        return QString();
    const bool byHeight = row->pictureSize == PictureSize::Height64;
    // Only one dimension is given, which lets the picture keep its proportions. The three values
    // go into a single arg call, so a percent sign inside one of them is not taken for a
    // placeholder.
    const QString image =
        QStringLiteral("<img src=\"%1\" %2=\"%3\" />")
            .arg(imagePath(productId), byHeight ? QStringLiteral("height") : QStringLiteral("width"),
                 byHeight ? QStringLiteral("64") : QStringLiteral("300"));
    const QString name = QString::fromUtf8(row->name);
    // The table puts picture and name into neighbouring cells of one row. The inline form just
    // appends the name to the image tag.
    if (row->toolTip == ToolTip::Table)
        return QStringLiteral("<table><tr><td>%1</td><td>%2</td></tr></table>").arg(image, name);
    return image + name;
}
