/*
 * Shows the received universes in a sorted table and opens floating level views for the selected
 * ones. Rows pass from the registry through the model and a sorting proxy to the table, so a
 * selected index has to be mapped back through the proxy before the model can find its universe.
 * The widget finds its dock and the main window by walking up its parents. Clearing has a fixed
 * order: detach the views, schedule their docks for deletion, then empty the model.
 */
#include "ArtNetUniverseWidget.h"

#include "ArtNetUniverseItem.h"
#include "ArtNetUniverseModel.h"
#include "DmxViewPreferences.h"
#include "DockWindow.h"
#include "NetworkDeviceData.h"
#include "RowStableSortProxy.h"
#include "UniverseDmxView.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QTimer>

ArtNetUniverseWidget::ArtNetUniverseWidget(NetworkDeviceData* registry, QWidget* parent,
                                           Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    // Creates the table view that the rest of the constructor configures, so it has to come first.
    setupUi();
    m_model = new ArtNetUniverseModel(registry, this);
    m_proxy = new RowStableSortProxy(this);
    m_proxy->setSourceModel(m_model);
    m_proxy->setSortRole(ArtNetUniverseModel::SortRole);
    // Universes of one source stay in the order they were first heard, whichever way it sorts.
    m_proxy->setTiesKeepSourceOrder(true);
    m_tableView->setModel(m_proxy);

    QHeaderView* header = m_tableView->horizontalHeader();
    header->setStretchLastSection(true);
    header->setSectionsMovable(true);
    header->setSortIndicatorShown(true);
    // Set before sorting is enabled, because setSortingEnabled(true) sorts at once by whatever
    // column and order the indicator shows.
    header->setSortIndicator(0, Qt::DescendingOrder);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Measuring thousands of rows on every health tick stalls the GUI: the columns fit the rows
    // in sight, and every row is one line of the form's fixed height.
    header->setResizeContentsPrecision(0);
    m_tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tableView->verticalHeader()->hide();
    m_tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setShowGrid(false);
    // "0x0123 (291)" on two lines would double the row.
    m_tableView->setWordWrap(false);

    m_tableView->setSortingEnabled(true);
    m_proxy->sort(0, Qt::DescendingOrder);

    connect(m_tableView, &QTableView::doubleClicked, this, &ArtNetUniverseWidget::handleDoubleClick);
    connect(m_model, &ArtNetUniverseModel::universeCountChanged, this,
            &ArtNetUniverseWidget::universeCountChanged);
    // Read once, so a later change of the preference does not affect views opened from this
    // widget.
    m_dockable = DmxViewPreferences::readBool("dockableDmxView");
}

ArtNetUniverseWidget::~ArtNetUniverseWidget() = default;

void ArtNetUniverseWidget::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ArtNetUniverseWidgetClass"));
    resize(400, 304);
    m_hboxLayout = new QHBoxLayout(this);
    m_hboxLayout->setSpacing(0);
    m_hboxLayout->setContentsMargins(0, 0, 0, 0);
    m_hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    m_tableView = new QTableView(this);
    m_tableView->setObjectName(QStringLiteral("artNetUniverseTableView"));
    // The constructor sets the row header to Fixed, so rows keep this height of 17 pixels whatever
    // they contain.
    m_tableView->verticalHeader()->setDefaultSectionSize(17);
    m_hboxLayout->addWidget(m_tableView);
    setWindowTitle(tr("ArtNet Universes"));
}

void ArtNetUniverseWidget::universeCountChanged(int count)
{
    // New rows may be wider than the columns; measure once after a burst of new universes.
    if (!m_resizePending) {
        // If 40 universes arrive before the event loop runs again, the title is updated 40 times
        // but the columns are measured once.
        m_resizePending = true;
        // Passing this as the context drops the call if the widget is destroyed first. The flag is
        // cleared before measuring, so later arrivals can schedule another pass.
        QTimer::singleShot(0, this, [this] {
            m_resizePending = false;
            // The last column keeps stretching to the edge.
            for (int column = 0; column + 1 < m_model->columnCount(); ++column)
                m_tableView->resizeColumnToContents(column);
        });
    }
    // The dock is the grandparent (the dock's content area sits in between).
    QWidget* parent = parentWidget();
    QWidget* dock = parent ? parent->parentWidget() : nullptr;
    if (dock)
        dock->setWindowTitle(tr("ArtNet Universes (%1)").arg(count));
}

QMenu* ArtNetUniverseWidget::createContextMenu()
{
    auto* menu = new QMenu(this);
    // Viewing and resetting act on selected rows and are offered only when there are some; Clear
    // acts on all universes and is always there.
    if (m_tableView->selectionModel() && m_tableView->selectionModel()->hasSelection()) {
        QAction* view = menu->addAction(QIcon(QStringLiteral(":/action_icon/values_icon")), tr("View DMX"));
        connect(view, &QAction::triggered, this, &ArtNetUniverseWidget::viewDmxValues);
        QAction* reset = menu->addAction(tr("Reset counters"));
        connect(reset, &QAction::triggered, this, &ArtNetUniverseWidget::resetCounters);
    }
    QAction* clear = menu->addAction(QIcon(QStringLiteral(":/action_icon/clear_icon")), tr("Clear"));
    connect(clear, &QAction::triggered, this, &ArtNetUniverseWidget::clearAllUniverses);
    return menu;
}

void ArtNetUniverseWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createContextMenu();
    // exec() returns only after the menu has closed, so the menu can be deleted right after it.
    menu->exec(event->globalPos());
    delete menu;
}

void ArtNetUniverseWidget::viewDmxValues()
{
    // Asking for column 0 gives one index per selected row, so a universe is handled once although
    // all its cells are selected.
    const QModelIndexList selected = m_tableView->selectionModel()->selectedRows(0);
    QWidget* parent = parentWidget();
    QWidget* dockParent = parent ? parent->parentWidget() : nullptr;
    // Widget, content area, dock, main window: each step may be null when the widget is used
    // outside a dock, and the new docks then have no parent.
    QWidget* mainWindowWidget = dockParent ? dockParent->parentWidget() : nullptr;
    auto* mainWindow = qobject_cast<QMainWindow*>(mainWindowWidget);
    for (const QModelIndex& index : selected) {
        ArtNetUniverseItem* item = m_model->universeAt(m_proxy->mapToSource(index));
        UniverseDmxView* view = UniverseDmxView::openDmxView(item);
        // No view means no dock for this row; the other selected rows still get theirs.
        if (!view)
            continue;
        auto* dock = new DockWindow(view->windowTitle(), mainWindowWidget, Qt::WindowFlags(), true, true);
        dock->setObjectName(QStringLiteral("universe_%1").arg(item->universe()));
        dock->setContentWidget(view);
        if (mainWindow)
            mainWindow->addDockWidget(Qt::TopDockWidgetArea, dock);
        // The dock is added to the top area first and then floated, so it is registered with the
        // main window before it leaves it.
        dock->setFloating(true);
        dock->setUnlocked(m_dockable);
        // Done after the content is set, as the size is worked out from it, and before show(), so
        // the window does not first appear elsewhere.
        placeOnScreen(dock, QCursor::pos());
        dock->show();
        // Deletion waits for the event loop, so the docks and their views still exist while
        // clearAllUniverses() empties the model.
        connect(this, &ArtNetUniverseWidget::closeViewOnClear, dock, &QObject::deleteLater);
    }
}

void ArtNetUniverseWidget::placeOnScreen(QWidget* window, const QPoint& wanted)
{
    // At the mouse, but wholly inside the screen's free area, shrunk to it where need be.
    const QScreen* screen = QGuiApplication::screenAt(wanted);
    // The wanted point may lie on no screen at all.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        window->move(wanted);
        return;
    }
    const QRect area = screen->availableGeometry();
    window->adjustSize();
    const QSize size = window->size().boundedTo(area.size());
    window->resize(size);
    // The frame the window system adds around the window.
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    // QRect::right() is the last pixel inside, hence the + 1. With an area from 0 to 1919, a width
    // of 400 and a frame of 10, the largest x is 1510, so a wanted x of 1800 becomes 1510.
    const int x = qBound(area.left(), wanted.x(), area.right() + 1 - size.width() - frame.width());
    const int y = qBound(area.top(), wanted.y(), area.bottom() + 1 - size.height() - frame.height());
    window->move(x, y);
}

void ArtNetUniverseWidget::clearAllUniverses()
{
    // Views stop drawing before their universes go; their docks follow later.
    NetworkDeviceData* registry = m_model->registry();
    for (int row = 0; row < registry->universeCount(); ++row) {
        ArtNetUniverseItem* item = registry->universeAt(row);
        // The cast gives null both for a universe without a view and for a view of another type,
        // and such rows are skipped.
        if (auto* view = qobject_cast<UniverseDmxView*>(item ? item->view() : nullptr))
            view->detach();
    }
    emit closeViewOnClear();
    m_model->clearAll();
}

void ArtNetUniverseWidget::resetCounters()
{
    const QModelIndexList selected = m_tableView->selectionModel()->selectedRows(0);
    for (const QModelIndex& index : selected) {
        if (ArtNetUniverseItem* item = m_model->universeAt(m_proxy->mapToSource(index)))
            item->resetPacketCount();
    }
}

void ArtNetUniverseWidget::handleDoubleClick(const QModelIndex&)
{
    // The clicked index is not used: views open for the whole current selection.
    viewDmxValues();
}
