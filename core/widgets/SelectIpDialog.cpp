/*
 * Shows network interfaces as top-level rows with their IPv4 addresses as children, and lets only
 * an address row be accepted. Both constructors end in setUp(), which reads the stored choice,
 * fills the tree and then connects the signals. The tree is also the data store: two hidden
 * columns hold what the getters return, and each getter reads the current row or its parent. The
 * settings are only read here, so keeping the new choice is up to the caller.
 */
#include "SelectIpDialog.h"

#include "ui_SelectIpDialog.h"

#include <QBrush>
#include <QSettings>
#include <QTreeWidgetItem>

namespace {
const QString networkGroup = QStringLiteral("Network");

// fillTree() leaves interface rows enabled but not selectable, while address rows keep the default
// flags, so this one flag tells them apart. Null, meaning no current row, gives false.
bool isAddressRow(const QTreeWidgetItem* item)
{
    return item && item->flags().testFlag(Qt::ItemIsSelectable);
}
} // namespace

SelectIpDialog::SelectIpDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(new Ui::SelectIpDialogClass)
{
    setUp(NetworkInterfaceRecord::fromHost());
}

SelectIpDialog::SelectIpDialog(const QList<NetworkInterfaceRecord>& interfaces, QWidget* parent,
                               Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(new Ui::SelectIpDialogClass)
{
    setUp(interfaces);
}

SelectIpDialog::~SelectIpDialog()
{
    delete ui;
}

QTreeWidget* SelectIpDialog::interfaceTree() const
{
    return ui->interfaceTreeWidget;
}

QPushButton* SelectIpDialog::okButton() const
{
    return ui->okButton;
}

void SelectIpDialog::setUp(const QList<NetworkInterfaceRecord>& interfaces)
{
    ui->setupUi(this);
    // The hidden columns depend on the row: an address row holds netmask and broadcast in 1 and 2,
    // an interface row holds hardware address and system name.
    ui->interfaceTreeWidget->setColumnHidden(1, true);
    ui->interfaceTreeWidget->setColumnHidden(2, true);

    QSettings settings;
    settings.beginGroup(networkGroup);
    const QVariant storedIp = settings.value(QStringLiteral("ip"));
    if (storedIp.isValid())
        m_preselectedAddress = storedIp.toString();
    ui->limitedCheckBox->setChecked(settings.value(QStringLiteral("limited"), false).toBool());
    settings.endGroup();

    // Must follow the reading of the stored address, which it compares with each row. The signals
    // are not connected yet, so fillTree() sets the OK button's state itself.
    fillTree(interfaces);

    connect(ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->interfaceTreeWidget, &QTreeWidget::currentItemChanged, this,
            &SelectIpDialog::currentItemChanged);
    connect(ui->interfaceTreeWidget, &QTreeWidget::doubleClicked, this, &SelectIpDialog::handleDoubleClicked);
}

void SelectIpDialog::fillTree(const QList<NetworkInterfaceRecord>& interfaces)
{
    QTreeWidget* tree = ui->interfaceTreeWidget;
    // Rows held back here keep their order. For example, with A (IPv6 only), B (IPv4) and C (no
    // address), the tree lists B, A, C. A and C get no child rows and so can never be accepted.
    QList<QTreeWidgetItem*> withoutIpv4;
    QTreeWidgetItem* toSelect = nullptr;
    const auto addInterfaceRow = [tree](QTreeWidgetItem* interfaceRow) {
        // The row must be in the tree before it is expanded, since setExpanded() has no effect on
        // an item without a view.
        tree->addTopLevelItem(interfaceRow);
        interfaceRow->setExpanded(true);
        interfaceRow->setFlags(Qt::ItemIsEnabled);
    };

    for (const NetworkInterfaceRecord& interface : interfaces) {
        auto* interfaceRow = new QTreeWidgetItem;
        interfaceRow->setText(0, interface.humanReadableName);
        interfaceRow->setText(1, interface.hardwareAddress);
        interfaceRow->setText(2, interface.name);
        interfaceRow->setToolTip(0,
                                 interface.description + QStringLiteral("<br/>") + interface.hardwareAddress);
        // A down interface stays choosable: the cable may be plugged in after start-up.
        if (!interface.isUp)
            interfaceRow->setForeground(0, QBrush(Qt::red));

        bool hasIpv4 = false;
        for (const NetworkInterfaceRecord::Address& entry : interface.addresses) {
            const QString ipText = entry.ip.toString();
            if (QHostAddress(ipText).protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            hasIpv4 = true;
            auto* addressRow = new QTreeWidgetItem(interfaceRow);
            addressRow->setText(0, ipText);
            addressRow->setText(1, entry.netmask.toString());
            addressRow->setText(2, entry.broadcast.toString());
            addressRow->setToolTip(
                0,
                tr("Netmask: %1, Broadcast: %2").arg(entry.netmask.toString(), entry.broadcast.toString()));
            if (!interface.isUp)
                addressRow->setForeground(0, QBrush(Qt::red));
            // The match is on the exact text; if two interfaces carry the same address, the later
            // one is selected.
            if (!m_preselectedAddress.isEmpty() && ipText == m_preselectedAddress)
                toSelect = addressRow;
        }

        // Interfaces without an IPv4 address go to the end of the list.
        if (hasIpv4)
            addInterfaceRow(interfaceRow);
        else
            withoutIpv4.append(interfaceRow);
    }
    for (QTreeWidgetItem* interfaceRow : qAsConst(withoutIpv4))
        addInterfaceRow(interfaceRow);

    if (toSelect)
        tree->setCurrentItem(toSelect);
    // With no stored address, or one the host no longer has, OK stays disabled until an address
    // row becomes current.
    ui->okButton->setEnabled(toSelect != nullptr);
    tree->setHeaderHidden(true);
}

void SelectIpDialog::currentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem*)
{
    ui->okButton->setEnabled(isAddressRow(current));
}

void SelectIpDialog::handleDoubleClicked(const QModelIndex&)
{
    // A double click on an interface row makes that row current, so it fails this test and the
    // dialog stays open.
    if (isAddressRow(ui->interfaceTreeWidget->currentItem()))
        accept();
}

QString SelectIpDialog::currentText(int column) const
{
    const QTreeWidgetItem* item = ui->interfaceTreeWidget->currentItem();
    return item ? item->text(column) : QString();
}

// Reads the interface row above the current address row. An interface row has no parent item, so
// the result is empty for it, as it is with no current row.
QString SelectIpDialog::currentParentText(int column) const
{
    const QTreeWidgetItem* item = ui->interfaceTreeWidget->currentItem();
    return item && item->parent() ? item->parent()->text(column) : QString();
}

QString SelectIpDialog::ipAddress() const
{
    return currentText(0);
}

QString SelectIpDialog::subnetMask() const
{
    return currentText(1);
}

QString SelectIpDialog::broadcastAddress() const
{
    return currentText(2);
}

QString SelectIpDialog::interfaceName() const
{
    // Column 2 of the parent is the interface's system name; the same column of the address row
    // itself is the broadcast address.
    return currentParentText(2);
}

QString SelectIpDialog::macAddress() const
{
    return currentParentText(1);
}

bool SelectIpDialog::useLimitedBroadcast() const
{
    return ui->limitedCheckBox->isChecked();
}
