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
