// The RDM device control panel on fixture devices, hosted in a dialog of the test's own: the tabs
// built from the supported parameters, the widgets the factory makes, and a panel that follows
// devices, sub-devices and sensors that go.
#include "DisplayStyle.h"
#include "RdmAnswer.h"
#include "RdmCtrlWidget.h"
#include "RdmCtrlWidgetCustomPid.h"
#include "RdmCtrlWidgetDmxModeInfo.h"
#include "RdmCtrlWidgetSelect.h"
#include "RdmCtrlWidgetSpinBox.h"
#include "RdmCtrlWidgetText.h"
#include "RdmDeviceControlWidget.h"
#include "RdmDeviceTreeModel.h"
#include "RdmDimmerInfo.h"
#include "RdmDmxModeInfo.h"
#include "RdmEndpointInfo.h"
#include "RdmEndpointTreeModel.h"
#include "RdmParamDescription.h"
#include "RdmPresetInfo.h"
#include "RdmSensorWidget.h"
#include "RdmUiHarness.h"
#include "RdmValueLineEdit.h"
#include "ScreenScreenshot.h"
#include "ScreenshotSupport.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Returns the titles of the group boxes anywhere below the page, nested ones too, since
// findChildren searches recursively. A null page gives an empty list, so a comparison then fails
// instead of the test crashing.
QStringList titles(QWidget* page)
{
    QStringList found;
    if (!page)
        return found;
    for (QGroupBox* box : page->findChildren<QGroupBox*>())
        found << box->title();
    return found;
}

// The panel's widget of a parameter, found by its title.
template <typename W> W* titled(RdmDeviceControlWidget* panel, int tab, const QString& title)
{
    // Looks at widgets of type W on one tab and compares the title of the first group box found
    // inside each. The page itself has to exist. Nothing found gives null, so callers check the
    // result before using it. The word template is needed in front of findChild because the type
    // of widget depends on W.
    for (W* widget : panel->page(tab)->findChildren<W*>()) {
        const QGroupBox* box = widget->template findChild<QGroupBox*>();
        if (box && box->title() == title)
            return widget;
    }
    return nullptr;
}

// Joins the entries of a combo box with '|' in their order, so one comparison covers number, order
// and wording. The personalities test appends '@' and the current text to it.
QString comboTexts(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts.join(QLatin1Char('|'));
}

// The four fields of a DMX mode form as shown, joined by '|'.
QString fieldTexts(const RdmCtrlWidgetDmxModeInfo* form)
{
    QStringList texts;
    // Runs from SceneField to LevelField, which the tests also address as 1 to 4. An empty field
    // keeps its place between the bars: "0||0|0" is a form without a delay, "|||" one with no
    // value in it.
    for (int field = RdmCtrlWidgetDmxModeInfo::SceneField; field <= RdmCtrlWidgetDmxModeInfo::LevelField;
         ++field)
        texts << form->spinBox(field)->text();
    return texts.join(QLatin1Char('|'));
}

// Preset information of a dimmer: scenes 1 to 3, a fail delay of at least 1 (0xFFFF for ever),
// other times from 0, the level field supported.
RdmPresetInfo* dimmerPresets()
{
    // Builds a new record on each call. The tests pass it on with setPresetInfo and do not delete
    // it themselves, so one record is never given to two devices.
    auto* preset = new RdmPresetInfo;
    preset->setLevelFieldSupported(true);
    // These flags widen a range to 65535 beside the maximum of 600 set below. Fail delay and fail
    // hold have one, so their messages read "to 65535". The start-up delay has none, so its
    // message ends at 600.
    preset->setFailInfiniteDelaySupported(true);
    preset->setFailInfiniteHoldSupported(true);
    preset->setStartupInfiniteHoldSupported(true);
    preset->setMaxSceneNumber(3);
    preset->setMaxFadeTime(1000);
    preset->setMaxWaitTime(1000);
    // With a minimum of 1, a fail delay of 0 read from a device lies outside the range. The row
    // "fail delay below the range" rests on this.
    preset->setMinFailDelayTime(1);
    preset->setMaxFailDelayTime(600);
    preset->setMaxFailHoldTime(600);
    preset->setMaxStartupDelayTime(600);
    preset->setMaxStartupHoldTime(600);
    return preset;
}

// The geometry of a widget in the panel's coordinates.
QRect placeIn(const QWidget* widget, const QWidget* panel)
{
    // mapTo needs the panel to be an ancestor of the widget. Positions taken this way stay
    // comparable when the window itself moves, and a changed layout shows in them once it has been
    // carried out.
    return QRect(widget->mapTo(panel, QPoint(0, 0)), widget->size());
}

// The forms of the panel's parameter widgets.
enum Form
{
    // A plain enum, so that the values convert to int: the form travels through test data columns
    // of type int, and the rows cast to int because QTest checks the type of a value against its
    // column.
    SpinForm,
    TextForm,
    SelectForm,
    ModeForm,
    CustomForm
};

// Holds the dialog and the panel in it. The panel is a child of the dialog and goes with it, so
// the raw pointer is valid as long as the host. The device list is passed by address, so tests
// declare the harness and the list before the host and thereby let them outlive it.
struct Host
{
    explicit Host(const QList<RdmDevice*>* devices, RdmControl* control)
    {
        auto* layout = new QVBoxLayout(&dialog);
        panel = new RdmDeviceControlWidget(devices, control, &dialog);
        layout->addWidget(panel);
    }
    // Shown at the size the tests look at it and active, as the operator has it.
    bool showActive()
    {
        // A fixed size keeps the screenshots and the layout the same from run to run.
        dialog.resize(900, 520);
        dialog.show();
        // A widget has keyboard focus only in the active window. Tests that check hasFocus, or
        // that an entry ends when focus leaves it, need this and not just a visible dialog. The
        // wait gives false on a timeout, so callers put the call in a QVERIFY.
        QApplication::setActiveWindow(&dialog);
        return QTest::qWaitForWindowActive(&dialog);
    }
    QDialog dialog;
    RdmDeviceControlWidget* panel;
};

// The device's answer to the controller, through the controller's decoder.
void tell(RdmUiHarness& h, quint8 commandClass, quint16 pid, const QByteArray& data, quint16 subDevice = 0)
{
    // Builds an acknowledged answer and puts it through processArtRdm, so the device record and
    // the panel change by the controller's own path and not by a setter. Class 0x21 answers a Get
    // and 0x31 a Set, as RDM numbers its responses. The sub-device defaults to 0, the device
    // itself.
    h.control.processArtRdm(RdmAnswer::build(*h.dev, RdmSlotFixture::ControllerUid, commandClass, pid,
                                             RdmAnswer::Ack, data, subDevice),
                            h.node.address(), 0);
}

// A fan speed of the maker's own, listed and described: one unsigned word from 0 to 1000.
RdmParamDescription* describeFanSpeed(RdmUiHarness& h, quint16 pid)
{
    // The parameter is first listed as supported, then given a description, and only then is that
    // description fetched and filled. The returned pointer is the catalogue's own entry: a test
    // may change it later and announce the change, as customParameterDescribedAgainWhileTyped
    // does.
    h.catalogue.addSupportedParam(h.dev->modelKey(), pid);
    h.catalogue.addParamDescription(h.dev->modelKey(), pid);
    RdmParamDescription* description = h.catalogue.paramDescription(h.dev->modelKey(), pid);
    // Two bytes of data type 5, an unsigned word in RDM, make one value and hence one editor.
    // Command class 3 allows both Get and Set. With a size of 4 the same description would make
    // two editors.
    description->setPdlSize(2);
    description->setDataType(5);
    description->setCmdClass(3);
    description->setMax(1000);
    description->setDescr(QStringLiteral("Fan speed"));
    return description;
}

// The dimmer's preset information with fail and start-up delays of at least 10.
void givePresetsWithDelaysFrom10(RdmUiHarness& h)
{
    // Only the two minimum delays differ from dimmerPresets. The fail delay then runs from 10 to
    // 65535 and the start-up delay from 10 to 600, which are the numbers the refusal messages
    // quote.
    RdmPresetInfo* preset = dimmerPresets();
    preset->setMinFailDelayTime(10);
    preset->setMinStartupDelayTime(10);
    h.dev->setPresetInfo(preset);
}

// A form of the panel as a test drives it: the widget, the editor the operator types in (a DMX
// mode form's field), and what the form shows (a DMX mode form's four fields joined by '|', a
// select's entry index).
struct FormUnderTest
{
    RdmCtrlWidget* widget = nullptr;
    QWidget* editor = nullptr;
    // Reads the form anew on each call through a captured pointer, so it must not be called once
    // the form is gone. It is empty when no form was found, and calling it would then throw; tests
    // check widget first.
    std::function<QString()> shown;
};

// The panel's widget of a parameter on whichever tab holds it.
template <typename W> W* titledOnAnyTab(RdmDeviceControlWidget* panel, const QString& title)
{
    // Tries the tabs in their order and returns the first match, so a parameter shown on two tabs
    // is found on the earlier one.
    for (int tab = 0; tab < RdmDeviceControlWidget::TabCount; ++tab) {
        if (W* widget = titled<W>(panel, tab, title))
            return widget;
    }
    return nullptr;
}

// Turns a form kind and a parameter into something a test can type in and read without knowing the
// widget's type. The field counts only for a DMX mode form. When nothing matches, the result has
// null pointers, which callers have to check before they type.
FormUnderTest findForm(RdmDeviceControlWidget* panel, const RdmContainer& catalogue, int form, quint16 pid,
                       int field)
{
    FormUnderTest found;
    const QString title = catalogue.pidName(pid);
    switch (form) {
    case SpinForm:
        // The lambda captures the widget pointer by value: the variable itself ends with the if
        // statement, while the lambda lives on in the result.
        if (auto* spin = titledOnAnyTab<RdmCtrlWidgetSpinBox>(panel, title)) {
            found = {spin, spin->spinBox(), [spin] { return spin->spinBox()->text(); }};
        }
        break;
    case TextForm:
        if (auto* text = titledOnAnyTab<RdmCtrlWidgetText>(panel, title))
            found = {text, text->lineEdit(), [text] { return text->lineEdit()->text(); }};
        break;
    case SelectForm:
        if (auto* select = titledOnAnyTab<RdmCtrlWidgetSelect>(panel, title)) {
            found = {select, select->selectBox(),
                     [select] { return QString::number(select->selectBox()->currentIndex()); }};
        }
        break;
    case ModeForm:
        if (auto* mode = titledOnAnyTab<RdmCtrlWidgetDmxModeInfo>(panel, title))
            found = {mode, mode->spinBox(field), [mode] { return fieldTexts(mode); }};
        break;
    default: {
        // Titled by its description, with its unit.
        for (auto* custom :
             panel->page(RdmDeviceControlWidget::CustomTab)->findChildren<RdmCtrlWidgetCustomPid*>()) {
            // Matched by parameter number, as the title is not the plain parameter name. A form
            // with another number of editors than one is passed over, because the result can hold
            // a single editor: a parameter of two words would not be found here.
            if (custom->description().pid() == pid && custom->editors().size() == 1) {
                QLineEdit* editor = custom->editors().first()->lineEdit();
                found = {custom, editor, [editor] { return editor->text(); }};
            }
        }
        break;
    }
    }
    return found;
}

// Makes the tab that holds the widget the shown one.
void showTabOf(RdmDeviceControlWidget* panel, const QWidget* widget)
{
    // Widgets on a page that is not the current one are hidden and take no focus, so this comes
    // before a test types or clicks. A widget on none of the pages leaves the current tab as it
    // is.
    for (int tab = 0; tab < RdmDeviceControlWidget::TabCount; ++tab) {
        if (panel->page(tab)->isAncestorOf(widget))
            panel->tabs()->setCurrentIndex(tab);
    }
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named after it with _data supplies its
// rows. The tests share no state through members: each builds its own harness, device list and
// host, then feeds answers or operator input in and compares what the panel shows with the
// requests drained from the controller.
class TestDeviceControlWidget : public QObject
{
    Q_OBJECT

private slots:
    // The expected titles are listed in the order the widgets have on the page, as the lists are
    // compared whole. A dimmer with split levels has separate minimum levels for increasing and
    // decreasing, hence three titles and not two.
    void dimmerTab_data()
    {
        QTest::addColumn<bool>("split");
        QTest::addColumn<QStringList>("minimumLevels");
        QTest::newRow("split levels") << true
                                      << QStringList{"Minimum level: Increasing", "Minimum level: Decreasing",
                                                     "Minimum level: On Below"};
        QTest::newRow("one level") << false << QStringList{"Minimum level", "Minimum level: On Below"};
    }

    // Builds the panel for a dimmer with or without split minimum levels and compares the widgets
    // the dimmer tab then has. The dimmer information has to be set before the host is made, since
    // nothing here asks an open panel to rebuild.
    void dimmerTab()
    {
        QFETCH(bool, split);
        QFETCH(QStringList, minimumLevels);
        RdmUiHarness h;
        auto* dimmer = new RdmDimmerInfo;
        dimmer->setMinLvlLowLim(0);
        dimmer->setMinLvlUpLim(1000);
        dimmer->setMinLvlSplitSup(split ? 1 : 0);
        h.dev->setDimmerInfo(dimmer);
        const QList<RdmDevice*> devices{h.dev};
        Host host(&devices, &h.control);
        QVERIFY(host.panel->tabs()->isTabEnabled(RdmDeviceControlWidget::DimmerTab));
        QStringList found;
        // Only the titles about the minimum level are compared, so other widgets on the dimmer tab
        // do not affect the result.
        for (const QString& title : titles(host.panel->page(RdmDeviceControlWidget::DimmerTab))) {
            if (title.startsWith(QStringLiteral("Minimum level")))
                found << title;
        }
        QCOMPARE(found, minimumLevels);
        // Info never shows the URL and serial number widgets.
        const QStringList info = titles(host.panel->page(RdmDeviceControlWidget::InfoTab));
        QVERIFY(info.contains(QStringLiteral("Device label")));
        QVERIFY(!info.contains(h.catalogue.pidName(0x00D3)));
        // Pins the number of tabs and the place of the last one: ten tabs, so "Custom" stands at
        // index 9.
        QCOMPARE(host.panel->tabs()->count(), 10);
        QCOMPARE(host.panel->tabs()->tabText(9), QStringLiteral("Custom"));
    }

    // One row for each text parameter with the title, the longest entry and whether Set is
    // offered. The 231 of the URLs and the serial number is the most parameter data one RDM
    // message can carry.
    void textParameters_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<bool>("settable");
        QTest::newRow("DEVICE_MODEL_DESCRIPTION") << 0x0080 << "Device model description" << 31 << false;
        QTest::newRow("MANUFACTURER_LABEL") << 0x0081 << "Manufacturer label" << 31 << false;
        QTest::newRow("DEVICE_LABEL") << 0x0082 << "Device label" << 31 << true;
        QTest::newRow("SOFTWARE_VERSION_LABEL") << 0x00C0 << "Software version label" << 31 << false;
        QTest::newRow("BOOT_SOFTWARE_VERSION_LABEL")
            << 0x00C2 << "Boot software version label" << 31 << false;
        QTest::newRow("MANUFACTURER_URL") << 0x00D0 << "Manufacturer URL" << 231 << false;
        QTest::newRow("PRODUCT_URL") << 0x00D1 << "Product URL" << 231 << false;
        QTest::newRow("FIRMWARE_URL") << 0x00D2 << "Firmware URL" << 231 << false;
        QTest::newRow("SERIAL_NUMBER") << 0x00D3 << "Serial number" << 231 << false;
    }

    // Each text parameter gets one line edit of its length; its Get asks for that very parameter
    // and only the device label can be set.
    void textParameters()
    {
        // Asks the factory for the widget directly instead of looking for it on a page, so
        // parameters the Info tab leaves out, such as the serial number, are covered too.
        QFETCH(int, pid);
        QFETCH(QString, title);
        QFETCH(int, maxLength);
        QFETCH(bool, settable);
        RdmUiHarness h;
        const QList<RdmDevice*> devices{h.dev};
        Host host(&devices, &h.control);
        const QList<RdmCtrlWidget*> widgets = host.panel->createParamWidgets(quint16(pid));
        // The widgets made by this call are the test's to delete. The guard does so on every way
        // out, including the early return of a failed comparison, and runs before the host is
        // destroyed because it was declared later.
        const auto release = qScopeGuard([&widgets] { qDeleteAll(widgets); });
        QCOMPARE(widgets.size(), 1);
        auto* text = qobject_cast<RdmCtrlWidgetText*>(widgets.first());
        QVERIFY(text);
        QCOMPARE(text->findChild<QGroupBox*>()->title(), title);
        QCOMPARE(text->lineEdit()->maxLength(), maxLength);
        QCOMPARE(text->setButton()->isEnabled(), settable);
        // Empties the queue first: whatever was filed while the panel was built would otherwise
        // count along with the one request of the click.
        h.drainRequests();
        text->getButton()->click();
        const QList<DrainedRequest> sent = h.drainRequests();
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().is(RdmUiHarness::Get, quint16(pid)));
    }

    // Nine rows for a sub-device and six for the device itself. The row name writes the parameter
    // as four hexadecimal digits padded with zeros, so 0x80 becomes "sub-device, 0x0080".
    void textsNeverReadShowAsNotRead_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("subDevice");
        for (int pid : {0x0080, 0x0081, 0x0082, 0x00C0, 0x00C2, 0x00D0, 0x00D1, 0x00D2, 0x00D3})
            QTest::newRow(qPrintable(QStringLiteral("sub-device, 0x%1").arg(pid, 4, 16, QLatin1Char('0'))))
                << pid << 3;
        // The device's model description, manufacturer and software version label are the
        // catalogue's, which names those it does not know.
        for (int pid : {0x0082, 0x00C2, 0x00D0, 0x00D1, 0x00D2, 0x00D3})
            QTest::newRow(qPrintable(QStringLiteral("device, 0x%1").arg(pid, 4, 16, QLatin1Char('0'))))
                << pid << 0;
    }

    // A text never read shows as not read, not as an empty text the device told; the answer to
    // its Get shows it.
    void textsNeverReadShowAsNotRead()
    {
        QFETCH(int, pid);
        QFETCH(int, subDevice);
        RdmUiHarness h;
        // The count comes before the sub-device, because setting another count drops the
        // sub-devices there are. The sub-device's number is 3 although the count is 1: numbers
        // need not be consecutive.
        h.dev->setSubDeviceCount(1);
        h.dev->createSubDevice(3);
        const QList<RdmDevice*> devices{h.dev};
        Host host(&devices, &h.control);
        // Entry 0 of the box is the device itself and entry 1 the only sub-device, number 3. The
        // comparison after it makes sure that the widget is made for the one the row means.
        if (subDevice != 0)
            host.panel->subDeviceBox()->setCurrentIndex(1);
        QCOMPARE(host.panel->currentSubDeviceNumber(), quint16(subDevice));
        const QList<RdmCtrlWidget*> widgets = host.panel->createParamWidgets(quint16(pid));
        const auto release = qScopeGuard([&widgets] { qDeleteAll(widgets); });
        QCOMPARE(widgets.size(), 1);
        auto* text = qobject_cast<RdmCtrlWidgetText*>(widgets.first());
        QVERIFY(text);
        // Both halves matter: the text is empty, so no value is claimed, and the placeholder says
        // why. After the answer the placeholder has to be gone, or a label the device told as
        // empty would look unread.
        QCOMPARE(text->lineEdit()->text(), QString());
        QCOMPARE(text->lineEdit()->placeholderText(), QStringLiteral("not read yet"));

        const QByteArray told("https://example.org/a");
        // The answer carries the sub-device's number. Without it the text would be stored for the
        // device itself and the widget of sub-device 3 would go on showing nothing.
        h.control.processArtRdm(RdmAnswer::build(*h.dev, RdmSlotFixture::ControllerUid, 0x21, quint16(pid),
                                                 RdmAnswer::Ack, told, quint16(subDevice)),
                                h.dev->nodeAddress(), 6454);
        QTRY_COMPARE(text->lineEdit()->text(), QString::fromLatin1(told));
        QCOMPARE(text->lineEdit()->placeholderText(), QString());
    }

    // Checks the two ends of the personality list and three kinds of start address. The address
    // changes on the device while the panel is open, so the spin box and its buttons have to
    // follow without being rebuilt.
    void personalitiesAndStartAddress()
    {
        RdmUiHarness h;
        h.dev->setDmxPersTot(255);
        h.dev->setDmxStartAddress(0xFFFF);
        const QList<RdmDevice*> devices{h.dev};
        Host host(&devices, &h.control);
        QList<RdmCtrlWidgetSelect*> selects =
            host.panel->page(RdmDeviceControlWidget::DmxTab)->findChildren<RdmCtrlWidgetSelect*>();
        QCOMPARE(selects.size(), 1);
        // 255 is the most an 8-bit personality number can count. Entries carry numbers from 1, so
        // the entry at index 254 holds 255; a list numbered from 0 would hold 254 there.
        QCOMPARE(selects.first()->selectBox()->count(), 255);
        QCOMPARE(selects.first()->selectBox()->itemData(254).toUInt(), 255u);

        // Returns the first spin box form of the DMX tab, or null when there is none.
        const auto startBox = [&host] {
            for (auto* spin :
                 host.panel->page(RdmDeviceControlWidget::DmxTab)->findChildren<RdmCtrlWidgetSpinBox*>())
                return spin;
            return static_cast<RdmCtrlWidgetSpinBox*>(nullptr);
        };
        RdmCtrlWidgetSpinBox* start = startBox();
        QVERIFY(start);
        // 65535 is what RDM reports for a device without a start address, so there is nothing to
        // read or set and both buttons are off. With 0 below, Get stays on and Set stays off. A
        // proper address such as 17 shows bare and can be set.
        QCOMPARE(start->spinBox()->text(), QStringLiteral("NA: 65535"));
        QVERIFY(!start->getButton()->isEnabled());
        QVERIFY(!start->setButton()->isEnabled());
        h.dev->setDmxStartAddress(0);
        QCOMPARE(start->spinBox()->text(), QStringLiteral("NS: 0"));
        QVERIFY(start->getButton()->isEnabled());
        QVERIFY(!start->setButton()->isEnabled());
        h.dev->setDmxStartAddress(17);
        QCOMPARE(start->spinBox()->text(), QStringLiteral("17"));
        QVERIFY(start->setButton()->isEnabled());
        // The device is marked before the clicks, and the two requests that follow, one for each
        // button, are both expected with their head flag set.
        h.mark(h.dev);
        start->getButton()->click();
        start->setButton()->click();
        const QList<DrainedRequest> sent = h.drainRequests();
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent.at(0).head && sent.at(1).head);
    }

    // Follows the sensor tab through three changes: another sub-device chosen, a sensor count that
    // shrinks, and a sub-device count that replaces what was shown.
    void subDeviceShowsItsSensors()
    {
        RdmUiHarness h;
        h.catalogue.addManufacturer(h.dev->modelKey(), QStringLiteral("Korvale"));
        h.dev->setSubDeviceCount(1);
        h.dev->createSubDevice(3);
        h.dev->subDevice(3)->setSensorCount(2);
        const QList<RdmDevice*> devices{h.dev};
        Host host(&devices, &h.control);
        // The device has one sensor and its sub-device 3 has two, so the number of sensor widgets
        // tells which of them the tab shows.
        QCOMPARE(host.panel->page(RdmDeviceControlWidget::SensorTab)->findChildren<RdmSensorWidget*>().size(),
                 1);
        host.panel->subDeviceBox()->setCurrentIndex(1);
        QCOMPARE(host.panel->currentSubDeviceNumber(), quint16(3));
        QCOMPARE(host.panel->page(RdmDeviceControlWidget::SensorTab)->findChildren<RdmSensorWidget*>().size(),
                 2);
        // The manufacturer comes from the catalogue under the device's model key, and the name is
        // shown for the sub-device as well.
        QCOMPARE(host.panel->findChild<QLabel*>(QStringLiteral("manufacturerLabel"))->text(),
                 QStringLiteral("Korvale"));

        // A shrinking sensor count: rebuilt once, after the event.
        h.dev->subDevice(3)->setSensorCount(1);
        // The rebuild waits for the event loop, so the widgets are counted after the events have
        // run. The chosen sub-device has to survive the rebuild.
        QCoreApplication::processEvents();
        QCOMPARE(host.panel->page(RdmDeviceControlWidget::SensorTab)->findChildren<RdmSensorWidget*>().size(),
                 1);
        QCOMPARE(host.panel->currentSubDeviceNumber(), quint16(3));

        // Another sub-device count replaces the sub-devices: sub-device 0 is shown.
        h.dev->setSubDeviceCount(4);
        QCoreApplication::processEvents();
        QCOMPARE(host.panel->currentSubDeviceNumber(), quint16(0));
        // Only the device's own entry is left: the new count of 4 says how many there are, but
        // none has been created yet.
        QCOMPARE(host.panel->subDeviceBox()->count(), 1);
    }

    // Sub-devices are found one after another, mostly after the window opened: each shows in the
    // box as it is found, the one shown stays shown, and another device's finds leave it alone.
    void subDevicesFoundWhileOpenAreListed()
    {
        // Four sub-devices are announced but just one is known when the panel opens. The second
        // device is there to show that finds on a device not shown do not reach the box.
        RdmUiHarness h;
        h.dev->setSubDeviceCount(4);
        h.dev->createSubDevice(1);
        RdmDevice* other = h.addDevice(2, 0x0010, {});
        const QList<RdmDevice*> devices{h.dev, other};
        Host host(&devices, &h.control);
        QComboBox* box = host.panel->subDeviceBox();
        // Reads the number stored with each entry instead of its text, so the comparison does not
        // depend on the wording.
        const auto listed = [box] {
            QList<uint> numbers;
            for (int i = 0; i < box->count(); ++i)
                numbers << box->itemData(i).toUInt();
            return numbers;
        };
        QCOMPARE(listed(), (QList<uint>{0, 1}));
        box->setCurrentIndex(1);
        QCOMPARE(host.panel->currentSubDeviceNumber(), quint16(1));

        // Created in the order 3, 2, 4 and still listed as 0 to 4: an entry is put in by number,
        // not appended. With sub-device 1 shown, the entries added after it must not move the
        // selection.
        h.dev->createSubDevice(3);
        h.dev->createSubDevice(2);
        h.dev->createSubDevice(4);
        QCOMPARE(listed(), (QList<uint>{0, 1, 2, 3, 4}));
        QCOMPARE(box->currentData().toUInt(), 1u);
        QCOMPARE(host.panel->currentSubDeviceNumber(), quint16(1));
        // Chosen by the number stored in the entry, not by its position, so this line holds
        // whatever stands before it in the box.
        box->setCurrentIndex(box->findData(4u));
        QCOMPARE(host.panel->currentSubDeviceNumber(), quint16(4));

        host.panel->deviceBox()->setCurrentIndex(1);
        QCOMPARE(host.panel->currentDevice(), other);
        // The first device changes its count and finds sub-device 5 while the other device is
        // shown. The box keeps the single entry 0; an entry 5 would mean that the panel still
        // listened to the earlier device.
        h.dev->setSubDeviceCount(6);
        h.dev->createSubDevice(5);
        QCOMPARE(listed(), QList<uint>{0});
        other->setSubDeviceCount(1);
        other->createSubDevice(7);
        QCOMPARE(listed(), (QList<uint>{0, 7}));
        QCOMPARE(host.panel->currentSubDeviceNumber(), quint16(0));
    }

    // Three devices: one gets its first endpoint while shown, one has none, and one had an
    // endpoint before the panel opened. The tab is enabled or disabled according to the device
    // shown at the moment.
    void endpointTabFollowsItsOwnDevice()
    {
        RdmUiHarness h;
        // Set before the first endpoint is added, so that the factory is in place for the devices
        // that get one.
        h.control.setEndpointModelFactory(&RdmEndpointTreeModel::create);
        h.dev->addEndpoint(1, new RdmEndpointInfo(1, h.dev, h.dev));
        RdmDevice* bare = h.addDevice(1, 0x0010, {});
        RdmDevice* second = h.addDevice(2, 0x0010, {});
        const QList<RdmDevice*> devices{bare, second, h.dev};
        Host host(&devices, &h.control);
        QVERIFY(!host.panel->tabs()->isTabEnabled(RdmDeviceControlWidget::EndpointTab));
        // The tab is enabled within this call: no events are processed between the new endpoint
        // and the check.
        bare->addEndpoint(4, new RdmEndpointInfo(4, bare, bare));
        QVERIFY(host.panel->tabs()->isTabEnabled(RdmDeviceControlWidget::EndpointTab));

        // After a reselection a late endpoint of the earlier device leaves the new tab alone.
        host.panel->deviceBox()->setCurrentIndex(1);
        QCOMPARE(host.panel->currentDevice(), second);
        QVERIFY(!host.panel->tabs()->isTabEnabled(RdmDeviceControlWidget::EndpointTab));
        bare->addEndpoint(5, new RdmEndpointInfo(5, bare, bare));
        QVERIFY(!host.panel->tabs()->isTabEnabled(RdmDeviceControlWidget::EndpointTab));
        host.panel->deviceBox()->setCurrentIndex(2);
        QVERIFY(host.panel->tabs()->isTabEnabled(RdmDeviceControlWidget::EndpointTab));
    }

    // Removes the device shown, then all that are left. The panel first moves on to the remaining
    // device, and when none is left the dialog around it closes.
    void devicesThatGo()
    {
        RdmUiHarness h;
        RdmDevice* other = h.addDevice(1, 0x0010, {});
        const QList<RdmDevice*> devices{h.dev, other};
        Host host(&devices, &h.control);
        host.dialog.show();
        QCOMPARE(host.panel->deviceBox()->count(), 2);
        h.registry.removeDevice(h.dev);
        // Deferred deletions are sent explicitly, because processEvents does not reliably deliver
        // them. The test's own list still names the removed device, so the box count of 1 comes
        // from the panel following the removal.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCOMPARE(host.panel->deviceBox()->count(), 1);
        QCOMPARE(host.panel->currentDevice(), other);
        h.registry.clear();
        QCoreApplication::processEvents();
        QVERIFY(!host.dialog.isVisible());
    }

    // The previous and next buttons are enabled only where there is a device in that direction:
    // with two devices the first has no previous one and the second no next one.
    void navigation()
    {
        RdmUiHarness h;
        RdmDevice* second = h.addDevice(1, 0x0010, {});
        const QList<RdmDevice*> devices{h.dev, second};
        Host host(&devices, &h.control);
        auto* prev = host.panel->findChild<QAbstractButton*>(QStringLiteral("prevButton"));
        auto* next = host.panel->findChild<QAbstractButton*>(QStringLiteral("nextButton"));
        QVERIFY(!prev->isEnabled() && next->isEnabled());
        next->click();
        QCOMPARE(host.panel->currentDevice(), second);
        QVERIFY(prev->isEnabled() && !next->isEnabled());
        auto* all = host.panel->findChild<QAbstractButton*>(QStringLiteral("allDevCheckBox"));
        // While all devices are chosen, stepping and the device box are off. Switching it off
        // again brings both back, with the second device still the current one.
        all->click();
        QVERIFY(!prev->isEnabled() && !host.panel->deviceBox()->isEnabled());
        all->click();
        QVERIFY(prev->isEnabled() && host.panel->deviceBox()->isEnabled());
    }

    void neverReadValuesShowEmpty_data()
    {
        QTest::addColumn<int>("pid");
        QTest::newRow("device hours") << 0x0400;
        QTest::newRow("lamp hours") << 0x0401;
        QTest::newRow("lamp strikes") << 0x0402;
        QTest::newRow("power cycles") << 0x0405;
    }

    // Opened before the device answered: the counters show nothing and Set sends nothing until a
    // value is read or typed.
    void neverReadValuesShowEmpty()
    {
        // Tells three states of a counter apart: never read (empty), typed by the operator, and
        // read from the device, where 0 is a value like any other.
        QFETCH(int, pid);
        RdmUiHarness h;
        const QList<RdmDevice*> devices{h.dev};
        Host host(&devices, &h.control);
        host.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.dialog));
        auto* counter = titled<RdmCtrlWidgetSpinBox>(host.panel, RdmDeviceControlWidget::PowerLampTab,
                                                     h.catalogue.pidName(quint16(pid)));
        QVERIFY(counter);
        QCOMPARE(counter->spinBox()->text(), QString());
        // Emptied so that the drain after the click sees what Set filed and nothing from the
        // opening of the panel.
        h.drainRequests();
        counter->setButton()->click();
        QVERIFY(h.drainRequests().isEmpty());
        // Typed by the operator: sent.
        QTest::keyClicks(counter->spinBox(), QStringLiteral("12"));
        counter->setButton()->click();
        QList<DrainedRequest> sent = h.drainRequests();
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().is(RdmUiHarness::Set, quint16(pid)));
        // The typed 12 goes out as four bytes, highest first: 00 00 00 0C. The length is given
        // because the literal starts with zero bytes and would otherwise end at the first.
        QCOMPARE(sent.first().data, QByteArray("\x00\x00\x00\x0C", 4));
        // Read from the device: shown, also when it is 0.
        h.dev->setDevHours(0);
        // All four counters are set to 0, so the one the row is about is among them. The box then
        // has to change from the typed 12 to "0", not to an empty text.
        h.dev->setLampHours(0);
        h.dev->setLampStrikes(0);
        h.dev->setPowerCycles(0);
        QCOMPARE(counter->spinBox()->text(), QStringLiteral("0"));
        // The selects of values never read choose no entry.
        auto* power = titled<RdmCtrlWidgetSelect>(host.panel, RdmDeviceControlWidget::ControlTab,
                                                  h.catalogue.pidName(0x1010));
        QVERIFY(power);
        // Index -1 is a combo box without a choice. Index 0 would look as if the device had told
        // the first entry.
        QCOMPARE(power->selectBox()->currentIndex(), -1);
    }

    void dmxModeSendsNothingUntilEveryFieldIsKnown_data()
    {
        QTest::addColumn<int>("pid");
        QTest::newRow("fail mode") << 0x0141;
        QTest::newRow("start-up mode") << 0x0142;
    }

    // A scene change alone sends nothing until delay, hold and level are known; once the device
    // told them (after the operator left the refused entry), the scene goes out with the values
    // it holds (delay 10, level 255).
    void dmxModeSendsNothingUntilEveryFieldIsKnown()
    {
        // Goes through a refused entry first and a complete one after it, in the same form. The
        // fields are addressed as 1 scene, 2 delay, 3 hold and 4 level.
        QFETCH(int, pid);
        RdmUiHarness h;
        const QList<RdmDevice*> devices{h.dev};
        Host host(&devices, &h.control);
        QVERIFY(host.showActive());
        host.panel->tabs()->setCurrentIndex(RdmDeviceControlWidget::DmxTab);
        auto* mode = titled<RdmCtrlWidgetDmxModeInfo>(host.panel, RdmDeviceControlWidget::DmxTab,
                                                      h.catalogue.pidName(quint16(pid)));
        QVERIFY(mode);
        for (int field = 1; field <= 4; ++field)
            QCOMPARE(mode->spinBox(field)->text(), QString());
        h.drainRequests();
        mode->spinBox(1)->setFocus();
        QTest::keyClicks(mode->spinBox(1), QStringLiteral("2"));
        QCOMPARE(mode->spinBox(1)->text(), QStringLiteral("2"));
        mode->setButton()->click();
        QVERIFY(h.drainRequests().isEmpty());
        // Moves the focus out of the form so that the refused entry ends. While it was being
        // edited, the record set below would not replace what the fields show.
        host.panel->deviceBox()->setFocus();

        auto* record = new RdmDmxModeInfo;
        record->setScene(0);
        record->setDelay(10);
        record->setHold(0);
        record->setLevel(255);
        if (pid == 0x0141)
            h.dev->setDmxFailModeInfo(record);
        else
            h.dev->setDmxStartupModeInfo(record);
        QCOMPARE(mode->spinBox(2)->text(), QStringLiteral("10"));
        QCOMPARE(mode->spinBox(4)->text(), QStringLiteral("255"));
        // Selects the old text first, so the typed 2 replaces the 0 the device told instead of
        // being added to it.
        mode->spinBox(1)->selectAll();
        QTest::keyClicks(mode->spinBox(1), QStringLiteral("2"));
        mode->setButton()->click();
        const QList<DrainedRequest> sent = h.drainRequests();
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().is(RdmUiHarness::Set, quint16(pid)));
        // Seven bytes: scene 2 and delay 10 as words, hold 0 as a word, and level 255 as a single
        // byte. Only the scene was typed; the other three come from the record.
        QCOMPARE(sent.first().data, QByteArray("\x00\x02\x00\x0A\x00\x00\xFF", 7));
    }

    // A record is given as scene, delay, hold and level. The test then types scene 1, so the first
    // row reads "0|10|0|0" and sends 00 01 00 0A 00 00 00. Where the last column is empty, no
    // request is expected.
    void dmxModesShowTheReadRecordWhenBuilt_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<bool>("presets");
        QTest::addColumn<QList<int>>("record");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("fail mode") << 0x0141 << true << QList<int>{0, 10, 0, 0} << "0|10|0|0"
                                   << QByteArray("\x00\x01\x00\x0A\x00\x00\x00", 7);
        QTest::newRow("start-up mode") << 0x0142 << true << QList<int>{0, 0, 0, 255} << "0|0|0|255"
                                       << QByteArray("\x00\x01\x00\x00\x00\x00\xFF", 7);
        QTest::newRow("fail mode without presets") << 0x0141 << false << QList<int>{0, 10, 0, 0} << "0|10|0|0"
                                                   << QByteArray("\x00\x01\x00\x0A\x00\x00\x00", 7);
        // A delay below the range the device gives: shown as none, never as the range's other end,
        // and a Set has nothing to send for it.
        QTest::newRow("fail delay below the range")
            << 0x0141 << true << QList<int>{0, 0, 0, 0} << "0||0|0" << QByteArray();
    }

    // A panel opened after the device told its DMX fail or start-up mode shows the mode at once,
    // with no answer after it; Set sends the changed scene with the values read.
    void dmxModesShowTheReadRecordWhenBuilt()
    {
        QFETCH(int, pid);
        QFETCH(bool, presets);
        QFETCH(QList<int>, record);
        QFETCH(QString, shown);
        QFETCH(QByteArray, sent);
        RdmUiHarness h;
        // Presets and record are both given to the device before the host is made. The form has to
        // take its ranges and its values from them while it is built, as no answer follows.
        if (presets)
            h.dev->setPresetInfo(dimmerPresets());
        auto* mode = new RdmDmxModeInfo;
        mode->setScene(quint16(record.at(0)));
        mode->setDelay(quint16(record.at(1)));
        mode->setHold(quint16(record.at(2)));
        mode->setLevel(quint16(record.at(3)));
        if (pid == 0x0141)
            h.dev->setDmxFailModeInfo(mode);
        else
            h.dev->setDmxStartupModeInfo(mode);
        const QList<RdmDevice*> devices{h.dev};
        Host host(&devices, &h.control);
        auto* form = titled<RdmCtrlWidgetDmxModeInfo>(host.panel, RdmDeviceControlWidget::DmxTab,
                                                      h.catalogue.pidName(quint16(pid)));
        QVERIFY(form);
        QCOMPARE(fieldTexts(form), shown);

        host.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.dialog));
        host.panel->tabs()->setCurrentIndex(RdmDeviceControlWidget::DmxTab);
        h.drainRequests();
        QSpinBox* scene = form->spinBox(RdmCtrlWidgetDmxModeInfo::SceneField);
        scene->selectAll();
        QTest::keyClicks(scene, QStringLiteral("1"));
        form->setButton()->click();
        const QList<DrainedRequest> requests = h.drainRequests();
        // This row has a delay that could not be shown, so the form is still incomplete after the
        // scene was typed. No request is the expected result, and there is no data to compare.
        if (sent.isEmpty()) {
            QVERIFY(requests.isEmpty());
            return;
        }
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests.first().is(RdmUiHarness::Set, quint16(pid)));
        QCOMPARE(requests.first().data, sent);
    }

    // Run with and without presets, since the ranges of the fields differ between the two while
    // the empty start must not.
    void capturePresetStartsEmpty_data()
    {
        QTest::addColumn<bool>("presets");
        QTest::newRow("with presets") << true;
        QTest::newRow("without presets") << false;
    }

    // Capture preset has nothing to read: its fields start empty, not at the end of a range, and
    // Set sends what the operator entered.
    void capturePresetStartsEmpty()
    {
        QFETCH(bool, presets);
        RdmUiHarness h;
        if (presets)
            h.dev->setPresetInfo(dimmerPresets());
        const QList<RdmDevice*> devices{h.dev};
        Host host(&devices, &h.control);
        host.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.dialog));
        host.panel->tabs()->setCurrentIndex(RdmDeviceControlWidget::ControlTab);
        auto* capture = titled<RdmCtrlWidgetDmxModeInfo>(host.panel, RdmDeviceControlWidget::ControlTab,
                                                         h.catalogue.pidName(0x1030));
        QVERIFY(capture);
        QCOMPARE(fieldTexts(capture), QStringLiteral("|||"));
        h.drainRequests();
        // The entries stand in the order of the fields. Field numbers start at 1 and list
        // positions at 0, hence the minus 1 below.
        const QStringList entries{QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("20"),
                                  QStringLiteral("30")};
        for (int field = RdmCtrlWidgetDmxModeInfo::SceneField; field <= RdmCtrlWidgetDmxModeInfo::LevelField;
             ++field)
            QTest::keyClicks(capture->spinBox(field), entries.at(field - 1));
        QCOMPARE(fieldTexts(capture), QStringLiteral("2|10|20|30"));
        capture->setButton()->click();
        const QList<DrainedRequest> requests = h.drainRequests();
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests.first().is(RdmUiHarness::Set, 0x1030));
        // Eight bytes and not the seven of a fail or start-up mode: here the last field is a word
        // too, so 30 goes out as 00 1E.
        QCOMPARE(requests.first().data, QByteArray("\x00\x02\x00\x0A\x00\x14\x00\x1E", 8));
    }

    void entryOutsideItsRangeSendsNothing_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("field");     // 0: the spin box form's only box
        QTest::addColumn<QString>("entry"); // typed over the field's text; empty: emptied
        QTest::addColumn<QString>("said");
        QTest::addColumn<QStringList>("mended"); // then typed into fields 1 to 4 ("": left)
        QTest::addColumn<QByteArray>("sent");
        // The device told scene 0, delay 20, hold 0 and level 255. The 5 is below the minimum of
        // 10 and nothing goes out, not even the 20 held before. With 15 typed instead, Set sends
        // 00 00, 00 0F, 00 00 and FF.
        QTest::newRow("fail delay below its minimum")
            << 0x0141 << 2 << "5"
            << "Nothing sent: Delay needs a value from 10 to 65535, not 5." << QStringList{"", "15", "", ""}
            << QByteArray("\x00\x00\x00\x0F\x00\x00\xFF", 7);
        // The same entry against another upper end: no unlimited start-up delay is offered, so the
        // range stops at 600. The leading word is 1, the scene of the start-up record.
        QTest::newRow("start-up delay below its minimum")
            << 0x0142 << 2 << "5"
            << "Nothing sent: Delay needs a value from 10 to 600, not 5." << QStringList{"", "15", "", ""}
            << QByteArray("\x00\x01\x00\x0F\x00\x00\xFF", 7);
        // An emptied field has no value to quote, so the message ends after the range. The delay
        // of 20 that the device told goes out unchanged as 00 14 beside the new hold of 7.
        QTest::newRow("fail hold emptied")
            << 0x0141 << 3 << ""
            << "Nothing sent: Hold needs a value from 0 to 65535." << QStringList{"", "", "7", ""}
            << QByteArray("\x00\x00\x00\x14\x00\x07\xFF", 7);
        QTest::newRow("start-up scene emptied")
            << 0x0142 << 1 << ""
            << "Nothing sent: Scene needs a value from 0 to 3." << QStringList{"2", "", "", ""}
            << QByteArray("\x00\x02\x00\x14\x00\x00\xFF", 7);
        // Three fields are wanting and are named in field order, separated by semicolons. The
        // scene typed first was accepted and is not typed again: its 00 02 leads the data once the
        // others are filled.
        QTest::newRow("capture preset with only its scene")
            << 0x1030 << 1 << "2"
            << "Nothing sent: Up time needs a value from 0 to 1000; Down time needs a value from 0 to 1000; "
               "Wait time needs a value from 0 to 1000."
            << QStringList{"", "10", "20", "30"} << QByteArray("\x00\x02\x00\x0A\x00\x14\x00\x1E", 8);
        // Field 0 stands for a form with a single box, so there is one correction and not four.
        // The 30 goes out as one word, 00 1E.
        QTest::newRow("start address below its minimum")
            << 0x00F0 << 0 << "0"
            << "Nothing sent: Dmx start address needs a value from 1 to 512, not 0." << QStringList{"30"}
            << QByteArray("\x00\x1E", 2);
    }

    // An entry the field does not take (below its minimum, or emptied) or a field left empty: Set
    // sends nothing, not the value the field held before, and says which field wants what; the
    // entry stays in view. Mended, Set sends it and the words go.
    void entryOutsideItsRangeSendsNothing()
    {
        QFETCH(int, pid);
        QFETCH(int, field);
        QFETCH(QString, entry);
        QFETCH(QString, said);
        QFETCH(QStringList, mended);
        QFETCH(QByteArray, sent);
        RdmUiHarness h;
        givePresetsWithDelaysFrom10(h);
        // Makes a new record for each call, because the fail mode and the start-up mode are each
        // handed one. The delay of 20 lies within the range from 10, so the form is complete
        // before the test types into it.
        const auto record = [](quint16 scene) {
            auto* mode = new RdmDmxModeInfo;
            mode->setScene(scene);
            mode->setDelay(20);
            mode->setHold(0);
            mode->setLevel(255);
            return mode;
        };
        h.dev->setDmxFailModeInfo(record(0));
        h.dev->setDmxStartupModeInfo(record(1));
        h.dev->setDmxStartAddress(20);
        const QList<RdmDevice*> devices{h.dev};
        Host host(&devices, &h.control);
        QVERIFY(host.showActive());
        // Capture preset has its form on the Control tab, while the other parameters of the rows
        // are on the DMX tab.
        const int tab = pid == 0x1030 ? RdmDeviceControlWidget::ControlTab : RdmDeviceControlWidget::DmxTab;
        host.panel->tabs()->setCurrentIndex(tab);
        const QString title = h.catalogue.pidName(quint16(pid));
        RdmCtrlWidget* widget = nullptr;
        // Gives both kinds of form one way to reach a box by number, so the steps below need no
        // distinction. The spin box form has one box and ignores the number. Null comes back when
        // the form was not found, which the check below catches.
        std::function<QAbstractSpinBox*(int)> box;
        if (field == 0) {
            auto* spin = titled<RdmCtrlWidgetSpinBox>(host.panel, tab, title);
            widget = spin;
            box = [spin](int) -> QAbstractSpinBox* { return spin ? spin->spinBox() : nullptr; };
        } else {
            auto* mode = titled<RdmCtrlWidgetDmxModeInfo>(host.panel, tab, title);
            widget = mode;
            box = [mode](int n) -> QAbstractSpinBox* { return mode ? mode->spinBox(n) : nullptr; };
        }
        QVERIFY(widget && box(field));
        // In view, as the operator has it.
        for (QWidget* holder = widget->parentWidget(); holder; holder = holder->parentWidget()) {
            // The nearest scroll area around the form is the one that has to move, so the search
            // upwards ends there.
            if (auto* area = qobject_cast<QScrollArea*>(holder)) {
                area->ensureWidgetVisible(widget);
                break;
            }
        }
        // Selects the whole text by keyboard and types over it, as an operator would. Typing no
        // characters would leave the selected text in place, so an empty entry is made with
        // Backspace.
        const auto typeInto = [](QAbstractSpinBox* target, const QString& text) {
            target->setFocus();
            QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
            if (text.isEmpty())
                QTest::keyClick(target, Qt::Key_Backspace);
            else
                QTest::keyClicks(target, text);
        };
        h.drainRequests();
        typeInto(box(field), entry);
        QCOMPARE(box(field)->text(), entry);
        // The mouse click sends press and release through the button's event handling, whereas
        // click() would call the button directly. Set is thus reached as the operator reaches it,
        // straight out of the field being edited.
        QTest::mouseClick(widget->setButton(), Qt::LeftButton);
        QVERIFY(h.drainRequests().isEmpty());
        auto* problem = widget->findChild<QLabel*>(QStringLiteral("entryProblemLabel"));
        QVERIFY(problem);
        QVERIFY(problem->isVisible());
        QCOMPARE(problem->text(), said);
        // What the operator typed is still what the field shows.
        QCOMPARE(box(field)->text(), entry);
        saveScreenshot(&host.dialog, QStringLiteral("rdm_panel_entry_refused_%1.png")
                                         .arg(QTest::currentDataTag())
                                         .replace(QLatin1Char(' '), QLatin1Char('_')));

        // The position in the list is the field number less one: {"", "15", "", ""} types 15 into
        // field 2 and leaves the other three. With the single box the number is not used.
        for (int n = 0; n < mended.size(); ++n) {
            if (!mended.at(n).isEmpty())
                typeInto(box(field == 0 ? 0 : n + 1), mended.at(n));
        }
        QTest::mouseClick(widget->setButton(), Qt::LeftButton);
        const QList<DrainedRequest> requests = h.drainRequests();
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests.first().is(RdmUiHarness::Set, quint16(pid)));
        QCOMPARE(requests.first().data, sent);
        // The label is kept and only hidden, so the pointer found before the correction can still
        // be asked.
        QVERIFY(!problem->isVisible());
    }

    // The rows differ in who the label belongs to and in whether it was ever told. An emptied
    // label means nothing was typed in the first two and a wish for an empty label in the third.
    void emptiedUnreadLabelSendsNothing_data()
    {
        QTest::addColumn<int>("subDevice");
        QTest::addColumn<bool>("read");
        QTest::newRow("sub-device label never read") << 3 << false;
        QTest::newRow("device label never read") << 0 << false;
        // Told by the device, then emptied: the operator's empty label.
        QTest::newRow("device label read") << 0 << true;
    }

    // A label never read, typed in and emptied again, is no text typed: Set sends nothing and the
    // line below the form says so, as before the typing. While a text is typed, Set would send it,
    // and no line says otherwise. A label the device told, emptied, goes out empty.
    void emptiedUnreadLabelSendsNothing()
    {
        QFETCH(int, subDevice);
        QFETCH(bool, read);
        RdmUiHarness h;
        h.dev->setSubDeviceCount(1);
        h.dev->createSubDevice(3);
        // Told before the panel opens, so the line edit starts with the text and without a
        // placeholder.
        if (read)
            tell(h, 0x21, 0x0082, QByteArray("Dimmer 12"));
        const QList<RdmDevice*> devices{h.dev};
        Host host(&devices, &h.control);
        QVERIFY(host.showActive());
        if (subDevice != 0)
            host.panel->subDeviceBox()->setCurrentIndex(1);
        QCOMPARE(host.panel->currentSubDeviceNumber(), quint16(subDevice));
        host.panel->tabs()->setCurrentIndex(RdmDeviceControlWidget::InfoTab);
        auto* label = titled<RdmCtrlWidgetText>(host.panel, RdmDeviceControlWidget::InfoTab,
                                                h.catalogue.pidName(0x0082));
        QVERIFY(label);
        QLineEdit* edit = label->lineEdit();
        QCOMPARE(edit->text(), read ? QStringLiteral("Dimmer 12") : QString());
        const QString said =
            QStringLiteral("Nothing sent: Device label was not read yet, and no text was typed.");
        // Looks the label up on every call instead of keeping a pointer, since it may not exist
        // before the first refusal. The checks below therefore take a null as not shown.
        const auto line = [label] { return label->findChild<QLabel*>(QStringLiteral("entryProblemLabel")); };
        h.drainRequests();
        // A click before any typing sets the state the later steps are compared with: after typing
        // and deleting, the same line has to be back.
        if (!read) {
            QTest::mouseClick(label->setButton(), Qt::LeftButton);
            QVERIFY(h.drainRequests().isEmpty());
            QVERIFY(line() && line()->isVisible());
            QCOMPARE(line()->text(), said);
        }

        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        // The key without Shift types a lower-case x. It replaces the selected text, so after it
        // the field holds "x" whether or not the label was read, and one Backspace empties it in
        // both cases.
        QTest::keyClick(edit, Qt::Key_X);
        QCOMPARE(edit->text(), QStringLiteral("x"));
        QVERIFY(!line() || !line()->isVisible());
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QString());
        QCOMPARE(edit->placeholderText(), read ? QString() : QStringLiteral("not read yet"));

        QTest::mouseClick(label->setButton(), Qt::LeftButton);
        const QList<DrainedRequest> sent = h.drainRequests();
        if (read) {
            QCOMPARE(sent.size(), 1);
            QVERIFY(sent.first().is(RdmUiHarness::Set, 0x0082));
            QCOMPARE(int(sent.first().subDevice), subDevice);
            // Compares the text before the first zero byte, so a terminator or padding after it
            // would not matter. Splitting empty data still gives one empty part, so first() is
            // valid here.
            QCOMPARE(QString::fromLatin1(sent.first().data.split('\0').first()), QString());
            QVERIFY(!line() || !line()->isVisible());
        } else {
            // The message may be evaluated even when the check holds. value(0) then gives a
            // default request where first() on the empty list would be invalid.
            QVERIFY2(sent.isEmpty(), qPrintable(QString::fromLatin1(sent.value(0).data)));
            QVERIFY(line() && line()->isVisible());
            QCOMPARE(line()->text(), said);
            QCOMPARE(edit->placeholderText(), QStringLiteral("not read yet"));
        }
    }

    void refusedEntryOutlastsAnswers_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("field");      // of a DMX mode form
        QTest::addColumn<QString>("entry");  // typed over the field; empty: emptied
        QTest::addColumn<QString>("said");   // the line below the form
        QTest::addColumn<QString>("ending"); // "leave", "get", or "type" ("3" typed over the field)
        QTest::addColumn<QString>("shown");  // the form after the ending
        // The device's own answer of 33 arrives while the refused 0 stands in the field. It is
        // kept back until the focus leaves, and then shows in place of the 0.
        QTest::newRow("start address below its range, left")
            << int(SpinForm) << 0x00F0 << 0 << "0"
            << "Nothing sent: Dmx start address needs a value from 1 to 512, not 0."
            << "leave"
            << "33";
        QTest::newRow("start address below its range, typed again")
            << int(SpinForm) << 0x00F0 << 0 << "0"
            << "Nothing sent: Dmx start address needs a value from 1 to 512, not 0."
            << "type"
            << "3";
        // Ended with Get: the answer that follows tells scene 2, delay 10, hold 20 and level 255,
        // and the form shows the whole record.
        QTest::newRow("fail hold emptied, Get") << int(ModeForm) << 0x0141 << 3 << ""
                                                << "Nothing sent: Hold needs a value from 0 to 65535."
                                                << "get"
                                                << "2|10|20|255";
        QTest::newRow("fail delay below its range, left")
            << int(ModeForm) << 0x0141 << 2 << "5"
            << "Nothing sent: Delay needs a value from 10 to 65535, not 5."
            << "leave"
            << "2|10|20|255";
        // A capture has no value on the device to fall back to, so typing 3 over the scene leaves
        // the other fields empty: "3|||". Typing again takes the line away even though the form is
        // still incomplete.
        QTest::newRow("capture preset with only its scene, typed again")
            << int(ModeForm) << 0x1030 << 1 << "2"
            << "Nothing sent: Up time needs a value from 0 to 1000; Down time needs a value from 0 to 1000; "
               "Wait time needs a value from 0 to 1000."
            << "type"
            << "3|||";
        QTest::newRow("label never read, emptied, left")
            << int(TextForm) << 0x0082 << 0 << ""
            << "Nothing sent: Device label was not read yet, and no text was typed."
            << "leave"
            << "Balcony";
        // "0x" begins a hexadecimal number but has no digits yet. Once the field is left, it shows
        // the 512 the device told in the meantime, the word 02 00.
        QTest::newRow("custom value unfinished, left") << int(CustomForm) << 0x8001 << 0 << "0x"
                                                       << "<b>Not a value of this parameter: 0x</b>"
                                                       << "leave"
                                                       << "512";
    }

    // An entry Set refused stays in its field under the line that says why, while answers update
    // the device: the re-read after another form's Set, and the device's own value of this
    // parameter asked for as a text command asks. Leaving the field, Get or typing again ends it:
    // the field then shows another value, and the line goes.
    void refusedEntryOutlastsAnswers()
    {
        QFETCH(int, form);
        QFETCH(int, pid);
        QFETCH(int, field);
        QFETCH(QString, entry);
        QFETCH(QString, said);
        QFETCH(QString, ending);
        QFETCH(QString, shown);
        RdmUiHarness h;
        givePresetsWithDelaysFrom10(h);
        // A constant initialised with a literal, so it can also be a case label in the switch
        // below.
        const quint16 fan = 0x8001;
        describeFanSpeed(h, fan);
        // What the device told before the panel opened; its label it did not tell.
        tell(h, 0x21, 0x00F0, QByteArray("\x00\x14", 2));
        // The fail mode starts as 0|20|0|255, the start-up mode as 1|20|0|255 and the fan speed as
        // 100. The delays of 20 satisfy the minimum of 10, so the start-up form is complete and
        // its Set goes out.
        tell(h, 0x21, 0x0141, QByteArray("\x00\x00\x00\x14\x00\x00\xFF", 7));
        tell(h, 0x21, 0x0142, QByteArray("\x00\x01\x00\x14\x00\x00\xFF", 7));
        tell(h, 0x21, fan, QByteArray("\x00\x64", 2));

        const QList<RdmDevice*> devices{h.dev};
        Host host(&devices, &h.control);
        QVERIFY(host.showActive());
        auto* startup = titled<RdmCtrlWidgetDmxModeInfo>(host.panel, RdmDeviceControlWidget::DmxTab,
                                                         h.catalogue.pidName(0x0142));
        QVERIFY(startup);
        QCOMPARE(fieldTexts(startup), QStringLiteral("1|20|0|255"));
        const FormUnderTest under = findForm(host.panel, h.catalogue, form, quint16(pid), field);
        QVERIFY(under.widget && under.editor);
        // The GET a text command files (none for a capture), and the device's answer to it.
        std::function<void()> ask;
        QByteArray told;
        // Pairs the request with the answer that will be given to it: 33 as 00 21, the fail mode
        // 2|10|20|255, the label, and 512 as 02 00. For a capture preset the request stays empty,
        // and the step that uses it is skipped.
        switch (pid) {
        case 0x00F0:
            ask = [&h] { h.control.rdmGetDmxStartAddr(h.dev); };
            told = QByteArray("\x00\x21", 2);
            break;
        case 0x0141:
            ask = [&h] { h.control.rdmGetDmxFailMode(h.dev); };
            told = QByteArray("\x00\x02\x00\x0A\x00\x14\xFF", 7);
            break;
        case 0x0082:
            ask = [&h] { h.control.rdmGetDevLabel(h.dev); };
            told = QByteArray("Balcony");
            break;
        case fan:
            ask = [&h, fan] { h.control.rdmGetCustomPid(fan, QByteArray(), 0, h.dev); };
            told = QByteArray("\x02\x00", 2);
            break;
        default:
            break;
        }
        // Selects the whole text and types over it. With an empty text it only selects, and the
        // Backspace sent afterwards does the emptying.
        const auto typeOver = [&under](const QString& text) {
            under.editor->setFocus();
            QTest::keyClick(under.editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(under.editor, text);
        };

        // Another form's Set, whose re-read comes after the refusal.
        h.drainRequests();
        host.panel->tabs()->setCurrentIndex(RdmDeviceControlWidget::DmxTab);
        // Set of the start-up form is filed before the entry is refused, but its answer is given
        // only afterwards. This order makes an update of the device arrive while the refused entry
        // is standing.
        QTest::mouseClick(startup->setButton(), Qt::LeftButton);
        showTabOf(host.panel, under.editor);
        if (entry.isEmpty()) {
            // A field never read is emptied by typing and deleting.
            typeOver(form == TextForm ? QStringLiteral("x") : QString());
            QTest::keyClick(under.editor, Qt::Key_Backspace);
        } else {
            typeOver(entry);
        }
        // Kept before Set is clicked, so the later comparisons hold the form against what the
        // operator left in it and not against what Set made of it.
        const QString refused = under.shown();
        QTest::mouseClick(under.widget->setButton(), Qt::LeftButton);
        // A custom parameter's form has a line of its own.
        auto* line = under.widget->findChild<QLabel*>(
            form == CustomForm ? QStringLiteral("refusedLabel") : QStringLiteral("entryProblemLabel"));
        QVERIFY(line);
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), said);

        // Only the other form's Set went out; taken, it is read again.
        QList<DrainedRequest> sent = h.drainRequests();
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().is(RdmUiHarness::Set, 0x0142));
        // The acknowledgement of a Set carries no data, so the controller files a Get to learn the
        // value. Its answer below tells scene 2 where the form showed 1.
        tell(h, 0x31, 0x0142, QByteArray());
        sent = h.drainRequests();
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().is(RdmUiHarness::Get, 0x0142));
        tell(h, 0x21, 0x0142, QByteArray("\x00\x02\x00\x14\x00\x00\xFF", 7));
        QCOMPARE(fieldTexts(startup), QStringLiteral("2|20|0|255"));
        // The start-up form has just changed to scene 2, so the panel did take the update in. That
        // the refused entry is unchanged is therefore not just a panel standing still.
        QCOMPARE(under.shown(), refused);
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), said);

        // The device's own value of the parameter.
        if (ask) {
            ask();
            // Drained so that the later count after Get sees that click alone. It also confirms
            // that one request for this very parameter was filed.
            sent = h.drainRequests();
            QCOMPARE(sent.size(), 1);
            QVERIFY(sent.first().is(RdmUiHarness::Get, quint16(pid)));
            tell(h, 0x21, quint16(pid), told);
            // This answer is about the parameter under edit itself, the case in which an update
            // would most directly overwrite the entry.
            QCOMPARE(under.shown(), refused);
            QVERIFY(line->isVisible());
            QCOMPARE(line->text(), said);
        }
        // The comma and its space are replaced before the single spaces. In the other order the
        // comma would stay in the file name; this way "fail hold emptied, Get" becomes
        // "fail_hold_emptied_Get".
        saveScreenScreenshot(&host.dialog, QStringLiteral("rdm_panel_refused_entry_after_answers_%1.png")
                                               .arg(QTest::currentDataTag())
                                               .replace(QLatin1String(", "), QLatin1String("_"))
                                               .replace(QLatin1Char(' '), QLatin1Char('_')));

        if (ending == QLatin1String("leave")) {
            host.panel->deviceBox()->setFocus();
        } else if (ending == QLatin1String("get")) {
            // The line has to go with the click itself: it is checked before the answer is given.
            // The answer then fills the form.
            QTest::mouseClick(under.widget->getButton(), Qt::LeftButton);
            QVERIFY(!line->isVisible());
            sent = h.drainRequests();
            QCOMPARE(sent.size(), 1);
            QVERIFY(sent.first().is(RdmUiHarness::Get, quint16(pid)));
            tell(h, 0x21, quint16(pid), told);
        } else {
            // Typing alone has to end the refusal. Set is not clicked again, and what was typed
            // shows in place of the device's value.
            typeOver(QStringLiteral("3"));
        }
        QCOMPARE(under.shown(), shown);
        QVERIFY(!line->isVisible());
    }

    void refusalWithoutEntryGoesWithTheAnswer_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("pid");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QByteArray>("told");
        QTest::addColumn<QString>("shown");
        // This device has no preset information, so the fields have their full ranges: 65535 for
        // the three words and 255 for the level byte. All four are wanting and are named in one
        // line.
        QTest::newRow("fail mode never read")
            << int(ModeForm) << 0x0141
            << "Nothing sent: Scene needs a value from 0 to 65535; Delay needs a value from 0 to 65535; Hold "
               "needs a value from 0 to 65535; Level needs a value from 0 to 255."
            << QByteArray("\x00\x01\x00\x0A\x00\x14\xFF", 7) << "1|10|20|255";
        QTest::newRow("label never read")
            << int(TextForm) << 0x0082
            << "Nothing sent: Device label was not read yet, and no text was typed." << QByteArray("Balcony")
            << "Balcony";
    }

    // Set clicked on a form never read and never typed in: nothing to keep. The answer that then
    // tells the value fills the form, and the line that said why nothing was sent goes with it.
    void refusalWithoutEntryGoesWithTheAnswer()
    {
        QFETCH(int, form);
        QFETCH(int, pid);
        QFETCH(QString, said);
        QFETCH(QByteArray, told);
        QFETCH(QString, shown);
        RdmUiHarness h;
        const QList<RdmDevice*> devices{h.dev};
        Host host(&devices, &h.control);
        QVERIFY(host.showActive());
        // The field is given for the DMX mode form; for the label it has no effect.
        const FormUnderTest under =
            findForm(host.panel, h.catalogue, form, quint16(pid), RdmCtrlWidgetDmxModeInfo::SceneField);
        QVERIFY(under.widget);
        showTabOf(host.panel, under.widget);
        h.drainRequests();
        QTest::mouseClick(under.widget->setButton(), Qt::LeftButton);
        // A form without any value has nothing to send, and the click must not fall back to zeros.
        QVERIFY(h.drainRequests().isEmpty());
        auto* line = under.widget->findChild<QLabel*>(QStringLiteral("entryProblemLabel"));
        QVERIFY(line && line->isVisible());
        QCOMPARE(line->text(), said);

        // Asked for as a text command asks, and told.
        if (pid == 0x0082)
            h.control.rdmGetDevLabel(h.dev);
        else
            h.control.rdmGetDmxFailMode(h.dev);
        const QList<DrainedRequest> sent = h.drainRequests();
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().is(RdmUiHarness::Get, quint16(pid)));
        // No focus change and no further click comes between this answer and the checks: with
        // nothing typed in the form, the answer itself has to fill it and take the line away.
        tell(h, 0x21, quint16(pid), told);
        QCOMPARE(under.shown(), shown);
        QVERIFY(!line->isVisible());
    }

    void refusalLeavesEditorAndButtonsInPlace_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("pid");
        QTest::newRow("text") << int(TextForm) << 0x0082;
        QTest::newRow("spin box") << int(SpinForm) << 0x00F0;
        QTest::newRow("select") << int(SelectForm) << 0x00E0;
        QTest::newRow("dmx mode") << int(ModeForm) << 0x0141;
    }

    // The reason of a refusal shows below the form: the editor and the Get and Set buttons stay
    // where the operator's pointer expects them.
    void refusalLeavesEditorAndButtonsInPlace()
    {
        QFETCH(int, form);
        QFETCH(int, pid);
        RdmUiHarness h;
        // Gives the personality select three entries to be built with.
        h.dev->setDmxPersTot(3);
        const QList<RdmDevice*> devices{h.dev};
        Host host(&devices, &h.control);
        host.dialog.resize(900, 520);
        host.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.dialog));
        // The label's form is on the Info tab; the other three are on the DMX tab.
        const int tab = form == TextForm ? RdmDeviceControlWidget::InfoTab : RdmDeviceControlWidget::DmxTab;
        host.panel->tabs()->setCurrentIndex(tab);
        RdmCtrlWidget* widget = nullptr;
        QWidget* editor = nullptr;
        const QString title = h.catalogue.pidName(quint16(pid));
        switch (form) {
        case TextForm: {
            auto* text = titled<RdmCtrlWidgetText>(host.panel, tab, title);
            widget = text;
            editor = text ? text->lineEdit() : nullptr;
            break;
        }
        case SpinForm: {
            auto* spin = titled<RdmCtrlWidgetSpinBox>(host.panel, tab, title);
            widget = spin;
            editor = spin ? spin->spinBox() : nullptr;
            break;
        }
        case SelectForm: {
            auto* select = titled<RdmCtrlWidgetSelect>(host.panel, tab, title);
            widget = select;
            editor = select ? select->selectBox() : nullptr;
            break;
        }
        default: {
            auto* mode = titled<RdmCtrlWidgetDmxModeInfo>(host.panel, tab, title);
            widget = mode;
            editor = mode ? mode->spinBox(RdmCtrlWidgetDmxModeInfo::SceneField) : nullptr;
            break;
        }
        }
        QVERIFY(widget && editor);
        // Lets the pending layout work finish, so the places taken below are final ones. Measured
        // earlier, they could differ from the later ones without any refusal.
        QCoreApplication::processEvents();
        // The parts and their rectangles are kept in the same order, as the comparison below goes
        // by index.
        const QList<QWidget*> parts{editor, widget->getButton(), widget->setButton()};
        QList<QRect> before;
        for (QWidget* part : parts)
            before << placeIn(part, host.panel);

        // A refused Set for this parameter with reason 0x0004, which the panel words as "Write
        // protect".
        h.control.processArtRdm(
            RdmAnswer::setRefusal(*h.dev, RdmSlotFixture::ControllerUid, quint16(pid), 0x0004),
            h.node.address(), 0);
        QVERIFY(widget->refusalLabel());
        QLabel* reason = widget->refusalLabel();
        // The label gets its height from the layout at a later turn of the event loop, so this
        // waits until it is visible and tall enough for its text.
        QTRY_VERIFY(reason->isVisible() && reason->height() >= reason->sizeHint().height());
        // Where a tab holds more than its height, the forms share what there is: a part may
        // lose a few pixels of height, never its place or width.
        for (int i = 0; i < parts.size(); ++i) {
            QCOMPARE(placeIn(parts.at(i), host.panel).topLeft(), before.at(i).topLeft());
            QCOMPARE(placeIn(parts.at(i), host.panel).width(), before.at(i).width());
        }
        // Read whole, below the buttons.
        QVERIFY(reason->width() >= reason->sizeHint().width());
        // bottom() of a rectangle is its last row, not the one after it, so a label directly below
        // the button passes.
        QVERIFY(placeIn(reason, host.panel).top() >= placeIn(widget->setButton(), host.panel).bottom());
    }

    void customParameterDescribedAgainWhileTyped_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("pdl");
        QTest::addColumn<QStringList>("kept");
        // The entry stays where the new form takes it.
        QTest::newRow("wider range") << 2000 << 2 << QStringList{QStringLiteral("250")};
        // Four bytes of words make two editors. The first takes over the 250 and the second, which
        // had no counterpart in the old form, starts empty.
        QTest::newRow("two words") << 1000 << 4 << QStringList{QStringLiteral("250"), QString()};
        // Beyond the new maximum: the new editor starts empty.
        QTest::newRow("narrower range") << 100 << 2 << QStringList{QString()};
    }

    // A custom parameter described again while the operator types in its editor: the new form
    // keeps the entry where it takes it, and the focus; the old one goes without a call into it
    // while it is being destroyed (the sanitizer run aborts on one).
    void customParameterDescribedAgainWhileTyped()
    {
        QFETCH(int, maximum);
        QFETCH(int, pdl);
        QFETCH(QStringList, kept);
        RdmUiHarness h;
        const quint16 fan = 0x8001;
        RdmParamDescription* description = describeFanSpeed(h, fan);
        const QList<RdmDevice*> devices{h.dev};
        Host host(&devices, &h.control);
        QVERIFY(host.showActive());
        host.panel->tabs()->setCurrentIndex(RdmDeviceControlWidget::CustomTab);
        QWidget* page = host.panel->page(RdmDeviceControlWidget::CustomTab);
        // A QPointer turns null when its object is destroyed, which makes it possible to check
        // below that the old form is really gone.
        QPointer<RdmCtrlWidgetCustomPid> old = page->findChild<RdmCtrlWidgetCustomPid*>();
        QVERIFY(old);
        QLineEdit* typing = old->editors().first()->lineEdit();
        typing->setFocus();
        QVERIFY(typing->hasFocus());
        QTest::keyClicks(typing, QStringLiteral("250"));

        // Changes the catalogue's description in place. The panel learns of it by the announcement
        // that follows, and not from the setters.
        description->setMax(maximum);
        description->setPdlSize(quint8(pdl));
        h.catalogue.announceParamDescription(h.dev->modelKey(), fan);
        // No events are processed since the announcement, so the old form has to be gone by the
        // time that call returns, not at some later deletion.
        QVERIFY(!old);
        const QList<RdmCtrlWidgetCustomPid*> widgets = page->findChildren<RdmCtrlWidgetCustomPid*>();
        QCOMPARE(widgets.size(), 1);
        RdmCtrlWidgetCustomPid* widget = widgets.first();
        QStringList texts;
        for (RdmValueLineEdit* editor : widget->editors())
            texts << editor->lineEdit()->text();
        QCOMPARE(texts, kept);
        QVERIFY(widget->editors().first()->lineEdit()->hasFocus());
        // Editing goes over to the new form only together with the entry. In the narrower range
        // 250 exceeds 100: the focus is kept but the editor is empty, and nothing is being edited.
        QCOMPARE(widget->isEditing(), !kept.first().isEmpty());

        // The kept entry outlasts the device's answer, and Set sends it.
        h.control.processArtRdm(RdmAnswer::build(*h.dev, RdmSlotFixture::ControllerUid, 0x21, fan,
                                                 RdmAnswer::Ack, QByteArray(pdl, '\x07')),
                                h.node.address(), 0);
        // Without a kept entry there is nothing that an answer could overwrite or that Set should
        // send.
        if (kept.first().isEmpty())
            return;
        QCOMPARE(widget->editors().first()->lineEdit()->text(), kept.first());
        h.drainRequests();
        widget->setButton()->click();
        const QList<DrainedRequest> requests = h.drainRequests();
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests.first().is(RdmUiHarness::Set, fan));
        // 250 is 00 FA as a word. Only the beginning is compared, because the description of two
        // words sends a second value after it.
        QVERIFY(requests.first().data.startsWith(QByteArray("\x00\xFA", 2)));
    }

    // The panel built anew (another device chosen) while the operator types in a form: the form
    // goes with its page, and no call reaches it while it is being destroyed.
    void formGoesWhileTyped()
    {
        RdmUiHarness h;
        // The other device supports the label too, so its page again has such a form. That makes
        // it matter that the old one is gone and not reused.
        RdmDevice* other = h.addDevice(2, 0x0010, {0x0082});
        const QList<RdmDevice*> devices{h.dev, other};
        Host host(&devices, &h.control);
        QVERIFY(host.showActive());
        // Null as soon as the form is destroyed; a plain pointer could not tell a gone form from a
        // living one.
        QPointer<RdmCtrlWidgetText> label = titled<RdmCtrlWidgetText>(
            host.panel, RdmDeviceControlWidget::InfoTab, h.catalogue.pidName(0x0082));
        QVERIFY(label);
        label->lineEdit()->setFocus();
        QVERIFY(label->lineEdit()->hasFocus());
        QTest::keyClicks(label->lineEdit(), QStringLiteral("Stage"));
        QVERIFY(label->isEditing());
        host.panel->deviceBox()->setCurrentIndex(1);
        // Gone within the change of the device, before events run. The processEvents at the end
        // lets anything still queued for the old form run, so that a late call would show up here.
        QVERIFY(!label);
        QCOMPARE(host.panel->currentDevice(), other);
        QCoreApplication::processEvents();
    }

    // A refused label change: the reason shows beside the label's buttons and in the device list
    // until the next request to the label; the status line hears of it.
    void refusalShowsWhereItWasAsked()
    {
        RdmUiHarness h;
        const QList<RdmDevice*> devices{h.dev};
        Host host(&devices, &h.control);
        // A device list on the same controller but apart from the panel: the refusal has to reach
        // both through the controller.
        RdmDeviceTreeModel list(&h.control);
        // Set up before the request, so that the one signal of the refusal is counted.
        QSignalSpy status(&h.control, &RdmControl::setRefused);
        auto* label = titled<RdmCtrlWidgetText>(host.panel, RdmDeviceControlWidget::InfoTab,
                                                h.catalogue.pidName(0x0082));
        QVERIFY(label);
        label->lineEdit()->setText(QStringLiteral("Stage left"));
        label->setButton()->click();
        QCOMPARE(h.drainRequests().size(), 1);
        h.control.processArtRdm(RdmAnswer::setRefusal(*h.dev, RdmSlotFixture::ControllerUid, 0x0082, 0x0004),
                                h.node.address(), 0);
        QVERIFY(label->refusalLabel());
        // The dialog is never shown in this test, so isVisible would be false for any label.
        // isVisibleTo tells whether the label would be visible if the panel were.
        QVERIFY(label->refusalLabel()->isVisibleTo(host.panel));
        QCOMPARE(label->refusalLabel()->text(), QStringLiteral("Set refused by the device: Write protect"));
        // Row 0 is the only device of the harness. The refusal shows in its label column, as an
        // icon and in the tool tip.
        const QModelIndex cell = list.index(0, RdmDeviceTreeModel::LabelColumn);
        QVERIFY(!list.data(cell, Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(list.data(cell, Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("<b>Set refused:</b> Device label: Write protect")));
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.first().first().toString(),
                 QStringLiteral("7f:f7:00:00:00:01 refused to set Device label: Write protect"));
        // Not its own parameter: the other widgets show nothing.
        for (RdmCtrlWidget* other :
             host.panel->page(RdmDeviceControlWidget::InfoTab)->findChildren<RdmCtrlWidget*>())
            QVERIFY(other == label || !other->refusalLabel());

        // The next request to the label takes the refusal away.
        label->getButton()->click();
        // Checked right after the click on Get, with no answer given: filing the new request is
        // enough to clear the refusal in the panel and in the list.
        QVERIFY(!label->refusalLabel()->isVisibleTo(host.panel));
        QVERIFY(list.data(cell, Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(!list.data(cell, Qt::ToolTipRole).toString().contains(QStringLiteral("refused")));
    }

    // Each sub-device shows its own personality names; one the device would not describe shows its
    // number and footprint.
    void subDevicesShowTheirOwnPersonalities()
    {
        RdmUiHarness h;
        h.dev->setSubDeviceCount(2);
        h.dev->createSubDevice(1);
        h.dev->createSubDevice(2);
        // Both sub-devices have two personalities, but sub-device 1 uses the first and sub-device
        // 2 the second. The name shown as current therefore also tells whether the right
        // sub-device was read.
        for (quint16 n : {1, 2}) {
            h.dev->subDevice(n)->setDmxPersTot(2);
            h.dev->subDevice(n)->setDmxPersonality(n);
            h.dev->subDevice(n)->setDmxFootprint(n);
        }
        // Builds the answer that describes one personality: its number, the footprint as two bytes
        // with a high byte of 0, then the name. For sub-device 1, personality 2 with footprint 2
        // begins 02 00 02.
        const auto describe = [&h](quint16 sub, quint8 personality, quint8 footprint, const char* name) {
            QByteArray data;
            data.append(char(personality)).append('\0').append(char(footprint)).append(name);
            h.control.processArtRdm(RdmAnswer::build(*h.dev, RdmSlotFixture::ControllerUid, 0x21, 0x00E1,
                                                     RdmAnswer::Ack, data, sub),
                                    h.node.address(), 0);
        };
        describe(1, 1, 1, "8 bit dimming");
        describe(1, 2, 2, "16 bit dimming");
        // Sub-device 2 describes its second personality and then refuses a request. Its first
        // stays undescribed and has to show as "Personality 1", not with the name sub-device 1
        // gave to its own first.
        describe(2, 2, 2, "16 bit dimming");
        h.control.processArtRdm(RdmAnswer::build(*h.dev, RdmSlotFixture::ControllerUid, 0x21, 0x00E1,
                                                 RdmAnswer::NackReason, QByteArray("\x00\x06", 2), 2),
                                h.node.address(), 0);
        const QList<RdmDevice*> devices{h.dev};
        Host host(&devices, &h.control);
        // The entries joined by '|', then '@' and the current entry. The select is searched again
        // on each call, since another sub-device may bring other widgets; an absent one gives an
        // empty text.
        const auto personalities = [&host, &h] {
            auto* select = titled<RdmCtrlWidgetSelect>(host.panel, RdmDeviceControlWidget::DmxTab,
                                                       h.catalogue.pidName(0x00E0));
            return select ? comboTexts(select->selectBox()) + QLatin1Char('@') +
                                select->selectBox()->currentText()
                          : QString();
        };
        host.panel->subDeviceBox()->setCurrentIndex(1);
        QCOMPARE(host.panel->currentSubDeviceNumber(), quint16(1));
        QCOMPARE(personalities(), QStringLiteral("8 bit dimming (1)|16 bit dimming (2)@8 bit dimming (1)"));
        host.panel->subDeviceBox()->setCurrentIndex(2);
        QCOMPARE(host.panel->currentSubDeviceNumber(), quint16(2));
        QCOMPARE(personalities(), QStringLiteral("Personality 1|16 bit dimming (2)@16 bit dimming (2)"));
    }

    // A custom parameter of a data type without editors keeps Set disabled in the panel.
    void unsupportedCustomParameterKeepsSetDisabled()
    {
        RdmUiHarness h;
        h.catalogue.addSupportedParam(h.dev->modelKey(), 0x8020);
        h.catalogue.addParamDescription(h.dev->modelKey(), 0x8020);
        RdmParamDescription* custom = h.catalogue.paramDescription(h.dev->modelKey(), 0x8020);
        // There are no editors for data type 9, so the form shows a message instead. Command class
        // 3 would allow Set, so it is the data type that keeps the button disabled here.
        custom->setDataType(9);
        custom->setSetPdlSize(4);
        custom->setCmdClass(3);
        custom->setDescr(QStringLiteral("Odd"));
        const QList<RdmDevice*> devices{h.dev};
        Host host(&devices, &h.control);
        auto* widget =
            host.panel->page(RdmDeviceControlWidget::CustomTab)->findChild<RdmCtrlWidgetCustomPid*>();
        QVERIFY(widget);
        QCOMPARE(widget->messageLabel()->text(), QStringLiteral("Unsupported custom PID"));
        QVERIFY(!widget->setButton()->isEnabled());
        h.drainRequests();
        // A click on a disabled button does nothing, and the empty queue confirms that no request
        // is filed by another way.
        widget->setButton()->click();
        QVERIFY(h.drainRequests().isEmpty());
    }

    void entryStaysUntilLeft_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("shownAfterLeaving");
        QTest::newRow("spin box") << int(SpinForm) << "77"
                                  << "33";
        QTest::newRow("text") << int(TextForm) << "Stage"
                              << "Balcony";
        // Entry indexes and not personality numbers: the device starts with personality 1 at index
        // 0, the Down key moves to index 1, and the answer with personality 3 shows as index 2.
        QTest::newRow("select") << int(SelectForm) << "1"
                                << "2";
        // Only the scene is typed, here as 5. The other three fields are from the record told
        // after opening, and after leaving the scene becomes the 7 told meanwhile.
        QTest::newRow("dmx mode") << int(ModeForm) << "5|10|20|255"
                                  << "7|10|20|255";
        QTest::newRow("custom") << int(CustomForm) << "250"
                                << "512";
    }

    // Whatever form the parameter has, what the operator entered stays while answers arrive, a
    // refusal of another parameter and the device's own value of this one among them; leaving
    // the widget shows the device's value again.
    void entryStaysUntilLeft()
    {
        QFETCH(int, form);
        QFETCH(QString, entered);
        QFETCH(QString, shownAfterLeaving);
        RdmUiHarness h;
        const quint16 fan = 0x8001;
        describeFanSpeed(h, fan);
        // What the device told before the panel opened.
        tell(h, 0x21, 0x00F0, QByteArray("\x00\x14", 2));
        // The panel opens with label and personality known. In the personality answer the first
        // byte is the current one, 1, and the second their number, 3, so the select has three
        // entries.
        tell(h, 0x21, 0x0082, QByteArray("Dimmer 12"));
        tell(h, 0x21, 0x00E0, QByteArray("\x01\x03", 2));

        const QList<RdmDevice*> devices{h.dev};
        Host host(&devices, &h.control);
        QVERIFY(host.showActive());
        // The records the panel shows once they come.
        tell(h, 0x21, 0x0141, QByteArray("\x00\x00\x00\x0A\x00\x14\xFF", 7));
        tell(h, 0x21, fan, QByteArray("\x00\x64", 2));

        // Each form's parameter, and the device's own value of it that comes while typing.
        quint16 pid = 0;
        QByteArray update;
        // Each update differs both from the first value and from what is typed, so the checks can
        // tell whether the form shows the old value, the entry or the new value.
        switch (form) {
        case SpinForm:
            pid = 0x00F0;
            update = QByteArray("\x00\x21", 2);
            break;
        case TextForm:
            pid = 0x0082;
            update = QByteArray("Balcony");
            break;
        case SelectForm:
            pid = 0x00E0;
            update = QByteArray("\x03\x03", 2);
            break;
        case ModeForm:
            pid = 0x0141;
            update = QByteArray("\x00\x07\x00\x0A\x00\x14\xFF", 7);
            break;
        default:
            pid = fan;
            update = QByteArray("\x02\x00", 2);
            break;
        }
        const FormUnderTest under =
            findForm(host.panel, h.catalogue, form, pid, RdmCtrlWidgetDmxModeInfo::SceneField);
        QVERIFY(under.widget && under.editor);
        QWidget* editor = under.editor;
        const std::function<QString()>& entry = under.shown;
        // The form may be on a tab that is not shown, where it could not take the focus.
        showTabOf(host.panel, editor);
        editor->setFocus();
        QVERIFY(editor->hasFocus());
        // A select is changed with an arrow key, as there is no text to type over. In the DMX mode
        // form just the scene is typed, because the expected text covers all four fields.
        if (form == SelectForm) {
            QTest::keyClick(editor, Qt::Key_Down);
        } else {
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, form == ModeForm ? QStringLiteral("5") : entered);
        }
        QCOMPARE(entry(), entered);

        // The keep-alive's request refused, then the device's own value of this parameter.
        h.control.processArtRdm(RdmAnswer::build(*h.dev, RdmSlotFixture::ControllerUid, 0x21, 0x0020,
                                                 RdmAnswer::NackReason, QByteArray("\x00\x00", 2)),
                                h.node.address(), 0);
        QCOMPARE(entry(), entered);
        tell(h, 0x21, pid, update);
        QCOMPARE(entry(), entered);
        QVERIFY(editor->hasFocus());

        // Moving the focus away is the only step before the check: no new answer is given, so the
        // form has to fetch the value that came while it was edited.
        host.panel->deviceBox()->setFocus();
        QCOMPARE(entry(), shownAfterLeaving);
    }

    void unreadAndRefusedScreenshots_data()
    {
        QTest::addColumn<bool>("day");
        QTest::newRow("day") << true;
        QTest::newRow("night") << false;
    }

    // A panel opened before the device answered (empty fields), and a refused label change.
    void unreadAndRefusedScreenshots()
    {
        QFETCH(bool, day);
        // Made before the harness and the host, so the chosen look is in place before the first
        // widget is built and lasts until they are gone.
        const ScreenshotLook look(day);
        RdmUiHarness h;
        // Maker, model and software version come from the catalogue, so the pictures show names
        // for them while the values of the device are still unread.
        h.catalogue.addManufacturer(h.dev->modelKey(), QStringLiteral("Korvale"));
        h.catalogue.addModel(h.dev->modelKey(), QStringLiteral("Dimmer 12"));
        h.catalogue.addSoftwareVersionLabel(h.dev->modelKey(), QStringLiteral("6.0.2"));
        const QList<RdmDevice*> devices{h.dev};
        Host host(&devices, &h.control);
        host.dialog.resize(900, 520);
        host.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.dialog));
        const QString when = day ? QStringLiteral("day") : QStringLiteral("night");
        host.panel->tabs()->setCurrentIndex(RdmDeviceControlWidget::DmxTab);
        // Taken before any answer is given, so the fields are pictured in their empty state.
        saveScreenshot(&host.dialog, QStringLiteral("rdm_panel_unread_dmx_%1.png").arg(when));
        host.panel->tabs()->setCurrentIndex(RdmDeviceControlWidget::PowerLampTab);
        saveScreenshot(&host.dialog, QStringLiteral("rdm_panel_unread_lamp_%1.png").arg(when));

        auto* label = titled<RdmCtrlWidgetText>(host.panel, RdmDeviceControlWidget::InfoTab,
                                                h.catalogue.pidName(0x0082));
        QVERIFY(label);
        label->lineEdit()->setText(QStringLiteral("Stage left"));
        label->setButton()->click();
        // Takes the label's Set out of the queue, so that the refusal below answers a request that
        // has been sent.
        h.drainRequests();
        h.control.processArtRdm(RdmAnswer::setRefusal(*h.dev, RdmSlotFixture::ControllerUid, 0x0082, 0x0004),
                                h.node.address(), 0);
        host.panel->tabs()->setCurrentIndex(RdmDeviceControlWidget::InfoTab);
        QCoreApplication::processEvents();
        QVERIFY(label->refusalLabel()->isVisible());
        // The reason is read whole, below the form's buttons once the form has grown for it.
        QLabel* reason = label->refusalLabel();
        // The form grows for the reason on a later turn of the event loop. Without this wait the
        // picture could show a label cut off.
        QTRY_VERIFY(reason->height() >= reason->sizeHint().height());
        QVERIFY(reason->width() >= reason->sizeHint().width());
        saveScreenshot(&host.dialog, QStringLiteral("rdm_panel_refused_%1.png").arg(when));
    }

    void screenshots_data()
    {
        QTest::addColumn<bool>("day");
        QTest::newRow("day") << true;
        QTest::newRow("night") << false;
    }

    void screenshots()
    {
        QFETCH(bool, day);
        // Style and palette belong to the whole application, not to this test. They are noted here
        // and put back at the end, so that later tests run with the look they expect.
        const QPalette dayPalette = QApplication::palette();
        const QString dayStyle = QApplication::style()->objectName();
        if (!day) {
            QApplication::setStyle(DisplayStyle::nightStyleName());
            qApp->setPalette(DisplayStyle::nightPalette());
            qApp->setStyleSheet(DisplayStyle::nightStyleSheet());
        }
        RdmUiHarness h;
        h.catalogue.addManufacturer(h.dev->modelKey(), QStringLiteral("Korvale"));
        h.catalogue.addModel(h.dev->modelKey(), QStringLiteral("Dimmer 12"));
        h.catalogue.addSoftwareVersionLabel(h.dev->modelKey(), QStringLiteral("6.0.2"));
        // Split levels fill the dimmer tab with its longest titles, such as "Minimum level:
        // Decreasing", which the check for whole titles below needs.
        auto* dimmer = new RdmDimmerInfo;
        dimmer->setMinLvlUpLim(1000);
        dimmer->setMinLvlSplitSup(1);
        h.dev->setDimmerInfo(dimmer);
        h.dev->setDmxStartAddress(0);
        h.dev->setSubDeviceCount(1);
        h.dev->createSubDevice(1);
        h.catalogue.addSupportedParam(h.dev->modelKey(), 0x8010);
        h.catalogue.addParamDescription(h.dev->modelKey(), 0x8010);
        RdmParamDescription* custom = h.catalogue.paramDescription(h.dev->modelKey(), 0x8010);
        // Unsigned words with four bytes in either direction give two editors: one takes a
        // finished value and the other an unfinished one. The maximum of 65535 admits the 0x1ff
        // typed below, which is 511.
        custom->setDataType(5);
        custom->setSetPdlSize(4);
        custom->setGetReturnPdlSize(4);
        custom->setVarSetPdlId(2);
        custom->setCmdClass(3);
        custom->setMax(65535);
        custom->setDescr(QStringLiteral("Fan speed"));
        const QList<RdmDevice*> devices{h.dev};
        Host host(&devices, &h.control);
        host.dialog.resize(900, 520);
        host.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.dialog));
        // Name and tab belong together by position, so both lists have to change together, along
        // with the 4 in the loop.
        const char* names[] = {"dmx", "dimmer", "sensor", "custom"};
        const int tabs[] = {RdmDeviceControlWidget::DmxTab, RdmDeviceControlWidget::DimmerTab,
                            RdmDeviceControlWidget::SensorTab, RdmDeviceControlWidget::CustomTab};
        for (int i = 0; i < 4; ++i) {
            host.panel->tabs()->setCurrentIndex(tabs[i]);
            if (tabs[i] == RdmDeviceControlWidget::CustomTab) {
                auto* widget = host.panel->page(tabs[i])->findChild<RdmCtrlWidgetCustomPid*>();
                QVERIFY(widget);
                // An accepted value and an incomplete one, shown orange.
                QTest::keyClicks(widget->editors().at(0)->lineEdit(), QStringLiteral("0x1ff"));
                // "0x" could still become a number, so it is marked orange instead of being
                // removed, while the finished entry beside it has no style of its own. Set on this
                // pair is refused, and the form's line says so.
                QTest::keyClicks(widget->editors().at(1)->lineEdit(), QStringLiteral("0x"));
                QCOMPARE(widget->editors().at(0)->lineEdit()->styleSheet(), QString());
                QCOMPARE(widget->editors().at(1)->lineEdit()->styleSheet(),
                         QStringLiteral("color: 'orange';"));
                widget->setButton()->click();
                QVERIFY(!widget->refusedLabel()->isHidden());
            }
            QCoreApplication::processEvents();
            // Every widget title is whole.
            for (QGroupBox* box : host.panel->page(tabs[i])->findChildren<QGroupBox*>())
                QVERIFY2(box->fontMetrics().horizontalAdvance(box->title()) < box->width(),
                         qPrintable(box->title()));
            // The two texts go into one arg call, which gives names such as rdm_panel_dmx_day.png.
            saveScreenshot(&host.dialog, QStringLiteral("rdm_panel_%1_%2.png")
                                             .arg(QLatin1String(names[i]),
                                                  day ? QStringLiteral("day") : QStringLiteral("night")));
        }
        // Undoes the night look: the style sheet is cleared, then the style goes back and the
        // palette after it. After a day run this puts back what was there anyway.
        qApp->setStyleSheet(QString());
        QApplication::setStyle(dayStyle);
        qApp->setPalette(dayPalette);
    }
};

// Provides the main function with a QApplication and runs the test slots. The moc file is included
// below because a class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestDeviceControlWidget)
#include "tst_devicecontrolwidget.moc"
