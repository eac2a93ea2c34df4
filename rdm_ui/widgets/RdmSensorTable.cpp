/*
 * Builds a sortable view on the sensor model and turns button clicks and menu choices into calls
 * on that model. The view sits on a sorting proxy, so its row numbers are not the model's:
 * whatever acts on a selection first maps it through selectedSourceIndexes(). The selection is
 * read when a button or poll action fires, not when it is set up.
 */
#include "RdmSensorTable.h"

#include "RdmSensorTableModel.h"
#include "RdmUiResources.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpacerItem>
#include <QTableView>
#include <QVBoxLayout>

RdmSensorTable::RdmSensorTable(RdmControl* control, QWidget* parent) : QWidget(parent), m_control(control)
{
    setObjectName(QStringLiteral("RdmSensorTable"));
    resize(400, 300);
    setWindowTitle(tr("Form"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Needed before the icon is made: a ":/" path is found only among registered resources.
    registerRdmUiResources();
    const QIcon refresh(QStringLiteral(":/action_icon/refresh_black_icon"));
    const auto button = [&](const char* name, const QString& text, const QString& tip) {
        auto* made = new QPushButton(refresh, text, this);
        made->setObjectName(QLatin1String(name));
        made->setToolTip(tip);
        // The stretching spacer went in first, so the buttons sit at the far end of the row in the
        // order of the calls below.
        buttons->addWidget(made);
        return made;
    };
    m_allButton = button("refreshAllButton", tr("All"), tr("Refresh all"));
    m_selectedButton = button("refreshSelectedButton", tr("Selected"), tr("Refresh selected"));
    m_pollingButton = button("refreshPollingButton", tr("Polling"), tr("Refresh polling"));
    layout->addLayout(buttons);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_table);

    m_model = new RdmSensorTableModel(control, this);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    m_table->setModel(m_proxy);
    QHeaderView* header = m_table->horizontalHeader();
    header->setVisible(true);
    header->setSectionsMovable(true);
    header->setSortIndicatorShown(true);
    // Has to precede setSortingEnabled(true), which sorts at once by the column and order the
    // indicator shows.
    header->setSortIndicator(RdmSensorTableModel::UidColumn, Qt::AscendingOrder);
    // A header is never narrower than its title.
    const int widths[] = {30, 150, 100, 40, 30, 180, 150, 64, 64, 64, 64, 64, 64, 64, 30, 30};
    // Runs after setModel(), as the header has no sections to resize before it. The list holds 16
    // widths, so ColumnCount must not go beyond 16. A title needing 80 pixels in a column listed
    // with 64 gets 80.
    for (int column = 0; column < RdmSensorTableModel::ColumnCount; ++column)
        header->resizeSection(column, qMax(widths[column], header->sectionSizeHint(column)));
    m_table->setSortingEnabled(true);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->verticalHeader()->hide();
    m_proxy->sort(RdmSensorTableModel::UidColumn, Qt::AscendingOrder);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this, &RdmSensorTable::showContextMenu);
    connect(m_allButton, &QPushButton::clicked, this, &RdmSensorTable::refreshAllSensorValues);
    connect(m_selectedButton, &QPushButton::clicked, this, &RdmSensorTable::refreshSelectedSensorValues);
    connect(m_pollingButton, &QPushButton::clicked, this, &RdmSensorTable::refreshPollingSensorValues);
}

// With whole rows selected, a row yields one index per column, so the model receives the same row
// several times. No selection gives an empty list.
QModelIndexList RdmSensorTable::selectedSourceIndexes() const
{
    return m_proxy->mapSelectionToSource(m_table->selectionModel()->selection()).indexes();
}

void RdmSensorTable::refreshAllSensorValues()
{
    m_model->requestAllValues();
}

void RdmSensorTable::refreshSelectedSensorValues()
{
    m_model->requestSelectedValues(selectedSourceIndexes());
}

void RdmSensorTable::refreshPollingSensorValues()
{
    m_model->requestPolledValues();
}

void RdmSensorTable::pollOn()
{
    m_model->setPollFlags(selectedSourceIndexes(), true);
}

void RdmSensorTable::pollOff()
{
    m_model->setPollFlags(selectedSourceIndexes(), false);
}

// The table is the menu's parent, so a menu nobody deletes goes with the table at the latest.
QMenu* RdmSensorTable::createContextMenu()
{
    auto* menu = new QMenu(this);
    if (m_table->selectionModel()->hasSelection()) {
        QMenu* poll = menu->addMenu(tr("Poll"));
        connect(poll->addAction(tr("On")), &QAction::triggered, this, &RdmSensorTable::pollOn);
        connect(poll->addAction(tr("Off")), &QAction::triggered, this, &RdmSensorTable::pollOff);
    }
    return menu;
}

void RdmSensorTable::showContextMenu(const QPoint&)
{
    QMenu* menu = createContextMenu();
    // popup() returns at once, so the menu lives on the heap and deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(QCursor::pos());
}
