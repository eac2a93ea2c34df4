/*
 * Shows a sub-device's endpoints in a sortable tree, with a Refresh button and a red label for
 * refused changes. The model comes from the controller and reaches the view through a sorting
 * proxy, so selections have to be mapped back before the model can use them. Refresh passes the
 * selected indexes, or those of the whole tree, to the model. The label is rebuilt from the
 * sub-device's refusals at construction and whenever they change.
 */
#include "RdmEndpointTreeWidget.h"

#include "RdmContainer.h"
#include "RdmControl.h"
#include "RdmEndpointTimingDelegate.h"
#include "RdmEndpointTreeModel.h"
#include "RdmPid.h"
#include "RdmRefusal.h"
#include "RdmSubDevice.h"
#include "RdmTypedEntryDelegate.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpacerItem>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The draft endpoint parameters are taken up to the end of their block, one past the last draft
// parameter (Rdm::PidDraftEndpointListChange).
const quint16 DraftEndpointBlockLast = 0x7FEF;
} // namespace

RdmEndpointTreeWidget::RdmEndpointTreeWidget(RdmDevice* device, RdmSubDevice* subDevice,
                                             RdmControl* rdmControl, QWidget* parent)
    : QWidget(parent), m_subDevice(subDevice), m_control(rdmControl)
{
    setObjectName(QStringLiteral("RdmEndpointTreeWidget"));
    resize(400, 300);
    setWindowTitle(tr("Form"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("treeViewEnd"));
    // Several endpoints can be picked for one refresh; refreshEndpoints also needs a multiple
    // selection mode, because selectAll does nothing in a single selection view.
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* tree = new QVBoxLayout;
    tree->addWidget(m_view);
    m_refusalLabel = new QLabel(this);
    m_refusalLabel->setObjectName(QStringLiteral("refusalLabel"));
    // Plain text keeps markup characters in a reason literal and shows the newlines that join the
    // refusals.
    m_refusalLabel->setTextFormat(Qt::PlainText);
    m_refusalLabel->setWordWrap(true);
    QPalette palette = m_refusalLabel->palette();
    palette.setColor(QPalette::WindowText, QColor(230, 60, 50));
    m_refusalLabel->setPalette(palette);
    m_refusalLabel->hide();
    tree->addWidget(m_refusalLabel);
    layout->addLayout(tree);
    auto* buttons = new QVBoxLayout;
    buttons->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_refreshButton = new QPushButton(tr("Refresh"), this);
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    buttons->addWidget(m_refreshButton);
    buttons->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addLayout(buttons);

    // Without a controller the model stays null: the proxy then has no rows and refreshEndpoints
    // returns early.
    if (rdmControl)
        m_model = rdmControl->getRdmEndpointTreeModel(device, subDevice);
    // The proxy lets go of a model that goes, and the view then shows nothing.
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    m_view->setModel(m_proxy);
    m_view->header()->setVisible(true);
    m_view->header()->setStretchLastSection(false);
    m_view->setSortingEnabled(true);
    // A column's own delegate takes precedence over the view's, so this one serves the columns
    // other than the timing column.
    m_view->setItemDelegate(new RdmTypedEntryDelegate(m_view));
    // It has no parent and the view does not take ownership of a delegate, so the destructor has
    // to delete it.
    m_delegate = new RdmEndpointTimingDelegate(device, subDevice);
    m_view->setItemDelegateForColumn(RdmEndpointTreeModel::TimingColumn, m_delegate);
    // Pairs of column and least width; column 2 is not listed and keeps the header's default. If
    // column 0's title needs 110 pixels, it gets 110 and not 90.
    const int widths[][2] = {{0, 90}, {1, 205}, {3, 60}, {4, 200}, {5, 50}, {6, 50}};
    // A header is never narrower than its title.
    for (const auto& width : widths)
        m_view->header()->resizeSection(width[0],
                                        qMax(width[1], m_view->header()->sectionSizeHint(width[0])));
    m_proxy->sort(0, Qt::AscendingOrder);
    m_view->header()->setSortIndicator(0, Qt::AscendingOrder);
    connect(m_refreshButton, &QPushButton::clicked, this, &RdmEndpointTreeWidget::refreshEndpoints);
    if (subDevice)
        connect(subDevice, &RdmSubDevice::refusalChanged, this, &RdmEndpointTreeWidget::showRefusals);
    showRefusals();
}

// Rebuilds the whole text from the present refusals, so one that has been lifted disappears
// without separate bookkeeping. With none left, or the sub-device gone, the label is hidden and
// takes no room.
void RdmEndpointTreeWidget::showRefusals()
{
    QStringList lines;
    if (m_subDevice) {
        QList<quint16> pids = m_subDevice->refusedPids();
        // Sorting by number keeps the lines in a stable order, whatever order the sub-device lists
        // them in.
        std::sort(pids.begin(), pids.end());
        const RdmContainer* catalogue = m_control ? m_control->catalogue() : nullptr;
        for (quint16 pid : qAsConst(pids)) {
            // The endpoint parameters, in their published and their draft numbers.
            const bool endpoint =
                (pid >= Rdm::PidEndpointList && pid <= Rdm::PidEndpointResponderListChange) ||
                (pid >= Rdm::PidDraftBackgroundQueuedStatusPolicy && pid <= DraftEndpointBlockLast);
            const RdmRefusal* refusal = m_subDevice->refusal(pid);
            // Refused reads are left out; the label speaks of changes the operator tried to make.
            if (!endpoint || refusal->commandClass != Rdm::SetCommand)
                continue;
            // Without a catalogue the number replaces the name, padded to four hex digits, so that
            // 0x7FEF reads 0x7fef.
            const QString parameter = catalogue ? catalogue->pidName(pid)
                                                : QStringLiteral("0x%1").arg(pid, 4, 16, QLatin1Char('0'));
            lines << tr("Set refused by the device: %1: %2").arg(parameter, refusal->reasonText);
        }
    }
    m_refusalLabel->setText(lines.join(QLatin1Char('\n')));
    m_refusalLabel->setVisible(!lines.isEmpty());
}

RdmEndpointTreeWidget::~RdmEndpointTreeWidget()
{
    // The view is a child widget and outlives this body, so it has to let go of the delegate
    // before the delegate is deleted.
    m_view->setItemDelegateForColumn(RdmEndpointTreeModel::TimingColumn, nullptr);
    delete m_delegate;
}

void RdmEndpointTreeWidget::refreshEndpoints()
{
    auto* model = qobject_cast<RdmEndpointTreeModel*>(m_model.data());
    if (!model)
        return;
    QItemSelectionModel* selection = m_view->selectionModel();
    // The selection is in the proxy's sorted rows, while the model expects its own: its row 5 may
    // well be shown first.
    QModelIndexList indexes = m_proxy->mapSelectionToSource(selection->selection()).indexes();
    if (indexes.isEmpty()) {
        // Everything is selected just long enough to collect the indexes, then cleared again, so
        // the operator still sees no selection.
        m_view->selectAll();
        indexes = m_proxy->mapSelectionToSource(selection->selection()).indexes();
        selection->clearSelection();
    }
    model->refreshSelectedEndpoints(indexes);
}
