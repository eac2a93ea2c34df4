#include "RdmEndpointTreeWidget.h"

#include "RdmControl.h"
#include "RdmEndpointTimingDelegate.h"
#include "RdmEndpointTreeModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpacerItem>
#include <QTreeView>
#include <QVBoxLayout>

RdmEndpointTreeWidget::RdmEndpointTreeWidget(RdmDevice* device, RdmSubDevice* subDevice,
                                             RdmControl* rdmControl, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("RdmEndpointTreeWidget"));
    resize(400, 300);
    setWindowTitle(tr("Form"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("treeViewEnd"));
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_view);
    auto* buttons = new QVBoxLayout;
    buttons->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_refreshButton = new QPushButton(tr("Refresh"), this);
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    buttons->addWidget(m_refreshButton);
    buttons->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addLayout(buttons);

    if (rdmControl)
        m_model = rdmControl->getRdmEndpointTreeModel(device, subDevice);
    // The proxy lets go of a model that goes, and the view then shows nothing.
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    m_view->setModel(m_proxy);
    m_view->header()->setVisible(true);
    m_view->header()->setStretchLastSection(false);
    m_view->setSortingEnabled(true);
    m_delegate = new RdmEndpointTimingDelegate(device, subDevice);
    m_view->setItemDelegateForColumn(RdmEndpointTreeModel::TimingColumn, m_delegate);
    const int widths[][2] = {{0, 90}, {1, 205}, {3, 60}, {4, 200}, {5, 50}, {6, 50}};
    // A header is never narrower than its title.
    for (const auto& width : widths)
        m_view->header()->resizeSection(width[0],
                                        qMax(width[1], m_view->header()->sectionSizeHint(width[0])));
    m_proxy->sort(0, Qt::AscendingOrder);
    m_view->header()->setSortIndicator(0, Qt::AscendingOrder);
    connect(m_refreshButton, &QPushButton::clicked, this, &RdmEndpointTreeWidget::refreshEndpoints);
}

RdmEndpointTreeWidget::~RdmEndpointTreeWidget()
{
    m_view->setItemDelegateForColumn(RdmEndpointTreeModel::TimingColumn, nullptr);
    delete m_delegate;
}

void RdmEndpointTreeWidget::refreshEndpoints()
{
    auto* model = qobject_cast<RdmEndpointTreeModel*>(m_model.data());
    if (!model)
        return;
    QItemSelectionModel* selection = m_view->selectionModel();
    QModelIndexList indexes = m_proxy->mapSelectionToSource(selection->selection()).indexes();
    if (indexes.isEmpty()) {
        m_view->selectAll();
        indexes = m_proxy->mapSelectionToSource(selection->selection()).indexes();
        selection->clearSelection();
    }
    model->refreshSelectedEndpoints(indexes);
}
