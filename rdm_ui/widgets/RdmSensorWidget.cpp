#include "RdmSensorWidget.h"

#include "RdmContainer.h"
#include "RdmSensor.h"
#include "RdmSensorDefinition.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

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
        connect(sensor, &RdmSensor::sensorUpdated, this, qOverload<>(&QWidget::update));
    }
}

QSize RdmSensorWidget::minimumSizeHint() const
{
    return QSize(400, 70);
}

QPair<int, int> RdmSensorWidget::scale(int rangeMin, int rangeMax, int normalMin, int normalMax)
{
    const int lo = rangeMin == -32768 || rangeMin > normalMin ? normalMin : rangeMin;
    const int hi = rangeMax == 32767 || rangeMax < normalMax ? normalMax : rangeMax;
    return {lo, hi};
}

QGradientStops RdmSensorWidget::gradientStops(int lo, int hi, int normalMin, int normalMax)
{
    QGradientStops stops;
    if (hi <= lo)
        return stops;
    const auto p = [lo, hi](int v) { return std::clamp(double(v - lo) / double(hi - lo), 0.0, 1.0); };
    const double low = p(normalMin);
    const double high = std::max(low, p(normalMax));
    const auto add = [&stops](double at, const QColor& colour) {
        // Stops stay ascending: one at an earlier position moves up to the last one.
        if (!stops.isEmpty())
            at = std::max(at, stops.last().first);
        stops.append({at, colour});
    };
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
              definition && (definition->recordedValueSupport() & 0x02)};
    return true;
}

bool RdmSensorWidget::drawsScale() const
{
    const QPair<int, int> ends = scale(m_rangeMin, m_rangeMax, m_normalMin, m_normalMax);
    return ends.second > ends.first && (m_demonstration || m_sensor);
}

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
        painter.drawRect(x(values.value) + 1, 8, 10, H + 10);
        painter.setPen(QPen(frame, 3));
        const int xv = x(values.value) + 6;
        painter.drawLine(xv, 9, xv, H + 17);
        painter.drawText(xv, H + 31, QString::number(values.value));
        for (int limit : {m_normalMin, m_normalMax}) {
            const int xl = x(limit) + 6;
            painter.drawLine(xl, 14, xl, H + 11);
            painter.drawText(xl, 11, QString::number(limit));
        }
        if (values.recorded) {
            const QColor shade(0, 0, 0, 120);
            painter.setPen(shade);
            painter.setBrush(shade);
            const int xl = x(values.lowest) + 6;
            painter.drawPolygon(QPolygon({QPoint(xl, H + 13), QPoint(xl, H + 21), QPoint(xl - 8, H + 21)}));
            const int xh = x(values.highest) + 6;
            painter.drawPolygon(QPolygon({QPoint(xh, H + 13), QPoint(xh, H + 21), QPoint(xh + 8, H + 21)}));
        }
    }
    if (scaled) {
        // White over the bar, with a shadow all round so that it stands out from the bright green.
        painter.setPen(QColor(0, 0, 0, 120));
        painter.drawText(13, H / 2 + 14, m_title);
        painter.setPen(QColor(0, 0, 0, 90));
        for (const QPoint& offset : {QPoint(-1, -1), QPoint(1, -1), QPoint(-1, 1)})
            painter.drawText(QPoint(12, H / 2 + 13) + offset, m_title);
        painter.setPen(Qt::white);
    } else {
        // No bar behind it: the title takes the colour of text on the widget's background.
        painter.setPen(palette().color(foregroundRole()));
    }
    painter.drawText(12, H / 2 + 13, m_title);
    painter.restore();
}
