#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractItemModel;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTreeView;
class RdmControl;
class RdmDevice;
class RdmEndpointTimingDelegate;
class RdmSubDevice;

// The endpoint tab of the device control panel: the sub-device's endpoint tree and Refresh.
class RdmEndpointTreeWidget : public QWidget
{
    Q_OBJECT
public:
    RdmEndpointTreeWidget(RdmDevice* device, RdmSubDevice* subDevice, RdmControl* rdmControl,
                          QWidget* parent = nullptr);
    ~RdmEndpointTreeWidget() override;

    QTreeView* view() const { return m_view; }
    QAbstractItemModel* model() const { return m_model; }
    QSortFilterProxyModel* proxy() const { return m_proxy; }
    // The endpoint changes the device refused, with their reasons, until the next request to each.
    QLabel* refusalLabel() const { return m_refusalLabel; }

public slots:
    // Asks again for the selected top-level endpoints, or for all of them without a selection.
    void refreshEndpoints();

private:
    void showRefusals();

    QPointer<QAbstractItemModel> m_model;
    QPointer<RdmSubDevice> m_subDevice;
    RdmControl* m_control;
    QLabel* m_refusalLabel;
    QSortFilterProxyModel* m_proxy;
    RdmEndpointTimingDelegate* m_delegate;
    QTreeView* m_view;
    QPushButton* m_refreshButton;
};
