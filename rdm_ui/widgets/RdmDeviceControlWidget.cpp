/*
 * Builds a panel that controls one RDM device out of a list, with the forms for its parameters
 * sorted into tabs. Choosing a device refills the sub-device box and leads to
 * subDevSelectionChanged, which builds every page anew from the catalogue and the sub-device's
 * records; createParamWidgets turns one PID into its forms. Destroyed devices, sub-devices and
 * sensors lead to a single queued rebuild. The builders read the shown device, sub-device and
 * sub-device number from members, so these three must be set, and agree, before a page is built.
 */
#include "RdmDeviceControlWidget.h"

#include "RdmContainer.h"
#include "RdmControl.h"
#include "RdmCtrlWidgetCustomPid.h"
#include "RdmCtrlWidgetDmxModeInfo.h"
#include "RdmCtrlWidgetSelect.h"
#include "RdmCtrlWidgetSpinBox.h"
#include "RdmCtrlWidgetText.h"
#include "RdmDevice.h"
#include "RdmDimmerInfo.h"
#include "RdmEndpointInfo.h"
#include "RdmEndpointTreeWidget.h"
#include "RdmParamDescription.h"
#include "RdmPid.h"
#include "RdmPresetInfo.h"
#include "RdmSensor.h"
#include "RdmSensorWidget.h"
#include "RdmSubDevice.h"
#include "RdmUiResources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

const quint32 MaxUnsigned32 = 4294967295u;

// The parameters whose widgets show the value the device told: empty (a text: "not read yet")
// until it did. The capture preset has nothing to read; of the texts only the label can be set,
// and a sub-device's texts, its label among them, are read only when the operator asks for them.
const QSet<quint16> ReadValuePids{
    Rdm::PidDeviceLabel,    Rdm::PidDmxPersonality, Rdm::PidDmxStartAddress,  Rdm::PidDmxFailMode,
    Rdm::PidDmxStartupMode, Rdm::PidMinimumLevel,   Rdm::PidMaximumLevel,     Rdm::PidCurve,
    Rdm::PidDeviceHours,    Rdm::PidLampHours,      Rdm::PidLampStrikes,      Rdm::PidDevicePowerCycles,
    Rdm::PidDisplayInvert,  Rdm::PidDisplayLevel,   Rdm::PidPanInvert,        Rdm::PidTiltInvert,
    Rdm::PidPanTiltSwap,    Rdm::PidShippingLock,   Rdm::PidDeviceUnitNumber, Rdm::PidIdentifyDevice,
    Rdm::PidPowerState,     Rdm::PidIdentifyTimeout};

// Texts the device holds for itself, empty until read, as every text of a sub-device is. The
// device's own model description, manufacturer and software version label come from the
// catalogue, which names one it does not know.
const QSet<quint16> ReadTextPids{Rdm::PidBootSoftwareVersionLabel, Rdm::PidManufacturerUrl,
                                 Rdm::PidProductUrl, Rdm::PidFirmwareUrl, Rdm::PidSerialNumber};
const QSet<quint16> ModelTextPids{Rdm::PidDeviceModelDescription, Rdm::PidManufacturerLabel,
                                  Rdm::PidSoftwareVersionLabel};

// One row of the table that subDevSelectionChanged walks. The sensor, endpoint and custom tabs
// have no row, as each has a builder of its own.
struct TabRange
{
    int tab;
    quint16 first;
    quint16 last;
};

// A tab shows the supported parameters from its first PID to its last; a last PID ending in FF is
// the end of the standard's block for that kind of parameter. The Info tab ends with the boot
// software label, so the URLs and the serial number have no tab.
const TabRange Ranges[] = {
    {RdmDeviceControlWidget::InfoTab, Rdm::PidSupportedParameters, Rdm::PidBootSoftwareVersionLabel},
    {RdmDeviceControlWidget::DmxTab, Rdm::PidDmxPersonality, 0x01FF},
    {RdmDeviceControlWidget::DimmerTab, Rdm::PidDimmerInfo, 0x03FF},
    {RdmDeviceControlWidget::PowerLampTab, Rdm::PidDeviceHours, 0x04FF},
    {RdmDeviceControlWidget::DisplayTab, Rdm::PidDisplayInvert, Rdm::PidDisplayLevel},
    {RdmDeviceControlWidget::ConfigTab, Rdm::PidPanInvert, 0x06FF},
    {RdmDeviceControlWidget::ControlTab, Rdm::PidIdentifyDevice, 0x10FF}};

// The page has no parent yet; setPage hands it to a scroll area, which then owns it. Its layout
// must stay a QVBoxLayout, because the builders cast it to one without a check.
QWidget* newPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return page;
}

// The start-address box can always be read: at 0 Get stays, Set goes; at 0xFFFF both go.
void shapeStartAddress(RdmCtrlWidgetSpinBox& box, qint64 address)
{
    // Neither address lies in 1 to 512, so the range opens to 16 bits to let the box show it. The
    // prefix tells the two apart: 0 appears as "NS: 0" and 65535 as "NA: 65535".
    if (address == 0xFFFF || address == 0) {
        box.setRange(0, 65535);
        box.setPrefix(address == 0 ? RdmDeviceControlWidget::tr("NS: ") : RdmDeviceControlWidget::tr("NA: "));
        box.setGetEnabled(address == 0);
        box.setSetEnabled(false);
    } else {
        // Undoes all of the other branch: when the address changes from 0 to 17, the prefix goes,
        // the range narrows to 1 to 512 and Set comes back.
        box.setPrefix(QString());
        box.setRange(1, 512);
        box.setGetEnabled(true);
        box.setSetEnabled(true);
    }
}

} // namespace

RdmDeviceControlWidget::RdmDeviceControlWidget(const QList<RdmDevice*>* devices, RdmControl* rdmControl,
                                               QWidget* parent)
    : QWidget(parent), m_control(rdmControl)
{
    // Comes before the icons below, which are named by resource paths.
    registerRdmUiResources();
    setObjectName(QStringLiteral("RdmDeviceControlWidget"));
    resize(880, 400);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_allBox = new QCheckBox(this);
    m_allBox->setObjectName(QStringLiteral("allDevCheckBox"));
    m_deviceLabel = new QLabel(this);
    m_deviceBox = new QComboBox(this);
    m_deviceBox->setObjectName(QStringLiteral("deviceComboBox"));
    m_deviceBox->setMinimumWidth(150);
    m_subDeviceLabel = new QLabel(this);
    m_subDeviceBox = new QComboBox(this);
    m_subDeviceBox->setObjectName(QStringLiteral("subDeviceComboBox"));
    top->addWidget(m_allBox);
    top->addWidget(m_deviceLabel);
    top->addWidget(m_deviceBox);
    top->addWidget(m_subDeviceLabel);
    top->addWidget(m_subDeviceBox);
    top->addStretch();
    layout->addLayout(top);
    auto* info = new QFormLayout;
    info->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_manufacturerTitle = new QLabel(this);
    m_modelTitle = new QLabel(this);
    m_firmwareTitle = new QLabel(this);
    m_manufacturer = new QLabel(this);
    m_manufacturer->setObjectName(QStringLiteral("manufacturerLabel"));
    m_model = new QLabel(this);
    m_model->setObjectName(QStringLiteral("modelLabel"));
    m_firmware = new QLabel(this);
    m_firmware->setObjectName(QStringLiteral("firmwareLabel"));
    // The device's own texts, never read as markup.
    for (QLabel* label : {m_manufacturer, m_model, m_firmware})
        label->setTextFormat(Qt::PlainText);
    info->addRow(m_manufacturerTitle, m_manufacturer);
    info->addRow(m_modelTitle, m_model);
    info->addRow(m_firmwareTitle, m_firmware);
    layout->addLayout(info);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    // Indexed by tab number, so the order must match the tab constants and the titles in
    // retranslateUi. The null entry gives its tab no icon.
    const char* icons[] = {
        ":/rdm_icon/rdm_info",       ":/rdm_icon/rdm_xlr5",        ":/rdm_icon/rdm_sensor",
        ":/action_icon/curve_icon",  ":/action_icon/lamp_icon",    ":/action_icon/display_icon",
        ":/rdm_icon/rdm_sensor",     ":/action_icon/control_icon", nullptr,
        ":/action_icon/factory_icon"};
    // Each tab gets its scroll area once and keeps it; later only the page inside is exchanged.
    // The null entry in m_pages makes the tab's index valid before setPage first writes to it.
    for (int tab = 0; tab < TabCount; ++tab) {
        auto* scroll = new QScrollArea(m_tabs);
        scroll->setWidgetResizable(true);
        m_scrolls.append(scroll);
        m_pages.append(nullptr);
        m_tabs->addTab(scroll, icons[tab] ? QIcon(QLatin1String(icons[tab])) : QIcon(), QString());
    }
    m_tabs->setCurrentIndex(0);
    layout->addWidget(m_tabs, 1);
    auto* bottom = new QHBoxLayout;
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_prevButton = new QPushButton(QIcon(QStringLiteral(":/action_icon/left_arrow")), QString(), this);
    m_prevButton->setObjectName(QStringLiteral("prevButton"));
    m_nextButton = new QPushButton(QIcon(QStringLiteral(":/action_icon/right_arrow")), QString(), this);
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    bottom->addWidget(m_closeButton);
    bottom->addStretch();
    bottom->addWidget(m_prevButton);
    bottom->addWidget(m_nextButton);
    layout->addLayout(bottom);
    // Has to follow the creation of the labels, tabs and buttons, since it sets the text of them
    // all.
    retranslateUi();

    if (devices) {
        for (RdmDevice* device : *devices) {
            if (!device)
                continue;
            // The list and the box grow together and a null device is skipped in both, so a row of
            // the box is also the index of its device. deviceDestroyed relies on this.
            m_devices.append(device);
            m_deviceBox->addItem(device->uid());
            connect(device, &QObject::destroyed, this, &RdmDeviceControlWidget::deviceDestroyed);
        }
    }
    // Filling the box already moved it to row 0, but nothing was connected yet. This call builds
    // the pages once; with an empty list it returns without building any.
    devSelectionChanged(0);
    connect(m_deviceBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &RdmDeviceControlWidget::devSelectionChanged);
    connect(m_subDeviceBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &RdmDeviceControlWidget::subDevSelectionChanged);
    // Inside a parent window the panel closes that window, not just itself, which would leave an
    // empty frame.
    connect(m_closeButton, &QPushButton::clicked, this, [this] {
        if (parentWidget())
            parentWidget()->close();
        else
            close();
    });
    connect(m_prevButton, &QPushButton::clicked, this, &RdmDeviceControlWidget::prevButtonPressed);
    connect(m_nextButton, &QPushButton::clicked, this, &RdmDeviceControlWidget::nextButtonPressed);
    connect(m_allBox, &QCheckBox::clicked, this, &RdmDeviceControlWidget::allDevCheckChanged);
    // Sensor values are asked for when their tab comes to the front. When the pages are rebuilt
    // with that tab already in front, buildSensorTab asks instead, since no tab change is
    // signalled then.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == SensorTab)
            readShownSensors();
    });
}

QSize RdmDeviceControlWidget::openingSize() const
{
    // Every tab title shown, with no scroll arrows: the tab bar's full width, the tab widget's
    // frame and the panel's own margins.
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    // Counted twice, for the left and the right edge.
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_tabs);
    const int tabs = m_tabs->tabBar()->sizeHint().width() + frame + margins.left() + margins.right() + 8;
    // The larger of each dimension wins: tabs needing 950 give 950 x 400, while tabs needing 700
    // leave 880 x 400.
    return QSize(880, 400).expandedTo(QSize(tabs, 0));
}

// Asks for the value of each sensor of the shown sub-device. The index is signed because it counts
// down past zero: with no sensors it starts at -1 and nothing is sent.
void RdmDeviceControlWidget::readShownSensors()
{
    if (!m_control || !m_device || !m_subDevice)
        return;
    // Ahead of the background traffic, as the panel's own requests are, and still in sensor order:
    // each is filed at the head, the last sensor first.
    for (int index = int(m_subDevice->sensorCount()) - 1; index >= 0; --index) {
        // A number below the count may have no sensor behind it; such a gap is passed over, as in
        // buildSensorTab.
        if (m_subDevice->sensor(quint8(index)))
            m_control->rdmGetSensVal(uchar(index), m_device, m_subDeviceNumber, true);
    }
}

void RdmDeviceControlWidget::updateWindowTitle()
{
    if (!m_device) {
        setWindowTitle(QString());
        return;
    }
    // A device without a label is named by its UID, so the title still tells which one is
    // controlled.
    const QString label = m_device->label();
    setWindowTitle(tr("RDM device control - %1").arg(label.isEmpty() ? m_device->uid() : label));
}

void RdmDeviceControlWidget::retranslateUi()
{
    m_allBox->setToolTip(tr("All together"));
    m_deviceLabel->setText(tr("Device"));
    m_subDeviceLabel->setText(tr("Sub device"));
    m_manufacturerTitle->setText(tr("Manufacturer:"));
    m_modelTitle->setText(tr("Model:"));
    m_firmwareTitle->setText(tr("Firmware v.:"));
    // One title per tab, in the order of the tab constants; the loop below reads this list up to
    // TabCount, so a new tab needs an entry here as well as an icon entry in the constructor.
    const QStringList names{tr("Info"),    tr("DMX"),    tr("Sensor"),  tr("Dimmer"),   tr("Power/Lamp"),
                            tr("Display"), tr("Config"), tr("Control"), tr("Endpoint"), tr("Custom")};
    for (int tab = 0; tab < TabCount; ++tab)
        m_tabs->setTabText(tab, names.at(tab));
    m_closeButton->setText(tr("Close"));
}

void RdmDeviceControlWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

RdmDevice* RdmDeviceControlWidget::currentDevice() const
{
    return m_device;
}

QWidget* RdmDeviceControlWidget::page(int tab) const
{
    // Null for a number outside the tabs and for a tab that holds no page yet.
    return tab >= 0 && tab < m_pages.size() ? m_pages.at(tab).data() : nullptr;
}

void RdmDeviceControlWidget::devSelectionChanged(int index)
{
    // An emptied combo box reports -1; the selection then stays as it was.
    if (index < 0 || index >= m_devices.size())
        return;
    m_index = index;
    {
        // The arrow buttons and rebuild call this method directly, with the box possibly on
        // another row. Moving the box unblocked would run the method a second time and build all
        // pages twice.
        const QSignalBlocker blocker(m_deviceBox);
        m_deviceBox->setCurrentIndex(index);
    }
    m_device = m_devices.at(index);
    updateWindowTitle();
    if (m_device) {
        // Connections to devices chosen earlier stay in place, and the unique flag keeps a second
        // visit from doubling them. That is harmless for the title, which is made from m_device
        // whoever signals, while updateSubDeviceBox checks the sender.
        connect(m_device, &RdmSubDevice::rdmDeviceUpdated, this, &RdmDeviceControlWidget::updateWindowTitle,
                Qt::UniqueConnection);
        connect(m_device, &RdmDevice::subDeviceNumbersChanged, this,
                &RdmDeviceControlWidget::updateSubDeviceBox, Qt::UniqueConnection);
    }
    // Clearing and refilling the box would signal row changes and build pages from a half-filled
    // list; the call at the end does it once.
    const QSignalBlocker blocker(m_subDeviceBox);
    m_subDeviceBox->clear();
    // Row 0 stands for the device itself. The sub-device numbers follow in the order the device
    // lists them, and updateSubDeviceBox compares the rows from 1 on with that order.
    m_subDeviceBox->addItem(QStringLiteral("0"), 0u);
    if (m_device) {
        const QList<quint16> numbers = m_device->subDeviceNumbers();
        for (quint16 number : numbers)
            m_subDeviceBox->addItem(QString::number(number), uint(number));
    }
    m_subDeviceBox->setCurrentIndex(0);
    subDevSelectionChanged(0);
}

void RdmDeviceControlWidget::updateSubDeviceBox()
{
    // Works only as a slot: on a direct call sender() is null and nothing happens. A device chosen
    // earlier may still signal, and its numbers must not get into the box of the shown one.
    if (!m_device || sender() != m_device)
        return;
    const QList<quint16> numbers = m_device->subDeviceNumbers();
    QList<quint16> listed;
    for (int i = 1; i < m_subDeviceBox->count(); ++i)
        listed << quint16(m_subDeviceBox->itemData(i).toUInt());
    // The same numbers in the same order leave the box alone, so an open drop-down list is not
    // disturbed.
    if (listed == numbers)
        return;
    const quint16 shown = m_subDeviceNumber;
    // 0 is tested on its own because the device's list holds only the numbers after row 0. With 3
    // shown, a new list of 1, 2, 3, 4 keeps 3 selected, while a list of 1, 2 falls back to row 0.
    const bool stillThere = shown == 0 || numbers.contains(shown);
    {
        const QSignalBlocker blocker(m_subDeviceBox);
        m_subDeviceBox->clear();
        m_subDeviceBox->addItem(QStringLiteral("0"), 0u);
        for (quint16 number : numbers)
            m_subDeviceBox->addItem(QString::number(number), uint(number));
        m_subDeviceBox->setCurrentIndex(stillThere ? m_subDeviceBox->findData(uint(shown)) : 0);
    }
    // Pages are rebuilt only when the shown sub-device has gone. Otherwise the forms stay, along
    // with whatever the operator is typing in them.
    if (!stillThere)
        subDevSelectionChanged(0);
}

void RdmDeviceControlWidget::subDevSelectionChanged(int index)
{
    m_subDeviceNumber = quint16(index >= 0 ? m_subDeviceBox->itemData(index).toUInt() : 0u);
    m_subDevice = m_device ? m_device->subDevice(m_subDeviceNumber) : nullptr;
    // A number the device no longer knows falls back to the device itself. The number is reset
    // with the pointer, or the forms would show the device's values and send to the lost
    // sub-device.
    if (!m_subDevice && m_device) {
        m_subDeviceNumber = 0;
        m_subDevice = m_device;
    }
    // These three lines describe the device also while a sub-device is shown.
    m_manufacturer->setText(m_device ? m_device->manufacturer() : QString());
    m_model->setText(m_device ? m_device->modelDescr() : QString());
    m_firmware->setText(m_device ? m_device->swLabel() : QString());
    m_sensors.clear();
    // The device itself is left out here, as its end is handled by deviceDestroyed, which also
    // takes it off the list.
    if (m_subDevice && m_subDevice != m_device)
        connect(m_subDevice, &QObject::destroyed, this, &RdmDeviceControlWidget::scheduleRebuild,
                Qt::UniqueConnection);
    // Each builder makes a complete new page, and setPage puts it in place of the old one, so no
    // form of the previous selection remains.
    for (const TabRange& range : Ranges)
        buildRangeTab(range.tab, range.first, range.last);
    buildSensorTab();
    buildEndpointTab();
    buildCustomTab();
    updateNavigation();
}

void RdmDeviceControlWidget::setPage(int tab, QWidget* page, bool enabled)
{
    // The scroll area deletes the page it held.
    m_scrolls.at(tab)->setWidget(page);
    m_pages[tab] = page;
    // A tab with nothing to show is disabled, not removed: removing it would shift the numbers of
    // the tabs behind it.
    m_tabs->setTabEnabled(tab, enabled);
}

void RdmDeviceControlWidget::buildRangeTab(int tab, quint16 first, quint16 last)
{
    QWidget* page = newPage();
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    int count = 0;
    const RdmContainer* catalogue = m_device ? m_device->catalogue() : nullptr;
    // The control's catalogue steps in when the device has none; with neither, the page stays
    // empty and its tab disabled.
    if (!catalogue && m_control)
        catalogue = m_control->catalogue();
    if (m_device && catalogue) {
        QList<quint16> pids =
            catalogue->supportedParamsInRange(m_device->modelKey(), m_subDeviceNumber, first, last, true);
        // In PID order, whatever order the device listed them in.
        std::sort(pids.begin(), pids.end());
        for (quint16 pid : qAsConst(pids)) {
            const QList<RdmCtrlWidget*> widgets = createParamWidgets(pid);
            // One PID can give several forms, as the minimum level does, or none when
            // createParamWidgets has no case for it. The count is therefore of forms, and a tab
            // whose PIDs all lack a form is disabled.
            for (RdmCtrlWidget* widget : widgets) {
                widget->setParent(page);
                layout->addWidget(widget);
                ++count;
            }
        }
    }
    // Takes up the spare height, so the forms stay together at the top.
    layout->addStretch();
    setPage(tab, page, count > 0);
}

void RdmDeviceControlWidget::buildSensorTab()
{
    QWidget* page = newPage();
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    int count = 0;
    if (m_subDevice) {
        RdmContainer* catalogue = m_subDevice->catalogue();
        for (quint8 index = 0; index < m_subDevice->sensorCount(); ++index) {
            RdmSensor* sensor = m_subDevice->sensor(index);
            if (!sensor)
                continue;
            layout->addWidget(new RdmSensorWidget(sensor, page, catalogue));
            m_sensors.append(sensor);
            // The widget just added was built on this sensor, so the sensor's end has to lead to a
            // page without it. A sensor can outlive many pages, and the unique flag keeps each
            // rebuild from adding another connection.
            connect(sensor, &QObject::destroyed, this, &RdmDeviceControlWidget::scheduleRebuild,
                    Qt::UniqueConnection);
            ++count;
        }
    }
    layout->addStretch();
    setPage(SensorTab, page, count > 0);
    // Shown sensors built anew (another device or sub-device) are read as on a new showing.
    if (m_tabs->currentIndex() == SensorTab)
        readShownSensors();
}

void RdmDeviceControlWidget::buildEndpointTab()
{
    QWidget* page = newPage();
    if (m_device && m_subDevice)
        page->layout()->addWidget(new RdmEndpointTreeWidget(m_device, m_subDevice, m_control, page));
    // Decided by the device's endpoints, whichever sub-device is shown.
    const bool enabled = m_device && m_device->endpointCount() > 0;
    setPage(EndpointTab, page, enabled);
    // Endpoints may be added after the panel was opened, and the first one then enables the tab.
    // The lambda has to end its own connection, but that handle exists only once connect has
    // returned, so both reach it through a shared pointer.
    if (!enabled && m_device) {
        // One shot, ending with the page: a later page is never enabled by it.
        auto binding = std::make_shared<QMetaObject::Connection>();
        *binding = connect(m_device, &RdmSubDevice::endpointAdded, page, [this, binding] {
            m_tabs->setTabEnabled(EndpointTab, true);
            disconnect(*binding);
        });
    }
}

RdmCtrlWidgetCustomPid* RdmDeviceControlWidget::createCustomWidget(const RdmParamDescription& description)
{
    auto* widget = new RdmCtrlWidgetCustomPid(m_control, description);
    widget->setGetRequest(&RdmControl::rdmGetCustomPid);
    widget->setSetRequest(&RdmControl::rdmSetCustomPid);
    // The device and sub-device number come before showCurrentValue, which takes no argument and
    // has only what the widget holds to tell it whose value to show.
    widget->addDevice(m_device);
    widget->setSubDevice(m_subDeviceNumber);
    widget->showCurrentValue();
    // Set is offered whatever the command class says, but not where no value can be edited (a
    // data type without editors, or a length its type cannot fill).
    widget->setSetEnabled(!widget->messageLabel());
    return widget;
}

void RdmDeviceControlWidget::buildCustomTab()
{
    QWidget* page = newPage();
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    int count = 0;
    RdmContainer* catalogue = m_device ? m_device->catalogue() : nullptr;
    if (m_device && catalogue) {
        QList<quint16> pids =
            catalogue->supportedParamsInRange(m_device->modelKey(), m_subDeviceNumber,
                                              Rdm::ManufacturerPidFirst, Rdm::ManufacturerPidLast, true);
        // customDescriptionChanged looks for the place of a later form by comparing PIDs from the
        // top, which works only while the forms stand in ascending order.
        std::sort(pids.begin(), pids.end());
        for (quint16 pid : qAsConst(pids)) {
            const RdmParamDescription* description = catalogue->paramDescription(m_device->modelKey(), pid);
            // Without a description the data type is unknown and no editor can be made. The PID
            // gets its form from customDescriptionChanged once the description arrives.
            if (!description)
                continue;
            layout->addWidget(createCustomWidget(*description));
            ++count;
        }
        // The device describes its parameters after listing them: a panel opened in between
        // takes each description as it comes. Bound to the page, which goes with the selection.
        connect(catalogue, &RdmContainer::paramDescriptionChanged, page,
                [this](qulonglong modelKey, quint16 pid) { customDescriptionChanged(modelKey, pid); });
    }
    layout->addStretch();
    setPage(CustomTab, page, count > 0);
}

void RdmDeviceControlWidget::customDescriptionChanged(quint64 modelKey, quint16 pid)
{
    QWidget* page = m_pages.value(CustomTab);
    RdmContainer* catalogue = m_device ? m_device->catalogue() : nullptr;
    // The catalogue signals for each model it holds; a description of another model does not
    // concern this page.
    if (!page || !catalogue || modelKey != m_device->modelKey())
        return;
    const RdmParamDescription* description = catalogue->paramDescription(modelKey, pid);
    const QList<quint16> pids = catalogue->supportedParamsInRange(
        modelKey, m_subDeviceNumber, Rdm::ManufacturerPidFirst, Rdm::ManufacturerPidLast, true);
    // A description can also belong to a PID that is not listed for the shown sub-device; no form
    // is made for it then.
    if (!description || !pids.contains(pid))
        return;
    // The widgets stand in PID order, the stretch last.
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    // Starts at the stretch, the place for a PID higher than all shown. With forms for 0x8001 and
    // 0x8005, PID 0x8003 stops the search at index 1 and goes in before 0x8005, while 0x8009 finds
    // nothing higher and goes in at index 2, before the stretch.
    int position = layout->count() - 1;
    RdmCtrlWidgetCustomPid* held = nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        auto* widget = qobject_cast<RdmCtrlWidgetCustomPid*>(layout->itemAt(i)->widget());
        // The stretch has no widget, so the cast gives null and it is passed over.
        if (!widget || widget->description().pid() < pid)
            continue;
        if (widget->description().pid() == pid)
            held = widget;
        position = i;
        break;
    }
    // Told again as before: the widget, and what the operator may be entering in it, stay.
    if (held && held->description() == *description)
        return;
    RdmCtrlWidgetCustomPid* widget = createCustomWidget(*description);
    // Goes in at the old form's index and pushes that one down by one. Both forms have to exist
    // together for takeEntry to carry the entry over.
    layout->insertWidget(position, widget);
    if (held) {
        // The operator may be typing in it: the entry, and the focus, go to the new form, shown
        // now in its place rather than after this.
        if (held->isVisible())
            widget->show();
        widget->takeEntry(*held);
        // Deleting the widget also takes it out of the layout, which leaves the new form in its
        // place.
        delete held;
    }
    // The tab may have been built with no described parameter, and so disabled; now it holds at
    // least this form.
    m_tabs->setTabEnabled(CustomTab, true);
}

void RdmDeviceControlWidget::updateNavigation()
{
    // While the box is ticked, the device can be changed neither by the list nor by the arrows.
    // Otherwise each arrow is offered only where a neighbour exists: at index 2 of three devices
    // only the left one is.
    const bool locked = m_allBox->isChecked();
    m_deviceBox->setEnabled(!locked);
    m_nextButton->setEnabled(!locked && m_index < m_devices.size() - 1);
    m_prevButton->setEnabled(!locked && m_index > 0);
}

void RdmDeviceControlWidget::prevButtonPressed()
{
    // Checked again here, so a call from elsewhere cannot step past the first device;
    // devSelectionChanged moves the combo box along.
    if (m_index > 0)
        devSelectionChanged(m_index - 1);
}

void RdmDeviceControlWidget::nextButtonPressed()
{
    if (m_index < m_devices.size() - 1)
        devSelectionChanged(m_index + 1);
}

void RdmDeviceControlWidget::allDevCheckChanged()
{
    updateNavigation();
}

void RdmDeviceControlWidget::scheduleRebuild()
{
    // A device that loses several sensors or sub-devices at once signals for each; the flag folds
    // these calls into one rebuild.
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    // Queued because the caller is usually an object in the middle of its destruction. The rebuild
    // reads the device's lists, and by the time it runs from the event loop the destructor has
    // finished.
    QMetaObject::invokeMethod(this, &RdmDeviceControlWidget::rebuild, Qt::QueuedConnection);
}

void RdmDeviceControlWidget::rebuild()
{
    // Cleared before the work starts, so that an object destroyed during the rebuild can queue
    // another one.
    m_rebuildQueued = false;
    // The shown sub-device may be gone: the device itself is shown then.
    const quint16 wanted = m_subDeviceNumber;
    // This selects sub-device 0 and overwrites m_subDeviceNumber, which is why the number was
    // saved first.
    devSelectionChanged(m_index);
    const int found = m_subDeviceBox->findData(uint(wanted));
    // Row 0 is already shown and -1 means the number is no longer listed, so only a row above 0
    // needs a second selection. The signal is blocked because the slot is called by hand right
    // after.
    if (found > 0 && m_device && m_device->subDevice(wanted)) {
        const QSignalBlocker blocker(m_subDeviceBox);
        m_subDeviceBox->setCurrentIndex(found);
        subDevSelectionChanged(found);
    }
}

void RdmDeviceControlWidget::deviceDestroyed(QObject* device)
{
    for (int i = 0; i < m_devices.size(); ++i) {
        // The tracked pointers of a QObject are already null when it emits destroyed, so the null
        // entry is the one that went; comparing addresses is not needed.
        if (m_devices.at(i).isNull()) {
            m_devices.removeAt(i);
            const QSignalBlocker blocker(m_deviceBox);
            m_deviceBox->removeItem(i);
            // Keeps the shown device under its index. With A, B, C listed and C shown at 2, losing
            // A makes the index 1, still C. Losing the shown B at 1 moves to A at 0, and losing
            // the shown A leaves 0, which is now B.
            if (m_index >= i && m_index > 0)
                --m_index;
            break;
        }
    }
    Q_UNUSED(device)
    if (m_devices.isEmpty()) {
        // With the last device gone there is nothing left to control: the window closes and no
        // rebuild is queued.
        if (parentWidget())
            parentWidget()->close();
        else
            close();
        return;
    }
    scheduleRebuild();
}

// Makes the forms for one PID: the switch builds and binds them, and the loop at the end gives
// each its target, title and first value. An unknown PID, or a missing device, sub-device or
// catalogue, gives an empty list.
QList<RdmCtrlWidget*> RdmDeviceControlWidget::createParamWidgets(quint16 pid)
{
    QList<RdmCtrlWidget*> widgets;
    RdmSubDevice* sub = m_subDevice;
    if (!m_device || !sub)
        return widgets;
    const RdmContainer* catalogue =
        sub->catalogue() ? sub->catalogue() : (m_control ? m_control->catalogue() : nullptr);
    if (!catalogue)
        return widgets;
    const quint64 key = sub->modelKey();
    const quint8 personality = sub->dmxPersonality();
    // Either record can be null when the device has not told it. Each use below therefore has a
    // branch or a default for that case.
    const RdmDimmerInfo* dimmer = sub->dimmerInfo();
    const RdmPresetInfo* preset = sub->presetInfo();

    // This helper and the three for spin boxes, selections and modes append their form to the
    // result themselves. A case must not append it again; it only adds the bindings that differ.
    const auto text = [&](int maxLength, QString (RdmSubDevice::*getter)() const,
                          RdmCtrlWidget::GetRequest get, RdmCtrlWidgetText::SetRequest set) {
        auto* widget = new RdmCtrlWidgetText(m_control);
        widget->setMaxLength(maxLength);
        widget->setValueGetter(getter);
        widget->setGetRequest(get);
        widget->setSetRequest(set);
        // A text without a set request can be read but not changed, so its Set button is off.
        widget->setSetEnabled(set != nullptr);
        widget->setText((sub->*getter)());
        widgets.append(widget);
    };
    const auto spin = [&](double minimum, double maximum, RdmCtrlWidget::GetRequest get) {
        auto* widget = new RdmCtrlWidgetSpinBox(m_control);
        widget->setRange(minimum, maximum);
        widget->setGetRequest(get);
        widget->setSetEnabled(true);
        widgets.append(widget);
        return widget;
    };
    const auto select = [&](const QList<QPair<quint8, QString>>& options, RdmCtrlWidget::GetRequest get) {
        auto* widget = new RdmCtrlWidgetSelect(m_control);
        for (const auto& option : options)
            widget->addOption(option.first, option.second);
        widget->setGetRequest(get);
        widget->setSetEnabled(true);
        widgets.append(widget);
        return widget;
    };
    // A lambda and not a ready list, so the two texts are fetched only for the parameters that
    // need them.
    const auto onOff = [&] {
        return QList<QPair<quint8, QString>>{{0, catalogue->onOffText(0)}, {1, catalogue->onOffText(1)}};
    };
    const auto modeWidget = [&](RdmCtrlWidget::GetRequest get, RdmCtrlWidgetDmxModeInfo::SetRequest set,
                                RdmCtrlWidgetDmxModeInfo::ValueGetter getter, bool startup) {
        auto* widget = new RdmCtrlWidgetDmxModeInfo(m_control);
        // The preset record carries the device's own limits for scenes and times. Start-up and
        // fail mode have separate ones, hence the flag.
        if (preset) {
            widget->configureField(1, tr("Scene"), 0, preset->maxSceneNumber(), true);
            if (startup) {
                widget->configureField(2, tr("Delay"), preset->minStartupDelayTime(),
                                       preset->maxStartupDelayTime(), true);
                // An endless hold is entered as 65535, so where the device supports it the range
                // has to reach that far: a longest hold of 600 becomes an upper limit of 65535.
                widget->configureField(
                    3, tr("Hold"), preset->minStartupHoldTime(),
                    preset->startupInfiniteHoldSupported() ? 0xFFFF : preset->maxStartupHoldTime(), true);
            } else {
                // Here the delay can be endless as well as the hold; the start-up mode extends
                // only its hold.
                widget->configureField(
                    2, tr("Delay"), preset->minFailDelayTime(),
                    preset->failInfiniteDelaySupported() ? 0xFFFF : preset->maxFailDelayTime(), true);
                widget->configureField(
                    3, tr("Hold"), preset->minFailHoldTime(),
                    preset->failInfiniteHoldSupported() ? 0xFFFF : preset->maxFailHoldTime(), true);
            }
            // Without level support the range is 255 to 255. configureField then disables the
            // field but gives it a value, so Set still has all four to send.
            widget->configureField(4, tr("Level"), preset->levelFieldSupported() ? 0 : 255, 255, true);
        } else {
            // No limits known: each field may take whatever its width in the message holds, 16
            // bits for three of them and 8 for the level.
            widget->configureField(1, tr("Scene"), 0, 65535, true);
            widget->configureField(2, tr("Delay"), 0, 65535, true);
            widget->configureField(3, tr("Hold"), 0, 65535, true);
            widget->configureField(4, tr("Level"), 0, 255, true);
        }
        widget->setGetRequest(get);
        widget->setSetRequest(set);
        widget->setValueGetter(getter);
        widget->setSetEnabled(true);
        widgets.append(widget);
    };

    switch (pid) {
    case Rdm::PidDeviceModelDescription:
    case Rdm::PidManufacturerLabel:
    case Rdm::PidDeviceLabel:
    case Rdm::PidSoftwareVersionLabel:
    case Rdm::PidBootSoftwareVersionLabel:
    case Rdm::PidManufacturerUrl:
    case Rdm::PidProductUrl:
    case Rdm::PidFirmwareUrl:
    case Rdm::PidSerialNumber: {
        using Value = QString (RdmSubDevice::*)() const;
        // A row per text parameter: its longest text, what shows it, how it is read and set.
        const struct
        {
            quint16 pid;
            int maxLength;
            Value value;
            RdmCtrlWidget::GetRequest get;
            RdmCtrlWidgetText::SetRequest set;
        } texts[] = {
            {Rdm::PidDeviceModelDescription, 31, &RdmSubDevice::modelDescr, &RdmControl::rdmGetDevModelDescr,
             nullptr},
            {Rdm::PidManufacturerLabel, 31, &RdmSubDevice::manufacturer, &RdmControl::rdmGetManLabel,
             nullptr},
            {Rdm::PidDeviceLabel, 31, &RdmSubDevice::label, &RdmControl::rdmGetDevLabel,
             &RdmControl::rdmSetDevLabel},
            {Rdm::PidSoftwareVersionLabel, 31, &RdmSubDevice::swLabel, &RdmControl::rdmGetSoftVerLabel,
             nullptr},
            {Rdm::PidBootSoftwareVersionLabel, 31, &RdmSubDevice::bootVerLabel,
             &RdmControl::rdmGetBootVerLabel, nullptr},
            {Rdm::PidManufacturerUrl, 231, &RdmSubDevice::manUrl, &RdmControl::rdmGetManufacturerUrl,
             nullptr},
            {Rdm::PidProductUrl, 231, &RdmSubDevice::prodUrl, &RdmControl::rdmGetProductUrl, nullptr},
            {Rdm::PidFirmwareUrl, 231, &RdmSubDevice::firmUrl, &RdmControl::rdmGetFirmwareUrl, nullptr},
            {Rdm::PidSerialNumber, 231, &RdmSubDevice::serialNumber, &RdmControl::rdmGetSerialNumber,
             nullptr}};
        // Exactly one row matches. A PID added to the case labels above also needs a row in the
        // table, or it gives no form.
        for (const auto& row : texts) {
            if (row.pid == pid)
                text(row.maxLength, row.value, row.get, row.set);
        }
        break;
    }
    case Rdm::PidDmxPersonality: {
        QList<QPair<quint8, QString>> options;
        // Personalities count from 1. The counter is an int because an 8-bit one would wrap from
        // 255 to 0 and never pass a total of 255. The known footprint belongs to the active
        // personality, so the others are given 0.
        for (int n = 1; n <= sub->dmxPersTot(); ++n)
            options.append(
                {quint8(n), catalogue->personalityText(key, m_subDeviceNumber, quint8(n),
                                                       n == personality ? sub->dmxFootprint() : 0)});
        auto* widget = select(options, &RdmControl::rdmGetDmxPers);
        widget->setSetRequest(&RdmControl::rdmSetDmxPers);
        widget->setValueGetter(&RdmSubDevice::dmxPersonality);
        // A personality of 0, as before the device information, matches no entry and leaves the
        // list without a choice.
        widget->setCurrentValue(personality);
        break;
    }
    case Rdm::PidDmxStartAddress: {
        auto* widget = spin(1, 512, &RdmControl::rdmGetDmxStartAddr);
        widget->setSetRequest16(&RdmControl::rdmSetDmxStartAddr);
        widget->setValueGetter(&RdmSubDevice::dmxStartAddress);
        widget->setValueShaper(&shapeStartAddress);
        // Before the device information no address is known: 0 would read "not set".
        if (sub->hasValue(pid)) {
            // The range has to fit first: setCurrentValue would drop 0 or 65535 in a box of 1 to
            // 512.
            shapeStartAddress(*widget, sub->dmxStartAddress());
            widget->setCurrentValue(sub->dmxStartAddress());
        }
        break;
    }
    case Rdm::PidDmxFailMode:
        modeWidget(&RdmControl::rdmGetDmxFailMode, &RdmControl::rdmSetDmxFailMode,
                   &RdmSubDevice::dmxFailModeInfo, false);
        break;
    case Rdm::PidDmxStartupMode:
        modeWidget(&RdmControl::rdmGetDmxStartUpMode, &RdmControl::rdmSetDmxStartUpMode,
                   &RdmSubDevice::dmxStartupModeInfo, true);
        break;
    case Rdm::PidMinimumLevel: {
        const quint16 low = dimmer ? dimmer->minLvlLowLim() : 0;
        const quint16 high = dimmer ? dimmer->minLvlUpLim() : 0;
        // Limits of 0 and 0, also used when there is no dimmer record, leave nothing to set, so
        // Get and Set of the level boxes go off.
        const bool limits = low != 0 || high != 0;
        const bool split = dimmer && dimmer->minLvlSplitSup() == 1;
        auto* increasing = spin(low, high, &RdmControl::rdmGetDimmerMinLevel);
        increasing->setSetRequest16(&RdmControl::rdmSetDimmerMinLevelInc);
        // Without a record the answer is -1, which lies below the lowest possible limit;
        // setCurrentValue drops it and the box stays as it is.
        increasing->setValueFunction([](const RdmSubDevice* s) {
            return s->dimmerInfo() ? double(s->dimmerInfo()->minLevelIncreasing()) : -1.0;
        });
        increasing->setGetEnabled(limits);
        increasing->setSetEnabled(limits);
        increasing->setCurrentValue(dimmer ? dimmer->minLevelIncreasing() : 0);
        // A device that splits the level has one value for rising and one for falling, each with
        // its own form and request. This makes three forms with "On Below", and two without the
        // split. The flag also implies that the dimmer record exists, so it is used unchecked
        // here.
        if (split) {
            increasing->setTitleSuffix(tr(": Increasing"));
            auto* decreasing = spin(low, high, &RdmControl::rdmGetDimmerMinLevel);
            decreasing->setTitleSuffix(tr(": Decreasing"));
            decreasing->setSetRequest16(&RdmControl::rdmSetDimmerMinLevelDec);
            decreasing->setValueFunction([](const RdmSubDevice* s) {
                return s->dimmerInfo() ? double(s->dimmerInfo()->minLevelDecreasing()) : -1.0;
            });
            decreasing->setGetEnabled(limits);
            decreasing->setSetEnabled(limits);
            decreasing->setCurrentValue(dimmer->minLevelDecreasing());
        }
        // Sits in the same parameter as the levels, so its Get is the same request; only the Set
        // differs.
        auto* onBelow = select({{0, tr("False")}, {1, tr("True")}}, &RdmControl::rdmGetDimmerMinLevel);
        onBelow->setTitleSuffix(tr(": On Below"));
        onBelow->setSetRequest(&RdmControl::rdmSetDimmerMinLevelOnBelow);
        onBelow->setValueFunction([](const RdmSubDevice* s) {
            return s->dimmerInfo() ? s->dimmerInfo()->onBelowMin() : quint8(0);
        });
        onBelow->setCurrentValue(dimmer ? dimmer->onBelowMin() : 0);
        break;
    }
    case Rdm::PidMaximumLevel: {
        const quint16 low = dimmer ? dimmer->maxLvlLowLim() : 0xFFFF;
        const quint16 high = dimmer ? dimmer->maxLvlUpLim() : 0xFFFF;
        auto* widget = spin(low, high, &RdmControl::rdmGetDimmerMaxLevel);
        widget->setSetRequest16(&RdmControl::rdmSetDimmerMaxLevel);
        widget->setValueFunction([](const RdmSubDevice* s) {
            return s->dimmerInfo() ? double(s->dimmerInfo()->maxLevel()) : 65535.0;
        });
        // 65535 for both limits, also the default without a record, counts as nothing to adjust.
        // Limits of 40000 and 65535 keep the buttons on.
        const bool open = !(low == 0xFFFF && high == 0xFFFF);
        widget->setGetEnabled(open);
        widget->setSetEnabled(open);
        widget->setCurrentValue(dimmer ? dimmer->maxLevel() : 65535);
        break;
    }
    case Rdm::PidCurve: {
        QList<QPair<quint8, QString>> options;
        // The number of curves is looked up by model and personality, so another personality can
        // bring a different list.
        const int curves = catalogue->dimmerCurveDescriptionCount(key, personality);
        for (int n = 1; n <= curves; ++n)
            options.append({quint8(n), catalogue->dimmerCurveDescription(key, personality, quint8(n))});
        auto* widget = select(options, &RdmControl::rdmGetDimmerCurve);
        widget->setSetRequest(&RdmControl::rdmSetDimmerCurve);
        widget->setValueFunction(
            [](const RdmSubDevice* s) { return s->dimmerInfo() ? s->dimmerInfo()->curveId() : quint8(0); });
        // Curves count from 1, so the 0 that stands for a missing record would match no entry
        // either; nothing is chosen in both cases.
        if (dimmer)
            widget->setCurrentValue(dimmer->curveId());
        else
            widget->selectBox()->setCurrentIndex(-1);
        break;
    }
    case Rdm::PidDeviceHours:
    case Rdm::PidLampHours:
    case Rdm::PidLampStrikes:
    case Rdm::PidDevicePowerCycles: {
        using Get = RdmCtrlWidget::GetRequest;
        using Set = void (RdmControl::*)(uint, RdmDevice*, ushort, bool);
        using Value = quint32 (RdmSubDevice::*)() const;
        // The four counters differ only in their requests and getter, so a table feeds one piece
        // of code.
        const struct
        {
            quint16 pid;
            Get get;
            Set set;
            Value value;
        } counters[] = {{Rdm::PidDeviceHours, &RdmControl::rdmGetDevHours, &RdmControl::rdmSetDevHours,
                         &RdmSubDevice::devHours},
                        {Rdm::PidLampHours, &RdmControl::rdmGetLampHours, &RdmControl::rdmSetLampHours,
                         &RdmSubDevice::lampHours},
                        {Rdm::PidLampStrikes, &RdmControl::rdmGetLampStrikes, &RdmControl::rdmSetLampStrikes,
                         &RdmSubDevice::lampStrikes},
                        {Rdm::PidDevicePowerCycles, &RdmControl::rdmGetDevPowerCycles,
                         &RdmControl::rdmSetDevPowerCycles, &RdmSubDevice::powerCycles}};
        for (const auto& counter : counters) {
            if (counter.pid != pid)
                continue;
            // The top value needs all 32 bits, so the request is bound with the 32-bit variant; a
            // narrower one would cut 70000 down to 4464.
            auto* widget = spin(0, MaxUnsigned32, counter.get);
            widget->setSetRequest32(counter.set);
            widget->setValueGetter(counter.value);
            widget->setCurrentValue((sub->*counter.value)());
        }
        break;
    }
    case Rdm::PidDisplayInvert: {
        auto* widget = select({{0, catalogue->displayInvertText(0)},
                               {1, catalogue->displayInvertText(1)},
                               {2, catalogue->displayInvertText(2)}},
                              &RdmControl::rdmGetDisplayInvert);
        widget->setSetRequest(&RdmControl::rdmSetDisplayInvert);
        widget->setValueGetter(&RdmSubDevice::displayInvert);
        widget->setCurrentValue(sub->displayInvert());
        break;
    }
    case Rdm::PidDisplayLevel: {
        auto* widget = spin(0, 255, &RdmControl::rdmGetDisplayLevel);
        widget->setSetRequest8(&RdmControl::rdmSetDisplayLevel);
        widget->setValueGetter(&RdmSubDevice::displayLevel);
        widget->setCurrentValue(sub->displayLevel());
        break;
    }
    case Rdm::PidPanInvert:
    case Rdm::PidTiltInvert:
    case Rdm::PidPanTiltSwap: {
        using Get = RdmCtrlWidget::GetRequest;
        using Set = void (RdmControl::*)(bool, RdmDevice*, ushort, bool);
        using Value = quint8 (RdmSubDevice::*)() const;
        // Three flags handled alike: the getter gives a number to match the entries 0 and 1, while
        // Set passes a bool that is true for any value but 0.
        const struct
        {
            quint16 pid;
            Get get;
            Set set;
            Value value;
        } flags[] = {{Rdm::PidPanInvert, &RdmControl::rdmGetPanInvert, &RdmControl::rdmSetPanInvert,
                      &RdmSubDevice::panInvert},
                     {Rdm::PidTiltInvert, &RdmControl::rdmGetTiltInvert, &RdmControl::rdmSetTiltInvert,
                      &RdmSubDevice::tiltInvert},
                     {Rdm::PidPanTiltSwap, &RdmControl::rdmGetPanTiltSwap, &RdmControl::rdmSetPanTiltSwap,
                      &RdmSubDevice::panTiltSwap}};
        for (const auto& flag : flags) {
            if (flag.pid != pid)
                continue;
            auto* widget = select(onOff(), flag.get);
            widget->setSetRequestBool(flag.set);
            widget->setValueGetter(flag.value);
            widget->setCurrentValue((sub->*flag.value)());
        }
        break;
    }
    case Rdm::PidShippingLock: {
        auto* widget = select({{0, catalogue->lockStateText(0)},
                               {1, catalogue->lockStateText(1)},
                               {2, catalogue->lockStateText(2)}},
                              &RdmControl::rdmGetShippingLock);
        widget->setSetRequest(&RdmControl::rdmSetShippingLock);
        widget->setValueGetter(&RdmSubDevice::shippingLock);
        widget->setCurrentValue(quint8(sub->shippingLock()));
        break;
    }
    case Rdm::PidDeviceUnitNumber: {
        auto* widget = spin(0, MaxUnsigned32, &RdmControl::rdmGetDevUnitNumber);
        // The unit number is kept by the sub-device under the name fixtureId, and takes the full
        // 32 bits like the counters.
        widget->setSetRequest32(&RdmControl::rdmSetDevUnitNumber);
        widget->setValueGetter(&RdmSubDevice::fixtureId);
        widget->setCurrentValue(sub->fixtureId());
        break;
    }
    case Rdm::PidIdentifyDevice: {
        auto* widget = select(onOff(), &RdmControl::rdmGetIdentifyDevice);
        widget->setSetRequestBool(&RdmControl::rdmSetIdentifyDevice);
        widget->setValueGetter(&RdmSubDevice::identifyState);
        widget->setCurrentValue(sub->identifyState());
        break;
    }
    case Rdm::PidPowerState: {
        // The values are not consecutive: the fourth entry stands at index 3 but sends 255, which
        // works because each entry carries its value as data.
        auto* widget = select({{0, catalogue->powerStateText(0)},
                               {1, catalogue->powerStateText(1)},
                               {2, catalogue->powerStateText(2)},
                               {255, catalogue->powerStateText(255)}},
                              &RdmControl::rdmGetPowerState);
        widget->setSetRequest(&RdmControl::rdmSetPowerState);
        widget->setValueGetter(&RdmSubDevice::powerState);
        widget->setCurrentValue(quint8(sub->powerState()));
        break;
    }
    case Rdm::PidCapturePreset: {
        // The four-field form serves here under other names, with the last field widened from a
        // level to a 16-bit wait time. No value getter is bound, so showValue leaves the boxes
        // alone, and Get is off.
        auto* widget = new RdmCtrlWidgetDmxModeInfo(m_control);
        if (preset) {
            // Scenes start at 1 here, while the fail and start-up modes also accept 0.
            widget->configureField(1, tr("Scene"), 1, preset->maxSceneNumber(), true);
            widget->configureField(2, tr("Up time"), preset->minFadeTime(), preset->maxFadeTime(), true);
            widget->configureField(3, tr("Down time"), preset->minFadeTime(), preset->maxFadeTime(), true);
            widget->configureField(4, tr("Wait time"), preset->minWaitTime(), preset->maxWaitTime(), true);
        } else {
            widget->configureField(1, tr("Scene"), 1, 65535, true);
            widget->configureField(2, tr("Up time"), 0, 65535, true);
            widget->configureField(3, tr("Down time"), 0, 65535, true);
            widget->configureField(4, tr("Wait time"), 0, 65535, true);
        }
        widget->setSetRequest(&RdmControl::rdmSetCapturePreset);
        widget->setGetEnabled(false);
        widget->setSetEnabled(true);
        widgets.append(widget);
        break;
    }
    case Rdm::PidIdentifyTimeout: {
        auto* widget = spin(0, 65535, &RdmControl::rdmGetIdentifyTimeout);
        widget->setSetRequest16(&RdmControl::rdmSetIdentifyTimeout);
        widget->setValueGetter(&RdmSubDevice::identifyTimeout);
        widget->setCurrentValue(sub->identifyTimeout());
        break;
    }
    default:
        break;
    }
    // Titles come after the switch because setTitle appends the suffix a case may have set, which
    // tells apart the forms that share one PID.
    const QString title = catalogue->pidName(pid);
    for (RdmCtrlWidget* widget : qAsConst(widgets)) {
        widget->addDevice(m_device);
        widget->setSubDevice(m_subDeviceNumber);
        widget->setTitle(title);
        widget->setPid(pid);
        // The model texts count as values to be read only on a sub-device; on the device itself,
        // number 0, they come from the catalogue.
        if (ReadValuePids.contains(pid) || ReadTextPids.contains(pid) ||
            (m_subDeviceNumber != 0 && ModelTextPids.contains(pid)))
            widget->setReadPid(pid);
        // Every form shows from the start what the device told, or nothing where it told
        // nothing: no later answer may be needed to replace a value the form made up.
        widget->showCurrentValue();
        // Each minimum-level widget sends the other two levels as they were read.
        widget->setSetNeedsRead(pid == Rdm::PidMinimumLevel);
    }
    return widgets;
}
