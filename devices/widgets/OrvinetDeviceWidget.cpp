/*
 * Stacks the device model, a sort proxy and the tree view, and passes user actions back down to
 * the model. Indexes from the view belong to the proxy and are mapped to the source before the
 * model sees them. Device counts travel the other way, from the model to the title of an enclosing
 * widget.
 */
#include "OrvinetDeviceWidget.h"

#include "DeviceSortProxy.h"
#include "DeviceTreeView.h"
#include "OrvinetDeviceModel.h"
#include "WrappedTextDelegate.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QShortcut>

OrvinetDeviceWidget::OrvinetDeviceWidget(NetworkDeviceData* root, QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OrvinetDeviceWidget"));
    resize(400, 300);
    m_ui.horizontalLayout = new QHBoxLayout(this);
    m_ui.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_ui.horizontalLayout->setContentsMargins(0, 0, 0, 0);
    m_ui.treeView = new DeviceTreeView(this);
    m_ui.treeView->setObjectName(QStringLiteral("treeView"));
    m_ui.treeView->setDragDropMode(QAbstractItemView::DropOnly);
    m_ui.treeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_ui.horizontalLayout->addWidget(m_ui.treeView);

    // Has no parent, so the destructor must delete it.
    m_model = new OrvinetDeviceModel(root, nullptr);
    m_proxy = new DeviceSortProxy(this);
    m_proxy->setSourceModel(m_model);
    // DeviceTreeView's drop handling depends on this exact chain, a sort proxy directly over the
    // device model.
    m_ui.treeView->setModel(m_proxy);

    QHeaderView* header = m_ui.treeView->header();
    header->setVisible(true);
    header->setStretchLastSection(true);
    header->setSectionsMovable(true);
    header->setSortIndicatorShown(true);
    // Set before sorting is enabled, because setSortingEnabled sorts at once by the column and
    // order the indicator shows.
    header->setSortIndicator(0, Qt::AscendingOrder);
    m_ui.treeView->setColumnWidth(0, 240);
    // Port rows carry long texts ("Universe: 11 (ArtNet …"): in the narrow dock they wrap
    // onto further lines rather than being cut off.
    m_ui.treeView->setItemDelegateForColumn(1, new WrappedTextDelegate(m_ui.treeView));
    m_ui.treeView->setSortingEnabled(true);
    header->setSectionsClickable(true);
    m_proxy->sort(0, Qt::AscendingOrder);

    connect(m_model, &OrvinetDeviceModel::devCountChanged, this, &OrvinetDeviceWidget::devCountChanged);

    // Three key presses in a row, not one combination; the same holds for the collapse sequence.
    m_expandAll = new QShortcut(QKeySequence(tr("Shift+A, Shift+N, Shift+D")), this);
    connect(m_expandAll, &QShortcut::activated, m_ui.treeView, &QTreeView::expandAll);
    m_collapseAll = new QShortcut(QKeySequence(tr("Ctrl+A, Ctrl+N, Ctrl+D")), this);
    connect(m_collapseAll, &QShortcut::activated, m_ui.treeView, &QTreeView::collapseAll);
    // Only while the focus is in this list: the first key of either would otherwise take Ctrl+A
    // (select all) and Shift+A from every other view of the window.
    m_expandAll->setContext(Qt::WidgetWithChildrenShortcut);
    m_collapseAll->setContext(Qt::WidgetWithChildrenShortcut);

    connect(m_ui.treeView, &QAbstractItemView::doubleClicked, this, &OrvinetDeviceWidget::devDoubleClicked);
}

// Deletes children by hand to fix the order. Each removes itself from its parent on deletion, so
// QWidget does not delete it again.
OrvinetDeviceWidget::~OrvinetDeviceWidget()
{
    delete m_expandAll;
    delete m_collapseAll;
    // The view goes before the models it shows.
    delete m_ui.treeView;
    // The proxy goes before its source model, so it never refers to a deleted one.
    delete m_proxy;
    delete m_model;
}

// The title belongs to the grandparent, the widget two levels up. While this widget has no such
// ancestor, the count is dropped.
void OrvinetDeviceWidget::devCountChanged(int count)
{
    QWidget* parent = parentWidget();
    QWidget* dock = parent ? parent->parentWidget() : nullptr;
    if (dock)
        dock->setWindowTitle(tr("Network Devices (%1)").arg(count));
}

void OrvinetDeviceWidget::devDoubleClicked(const QModelIndex& index)
{
    m_model->doubleClicked(m_proxy->mapToSource(index));
}

// Reached when the tree view leaves the event unhandled. The menu is for the first selected index,
// not for the position of the cursor; with no selection the model is not asked.
void OrvinetDeviceWidget::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndexList selected = m_ui.treeView->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    m_model->rightClicked(m_proxy->mapToSource(selected.first()));
    event->accept();
}
