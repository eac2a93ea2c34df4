// The RDM device control panel against the scripted fake node on loopback, in the test's own
// network namespace: the device label read from the node and set on it, entries typed while the
// keep-alive's requests are refused, DMX fail and start-up modes read at discovery, set and read
// again, and a custom parameter described after the panel opened.
#include "ArtNetMetaTypes.h"
#include "FakeNodeProcess.h"
#include "RdmContainer.h"
#include "RdmCtrlWidgetCustomPid.h"
#include "RdmCtrlWidgetDmxModeInfo.h"
#include "RdmCtrlWidgetSpinBox.h"
#include "RdmCtrlWidgetText.h"
#include "RdmDevice.h"
#include "RdmDeviceControlWidget.h"
#include "RdmDimmerInfo.h"
#include "RdmDmxModeInfo.h"
#include "RdmNetRig.h"
#include "RdmParamDescription.h"
#include "RdmSensor.h"
#include "RdmSensorWidget.h"
#include "ScreenScreenshot.h"
#include "ScreenshotSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace {

// The requests of one command class and PID the node received, in order.
QList<QJsonObject> received(const FakeNodeProcess& fake, int commandClass, int pid)
{
    QList<QJsonObject> found;
    for (const QJsonObject& e : fake.entries(QStringLiteral("rdm"))) {
        if (e["pid"].toInt() == pid && e["cc"].toInt() == commandClass)
            found.append(e);
    }
    return found;
}

// The panel's widget of a parameter, found by its title.
template <typename W> W* titled(RdmDeviceControlWidget* panel, int tab, const QString& title)
{
    for (W* widget : panel->page(tab)->findChildren<W*>()) {
        const QGroupBox* box = widget->template findChild<QGroupBox*>();
        if (box && box->title() == title)
            return widget;
    }
    return nullptr;
}

// The four fields of a DMX mode form as shown, joined by '|'.
QString fieldTexts(const RdmCtrlWidgetDmxModeInfo* form)
{
    QStringList texts;
    for (int field = RdmCtrlWidgetDmxModeInfo::SceneField; field <= RdmCtrlWidgetDmxModeInfo::LevelField;
         ++field)
        texts << form->spinBox(field)->text();
    return texts.join(QLatin1Char('|'));
}

// The index in the node's log of each RDM request of one command class and PID.
QList<int> positions(const FakeNodeProcess& fake, int commandClass, int pid)
{
    QList<int> found;
    const QList<QJsonObject> requests = fake.entries(QStringLiteral("rdm"));
    for (int i = 0; i < requests.size(); ++i) {
        if (requests.at(i)["pid"].toInt() == pid && requests.at(i)["cc"].toInt() == commandClass)
            found.append(i);
    }
    return found;
}

// A dimmer that tells its DMX fail mode (delay 10) and start-up mode (level 255) and its preset
// information (scenes 1 to 3, a fail delay of at least 1, 0xFFFF for ever), all read at discovery.
QJsonObject modeDimmer()
{
    return responder("7ff700000001", {{"supported", QJsonArray{0x0141, 0x0142, 0x1030, 0x1041}},
                                      {"params", QJsonObject{{"0x0141", "0000000a000000"},
                                                             {"0x0142", "000000000000ff"},
                                                             {"0x1041", "010100010101"
                                                                        "0003"
                                                                        "0000"
                                                                        "03e8"
                                                                        "0000"
                                                                        "03e8"
                                                                        "0001"
                                                                        "0258"
                                                                        "0000"
                                                                        "0258"
                                                                        "0000"
                                                                        "0258"
                                                                        "0000"
                                                                        "0258"}}},
                                      {"script", QJsonObject{{"0x0020", QJsonObject{{"nack", 0}}}}}});
}

// The scripted node with one responder, the program that read it, and a panel of it in a window
// of its own.
struct NodePanel
{
    // Starts the node with the responder; true once the program holds what read tells.
    bool start(const QJsonObject& responder, const std::function<bool(RdmDevice*)>& read)
    {
        if (!fake.start(config({node("127.0.0.2", 0, 0, {port(1, 3, {responder})})})) || !rig.start() ||
            !rig.registerDevices(QStringLiteral("127.0.0.2"), 1))
            return false;
        device = rig.registry.deviceList().first();
        return QTest::qWaitFor(
            [this, &read] { return read(device) && rig.registry.pendingRequestCount() == 0; }, 10000);
    }

    // Starts the node with the dimmer of modeDimmer; true once its modes and presets are read.
    bool startModeDimmer()
    {
        return start(modeDimmer(), [](const RdmDevice* device) {
            return device->dmxFailModeInfo() && device->dmxStartupModeInfo() && device->presetInfo();
        });
    }

    // Opens the panel in a window of its own, active, as the operator has it.
    bool open()
    {
        devices = {device};
        auto* layout = new QVBoxLayout(&host);
        panel = new RdmDeviceControlWidget(&devices, rig.control.get(), &host);
        layout->addWidget(panel);
        // As wide as the program opens it, every tab title shown.
        layout->setContentsMargins(0, 0, 0, 0);
        host.resize(panel->openingSize().expandedTo(QSize(900, 520)));
        host.show();
        QApplication::setActiveWindow(&host);
        return QTest::qWaitForWindowActive(&host);
    }

    FakeNodeProcess fake;
    RdmNetRig rig;
    RdmDevice* device = nullptr;
    QList<RdmDevice*> devices;
    QDialog host;
    RdmDeviceControlWidget* panel = nullptr;
};

// A moving light read whole, then polled by the keep-alive every 2 s (the preference's default),
// which it refuses: it has no queued messages to tell (NACK UNKNOWN_PID), as many real responders.
struct RefusingLight : NodePanel
{
    RefusingLight() { QSettings().setValue(QStringLiteral("RdmTimingPref/keepAlive"), true); }
    ~RefusingLight() { QSettings().setValue(QStringLiteral("RdmTimingPref/keepAlive"), false); }

    using NodePanel::start;
    bool start()
    {
        const QJsonObject light =
            responder("7ff700000001",
                      {{"start", 20},
                       {"supported", QJsonArray{0x0082, 0x00F0}},
                       {"params", QJsonObject{{"0x0082", QString(QByteArray("Dummy Moving Light").toHex())}}},
                       {"script", QJsonObject{{"0x0020", QJsonObject{{"nack", 0}}}}}});
        return start(light, [](const RdmDevice* device) {
            return device->label() == QStringLiteral("Dummy Moving Light") && device->hasValue(0x00F0);
        });
    }

    int refusedPolls() const { return received(fake, 0x20, 0x0020).size(); }
};

} // namespace

class TestNetDeviceControlWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!prepareFakeNodeTest(QStringLiteral("tst_net_devicecontrolwidget")))
            QSKIP("python3 is not installed");
    }

    void deviceLabel()
    {
        const QJsonObject one = responder(
            "7ff700000001", {{"supported", QJsonArray{0x0082}},
                             {"params", QJsonObject{{"0x0082", QString(QByteArray("Balcony").toHex())}}}});
        FakeNodeProcess fake;
        QVERIFY2(fake.start(config({node("127.0.0.2", 0, 0, {port(1, 3, {one})})})),
                 qPrintable(fake.error()));
        RdmNetRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.registerDevices(QStringLiteral("127.0.0.2"), 1));
        RdmDevice* device = rig.registry.deviceList().first();
        QTRY_VERIFY_WITH_TIMEOUT(rig.control->catalogue()->isParamSupported(device->modelKey(), 0x0082),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.registry.pendingRequestCount() == 0, 10000);

        const QList<RdmDevice*> devices{device};
        QDialog host;
        RdmDeviceControlWidget panel(&devices, rig.control.get(), &host);
        RdmCtrlWidgetText* label = nullptr;
        for (auto* text : panel.page(RdmDeviceControlWidget::InfoTab)->findChildren<RdmCtrlWidgetText*>()) {
            if (text->findChild<QGroupBox*>()->title() == QStringLiteral("Device label"))
                label = text;
        }
        QVERIFY(label);
        label->lineEdit()->clear();
        label->getButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(label->lineEdit()->text(), QStringLiteral("Balcony"), 10000);

        label->lineEdit()->setText(QStringLiteral("Stage left"));
        label->setButton()->click();
        const auto sets = [&fake] {
            QList<QJsonObject> found;
            for (const QJsonObject& e : fake.entries(QStringLiteral("rdm"))) {
                if (e["pid"].toInt() == 0x0082 && e["cc"].toInt() == 0x30)
                    found.append(e);
            }
            return found;
        };
        QTRY_COMPARE_WITH_TIMEOUT(sets().size(), 1, 10000);
        QVERIFY(sets().first()["data"].toString().startsWith(QString(QByteArray("Stage left").toHex())));
        QVERIFY(sets().first()["errors"].toArray().isEmpty());
        QVERIFY(fake.stop());
    }

    // A dimmer read whole: its sub-devices' own labels are not asked, so the panel shows a
    // sub-device's label as not read; Set then sends nothing to the node (an empty label would
    // erase "Dummy Dimmer"), Get reads the label, and a typed label goes out.
    void subDeviceLabelNeverReadIsNotSent()
    {
        const auto hex = [](const char* text) { return QString(QByteArray(text).toHex()); };
        const QJsonObject dimmer =
            responder("7ff700000001", {{"sub_devices", 2},
                                       {"supported", QJsonArray{0x0082}},
                                       {"params", QJsonObject{{"0x0082", hex("Dimmer rack")},
                                                              {"0x0082/1", hex("Dummy Dimmer")},
                                                              {"0x0082/2", hex("Dummy Dimmer")}}}});
        NodePanel read;
        // The whole read is over once the last sub-device told its information.
        QVERIFY2(read.start(dimmer,
                            [](RdmDevice* device) {
                                return device->subDevice(2) && device->subDevice(2)->hasValue(0x00F0);
                            }),
                 qPrintable(read.fake.error()));
        FakeNodeProcess& fake = read.fake;
        RdmNetRig& rig = read.rig;
        RdmDevice* device = read.device;
        QCOMPARE(device->label(), QStringLiteral("Dimmer rack"));
        for (const QJsonObject& asked : received(fake, 0x20, 0x0082))
            QCOMPARE(asked["sub"].toInt(), 0);

        QVERIFY(read.open());
        RdmDeviceControlWidget* panel = read.panel;
        QDialog& host = read.host;
        panel->subDeviceBox()->setCurrentIndex(panel->subDeviceBox()->findData(1u));
        QCOMPARE(panel->currentSubDeviceNumber(), quint16(1));
        panel->tabs()->setCurrentIndex(RdmDeviceControlWidget::InfoTab);
        auto* label = titled<RdmCtrlWidgetText>(panel, RdmDeviceControlWidget::InfoTab,
                                                rig.control->catalogue()->pidName(0x0082));
        QVERIFY(label);
        QLineEdit* edit = label->lineEdit();
        QCOMPARE(edit->text(), QString());
        QCOMPARE(edit->placeholderText(), QStringLiteral("not read yet"));
        // On a real display the whole screen, window manager and all, as the operator sees it.
        saveScreenScreenshot(&host, QStringLiteral("rdm_panel_subdevice_label_unread.png"));

        QTest::mouseClick(label->setButton(), Qt::LeftButton);
        auto* problem = label->findChild<QLabel*>(QStringLiteral("entryProblemLabel"));
        QVERIFY(problem && problem->isVisible());
        QCOMPARE(problem->text(),
                 QStringLiteral("Nothing sent: Device label was not read yet, and no text was typed."));
        saveScreenScreenshot(&host, QStringLiteral("rdm_panel_subdevice_label_not_sent.png"));
        // A character typed and deleted again is no text typed either: still nothing goes out,
        // and the same line says so.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_X);
        QVERIFY(!problem->isVisible());
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QString());
        QCOMPARE(edit->placeholderText(), QStringLiteral("not read yet"));
        QTest::mouseClick(label->setButton(), Qt::LeftButton);
        QVERIFY(problem->isVisible());
        QCOMPARE(problem->text(),
                 QStringLiteral("Nothing sent: Device label was not read yet, and no text was typed."));
        saveScreenScreenshot(&host, QStringLiteral("rdm_panel_subdevice_label_emptied_not_sent.png"));
        QTest::mouseClick(label->getButton(), Qt::LeftButton);
        QVERIFY(!problem->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(edit->text(), QStringLiteral("Dummy Dimmer"), 10000);
        QCOMPARE(edit->placeholderText(), QString());
        // The Get went after the Set through the same queue: a SET would have been there first.
        QCOMPARE(received(fake, 0x20, 0x0082).last()["sub"].toInt(), 1);
        QVERIFY(received(fake, 0x30, 0x0082).isEmpty());

        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("Dimmer 1"));
        QTest::mouseClick(label->setButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(received(fake, 0x30, 0x0082).size(), 1, 10000);
        const QJsonObject set = received(fake, 0x30, 0x0082).first();
        QCOMPARE(set["sub"].toInt(), 1);
        QCOMPARE(
            QString::fromLatin1(QByteArray::fromHex(set["data"].toString().toLatin1()).split('\0').first()),
            QStringLiteral("Dimmer 1"));
        QTRY_COMPARE_WITH_TIMEOUT(device->subDevice(1)->label(), QStringLiteral("Dimmer 1"), 10000);
        QVERIFY(fake.stop());
    }

    // The DMX fail mode's Hold emptied: Set sends nothing and says why. The answer to a GET of the
    // mode that a text command files updates the device; the emptied Hold and its line stay until
    // the operator leaves the form, which then shows what the device holds.
    void refusedEntryOutlastsTheNextAnswer()
    {
        NodePanel dimmer;
        QVERIFY2(dimmer.startModeDimmer(), qPrintable(dimmer.fake.error()));
        QVERIFY(dimmer.open());
        dimmer.panel->tabs()->setCurrentIndex(RdmDeviceControlWidget::DmxTab);
        auto* fail = titled<RdmCtrlWidgetDmxModeInfo>(dimmer.panel, RdmDeviceControlWidget::DmxTab,
                                                      dimmer.rig.control->catalogue()->pidName(0x0141));
        QVERIFY(fail);
        QCOMPARE(fieldTexts(fail), QStringLiteral("0|10|0|0"));
        QSpinBox* hold = fail->spinBox(RdmCtrlWidgetDmxModeInfo::HoldField);
        hold->setFocus();
        QTest::keyClick(hold, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(hold, Qt::Key_Backspace);
        QCOMPARE(fieldTexts(fail), QStringLiteral("0|10||0"));
        QTest::mouseClick(fail->setButton(), Qt::LeftButton);
        auto* line = fail->findChild<QLabel*>(QStringLiteral("entryProblemLabel"));
        QVERIFY(line && line->isVisible());
        QCOMPARE(line->text(), QStringLiteral("Nothing sent: Hold needs a value from 0 to 65535."));

        QSignalSpy updates(dimmer.device, &RdmSubDevice::rdmDeviceUpdated);
        dimmer.rig.control->rdmGetDmxFailMode(dimmer.device, 0, true);
        QTRY_VERIFY_WITH_TIMEOUT(received(dimmer.fake, 0x20, 0x0141).size() == 2 && !updates.isEmpty(),
                                 10000);
        QCOMPARE(fieldTexts(fail), QStringLiteral("0|10||0"));
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), QStringLiteral("Nothing sent: Hold needs a value from 0 to 65535."));
        saveScreenScreenshot(&dimmer.host, QStringLiteral("rdm_panel_refused_entry_after_answer.png"));

        dimmer.panel->deviceBox()->setFocus();
        QCOMPARE(fieldTexts(fail), QStringLiteral("0|10|0|0"));
        QVERIFY(!line->isVisible());
        QVERIFY(received(dimmer.fake, 0x30, 0x0141).isEmpty());
        QVERIFY(dimmer.fake.stop());
    }

    // A start address typed while the keep-alive's requests are refused stays until Set, and Set
    // sends it.
    void typedAddressOutlastsRefusedPolls()
    {
        RefusingLight light;
        QVERIFY2(light.start(), qPrintable(light.fake.error()));
        QVERIFY(light.open());
        light.panel->tabs()->setCurrentIndex(RdmDeviceControlWidget::DmxTab);
        auto* address = titled<RdmCtrlWidgetSpinBox>(light.panel, RdmDeviceControlWidget::DmxTab,
                                                     light.rig.control->catalogue()->pidName(0x00F0));
        QVERIFY(address);
        QDoubleSpinBox* box = address->spinBox();
        QCOMPARE(box->value(), 20.0);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("77"));
        QCOMPARE(box->text(), QStringLiteral("77"));

        // The keep-alive goes on, refused each time: four refused polls, about 8 s at its 2 s.
        const int before = light.refusedPolls();
        QTRY_VERIFY2_WITH_TIMEOUT(light.refusedPolls() - before >= 4,
                                  qPrintable(QString::number(light.refusedPolls() - before)), 20000);
        QCOMPARE(box->text(), QStringLiteral("77"));
        saveScreenshot(&light.host, QStringLiteral("rdm_panel_typed_address_refused_polls.png"));

        QTest::mouseClick(address->setButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(received(light.fake, 0x30, 0x00F0).size(), 1, 10000);
        QCOMPARE(received(light.fake, 0x30, 0x00F0).first()["data"].toString(), QStringLiteral("004d"));
        QTRY_COMPARE_WITH_TIMEOUT(int(light.device->dmxStartAddress()), 77, 10000);
        QCOMPARE(box->value(), 77.0);
        QVERIFY(light.fake.stop());
    }

    // A label typed at a steady pace (a key every 0.3 s) across refused polls goes out whole.
    void labelTypedAcrossRefusedPollsGoesOutWhole()
    {
        RefusingLight light;
        QVERIFY2(light.start(), qPrintable(light.fake.error()));
        QVERIFY(light.open());
        auto* label = titled<RdmCtrlWidgetText>(light.panel, RdmDeviceControlWidget::InfoTab,
                                                light.rig.control->catalogue()->pidName(0x0082));
        QVERIFY(label);
        QLineEdit* edit = label->lineEdit();
        QCOMPARE(edit->text(), QStringLiteral("Dummy Moving Light"));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        const QString typed = QStringLiteral("Stage left mover");
        const int before = light.refusedPolls();
        for (const QChar key : typed) {
            QTest::keyClick(edit, key.toLatin1());
            QTest::qWait(300);
        }
        QVERIFY2(light.refusedPolls() - before >= 2,
                 qPrintable(QString::number(light.refusedPolls() - before)));
        QCOMPARE(edit->text(), typed);

        QTest::mouseClick(label->setButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(received(light.fake, 0x30, 0x0082).size(), 1, 10000);
        // The label's text, up to the end of the data or a closing zero byte.
        const QByteArray data =
            QByteArray::fromHex(received(light.fake, 0x30, 0x0082).first()["data"].toString().toLatin1());
        QCOMPARE(QString::fromLatin1(data.split('\0').first()), typed);
        QTRY_COMPARE_WITH_TIMEOUT(light.device->label(), typed, 10000);
        QVERIFY(light.fake.stop());
    }

    void dmxModesShowWhatWasRead_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("afterSet");
        QTest::newRow("fail mode") << 0x0141 << "0|0|0|255"
                                   << "0001000a000000"
                                   << "1|10|0|0";
        QTest::newRow("start-up mode") << 0x0142 << "0|10|0|0"
                                       << "000100000000ff"
                                       << "1|0|0|255";
    }

    // The DMX fail and start-up modes read at discovery show in a panel opened afterwards, with no
    // answer since, while the keep-alive's polls are refused. A changed scene goes out with the
    // delay, hold and level read; once the device took it, the mode is read again and the form
    // keeps showing what the device holds when the next answer refreshes the panel.
    void dmxModesShowWhatWasRead()
    {
        QFETCH(int, pid);
        QFETCH(QString, other);
        QFETCH(QString, sent);
        QFETCH(QString, afterSet);
        RefusingLight dimmer;
        QVERIFY2(dimmer.startModeDimmer(), qPrintable(dimmer.fake.error()));
        QVERIFY(dimmer.open());
        dimmer.panel->tabs()->setCurrentIndex(RdmDeviceControlWidget::DmxTab);
        const RdmContainer* catalogue = dimmer.rig.control->catalogue();
        auto* fail = titled<RdmCtrlWidgetDmxModeInfo>(dimmer.panel, RdmDeviceControlWidget::DmxTab,
                                                      catalogue->pidName(0x0141));
        auto* startup = titled<RdmCtrlWidgetDmxModeInfo>(dimmer.panel, RdmDeviceControlWidget::DmxTab,
                                                         catalogue->pidName(0x0142));
        QVERIFY(fail && startup);
        QCOMPARE(fieldTexts(fail), QStringLiteral("0|10|0|0"));
        QCOMPARE(fieldTexts(startup), QStringLiteral("0|0|0|255"));
        QCOMPARE(fail->label(RdmCtrlWidgetDmxModeInfo::DelayField)->text(),
                 QStringLiteral("Delay [1 - 65535]"));
        // Read once, at discovery: nothing told them since.
        QCOMPARE(received(dimmer.fake, 0x20, 0x0141).size(), 1);
        QCOMPARE(received(dimmer.fake, 0x20, 0x0142).size(), 1);
        // Nothing to read for a capture: empty, not the last scene.
        auto* capture = titled<RdmCtrlWidgetDmxModeInfo>(dimmer.panel, RdmDeviceControlWidget::ControlTab,
                                                         catalogue->pidName(0x1030));
        QVERIFY(capture);
        QCOMPARE(capture->spinBox(RdmCtrlWidgetDmxModeInfo::SceneField)->text(), QString());
        if (pid == 0x0141)
            saveScreenshot(&dimmer.host, QStringLiteral("rdm_panel_dmx_modes_read.png"));

        // Scene 1, then Set.
        RdmCtrlWidgetDmxModeInfo* form = pid == 0x0141 ? fail : startup;
        RdmCtrlWidgetDmxModeInfo* another = pid == 0x0141 ? startup : fail;
        QSpinBox* scene = form->spinBox(RdmCtrlWidgetDmxModeInfo::SceneField);
        scene->setFocus();
        QTest::keyClick(scene, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(scene, QStringLiteral("1"));
        QTest::mouseClick(form->setButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(received(dimmer.fake, 0x30, pid).size(), 1, 10000);
        QCOMPARE(received(dimmer.fake, 0x30, pid).first()["data"].toString(), sent);

        // Taken by the device, then read again: the record holds the device's value.
        QTRY_COMPARE_WITH_TIMEOUT(received(dimmer.fake, 0x20, pid).size(), 2, 10000);
        QVERIFY(positions(dimmer.fake, 0x20, pid).last() > positions(dimmer.fake, 0x30, pid).first());
        const auto held = [&] {
            const RdmDmxModeInfo* mode =
                pid == 0x0141 ? dimmer.device->dmxFailModeInfo() : dimmer.device->dmxStartupModeInfo();
            return mode ? mode->scene() : -1;
        };
        QTRY_COMPARE_WITH_TIMEOUT(int(held()), 1, 10000);
        // The next answer refreshes every form of the panel.
        QSignalSpy updates(dimmer.device, &RdmSubDevice::rdmDeviceUpdated);
        QTest::mouseClick(another->getButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!updates.isEmpty(), 10000);
        QCOMPARE(received(dimmer.fake, 0x20, pid == 0x0141 ? 0x0142 : 0x0141).size(), 2);
        QCOMPARE(fieldTexts(form), afterSet);
        QCOMPARE(fieldTexts(another), other);
        QVERIFY(dimmer.fake.stop());
    }

    // A custom parameter the device lists, but describes only later (its description comes after
    // an ACK_TIMER), gets its editor on a panel opened in between.
    void customParameterDescribedAfterThePanelOpened()
    {
        // PARAMETER_DESCRIPTION of 0x8001: a word of 2 bytes, GET and SET, 0 to 1000, "Fan speed".
        QByteArray description = QByteArray::fromHex("8001"
                                                     "02"
                                                     "05"
                                                     "03"
                                                     "00"
                                                     "00"
                                                     "00"
                                                     "00000000"
                                                     "000003e8"
                                                     "00000000");
        description += QByteArray("Fan speed");
        const QJsonObject one = responder(
            "7ff700000001",
            {{"supported", QJsonArray{0x0082, 0x8001}},
             {"params", QJsonObject{{"0x8001", "0064"}}},
             {"script",
              QJsonObject{{"0x0051", QJsonObject{{"timer", 20}, {"ack", QString(description.toHex())}}}}}});
        FakeNodeProcess fake;
        QVERIFY2(fake.start(config({node("127.0.0.2", 0, 0, {port(1, 3, {one})})})),
                 qPrintable(fake.error()));
        RdmNetRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.registerDevices(QStringLiteral("127.0.0.2"), 1));
        RdmDevice* device = rig.registry.deviceList().first();
        RdmContainer* catalogue = rig.control->catalogue();
        // Listed, not yet described.
        QTRY_VERIFY_WITH_TIMEOUT(catalogue->paramDescription(device->modelKey(), 0x8001), 10000);
        QCOMPARE(catalogue->paramDescription(device->modelKey(), 0x8001)->dataType(), 0);

        const QList<RdmDevice*> devices{device};
        QDialog host;
        auto* layout = new QVBoxLayout(&host);
        auto* panel = new RdmDeviceControlWidget(&devices, rig.control.get(), &host);
        layout->addWidget(panel);
        // As wide as the program opens it, every tab title shown.
        layout->setContentsMargins(0, 0, 0, 0);
        host.resize(panel->openingSize().expandedTo(QSize(900, 520)));
        host.show();
        panel->tabs()->setCurrentIndex(RdmDeviceControlWidget::CustomTab);
        const auto custom = [panel] {
            return panel->page(RdmDeviceControlWidget::CustomTab)->findChild<RdmCtrlWidgetCustomPid*>();
        };
        QVERIFY(custom());
        QCOMPARE(custom()->messageLabel()->text(), QStringLiteral("Unsupported custom PID"));

        QTRY_VERIFY_WITH_TIMEOUT(custom() && custom()->editors().size() == 1, 10000);
        QVERIFY(custom()->title().startsWith(QStringLiteral("Fan speed (")));
        QVERIFY(!custom()->messageLabel());
        QVERIFY(custom()->getButton()->isEnabled());
        QVERIFY(custom()->setButton()->isEnabled());
        QVERIFY(panel->tabs()->isTabEnabled(RdmDeviceControlWidget::CustomTab));
        QCOMPARE(
            panel->page(RdmDeviceControlWidget::CustomTab)->findChildren<RdmCtrlWidgetCustomPid*>().size(),
            1);
        QTRY_VERIFY(custom()->isVisible());
        saveScreenshot(&host, QStringLiteral("rdm_panel_custom_described.png"));
        // The editor asks the device for the value.
        custom()->getButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!received(fake, 0x20, 0x8001).isEmpty(), 10000);
        QVERIFY(fake.stop());
    }

    // A responder alone on its port whose node answers later than the port's hold after
    // SUPPORTED_PARAMETERS is read whole all the same: the panel names its sensors with their
    // values and fills its dimmer's levels.
    void lateResponderAloneShownWhole()
    {
        QJsonObject late = node("127.0.0.2", 0, 0, {});
        late.insert("answer_delay_ms", 450);
        late.insert("generate",
                    QJsonObject{{"responders", 1}, {"profile", "full"}, {"first_uid", "7ff700000001"}});
        NodePanel read;
        QVERIFY2(read.fake.start(config({late})), qPrintable(read.fake.error()));
        RdmNetRig& rig = read.rig;
        QVERIFY(rig.start());
        QVERIFY(rig.registerDevices(QStringLiteral("127.0.0.2"), 1));
        RdmDevice* device = read.device = rig.registry.deviceList().first();
        const auto readWhole = [device] {
            const RdmSensor* supply = device->sensorCount() == 2 ? device->sensor(1) : nullptr;
            const RdmDimmerInfo* dimmer = device->dimmerInfo();
            return supply && supply->definition() && supply->value() == 0xE6 && dimmer &&
                   dimmer->maxLevel() == 0xFFF0 && dimmer->minLevelIncreasing() == 0x10 &&
                   device->label() == QStringLiteral("Generated");
        };
        QTRY_VERIFY_WITH_TIMEOUT(readWhole(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.registry.pendingRequestCount() == 0, 10000);

        QVERIFY(read.open());
        RdmDeviceControlWidget* panel = read.panel;
        QDialog& host = read.host;
        panel->tabs()->setCurrentIndex(RdmDeviceControlWidget::SensorTab);
        QStringList sensors;
        for (const RdmSensorWidget* sensor :
             panel->page(RdmDeviceControlWidget::SensorTab)->findChildren<RdmSensorWidget*>())
            sensors << sensor->title().section(QLatin1Char(' '), 0, 0);
        QCOMPARE(sensors, (QStringList{"Temp", "Supply"}));
        saveScreenScreenshot(&host, QStringLiteral("rdm_panel_late_responder_sensors.png"));

        panel->tabs()->setCurrentIndex(RdmDeviceControlWidget::DimmerTab);
        auto* maximum = titled<RdmCtrlWidgetSpinBox>(panel, RdmDeviceControlWidget::DimmerTab,
                                                     rig.control->catalogue()->pidName(0x0342));
        QVERIFY(maximum);
        QVERIFY(maximum->getButton()->isEnabled());
        QCOMPARE(maximum->spinBox()->value(), double(0xFFF0));
        saveScreenScreenshot(&host, QStringLiteral("rdm_panel_late_responder_dimmer.png"));
        QVERIFY(read.fake.stop());
    }
};

QTEST_MAIN(TestNetDeviceControlWidget)
#include "tst_net_devicecontrolwidget.moc"
