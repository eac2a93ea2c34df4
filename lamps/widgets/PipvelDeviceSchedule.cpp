#include "PipvelDeviceSchedule.h"

#include "DockWindow.h"
#include "LampDeviceControlWidget.h"
#include "LampPatchRefusalText.h"
#include "PipvelDeviceScheduleModel.h"
#include "ScreenMessageBox.h"
#include "ShowData.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

PipvelDeviceSchedule::PipvelDeviceSchedule(ShowData& showData, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(QStringLiteral("PipvelDeviceScheduleClass"));

    m_treeForm = new QWidget(this);
    m_treeForm->setObjectName(QStringLiteral("PipvelDeviceScheduleWidget"));
    auto* treeLayout = new QHBoxLayout(m_treeForm);
    treeLayout->setSpacing(3);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    m_view = new QTreeView(m_treeForm);
    m_view->setObjectName(QStringLiteral("scheduleView"));
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setAlternatingRowColors(true);
    treeLayout->addWidget(m_view);

    m_buttonForm = new QWidget(this);
    m_buttonForm->setObjectName(QStringLiteral("PipvelDeviceScheduleControls"));
    auto* buttonLayout = new QHBoxLayout(m_buttonForm);
    m_lockButton = new QPushButton(tr("Lock"), m_buttonForm);
    m_lockButton->setObjectName(QStringLiteral("lockButton"));
    m_controlButton = new QPushButton(tr("Control"), m_buttonForm);
    m_controlButton->setObjectName(QStringLiteral("controlButton"));
    m_releaseButton = new QPushButton(tr("Release"), m_buttonForm);
    m_releaseButton->setObjectName(QStringLiteral("releaseButton"));
    // Locking and releasing happen in the control panel; these two have no action here.
    m_lockButton->setEnabled(false);
    m_releaseButton->setEnabled(false);
    buttonLayout->addWidget(m_lockButton);
    buttonLayout->addWidget(m_controlButton);
    buttonLayout->addWidget(m_releaseButton);

    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(3);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_treeForm);
    m_layout->addWidget(m_buttonForm);

    m_model = new PipvelDeviceScheduleModel(showData, this);
    // Told before the proxy and the view hear of it: the view lets go of its rows as soon as it
    // knows a reset is coming.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &PipvelDeviceSchedule::saveViewState);
    m_proxy = new QSortFilterProxyModel(m_view);
    m_proxy->setSourceModel(m_model);
    // IDs sort as numbers, not as texts.
    m_proxy->setSortRole(Qt::DisplayRole);
    m_proxy->sort(0, Qt::AscendingOrder);
    m_view->setModel(m_proxy);
    m_view->setSortingEnabled(true);

    QHeaderView* header = m_view->header();
    header->setStretchLastSection(true);
    header->setSectionsMovable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(0, Qt::AscendingOrder);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_view->setColumnHidden(PipvelDeviceScheduleModel::ManufacturerColumn, true);

    connect(m_controlButton, &QPushButton::clicked, this, &PipvelDeviceSchedule::controlDevice);
    connect(m_view, &QTreeView::doubleClicked, this, &PipvelDeviceSchedule::handleDoubleClick);
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PipvelDeviceSchedule::selectionChanged);
    // Made after the view's own: the view has reset itself when the state comes back.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &PipvelDeviceSchedule::restoreViewState);
}

void PipvelDeviceSchedule::setProtocolNames(const QHash<int, QString>* names)
{
    m_model->setProtocolNames(names);
}

QModelIndexList PipvelDeviceSchedule::selectedSourceIndexes() const
{
    return m_proxy->mapSelectionToSource(m_view->selectionModel()->selection()).indexes();
}

void PipvelDeviceSchedule::handleDoubleClick(const QModelIndex&)
{
    controlDevice();
}

void PipvelDeviceSchedule::controlDevice()
{
    const QModelIndexList indexes = selectedSourceIndexes();
    const QList<LampDevice*> devices = m_model->selectedLampDevices(indexes);
    // A fixture the open could not take has no type to drive: the operator hears which and why.
    const QString notLoaded = m_model->notLoadedText(indexes);
    if (!notLoaded.isEmpty()) {
        ScreenMessageBox::critical(
            this, tr("Critical Error"),
            tr("These devices were not loaded with the project and can't be controlled:\n") + notLoaded);
        if (devices.isEmpty())
            return;
    }
    // The dock's parent is the main window: schedule, its dock's inner widget, the dock, the window.
    QWidget* window = parentWidget() && parentWidget()->parentWidget()
                          ? parentWidget()->parentWidget()->parentWidget()
                          : nullptr;
    auto* mainWindow = qobject_cast<QMainWindow*>(window);
    // The title bar's close button closes the panel for good.
    auto* dock = new DockWindow(tr("Control"), window, Qt::WindowFlags(), false, false);
    dock->setAttribute(Qt::WA_DeleteOnClose);
    dock->setObjectName(QStringLiteral("controlpanel"));
    auto* panel = new LampDeviceControlWidget(dock);
    dock->setContentWidget(panel);
    connect(panel, &QObject::destroyed, dock, &QWidget::close);
    if (!mainWindow) {
        panel->close();
        dock->close();
        return;
    }
    if (m_controlPanelSetup)
        m_controlPanelSetup(panel);
    mainWindow->addDockWidget(Qt::TopDockWidgetArea, dock);
    dock->setFloating(true);
    dock->setUnlocked(true);
    for (const LampDevice* device : devices)
        panel->addLampDevice(device);
    panel->startLockCheck();
    // Placed once its content is in (the idle note may have made it taller), then shown there.
    placeAtPointer(dock, QCursor::pos());
    dock->show();
}

void PipvelDeviceSchedule::placeAtPointer(QWidget* window, const QPoint& pointer)
{
    const QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        window->move(pointer);
        return;
    }
    const QRect area = screen->availableGeometry();
    if (QLayout* layout = window->layout())
        layout->activate();
    // What the window system adds around the window (the title bar among it).
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    const QSize size = window->size().expandedTo(window->minimumSizeHint()).boundedTo(area.size() - frame);
    if (size != window->size())
        window->resize(size);
    const QSize outer = size + frame;
    // move() places the frame's top left corner.
    window->move(qBound(area.left(), pointer.x(), area.right() + 1 - outer.width()),
                 qBound(area.top(), pointer.y(), area.bottom() + 1 - outer.height()));
}

void PipvelDeviceSchedule::removeDevice()
{
    const QModelIndexList indexes = selectedSourceIndexes();
    // The selection is given up at once, before any row goes: left standing, every run of rows
    // removed would make the view work through all rows still selected, and the highlight follow
    // each step, which for a selection of many runs takes time in the square of its size.
    m_view->selectionModel()->clearSelection();
    m_model->removeLampDevices(indexes);
}

QVector<int> PipvelDeviceSchedule::keyPath(QModelIndex index) const
{
    QVector<int> path;
    for (; index.isValid(); index = index.parent())
        path.prepend(index.data(PipvelDeviceScheduleModel::KeyRole).toInt());
    return path;
}

void PipvelDeviceSchedule::saveExpanded(const QModelIndex& parent, QVector<int>& path)
{
    m_saved.expanded << path;
    const int rows = m_proxy->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = m_proxy->index(row, 0, parent);
        if (!m_view->isExpanded(child))
            continue;
        path << child.data(PipvelDeviceScheduleModel::KeyRole).toInt();
        saveExpanded(child, path);
        path.removeLast();
    }
}

void PipvelDeviceSchedule::saveViewState()
{
    m_saved = ViewState();
    const auto topLevel = [](QModelIndex index) {
        while (index.parent().isValid())
            index = index.parent();
        return index;
    };
    const QModelIndex current = m_view->currentIndex();
    const QModelIndex top = m_view->indexAt(QPoint(0, 0));
    m_saved.current = keyPath(current);
    m_saved.currentColumn = std::max(current.column(), 0);
    m_saved.currentRow = current.isValid() ? topLevel(current).row() : -1;
    m_saved.top = keyPath(top);
    m_saved.topRow = top.isValid() ? topLevel(top).row() : -1;
    const bool withOrder = current.isValid() || top.isValid();
    const int rows = m_proxy->rowCount();
    if (withOrder)
        m_saved.order.reserve(rows);
    QVector<int> path(1);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_proxy->index(row, 0);
        path[0] = index.data(PipvelDeviceScheduleModel::KeyRole).toInt();
        if (withOrder)
            m_saved.order << path[0];
        if (m_view->isExpanded(index))
            saveExpanded(index, path);
    }
}

void PipvelDeviceSchedule::restoreViewState()
{
    ViewState saved;
    std::swap(saved, m_saved);
    if (saved.expanded.isEmpty() && saved.order.isEmpty())
        return;
    // The rows left by key, once: each lookup afterwards takes constant time. A key of 0 is none.
    const auto key = [](const QModelIndex& index) {
        return index.data(PipvelDeviceScheduleModel::KeyRole).toInt();
    };
    QHash<int, int> rows;
    const int count = m_proxy->rowCount();
    rows.reserve(count);
    for (int row = 0; row < count; ++row) {
        if (const int k = key(m_proxy->index(row, 0)))
            rows.insert(k, row);
    }
    // The parts of each row looked into, by key, made when first needed.
    QHash<QModelIndex, QHash<int, int>> parts;
    const auto find = [&](const QVector<int>& path) {
        QModelIndex index;
        for (int i = 0; i < path.size(); ++i) {
            if (path.at(i) == 0)
                return QModelIndex();
            if (i == 0) {
                const auto it = rows.constFind(path.at(i));
                if (it == rows.constEnd())
                    return QModelIndex();
                index = m_proxy->index(*it, 0);
                continue;
            }
            auto it = parts.find(index);
            if (it == parts.end()) {
                it = parts.insert(index, {});
                const int partCount = m_proxy->rowCount(index);
                for (int row = 0; row < partCount; ++row)
                    it->insert(key(m_proxy->index(row, 0, index)), row);
            }
            const auto part = it->constFind(path.at(i));
            if (part == it->constEnd())
                return QModelIndex();
            index = m_proxy->index(*part, 0, index);
        }
        return index;
    };
    // A row that went gives way to the nearest one left above it, or else below it.
    const auto neighbour = [&](int at, bool upFirst) {
        for (int pass = 0; pass < 2; ++pass) {
            const bool up = (pass == 0) == upFirst;
            for (int i = up ? at - 1 : at + 1; i >= 0 && i < saved.order.size(); i += up ? -1 : 1) {
                const auto it = rows.constFind(saved.order.at(i));
                if (it != rows.constEnd())
                    return m_proxy->index(*it, 0);
            }
        }
        return QModelIndex();
    };
    // Parents come before their parts: each opens before what is below it.
    for (const QVector<int>& path : qAsConst(saved.expanded)) {
        const QModelIndex index = find(path);
        if (index.isValid())
            m_view->expand(index);
    }
    if (saved.currentRow >= 0) {
        QModelIndex current = find(saved.current);
        if (!current.isValid())
            current = neighbour(saved.currentRow, true);
        if (current.isValid())
            m_view->selectionModel()->setCurrentIndex(current.sibling(current.row(), saved.currentColumn),
                                                      QItemSelectionModel::NoUpdate);
    }
    if (saved.topRow >= 0) {
        QModelIndex top = find(saved.top);
        // The rows that went from the top of the view: the next one left takes their place.
        if (!top.isValid())
            top = neighbour(saved.topRow, false);
        if (top.isValid())
            m_view->scrollTo(top, QAbstractItemView::PositionAtTop);
    }
}

void PipvelDeviceSchedule::unpatchDevice()
{
    m_model->unpatchLampDevices(selectedSourceIndexes());
}

void PipvelDeviceSchedule::patchDevice()
{
    // Each selected unpatched fixture goes where the open of its project or Add & Patch meant to
    // place it but could not; the box words the refusals as Add & Patch does.
    const QModelIndexList indexes = selectedSourceIndexes();
    QString text = LampPatchRefusalText::sections(m_model->patchLampDevices(indexes));
    const QString notLoaded = m_model->notLoadedText(indexes);
    if (!notLoaded.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) +
                tr("Unable to patch following devices, they were not loaded with the project:\n") +
                notLoaded + QLatin1Char('\n');
    if (!text.isEmpty())
        ScreenMessageBox::critical(this, tr("Critical Error"), text + tr("\nDevices are left unpatched."));
}

void PipvelDeviceSchedule::selectionChanged(const QItemSelection&, const QItemSelection&)
{
    if (m_highlight)
        m_highlight(m_model->selectedRootIds(selectedSourceIndexes()));
}

void PipvelDeviceSchedule::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_view->selectionModel()->hasSelection())
        return;
    QMenu menu(this);
    QAction* control = menu.addAction(QIcon(QStringLiteral(":/action_icon/control_icon")), tr("Control"));
    connect(control, &QAction::triggered, this, &PipvelDeviceSchedule::controlDevice);
    QAction* patch = menu.addAction(QIcon(QStringLiteral(":/action_icon/patch_icon")), tr("Patch"));
    connect(patch, &QAction::triggered, this, &PipvelDeviceSchedule::patchDevice);
    QAction* unpatch = menu.addAction(tr("Unpatch"));
    connect(unpatch, &QAction::triggered, this, &PipvelDeviceSchedule::unpatchDevice);
    QAction* remove = menu.addAction(tr("Remove"));
    connect(remove, &QAction::triggered, this, &PipvelDeviceSchedule::removeDevice);
    menu.exec(event ? event->globalPos() : QCursor::pos());
}
