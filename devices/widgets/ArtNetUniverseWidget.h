#pragma once

#include <QModelIndex>
#include <QWidget>

class ArtNetUniverseModel;
class NetworkDeviceData;
class QContextMenuEvent;
class QHBoxLayout;
class QMenu;
class QTableView;
class RowStableSortProxy;

// Content of the "ArtNet Universes" dock: the sortable table of received universes, the dock's
// title with their number, and a floating level view dock per universe on request.
class ArtNetUniverseWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ArtNetUniverseWidget(NetworkDeviceData* registry, QWidget* parent = nullptr,
                                  Qt::WindowFlags flags = Qt::WindowFlags());
    ~ArtNetUniverseWidget() override;

    // The model the main window connects to the registry (artNetUniverseAdded) and the log.
    ArtNetUniverseModel* model() const { return m_model; }
    QTableView* tableView() const { return m_tableView; }
    // The context menu for the current selection, built fresh; the caller deletes it.
    QMenu* createContextMenu();

signals:
    void closeViewOnClear();

public slots:
    void universeCountChanged(int count);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private slots:
    void viewDmxValues();
    void clearAllUniverses();
    void resetCounters();
    void handleDoubleClick(const QModelIndex& index);

private:
    void setupUi();
    static void placeOnScreen(QWidget* window, const QPoint& wanted);

    QHBoxLayout* m_hboxLayout = nullptr;
    QTableView* m_tableView = nullptr;
    ArtNetUniverseModel* m_model = nullptr;
    RowStableSortProxy* m_proxy = nullptr;
    bool m_dockable = false;
    bool m_resizePending = false;
};
