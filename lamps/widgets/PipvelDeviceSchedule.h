#pragma once

#include <QHash>
#include <QItemSelection>
#include <QList>
#include <QVector>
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
    // What the view showed of its rows before the model was reset, by the rows' keys (the model's
    // KeyRole): a row's path of keys from its top-level row down. The view's order of the top-level
    // keys is kept while there is a current or a top row to find a neighbour for.
    struct ViewState
    {
        QVector<QVector<int>> expanded;
        QVector<int> current;
        int currentColumn = 0;
        QVector<int> top;
        QVector<int> order;
        int currentRow = -1;
        int topRow = -1;
    };

    QModelIndexList selectedSourceIndexes() const;
    // A reset of the model (a removal of many runs of rows among them) would close every row and
    // lose the current one: the rows left that were expanded open again, the current row stays on
    // its fixture or, when that went, moves to the nearest row left above it (below it at the top)
    // as it does when a run of rows is removed, and the view stays scrolled where it was.
    void saveViewState();
    void restoreViewState();
    QVector<int> keyPath(QModelIndex index) const;
    void saveExpanded(const QModelIndex& parent, QVector<int>& path);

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
    ViewState m_saved;
};
