#pragma once

#include <QGradientStops>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class RdmContainer;
class RdmSensor;

// One RDM sensor as a horizontal gauge: its range as a colour bar with the normal range in green,
// the present value, the normal limits and, where recorded, the lowest and highest values.
class RdmSensorWidget : public QWidget
{
    Q_OBJECT
public:
    // Without a sensor the gauge shows a demonstration sensor. The catalogue names unit and prefix.
    explicit RdmSensorWidget(RdmSensor* sensor, QWidget* parent = nullptr, RdmContainer* catalogue = nullptr);

    QSize minimumSizeHint() const override;
    QString title() const { return m_title; }

    // The ends of the scale: the range, narrowed to the normal range where the range is undefined
    // (-32768 or 32767) or lies inside it.
    static QPair<int, int> scale(int rangeMin, int rangeMax, int normalMin, int normalMax);
    // The bar's gradient for a scale: stops within [0, 1], ascending; empty when hi <= lo.
    static QGradientStops gradientStops(int lo, int hi, int normalMin, int normalMax);
    // Whether the bar and the marks are drawn (a scale to draw exists and the sensor is there).
    bool drawsScale() const;

    // Where the numbers are drawn, each kept whole inside the widget: the present value under the
    // bar, the normal minimum and maximum over it, never over each other. Empty without a scale.
    struct MarkTexts
    {
        QString value, normalMin, normalMax;
        QRect valueRect, normalMinRect, normalMaxRect;
    };
    MarkTexts markTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Values
    {
        int value;
        int lowest;
        int highest;
        bool recorded;
    };
    bool currentValues(Values& values) const;
    void updateToolTip();

    QPointer<RdmSensor> m_sensor;
    bool m_demonstration;
    QString m_title;
    int m_rangeMin;
    int m_rangeMax;
    int m_normalMin;
    int m_normalMax;
    static const int BarHeight = 38;
};
