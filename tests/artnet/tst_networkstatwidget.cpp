/*
 * Checks what NetworkStatWidget shows of an ArtNetEngine's counters. Datagrams go from
 * injectTraffic() into a fake transport, the engine counts them, and a refresh brings packet
 * count, bit rate and peak into the labels and the load bar, which the tests find by object name.
 * A rate covers the time since the previous refresh, so the order of injecting and refreshing
 * decides the expected values. The tests trigger refreshes themselves, through refreshTimeOut() or
 * a button click.
 */
#include "ArtNetEngine.h"
#include "ArtNetFakeTransport.h"
#include "ArtNetProtocol.h"
#include "NetworkStatWidget.h"

#include <QButtonGroup>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <cstring>

// The statistics widget: what it shows of the engine's counters and how its controls act.
class TestNetworkStatWidget : public QObject
{
    Q_OBJECT

    static QString text(QWidget& w, const char* name) { return w.findChild<QLabel*>(name)->text(); }

    static void injectTraffic(ArtNetFakeTransport* transport, int datagrams)
    {
        // 530 bytes are the 18-byte header plus 512 slots, so 2000 datagrams make 8,480,000 bits.
        QByteArray dmx(530, '\0');
        // Ten bytes suffice for the engine to count the datagram: the identifier with its
        // terminating zero, then opcode 0x5000, low byte first. The explicit length is needed
        // because a string copy would stop at the first zero.
        std::memcpy(dmx.data(), "Art-Net\0\x00\x50", 10);
        for (int i = 0; i < datagrams; ++i)
            transport->inject(dmx, QHostAddress("127.0.0.2"), 6454);
    }

private slots:
    void rateText_data()
    {
        QTest::addColumn<double>("bits");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << 0.0 << "0.00 bps";
        // A unit is left only when its limit is exceeded: 1024 stays in bps, and 1048576 stays at
        // 1024.00 Kbps. 1032 / 1024 = 1.0078 is shown as 1.01 Kbps.
        QTest::newRow("1024") << 1024.0 << "1024.00 bps";
        QTest::newRow("1032") << 1032.0 << "1.01 Kbps";
        QTest::newRow("1 MiB") << 1048576.0 << "1024.00 Kbps";
        QTest::newRow("2 MiB/s of bytes") << 16777216.0 << "16.00 Mbps";
        // 34359738360 bits do not fit 32 bits, so the value has to stay a double; divided by
        // 1048576 it rounds to 32768.00, still in Mbps.
        QTest::newRow("above 32 bits") << 8.0 * 4294967295.0 << "32768.00 Mbps";
    }
    void rateText()
    {
        QFETCH(double, bits);
        QFETCH(QString, expected);
        QCOMPARE(NetworkStatWidget::rateText(bits), expected);
    }

    void withoutEngine()
    {
        NetworkStatWidget widget;
        auto* tabs = widget.findChild<QTabWidget*>("tabWidget");
        auto* page = widget.findChild<QWidget*>("artnetTab");
        // The page is hidden by its index in the tab widget, so the index has to be looked up from
        // the page itself.
        QVERIFY(!tabs->isTabVisible(tabs->indexOf(page)));
        widget.refreshTimeOut();
        // The placeholder text of the form must survive a refresh: without an engine nothing is
        // written to the labels.
        QCOMPARE(text(widget, "artnetBitsPerSecond"), QString("TextLabel"));
        QCOMPARE(text(widget, "artnetPacketCount"), QString("TextLabel"));
        QCOMPARE(text(widget, "artnetPeakBand"), QString("TextLabel"));
        QVERIFY(widget.findChild<QRadioButton*>("radioButton10")->isChecked());
        // 10 * 1048576: the bar counts bits per second in the same binary megabits as rateText().
        QCOMPARE(widget.findChild<QProgressBar*>("artnetLoadBar")->maximum(), 10485760);
        widget.artnetResetClicked(); // harmless without an engine
    }

    void formNames()
    {
        NetworkStatWidget widget;
        auto* group = widget.findChild<QButtonGroup*>("networkSpeedButtonGroup");
        QVERIFY(group);
        // These ids are what networkSpeedChanged() receives, so they must stay in step with the
        // speeds.
        QCOMPARE(group->id(widget.findChild<QRadioButton*>("radioButton10")), 0);
        QCOMPARE(group->id(widget.findChild<QRadioButton*>("radioButton100")), 1);
        QCOMPARE(group->id(widget.findChild<QRadioButton*>("radioButton1000")), 2);
        QCOMPARE(widget.findChild<QPushButton*>("artnetResetButton")->text(), QString("Reset"));
        QCOMPARE(widget.findChild<QTabWidget*>("tabWidget")->tabText(0), QString("ArtNet"));
        QVERIFY(widget.findChild<QProgressBar*>("artnetLoadBar")->maximumHeight() <= 12);
        QVERIFY(!widget.findChild<QProgressBar*>("artnetLoadBar")->isTextVisible());
    }

    void showsCountersOfEngine()
    {
        auto* transport = new ArtNetFakeTransport;
        ArtNetEngine engine(QHostAddress("127.0.0.1"), 6454, 6, false, transport);
        QVERIFY(engine.bindSockets());
        NetworkStatWidget widget;
        widget.setArtNetEngine(&engine);
        auto* tabs = widget.findChild<QTabWidget*>("tabWidget");
        QVERIFY(tabs->isTabVisible(tabs->indexOf(widget.findChild<QWidget*>("artnetTab"))));

        // Before traffic the rate label picks its smallest unit, bps, while the peak label is in
        // Mbps even at zero.
        widget.refreshTimeOut();
        QCOMPARE(text(widget, "artnetBitsPerSecond"), QString("0.00 bps"));
        QCOMPARE(text(widget, "artnetPacketCount"), QString("0"));
        QCOMPARE(text(widget, "artnetPeakBand"), QString("0.00 Mbps"));
        QCOMPARE(widget.findChild<QProgressBar*>("artnetLoadBar")->value(), 0);

        // Far above 10 Mbit/s within a few milliseconds: a full bar, not a frozen one.
        QTest::qWait(2);
        injectTraffic(transport, 2000);
        widget.refreshTimeOut();
        QCOMPARE(text(widget, "artnetPacketCount"), QString("2000"));
        QVERIFY(widget.peak() > 0);
        // The 8.48 million bits would fill a 10 Mbit/s bar if spread over up to about 0.8 s; the
        // value has to be clamped to the maximum, because QProgressBar ignores a value outside its
        // range.
        QCOMPARE(widget.findChild<QProgressBar*>("artnetLoadBar")->value(), 10485760);
        QVERIFY(text(widget, "artnetBitsPerSecond").endsWith(" Mbps"));

        // Silence: the rate drops to 0, the peak stays.
        const double peak = widget.peak();
        // Nothing was injected since the last refresh, so this interval holds no bits, however
        // short it is.
        widget.refreshTimeOut();
        QCOMPARE(text(widget, "artnetBitsPerSecond"), QString("0.00 bps"));
        QCOMPARE(widget.peak(), peak);
        QCOMPARE(widget.findChild<QProgressBar*>("artnetLoadBar")->value(), 0);
    }

    // A new value once a second repaints its label only: a label of fixed size asks no layout to
    // be computed again, while one that may grow lays out the whole window (that was most of what
    // the idle program cost). A text wider than the room made still fits.
    void newValuesKeepTheLayout()
    {
        auto* transport = new ArtNetFakeTransport;
        ArtNetEngine engine(QHostAddress("127.0.0.1"), 6454, 6, false, transport);
        QVERIFY(engine.bindSockets());
        // Declared after the engine, so the window and the widget it owns through the layout are
        // destroyed first, while the engine they point to still exists.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* widget = new NetworkStatWidget;
        layout->addWidget(widget);
        widget->setArtNetEngine(&engine);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const char* const names[] = {"artnetBitsPerSecond", "artnetPacketCount", "artnetPeakBand"};
        // A failing QVERIFY2 returns from this lambda alone; the test is marked as failed, but the
        // steps after the call still run.
        auto check = [&] {
            for (const char* name : names) {
                auto* label = widget->findChild<QLabel*>(name);
                // Equal minimum and maximum size is what makes a label fixed, so a new text cannot
                // trigger a layout.
                QVERIFY2(label->minimumSize() == label->maximumSize(), name);
                QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <=
                             label->contentsRect().width(),
                         qPrintable(label->text()));
            }
        };
        widget->refreshTimeOut();
        // Layout requests are posted events; they must be handled before sizes are measured.
        QCoreApplication::processEvents();
        check();
        injectTraffic(transport, 3);
        widget->refreshTimeOut();
        QCoreApplication::processEvents();
        QCOMPARE(text(*widget, "artnetPacketCount"), QString("3"));
        check();

        // A burst within milliseconds: rates of thousands of Mbps, perhaps wider than the room the
        // labels started with.
        injectTraffic(transport, 4000);
        // The labels may have to be given a larger fixed size here, which check() accepts as long
        // as the text fits.
        widget->refreshTimeOut();
        QCoreApplication::processEvents();
        QCOMPARE(text(*widget, "artnetPacketCount"), QString("4003"));
        check();
    }

    void resetClearsCountAndPeak()
    {
        auto* transport = new ArtNetFakeTransport;
        ArtNetEngine engine(QHostAddress("127.0.0.1"), 6454, 6, false, transport);
        QVERIFY(engine.bindSockets());
        NetworkStatWidget widget;
        widget.setArtNetEngine(&engine);
        // Lets some milliseconds pass, so that the rate is taken over a measurable interval.
        QTest::qWait(2);
        injectTraffic(transport, 100);
        widget.refreshTimeOut();
        QVERIFY(widget.peak() > 0);

        // The click clears the counters and refreshes at once, so the labels are compared without
        // another refreshTimeOut().
        widget.findChild<QPushButton*>("artnetResetButton")->click();
        QCOMPARE(engine.packetCount(), quint64(0));
        QCOMPARE(text(widget, "artnetPacketCount"), QString("0"));
        QCOMPARE(widget.peak(), 0.0); // the rate of that very refresh: nothing arrived since

        QTest::qWait(2);
        injectTraffic(transport, 4000); // 2.1 MB: well above 1 Mbit/s
        // The traffic arrived before the click, but after the last refresh, so the refresh made by
        // the click still measures it and it becomes the new peak.
        widget.findChild<QPushButton*>("artnetResetButton")->click();
        QVERIFY(widget.peak() > 0);
        // The two texts can only match in Mbps, the peak label's unit. 4000 datagrams are
        // 16,960,000 bits, which stay above 1048576 bit/s for an interval of up to about 16 s.
        QCOMPARE(text(widget, "artnetPeakBand"), text(widget, "artnetBitsPerSecond"));
    }

    void speedChangeRescalesAtOnce_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("maximum");
        QTest::newRow("100Mbps") << "radioButton100" << 104857600;
        QTest::newRow("1Gbps") << "radioButton1000" << NetworkStatWidget::GigabitBarMaximum;
        QTest::newRow("10Mbps") << "radioButton10" << 10485760;
    }
    void speedChangeRescalesAtOnce()
    {
        QFETCH(QString, button);
        QFETCH(int, maximum);
        auto* transport = new ArtNetFakeTransport;
        ArtNetEngine engine(QHostAddress("127.0.0.1"), 6454, 6, false, transport);
        QVERIFY(engine.bindSockets());
        NetworkStatWidget widget;
        widget.setArtNetEngine(&engine);
        // Starting from 100 Mbps makes the 10 Mbps row a real change back. In the 100 Mbps row the
        // next click hits a button already checked, and the count must still be refreshed, so the
        // refresh has to follow the click and not a change of state.
        widget.findChild<QRadioButton*>("radioButton100")->click();
        injectTraffic(transport, 3);
        widget.findChild<QRadioButton*>(qPrintable(button))->click();
        QCOMPARE(widget.findChild<QProgressBar*>("artnetLoadBar")->maximum(), maximum);
        QCOMPARE(text(widget, "artnetPacketCount"), QString("3")); // refreshed without waiting
        widget.networkSpeedChanged(7);                             // unknown id: nothing
        QCOMPARE(widget.findChild<QProgressBar*>("artnetLoadBar")->maximum(), maximum);
    }
};

// QTEST_MAIN supplies the QApplication that widgets need.
QTEST_MAIN(TestNetworkStatWidget)
#include "tst_networkstatwidget.moc"
