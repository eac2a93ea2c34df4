/*
 * Shows the generators in a table that sorts through a proxy and lets the user add, remove and
 * edit them. The constructor builds the widgets first, then stacks the view on the proxy and the
 * proxy on the model, and gives the editable columns their own delegates. User actions start from
 * the selection, which is in sorted view positions, and are translated to model rows before the
 * model acts on them. The context menu is built afresh for each request.
 */
#include "GeneratorControlWidget.h"

#include "GeneratorData.h"
#include "GeneratorFunctionDelegate.h"
#include "GeneratorProtocolDelegate.h"
#include "GeneratorSpinBoxDelegate.h"
#include "GeneratorTableModel.h"
#include "SizeCachingDelegate.h"

#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

GeneratorControlWidget::GeneratorControlWidget(GeneratorData& data, const DmxSlotLabels* slotLabels,
                                               QWidget* parent)
    : QWidget(parent)
{
    // Has to come first: it creates m_tableView and m_addButton, which the rest of the constructor
    // uses.
    setupUi();
    m_model = new GeneratorTableModel(data, slotLabels, this);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    // The view knows only proxy indexes. One taken from it needs mapToSource() before it goes to
    // m_model, and one from m_model needs mapFromSource() before it goes to the view.
    m_tableView->setModel(m_proxy);

    // Rows are sized to their contents: with thousands of generators every cell is measured, and
    // the measurements are kept.
    m_tableView->setItemDelegate(new SizeCachingDelegate(this));
    // One instance serves four columns and tells them apart by the index's column. The view does
    // not take ownership of delegates, so this widget is their parent.
    auto* spinBoxDelegate = new GeneratorSpinBoxDelegate(data.protocols().ranges(), this);
    m_tableView->setItemDelegateForColumn(GeneratorTableModel::PriorityColumn, spinBoxDelegate);
    m_tableView->setItemDelegateForColumn(GeneratorTableModel::StartColumn, spinBoxDelegate);
    m_tableView->setItemDelegateForColumn(GeneratorTableModel::StopColumn, spinBoxDelegate);
    m_tableView->setItemDelegateForColumn(GeneratorTableModel::FpsColumn, spinBoxDelegate);
    m_tableView->setItemDelegateForColumn(GeneratorTableModel::ProtocolColumn,
                                          new GeneratorProtocolDelegate(data.protocols().names(), this));
    m_tableView->setItemDelegateForColumn(GeneratorTableModel::FunctionColumn,
                                          new GeneratorFunctionDelegate(data.functionNames(), this));

    QHeaderView* header = m_tableView->horizontalHeader();
    header->setStretchLastSection(true);
    // Moving a section changes its visual place only; delegates, widths and sorting go by the
    // logical column number.
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    // The view's own sorting is not switched on, so the indicator is just drawn; rows are put in
    // order by the calls to m_proxy->sort().
    header->setSortIndicatorShown(true);
    header->setSortIndicator(GeneratorTableModel::NameColumn, Qt::AscendingOrder);
    header->resizeSection(GeneratorTableModel::StateColumn, 40);
    header->resizeSection(GeneratorTableModel::ProtocolColumn, 80);
    header->resizeSection(GeneratorTableModel::PriorityColumn, 50);
    header->resizeSection(GeneratorTableModel::StartColumn, 50);
    header->resizeSection(GeneratorTableModel::StopColumn, 50);
    header->resizeSection(GeneratorTableModel::FpsColumn, 50);
    // The header has flipped its indicator by the time it reports the click.
    connect(header, &QHeaderView::sectionClicked, this,
            [this, header](int section) { m_proxy->sort(section, header->sortIndicatorOrder()); });
    m_proxy->sort(GeneratorTableModel::NameColumn, Qt::DescendingOrder);

    m_tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tableView, &QTableView::customContextMenuRequested, this,
            &GeneratorControlWidget::showContextMenu);
    connect(m_addButton, &QPushButton::clicked, this, &GeneratorControlWidget::addButtonPressed);
}

void GeneratorControlWidget::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("GeneratorControlWidgetClass"));
    resize(400, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    m_addButton = new QPushButton(this);
    m_addButton->setObjectName(QStringLiteral("addGeneratorButton"));
    m_addButton->setText(tr("Add generator"));
    m_addButton->setIcon(QIcon(QStringLiteral(":/action_icon/list_add")));
    layout->addWidget(m_addButton);

    m_tableView = new QTableView(this);
    m_tableView->setObjectName(QStringLiteral("generatorTableView"));
    m_tableView->setAlternatingRowColors(true);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setShowGrid(false);
    m_tableView->verticalHeader()->setVisible(false);
    m_tableView->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_tableView);

    setWindowTitle(tr("DMX Generator"));
}

// With whole-row selection, selectedRows() gives one index per row, in its first column. The order
// is that of the selection, not of the model, so callers must not rely on it.
QModelIndexList GeneratorControlWidget::selectedSourceRows() const
{
    QModelIndexList rows;
    const QModelIndexList selected = m_tableView->selectionModel()->selectedRows();
    for (const QModelIndex& index : selected)
        rows.append(m_proxy->mapToSource(index));
    return rows;
}

void GeneratorControlWidget::addButtonPressed()
{
    m_model->addGenerator();
    // The new generator is the model's last row, but sorting may show it anywhere, so its Start
    // cell is mapped to the proxy before the editor is opened there.
    const QModelIndex start = m_model->index(m_model->rowCount() - 1, GeneratorTableModel::StartColumn);
    m_tableView->openPersistentEditor(m_proxy->mapFromSource(start));
}

void GeneratorControlWidget::removeGenerator()
{
    m_model->removeGenerators(selectedSourceRows());
}

void GeneratorControlWidget::openControlPanel()
{
    // Owned by the outermost window (the main window, also while the dock floats), so that the
    // panel stays above it.
    QWidget* owner = window();
    // A floating dock is a window with a parent: window() stops at the dock, and the loop climbs
    // on to the main window, which has no parent and ends it.
    while (owner->parentWidget())
        owner = owner->parentWidget()->window();
    m_model->showControlPanel(selectedSourceRows(), owner);
}

bool GeneratorControlWidget::fillContextMenu(QMenu* menu)
{
    const QModelIndexList rows = selectedSourceRows();
    if (rows.isEmpty())
        return false;
    menu->addAction(tr("Remove"), this, &GeneratorControlWidget::removeGenerator);
    // The panel entry needs exactly one selected row; showControlPanel() checks the same
    // conditions again.
    if (rows.size() == 1 && m_model->isControlGenerator(rows.first()))
        menu->addAction(QIcon(QStringLiteral(":/action_icon/control_icon")), tr("Control panel"), this,
                        &GeneratorControlWidget::openControlPanel);
    return true;
}

// The position arrives in viewport coordinates, hence the mapping through the viewport and not the
// table, whose header would shift the menu.
void GeneratorControlWidget::showContextMenu(const QPoint& position)
{
    QMenu menu(this);
    if (fillContextMenu(&menu))
        menu.exec(m_tableView->viewport()->mapToGlobal(position));
}
