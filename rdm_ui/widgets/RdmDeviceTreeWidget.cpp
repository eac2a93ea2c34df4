/*
 * Builds the operator's table of RDM devices and passes what the operator asks for to the device
 * model. The view shows a sorting proxy placed over the model, so the selection is mapped back to
 * source indexes before it reaches the model. The context menu is built anew for each right click
 * from what the selected devices support, and its entries call slots that read the selection again
 * when they run. Traffic counts and discovery progress come back by signals and timers, and
 * failures of the log and the status mail end in one replaceable message box.
 */
#include "RdmDeviceTreeWidget.h"

#include "CounterBar.h"
#include "Preferences.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmDeviceTreeModel.h"
#include "RdmPid.h"
#include "RdmTypedEntryDelegate.h"
#include "RdmUiResources.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QSortFilterProxyModel>
#include <QSpacerItem>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// Milliseconds, so the forced discovery button stays locked for 60 seconds unless
// setForceDiscoveryGuard sets another time.
const int ForceDiscoveryGuardMs = 60000;

// Holds the one message box function that all instances share. The static is filled with the
// default on the first call, so setCriticalBox can run before any widget exists.
RdmDeviceTreeWidget::CriticalBox& criticalBox()
{
    static RdmDeviceTreeWidget::CriticalBox box = [](QWidget* parent, const QString& title,
                                                     const QString& text) {
        QMessageBox::critical(parent, title, text);
    };
    return box;
}

} // namespace

void RdmDeviceTreeWidget::setCriticalBox(CriticalBox box)
{
    // The replacement applies to the whole process, including widgets already built. An empty
    // function silences the messages, because showCritical tests it before the call.
    criticalBox() = std::move(box);
}

RdmDeviceTreeWidget::RdmDeviceTreeWidget(RdmControl* rdmControl, RdmActionDialogs* dialogs, QWidget* parent)
    : QWidget(parent), m_control(rdmControl)
{
    // Runs ahead of the icon lines below, which load their pictures from ":/" resource paths.
    registerRdmUiResources();
    setObjectName(QStringLiteral("RdmDeviceTreeWidget"));
    resize(613, 317);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->setContentsMargins(6, 0, 0, 0);

    m_rdmButton = new QToolButton(this);
    m_rdmButton->setObjectName(QStringLiteral("rdmButton"));
    m_rdmButton->setCheckable(true);
    m_rdmButton->setStyleSheet(QStringLiteral("border: none;"));
    QIcon traffic;
    // The button is checkable and the icon follows its state by itself: green while checked, red
    // while not. No slot has to swap the picture.
    traffic.addFile(QStringLiteral(":/rdm_icon/rdm_xlr5_green"), QSize(), QIcon::Normal, QIcon::On);
    traffic.addFile(QStringLiteral(":/rdm_icon/rdm_xlr5_red"), QSize(), QIcon::Normal, QIcon::Off);
    m_rdmButton->setIcon(traffic);
    row->addWidget(m_rdmButton);

    const auto bar = [this](const char* name, const QString& format) {
        auto* progress = new CounterBar(this);
        progress->setObjectName(QLatin1String(name));
        progress->setMaximumSize(100, 12);
        progress->setValue(0);
        progress->setTextVisible(true);
        progress->setInvertedAppearance(false);
        progress->setFormat(format);
        return progress;
    };
    m_loadBar = bar("loadBar", QStringLiteral("%v / %m"));
    m_activityBar = bar("activityBar", QStringLiteral("%v"));
    // The activity bar starts without a range. rdmMsgCountChanged raises the maximum as larger
    // counts arrive, so the bar is scaled to the highest count seen so far.
    m_activityBar->setMaximum(0);
    row->addWidget(m_loadBar);
    row->addWidget(m_activityBar);
    row->addItem(new QSpacerItem(40, 6, QSizePolicy::Expanding, QSizePolicy::Minimum));

    const auto button = [this, row](const char* name, const char* icon) {
        auto* push = new QPushButton(this);
        push->setObjectName(QLatin1String(name));
        // A null name leaves the button with text alone, as for the forced discovery button.
        if (icon)
            push->setIcon(QIcon(QLatin1String(icon)));
        row->addWidget(push);
        return push;
    };
    m_logButton = button("logButton", ":/action_icon/log_storage");
    m_idOffButton = button("idOffButton", ":/action_icon/identify_icon");
    m_refreshButton = button("refreshButton", ":/action_icon/refresh_icon");
    m_forceDiscoveryButton = button("forceDiscoveryButton", nullptr);
    outer->addLayout(row);

    m_treeView = new QTreeView(this);
    m_treeView->setObjectName(QStringLiteral("treeView"));
    m_treeView->setAlternatingRowColors(true);
    m_treeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_treeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_treeView->setRootIsDecorated(false);
    // A view does not take ownership of its delegate, so the view is passed as the parent to have
    // the delegate deleted with it.
    m_treeView->setItemDelegate(new RdmTypedEntryDelegate(m_treeView));
    // Every row is one line: the view need not measure each row it refreshes to know its height.
    m_treeView->setUniformRowHeights(true);
    outer->addWidget(m_treeView);

    // Created without a parent, so the destructor has to delete it. That keeps the order of
    // destruction in this class's hands instead of leaving it to Qt's child list.
    m_model = new RdmDeviceTreeModel(rdmControl, dialogs, nullptr);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    m_treeView->setModel(m_proxy);
    QHeaderView* header = m_treeView->header();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(0, Qt::AscendingOrder);
    header->setSectionsMovable(true);
    header->setStretchLastSection(true);
    // One entry per column, counted from 0 in the model's order. The -1 leaves column 5 at the
    // header's default width, and the 24 for column 0 gives way to the resize mode set after the
    // loop.
    const int widths[] = {24, 50, 180, 120, 50, -1, 180, 180, 180, 60, 50, 100, 100, 90, 180, 180, 180};
    for (int column = 0; column < int(sizeof widths / sizeof widths[0]); ++column) {
        if (widths[column] > 0)
            m_treeView->setColumnWidth(column, widths[column]);
    }
    // The state column holds the state's icon and its digit: as wide as both need in the style
    // in use, whatever the rows show.
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Sorting on: a header click sorts the proxy by that column.
    m_treeView->setSortingEnabled(true);
    // Names the same column and order as the sort indicator set above, so the header arrow and the
    // rows agree from the start.
    m_proxy->sort(0, Qt::AscendingOrder);

    // Shows the stored startup preference on the button and nothing more. setChecked does not emit
    // clicked, and the traffic switch is connected to clicked, so this line does not itself turn
    // traffic on or off.
    m_rdmButton->setChecked(Preferences::instance()
                                ->getPref(QStringLiteral("Rdm"), QStringLiteral("RdmGeneralPref"),
                                          QStringLiteral("enableRdmStartup"))
                                .toBool());

    // Has to exist before retranslateUi runs at the end of the constructor, since the text of the
    // discovery button depends on whether this timer is active.
    m_forceDiscoveryTimer = new QTimer(this);
    m_forceDiscoveryTimer->setSingleShot(true);
    m_forceDiscoveryTimer->setInterval(ForceDiscoveryGuardMs);
    m_selectAll = new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_A), this);
    // Only while the focus is in this list: elsewhere in the window Ctrl+A selects all of the
    // view that has the focus.
    m_selectAll->setContext(Qt::WidgetWithChildrenShortcut);

    connect(m_forceDiscoveryTimer, &QTimer::timeout, this, &RdmDeviceTreeWidget::forceDiscTimerTimedOut);
    connect(m_logButton, &QPushButton::clicked, this, &RdmDeviceTreeWidget::logData);
    connect(m_refreshButton, &QPushButton::clicked, m_model, &RdmDeviceTreeModel::refreshData);
    connect(m_forceDiscoveryButton, &QPushButton::clicked, this, &RdmDeviceTreeWidget::forceDiscoveryClicked);
    connect(m_model, &RdmDeviceTreeModel::devCountChanged, this, &RdmDeviceTreeWidget::devCountChanged);
    connect(m_treeView, &QTreeView::doubleClicked, this, &RdmDeviceTreeWidget::doubleClickedDevice);
    // Without a control object the widget still opens. The two bars then stay at their initial
    // values, and the traffic and identify off buttons have nothing connected to their clicks.
    if (rdmControl) {
        // The load bar is driven by two signals: one sets the range and the other the position
        // within it, which its format shows as "position / range".
        connect(rdmControl, &RdmControl::rdmPoolCount, m_loadBar, &QProgressBar::setMaximum);
        connect(rdmControl, &RdmControl::rdmMsgProcessCount, m_loadBar, &QProgressBar::setValue);
        connect(rdmControl, &RdmControl::rdmMsgCount, this, &RdmDeviceTreeWidget::rdmMsgCountChanged);
        connect(m_rdmButton, &QToolButton::clicked, rdmControl, &RdmControl::enableRdmTraffic);
        connect(m_idOffButton, &QPushButton::clicked, rdmControl, &RdmControl::identifyAllOff);
    }
    connect(m_selectAll, &QShortcut::activated, this, &RdmDeviceTreeWidget::selectAllDevices);
    retranslateUi();
}

RdmDeviceTreeWidget::~RdmDeviceTreeWidget()
{
    // Taken apart from the outside in: the view lets go of the proxy, then the proxy goes, then
    // the model it reads from. Deleting the model first would leave the proxy and the view
    // reacting to a vanishing source. The proxy also has this widget as its parent, but deleting
    // it here removes it from the child list, so it is not deleted twice.
    m_treeView->setModel(nullptr);
    delete m_proxy;
    delete m_model;
}

void RdmDeviceTreeWidget::retranslateUi()
{
    setWindowTitle(tr("RDM Devices"));
    m_logButton->setText(tr("Log"));
    m_idOffButton->setText(tr("Identify OFF"));
    m_idOffButton->setToolTip(tr("Set all RDM devices identify off"));
    m_refreshButton->setText(tr("Refresh"));
    m_refreshButton->setToolTip(tr("Refreshes RDM device info and do incremental discovery"));
    // A language change can arrive during the guard time. Asking the timer keeps "Discovering..."
    // on the button in the new language instead of announcing that it is ready again.
    m_forceDiscoveryButton->setText(m_forceDiscoveryTimer->isActive() ? tr("Discovering...")
                                                                      : tr("Force discovery"));
    m_forceDiscoveryButton->setToolTip(tr("Clear RDM device data and forces nodes for full discovery"));
}

void RdmDeviceTreeWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

void RdmDeviceTreeWidget::setForceDiscoveryGuard(int milliseconds)
{
    // If the guard is already running, QTimer restarts it with the new interval, so the full new
    // time counts from this call.
    m_forceDiscoveryTimer->setInterval(milliseconds);
}

void RdmDeviceTreeWidget::showCritical(const QString& text)
{
    // Callers may pass their failure text unchecked: an empty text means success and shows
    // nothing.
    if (!text.isEmpty() && criticalBox())
        criticalBox()(this, tr("Critical Error"), text);
}

// ---- tool row and title ----

void RdmDeviceTreeWidget::devCountChanged(int total, int online, int)
{
    // The dock is expected two levels up, with one container between it and this widget. With
    // fewer ancestors there is no title to set and the counts are dropped.
    QWidget* dock = parentWidget() ? parentWidget()->parentWidget() : nullptr;
    // The online count comes first: a total of 10 with 8 online reads "RDM Devices (8/10)".
    if (dock)
        dock->setWindowTitle(tr("RDM Devices (%1/%2)").arg(online).arg(total));
}

void RdmDeviceTreeWidget::rdmMsgCountChanged(int count)
{
    // The range has to grow before the value is set, because QProgressBar ignores a value above
    // its maximum. With a maximum of 5, a count of 8 first raises it to 8. A later count of 3 then
    // shows as 3 out of 8, since the maximum is not lowered here.
    if (count > m_activityBar->maximum())
        m_activityBar->setMaximum(count);
    m_activityBar->setValue(count);
}

void RdmDeviceTreeWidget::savingData(bool saving)
{
    // Locks the traffic switch while data is being saved. Its checked state and icon colour are
    // left as they are.
    m_rdmButton->setEnabled(!saving);
}

void RdmDeviceTreeWidget::forceDiscoveryClicked()
{
    // The running timer is the guard, so a call that does not come from the button is held back as
    // well.
    if (m_forceDiscoveryTimer->isActive())
        return;
    m_forceDiscoveryButton->setText(tr("Discovering..."));
    m_forceDiscoveryButton->setEnabled(false);
    m_model->forceDiscovery();
    // Started after the model call returns, so the guard time counts from there. The button is
    // already disabled by then, and forceDiscTimerTimedOut enables it again.
    m_forceDiscoveryTimer->start();
}

void RdmDeviceTreeWidget::forceDiscTimerTimedOut()
{
    m_forceDiscoveryButton->setText(tr("Force discovery"));
    m_forceDiscoveryButton->setEnabled(true);
}

void RdmDeviceTreeWidget::logData()
{
    QString failure = m_model->logDevices(selectedSourceIndexes());
    // The operator is told where the missing directory is set.
    const QString missing = RdmDeviceData::tr("RDM log path not defined");
    // The failure text may hold several lines, so the message is looked for as a whole line and
    // not as part of another. It is translated in the context of RdmDeviceData, which lets the
    // comparison work in the language in use. The hint goes on a new line directly below it, and
    // other lines stay unchanged.
    if (failure.split(QLatin1Char('\n')).contains(missing))
        failure.replace(missing, missing + QLatin1Char('\n') +
                                     tr("Set the log directory in Preferences \u2192 RDM \u2192 Logging."));
    showCritical(failure);
}

void RdmDeviceTreeWidget::sendStatusMail()
{
    QString failure;
    // The text is shown on a false result; whatever the model writes into it on success is
    // ignored.
    if (!m_model->sendStatusMail(&failure))
        showCritical(failure);
}

void RdmDeviceTreeWidget::selectAllDevices()
{
    m_treeView->selectAll();
}

QModelIndexList RdmDeviceTreeWidget::selectedSourceIndexes() const
{
    if (!m_treeView->selectionModel())
        return {};
    // Rows are selected whole, so one selected device contributes an index for each of its
    // selectable columns. The model's methods therefore receive several indexes per device.
    // Mapping is needed because proxy row numbers change with the sorting, while the model knows
    // its own rows.
    return m_proxy->mapSelectionToSource(m_treeView->selectionModel()->selection()).indexes();
}

void RdmDeviceTreeWidget::doubleClickedDevice(const QModelIndex& index)
{
    const QModelIndex source = m_proxy->mapToSource(index);
    // The column is compared after mapping to the source. It is a logical number, so dragging the
    // header sections into another order does not change which cell opens the panel.
    if (source.column() != RdmDeviceTreeModel::UidColumn)
        return;
    // Passes the clicked cell alone: other selected rows do not join the panel, unlike with the
    // Control entry of the menu.
    m_model->openControlPanel({source});
}

// ---- device actions ----

void RdmDeviceTreeWidget::identifyDeviceOn()
{
    // The slots from here to captureDMXSnapshot read the selection at the moment they run. If it
    // changes while the menu is open, the action goes to the new selection, not to the one the
    // menu was built for.
    m_model->setIdentify(selectedSourceIndexes(), true);
}

void RdmDeviceTreeWidget::identifyDeviceOff()
{
    m_model->setIdentify(selectedSourceIndexes(), false);
}

void RdmDeviceTreeWidget::setIdentifyMode(int mode)
{
    m_model->setIdentifyMode(selectedSourceIndexes(), mode);
}

void RdmDeviceTreeWidget::patchDevice()
{
    m_model->openPatchWindow(selectedSourceIndexes());
}

void RdmDeviceTreeWidget::setPatchMark(int mark)
{
    m_model->setPatchMark(selectedSourceIndexes(), mark);
}

void RdmDeviceTreeWidget::controlDevice()
{
    m_model->openControlPanel(selectedSourceIndexes());
}

void RdmDeviceTreeWidget::showMessages()
{
    m_model->openStatusMessages(selectedSourceIndexes());
}

void RdmDeviceTreeWidget::clearDevice()
{
    m_model->removeDevices(selectedSourceIndexes());
}

void RdmDeviceTreeWidget::refreshDevice()
{
    m_model->refreshDevices(selectedSourceIndexes());
}

void RdmDeviceTreeWidget::setPersonality(int personality)
{
    // Expects a number counted from 1; the menu adds 1 to the list position before calling.
    // setDimCurve follows the same rule.
    m_model->setPersonality(selectedSourceIndexes(), personality);
}

void RdmDeviceTreeWidget::setDimCurve(int curve)
{
    m_model->setDimmerCurve(selectedSourceIndexes(), curve);
}

void RdmDeviceTreeWidget::setLampOn()
{
    m_model->setLampState(selectedSourceIndexes(), 1);
}

void RdmDeviceTreeWidget::setLampOff()
{
    m_model->setLampState(selectedSourceIndexes(), 0);
}

void RdmDeviceTreeWidget::setDisplayInvert(int value)
{
    m_model->setDisplayInvert(selectedSourceIndexes(), value);
}

void RdmDeviceTreeWidget::setPanInvertOn()
{
    m_model->setPanInvert(selectedSourceIndexes(), true);
}

void RdmDeviceTreeWidget::setPanInvertOff()
{
    m_model->setPanInvert(selectedSourceIndexes(), false);
}

void RdmDeviceTreeWidget::setTiltInvertOn()
{
    m_model->setTiltInvert(selectedSourceIndexes(), true);
}

void RdmDeviceTreeWidget::setTiltInvertOff()
{
    m_model->setTiltInvert(selectedSourceIndexes(), false);
}

void RdmDeviceTreeWidget::setPanTiltSwapOn()
{
    m_model->setPanTiltSwap(selectedSourceIndexes(), true);
}

void RdmDeviceTreeWidget::setPanTiltSwapOff()
{
    m_model->setPanTiltSwap(selectedSourceIndexes(), false);
}

void RdmDeviceTreeWidget::setDisplayLevel()
{
    // The value is taken from the slider that sent the signal, so this slot works through a signal
    // connection from a QSlider. Called directly, it finds no sender and does nothing.
    auto* slider = qobject_cast<QSlider*>(sender());
    if (slider)
        m_model->setDisplayLevel(selectedSourceIndexes(), slider->value());
}

void RdmDeviceTreeWidget::setFactiryDefaults()
{
    m_model->setFactoryDefaults(selectedSourceIndexes());
}

void RdmDeviceTreeWidget::resetDeviceWarm()
{
    // 1 and 255 are the RDM reset codes for a warm and a cold reset, not positions in a list.
    m_model->resetDevices(selectedSourceIndexes(), 1);
}

void RdmDeviceTreeWidget::resetDeviceCold()
{
    m_model->resetDevices(selectedSourceIndexes(), 255);
}

void RdmDeviceTreeWidget::setPowerState(int state)
{
    m_model->setPowerState(selectedSourceIndexes(), state);
}

void RdmDeviceTreeWidget::setLockState(int state)
{
    m_model->setLockState(selectedSourceIndexes(), state);
}

void RdmDeviceTreeWidget::setLockPin()
{
    m_model->setLockPin(selectedSourceIndexes());
}

void RdmDeviceTreeWidget::rideRororUpgrade()
{
    m_model->openSplitterUpgrade(selectedSourceIndexes());
}

void RdmDeviceTreeWidget::setDMXFailMode(Rdm::rideroror_dmx_failmode_option option)
{
    m_model->setDmxFailMode(selectedSourceIndexes(), option);
}

void RdmDeviceTreeWidget::setDMXStartupMode(Rdm::rideroror_dmx_startup_option option)
{
    m_model->setDmxStartupMode(selectedSourceIndexes(), option);
}

void RdmDeviceTreeWidget::captureDMXSnapshot()
{
    m_model->captureSnapshot(selectedSourceIndexes());
}

// ---- the device menu ----

void RdmDeviceTreeWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = buildContextMenu(this);
    // popup returns at once while the menu is still open, so the menu cannot be a local object.
    // This attribute has Qt delete it once it closes; otherwise each right click would leave a
    // menu behind as a child of this widget.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QMenu* RdmDeviceTreeWidget::buildContextMenu(QWidget* parent)
{
    const QModelIndexList indexes = selectedSourceIndexes();
    const QList<RdmDevice*> devices = m_model->devicesFromIndexes(indexes);
    const bool selection = !devices.isEmpty();
    // An entry is offered when the whole selection supports its parameter, so one device without
    // it hides the entry for all. Some entries below test this result alone, so the model's answer
    // for an empty list decides whether they appear without a selection.
    const auto all = [&](quint16 pid) { return m_model->allSupport(devices, pid); };
    const auto icon = [](const char* path) { return QIcon(QLatin1String(path)); };

    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("rdmDeviceMenu"));
    // Adds a submenu with On and Off for parameters with two states. The slots take no argument,
    // so each state needs its own method.
    const auto pair = [this, menu](const QIcon& picture, const QString& title,
                                   void (RdmDeviceTreeWidget::*on)(), void (RdmDeviceTreeWidget::*off)()) {
        QMenu* sub = menu->addMenu(picture, title);
        sub->addAction(tr("On"), this, on);
        sub->addAction(tr("Off"), this, off);
        return sub;
    };

    if (selection) {
        menu->addAction(icon(":/action_icon/clear_icon"), tr("Clear"), this,
                        &RdmDeviceTreeWidget::clearDevice);
        pair(icon(":/action_icon/identify_icon"), tr("Identify"), &RdmDeviceTreeWidget::identifyDeviceOn,
             &RdmDeviceTreeWidget::identifyDeviceOff);
    }
    if (selection && all(Rdm::PidIdentifyMode)) {
        QMenu* sub = menu->addMenu(tr("Identify Mode"));
        sub->addAction(tr("Quiet"), this, [this] { setIdentifyMode(Rdm::IdentifyQuiet); });
        sub->addAction(tr("Loud"), this, [this] { setIdentifyMode(Rdm::IdentifyLoud); });
    }
    if (selection) {
        QMenu* patch = menu->addMenu(icon(":/action_icon/patch_icon"), tr("Patch"));
        patch->addAction(tr("Patch"), this, &RdmDeviceTreeWidget::patchDevice);
        patch->addAction(tr("Set mark"), this, [this] { setPatchMark(1); });
        patch->addAction(tr("Clear mark"), this, [this] { setPatchMark(0); });
        menu->addAction(icon(":/action_icon/speech_balloon"), tr("Messages"), this,
                        &RdmDeviceTreeWidget::showMessages);
        menu->addAction(icon(":/action_icon/refresh_black_icon"), tr("Refresh"), this,
                        &RdmDeviceTreeWidget::refreshDevice);
        menu->addAction(icon(":/action_icon/control_icon"), tr("Control"), this,
                        &RdmDeviceTreeWidget::controlDevice);
    }
    const QStringList personalities = m_model->personalityList(indexes);
    if (!personalities.isEmpty()) {
        QMenu* sub = menu->addMenu(icon(":/action_icon/personality_icon"), tr("Personality"));
        // The position is captured by value because the loop is long over when the action fires.
        // Personalities count from 1 in RDM: the third entry has i = 2 and sends 3.
        for (int i = 0; i < personalities.size(); ++i)
            sub->addAction(personalities.at(i), this, [this, i] { setPersonality(i + 1); });
    }
    const QStringList curves = m_model->curveList(indexes);
    if (!curves.isEmpty()) {
        QMenu* sub = menu->addMenu(icon(":/action_icon/curve_icon"), tr("Dimmer curve"));
        for (int i = 0; i < curves.size(); ++i)
            sub->addAction(curves.at(i), this, [this, i] { setDimCurve(i + 1); });
    }
    if (selection && all(Rdm::PidLampState))
        pair(icon(":/action_icon/lamp_icon"), tr("Lamp"), &RdmDeviceTreeWidget::setLampOn,
             &RdmDeviceTreeWidget::setLampOff);
    const QStringList inverts = m_model->displayInvertList(indexes);
    if (all(Rdm::PidDisplayInvert) && !inverts.isEmpty()) {
        QMenu* sub = menu->addMenu(icon(":/action_icon/display_icon"), tr("Display invert"));
        // Here the position itself is the value, counted from 0: the second entry sends 1. Adding
        // 1 as for personalities and curves would choose the wrong mode.
        for (int i = 0; i < inverts.size(); ++i)
            sub->addAction(inverts.at(i), this, [this, i] { setDisplayInvert(i); });
    }
    if (all(Rdm::PidDisplayLevel)) {
        QMenu* sub = menu->addMenu(icon(":/action_icon/bright_icon"), tr("Display level"));
        auto* slider = new QSlider(Qt::Horizontal, sub);
        slider->setObjectName(QStringLiteral("displayLevelSlider"));
        slider->setRange(0, 255);
        slider->setFixedWidth(200);
        slider->setTickPosition(QSlider::TicksBelow);
        // The slider opens at 0 whatever level the devices have, so its position is no reading of
        // the present level.
        slider->setValue(0);
        // A menu takes actions, not widgets, so the slider is wrapped in one. The action takes
        // ownership of the slider and the submenu owns the action, so both go with the menu.
        auto* holder = new QWidgetAction(sub);
        holder->setDefaultWidget(slider);
        sub->addAction(holder);
        // Connected to the release and not to each change of value, so a drag sends one level
        // instead of a stream of them. The level slot is connected before the close, and slots run
        // in that order, so the value is read before the menu goes.
        connect(slider, &QSlider::sliderReleased, this, &RdmDeviceTreeWidget::setDisplayLevel);
        connect(slider, &QSlider::sliderReleased, menu, &QMenu::close);
    }
    if (all(Rdm::PidPanInvert))
        pair(icon(":/action_icon/pan_icon"), tr("Pan invert"), &RdmDeviceTreeWidget::setPanInvertOn,
             &RdmDeviceTreeWidget::setPanInvertOff);
    if (all(Rdm::PidTiltInvert))
        pair(icon(":/action_icon/tilt_icon"), tr("Tilt invert"), &RdmDeviceTreeWidget::setTiltInvertOn,
             &RdmDeviceTreeWidget::setTiltInvertOff);
    if (all(Rdm::PidPanTiltSwap))
        pair(QIcon(), tr("Pan/tilt swap"), &RdmDeviceTreeWidget::setPanTiltSwapOn,
             &RdmDeviceTreeWidget::setPanTiltSwapOff);
    if (all(Rdm::PidFactoryDefaults))
        menu->addAction(icon(":/action_icon/factory_icon"), tr("Factory defaults"), this,
                        &RdmDeviceTreeWidget::setFactiryDefaults);
    if (all(Rdm::PidResetDevice)) {
        QMenu* sub = menu->addMenu(icon(":/action_icon/plain_power_icon"), tr("Reset device"));
        sub->addAction(tr("Warm"), this, &RdmDeviceTreeWidget::resetDeviceWarm);
        sub->addAction(tr("Cold"), this, &RdmDeviceTreeWidget::resetDeviceCold);
    }
    if (all(Rdm::PidPowerState)) {
        QMenu* sub = menu->addMenu(icon(":/action_icon/plain_power_icon"), tr("Power state"));
        // The numbers are RDM power state codes with a gap between 2 and 255, so they are written
        // out here and not derived from the position in the menu.
        sub->addAction(tr("Off"), this, [this] { setPowerState(0); });
        sub->addAction(tr("Shutdown"), this, [this] { setPowerState(1); });
        sub->addAction(tr("Standby"), this, [this] { setPowerState(2); });
        sub->addAction(tr("Normal"), this, [this] { setPowerState(255); });
    }
    const QStringList locks = m_model->lockStateList(indexes);
    if (!locks.isEmpty()) {
        QMenu* sub = menu->addMenu(icon(":/action_icon/lock_icon"), tr("Lock state"));
        // Lock states count from 0, so the position is sent unchanged.
        for (int i = 0; i < locks.size(); ++i)
            sub->addAction(locks.at(i), this, [this, i] { setLockState(i); });
    }
    if (m_model->canSetLockPin(devices))
        menu->addAction(icon(":/action_icon/pincode_icon"), tr("Set lock pin"), this,
                        &RdmDeviceTreeWidget::setLockPin);

    // The flags start from whether anything is selected, because the loop does not run for an
    // empty list and would otherwise leave them true. From there a device can only turn a flag
    // off.
    bool splitters = selection;
    bool failModes = selection;
    bool startupModes = selection;
    bool snapshots = selection;
    for (const RdmDevice* device : devices) {
        splitters = splitters && RdmDeviceTreeModel::isOwnSplitter(device);
        // The mode entries need the splitter modes and also the matching information already held
        // for the device. With two splitters of which one lacks fail mode information, the fail
        // mode menu is hidden while the startup mode menu can still appear.
        const bool modes = RdmDeviceTreeModel::hasSplitterModes(device);
        failModes = failModes && modes && device->hasDmxFailModeInfo();
        startupModes = startupModes && modes && device->hasDmxStartupModeInfo();
        snapshots = snapshots && modes && device->presetInfo();
    }
    if (failModes) {
        QMenu* sub = menu->addMenu(tr("Set DMX fail mode"));
        sub->addAction(tr("Do nothing"), this, [this] { setDMXFailMode(Rdm::FailModeDoNothing); });
        sub->addAction(tr("Resend last frame"), this,
                       [this] { setDMXFailMode(Rdm::FailModeResendLastFrame); });
        sub->addAction(tr("Send snapshot"), this, [this] { setDMXFailMode(Rdm::FailModeSendSnapshot); });
    }
    if (startupModes) {
        QMenu* sub = menu->addMenu(tr("Set DMX startup mode"));
        sub->addAction(tr("Do nothing"), this, [this] { setDMXStartupMode(Rdm::StartupModeDoNothing); });
        sub->addAction(tr("Send snapshot"), this,
                       [this] { setDMXStartupMode(Rdm::StartupModeSendSnapshot); });
    }
    if (snapshots)
        menu->addAction(icon(":/action_icon/capture"), tr("Capture snapshot"), this,
                        &RdmDeviceTreeWidget::captureDMXSnapshot);
    if (splitters)
        menu->addAction(icon(":/action_icon/upgrade"), tr("Upgrade firmware"), this,
                        &RdmDeviceTreeWidget::rideRororUpgrade);
    // Added without a condition, since the mail does not depend on the selection. The menu
    // therefore has at least this entry, even when no device is selected.
    menu->addAction(icon(":/action_icon/mail_black_icon"), tr("Mail status"), this,
                    &RdmDeviceTreeWidget::sendStatusMail);
    return menu;
}
