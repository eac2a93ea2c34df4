/*
 * Builds SelectIpDialog from invented interface records and checks its tree, its OK button and the
 * getters that a caller reads. Stored choices enter through the Network group of QSettings, so a
 * test calls store() before it constructs the dialog, and init() empties the group before each
 * test and each data row. Tests address rows by position, as top and child; these positions come
 * from the dialog's sorting, with IPv4 interfaces first, and not from the order in interfaces().
 */
#include "SelectIpDialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QtTest>

// The interface dialog on made-up interfaces: row order, preselection, which rows can be chosen,
// and what the caller reads back.
class TestSelectIpDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void rowsAndOrder();
    void formSettings();
    void downInterfaceIsRedButChoosable();
    void preselection_data();
    void preselection();
    void limitedCheckBox_data();
    void limitedCheckBox();
    void okFollowsCurrentRow();
    void results_data();
    void results();
    void noCurrentRowGivesEmptyResults();
    void doubleClickAcceptsOnlyAddressRows();
    void okButtonAccepts();
    void noIpv4AnywhereLeavesOkDisabled();
    void adapterDescriptionFallsBackToName();

private:
    static QList<NetworkInterfaceRecord> interfaces();
    static void store(const QString& key, const QVariant& value);
};

namespace {
// A null broadcast pointer becomes a null QHostAddress, which the loopback record needs.
NetworkInterfaceRecord::Address address(const char* ip, const char* mask, const char* broadcast)
{
    return {QHostAddress(QLatin1String(ip)), QHostAddress(QLatin1String(mask)),
            broadcast ? QHostAddress(QLatin1String(broadcast)) : QHostAddress()};
}
} // namespace

// In the order the "system" lists them: an interface with IPv6 and two IPv4 addresses, one with
// no address, one with IPv6 only, a down one sharing an address with the first, and loopback.
QList<NetworkInterfaceRecord> TestSelectIpDialog::interfaces()
{
    NetworkInterfaceRecord eth0;
    eth0.humanReadableName = QStringLiteral("Ethernet");
    eth0.hardwareAddress = QStringLiteral("00:11:22:33:44:55");
    eth0.name = QStringLiteral("eth0");
    eth0.description = QStringLiteral("Onboard Gigabit Adapter");
    eth0.isUp = true;
    eth0.addresses = {{QHostAddress(QStringLiteral("fe80::1")), QHostAddress(), QHostAddress()},
                      address("192.0.2.10", "255.255.255.0", "192.0.2.255"),
                      address("198.51.100.7", "255.255.0.0", "198.51.255.255")};

    // isUp is left unset here; downInterfaceIsRedButChoosable needs the record's default to be
    // down.
    NetworkInterfaceRecord wlan;
    wlan.humanReadableName = QStringLiteral("Wireless");
    wlan.hardwareAddress = QStringLiteral("66:77:88:99:AA:BB");
    wlan.name = QStringLiteral("wlan0");
    wlan.description = QStringLiteral("wlan0");

    NetworkInterfaceRecord tun;
    tun.humanReadableName = QStringLiteral("Tunnel");
    tun.name = QStringLiteral("tun0");
    tun.description = QStringLiteral("tun0");
    tun.isUp = true;
    tun.addresses = {{QHostAddress(QStringLiteral("2001:db8::2")), QHostAddress(), QHostAddress()}};

    // Shares its IP with eth0 but has another mask and broadcast, so a test can tell from those
    // which of the two rows was read.
    NetworkInterfaceRecord eth1;
    eth1.humanReadableName = QStringLiteral("Show network");
    eth1.hardwareAddress = QStringLiteral("00:AA:BB:CC:DD:EE");
    eth1.name = QStringLiteral("eth1");
    eth1.description = QStringLiteral("USB Ethernet");
    eth1.isUp = false;
    eth1.addresses = {address("192.0.2.10", "255.255.0.0", "192.0.255.255")};

    NetworkInterfaceRecord lo;
    lo.humanReadableName = QStringLiteral("lo");
    lo.hardwareAddress = QStringLiteral("00:00:00:00:00:00");
    lo.name = QStringLiteral("lo");
    lo.description = QStringLiteral("lo");
    lo.isUp = true;
    lo.addresses = {address("127.0.0.1", "255.0.0.0", nullptr)};

    // List indexes 0, 3 and 4 have an IPv4 address and become tree rows 0, 1 and 2; wlan and tun
    // at 1 and 2 become rows 3 and 4. A change to this list shifts the positions that the tests
    // below use.
    return {eth0, wlan, tun, eth1, lo};
}

void TestSelectIpDialog::store(const QString& key, const QVariant& value)
{
    // The "Network/" prefix is added here, so callers pass the bare key, such as "ip". Another
    // QSettings in the same process sees the value straight away.
    QSettings settings;
    settings.setValue(QStringLiteral("Network/") + key, value);
}

void TestSelectIpDialog::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // The two names decide which file a default QSettings opens, so they are set here, in the slot
    // that Qt Test runs before the first init().
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor"));
}

void TestSelectIpDialog::init()
{
    // Without this, an address stored for one data row could preselect a row in the next dialog.
    // Calling remove() with a group name takes the group's keys with it.
    QSettings settings;
    settings.remove(QStringLiteral("Network"));
}

void TestSelectIpDialog::rowsAndOrder()
{
    SelectIpDialog dialog(interfaces());
    QTreeWidget* tree = dialog.interfaceTree();

    // Interfaces with an IPv4 address first, then the others, each group in system order.
    QStringList top;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        top << tree->topLevelItem(i)->text(0);
    QCOMPARE(top, (QStringList{"Ethernet", "Show network", "lo", "Wireless", "Tunnel"}));

    QTreeWidgetItem* eth0 = tree->topLevelItem(0);
    QCOMPARE(eth0->childCount(), 2); // the IPv6 entry gets no row
    QCOMPARE(eth0->child(0)->text(0), QStringLiteral("192.0.2.10"));
    QCOMPARE(eth0->child(1)->text(0), QStringLiteral("198.51.100.7"));
    QCOMPARE(tree->topLevelItem(3)->childCount(), 0);
    QCOMPARE(tree->topLevelItem(4)->childCount(), 0);

    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = tree->topLevelItem(i);
        // Enabled and nothing else, so an interface row can't be selected. The comparison is
        // exact: an added flag fails it.
        QCOMPARE(row->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));
        QVERIFY(row->childCount() == 0 || row->isExpanded());
        for (int c = 0; c < row->childCount(); ++c)
            QVERIFY(row->child(c)->flags().testFlag(Qt::ItemIsSelectable));
    }

    // Columns 1 and 2 change meaning with the level: MAC and system name on an interface row,
    // netmask and broadcast on an address row.
    QCOMPARE(eth0->text(1), QStringLiteral("00:11:22:33:44:55"));
    QCOMPARE(eth0->text(2), QStringLiteral("eth0"));
    QCOMPARE(eth0->toolTip(0), QStringLiteral("Onboard Gigabit Adapter<br/>00:11:22:33:44:55"));
    QCOMPARE(eth0->child(1)->text(1), QStringLiteral("255.255.0.0"));
    QCOMPARE(eth0->child(1)->text(2), QStringLiteral("198.51.255.255"));
    QCOMPARE(eth0->child(1)->toolTip(0), QStringLiteral("Netmask: 255.255.0.0, Broadcast: 198.51.255.255"));
    // Loopback has no broadcast address.
    QCOMPARE(tree->topLevelItem(2)->child(0)->text(2), QString());
}

void TestSelectIpDialog::formSettings()
{
    SelectIpDialog dialog(interfaces());
    QCOMPARE(dialog.objectName(), QStringLiteral("SelectIpDialogClass"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select IP"));
    QTreeWidget* tree = dialog.interfaceTree();
    QCOMPARE(tree->columnCount(), 3);
    QVERIFY(!tree->isColumnHidden(0));
    // The hidden columns still hold the text that rowsAndOrder reads from them.
    QVERIFY(tree->isColumnHidden(1));
    QVERIFY(tree->isColumnHidden(2));
    QVERIFY(tree->isHeaderHidden());
    auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("limitedCheckBox"));
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Use Limited Broadcast ArtPoll"));
    QCOMPARE(box->toolTip(), QStringLiteral("Use 255.255.255.255 as well"));
    QCOMPARE(dialog.okButton()->objectName(), QStringLiteral("okButton"));
    QCOMPARE(dialog.okButton()->text(), QStringLiteral("Ok"));
}

void TestSelectIpDialog::downInterfaceIsRedButChoosable()
{
    SelectIpDialog dialog(interfaces());
    QTreeWidget* tree = dialog.interfaceTree();
    QTreeWidgetItem* down = tree->topLevelItem(1);
    QCOMPARE(down->foreground(0).color(), QColor(Qt::red));
    QCOMPARE(down->child(0)->foreground(0).color(), QColor(Qt::red));
    QCOMPARE(tree->topLevelItem(3)->foreground(0).color(), QColor(Qt::red)); // wlan0 is down too
    // NoBrush means that no colour was set, so the view's own text colour applies.
    QCOMPARE(tree->topLevelItem(0)->foreground(0).style(), Qt::NoBrush);
    QCOMPARE(tree->topLevelItem(0)->child(0)->foreground(0).style(), Qt::NoBrush);

    // Red marks the state and does not block the choice.
    tree->setCurrentItem(down->child(0));
    QVERIFY(dialog.okButton()->isEnabled());
}

// Each row: the stored "ip" (invalid variant: none stored) and the preselected row as
// "top/child" ("" for none).
void TestSelectIpDialog::preselection_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("row");

    QTest::newRow("nothing stored") << QVariant() << "";
    QTest::newRow("second address of eth0") << QVariant("198.51.100.7") << "0/1";
    QTest::newRow("on two interfaces: the last wins") << QVariant("192.0.2.10") << "1/0";
    QTest::newRow("loopback") << QVariant("127.0.0.1") << "2/0";
    QTest::newRow("gone from the host") << QVariant("203.0.113.5") << "";
    QTest::newRow("IPv6 is never a row") << QVariant("fe80::1") << "";
    // An empty text is a valid QVariant, so unlike in the first row the key exists in the store
    // here.
    QTest::newRow("empty text") << QVariant("") << "";
}

void TestSelectIpDialog::preselection()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, row);
    if (stored.isValid())
        store(QStringLiteral("ip"), stored);

    // Built after store(), because the stored address has to be there when the dialog is
    // constructed.
    SelectIpDialog dialog(interfaces());
    QTreeWidget* tree = dialog.interfaceTree();
    if (row.isEmpty()) {
        QVERIFY(!tree->currentItem());
        QVERIFY(!dialog.okButton()->isEnabled());
    } else {
        // Splits "top/child" at the slash: "1/0" gives top row 1 and its child 0.
        const QTreeWidgetItem* expected =
            tree->topLevelItem(row.section('/', 0, 0).toInt())->child(row.section('/', 1, 1).toInt());
        QCOMPARE(tree->currentItem(), expected);
        QVERIFY(dialog.okButton()->isEnabled());
        QCOMPARE(dialog.ipAddress(), stored.toString());
    }
}

void TestSelectIpDialog::limitedCheckBox_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("checked");
    QTest::newRow("absent") << QVariant() << false;
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("false") << QVariant(false) << false;
    // Settings read back from a text file can arrive as text, so "true" has to count as set.
    QTest::newRow("text true") << QVariant("true") << true;
}

void TestSelectIpDialog::limitedCheckBox()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, checked);
    if (stored.isValid())
        store(QStringLiteral("limited"), stored);
    SelectIpDialog dialog(interfaces());
    QCOMPARE(dialog.useLimitedBroadcast(), checked);
}

void TestSelectIpDialog::okFollowsCurrentRow()
{
    SelectIpDialog dialog(interfaces());
    QTreeWidget* tree = dialog.interfaceTree();
    QPushButton* ok = dialog.okButton();
    QVERIFY(!ok->isEnabled());
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    QVERIFY(ok->isEnabled());
    // Not being selectable doesn't stop code from making an interface row current, so OK must go
    // by the kind of row and not just by there being one.
    tree->setCurrentItem(tree->topLevelItem(0));
    QVERIFY(!ok->isEnabled());
    tree->setCurrentItem(tree->topLevelItem(2)->child(0));
    QVERIFY(ok->isEnabled());
    tree->setCurrentItem(nullptr);
    QVERIFY(!ok->isEnabled());
}

// Each row: the address row as top/child, and what the caller reads back.
void TestSelectIpDialog::results_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("child");
    QTest::addColumn<QStringList>("expected"); // ip, mask, broadcast, interface name, MAC

    QTest::newRow("eth0 first") << 0 << 0
                                << QStringList{"192.0.2.10", "255.255.255.0", "192.0.2.255", "eth0",
                                               "00:11:22:33:44:55"};
    QTest::newRow("eth0 second") << 0 << 1
                                 << QStringList{"198.51.100.7", "255.255.0.0", "198.51.255.255", "eth0",
                                                "00:11:22:33:44:55"};
    // Same IP as the first row; mask, broadcast, name and MAC have to come from eth1.
    QTest::newRow("down eth1") << 1 << 0
                               << QStringList{"192.0.2.10", "255.255.0.0", "192.0.255.255", "eth1",
                                              "00:AA:BB:CC:DD:EE"};
    // The null broadcast address reads back as an empty text.
    QTest::newRow("loopback") << 2 << 0
                              << QStringList{"127.0.0.1", "255.0.0.0", "", "lo", "00:00:00:00:00:00"};
}

void TestSelectIpDialog::results()
{
    QFETCH(int, top);
    QFETCH(int, child);
    QFETCH(QStringList, expected);
    SelectIpDialog dialog(interfaces());
    dialog.interfaceTree()->setCurrentItem(dialog.interfaceTree()->topLevelItem(top)->child(child));
    QCOMPARE((QStringList{dialog.ipAddress(), dialog.subnetMask(), dialog.broadcastAddress(),
                          dialog.interfaceName(), dialog.macAddress()}),
             expected);
}

void TestSelectIpDialog::noCurrentRowGivesEmptyResults()
{
    SelectIpDialog dialog(interfaces());
    QVERIFY(!dialog.interfaceTree()->currentItem());
    QVERIFY(dialog.ipAddress().isEmpty());
    QVERIFY(dialog.macAddress().isEmpty());
    // An interface row has no parent: no interface name, no MAC.
    dialog.interfaceTree()->setCurrentItem(dialog.interfaceTree()->topLevelItem(0));
    QVERIFY(dialog.interfaceName().isEmpty());
    QVERIFY(dialog.macAddress().isEmpty());
}

void TestSelectIpDialog::doubleClickAcceptsOnlyAddressRows()
{
    SelectIpDialog dialog(interfaces());
    dialog.show();
    // Row rectangles and mouse events need a laid-out, visible window, so the clicks wait for it.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTreeWidget* tree = dialog.interfaceTree();
    QSignalSpy accepted(&dialog, &QDialog::accepted);

    // visualItemRect() is in viewport coordinates, so the events go to the viewport and not to the
    // tree. A single click comes first, as it does with a real mouse.
    auto doubleClick = [tree](QTreeWidgetItem* item) {
        const QPoint centre = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    };

    doubleClick(tree->topLevelItem(0));
    QCOMPARE(accepted.count(), 0);
    QVERIFY(!dialog.okButton()->isEnabled());
    QVERIFY(dialog.isVisible());

    // The double click folded the interface row; unfold it to reach its addresses.
    tree->topLevelItem(0)->setExpanded(true);
    QTreeWidgetItem* row = tree->topLevelItem(0)->child(1);
    doubleClick(row);
    // The spy counts from before the first double click, so 1 means that the interface row added
    // nothing.
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.ipAddress(), QStringLiteral("198.51.100.7"));
}

void TestSelectIpDialog::okButtonAccepts()
{
    // Preselects loopback, which enables OK; a click on a disabled button would do nothing.
    store(QStringLiteral("ip"), QStringLiteral("127.0.0.1"));
    SelectIpDialog dialog(interfaces());
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);
    // The getters must still answer once the dialog has been accepted.
    QCOMPARE(dialog.interfaceName(), QStringLiteral("lo"));
}

void TestSelectIpDialog::noIpv4AnywhereLeavesOkDisabled()
{
    QList<NetworkInterfaceRecord> records = interfaces();
    // Removed from the highest index down, so the lower ones stay valid. What remains is wlan and
    // tun, which have no IPv4 address.
    records.removeAt(4);
    records.removeAt(3);
    records.removeAt(0);
    // The stored address belonged to the removed eth0 and eth1, so it finds no row.
    store(QStringLiteral("ip"), QStringLiteral("192.0.2.10"));
    SelectIpDialog dialog(records);
    QCOMPARE(dialog.interfaceTree()->topLevelItemCount(), 2);
    QVERIFY(!dialog.interfaceTree()->currentItem());
    QVERIFY(!dialog.okButton()->isEnabled());
}

void TestSelectIpDialog::adapterDescriptionFallsBackToName()
{
#ifdef Q_OS_WIN
    QSKIP("reads the registry on Windows");
#else
    // On systems other than Windows the name itself comes back as the description.
    QCOMPARE(NetworkInterfaceRecord::adapterDescription(QStringLiteral("enp3s0")), QStringLiteral("enp3s0"));
#endif
}

QTEST_MAIN(TestSelectIpDialog)
#include "tst_selectipdialog.moc"
