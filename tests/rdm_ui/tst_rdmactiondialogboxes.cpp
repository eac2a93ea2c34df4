// The real tool windows of the RDM device actions (no recorder installed): the control panel, the
// status messages and the patch window open as the operator gets them, name their device, fit the
// screen, and close when the registry is cleared under them.
#include "../core/ScreenshotSupport.h"
#include "RdmActionDialogBoxes.h"
#include "RdmDeviceControlWidget.h"
#include "RdmPatchWidget.h"
#include "RdmStatusMsgWidget.h"
#include "RdmUiHarness.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// What the test saw of the window while it ran, and how it ended.
struct Seen
{
    bool opened = false;
    bool closedByClear = false;
    QSize size;
    QRect frame;
    QMargins margins;
    QString title;
    bool tool = false;
};

// Runs the tool window of that kind through the real dialogs; once it shows, look() inspects it,
// then the registry is cleared. A window that does not close on the clear is closed after a while,
// and the test sees that it did not.
Seen runAndClear(RdmUiHarness& h, RdmActionDialogs::ToolWindow kind, const QList<RdmDevice*>& devices,
                 const std::function<void(QDialog*)>& look = {})
{
    Seen seen;
    bool cleared = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.setInterval(3000);
    QObject::connect(&watchdog, &QTimer::timeout, [&seen] {
        if (QWidget* still = QApplication::activeModalWidget()) {
            seen.closedByClear = false;
            still->close();
        }
    });
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || cleared)
            return;
        seen.opened = true;
        QCoreApplication::processEvents();
        seen.size = dialog->size();
        seen.frame = dialog->frameGeometry();
        seen.margins = dialog->layout() ? dialog->layout()->contentsMargins() : QMargins();
        seen.title = dialog->windowTitle();
        seen.tool = (dialog->windowFlags() & Qt::WindowType_Mask) == Qt::Tool;
        if (look)
            look(dialog);
        cleared = true;
        h.registry.clear();
        watchdog.start();
    });
    poll.start();
    RdmActionDialogBoxes boxes;
    seen.closedByClear = true;
    boxes.openToolWindow(kind, devices, &h.control);
    poll.stop();
    watchdog.stop();
    if (!cleared)
        seen.closedByClear = false;
    return seen;
}

// Whether a group box's whole title is drawn: the label rectangle the style gives it holds the text.
bool titleWhole(QGroupBox* box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    return label.width() >= box->fontMetrics().horizontalAdvance(box->title()) &&
           label.right() < box->width();
}

} // namespace

class TestRdmActionDialogBoxes : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The real dialogs, as main installs them; no recorder.
        RdmActionDialogBoxes::install();
    }

    void controlPanel_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("named");
        QTest::newRow("label") << QStringLiteral("Rack 7 dimmers") << QStringLiteral("Rack 7 dimmers");
        QTest::newRow("no label, the UID") << QString() << QStringLiteral("7f:f7:00:00:00:01");
    }

    // Opens at the panel's own size, wider where its tab titles need it, within the screen, without
    // margins, named after its device; closes when the registry is cleared.
    void controlPanel()
    {
        QFETCH(QString, label);
        QFETCH(QString, named);
        RdmUiHarness h;
        h.dev->setLabel(label);
        int tabsNeed = 0;
        int tabsHave = 0;
        const Seen seen =
            runAndClear(h, RdmActionDialogs::ToolWindow::ControlPanel, {h.dev}, [&](QDialog* dialog) {
                auto* panel = dialog->findChild<RdmDeviceControlWidget*>();
                QVERIFY(panel);
                tabsNeed = panel->tabs()->tabBar()->sizeHint().width();
                tabsHave = panel->tabs()->tabBar()->width();
            });
        QVERIFY(seen.opened);
        QVERIFY(seen.tool);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.contains(seen.frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                             .arg(seen.frame.x())
                                                             .arg(seen.frame.y())
                                                             .arg(seen.frame.width())
                                                             .arg(seen.frame.height())));
        // 880 x 400 where the screen has room for it (less only on a smaller screen).
        QVERIFY2(seen.size.width() >= qMin(880, screen.width() - 16),
                 qPrintable(QString::number(seen.size.width())));
        QVERIFY2(seen.size.height() >= qMin(400, screen.height() - 48),
                 qPrintable(QString::number(seen.size.height())));
        // Every tab title shown, no scroll arrows, wherever the screen is wide enough for them.
        if (tabsNeed + 40 <= screen.width())
            QVERIFY2(tabsHave >= tabsNeed, qPrintable(QStringLiteral("%1 < %2").arg(tabsHave).arg(tabsNeed)));
        QCOMPARE(seen.margins, QMargins(0, 0, 0, 0));
        QVERIFY2(seen.title.contains(named), qPrintable(seen.title));
        QVERIFY(seen.closedByClear);
    }

    // The device's own texts are shown as they are, never as markup.
    void deviceTextsArePlain()
    {
        RdmUiHarness h;
        const QString markup = QStringLiteral("<h1>x</h1>");
        h.catalogue.addManufacturer(h.dev->modelKey(), QStringLiteral("<b>Maker</b>"));
        h.catalogue.addModel(h.dev->modelKey(), markup);
        h.catalogue.addSoftwareVersionLabel(h.dev->modelKey(), QStringLiteral("<i>1.0</i>"));
        const QList<RdmDevice*> devices{h.dev};
        RdmDeviceControlWidget panel(&devices, &h.control);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        for (const char* name : {"manufacturerLabel", "modelLabel", "firmwareLabel"}) {
            auto* label = panel.findChild<QLabel*>(QLatin1String(name));
            QVERIFY(label);
            // As wide and high as the characters themselves in the label's font.
            QLabel characters;
            characters.setTextFormat(Qt::PlainText);
            characters.setFont(label->font());
            characters.setText(label->text());
            QCOMPARE(label->sizeHint(), characters.sizeHint());
        }
        QCOMPARE(panel.findChild<QLabel*>(QStringLiteral("modelLabel"))->text(), markup);
    }

    void statusMessages()
    {
        RdmUiHarness h;
        h.dev->setLabel(QStringLiteral("Followspot 2"));
        const Seen seen = runAndClear(h, RdmActionDialogs::ToolWindow::StatusMessages, {h.dev});
        QVERIFY(seen.opened);
        QVERIFY2(seen.title.contains(QStringLiteral("Followspot 2")), qPrintable(seen.title));
        QVERIFY(seen.closedByClear);
    }

    void patchWindow_data()
    {
        QTest::addColumn<quint8>("last");
        QTest::newRow("ends in 0") << quint8(0x10);
        QTest::newRow("ends in 8") << quint8(0x08);
        QTest::newRow("ends in d") << quint8(0x0d);
    }

    // The device list's patch window goes the same way as the other tool windows: it closes when
    // the registry is cleared and tells no deleted device to stop identifying. Its group box shows
    // the whole UID.
    void patchWindow()
    {
        QFETCH(quint8, last);
        RdmUiHarness h;
        h.dropFixtureDevice();
        RdmDevice* device = h.addDevice(last, 0x0010, {0x00F0});
        device->setDmxStartAddress(1);
        // The device goes with the registry.
        const QString uid = device->uid();
        bool whole = false;
        QString boxTitle;
        const Seen seen = runAndClear(h, RdmActionDialogs::ToolWindow::Patch, {device}, [&](QDialog* dialog) {
            auto* box = dialog->findChild<QGroupBox*>(QStringLiteral("groupBox"));
            QVERIFY(box);
            boxTitle = box->title();
            whole = titleWhole(box);
        });
        QVERIFY(seen.opened);
        QVERIFY(seen.tool);
        QVERIFY2(seen.title.contains(uid), qPrintable(seen.title));
        QVERIFY2(boxTitle.endsWith(QString::asprintf("%02x", last)), qPrintable(boxTitle));
        QVERIFY2(whole, qPrintable(boxTitle));
        QVERIFY(seen.closedByClear);
        QCOMPARE(h.registry.pendingRequestCount(), 0);
    }
};

QTEST_MAIN(TestRdmActionDialogBoxes)
#include "tst_rdmactiondialogboxes.moc"
