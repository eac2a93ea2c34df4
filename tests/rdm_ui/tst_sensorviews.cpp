// The sensor gauge and the sensor table on the real registry, catalogue and controller: the
// gauge's scale and bar, the table's rows, edits and requests, and rows that follow their sensors.
#include "RdmDeviceControlWidget.h"
#include "RdmSensor.h"
#include "RdmSensorDefinition.h"
#include "RdmSensorTable.h"
#include "RdmSensorTableModel.h"
#include "RdmSensorWidget.h"
#include "RdmUiHarness.h"

#include <QDateTime>
#include <QImage>
#include <QItemSelectionModel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using Table = RdmSensorTableModel;

// A definition held by the test (the catalogue's are bound by sensor number).
std::unique_ptr<RdmSensorDefinition> definition(int rangeMin, int rangeMax, int normalMin, int normalMax,
                                                quint8 recorded = 0)
{
    // The unique_ptr keeps ownership: sensors get only the raw pointer through setDefinition, so a
    // test has to hold the result for as long as a gauge reads it.
    auto made = std::make_unique<RdmSensorDefinition>(0, 0);
    // The parameters are int so that rows of test data can be passed straight in. The cast keeps
    // their value only from -32768 to 32767, a range that the data rows reach at both ends but do
    // not leave.
    made->setRangeMin(qint16(rangeMin));
    made->setRangeMax(qint16(rangeMax));
    made->setNormalMin(qint16(normalMin));
    made->setNormalMax(qint16(normalMax));
    made->setRecordedValueSupport(recorded);
    made->setDescription(QStringLiteral("Lamp temperature"));
    made->setUnit(1);
    made->setPrefix(0);
    return made;
}

// Paints a widget off screen, without showing it. All renders share one size and format, so two
// images can be compared as a whole or pixel by pixel.
QImage render(QWidget& widget)
{
    // The pixel positions probed by the tests depend on this size, so a change here means working
    // them out again.
    widget.resize(440, 80);
    QImage image(widget.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. A fixed fill makes spots the widget leaves unpainted
    // equal in every render.
    image.fill(Qt::gray);
    widget.render(&image);
    return image;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". Each test builds its own catalogue, sensors or harness, so no state passes from
// one to the next.
class TestSensorViews : public QObject
{
    Q_OBJECT

private slots:
    void scale_data()
    {
        QTest::addColumn<int>("rangeMin");
        QTest::addColumn<int>("rangeMax");
        QTest::addColumn<int>("normalMin");
        QTest::addColumn<int>("normalMax");
        QTest::addColumn<int>("lo");
        QTest::addColumn<int>("hi");
        // The full 16-bit span counts as no range at all, so the scale falls back to the normal
        // limits, 0 to 100.
        QTest::newRow("undefined range") << -32768 << 32767 << 0 << 100 << 0 << 100;
        // The scale widens to take in the normal limits: the upper end is the larger of 50 and 80.
        QTest::newRow("normal above range") << 0 << 50 << 0 << 80 << 0 << 80;
        // The same at the lower end: the smaller of 10 and 0 gives 0, while the upper end stays at
        // 50 because 40 lies inside.
        QTest::newRow("normal below range") << 10 << 50 << 0 << 40 << 0 << 50;
        QTest::newRow("defined") << -80 << 120 << -10 << 80 << -80 << 120;
        // All zeros give a scale of no length, which gaugeTitleAndUnreadDefinition then expects
        // not to be drawn.
        QTest::newRow("not yet read") << 0 << 0 << 0 << 0 << 0 << 0;
    }

    void scale()
    {
        QFETCH(int, rangeMin);
        QFETCH(int, rangeMax);
        QFETCH(int, normalMin);
        QFETCH(int, normalMax);
        QFETCH(int, lo);
        QFETCH(int, hi);
        QCOMPARE(RdmSensorWidget::scale(rangeMin, rangeMax, normalMin, normalMax), qMakePair(lo, hi));
    }

    void gradient_data()
    {
        QTest::addColumn<int>("lo");
        QTest::addColumn<int>("hi");
        QTest::addColumn<int>("normalMin");
        QTest::addColumn<int>("normalMax");
        QTest::addColumn<bool>("blue");
        QTest::addColumn<bool>("red");
        // The blue zone is expected where the normal minimum lies above the low end (-10 > -80),
        // the red one where the normal maximum lies below the high end (80 < 120).
        QTest::newRow("both zones") << -80 << 120 << -10 << 80 << true << true;
        QTest::newRow("no blue zone") << 0 << 100 << 0 << 80 << false << true;
        QTest::newRow("no red zone") << 0 << 100 << 20 << 100 << true << false;
        // Limits outside the scale leave no room for a zone at either end, and the stops must
        // still stay within 0 to 1.
        QTest::newRow("normal range beyond the scale") << 0 << 100 << -50 << 150 << false << false;
        // A minimum above the maximum must not produce stops that run backwards. Both zones
        // remain, since 70 > 0 and 30 < 100.
        QTest::newRow("normal range reversed") << 0 << 100 << 70 << 30 << true << true;
    }

    void gradient()
    {
        QFETCH(int, lo);
        QFETCH(int, hi);
        QFETCH(int, normalMin);
        QFETCH(int, normalMax);
        QFETCH(bool, blue);
        QFETCH(bool, red);
        const QGradientStops stops = RdmSensorWidget::gradientStops(lo, hi, normalMin, normalMax);
        // Comes before first() and last() below, which need a list that is not empty. A failed
        // QVERIFY leaves the test at once.
        QVERIFY(!stops.isEmpty());
        double previous = 0;
        // Gradient stops are positions from 0 to 1 in rising order. Equal neighbours are allowed,
        // since that is how a colour changes abruptly.
        for (const QGradientStop& stop : stops) {
            QVERIFY(stop.first >= 0 && stop.first <= 1);
            QVERIFY(stop.first >= previous);
            previous = stop.first;
        }
        // Compares two truths: the first stop must have this exact blue when the row says so, and
        // must not have it otherwise. The next line does the same for red at the last stop.
        QCOMPARE(stops.first().second == QColor(57, 109, 208), blue);
        QCOMPARE(stops.last().second == QColor(195, 46, 46), red);
        // A scale of no length or a reversed one yields no stops, so no position is worked out by
        // dividing by a span of 0 or -1.
        QVERIFY(RdmSensorWidget::gradientStops(5, 5, 0, 0).isEmpty());
        QVERIFY(RdmSensorWidget::gradientStops(6, 5, 0, 0).isEmpty());
    }

    void gaugeTitleAndUnreadDefinition()
    {
        // Declared before the gauges that receive its address, so it is destroyed after them.
        RdmContainer catalogue;
        RdmSensor sensor;
        auto known = definition(-80, 120, -10, 80);
        known->setPrefix(0x13);
        sensor.setDefinition(known.get());
        RdmSensorWidget gauge(&sensor, nullptr, &catalogue);
        // The expected title takes its prefix and unit texts from the catalogue, so the test pins
        // the layout of the title and not the wording of the catalogue.
        QCOMPARE(gauge.title(), QStringLiteral("Lamp temperature (") + catalogue.prefixText(0x13) +
                                    QLatin1Char(' ') + catalogue.unitText(1) + QLatin1Char(')'));
        QVERIFY(gauge.drawsScale());
        QCOMPARE(gauge.minimumSizeHint(), QSize(400, 70));
        // Prefix 0: empty before the blank.
        known->setPrefix(0);
        RdmSensorWidget plain(&sensor, nullptr, &catalogue);
        QCOMPARE(plain.title(),
                 QStringLiteral("Lamp temperature ( ") + catalogue.unitText(1) + QLatin1Char(')'));

        // A definition not yet read: frame and title only, never a division by zero.
        auto unread = std::make_unique<RdmSensorDefinition>(0, 0);
        // The range and the normal limits are left as constructed, which gives the 0 to 0 scale of
        // the "not yet read" row in scale_data.
        RdmSensor zero;
        zero.setDefinition(unread.get());
        RdmSensorWidget empty(&zero, nullptr, &catalogue);
        QVERIFY(!empty.drawsScale());
        const QImage frameOnly = render(empty);
        QVERIFY(!frameOnly.isNull());

        // Without a sensor or a catalogue the gauge shows a built-in sample with its own title and
        // a scale that can be drawn.
        RdmSensorWidget demonstration(nullptr);
        QCOMPARE(demonstration.title(), QStringLiteral("test sensor (Kilo degree celcius)"));
        QVERIFY(demonstration.drawsScale());
        QVERIFY(render(demonstration) != render(empty));
    }

    void gaugeOfAGoneSensor()
    {
        RdmContainer catalogue;
        auto known = definition(-80, 120, -10, 80);
        // Made on the heap without a parent, so that the test can delete it while the gauge still
        // exists.
        auto* sensor = new RdmSensor;
        sensor->setDefinition(known.get());
        sensor->update(30, 10, 60, 0);
        RdmSensorWidget gauge(sensor, nullptr, &catalogue);
        QVERIFY(gauge.drawsScale());
        delete sensor;
        // The definition is still alive here, so the answer changes only because the sensor is
        // gone.
        QVERIFY(!gauge.drawsScale());
        // The image is not looked at: the point is that painting gets through without the deleted
        // sensor.
        render(gauge);
        QVERIFY(gauge.title().startsWith(QStringLiteral("Lamp temperature")));
    }

    void trianglesOnlyWhenRecorded()
    {
        RdmContainer catalogue;
        // Both definitions have the same range and limits and differ only in the recorded value
        // support, 0x01 against 0x02. Differences under the bar therefore come from that setting.
        auto without = definition(0, 100, 0, 100, 0x01);
        auto with = definition(0, 100, 0, 100, 0x02);
        RdmSensor sensor;
        sensor.update(50, 20, 80, 0);
        sensor.setDefinition(without.get());
        RdmSensorWidget plain(&sensor, nullptr, &catalogue);
        const QImage noTriangles = render(plain);
        // The first image is already taken, so the sensor can change its definition while keeping
        // the values 50, 20 and 80.
        sensor.setDefinition(with.get());
        RdmSensorWidget recorded(&sensor, nullptr, &catalogue);
        const QImage triangles = render(recorded);
        // The triangles sit under the bar, left of the lowest and right of the highest value.
        const int W = 400;
        const int H = 38;
        // The lowest value 20 on the scale 0 to 100 lies at 0.2 * 400 = 80, plus 6 for the left
        // offset, so 86. The probe is two pixels to its left, at x = 84 and y = 38 + 19 = 57.
        const int lowX = int(0.2 * W) + 6;
        const QColor below = noTriangles.pixelColor(lowX - 2, H + 19);
        QVERIFY(triangles.pixelColor(lowX - 2, H + 19) != below);
        // The highest value 80 lies at 0.8 * 400 + 6 = 326, and the probe is at 328, on the outer
        // side of that triangle.
        const int highX = int(0.8 * W) + 6;
        QVERIFY(triangles.pixelColor(highX + 2, H + 19) != noTriangles.pixelColor(highX + 2, H + 19));
    }

    void gaugeNumbersWholeAndApart_data()
    {
        QTest::addColumn<int>("rangeMin");
        QTest::addColumn<int>("rangeMax");
        QTest::addColumn<int>("normalMin");
        QTest::addColumn<int>("normalMax");
        QTest::addColumn<int>("value");
        // On a bar some 400 pixels wide, one step of 32766 is about 0.01 pixel. Both limits mark
        // the same spot, so their numbers have to be moved apart.
        QTest::newRow("limits 0 and 1 on a wide range") << 0 << 32766 << 0 << 1 << 0;
        // A five-digit number centred on the right end would run over the edge, so it has to be
        // shifted inwards. The minimum of -100 keeps this from being the undefined range.
        QTest::newRow("maximum 32767 at the right end") << -100 << 32767 << 0 << 32767 << 32767;
        // The range counts as undefined, but the normal limits give the same scale, so the value
        // and the lower limit both sit at the far left with six characters each.
        QTest::newRow("value at the left end") << -32768 << 32767 << -32768 << 32767 << -32768;
        QTest::newRow("limits at both ends") << 0 << 100 << 0 << 100 << 50;
    }

    // Every number of the gauge is drawn whole inside it, and the normal limits never over each other.
    void gaugeNumbersWholeAndApart()
    {
        QFETCH(int, rangeMin);
        QFETCH(int, rangeMax);
        QFETCH(int, normalMin);
        QFETCH(int, normalMax);
        QFETCH(int, value);
        RdmContainer catalogue;
        auto known = definition(rangeMin, rangeMax, normalMin, normalMax);
        RdmSensor sensor;
        sensor.setDefinition(known.get());
        sensor.update(qint16(value), qint16(value), qint16(value), 0);
        RdmSensorWidget gauge(&sensor, nullptr, &catalogue);
        // This is the minimum size hint of the gauge, the tightest width the numbers have to fit
        // into.
        gauge.resize(400, 70);
        const RdmSensorWidget::MarkTexts marks = gauge.markTexts();
        QCOMPARE(marks.normalMin, QString::number(normalMin));
        QCOMPARE(marks.normalMax, QString::number(normalMax));
        QCOMPARE(marks.value, QString::number(value));
        // The widths are measured in the gauge's own font, so the check does not rely on a
        // particular font being installed.
        const QFontMetrics metrics = gauge.fontMetrics();
        const QList<QPair<QString, QRect>> texts{{marks.value, marks.valueRect},
                                                 {marks.normalMin, marks.normalMinRect},
                                                 {marks.normalMax, marks.normalMaxRect}};
        for (const auto& text : texts) {
            QVERIFY2(gauge.rect().contains(text.second), qPrintable(text.first));
            // A rectangle narrower than the text would cut off digits even though it lies inside
            // the gauge.
            QVERIFY2(text.second.width() >= metrics.horizontalAdvance(text.first), qPrintable(text.first));
        }
        // Only the two limits are kept apart; the value's rectangle is not compared with theirs.
        QVERIFY(!marks.normalMinRect.intersects(marks.normalMaxRect));
        // Stronger than the line before: it also rejects limits that are stacked or swapped.
        // QRect::right() is the last column inside the rectangle, so the two share no column.
        QVERIFY(marks.normalMinRect.right() < marks.normalMaxRect.left());
    }

    // The title sits on a dark plate: white text stays readable on the bright green of the bar.
    void gaugeTitleReadableOnTheBar()
    {
        RdmContainer catalogue;
        // Normal limits equal to the range leave no blue or red zone, so the bar is green wherever
        // the title lies.
        auto allGreen = definition(0, 100, 0, 100);
        RdmSensor sensor;
        sensor.setDefinition(allGreen.get());
        sensor.update(50, 50, 50, 0);
        RdmSensorWidget gauge(&sensor, nullptr, &catalogue);
        const QImage image = render(gauge);
        // Just left of the title's first letter, on the bar's green.
        const QColor behind = image.pixelColor(9, 38 / 2 + 10);
        // Relative luminance from 0 for black to 1 for white: each channel is scaled to 0 to 1,
        // made linear, then weighted by how bright the eye finds it.
        const auto luminance = [](const QColor& c) {
            const auto channel = [](double v) {
                v /= 255.0;
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
        };
        // White has luminance 1, hence the 1.05. A contrast of 4.5 allows the plate a luminance of
        // at most 1.05 / 4.5 - 0.05, about 0.18.
        const double contrast = (1.0 + 0.05) / (luminance(behind) + 0.05);
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1 on %2").arg(contrast).arg(behind.name())));
    }

    // Each gauge's tool tip says when its value was read.
    void gaugeToolTipSaysWhenRead()
    {
        RdmContainer catalogue;
        auto known = definition(0, 100, 0, 80);
        RdmSensor sensor;
        sensor.setDefinition(known.get());
        RdmSensorWidget gauge(&sensor, nullptr, &catalogue);
        QVERIFY2(gauge.toolTip().contains(QStringLiteral("not read yet")), qPrintable(gauge.toolTip()));
        // The same gauge is asked again afterwards, so its tool tip has to follow the sensor and
        // not stay as it was at construction.
        sensor.update(42, 40, 44, 0);
        QVERIFY(sensor.readAt().isValid());
        // The reading time is the moment of the update. A few seconds are allowed for a slow
        // machine.
        QVERIFY(qAbs(sensor.readAt().secsTo(QDateTime::currentDateTime())) < 5);
        QVERIFY2(gauge.toolTip().contains(QLocale().toString(sensor.readAt(), QLocale::ShortFormat)),
                 qPrintable(gauge.toolTip()));
    }

    // Showing the Sensor tab of the control panel reads each shown sensor once, through the queue.
    void sensorTabReadsItsSensors()
    {
        RdmUiHarness h;
        h.dev->setSensorCount(3);
        // The panel is given the address of this list, so the list is declared first and outlives
        // it.
        const QList<RdmDevice*> devices{h.dev};
        RdmDeviceControlWidget panel(&devices, &h.control);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Discards what building and showing the panel has queued, so that the next count holds
        // only what the tab change causes.
        h.drainRequests();
        // Each call empties the queue, so it reports only the reads made since the call before.
        // Requests other than sensor reads to the root device are dropped from the result.
        const auto sensorReads = [&h] {
            QList<QByteArray> reads;
            for (const DrainedRequest& request : h.drainRequests()) {
                if (request.is(RdmUiHarness::Get, 0x0201) && request.subDevice == 0)
                    reads.append(request.data);
            }
            return reads;
        };
        // The data of a read is one byte, the sensor number. Comparing whole lists checks the
        // ascending order too, and that no sensor is read twice.
        const QList<QByteArray> each{QByteArray::fromHex("00"), QByteArray::fromHex("01"),
                                     QByteArray::fromHex("02")};
        QVERIFY(panel.tabs()->isTabEnabled(RdmDeviceControlWidget::SensorTab));
        panel.tabs()->setCurrentIndex(RdmDeviceControlWidget::SensorTab);
        QCOMPARE(sensorReads(), each);
        panel.tabs()->setCurrentIndex(RdmDeviceControlWidget::InfoTab);
        // Leaving the tab reads no sensors.
        QVERIFY(sensorReads().isEmpty());
        // Shown again: read again.
        panel.tabs()->setCurrentIndex(RdmDeviceControlWidget::SensorTab);
        QCOMPARE(sensorReads(), each);
    }

    void tableRows()
    {
        RdmUiHarness h;
        h.dev->setLabel(QStringLiteral("Rack 1"));
        h.dev->setDmxStartAddress(101);
        h.dev->setSubDeviceCount(1);
        // The number of a sub-device is independent of the count: the only one here has number 3.
        h.dev->createSubDevice(3);
        RdmSubDevice* sub = h.dev->subDevice(3);
        sub->setLabel(QStringLiteral("Sub label"));
        sub->setSensorCount(1);
        // Built after the device is set up, because the model takes in the sensors that exist at
        // this point.
        Table model(&h.control);
        h.watch(&model);
        QCOMPARE(model.columnCount(), 16);
        // One row for the sensor the harness device already has and one for the sub-device's
        // sensor.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Poll"));
        QCOMPARE(model.headerData(15, Qt::Horizontal).toString(), QStringLiteral("Mail"));
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("7f:f7:00:00:00:01 / 0"));
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("7f:f7:00:00:00:01 / 3"));
        // The row of a sub-device shows the root device's label, not the "Sub label" set above;
        // the DMX address in the next column also comes from the root.
        QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("Rack 1"));
        QCOMPARE(model.data(model.index(1, 3)).toInt(), 101);
        QCOMPARE(model.data(model.index(1, 4)).toInt(), 0);
        QCOMPARE(model.data(model.index(1, 9), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QCOMPARE(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(model.flags(model.index(0, 12)) & Qt::ItemIsEditable);
        QVERIFY(model.flags(model.index(0, 14)) & Qt::ItemIsUserCheckable);
        QVERIFY(!(model.flags(model.index(0, 9)) & Qt::ItemIsEditable));
        // 0xFFFF stands for no start address. The sub-device's row shows the change without the
        // model being rebuilt.
        h.dev->setDmxStartAddress(0xFFFF);
        QCOMPARE(model.data(model.index(1, 3)).toString(), QStringLiteral("NA"));

        // A value answer refreshes the present value only.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The arguments are the present, lowest and highest value. All three change, yet only the
        // cell in column 9 is announced.
        sub->sensor(0)->update(42, 1, 50, 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), model.index(1, 9));
        QCOMPARE(model.data(model.index(1, 9)).toInt(), 42);
    }

    void thresholds_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("stored");
        QTest::newRow("-5") << 12 << QVariant("-5") << true << -5;
        QTest::newRow("32767") << 13 << QVariant("32767") << true << 32767;
        QTest::newRow("-32768") << 12 << QVariant(-32768) << true << -32768;
        // One past the largest 16-bit value. It has to be refused, as a plain narrowing would turn
        // it into -32768.
        QTest::newRow("32768") << 13 << QVariant("32768") << false << 7;
        QTest::newRow("-32769") << 12 << QVariant("-32769") << false << 7;
        QTest::newRow("text") << 12 << QVariant("warm") << false << 7;
        QTest::newRow("fraction") << 13 << QVariant("2.5") << false << 7;
    }

    void thresholds()
    {
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(int, stored);
        RdmUiHarness h;
        RdmSensor* sensor = h.dev->sensor(0);
        // Both thresholds start at 7, so a refused edit shows 7 whichever column the row uses.
        sensor->setMinAlarm(7);
        sensor->setMaxAlarm(7);
        Table model(&h.control);
        h.watch(&model);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const QModelIndex cell = model.index(0, column);
        QCOMPARE(model.setData(cell, value, Qt::EditRole), accepted);
        // A refused edit must not announce a change either.
        QCOMPARE(changed.count(), accepted ? 1 : 0);
        QCOMPARE(model.data(cell).toInt(), stored);
        // The operator's threshold survives the next value.
        sensor->update(-100, -100, 100, 0);
        QCOMPARE(model.data(cell).toInt(), stored);
        // Neither the edit nor the new value queues a request: changing a threshold here sends
        // nothing to the device.
        QVERIFY(h.drainRequests().isEmpty());
    }

    void requestsAndPolling()
    {
        RdmUiHarness h;
        h.dev->setSubDeviceCount(1);
        h.dev->createSubDevice(3);
        h.dev->subDevice(3)->setSensorCount(2);
        RdmSensorTable table(&h.control);
        Table* model = table.model();
        // One sensor of the root device, which the harness provides, and two of sub-device 3.
        QCOMPARE(model->rowCount(), 3);

        h.mark(h.dev);
        // The buttons are found by object name. findChild returns null for an unknown name, so a
        // rename in the widget has to be repeated here.
        table.findChild<QPushButton*>(QStringLiteral("refreshAllButton"))->click();
        QList<DrainedRequest> sent = h.drainRequests();
        QCOMPARE(sent.size(), 3);
        // Pairs of sub-device and sensor number, which sort by the first and then the second. The
        // cast to quint8 avoids negative numbers where char is signed.
        QList<QPair<int, int>> asked;
        for (const DrainedRequest& request : sent) {
            QVERIFY(request.is(RdmUiHarness::Get, 0x0201));
            asked.append({request.subDevice, quint8(request.data.at(0))});
        }
        // Each went to the front of the queue: they leave in the reverse order.
        std::sort(asked.begin(), asked.end());
        QCOMPARE(asked, (QList<QPair<int, int>>{{0, 0}, {3, 0}, {3, 1}}));
        QVERIFY(std::all_of(sent.begin(), sent.end(), [](const DrainedRequest& r) { return r.head; }));

        // Nothing is polled yet.
        table.findChild<QPushButton*>(QStringLiteral("refreshPollingButton"))->click();
        QVERIFY(h.drainRequests().isEmpty());
        // Source row 2 is the second sensor of sub-device 3, so the poll below has to ask for
        // sensor number 1 there.
        QVERIFY(model->setData(model->index(2, 0), int(Qt::Checked), Qt::CheckStateRole));
        QCOMPARE(h.registry.polledSensors().size(), 1);
        table.refreshPollingSensorValues();
        sent = h.drainRequests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().subDevice, quint16(3));
        QCOMPARE(quint8(sent.first().data.at(0)), quint8(1));

        // The menu offers "Poll" only with a selection; Poll On rebuilds the poll list.
        std::unique_ptr<QMenu> empty(table.createContextMenu());
        QVERIFY(empty->actions().isEmpty());
        // The view shows the proxy, whose order can differ from the model's, so the source row is
        // mapped before it is selected.
        const int row = table.proxy()->mapFromSource(model->index(0, 0)).row();
        table.table()->selectRow(row);
        // The caller owns the returned menu. It must stay alive while the actions of its submenu
        // are used below.
        std::unique_ptr<QMenu> menu(table.createContextMenu());
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Poll"));
        const QList<QAction*> poll = menu->actions().first()->menu()->actions();
        QCOMPARE(poll.size(), 2);
        QCOMPARE(poll.at(0)->text(), QStringLiteral("On"));
        QCOMPARE(poll.at(1)->text(), QStringLiteral("Off"));
        poll.at(0)->trigger();
        // The sensor checked earlier stays in the list: Poll On adds the selected one to it.
        QCOMPARE(h.registry.polledSensors().size(), 2);
        QVERIFY(h.dev->sensor(0)->poll());
        // The row is mapped afresh, since the number found earlier holds only while the proxy's
        // order is unchanged.
        table.table()->selectRow(table.proxy()->mapFromSource(model->index(0, 0)).row());
        table.refreshSelectedSensorValues();
        sent = h.drainRequests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().subDevice, quint16(0));
        // Acts on the selection, here the root device's sensor, so the sensor of sub-device 3
        // remains polled.
        table.pollOff();
        QCOMPARE(h.registry.polledSensors().size(), 1);
    }

    void rowsFollowTheirSensors()
    {
        RdmUiHarness h;
        h.dev->setSensorCount(3);
        h.dev->setSubDeviceCount(1);
        h.dev->createSubDevice(2);
        h.dev->subDevice(2)->setSensorCount(1);
        // Created last, so it starts with the three root sensors and the one of the sub-device.
        Table model(&h.control);
        h.watch(&model);
        QCOMPARE(model.rowCount(), 4);
        // A shrinking sensor count rebuilds the sensors: the old rows go, new sensors are not added.
        h.dev->setSensorCount(2);
        QCOMPARE(model.rowCount(), 1);
        // The text proves which row is left: the sub-device's row is untouched by the rebuild of
        // the root's sensors.
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("7f:f7:00:00:00:01 / 2"));
        // Replaced sub-devices take their rows.
        h.dev->setSubDeviceCount(5);
        QCOMPARE(model.rowCount(), 0);

        // A second harness with its own registry, so clearing it does not touch the model above.
        RdmUiHarness g;
        g.dev->setSubDeviceCount(1);
        g.dev->createSubDevice(1);
        g.dev->subDevice(1)->setSensorCount(2);
        RdmSensorTable table(&g.control);
        g.watch(table.model());
        QCOMPARE(table.model()->rowCount(), 3);
        // Everything is selected before the registry is cleared, so the removal also has to cope
        // with selected rows.
        table.table()->selectAll();
        g.registry.clear();
        QCOMPARE(table.model()->rowCount(), 0);
        QCOMPARE(table.proxy()->rowCount(), 0);
        // With no rows left, refreshing and switching polling on must simply do nothing and queue
        // no request.
        table.refreshAllSensorValues();
        table.pollOn();
        QVERIFY(g.drainRequests().isEmpty());
    }
};

// Supplies main() with the application object that widgets need. The moc file is included after
// the class because Q_OBJECT is used in a source file and not in a header.
QTEST_MAIN(TestSensorViews)
#include "tst_sensorviews.moc"
