/*
 * Checks what a user sees of the device registry: names, tool tips, icons, menus, web pages, and
 * the tree with its sorted view. Poll replies and detect records go into NetworkDeviceData,
 * OrvinetDeviceModel turns its items into rows, and a proxy sorts them for the widget. Model
 * testers run alongside and stop the program at the first inconsistent signal. The helper classes
 * for menus, windows and links install themselves when constructed and remove themselves when
 * destroyed, so they must live as long as the test needs them. Day style and palette are shared by
 * the whole program and are restored.
 */
#include "ArtNetDeviceData.h"
#include "ArtNetProtocol.h"
#include "DeviceMenuBox.h"
#include "DeviceMenuPresenter.h"
#include "DeviceSortProxy.h"
#include "DeviceTreeView.h"
#include "DisplayStyle.h"
#include "DmxPort.h"
#include "DockWindow.h"
#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "NodeProtocolSamples.h"
#include "OrvinetDeviceModel.h"
#include "OrvinetDeviceWidget.h"
#include "PeerWindowFactory.h"
#include "ProductTable.h"
#include "ScreenshotSupport.h"
#include "WrappedTextDelegate.h"
#include "ZarbDmxNode.h"
#include "ZarbNode.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDesktopServices>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <cstring>
#include <memory>
#include <utility>

namespace {
const QHostAddress node2("127.0.0.2");
const QHostAddress node3("127.0.0.3");

const QString green = QStringLiteral(":/device_icon/node_green");
const QString blue = QStringLiteral(":/device_icon/node_blue");
const QString orange = QStringLiteral(":/device_icon/node_orange");
const QString red = QStringLiteral(":/device_icon/node_red");

// Taking the array by reference lets the compiler insist on six bytes. The same middle bytes are
// used for replies and detects, so equal last bytes mean the same device in both.
void macOf(quint8 (&mac)[6], quint8 first, quint8 last)
{
    const quint8 bytes[6] = {first, 0x4b, 0x56, 0x00, 0x00, last};
    std::memcpy(mac, bytes, 6);
}

// A poll reply of a device whose MAC ends in `last`; `first` 0x02 makes it one of the maker's.
ArtPollReply reply(quint8 last, quint16 oem = 0x0001, const char* shortName = "Node", quint8 first = 0x02,
                   quint8 status2 = 0)
{
    ArtPollReply r;
    ArtNet::initRecord(r, ArtNet::OpPollReply);
    // The rest of the range is filled with zeros, so an empty name gives a blank field and a long
    // one is cut one byte short of it.
    std::strncpy(r.ShortName, shortName, sizeof(r.ShortName) - 1);
    macOf(r.MAC, first, last);
    r.OemHi = quint8(oem >> 8);
    r.Oem = quint8(oem & 0xff);
    r.Status2 = status2;
    r.BindIndex = 1;
    return r;
}

// Builds a version 4 detect record with the MAC that reply() gives for the same last byte. A test
// can thus let one device speak both protocols. The address is also written into the record, so
// tests that send from node3 pass it here too.
OrvinetDetect detect(quint8 last, quint16 productId, const QHostAddress& address = node2)
{
    quint8 mac[6];
    macOf(mac, 0x02, last);
    return OrvinetRecord::make(0x07, 2, 4, productId, address.toIPv4Address(), mac);
}

// Formats the last byte as two lower-case hex digits: 10 becomes 0a, matching the registry's own
// spelling.
QString macText(quint8 last)
{
    return QStringLiteral("02:4b:56:00:00:%1").arg(last, 2, 16, QLatin1Char('0'));
}

// Time that stands still until a test changes the number through `now`. The registry's clock
// function shares that number, so the change is seen at the next reading.
struct FakeClock
{
    std::shared_ptr<qint64> now = std::make_shared<qint64>(1000000);
    ArtNetDeviceData::Clock clock() const
    {
        auto shared = now;
        return [shared] { return *shared; };
    }
};

// Runs the time-out check immediately and by name. The direct connection ensures that its signals
// have been sent when the call returns.
void silenceTick(NetworkDeviceData& registry)
{
    QVERIFY(QMetaObject::invokeMethod(&registry, "ArtNetTimerTimedOut", Qt::DirectConnection));
}

// Catches what the desktop would open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Redirects http links of the whole program to this object. The handler is called by name,
    // which is why open() has to be a slot.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    // The handler must be taken out before the object dies, or a later link would be sent to a
    // destroyed receiver.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// Records every menu and chooses the entry with the given text.
class RecordingPresenter : public DeviceMenuPresenter
{
public:
    // One presenter is installed at a time, so constructing this one replaces the one before, and
    // its destructor leaves none.
    RecordingPresenter() { install(this); }
    ~RecordingPresenter() override { install(nullptr); }
    void showMenu(const QList<Entry>& entries) override
    {
        QStringList texts;
        for (const Entry& entry : entries) {
            texts << entry.text;
            // Runs the callback at once, as if the user had clicked, and before the menu itself is
            // recorded.
            if (entry.text == choose && entry.callback)
                entry.callback();
        }
        // Keeps the texts in the order they were offered, so tests can check the order of the menu
        // too.
        menus << texts;
    }
    QString choose;
    QList<QStringList> menus;
};

// Stands in for the real windows and, unlike the peers' own bookkeeping, keeps every window it
// made in a list so that tests can compare pointers.
class RecordingWindowFactory : public PeerWindowFactory
{
public:
    RecordingWindowFactory() { install(this); }
    ~RecordingWindowFactory() override
    {
        install(nullptr);
        // Deletes the windows directly; a deletion still scheduled for one of them is dropped with
        // the object. Tests declare the factory before the registry, so the peers are gone by the
        // time this runs.
        qDeleteAll(windows);
    }
    QObject* createWindow(NetworkPeer*, Kind kind) override
    {
        kinds << kind;
        windows << new QObject;
        return windows.last();
    }
    void showWindow(QObject* window) override { shown << window; }
    QList<Kind> kinds;
    QList<QObject*> windows;
    QList<QObject*> shown;
};

// A node-information answer for the DMX side of the node at the address: four ports, the first two
// outputs, the third an input.
void answerNodeInfo(NetworkDeviceData& registry, quint8 lastMacByte, const QHostAddress& address,
                    const QByteArray& shortName)
{
    // Finds the DMX side by MAC and address and hands it the sample answer as if the socket had
    // delivered it. The product filed before must have a DMX side, which the QVERIFY below insists
    // on.
    NetworkDevice* device = registry.findDevice(macText(lastMacByte));
    NetworkPeer* peer = device ? device->peerAt(address) : nullptr;
    QVERIFY(peer && peer->node() && peer->node()->dmxNode());
    const QVector<NodeSamples::PortRecord> ports{
        {0x10 | 0x40, 1, 11, 1}, {0x10 | 0x1, 2, 12, 2}, {0x4, 3, 13, 3}, {0x1 | 0x100, 4, 14, 4}};
    peer->node()->dmxNode()->handleDmxGetNodeInfoReply(NodeSamples::nodeInfo(4, shortName, "Long", ports), 2,
                                                       4);
}

// Precondition: the row belongs to an existing device, as the result of the cast is used directly.
QString iconOf(NetworkDeviceData& registry, int row = 0)
{
    return qobject_cast<NetworkDevice*>(registry.child(row))->statusIconName();
}
// Visits every row of a tree, level by level, with its column-0 index.
template <typename Visit> void walkRows(const QAbstractItemModel& model, Visit visit)
{
    // The invalid index stands for the root, so the walk starts with the top-level rows. Taking
    // from the front and appending at the back gives level order.
    QList<QModelIndex> pending{QModelIndex()};
    while (!pending.isEmpty()) {
        const QModelIndex parent = pending.takeFirst();
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex first = model.index(row, 0, parent);
            visit(first);
            // Queued even if it has no children; its turn then passes without a visit. The model
            // must not change during the walk, since plain indexes are kept in the list.
            pending << first;
        }
    }
}

// The device tree model over a registry, sorted by name as the dock shows it; Qt's model tester
// checks both on every change.
struct SortedTree
{
    // The order of the members matters. The testers take the addresses of model and proxy, so they
    // are constructed after both and destroyed before them.
    explicit SortedTree(NetworkDeviceData* registry) : model(registry)
    {
        // Set once the testers exist, so the proxy tester also follows the reset this causes.
        proxy.setSourceModel(&model);
        // From here on the proxy places new rows by name on arrival.
        proxy.sort(0);
    }
    OrvinetDeviceModel model;
    QSortFilterProxyModel proxy;
    // With the fatal mode a broken rule ends the program at the signal that broke it, not at some
    // later comparison.
    QAbstractItemModelTester modelTester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester proxyTester{&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal};
};
} // namespace

// Each test fills its own registry, so the tests do not depend on each other's devices. The slots
// run in the order listed here, apart from the two QtTest treats specially.
class TestDeviceTree : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void productTable_data();
    void productTable();
    void everyProductHasItsPicture();
    void deviceHeardOnlyThroughArtNet();
    void deviceLoadedFromProjectIsRedUntilItAnswers();
    void statusIcon_data();
    void statusIcon();
    void artNetToolTip_data();
    void artNetToolTip();
    void peerRows();
    void doubleClick_data();
    void doubleClick();
    void contextMenu_data();
    void contextMenu();
    void choosingTwiceRaisesTheSameWindow();
    void realMenuOpensTheWindow();
    void modelTesterStaysSilent();
    void addingAnItemInsertsExactlyItsRow();
    void devicesArrivingTogetherAreInsertedTogetherInABigTree();
    void sortedViewTellsChildrenAsTheSourceDoes();
    void deviceNamesSortAsTheBaseClassSorts_data();
    void deviceNamesSortAsTheBaseClassSorts();
    void portRowsFollowNodeInformation();
    // QtTest calls this by its name after the last test, wherever it is listed.
    void cleanupTestCase();
    void dataChangedRefreshesTheDeviceRow();
    void widgetShowsSortedTreeAndCountsDevices();
    void unknownOemCodeStillNamesTheDevice_data();
    void unknownOemCodeStillNamesTheDevice();
    void macAddressStaysOnOneLine();
    void screenshots();
};

void TestDeviceTree::initTestCase()
{
    // Registers the icons and device pictures by hand. This is needed when a resource file sits in
    // a static library, where the linker may drop its automatic registration.
    Q_INIT_RESOURCE(device_tree);
}

// The picture name is 0100000 plus the product id, so product 36 uses 0100036; product 1 shows a
// logo instead. The rows cover both tool tip layouts, a table and plain inline text, each sized by
// width and by height.
void TestDeviceTree::productTable_data()
{
    QTest::addColumn<int>("productId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("quellon logo") << 1 << "Quellon"
                                  << "<img src=\":/device_image/quellon_logo_color\" width=\"300\" />Quellon";
    QTest::newRow("table form") << 8 << "Tavrel-DMX8"
                                << "<table><tr><td><img src=\":/device_image/0100008\" width=\"300\" /></td>"
                                   "<td>Tavrel-DMX8</td></tr></table>";
    QTest::newRow("table form by height")
        << 11 << "Tavrel-DMX2 Wall"
        << "<table><tr><td><img src=\":/device_image/0100011\" height=\"64\" /></td>"
           "<td>Tavrel-DMX2 Wall</td></tr></table>";
    QTest::newRow("inline form") << 14 << "Tavrel-DMX8/Wifi"
                                 << "<img src=\":/device_image/0100014\" width=\"300\" />Tavrel-DMX8/Wifi";
    QTest::newRow("inline by height")
        << 25 << "Tavrel-DMX8/Truss"
        << "<img src=\":/device_image/0100025\" height=\"64\" />Tavrel-DMX8/Truss";
    QTest::newRow("switch") << 36 << "Quellon 12"
                            << "<img src=\":/device_image/0100036\" width=\"300\" />Quellon 12";
    QTest::newRow("newer node") << 99 << "OrviNode 8 IP"
                                << "<img src=\":/device_image/0100099\" width=\"300\" />OrviNode 8 IP";
}

// The product id outweighs the Art-Net entry: the device has already been heard with an OEM code
// of its own, yet name and tool tip must come from the product table.
void TestDeviceTree::productTable()
{
    QFETCH(int, productId);
    QFETCH(QString, name);
    QFETCH(QString, toolTip);
    NetworkDeviceData registry;
    // Whatever the Art-Net entries say, the product decides.
    registry.processArtPollReply(reply(1, 0x0001), node2, 6454);
    // Same MAC and address as the reply, so this adds the product to the existing device.
    registry.processOrvinetDetect(detect(1, quint16(productId)), node2);
    QCOMPARE(registry.childCount(), 1);
    NetworkDevice* device = registry.devices().first();
    if (device->productId() != productId) // the id has no node class: set it as a node would
        device->setProductId(quint16(productId));
    QCOMPARE(device->data(0, Qt::DisplayRole).toString(), name);
    QCOMPARE(device->data(0, Qt::ToolTipRole).toString(), toolTip);
    // The tool tip belongs to the first column. Other columns and roles give an invalid QVariant,
    // which views take as nothing to show.
    QCOMPARE(device->data(1, Qt::ToolTipRole), QVariant());
    QCOMPARE(device->data(2, Qt::DisplayRole), QVariant());
    QCOMPARE(device->data(0, Qt::EditRole), QVariant());
}

// Goes through the whole product table and loads each picture, so a missing or misspelt resource
// fails here with its path.
void TestDeviceTree::everyProductHasItsPicture()
{
    int named = 0;
    QSet<quint16> ids;
    for (int i = 0; i < ProductTable::count(); ++i) {
        const ProductTable::Row& product = ProductTable::at(i);
        // Rows without a name have no picture to check.
        if (!product.name)
            continue;
        ++named;
        ids << product.id;
        const QString path = ProductTable::imagePath(product.id);
        QVERIFY2(!QImage(path).isNull(), qPrintable(path));
    }
    QCOMPARE(named, 33);
    // A set holds each id once, so the same size as the count above means that no id appears twice
    // among the named rows.
    QCOMPARE(ids.size(), 33);
    QVERIFY(!ProductTable::named(0));
    QVERIFY(ProductTable::toolTip(2).isEmpty());
    // A QIcon made from a missing file is not null by itself. Asking for a pixmap forces the image
    // to be loaded.
    for (const QString& icon : {green, blue, orange, red, QStringLiteral(":/device_icon/check.png")})
        QVERIFY2(!QIcon(icon).pixmap(16).isNull(), qPrintable(icon));
}

// Without a product the device is named after its Art-Net entries, joined by a slash. The entries
// go by OEM code and not by arrival, so 0x0001 comes before 0x0002 although it answered second.
void TestDeviceTree::deviceHeardOnlyThroughArtNet()
{
    NetworkDeviceData registry;
    // Answered in reverse order: the entries are listed by OEM code, the same in every run.
    registry.processArtPollReply(reply(1, 0x0002, "Right"), node2, 6454);
    registry.processArtPollReply(reply(1, 0x0001, "Left"), node2, 6454);
    NetworkDevice* device = registry.devices().first();
    QCOMPARE(device->productId(), quint16(0));
    QCOMPARE(device->data(0, Qt::DisplayRole).toString(), QStringLiteral("Netgate / MAHub"));
    NetworkPeer* peer = device->peers().first();
    QCOMPARE(peer->artNetShortNames(), QStringLiteral("Left / Right"));
    // Code 0 asks for no particular entry and yields the first in order, here 0x0001.
    QCOMPARE(peer->artNetData(0)->getOem(), quint16(0x0001));
    const QString tip = device->data(0, Qt::ToolTipRole).toString();
    // The tool tip lists the entries in the same order as the name.
    QVERIFY(tip.indexOf(QStringLiteral("Netgate")) < tip.indexOf(QStringLiteral("MAHub")));
    // Not one of the maker's nodes: the Info column shows the MAC.
    QCOMPARE(device->data(1, Qt::DisplayRole).toString(), macText(1));
    QCOMPARE(device->statusIconName(), green);
    QVERIFY(!device->data(0, Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(device->data(0, Qt::ToolTipRole).toString().startsWith(QStringLiteral("<table><tr><th")));
}

// A saved project keeps MAC and address but not the Art-Net entries. The loaded device therefore
// has a general name and the red icon until a reply fills in the rest.
void TestDeviceTree::deviceLoadedFromProjectIsRedUntilItAnswers()
{
    QTemporaryDir directory;
    {
        // The inner scope ends the saving registry before the loading one starts, so the file is
        // the only link between them.
        NetworkDeviceData saved;
        saved.processArtPollReply(reply(5), node2, 6454);
        QVERIFY(saved.saveNetworkDeviceData(directory.path()));
    }
    NetworkDeviceData registry;
    registry.loadNetworkDeviceData(directory.path());
    QCOMPARE(registry.childCount(), 1);
    NetworkDevice* device = registry.devices().first();
    QCOMPARE(device->data(0, Qt::DisplayRole).toString(), QStringLiteral("Network device"));
    QCOMPARE(device->data(1, Qt::DisplayRole).toString(), macText(5));
    QCOMPARE(device->statusIconName(), red);
    // Without entries the tool tip is reduced to the heading with the address.
    QCOMPARE(device->data(0, Qt::ToolTipRole).toString(),
             QStringLiteral("<table><tr><th colspan=3 align=\"left\">127.0.0.2</tr></table>"));

    // MAC and address match the loaded device, so the reply goes to it and does not add a row. The
    // device pointer from above stays in use.
    registry.processArtPollReply(reply(5), node2, 6454);
    QCOMPARE(device->data(0, Qt::DisplayRole).toString(), QStringLiteral("Netgate"));
    QCOMPARE(device->statusIconName(), green);
}

// The expected colours combine three facts: whether an Art-Net entry is online, whether there is a
// node and which product it is, and whether that node is connected. Red remains when neither an
// online entry nor a connected node is left.
void TestDeviceTree::statusIcon_data()
{
    QTest::addColumn<bool>("answersArtNet");
    QTest::addColumn<int>("productId");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("icon");
    QTest::newRow("online entry, no node") << true << 0 << false << false << green;
    // The node is not connected here; the online entry together with the node is enough for blue.
    QTest::newRow("online entry with node") << true << 36 << false << false << blue;
    // A connected product 1 shows orange where product 36 shows blue, with no Art-Net entry in
    // either case.
    QTest::newRow("generic switch connected") << false << 1 << true << false << orange;
    QTest::newRow("generic switch idle") << false << 1 << false << false << red;
    QTest::newRow("switch connected") << false << 36 << true << false << blue;
    QTest::newRow("tcp node connected") << false << 8 << true << false << orange;
    QTest::newRow("tcp node idle") << false << 8 << false << false << red;
    QTest::newRow("entry gone silent") << true << 0 << false << true << red;
    // A connected node keeps the device blue even though its entry has timed out.
    QTest::newRow("silent entry, connected node") << true << 36 << true << true << blue;
}

// Builds the state of a row step by step: detect, reply, connection, silence. Product 0 skips the
// detect, so the device then exists through its reply alone.
void TestDeviceTree::statusIcon()
{
    QFETCH(bool, answersArtNet);
    QFETCH(int, productId);
    QFETCH(bool, connected);
    QFETCH(bool, silent);
    QFETCH(QString, icon);
    FakeClock clock;
    NetworkDeviceData registry(nullptr, clock.clock());
    if (productId)
        registry.processOrvinetDetect(detect(1, quint16(productId)), node2);
    if (answersArtNet)
        registry.processArtPollReply(reply(1), node2, 6454);
    // Sets the flag in both directions, so that the row decides and not what the detect left
    // behind.
    if (ZarbNode* node = registry.devices().first()->nodeAt(node2))
        node->setConnected(connected);
    if (silent) {
        *clock.now += 60000;
        // Sixty seconds have passed by the clock, far beyond the time-out of a few seconds, so the
        // entry goes offline in this one check.
        silenceTick(registry);
        // Set again because the silence check may have cleared the flag of the node at the silent
        // address.
        if (ZarbNode* node = registry.devices().first()->nodeAt(node2))
            node->setConnected(connected);
    }
    QCOMPARE(iconOf(registry), icon);
}

// The hint about new firmware depends on two things together, the maker's MAC and the DMX8 code.
// The second and third row each change one of them, and the hint must vanish both times.
void TestDeviceTree::artNetToolTip_data()
{
    QTest::addColumn<quint8>("firstMacByte");
    QTest::addColumn<quint16>("oem");
    QTest::addColumn<bool>("upgrade");
    QTest::newRow("maker's DMX8") << quint8(0x02) << ArtNet::OemOrviNetDmx8 << true;
    QTest::newRow("other MAC") << quint8(0x12) << ArtNet::OemOrviNetDmx8 << false;
    QTest::newRow("other OEM") << quint8(0x02) << quint16(0x0001) << false;
}

// Compares the complete tool tip, so a change of a single tag shows up here.
void TestDeviceTree::artNetToolTip()
{
    QFETCH(quint8, firstMacByte);
    QFETCH(quint16, oem);
    QFETCH(bool, upgrade);
    NetworkDeviceData registry;
    registry.processArtPollReply(reply(7, oem, "Node", firstMacByte), node2, 6454);
    NetworkDevice* device = registry.devices().first();
    // The OEM picture is looked up next to the program and not in the resources. The code is
    // written as four hex digits, so 0x0001 gives 0x0001.png.
    const QString image = QStringLiteral("<tr><td/><td><img src=\"%1/images/artnet_oem/0x%2.png\" /></td>")
                              .arg(QCoreApplication::applicationDirPath())
                              .arg(oem, 4, 16, QLatin1Char('0'));
    // Manufacturer and product texts are taken from the entry itself, which keeps the OEM table's
    // wording out of this test.
    const ArtNetDeviceData* entry = device->artNetData(node2, oem);
    const QString expected =
        QStringLiteral("<table><tr><th colspan=3 align=\"left\">127.0.0.2</tr>") + image +
        QStringLiteral("<td>%1<br />%2</td></tr>").arg(entry->oemManufacturer(), entry->oemProduct()) +
        (upgrade ? QStringLiteral(
                       "<tr><th colspan=3 align=\"left\">Upgrade firmware to use V2 functionality</tr>")
                 : QString()) +
        QStringLiteral("</table>");
    QCOMPARE(device->data(0, Qt::ToolTipRole).toString(), expected);
}

// Checks what an address row shows: address and short names as text, a tick while the node is
// connected, and a child row only for nodes with a DMX side.
void TestDeviceTree::peerRows()
{
    NetworkDeviceData registry;
    // Another monitor keeps a TCP channel but shows no node row.
    registry.processOrvinetDetect(detect(1, 35), node2);
    NetworkPeer* monitor = registry.devices().first()->peers().first();
    // The channel is there, so the missing child row below is due to the product and not to a
    // missing node.
    QVERIFY(monitor->node() && monitor->node()->hasTcp());
    QCOMPARE(monitor->childCount(), 0);
    QCOMPARE(monitor->child(0), nullptr);

    registry.processOrvinetDetect(detect(2, 36), node3);
    registry.processArtPollReply(reply(2, 0x0001, "Core"), node3, 6454);
    NetworkPeer* peer = registry.devices().at(1)->peers().first();
    // A switch has a node as well but no DMX side, so nothing is listed below its address.
    QCOMPARE(peer->childCount(), 0);
    QCOMPARE(peer->data(0, Qt::DisplayRole).toString(), QStringLiteral("127.0.0.3"));
    QCOMPARE(peer->data(1, Qt::DisplayRole).toString(), QStringLiteral("Core"));
    // The tick is asked for three times: before the node connects, while it is connected, and
    // after it has gone. The icon follows the flag at the time of asking and is not remembered.
    QCOMPARE(peer->data(0, Qt::DecorationRole), QVariant());
    peer->node()->setConnected(true);
    QVERIFY(!peer->data(0, Qt::DecorationRole).value<QIcon>().isNull());
    peer->node()->setConnected(false);
    QCOMPARE(peer->data(0, Qt::DecorationRole), QVariant());
    QCOMPARE(peer->data(1, Qt::DecorationRole), QVariant());
}

// An address row opens a page if there is a node at it or if the reply reports a web page in the
// lowest bit of Status2. Depth 1 means the address row, depth 0 the device row.
void TestDeviceTree::doubleClick_data()
{
    QTest::addColumn<int>("productId");
    QTest::addColumn<bool>("answersArtNet");
    QTest::addColumn<quint8>("status2");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("url");
    QTest::newRow("address of a node") << 36 << false << quint8(0) << 1 << "http://127.0.0.2";
    QTest::newRow("address with web page") << 0 << true << quint8(0x01) << 1 << "http://127.0.0.2";
    QTest::newRow("address without web page") << 0 << true << quint8(0) << 1 << "";
    // Both conditions hold here, yet the device row opens nothing: it may have several addresses.
    QTest::newRow("device row") << 36 << true << quint8(0x01) << 0 << "";
}

void TestDeviceTree::doubleClick()
{
    QFETCH(int, productId);
    QFETCH(bool, answersArtNet);
    QFETCH(quint8, status2);
    QFETCH(int, depth);
    QFETCH(QString, url);
    UrlCatcher catcher;
    NetworkDeviceData registry;
    if (productId)
        registry.processOrvinetDetect(detect(1, quint16(productId)), node2);
    if (answersArtNet)
        registry.processArtPollReply(reply(1, 0x0001, "Node", 0x02, status2), node2, 6454);
    // Created after the records are in, so it must pick up devices that existed before it.
    OrvinetDeviceModel model(&registry);
    QModelIndex index = model.index(0, 0);
    if (depth == 1)
        index = model.index(0, 0, index);
    QVERIFY(index.isValid());
    model.doubleClicked(index);
    // An invalid index, as from a click on empty space, is ignored and adds no link.
    model.doubleClicked(QModelIndex());
    QCOMPARE(catcher.urls.size(), url.isEmpty() ? 0 : 1);
    if (!url.isEmpty())
        QCOMPARE(catcher.urls.first(), QUrl(url));
}

// Each text in the list is one menu with its entries joined by a bar. The last row expects an
// empty list: without a connection no menu comes up at all.
void TestDeviceTree::contextMenu_data()
{
    QTest::addColumn<int>("productId");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QStringList>("menus");
    QTest::newRow("switch") << 36 << true << QStringList{"Bandwith monitor|List Profiles"};
    QTest::newRow("DMX node") << 8 << true << QStringList{"List Profiles"};
    QTest::newRow("newer node") << 71 << true << QStringList{"Reset device"};
    QTest::newRow("generic switch") << 1 << true << QStringList{""};
    QTest::newRow("disconnected node") << 71 << false << QStringList{};
}

// Clicks on a device row, on empty space and on an address row in turn. Just the last may bring up
// a menu, so one recorded menu also proves the other two silent.
void TestDeviceTree::contextMenu()
{
    QFETCH(int, productId);
    QFETCH(bool, connected);
    QFETCH(QStringList, menus);
    // Declared first and therefore destroyed last, so it stays installed for the whole test.
    RecordingPresenter presenter;
    NetworkDeviceData registry;
    registry.processOrvinetDetect(detect(1, quint16(productId)), node2);
    registry.devices().first()->nodeAt(node2)->setConnected(connected);
    OrvinetDeviceModel model(&registry);
    model.rightClicked(model.index(0, 0)); // device rows have no menu
    model.rightClicked(QModelIndex());
    model.rightClicked(model.index(0, 0, model.index(0, 0)));
    QStringList shown;
    for (const QStringList& menu : qAsConst(presenter.menus))
        shown << menu.join(QLatin1Char('|'));
    QCOMPARE(shown, menus);
}

// Uses the real route from menu entry to window: the presenter picks an entry by its text, the
// callback asks the peer, and the peer asks the factory once per kind of window.
void TestDeviceTree::choosingTwiceRaisesTheSameWindow()
{
    RecordingPresenter presenter;
    RecordingWindowFactory factory;
    NetworkDeviceData registry;
    registry.processOrvinetDetect(detect(1, 36), node2);
    registry.processOrvinetDetect(detect(2, 71), node3);
    // Both nodes have to be connected, as a disconnected one gives no menu and the choices below
    // would do nothing.
    for (ZarbNode* node : {registry.devices().at(0)->nodeAt(node2), registry.devices().at(1)->nodeAt(node3)})
        node->setConnected(true);
    NetworkPeer* peer = registry.devices().first()->peers().first();

    presenter.choose = QStringLiteral("Bandwith monitor");
    peer->showContextMenu();
    peer->showContextMenu();
    QCOMPARE(factory.kinds, QList<PeerWindowFactory::Kind>{PeerWindowFactory::Kind::QuellonLoadMonitor});
    // Shown twice with the same pointer: the second choice raises the window the first one made.
    QCOMPARE(factory.shown, (QList<QObject*>{factory.windows.first(), factory.windows.first()}));
    QCOMPARE(peer->quellonLoadMonitorWindow(), factory.windows.first());

    presenter.choose = QStringLiteral("List Profiles");
    peer->showContextMenu();
    QCOMPARE(factory.kinds.last(), PeerWindowFactory::Kind::QuellonProfileList);

    presenter.choose = QStringLiteral("Reset device");
    registry.devices().at(1)->peers().first()->showContextMenu();
    QCOMPARE(factory.kinds.last(), PeerWindowFactory::Kind::OrviNodeReset);
    // Four choices, three windows.
    QCOMPARE(factory.kinds.size(), 3);
}

// Runs the real popup menu instead of the recording presenter, from opening it to the window
// behind its first entry.
void TestDeviceTree::realMenuOpensTheWindow()
{
    DeviceMenuBox::install();
    RecordingWindowFactory factory;
    NetworkDeviceData registry;
    registry.processOrvinetDetect(detect(1, 36), node2);
    registry.devices().first()->nodeAt(node2)->setConnected(true);
    NetworkPeer* peer = registry.devices().first()->peers().first();

    QStringList texts;
    // Has to be scheduled before the menu opens, because showContextMenu() does not return until
    // the menu is closed. The timer fires inside the menu's own event loop.
    QTimer::singleShot(0, this, [&texts] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without a popup there is nothing to trigger; the texts stay empty and the comparison
        // below reports it.
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            texts << action->text();
        menu->actions().first()->trigger();
        // Closes the popup so that showContextMenu() can return; a triggered action does not close
        // it by itself.
        menu->close();
    });
    peer->showContextMenu();
    // Undoes the install at the top, since the menu box does not remove itself.
    DeviceMenuPresenter::install(nullptr);
    QCOMPARE(texts, (QStringList{"Bandwith monitor", "List Profiles"}));
    QCOMPARE(factory.kinds, QList<PeerWindowFactory::Kind>{PeerWindowFactory::Kind::QuellonLoadMonitor});
    QCOMPARE(factory.shown, QList<QObject*>{factory.windows.first()});
}

// Puts the model through many kinds of change in a row: new device, second address, new product,
// loaded project, node information and silence. The testers inside SortedTree watch every signal,
// and a closing walk compares positions in both directions.
void TestDeviceTree::modelTesterStaysSilent()
{
    QTemporaryDir directory;
    {
        // Prepares a project with two devices that the live registry does not know, so loading it
        // later has to insert rows.
        NetworkDeviceData saved;
        saved.processArtPollReply(reply(9), node2, 6454);
        saved.processArtPollReply(reply(10), node3, 6454);
        QVERIFY(saved.saveNetworkDeviceData(directory.path()));
    }
    FakeClock clock;
    NetworkDeviceData registry(nullptr, clock.clock());
    // Built over the empty registry, so all rows below arrive as insertions and none through an
    // initial reset.
    SortedTree tree(&registry);
    OrvinetDeviceModel& model = tree.model;
    QSortFilterProxyModel& proxy = tree.proxy;
    QSignalSpy counts(&model, &OrvinetDeviceModel::devCountChanged);

    registry.processArtPollReply(reply(1), node2, 6454);
    registry.processArtPollReply(reply(1, 0x0002), node3, 6454);
    registry.processOrvinetDetect(detect(2, 8, node3), node3);
    // Product 14 takes the place of product 8 at the same address, which swaps the row below it.
    registry.processOrvinetDetect(detect(2, 14, node3), node3);
    registry.processOrvinetDetect(detect(3, 1), node2);
    // The node is connected when it is replaced on the next line, unlike the swap before.
    registry.devices().last()->nodeAt(node2)->setConnected(true);
    registry.processOrvinetDetect(detect(3, 36), node2);
    registry.loadNetworkDeviceData(directory.path());
    // Answers for a device known from the project alone until now.
    registry.processArtPollReply(reply(9), node2, 6454);
    answerNodeInfo(registry, 2, node3, "Fourteen");
    *clock.now += 60000;
    silenceTick(registry);
    // Devices 1, 2 and 3 came live, 9 and 10 from the project. Repeated records added addresses or
    // nodes, not devices.
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(counts.last().first().toInt(), 5);
    QCOMPARE(proxy.rowCount(), 5);
    // Every row's parent agrees with its position.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex device = model.index(row, 0);
        QCOMPARE(model.indexOf(model.item(device)), device);
        for (int peer = 0; peer < model.rowCount(device); ++peer) {
            // Takes the second column on purpose: its parent must still be the device's first
            // column, and the item must lead back to column 0.
            const QModelIndex child = model.index(peer, 1, device);
            QCOMPARE(model.parent(child), device);
            QCOMPARE(model.indexOf(model.item(child)), model.index(peer, 0, device));
        }
    }
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Device"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Info"));
    QCOMPARE(model.headerData(1, Qt::Vertical), QVariant());
    QCOMPARE(model.headerData(2, Qt::Horizontal), QVariant());
}

// What a model tells its views, one line per signal: "reset", "insert <parent> <first>-<last>",
// "remove …" and "changed <row>" for changed rows, parents named by their row path.
class ModelLog : public QObject
{
public:
    // The connections use this object as context, so they end with it and cannot write to a
    // destroyed list.
    explicit ModelLog(QAbstractItemModel* model)
    {
        connect(model, &QAbstractItemModel::modelReset, this, [this] { lines << QStringLiteral("reset"); });
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex& parent, int first, int last) {
                    lines << QStringLiteral("insert %1 %2-%3").arg(path(parent)).arg(first).arg(last);
                });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex& parent, int first, int last) {
                    lines << QStringLiteral("remove %1 %2-%3").arg(path(parent)).arg(first).arg(last);
                });
        // Notes the top left corner alone, so a change over both columns of a row gives one line.
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft) {
            lines << QStringLiteral("changed %1").arg(path(topLeft));
        });
    }
    // Returns the lines and empties the log, so each comparison covers what happened since the
    // previous one.
    QStringList take() { return std::exchange(lines, QStringList()); }

private:
    // Names a row by its positions from the top: the root is "/", the first address of the second
    // device is "/1/0".
    static QString path(const QModelIndex& index)
    {
        QStringList rows;
        for (QModelIndex level = index; level.isValid(); level = level.parent())
            rows.prepend(QString::number(level.row()));
        return QLatin1Char('/') + rows.join(QLatin1Char('/'));
    }
    QStringList lines;
};

// Pins down the exact signals for each kind of change. Views keep selection and expanded rows only
// if the model inserts what is new and does not reset itself.
void TestDeviceTree::addingAnItemInsertsExactlyItsRow()
{
    NetworkDeviceData registry;
    SortedTree tree(&registry);
    OrvinetDeviceModel& model = tree.model;
    QSortFilterProxyModel& proxy = tree.proxy;
    QSignalSpy counts(&model, &OrvinetDeviceModel::devCountChanged);
    ModelLog log(&model);

    registry.processArtPollReply(reply(1), node2, 6454);
    QCOMPARE(log.take(), QStringList{"insert / 0-0"});
    registry.processArtPollReply(reply(2), node3, 6454);
    QCOMPARE(log.take(), QStringList{"insert / 1-1"});
    // One count per new device. The later records add addresses and nodes, which do not change the
    // number of devices.
    QCOMPARE(counts.size(), 2);
    QCOMPARE(counts.last().first().toInt(), 2);
    QCOMPARE(proxy.rowCount(), 2);

    // A second address of a known device: its row below the device, and the device's own row,
    // whose name comes from its addresses.
    registry.processArtPollReply(reply(1, 0x0002), node3, 6454);
    QCOMPARE(log.take(), (QStringList{"insert /0 1-1", "changed /0"}));
    QCOMPARE(model.rowCount(model.index(0, 0)), 2);

    // A node with a DMX side shows one row below its address; a node of another product
    // replaces that row.
    registry.processOrvinetDetect(detect(2, 8, node3), node3);
    QCOMPARE(log.take(), (QStringList{"insert /1/0 0-0", "changed /1/0", "changed /1"}));
    registry.processOrvinetDetect(detect(2, 14, node3), node3);
    // Removal comes before insertion, so the views never see two DMX rows below one address.
    QCOMPARE(log.take(), (QStringList{"remove /1/0 0-0", "insert /1/0 0-0", "changed /1/0", "changed /1"}));
    // Row 1 of the sorted view is the same device here, since its product name sorts after the OEM
    // names of the first.
    QCOMPARE(proxy.rowCount(proxy.index(0, 0, proxy.index(1, 0))), 1);

    // The silence check refreshes the rows whose name changed since they were inserted, once;
    // then a reply of a known entry and a check that finds nothing new tell nothing.
    silenceTick(registry);
    QCOMPARE(log.take(), (QStringList{"changed /0", "changed /1"}));
    registry.processArtPollReply(reply(1), node2, 6454);
    silenceTick(registry);
    // A reply that brings nothing new, followed by a check that finds nothing new, must be silent;
    // otherwise the views would repaint with each poll.
    QCOMPARE(log.take(), QStringList());
    QCOMPARE(model.rowCount(), 2);
}

// Up to GatherFrom devices the model shows a new one at once. Beyond that it holds newcomers back
// for a moment and inserts them as one block, which spares a large tree many single updates.
void TestDeviceTree::devicesArrivingTogetherAreInsertedTogetherInABigTree()
{
    FakeClock clock; // nobody falls silent however long the thousand take
    NetworkDeviceData registry(nullptr, clock.clock());
    OrvinetDeviceModel model(&registry);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ArtPollReply many = reply(0);
    // Gives each number its own MAC and address. The same record is reused, with three bytes
    // rewritten per call.
    const auto add = [&](int i) {
        many.MAC[3] = quint8(i >> 16);
        many.MAC[4] = quint8(i >> 8);
        many.MAC[5] = quint8(i);
        registry.processArtPollReply(many, QHostAddress(0x7f010000u + quint32(i)), 6454);
    };
    for (int i = 0; i < OrvinetDeviceModel::GatherFrom; ++i)
        add(i);
    QCOMPARE(model.rowCount(), OrvinetDeviceModel::GatherFrom); // a small tree shows each at once

    // Created after the initial fill, so log and count begin with the first device that is held
    // back.
    ModelLog log(&model);
    QSignalSpy counts(&model, &OrvinetDeviceModel::devCountChanged);
    for (int i = 0; i < 3; ++i)
        add(OrvinetDeviceModel::GatherFrom + i);
    // A second address of a waiting device, and the silence check, wait with it.
    registry.devices().last()->addPeer(QHostAddress("127.0.0.9"));
    silenceTick(registry);
    // Nothing may be announced yet, although the registry already holds the three devices.
    QCOMPARE(log.take(), QStringList());
    QCOMPARE(model.rowCount(), OrvinetDeviceModel::GatherFrom);
    QVERIFY(counts.isEmpty());

    // Lets the event loop run until the waiting rows are inserted.
    QTRY_COMPARE(model.rowCount(), OrvinetDeviceModel::GatherFrom + 3);
    // A single insertion for the three devices: the first new row is GatherFrom, the last
    // GatherFrom + 2. The added address and the silence check leave no line of their own.
    QCOMPARE(log.take(), QStringList{QStringLiteral("insert / %1-%2")
                                         .arg(OrvinetDeviceModel::GatherFrom)
                                         .arg(OrvinetDeviceModel::GatherFrom + 2)});
    QCOMPARE(model.rowCount(), OrvinetDeviceModel::GatherFrom + 3);
    QCOMPARE(counts.size(), 1);
    QCOMPARE(counts.last().first().toInt(), OrvinetDeviceModel::GatherFrom + 3);
    const QModelIndex last = model.index(OrvinetDeviceModel::GatherFrom + 2, 0);
    QCOMPARE(model.item(last), registry.devices().last());
    // The address added while the device was waiting is already below it, without a separate
    // insertion.
    QCOMPARE(model.rowCount(last), 2);
}

// Compares hasChildren() of the sorting proxy with that of the model, row by row. A view draws its
// expand arrows from this answer, so a wrong one would offer an empty branch or hide a filled one.
void TestDeviceTree::sortedViewTellsChildrenAsTheSourceDoes()
{
    NetworkDeviceData registry;
    OrvinetDeviceModel model(&registry);
    DeviceSortProxy proxy;
    proxy.setSourceModel(&model);
    proxy.sort(0, Qt::DescendingOrder);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A device without any address is a row with nothing below it, the case in which a guess of
    // "has children" would be wrong.
    registry.appendDevice(new NetworkDevice(&registry, macText(9))); // no address yet
    registry.processArtPollReply(reply(1), node2, 6454);             // an address without a node
    registry.processOrvinetDetect(detect(3, 8, node3), node3);       // an address with its node's row

    // Collects name and answer in level order: the three devices, then the addresses, then the DMX
    // row, then its ports.
    QStringList seen;
    walkRows(proxy, [&](const QModelIndex& first) {
        // A failure inside the lambda leaves just this visit. The walk goes on, and the test is
        // still marked as failed.
        QCOMPARE(proxy.hasChildren(first), model.hasChildren(proxy.mapToSource(first)));
        // In a tree model the children hang below the first column.
        QVERIFY(!proxy.hasChildren(first.siblingAtColumn(1)));
        seen << QStringLiteral("%1:%2").arg(first.data().toString()).arg(proxy.hasChildren(first));
    });
    // Descending by name; the node's address has its DMX side below it, which has its four ports.
    QCOMPARE(seen, (QStringList{"Tavrel-DMX8:1", "Network device:0", "Netgate:1", "127.0.0.3:1",
                                "127.0.0.2:0", "DMX port config:1", "0: :0", "0: :0", "0: :0", "0: :0"}));
}

// Runs through column, direction, case and locale settings, since a shortcut for comparing names
// may hold for one of them and fail for another. The last row sorts by the second column.
void TestDeviceTree::deviceNamesSortAsTheBaseClassSorts_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("caseSensitivity");
    QTest::addColumn<bool>("localeAware");
    QTest::newRow("names, case-sensitive, ascending")
        << 0 << int(Qt::AscendingOrder) << int(Qt::CaseSensitive) << false;
    QTest::newRow("names, case-sensitive, descending")
        << 0 << int(Qt::DescendingOrder) << int(Qt::CaseSensitive) << false;
    QTest::newRow("names, case-insensitive")
        << 0 << int(Qt::AscendingOrder) << int(Qt::CaseInsensitive) << false;
    QTest::newRow("names, case-insensitive, descending")
        << 0 << int(Qt::DescendingOrder) << int(Qt::CaseInsensitive) << false;
    QTest::newRow("names, locale-aware, descending")
        << 0 << int(Qt::DescendingOrder) << int(Qt::CaseSensitive) << true;
    QTest::newRow("info texts") << 1 << int(Qt::AscendingOrder) << int(Qt::CaseSensitive) << false;
}

// The device rows' names are compared without the model's variants: the order must stay the one
// Qt's own proxy gives, with equal names, names differing only in case or accents, addresses and
// port rows below, and devices arriving after the sort.
void TestDeviceTree::deviceNamesSortAsTheBaseClassSorts()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(int, caseSensitivity);
    QFETCH(bool, localeAware);
    NetworkDeviceData registry;
    OrvinetDeviceModel model(&registry);
    DeviceSortProxy proxy;
    QSortFilterProxyModel reference;
    // Both proxies get the same settings on the same model, so a difference in order can come from
    // the comparison alone. The cast gives the two list elements a common pointer type.
    for (QSortFilterProxyModel* sorted : {static_cast<QSortFilterProxyModel*>(&proxy), &reference}) {
        sorted->setSourceModel(&model);
        sorted->setSortCaseSensitivity(Qt::CaseSensitivity(caseSensitivity));
        sorted->setSortLocaleAware(localeAware);
        // Sorted while still empty, so every device below has to be placed on arrival and not in
        // one sort at the end.
        sorted->sort(column, Qt::SortOrder(order));
    }
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Names as unknown products show them: their entries' OEM product names.
    const auto named = [&](quint8 last, const char* name, const QHostAddress& address = node2) {
        // Files a device under an OEM code and then overwrites the product name in its entry,
        // which allows any name without extending the OEM table.
        registry.processArtPollReply(reply(last, 0x1234), address, 6454);
        NetworkDevice* device = registry.findDevice(macText(last));
        QVERIFY(device);
        device->peerAt(address)->artNetData(0)->m_oemProduct = QString::fromUtf8(name);
        // The device remembers its display name; without this it would go on showing the one built
        // before the entry was changed.
        device->forgetDisplayName();
        emit registry.dataChanged(device, device->row()); // the views place the row anew
    };
    named(1, "beta");
    named(2, "Beta");
    named(3, "alpha");
    // The literal is split because a hex escape takes in all hex digits that follow, and the "c"
    // of the next word is one.
    named(4, "\xc3\xa9"
             "clair");
    named(5, "beta"); // equal names keep the base class's order of ties
    registry.appendDevice(new NetworkDevice(&registry, macText(6))); // "Network device"
    registry.processOrvinetDetect(detect(7, 8, node3), node3);       // a product with its DMX row
    registry.processArtPollReply(reply(1, 0x0002), node3, 6454);     // a second address
    // Differs from "alpha" above in case alone, so the two are equal in the case-insensitive rows
    // and the order of arrival matters.
    named(8, "Alpha");
    named(9, "zeta");
    // The counterpart without accent to the name spelt in bytes above; the locale-aware row has to
    // order the two as Qt does.
    named(10, "eclair");

    const auto rows = [](const QSortFilterProxyModel& sorted) {
        QStringList seen;
        walkRows(sorted, [&](const QModelIndex& first) {
            // The source row goes into the text as well. Two devices are called "beta", and
            // without that number a swap of the two would go unnoticed.
            seen << QStringLiteral("%1/%2 %3")
                        .arg(sorted.mapToSource(first).row())
                        .arg(first.data().toString(), first.siblingAtColumn(1).data().toString());
        });
        return seen;
    };
    // Ten devices in all. The reply for node3 added an address to the first one and no row at the
    // top.
    QCOMPARE(proxy.rowCount(), 10);
    QCOMPARE(rows(proxy), rows(reference));
}

// The port rows exist as soon as the product is known. The node's answer later fills them in, so
// it must show as changed data and not as new rows.
void TestDeviceTree::portRowsFollowNodeInformation()
{
    UrlCatcher catcher;
    NetworkDeviceData registry;
    SortedTree tree(&registry);
    OrvinetDeviceModel& model = tree.model;
    registry.processOrvinetDetect(detect(3, 8, node3), node3);
    // Kept as a plain index over the answer below. That works as long as no rows are inserted or
    // removed in between.
    const QModelIndex address = model.index(0, 0, model.index(0, 0));
    QCOMPARE(model.rowCount(address), 1);
    const QModelIndex dmx = model.index(0, 0, address);
    QCOMPARE(model.parent(dmx), address);
    const int ports = model.rowCount(dmx);
    QVERIFY(ports >= 4);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    answerNodeInfo(registry, 3, node3, "Truss");
    // One signal for each of the four ports in the answer, covering both columns of its row, as
    // the loop checks.
    QCOMPARE(changed.size(), 4);
    for (int i = 0; i < changed.size(); ++i) {
        QCOMPARE(changed.at(i).at(0).toModelIndex(), model.index(i, 0, dmx));
        QCOMPARE(changed.at(i).at(1).toModelIndex(), model.index(i, 1, dmx));
    }
    QCOMPARE(model.indexOf(model.item(model.index(2, 0, dmx))), QModelIndex()); // deeper than a node
    // A port row has nothing to open; the address row opens the node's page.
    model.doubleClicked(model.index(0, 0, dmx));
    model.doubleClicked(dmx);
    QVERIFY(catcher.urls.isEmpty());
    // The node is not connected here; its mere presence is enough to open the page.
    model.doubleClicked(address);
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl("http://127.0.0.3")});
}

void TestDeviceTree::cleanupTestCase()
{
    // The style is a static setting of the port class, so it is put back here even if the
    // screenshot test stopped halfway.
    DmxPort::setDayStyle(true);
}

// The registry's signal carries an item and a row. The model turns it into a change over both
// columns of that row and ignores rows that do not exist.
void TestDeviceTree::dataChangedRefreshesTheDeviceRow()
{
    NetworkDeviceData registry;
    registry.processArtPollReply(reply(1), node2, 6454);
    registry.processArtPollReply(reply(2), node3, 6454);
    OrvinetDeviceModel model(&registry);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    NetworkDevice* second = registry.devices().at(1);
    // Emitted by hand, so nothing but the forwarding is tested.
    emit registry.dataChanged(second, 1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex(), model.index(1, 0));
    QCOMPARE(changed.first().at(1).toModelIndex(), model.index(1, 1));
    // A row that does not exist changes nothing.
    emit registry.dataChanged(second, 7);
    // The device has one address, so row 3 below it does not exist.
    emit registry.dataChanged(second->peers().first(), 3);
    QCOMPARE(changed.size(), 1);
}

// Tests the finished dock content: its fixed properties, the device count in the window title, the
// shortcuts, and clicks that must find the right row through the sorting proxy.
void TestDeviceTree::widgetShowsSortedTreeAndCountsDevices()
{
    NetworkDeviceData registry;
    QWidget dock;
    dock.setWindowTitle(QStringLiteral("Network Devices"));
    // A plain widget in between, so the title has to be set on the surrounding window and not on
    // the direct parent.
    auto* area = new QWidget(&dock);
    auto* widget = new OrvinetDeviceWidget(&registry, area);
    QCOMPARE(widget->objectName(), QStringLiteral("OrvinetDeviceWidget"));
    QCOMPARE(widget->size(), QSize(400, 300));
    DeviceTreeView* view = widget->findChild<DeviceTreeView*>(QStringLiteral("treeView"));
    QVERIFY(view);
    QCOMPARE(view->dragDropMode(), QAbstractItemView::DropOnly);
    QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(view->columnWidth(0), 240);
    QVERIFY(view->isSortingEnabled());
    QCOMPARE(view->header()->sortIndicatorSection(), 0);
    QCOMPARE(view->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Device"));
    QCOMPARE(dock.windowTitle(), QStringLiteral("Network Devices")); // no count yet

    registry.processOrvinetDetect(detect(1, 74), node2);
    registry.processArtPollReply(reply(2), node3, 6454);
    QCOMPARE(dock.windowTitle(), QStringLiteral("Network Devices (2)"));
    // Filed second but shown first, which proves that the view sorts by name.
    QCOMPARE(view->model()->index(0, 0).data().toString(), QStringLiteral("Netgate"));
    QCOMPARE(view->model()->index(1, 0).data().toString(), QStringLiteral("OrviCore"));

    QStringList keys;
    for (QShortcut* shortcut : widget->findChildren<QShortcut*>())
        keys << shortcut->key().toString();
    // findChildren() promises no useful order for this, so the texts are sorted before the
    // comparison.
    keys.sort();
    QCOMPARE(keys, (QStringList{"Ctrl+A, Ctrl+N, Ctrl+D", "Shift+A, Shift+N, Shift+D"}));

    // The view's double click and the context menu reach the rows behind the sort.
    UrlCatcher catcher;
    RecordingPresenter presenter;
    // Needed for the context menu at the end; the double click would work without it.
    registry.devices().first()->nodeAt(node2)->setConnected(true);
    const QModelIndex orviCore = view->model()->index(1, 0);
    view->expandAll();
    // An index of the proxy, not of the model. Row 1 in the view is the first device in the
    // registry, so a click passed on without mapping would reach the wrong one.
    const QModelIndex address = view->model()->index(0, 0, orviCore);
    emit view->doubleClicked(address);
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl("http://127.0.0.2")});
    // The context menu is asked for with this row selected, and the menu that comes up must be the
    // one of its node.
    view->selectionModel()->select(address, QItemSelectionModel::ClearAndSelect);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1));
    QCoreApplication::sendEvent(widget, &event);
    QCOMPARE(presenter.menus, QList<QStringList>{QStringList{"Reset device"}});
}

// The name is chosen in three steps: the product from the OEM table, else the short name without
// outer blanks, else the code as "OEM 0x" with four upper-case digits.
void TestDeviceTree::unknownOemCodeStillNamesTheDevice_data()
{
    QTest::addColumn<quint16>("oem");
    QTest::addColumn<QByteArray>("shortName");
    QTest::addColumn<QString>("name");
    // The table wins over the short name "Rig".
    QTest::newRow("known code") << quint16(0x0001) << QByteArray("Rig") << "Netgate";
    QTest::newRow("unknown code, short name")
        << quint16(0x7ABC) << QByteArray(" Dimmer rack ") << "Dimmer rack";
    QTest::newRow("unknown code, no short name") << quint16(0x7ABC) << QByteArray() << "OEM 0x7ABC";
    // A name of blanks counts as no name once it is trimmed.
    QTest::newRow("unknown code, blank short name") << quint16(0xBEEF) << QByteArray("   ") << "OEM 0xBEEF";
}

// A code the OEM table lacks gives the device a name all the same, so it does not sort to the top
// as a nameless row.
void TestDeviceTree::unknownOemCodeStillNamesTheDevice()
{
    QFETCH(quint16, oem);
    QFETCH(QByteArray, shortName);
    QFETCH(QString, name);
    NetworkDeviceData registry;
    // constData() of an empty array still points to a terminating zero, so the row without a name
    // can be copied like the others.
    registry.processArtPollReply(reply(7, oem, shortName.constData()), node2, 6454);
    QCOMPARE(registry.devices().first()->data(0, Qt::DisplayRole).toString(), name);
}

// The Info column wraps lists of names at their blanks, but never breaks a MAC address.
void TestDeviceTree::macAddressStaysOnOneLine()
{
    // The decision is made from the text alone: a MAC has no blank at which a line could be
    // broken.
    QVERIFY(!WrappedTextDelegate::wraps(QStringLiteral("02:4b:56:00:00:07")));
    QVERIFY(WrappedTextDelegate::wraps(QStringLiteral("Left / Right")));
    NetworkDeviceData registry;
    // Not one of the maker's nodes as far as the OEM code tells, so its Info cell shows the MAC.
    registry.processArtPollReply(reply(7, 0x7ABC, "Rig"), node2, 6454);
    OrvinetDeviceWidget widget(&registry);
    widget.resize(300, 200);
    widget.show();
    DeviceTreeView* view = widget.treeView();
    view->setColumnWidth(0, 200);
    view->header()->resizeSection(1, 40); // far narrower than the address
    const QModelIndex info = view->model()->index(0, 1);
    QCOMPARE(info.data().toString(), macText(7));
    QStyleOptionViewItem option;
    // Takes font and metrics from the view, so the size hint is worked out with the same font as
    // the line height below.
    option.initFrom(view);
    const int oneLine = QFontMetrics(view->font()).height();
    // Less than two line heights means a single line, even with the column far too narrow.
    QVERIFY2(view->itemDelegateForColumn(1)->sizeHint(option, info).height() < 2 * oneLine,
             qPrintable(QString::number(view->itemDelegateForColumn(1)->sizeHint(option, info).height())));
}

// Every Info text of the expanded tree is shown whole: laid out in lines as the style paints
// it, within the cell less the style's margins, it is no taller than its row.
static bool infoTextsFit(QTreeView* view)
{
    // Qt's styles leave this margin plus one pixel on both sides of an item's text. The text is
    // laid out below in the width that remains.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    QList<QModelIndex> pending{QModelIndex()};
    // Counts the texts that took more than one line. Without it the check would pass even if
    // nothing in the tree needed wrapping.
    int wrapped = 0;
    while (!pending.isEmpty()) {
        const QModelIndex parent = pending.takeFirst();
        for (int row = 0; row < view->model()->rowCount(parent); ++row) {
            const QModelIndex info = view->model()->index(row, 1, parent);
            const QString text = info.data().toString();
            const QRect cell = view->visualRect(info);
            if (!WrappedTextDelegate::wraps(text)) {
                // An address is never broken: one line, elided when the column is narrower.
                if (cell.height() < QFontMetrics(view->font()).height())
                    return false;
                const QModelIndex first = view->model()->index(row, 0, parent);
                // Rows below a collapsed one are not shown and have no cell to measure.
                if (view->isExpanded(first))
                    pending << first;
                continue;
            }
            // Lays the text out independently of the delegate, so an error in the delegate's own
            // height shows up.
            QTextLayout layout(text, view->font());
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            qreal height = 0;
            int lines = 0;
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine(), ++lines) {
                // The width must be set after the line is created and before the next one, as it
                // decides how much text the line takes and where the next begins.
                line.setLineWidth(cell.width() - 2 * margin);
                height += line.height();
            }
            layout.endLayout();
            // The summed height of the lines exceeds the row, so the end of the text would be cut
            // off.
            if (height > cell.height())
                return false;
            if (lines > 1)
                ++wrapped;
            const QModelIndex first = view->model()->index(row, 0, parent);
            if (view->isExpanded(first))
                pending << first;
        }
    }
    // The port rows' texts are longer than the dock's column: they must have been wrapped.
    return wrapped > 0;
}

// Builds the same tree in day and night style, checks that the Info texts fit, and saves a picture
// of each. It uses one device for every kind of row: plain Art-Net, switch, DMX node, newer node
// and two with unknown codes.
void TestDeviceTree::screenshots()
{
    // Taken before the loop replaces it, as the day run and the clean-up both need the original.
    const QPalette dayPalette = QApplication::palette();
    for (const bool day : {true, false}) {
        // Set before the devices are filed, so that the port rows are made with the right style.
        DmxPort::setDayStyle(day);
        qApp->setPalette(day ? dayPalette : DisplayStyle::nightPalette());
        qApp->setStyleSheet(day ? QString() : DisplayStyle::nightStyleSheet());
        NetworkDeviceData registry;
        registry.processArtPollReply(reply(1, 0x0001, "Stage left"), QHostAddress("127.0.0.5"), 6454);
        registry.processOrvinetDetect(detect(2, 36, node2), node2);
        registry.processOrvinetDetect(detect(3, 8, node3), node3);
        registry.processArtPollReply(reply(3, ArtNet::OemOrviNetDmx8, "Truss DMX8"), node3, 6454);
        registry.processOrvinetDetect(detect(4, 74, QHostAddress("127.0.0.4")), QHostAddress("127.0.0.4"));
        // Positions follow the order in which the MACs were first heard, so 1 is the switch and 3
        // is product 74. The second record for device 3 took no new position.
        registry.devices().at(1)->nodeAt(node2)->setConnected(true);
        registry.devices().at(3)->nodeAt(QHostAddress("127.0.0.4"))->setConnected(true);
        answerNodeInfo(registry, 3, node3, "Truss DMX8");
        // OEM codes the table lacks: named by their short name, or by the code.
        registry.processArtPollReply(reply(5, 0x7ABC, "Dimmer rack"), QHostAddress("127.0.0.6"), 6454);
        registry.processArtPollReply(reply(6, 0x7FF0, ""), QHostAddress("127.0.0.7"), 6454);
        DockWindow dock(QStringLiteral("Network Devices"), nullptr, Qt::WindowFlags(), true);
        auto* widget = new OrvinetDeviceWidget(&registry, nullptr);
        dock.setContentWidget(widget);
        // The widget was made after the devices and before it had a window around it, so the count
        // is passed by hand to reach the title.
        widget->devCountChanged(registry.childCount());
        dock.resize(440, 360);
        dock.show();
        widget->treeView()->expandAll();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        QCOMPARE(dock.windowTitle(), QStringLiteral("Network Devices (6)"));
        // Row heights follow the column width once the window is laid out, which may take a few
        // rounds of the event loop, so the check is repeated until it holds.
        QTRY_VERIFY(infoTextsFit(widget->treeView()));
        saveScreenshot(&dock,
                       day ? QStringLiteral("device_tree_day.png") : QStringLiteral("device_tree_night.png"));
    }
    // Puts style, palette and style sheet of the whole program back after the night run.
    DmxPort::setDayStyle(true);
    qApp->setPalette(dayPalette);
    qApp->setStyleSheet(QString());
}

// The widgets need a QApplication, which this main function creates before it runs the tests.
QTEST_MAIN(TestDeviceTree)
#include "tst_devicetree.moc"
