/*
 * Paints a sensor's gauge from limits copied once at construction and values read afresh at each
 * paint. scale() picks the ends of the bar, and drawsScale() decides for both markTexts() and
 * paintEvent() whether there is anything to measure against. markTexts() works out where the
 * numbers go and paintEvent() draws them there. The two compute pixel positions separately, so the
 * 40 pixels taken off the width and the bar's left edge at 6 must stay the same in both.
 */
#include "RdmSensorWidget.h"

#include "RdmContainer.h"
#include "RdmSensor.h"
#include "RdmSensorDefinition.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace {
// The bit of a sensor definition's recorded value support that says the device keeps the lowest
// and highest values it saw (E1.20 SENSOR_DEFINITION).
const quint8 RecordsLowestHighest = 0x02;
} // namespace

// The demonstration flag is kept apart from the guarded pointer: when a real sensor is deleted the
// pointer turns null, but the gauge must not change into the demonstration. Without a definition
// the four limits are 0, so no scale is drawn.
RdmSensorWidget::RdmSensorWidget(RdmSensor* sensor, QWidget* parent, RdmContainer* catalogue)
    : QWidget(parent), m_sensor(sensor), m_demonstration(sensor == nullptr)
{
    const RdmSensorDefinition* definition = sensor ? sensor->definition() : nullptr;
    if (m_demonstration) {
        m_title = tr("test sensor (Kilo degree celcius)");
        m_rangeMin = -80;
        m_rangeMax = 120;
        m_normalMin = -10;
        m_normalMax = 80;
    } else {
        m_rangeMin = definition ? definition->rangeMin() : 0;
        m_rangeMax = definition ? definition->rangeMax() : 0;
        m_normalMin = definition ? definition->normalMin() : 0;
        m_normalMax = definition ? definition->normalMax() : 0;
        const QString prefix = definition && catalogue && definition->prefix() != 0
                                   ? catalogue->prefixText(definition->prefix())
                                   : QString();
        const QString unit = definition && catalogue ? catalogue->unitText(definition->unit()) : QString();
        m_title = (definition ? definition->description() : QString()) + QStringLiteral(" (") + prefix +
                  QLatin1Char(' ') + unit + QLatin1Char(')');
        // update() only schedules a paint, so several updates in quick succession can share one.
        // The empty qOverload picks the variant without arguments.
        connect(sensor, &RdmSensor::sensorUpdated, this, qOverload<>(&QWidget::update));
        connect(sensor, &RdmSensor::sensorUpdated, this, &RdmSensorWidget::updateToolTip);
        updateToolTip();
    }
}

// Called once by the constructor, so the tip exists before the first update, then on each
// sensorUpdated.
void RdmSensorWidget::updateToolTip()
{
    if (!m_sensor)
        return;
    const QDateTime read = m_sensor->readAt();
    // The two-argument arg() fills both places in one pass, so a "%2" inside the title is left
    // alone.
    setToolTip(read.isValid()
                   ? tr("%1: read at %2").arg(m_title, QLocale().toString(read, QLocale::ShortFormat))
                   : tr("%1: not read yet").arg(m_title));
}

// The bar's outline ends at 51 and the lowest and highest triangles at 59, so 70 leaves room for
// the marks below.
QSize RdmSensorWidget::minimumSizeHint() const
{
    return QSize(400, 70);
}

// Each end is judged on its own: range -32768 to 100 with normal 0 to 40 gives 0 to 100, and range
// 0 to 50 with normal -10 to 60 gives -10 to 60.
QPair<int, int> RdmSensorWidget::scale(int rangeMin, int rangeMax, int normalMin, int normalMax)
{
    const int lo = rangeMin == -32768 || rangeMin > normalMin ? normalMin : rangeMin;
    const int hi = rangeMax == 32767 || rangeMax < normalMax ? normalMax : rangeMax;
    return {lo, hi};
}

// For the scale -80 to 120 with normal -10 to 80, low is 70/200 = 0.35 and high 160/200 = 0.8. The
// stops are then blue at 0 and 0.3255, green at 0.35 and 0.8, red at 0.814 and 1.
QGradientStops RdmSensorWidget::gradientStops(int lo, int hi, int normalMin, int normalMax)
{
    QGradientStops stops;
    // Keeps p() below from dividing by zero.
    if (hi <= lo)
        return stops;
    const auto p = [lo, hi](int v) { return std::clamp(double(v - lo) / double(hi - lo), 0.0, 1.0); };
    const double low = p(normalMin);
    // A normal maximum below the minimum shrinks the green to a single point instead of reversing
    // the stops.
    const double high = std::max(low, p(normalMax));
    const auto add = [&stops](double at, const QColor& colour) {
        // Stops stay ascending: one at an earlier position moves up to the last one.
        if (!stops.isEmpty())
            at = std::max(at, stops.last().first);
        stops.append({at, colour});
    };
    // A normal minimum at or below the scale's start is clamped to exactly 0, so the blue zone is
    // left out; the red zone goes the same way when high is 1.
    if (low != 0) {
        add(0, QColor(57, 109, 208));
        add(low * 0.93, QColor(77, 129, 228));
    }
    add(low, Qt::green);
    add(high, Qt::green);
    if (high != 1) {
        add(high + 0.07 * (1 - high), QColor(215, 66, 66));
        add(1, QColor(195, 46, 46));
    }
    return stops;
}

// Returns false and leaves the values untouched once the sensor is gone. Lowest and highest are
// filled in regardless, but count only when recorded is set.
bool RdmSensorWidget::currentValues(Values& values) const
{
    if (m_demonstration) {
        values = {30, 10, 60, false};
        return true;
    }
    if (!m_sensor)
        return false;
    const RdmSensorDefinition* definition = m_sensor->definition();
    values = {m_sensor->value(), m_sensor->minValue(), m_sensor->maxValue(),
              definition && (definition->recordedValueSupport() & RecordsLowestHighest)};
    return true;
}

bool RdmSensorWidget::drawsScale() const
{
    const QPair<int, int> ends = scale(m_rangeMin, m_rangeMax, m_normalMin, m_normalMax);
    return ends.second > ends.first && (m_demonstration || m_sensor);
}

RdmSensorWidget::MarkTexts RdmSensorWidget::markTexts() const
{
    MarkTexts marks;
    Values values{};
    if (!drawsScale() || !currentValues(values))
        return marks;
    const QPair<int, int> ends = scale(m_rangeMin, m_rangeMax, m_normalMin, m_normalMax);
    const int W = width() - 40;
    const int H = BarHeight;
    // In a widget 400 wide, W is 360: on the scale -80 to 120 the value 30 lies at 110/200 * 360 +
    // 6 = 204.
    const auto x = [&](int v) {
        return int(double(v - ends.first) / double(ends.second - ends.first) * W) + 6;
    };
    const QFontMetrics metrics = fontMetrics();
    const int gap = 4;
    // A text of its own width, its baseline at y, pushed inside the widget.
    const auto place = [&](const QString& text, int left, int baseline) {
        const int w = metrics.horizontalAdvance(text);
        // For a text wider than the widget the outer max wins, so it starts at 0.
        left = std::max(0, std::min(left, width() - w));
        return QRect(left, baseline - metrics.ascent(), w, metrics.height());
    };
    marks.value = QString::number(values.value);
    marks.normalMin = QString::number(m_normalMin);
    marks.normalMax = QString::number(m_normalMax);
    // The value under the end of its marker's line; the limits over the bar, inside the top edge.
    const int valueTop = std::min(H + 18, std::max(height(), 70) - metrics.height());
    // place() takes the ascent off again, so the text's top is valueTop: with a font 16 high in a
    // widget 70 high, min(56, 54) = 54.
    marks.valueRect = place(marks.value, x(values.value), valueTop + metrics.ascent());
    // A baseline no smaller than the ascent keeps the top of a large font from being cut off.
    const int top = std::max(11, metrics.ascent());
    // The minimum ends at its tick, the maximum starts at its: close limits stay apart.
    marks.normalMinRect =
        place(marks.normalMin, x(m_normalMin) - gap - metrics.horizontalAdvance(marks.normalMin), top);
    marks.normalMaxRect = place(marks.normalMax, x(m_normalMax) + gap, top);
    // Ticks in order leave at least 8 pixels between the texts, so this happens only when place()
    // pushed one in from an edge or the limits are reversed. right() is the last pixel inside: a
    // minimum ending at 119 puts the maximum at 124.
    if (marks.normalMaxRect.left() < marks.normalMinRect.right() + 1 + gap) {
        marks.normalMaxRect.moveLeft(marks.normalMinRect.right() + 1 + gap);
        if (marks.normalMaxRect.right() >= width()) {
            // No room on the right: both move left together.
            const int shift = marks.normalMaxRect.right() - width() + 1;
            marks.normalMaxRect.translate(-shift, 0);
            marks.normalMinRect.translate(-shift, 0);
        }
    }
    return marks;
}

// Later drawing covers earlier: bar, marker lines, numbers on their plates, triangles, and the
// title last.
void RdmSensorWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.save();
    const int W = width() - 40;
    const int H = BarHeight;
    const QColor background = palette().color(backgroundRole());
    const QColor frame(255 - background.red(), 255 - background.green(), 255 - background.blue(), 170);

    const QPair<int, int> ends = scale(m_rangeMin, m_rangeMax, m_normalMin, m_normalMax);
    const int lo = ends.first;
    const int hi = ends.second;
    Values values{};
    const bool scaled = drawsScale() && currentValues(values);
    // Called only when scaled is true, which guarantees hi > lo and so a divisor above zero.
    const auto p = [lo, hi](int v) { return double(v - lo) / double(hi - lo); };
    const QRect bar(6, 13, W, H);
    QPen outline(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(outline);
    if (scaled) {
        QLinearGradient gradient(bar.topLeft(), bar.topRight());
        gradient.setStops(gradientStops(lo, hi, m_normalMin, m_normalMax));
        painter.setBrush(gradient);
    } else {
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawRect(bar);

    if (scaled) {
        const auto x = [&](int v) { return int(p(v) * W); };
        painter.setPen(QPen(frame, 1));
        painter.setBrush(Qt::NoBrush);
        // The frame is 10 wide and starts at x + 1, which centres it on the line at x + 6.
        painter.drawRect(x(values.value) + 1, 8, 10, H + 10);
        painter.setPen(QPen(frame, 3));
        const int xv = x(values.value) + 6;
        painter.drawLine(xv, 9, xv, H + 17);
        for (int limit : {m_normalMin, m_normalMax}) {
            const int xl = x(limit) + 6;
            // The limit ticks stay inside the bar, while the value's line sticks out above and
            // below it, which tells them apart.
            painter.drawLine(xl, 14, xl, H + 11);
        }
        // The numbers in the text colour of the widget's background: readable by day and night.
        // Each on the background's colour, so that no marker line runs through it.
        const MarkTexts marks = markTexts();
        painter.setPen(palette().color(foregroundRole()));
        const QColor plate = palette().color(backgroundRole());
        for (const auto& [text, rect] :
             {qMakePair(marks.value, marks.valueRect), qMakePair(marks.normalMin, marks.normalMinRect),
              qMakePair(marks.normalMax, marks.normalMaxRect)}) {
            // Digits have no descent: the plate ends at the baseline, clear of the bar.
            painter.fillRect(QRect(rect.left() - 2, rect.top(), rect.width() + 4, fontMetrics().ascent()), plate);
            painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        if (values.recorded) {
            const QColor shade(0, 0, 0, 120);
            painter.setPen(shade);
            painter.setBrush(shade);
            // Both triangles have their upright edge at the value, the lowest spreading left and
            // the highest right, so equal values still show as two halves.
            const int xl = x(values.lowest) + 6;
            painter.drawPolygon(QPolygon({QPoint(xl, H + 13), QPoint(xl, H + 21), QPoint(xl - 8, H + 21)}));
            const int xh = x(values.highest) + 6;
            painter.drawPolygon(QPolygon({QPoint(xh, H + 13), QPoint(xh, H + 21), QPoint(xh + 8, H + 21)}));
        }
    }
    if (scaled) {
        // White on a dark plate over the bar: readable on the green, blue and red alike.
        const QFontMetrics metrics = fontMetrics();
        // The plate reaches 4 pixels beyond the title on either side, as the text starts at 12 and
        // the plate at 8.
        const QRect plate(8, H / 2 + 13 - metrics.ascent() - 2, metrics.horizontalAdvance(m_title) + 8,
                          metrics.height() + 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 170));
        painter.drawRoundedRect(plate, 3, 3);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(Qt::white);
    } else {
        // No bar behind it: the title takes the colour of text on the widget's background.
        painter.setPen(palette().color(foregroundRole()));
    }
    // Drawn with or without a scale, so a gauge whose sensor is gone still shows its title.
    painter.drawText(12, H / 2 + 13, m_title);
    painter.restore();
}
