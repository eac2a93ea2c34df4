#pragma once

#include <QHash>
#include <QItemSelection>
#include <QList>
#include <QWidget>

#include <functional>

class LampDeviceControlWidget;
class PipvelDeviceScheduleModel;
class QPushButton;
class QSortFilterProxyModel;
class QTreeView;
class QVBoxLayout;
class ShowData;

// The show's fixtures with their parts, ID, type and patch, and the fixtures the open could not
// take with why, content of the "Patch" dock: opens the control panel of the selected fixtures,
// patches them again where they were meant to go, unpatches or removes them, and highlights their
// slots in the universe views while they are selected.
class PipvelDeviceSchedule : public QWidget
{
    Q_OBJECT
public:
    using HighlightDevices = std::function<void(const QList<int>&)>;
    using ControlPanelSetup = std::function<void(LampDeviceControlWidget*)>;

    explicit PipvelDeviceSchedule(ShowData& showData, QWidget* parent = nullptr,
                                  Qt::WindowFlags flags = Qt::WindowFlags());

    // The collaborators: protocol names of the "Patched" cells, the universe views' highlight of
    // the selected fixtures' root IDs, and what a new control panel needs before fixtures join it.
    void setProtocolNames(const QHash<int, QString>* names);
    void setHighlightDevices(HighlightDevices highlight) { m_highlight = std::move(highlight); }
    void setControlPanelSetup(ControlPanelSetup setup) { m_controlPanelSetup = std::move(setup); }

    PipvelDeviceScheduleModel* model() const { return m_model; }
    QSortFilterProxyModel* proxy() const { return m_proxy; }
    QTreeView* view() const { return m_view; }

public slots:
    void controlDevice();
    void removeDevice();
    void unpatchDevice();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private slots:
    void handleDoubleClick(const QModelIndex& index);
    void patchDevice();
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

private:
    QModelIndexList selectedSourceIndexes() const;
    // Moves the window's top left corner to the pointer, then back as far as needed for its whole
    // frame to lie inside the free area of the pointer's screen (shrunk to it where need be).
    static void placeAtPointer(QWidget* window, const QPoint& pointer);

    QWidget* m_treeForm;
    QWidget* m_buttonForm;
    QVBoxLayout* m_layout;
    QTreeView* m_view;
    QPushButton* m_lockButton;
    QPushButton* m_controlButton;
    QPushButton* m_releaseButton;
    PipvelDeviceScheduleModel* m_model;
    QSortFilterProxyModel* m_proxy;
    HighlightDevices m_highlight;
    ControlPanelSetup m_controlPanelSetup;
};
