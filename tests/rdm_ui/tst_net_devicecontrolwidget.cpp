// The RDM device control panel against the scripted fake node on loopback, in the test's own
// network namespace: the device label read from the node and set on it, entries typed while the
// keep-alive's requests are refused, and a custom parameter described after the panel opened.
#include "ArtNetMetaTypes.h"
#include "FakeNodeProcess.h"
#include "RdmContainer.h"
#include "RdmCtrlWidgetCustomPid.h"
#include "RdmCtrlWidgetSpinBox.h"
#include "RdmCtrlWidgetText.h"
#include "RdmDevice.h"
#include "RdmDeviceControlWidget.h"
#include "RdmNetRig.h"
#include "RdmParamDescription.h"
#include "ScreenshotSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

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

// A moving light read whole, then polled by the keep-alive every 2 s (the preference's default),
// which it refuses: it has no queued messages to tell (NACK UNKNOWN_PID), as many real responders.
struct RefusingLight
{
    RefusingLight() { QSettings().setValue(QStringLiteral("RdmTimingPref/keepAlive"), true); }
    ~RefusingLight() { QSettings().setValue(QStringLiteral("RdmTimingPref/keepAlive"), false); }

    bool start()
    {
        const QJsonObject light =
            responder("7ff700000001",
                      {{"start", 20},
                       {"supported", QJsonArray{0x0082, 0x00F0}},
                       {"params", QJsonObject{{"0x0082", QString(QByteArray("Dummy Moving Light").toHex())}}},
                       {"script", QJsonObject{{"0x0020", QJsonObject{{"nack", 0}}}}}});
        if (!fake.start(config({node("127.0.0.2", 0, 0, {port(1, 3, {light})})})) || !rig.start() ||
            !rig.registerDevices(QStringLiteral("127.0.0.2"), 1))
            return false;
        device = rig.registry.deviceList().first();
        return QTest::qWaitFor(
            [this] {
                return device->label() == QStringLiteral("Dummy Moving Light") && device->hasValue(0x00F0) &&
                       rig.registry.pendingRequestCount() == 0;
            },
            10000);
    }

    // Opens the panel in a window of its own, active, as the operator has it.
    bool open()
    {
        devices = {device};
        auto* layout = new QVBoxLayout(&host);
        panel = new RdmDeviceControlWidget(&devices, rig.control.get(), &host);
        layout->addWidget(panel);
        host.resize(900, 520);
        host.show();
        QApplication::setActiveWindow(&host);
        return QTest::qWaitForWindowActive(&host);
    }

    int refusedPolls() const { return received(fake, 0x20, 0x0020).size(); }

    FakeNodeProcess fake;
    RdmNetRig rig;
    RdmDevice* device = nullptr;
    QList<RdmDevice*> devices;
    QDialog host;
    RdmDeviceControlWidget* panel = nullptr;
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

        const int before = light.refusedPolls();
        QTest::qWait(10000);
        // The keep-alive went on, refused each time.
        QVERIFY2(light.refusedPolls() - before >= 4,
                 qPrintable(QString::number(light.refusedPolls() - before)));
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
        host.resize(900, 520);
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
};

QTEST_MAIN(TestNetDeviceControlWidget)
#include "tst_net_devicecontrolwidget.moc"
