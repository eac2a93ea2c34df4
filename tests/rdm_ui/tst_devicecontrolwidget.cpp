// The RDM device control panel on fixture devices, hosted in a dialog of the test's own: the tabs
// built from the supported parameters, the widgets the factory makes, and a panel that follows
// devices, sub-devices and sensors that go.
#include "../core/ScreenshotSupport.h"
#include "DisplayStyle.h"
#include "RdmCtrlWidget.h"
#include "RdmCtrlWidgetCustomPid.h"
#include "RdmCtrlWidgetSelect.h"
#include "RdmCtrlWidgetSpinBox.h"
#include "RdmDeviceControlWidget.h"
#include "RdmDimmerInfo.h"
#include "RdmEndpointInfo.h"
#include "RdmEndpointTreeModel.h"
#include "RdmParamDescription.h"
#include "RdmSensorWidget.h"
#include "RdmUiHarness.h"
#include "RdmValueLineEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

QStringList titles(QWidget* page)
{
    QStringList found;
    if (!page)
        return found;
    for (QGroupBox* box : page->findChildren<QGroupBox*>())
        found << box->title();
    return found;
}

struct Host
{
    explicit Host(const QList<RdmDevice*>* devices, RdmControl* control)
    {
        auto* layout = new QVBoxLayout(&dialog);
        panel = new RdmDeviceControlWidget(devices, control, &dialog);
        layout->addWidget(panel);
    }
    QDialog dialog;
    RdmDeviceControlWidget* panel;
};

} // namespace

class TestDeviceControlWidget : public QObject
{
    Q_OBJECT

private slots:
    void dimmerTab_data()
    {
        QTest::addColumn<bool>("split");
        QTest::addColumn<QStringList>("minimumLevels");
        QTest::newRow("split levels") << true
                                      << QStringList{"Minimum level: Increasing", "Minimum level: Decreasing",
                                                     "Minimum level: On Below"};
        QTest::newRow("one level") << false << QStringList{"Minimum level", "Minimum level: On Below"};
    }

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
        for (const QString& title : titles(host.panel->page(RdmDeviceControlWidget::DimmerTab))) {
            if (title.startsWith(QStringLiteral("Minimum level")))
                found << title;
        }
        QCOMPARE(found, minimumLevels);
        // Info never shows the URL and serial number widgets.
        const QStringList info = titles(host.panel->page(RdmDeviceControlWidget::InfoTab));
        QVERIFY(info.contains(QStringLiteral("Device label")));
        QVERIFY(!info.contains(h.catalogue.pidName(0x00D3)));
        QCOMPARE(host.panel->tabs()->count(), 10);
        QCOMPARE(host.panel->tabs()->tabText(9), QStringLiteral("Custom"));
    }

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
        QCOMPARE(selects.first()->selectBox()->count(), 255);
        QCOMPARE(selects.first()->selectBox()->itemData(254).toUInt(), 255u);

        const auto startBox = [&host] {
            for (auto* spin :
                 host.panel->page(RdmDeviceControlWidget::DmxTab)->findChildren<RdmCtrlWidgetSpinBox*>())
                return spin;
            return static_cast<RdmCtrlWidgetSpinBox*>(nullptr);
        };
        RdmCtrlWidgetSpinBox* start = startBox();
        QVERIFY(start);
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
        h.mark(h.dev);
        start->getButton()->click();
        start->setButton()->click();
        const QList<DrainedRequest> sent = h.drainRequests();
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent.at(0).head && sent.at(1).head);
    }

    void subDeviceShowsItsSensors()
    {
        RdmUiHarness h;
        h.catalogue.addManufacturer(h.dev->modelKey(), QStringLiteral("Korvale"));
        h.dev->setSubDeviceCount(1);
        h.dev->createSubDevice(3);
        h.dev->subDevice(3)->setSensorCount(2);
        const QList<RdmDevice*> devices{h.dev};
        Host host(&devices, &h.control);
        QCOMPARE(host.panel->page(RdmDeviceControlWidget::SensorTab)->findChildren<RdmSensorWidget*>().size(),
                 1);
        host.panel->subDeviceBox()->setCurrentIndex(1);
        QCOMPARE(host.panel->currentSubDeviceNumber(), quint16(3));
        QCOMPARE(host.panel->page(RdmDeviceControlWidget::SensorTab)->findChildren<RdmSensorWidget*>().size(),
                 2);
        QCOMPARE(host.panel->findChild<QLabel*>(QStringLiteral("manufacturerLabel"))->text(),
                 QStringLiteral("Korvale"));

        // A shrinking sensor count: rebuilt once, after the event.
        h.dev->subDevice(3)->setSensorCount(1);
        QCoreApplication::processEvents();
        QCOMPARE(host.panel->page(RdmDeviceControlWidget::SensorTab)->findChildren<RdmSensorWidget*>().size(),
                 1);
        QCOMPARE(host.panel->currentSubDeviceNumber(), quint16(3));

        // Another sub-device count replaces the sub-devices: sub-device 0 is shown.
        h.dev->setSubDeviceCount(4);
        QCoreApplication::processEvents();
        QCOMPARE(host.panel->currentSubDeviceNumber(), quint16(0));
        QCOMPARE(host.panel->subDeviceBox()->count(), 1);
    }

    void endpointTabFollowsItsOwnDevice()
    {
        RdmUiHarness h;
        h.control.setEndpointModelFactory(&RdmEndpointTreeModel::create);
        h.dev->addEndpoint(1, new RdmEndpointInfo(1, h.dev, h.dev));
        RdmDevice* bare = h.addDevice(1, 0x0010, {});
        RdmDevice* second = h.addDevice(2, 0x0010, {});
        const QList<RdmDevice*> devices{bare, second, h.dev};
        Host host(&devices, &h.control);
        QVERIFY(!host.panel->tabs()->isTabEnabled(RdmDeviceControlWidget::EndpointTab));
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

    void devicesThatGo()
    {
        RdmUiHarness h;
        RdmDevice* other = h.addDevice(1, 0x0010, {});
        const QList<RdmDevice*> devices{h.dev, other};
        Host host(&devices, &h.control);
        host.dialog.show();
        QCOMPARE(host.panel->deviceBox()->count(), 2);
        h.registry.removeDevice(h.dev);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCOMPARE(host.panel->deviceBox()->count(), 1);
        QCOMPARE(host.panel->currentDevice(), other);
        h.registry.clear();
        QCoreApplication::processEvents();
        QVERIFY(!host.dialog.isVisible());
    }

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
        all->click();
        QVERIFY(!prev->isEnabled() && !host.panel->deviceBox()->isEnabled());
        all->click();
        QVERIFY(prev->isEnabled() && host.panel->deviceBox()->isEnabled());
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
                QTest::keyClicks(widget->editors().at(1)->lineEdit(), QStringLiteral("0x"));
                QCOMPARE(widget->editors().at(0)->lineEdit()->styleSheet(), QString());
                QCOMPARE(widget->editors().at(1)->lineEdit()->styleSheet(), QStringLiteral("color: 'orange';"));
                widget->setButton()->click();
                QVERIFY(!widget->refusedLabel()->isHidden());
            }
            QCoreApplication::processEvents();
            // Every widget title is whole.
            for (QGroupBox* box : host.panel->page(tabs[i])->findChildren<QGroupBox*>())
                QVERIFY2(box->fontMetrics().horizontalAdvance(box->title()) < box->width(),
                         qPrintable(box->title()));
            saveScreenshot(&host.dialog, QStringLiteral("rdm_panel_%1_%2.png")
                                             .arg(QLatin1String(names[i]),
                                                  day ? QStringLiteral("day") : QStringLiteral("night")));
        }
        qApp->setStyleSheet(QString());
        QApplication::setStyle(dayStyle);
        qApp->setPalette(dayPalette);
    }
};

QTEST_MAIN(TestDeviceControlWidget)
#include "tst_devicecontrolwidget.moc"
