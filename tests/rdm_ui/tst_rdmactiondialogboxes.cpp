// The real tool windows of the RDM device actions (no recorder): the control panel, the
// status messages and the patch window open as the operator gets them, name their device, fit the
// screen, and close when the registry is cleared under them.
#include "RdmActionDialogBoxes.h"
#include "RdmDeviceControlWidget.h"
#include "RdmPatchWidget.h"
#include "RdmStatusMsgWidget.h"
#include "RdmUiHarness.h"
#include "ScreenshotSupport.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPair>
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
        // Placed by the window manager where there is one.
        seen.opened = QTest::qWaitForWindowExposed(dialog);
        QTest::qWait(100);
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

// The first and last column with ink in the top rows of an image (background: its top-right pixel).
QPair<int, int> inkColumns(const QImage& image, int rows)
{
    const QColor background = image.pixelColor(image.width() - 3, 2);
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width() - 6; ++x) {
        for (int y = 0; y < rows && y < image.height(); ++y) {
            if (image.pixelColor(x, y) != background) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// Whether a group box's whole title is drawn: the ink of the title's row, as the box paints itself,
// is as wide as the ink of the same text drawn unclipped in the box's font.
bool titleWhole(QGroupBox* box, QString* detail)
{
    const QFontMetrics metrics = box->fontMetrics();
    const QPair<int, int> drawn = inkColumns(box->grab().toImage(), metrics.height());
    // The same text in a label of the same font and window, which draws it unclipped.
    QLabel reference(box->title(), box->window());
    reference.setFont(box->font());
    reference.setContentsMargins(10, 0, 40, 0);
    reference.adjustSize();
    const QPair<int, int> whole = inkColumns(reference.grab().toImage(), reference.height());
    const int drawnWidth = drawn.second - drawn.first + 1;
    const int wholeWidth = whole.second - whole.first + 1;
    *detail = QStringLiteral("%1: ink %2 px of %3").arg(box->title()).arg(drawnWidth).arg(wholeWidth);
    return drawn.first >= 0 && drawnWidth >= wholeWidth - 1;
}

} // namespace

class TestRdmActionDialogBoxes : public QObject
{
    Q_OBJECT

private slots:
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
        QString detail;
        QString boxTitle;
        const Seen seen = runAndClear(h, RdmActionDialogs::ToolWindow::Patch, {device}, [&](QDialog* dialog) {
            auto* box = dialog->findChild<QGroupBox*>(QStringLiteral("groupBox"));
            QVERIFY(box);
            boxTitle = box->title();
            // In the window's font and in a range of sizes around it: the glyphs' ink and their
            // advances differ from size to size.
            whole = titleWhole(box, &detail);
            const QFont original = box->font();
            for (qreal points = 6; points <= 14 && whole; points += 0.5) {
                QFont font = original;
                font.setPointSizeF(points);
                box->setFont(font);
                whole = titleWhole(box, &detail);
            }
            box->setFont(original);
        });
        QVERIFY(seen.opened);
        QVERIFY(seen.tool);
        QVERIFY2(seen.title.contains(uid), qPrintable(seen.title));
        QVERIFY2(boxTitle.endsWith(QString::asprintf("%02x", last)), qPrintable(boxTitle));
        QVERIFY2(whole, qPrintable(detail));
        QVERIFY(seen.closedByClear);
        QCOMPARE(h.registry.pendingRequestCount(), 0);
    }
};

QTEST_MAIN(TestRdmActionDialogBoxes)
#include "tst_rdmactiondialogboxes.moc"
