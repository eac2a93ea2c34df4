/*
 * Declares an item delegate that edits a view's cells through a combo box of timing descriptions,
 * built for one device and sub-device.
 */
#pragma once

#include <QItemDelegate>
#include <QPointer>

class RdmDevice;
class RdmSubDevice;

// The editor of an endpoint's timing: a combo box of the timing descriptions the device reported.
class RdmEndpointTimingDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    RdmEndpointTimingDelegate(RdmDevice* device, RdmSubDevice* subDevice, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    // These become null when the objects are deleted, and createEditor tests them, so an editor
    // opened later is empty instead of reading a dead object.
    QPointer<RdmDevice> m_device;
    QPointer<RdmSubDevice> m_subDevice;
};
