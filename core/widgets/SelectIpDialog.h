#pragma once

#include "NetworkInterfaceRecord.h"

#include <QDialog>
#include <QList>
#include <QModelIndex>
#include <QString>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class SelectIpDialogClass;
}

// The start-up dialog in which the operator picks the local IPv4 address the network engines
// work on, and whether polls also go to the limited broadcast address.
class SelectIpDialog : public QDialog
{
    Q_OBJECT
public:
    // Lists the host's interfaces.
    explicit SelectIpDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // Lists the given interfaces instead of the host's.
    SelectIpDialog(const QList<NetworkInterfaceRecord>& interfaces, QWidget* parent = nullptr,
                   Qt::WindowFlags flags = Qt::WindowFlags());
    ~SelectIpDialog() override;

    QString ipAddress() const;
    QString subnetMask() const;
    QString broadcastAddress() const;
    QString interfaceName() const;
    QString macAddress() const;
    bool useLimitedBroadcast() const;

    QTreeWidget* interfaceTree() const;
    QPushButton* okButton() const;

private slots:
    void currentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void handleDoubleClicked(const QModelIndex& index);

private:
    void setUp(const QList<NetworkInterfaceRecord>& interfaces);
    void fillTree(const QList<NetworkInterfaceRecord>& interfaces);
    QString currentText(int column) const;
    QString currentParentText(int column) const;

    Ui::SelectIpDialogClass* ui;
    QString m_preselectedAddress;
};
