/*
 * Holds a second, hand-written copy of the product data and compares ProductTable with it.
 * products() takes one expected row at a time, asks the table's lookup functions about the id and
 * then builds a node through the row's own function, so that table and node class are checked
 * against the same numbers. Two smaller tables cover ids without a product and the model texts of
 * switches. The last test walks the table itself and checks that ids and Art-Net codes are unique
 * and lead back to their rows. A changed product therefore has to be changed here as well.
 */
#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "ProductTable.h"
#include "ZarbDmxNode.h"
#include "ZarbNode.h"

#include <QtTest>
#include <memory>

// Lets QVariant carry the enum, which QTest needs for a data column of this type.
Q_DECLARE_METATYPE(ProductFamily)

// The product table against the maker's product list: one row per product id carrying its name,
// picture, tooltip form, family, node class, DMX ports and TCP channel.
class TestProductTable : public QObject
{
    Q_OBJECT
private slots:
    void products_data();
    void products();
    void idsWithoutProduct_data();
    void idsWithoutProduct();
    void switchModels_data();
    void switchModels();
    void everyIdOnce();
};

namespace {
// Table and Inline choose between two tooltip layouts. Width and Height are also the literal
// attribute names put into the image tag, so their spelling matters.
const QString Table = QStringLiteral("table");
const QString Inline = QStringLiteral("inline");
const QString Width = QStringLiteral("width");
const QString Height = QStringLiteral("height");

// Three digits with leading zeros: 8 gives ZarbTq0100008Node and 35 gives ZarbTq0100035Node.
QString className(int id)
{
    return QStringLiteral("ZarbTq0100%1Node").arg(id, 3, 10, QLatin1Char('0'));
}
} // namespace

// Columns and the values streamed in add() must stay in the same order and of the same types,
// because QTest checks this at run time, not when compiling.
void TestProductTable::products_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("toolTipForm");
    QTest::addColumn<QString>("size");
    QTest::addColumn<ProductFamily>("family");
    QTest::addColumn<QString>("nodeClass");
    QTest::addColumn<int>("ports");
    QTest::addColumn<bool>("tcp");
    // Counted as connected whenever the node exists.
    QTest::addColumn<bool>("alwaysConnected");

    // The row is labelled with id and name, such as "36 Quellon 12", so a failure names its
    // product. The last argument defaults to false, so just the rows that count as connected at
    // once have to spell it out.
    const auto add = [](int id, const char* name, const QString& form, const QString& size,
                        ProductFamily family, const QString& nodeClass, int ports, bool tcp,
                        bool always = false) {
        QTest::addRow("%d %s", id, name)
            << id << QString::fromUtf8(name) << form << size << family << nodeClass << ports << tcp << always;
    };
    const auto dmx = ProductFamily::DmxNode;
    const auto sw = ProductFamily::Switch;
    const auto newer = ProductFamily::NewerNode;
    const auto other = ProductFamily::Other;
    add(1, "Quellon", Inline, Width, other, QStringLiteral("ZarbNode"), 0, false);
    add(8, "Tavrel-DMX8", Table, Width, dmx, className(8), 4, true);
    add(11, "Tavrel-DMX2 Wall", Table, Height, dmx, className(11), 2, true);
    add(14, "Tavrel-DMX8/Wifi", Inline, Width, dmx, className(14), 4, true);
    add(17, "Tavrel-DMX2 Wifi", Table, Width, dmx, className(17), 2, true);
    add(18, "Tavrel-DMX2 Box", Table, Width, dmx, className(18), 2, true);
    add(25, "Tavrel-DMX8/Truss", Inline, Height, dmx, className(25), 4, true);
    // A DMX node by family that has neither ports nor a TCP channel: family does not imply either
    // of them.
    add(27, "OrviWifi", Inline, Height, dmx, className(27), 0, false);
    add(29, "Tavrel-DMX4/Truss MkII", Inline, Height, dmx, className(29), 4, true);
    add(30, "Tavrel-DMX4 MkII", Inline, Width, dmx, className(30), 4, true);
    add(32, "Tavrel-DMX2 MkII", Inline, Width, dmx, className(32), 2, true);
    // The opposite case, a TCP channel without any DMX port.
    add(35, "OrviNet Monitor V2", Inline, Height, other, className(35), 0, true);
    // Switch models differ in id, name and picture but are built by one class, the one named after
    // id 38.
    add(36, "Quellon 12", Inline, Width, sw, className(38), 0, false);
    add(37, "Tavrel-DMX8 MkII", Inline, Width, dmx, className(37), 4, true);
    add(38, "Quellon 14R", Inline, Width, sw, className(38), 0, false);
    add(39, "Ethernet-Kessa2", Inline, Height, dmx, className(39), 2, true);
    add(40, "Tavrel-DMX8/Truss MkII", Inline, Height, dmx, className(40), 4, true);
    add(42, "Ethernet-Kessa4", Inline, Height, dmx, className(42), 4, true);
    add(45, "Tavrel-DMX2/Truss MkII", Inline, Height, dmx, className(45), 2, true);
    add(48, "Quellon 16Xt", Inline, Width, sw, className(38), 0, false);
    add(52, "Quellon 26i", Inline, Width, sw, className(38), 0, false);
    add(56, "Quellon 16RFO", Inline, Width, sw, className(38), 0, false);
    add(58, "Quellon 10", Inline, Width, sw, className(38), 0, false);
    add(60, "Tavrel-DMX2/Wall MkII", Inline, Height, dmx, className(60), 2, true);
    add(69, "OrviNode 1", Inline, Height, newer, className(69), 0, false, true);
    add(70, "OrviNode 2", Inline, Height, newer, className(70), 0, false, true);
    add(71, "OrviNode 4", Inline, Width, newer, className(71), 0, false, true);
    add(72, "OrviNode 12", Inline, Width, newer, className(72), 0, false, true);
    add(73, "OrviNode 12 RJ45", Inline, Width, newer, className(73), 0, false, true);
    // The one newer node that is not counted as connected by merely existing.
    add(74, "OrviCore", Inline, Width, newer, className(74), 0, false, false);
    add(82, "OrviNode 4 DIN", Inline, Width, newer, className(82), 0, false, true);
    add(86, "OrviNode 4 Wall", Inline, Width, newer, className(86), 0, false, true);
    add(99, "OrviNode 8 IP", Inline, Width, newer, className(99), 0, false, true);
}

void TestProductTable::products()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, toolTipForm);
    QFETCH(QString, size);
    QFETCH(ProductFamily, family);
    QFETCH(QString, nodeClass);
    QFETCH(int, ports);
    QFETCH(bool, tcp);
    QFETCH(bool, alwaysConnected);
    const quint16 productId = quint16(id);

    QCOMPARE(ProductTable::name(productId), name);
    // Id 1 has a logo of its own. The others follow the pattern with three digits, so id 36 has
    // the picture :/device_image/0100036.
    const QString picture = id == 1
                                ? QStringLiteral(":/device_image/quellon_logo_color")
                                : QStringLiteral(":/device_image/0100%1").arg(id, 3, 10, QLatin1Char('0'));
    QCOMPARE(ProductTable::imagePath(productId), picture);
    // One side of the picture is fixed and the other is left to scale: 300 for a width, 64 for a
    // height. Id 11, for example, gets a height of 64.
    const QString image =
        QStringLiteral("<img src=\"%1\" %2=\"%3\" />")
            .arg(picture, size, size == Width ? QStringLiteral("300") : QStringLiteral("64"));
    // In the table form picture and name are two cells of one row. In the inline form the name
    // follows the image tag directly, without a space.
    const QString toolTip =
        toolTipForm == Table
            ? QStringLiteral("<table><tr><td>%1</td><td>%2</td></tr></table>").arg(image, name)
            : image + name;
    QCOMPARE(ProductTable::toolTip(productId), toolTip);
    QCOMPARE(ProductTable::family(productId), family);
    // The peer's own lookup has to give the same family as the table.
    QCOMPARE(NetworkPeer::productFamily(productId), family);
    QVERIFY(ProductTable::hasNodeClass(productId));
    QCOMPARE(ProductTable::usesTcp(productId), tcp);
    QCOMPARE(int(ProductTable::dmxPorts(productId)), ports);
    QCOMPARE(ProductTable::alwaysConnected(productId), alwaysConnected);
    QCOMPARE(ProductTable::isMonitor(productId), id == 35);

    // The row's build function makes the named class, which takes its ports and channel from the row.
    NetworkDeviceData registry;
    NetworkDevice device(&registry, QStringLiteral("02:00:00:aa:00:01"));
    const QHostAddress address(QStringLiteral("127.0.0.2"));
    NetworkPeer peer(&device, address);
    const ProductTable::Row* row = ProductTable::find(productId);
    // QVERIFY leaves the function on failure, so the call below never goes through a null row or a
    // null function.
    QVERIFY(row && row->build);
    // Calls the row's function directly and not through NodeFactory, so a row with the wrong
    // function is caught here. The pointer is declared after the peer, its parent, and so deletes
    // the node first.
    std::unique_ptr<ZarbNode> node(row->build(&peer, address, productId, 3));
    QVERIFY(node);
    QCOMPARE(QString::fromLatin1(node->metaObject()->className()), nodeClass);
    QCOMPARE(node->productId(), productId);
    QCOMPARE(node->version(), quint16(3));
    QCOMPARE(node->hasTcp(), tcp);
    const ZarbDmxNode* dmx = node->dmxNode();
    // A node without a DMX part counts as zero ports, matching the 0 in its row.
    QCOMPARE(dmx ? dmx->portCount() : 0, ports);
}

// The family is listed separately because it is known for some ids that have no product: 28, 31
// and 33 are DMX nodes, while their neighbour 34 is not.
void TestProductTable::idsWithoutProduct_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<ProductFamily>("family");
    QTest::newRow("no product") << 0 << ProductFamily::Other;
    QTest::newRow("2") << 2 << ProductFamily::Other;
    // DMX nodes by family that have no class, name or picture.
    QTest::newRow("28") << 28 << ProductFamily::DmxNode;
    QTest::newRow("31") << 31 << ProductFamily::DmxNode;
    QTest::newRow("33") << 33 << ProductFamily::DmxNode;
    QTest::newRow("34") << 34 << ProductFamily::Other;
    QTest::newRow("100") << 100 << ProductFamily::Other;
    QTest::newRow("0x7F10") << 0x7F10 << ProductFamily::Other;
}

void TestProductTable::idsWithoutProduct()
{
    QFETCH(int, id);
    QFETCH(ProductFamily, family);
    const quint16 productId = quint16(id);
    QCOMPARE(ProductTable::family(productId), family);
    // An unknown id must get a plain "no" or an empty text from each of these functions, so
    // callers can ask without looking the id up first.
    QVERIFY(!ProductTable::hasNodeClass(productId));
    QVERIFY(!ProductTable::usesTcp(productId));
    QVERIFY(!ProductTable::named(productId));
    QVERIFY(ProductTable::name(productId).isEmpty());
    QVERIFY(ProductTable::toolTip(productId).isEmpty());
    QVERIFY(!ProductTable::alwaysConnected(productId));
}

// The model text is written without a space, "Quellon12", whereas the product name is "Quellon
// 12". The two are not interchangeable.
void TestProductTable::switchModels_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("id");
    QTest::newRow("Quellon") << "Quellon" << 1;
    QTest::newRow("Quellon10") << "Quellon10" << 58;
    QTest::newRow("Quellon12") << "Quellon12" << 36;
    QTest::newRow("Quellon14R") << "Quellon14R" << 38;
    QTest::newRow("Quellon16Xt") << "Quellon16Xt" << 48;
    QTest::newRow("Quellon16RFO") << "Quellon16RFO" << 56;
    QTest::newRow("Quellon26i") << "Quellon26i" << 52;
    // Exact texts only; anything else is the generic switch.
    QTest::newRow("lower case") << "quellon12" << 1;
    // This is the product name of id 36, and still it must not be recognised as a model.
    QTest::newRow("with a space") << "Quellon 12" << 1;
    QTest::newRow("product name") << "Quellon 14R" << 1;
    QTest::newRow("empty") << "" << 1;
}

void TestProductTable::switchModels()
{
    QFETCH(QString, model);
    QFETCH(int, id);
    QCOMPARE(int(ProductTable::idOfSwitchModel(model)), id);
}

void TestProductTable::everyIdOnce()
{
    QSet<quint16> ids;
    QSet<quint16> oems;
    for (int i = 0; i < ProductTable::count(); ++i) {
        // Kept as a reference because its address is compared below; a copy would have another
        // address and fail.
        const ProductTable::Row& row = ProductTable::at(i);
        QVERIFY2(!ids.contains(row.id), qPrintable(QString::number(row.id)));
        ids << row.id;
        // find() must return this very row. If two rows had the same id, one of them could never
        // be found.
        QCOMPARE(ProductTable::find(row.id), &row);
        // Zero means that the product has no Art-Net code. Such rows are left out here, otherwise
        // the second of them would count as a duplicate.
        if (row.newerNode.artNetOem == 0)
            continue;
        // Only newer nodes answer Art-Net with a code of their own, and each with its own code.
        QCOMPARE(row.family, ProductFamily::NewerNode);
        QVERIFY(!oems.contains(row.newerNode.artNetOem));
        oems << row.newerNode.artNetOem;
        QCOMPARE(ProductTable::idOfArtNetOem(row.newerNode.artNetOem), row.id);
    }
    // As many codes as products_data() lists newer nodes: 69 to 74, 82, 86 and 99. Another product
    // with a code of its own needs a higher number here.
    QCOMPARE(oems.size(), 9);
    // The value for "not found" must not be the id of a real row, or callers could not tell the
    // two apart.
    QVERIFY(!ids.contains(ProductTable::NoProduct));
    // Many rows hold 0 as their code, so a plain search for 0 would stop at the first of them; it
    // has to count as not found.
    QCOMPARE(ProductTable::idOfArtNetOem(0), ProductTable::NoProduct);
}

QTEST_MAIN(TestProductTable)
#include "tst_producttable.moc"
