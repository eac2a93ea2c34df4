/*
 * Shows the log as a flat table by chaining model, sort proxy and tree view, starting with column
 * 0 descending. The constructor builds the view first and then attaches the models and sets up the
 * header. Clearing goes to the source model, and the view follows through the proxy.
 */
#include "ArtNetLogWidget.h"

#include "ArtNetLogModel.h"
#include "ArtNetLogProxy.h"
#include "QSoundLogPlayer.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>

ArtNetLogWidget::ArtNetLogWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    // Creates m_treeView, which the lines below use.
    setupUi();

    m_model = new ArtNetLogModel(this);
    m_model->setSoundPlayer(std::make_unique<QSoundLogPlayer>());
    m_proxy = new ArtNetLogProxy(this);
    m_proxy->setSourceModel(m_model);
    m_treeView->setModel(m_proxy);

    // The header has sections only once the model is set, and resizing a section that does not
    // exist does nothing, so this follows setModel.
    QHeaderView* header = m_treeView->header();
    header->setStretchLastSection(true);
    header->setSectionsMovable(true);
    header->resizeSection(0, 150);
    header->resizeSection(1, 100);
    header->resizeSection(2, 120);
    header->resizeSection(3, 150);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(0, Qt::DescendingOrder);

    // Enabling sorting sorts at once by the header's current indicator, so the indicator is set
    // beforehand.
    m_treeView->setSortingEnabled(true);
    m_treeView->setUniformRowHeights(true);
    m_proxy->sort(0, Qt::DescendingOrder);
}

void ArtNetLogWidget::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ArtNetLogWidgetClass"));
    resize(400, 304);
    m_hboxLayout = new QHBoxLayout(this);
    m_hboxLayout->setSpacing(0);
    m_hboxLayout->setContentsMargins(0, 0, 0, 0);
    m_hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    m_treeView = new QTreeView(this);
    m_treeView->setObjectName(QStringLiteral("artNetLogTreeView"));
    m_treeView->setSelectionMode(QAbstractItemView::NoSelection);
    m_treeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_treeView->setRootIsDecorated(false);
    m_hboxLayout->addWidget(m_treeView);
    setWindowTitle(tr("ArtNet Log"));
}

QMenu* ArtNetLogWidget::createContextMenu()
{
    auto* menu = new QMenu(this);
    QAction* clear = menu->addAction(QIcon(QStringLiteral(":/action_icon/clear_icon")), tr("Clear"));
    connect(clear, &QAction::triggered, this, &ArtNetLogWidget::clearLog);
    return menu;
}

void ArtNetLogWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createContextMenu();
    menu->exec(event->globalPos());
    // The menu is a child of this widget; without the delete, one menu would pile up per right
    // click until the widget goes.
    delete menu;
}

void ArtNetLogWidget::clearLog()
{
    m_model->clear();
}
