#pragma once

#include <QModelIndexList>
#include <QWidget>

class QMenu;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class RdmControl;
class RdmSensorTableModel;

// The sensors of the RDM devices with their values, limits and the operator's alarm and poll
// choices, content of the "RDM sensors" dock.
class RdmSensorTable : public QWidget
{
    Q_OBJECT
public:
    explicit RdmSensorTable(RdmControl* control, QWidget* parent = nullptr);

    QTableView* table() const { return m_table; }
    RdmSensorTableModel* model() const { return m_model; }
    QSortFilterProxyModel* proxy() const { return m_proxy; }
    // The context menu as it would open now: "Poll" with "On" and "Off" only with a selection.
    // The caller owns it.
    QMenu* createContextMenu();

public slots:
    void refreshAllSensorValues();
    void refreshSelectedSensorValues();
    void refreshPollingSensorValues();
    void pollOn();
    void pollOff();

private:
    void showContextMenu(const QPoint& position);
    QModelIndexList selectedSourceIndexes() const;

    RdmControl* m_control;
    RdmSensorTableModel* m_model;
    QSortFilterProxyModel* m_proxy;
    QTableView* m_table;
    QPushButton* m_allButton;
    QPushButton* m_selectedButton;
    QPushButton* m_pollingButton;
};
