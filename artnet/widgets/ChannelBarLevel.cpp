/*
 * Draws one channel cell from a private copy of the channel's state. The view passes new state to
 * syncLevel, which stores it and has updateColours derive the level colour and cell fill; paint
 * then only uses these results. Mode setters recompute what depends on them, and updateGeometry
 * lays out the rectangles for the wide and narrow cell. Cells share one Style, which must outlive
 * them and have its fonts, preferences and measured widths filled in before cells are built. Item
 * coordinates start at the cell's bottom left, so y values and several rectangle heights are
 * negative.
 */
#include "ChannelBarLevel.h"

#include "DmxValueTexts.h"
#include "DmxViewPreferences.h"
#include "UniverseDmxView.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsSceneContextMenuEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QTextOption>
#include <cmath>

namespace {
QString trBar(const char* text)
{
    return QCoreApplication::translate("ChannelBarLevel", text);
}
} // namespace

// Needs font9 and valueTexts to be set already, and must run again if either changes. Without
// valueTexts only the channel numbers count towards widestText.
void ChannelBarLevel::Style::measureTexts()
{
    const QFontMetricsF metrics(font9);
    widestText = 0;
    if (valueTexts) {
        for (int mode = 0; mode < 3; ++mode) {
            for (int level = 0; level < 256; ++level) {
                const qreal width = metrics.horizontalAdvance(valueTexts->text(mode, quint8(level)).text());
                // Three modes of 256 levels lie one after another: mode 2, level 255 is entry 767.
                // valueTextRect uses the same formula.
                valueWidths[size_t(mode * 256 + level)] = width;
                widestText = qMax(widestText, width);
            }
        }
    }
    // Channel numbers share the narrow cell's width, so a wide number can decide it too.
    for (int channel = 1; channel <= ArtNetUniverseItem::Channels; ++channel)
        widestText = qMax(widestText, metrics.horizontalAdvance(QString::number(channel)));
    textHeight = metrics.height();
}

ChannelBarLevel::ChannelBarLevel(const Style* style, int channel, UniverseDmxView* view,
                                 QGraphicsItem* parent)
    : QGraphicsItem(parent), m_style(style), m_view(view), m_channel(quint16(channel))
{
    m_channelText.setText(QString::number(channel));
    m_channelText.setTextFormat(Qt::PlainText);
    // Lays the text out now for the font paint will use, so that it need not be done on the first
    // draw.
    m_channelText.prepare(QTransform(), m_style->font9);
    updateGeometry();
    setFunctionText(QString());
    setDeviceId(0);
    updateColours();
}

ChannelBarLevel::~ChannelBarLevel() = default;

// m_bounds has a negative height, while the scene expects a proper rectangle, hence normalized().
QRectF ChannelBarLevel::boundingRect() const
{
    return m_bounds.normalized();
}

// Id 0 means unpatched and leaves the label blank.
void ChannelBarLevel::setDeviceId(int id)
{
    m_deviceId = id;
    m_deviceText.setText(id ? QString::number(id) : QStringLiteral(" "));
    m_deviceText.setTextFormat(Qt::PlainText);
    // The alignment only takes effect within a text width; 35 matches m_deviceRect.
    m_deviceText.setTextWidth(35);
    m_deviceText.setTextOption(QTextOption(Qt::AlignRight));
    m_deviceText.prepare(QTransform(), m_style->font7);
}

void ChannelBarLevel::setFunctionText(const QString& text)
{
    m_functionText.setText(text);
    m_functionText.setTextFormat(Qt::PlainText);
    m_functionText.setTextWidth(55);
    m_functionText.setTextOption(QTextOption(Qt::AlignCenter));
    m_functionText.prepare(QTransform(), m_style->font7);
}

void ChannelBarLevel::setColourMode(bool on)
{
    m_colourMode = on;
    updateColours();
    update();
}

// Geometry comes before colours, because the gradient is built from the frame height.
void ChannelBarLevel::setBarMode(bool on)
{
    m_barMode = on;
    updateGeometry();
    updateColours();
    update();
}

void ChannelBarLevel::setDisplayMode(int mode)
{
    // The mode is an index into valueWidths, so it must stay within 0 to 2.
    m_displayMode = qBound(0, mode, 2);
    updateColours();
    update();
}

// Only passes the request on. m_flicker changes when the view next hands over the channel state
// through syncLevel; without a view nothing happens.
void ChannelBarLevel::setFlicker(bool on)
{
    if (m_view)
        m_view->setChannelFlicker(m_channel, on);
}

void ChannelBarLevel::setShowFunction(bool on)
{
    m_showFunction = on;
    updateGeometry();
}

void ChannelBarLevel::updateGeometry()
{
    // The scene must hear of the change while boundingRect still returns the old area, or its
    // index goes stale and remnants may stay on screen.
    prepareGeometryChange();
    // Tops of the number row, the function row and the bounds, measured upwards from 0. In bar
    // mode the frame runs from -1 to -67 and the bounds reach -68; without bars everything is 16
    // lower.
    const qreal t = m_barMode ? -66 : -50;
    const qreal f = m_barMode ? -52 : -36;
    const qreal b = m_barMode ? -68 : -52;
    m_channelRect = QRectF(3, t, 55, 16);
    m_deviceRect = QRectF(23, t, 35, 16);
    m_functionRect = QRectF(3, f, 55, 16);
    m_valueRect = QRectF(19, -17, m_barWidth, 16);
    m_frameRect = QRectF(1, -1, 58, t);
    m_bounds = QRectF(0, 0, 60, b);
    if (!m_showFunction) {
        // The narrow cell grows where the font needs it, so that "100%" or "255" keep a
        // margin to the frame instead of being cut by the next cell.
        const qreal frameWidth = qMax<qreal>(27, std::ceil(m_style->widestText) + 6);
        // Dropping the function row makes the cell 16 lower. With a widest text of 24.3 the frame
        // becomes 25 + 6 = 31 wide and the bounds 33.
        m_channelRect = QRectF(3, t + 16, frameWidth - 3, 16);
        m_valueRect = QRectF(4, -17, frameWidth - 3, 16);
        m_frameRect = QRectF(1, -1, frameWidth, t + 16);
        m_bounds = QRectF(0, 0, frameWidth + 2, b + 16);
    }
}

// Compares everything the drawing depends on, so unchanged cells cost no colour work. It does not
// schedule a repaint; that is left to the caller when the result is true.
bool ChannelBarLevel::syncLevel(const ArtNetUniverseItem::ChannelLevel& level, bool highlighted)
{
    if (level.value == m_value && level.previousValue == m_previousValue && level.flicker == m_flicker &&
        level.changedSinceCapture == m_changedSinceCapture && level.flickerResult == m_flickerResult &&
        highlighted == m_highlighted)
        return false;
    m_value = level.value;
    m_previousValue = level.previousValue;
    m_flicker = level.flicker;
    m_changedSinceCapture = level.changedSinceCapture;
    m_flickerResult = level.flickerResult;
    m_highlighted = highlighted;
    // Eight levels per pixel: 255 gives a bar of 31, and levels 0 to 7 give none.
    m_barHeight = m_value >> 3;
    updateColours();
    return true;
}

void ChannelBarLevel::updateColours()
{
    const DmxViewPreferences& p = *m_style->preferences;
    const bool changed = m_value != m_previousValue;
    // The colour of the level text or bar when nothing special is to be shown.
    const QColor plain = (m_colourMode && !m_barMode) ? p.channelTextColor : p.channelBarColor;

    // Flicker watching overrides both colour and bar mode, hence the early return.
    if (m_flicker) {
        m_cellBrush = QBrush(m_changedSinceCapture ? p.flickerBackgroundColor : p.viewBackground);
        switch (m_flickerResult) {
        case ArtNetUniverseItem::FlickerOver:
            m_levelColour = p.flickerOverColor;
            break;
        case ArtNetUniverseItem::FlickerBelow:
            m_levelColour = p.flickerBelowColor;
            break;
        case ArtNetUniverseItem::FlickerEqual:
            m_levelColour = p.flickerEqualColor;
            break;
        default:
            // No change since the capture: the level keeps the colour it had.
            break;
        }
        return;
    }

    if (m_barMode) {
        m_cellBrush = QBrush(p.viewBackground);
    } else {
        // A band of the bar colour at the level's height over a fill as opaque as the level.
        const qreal level = m_value / 255.0;
        // The fill's alpha is the level itself: invisible at 0, solid at 255.
        QColor faded = p.channelBarColor;
        faded.setAlpha(m_value);
        // The frame height is negative, so position 0 is the bottom edge and the band rises with
        // the level.
        QLinearGradient gradient(0, 0, 0, m_frameRect.height());
        gradient.setColorAt(0, faded);
        gradient.setColorAt(qMax(0.0, level - 0.04), faded);
        // For level 128 (0.502) the solid band spans 0.482 to 0.522 and has faded out by 0.462 and
        // 0.542. At level 0 the lower stops all fall on 0, where the last colour set wins, so the
        // band sits on the bottom edge.
        gradient.setColorAt(qMax(0.0, level - 0.02), p.channelBarColor);
        gradient.setColorAt(qMin(1.0, level + 0.02), p.channelBarColor);
        // Near full level the upper stop is clamped to 1. A faded stop there would replace the
        // band's own end, so at 255 the solid colour runs to the top.
        if (qMin(1.0, level + 0.04) != 1.0) {
            gradient.setColorAt(qMin(1.0, level + 0.04), faded);
            gradient.setColorAt(1, faded);
        }
        m_cellBrush = QBrush(gradient);
    }
    m_levelColour = plain;
    if (m_colourMode && changed)
        m_levelColour = p.channelModeColor;
}

QString ChannelBarLevel::valueText() const
{
    return m_style->valueTexts->text(m_displayMode, m_value).text();
}

// Relies on the widths from measureTexts. In the wide cell the text starts at 19 and must end by
// 57: a text 42 wide moves left to 15, one 20 wide stays at 19. The left margin wins if both
// cannot be kept.
QRectF ChannelBarLevel::valueTextRect() const
{
    const qreal width = m_style->valueWidths[size_t(m_displayMode * 256 + m_value)];
    // Drawn from the level position, but never past the frame's right side.
    const qreal right = m_frameRect.normalized().right() - 2;
    const qreal x = qMax(m_frameRect.normalized().left() + 2, qMin(m_valueRect.left(), right - width));
    return QRectF(x, m_valueRect.top(), width, m_style->textHeight);
}

QColor ChannelBarLevel::frameColour() const
{
    const DmxViewPreferences& p = *m_style->preferences;
    if (m_deviceId == 0)
        return p.unpatchedChannelColor;
    // Odd and even ids get different colours, so devices with consecutive ids can be told apart.
    const QColor colour = (m_deviceId % 2) ? p.channelTextColor : p.alternateChannelColor;
    // Patched cells of devices not selected elsewhere step back.
    return m_highlighted ? colour : colour.darker(180);
}

void ChannelBarLevel::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const DmxViewPreferences& p = *m_style->preferences;
    painter->save();
    painter->setFont(m_style->font9);
    painter->setPen(frameColour());
    painter->setBrush(m_cellBrush);
    painter->drawRect(m_frameRect);

    if (m_barMode) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(m_levelColour));
        // The negative height makes the bar grow upwards from -3, so a full bar ends at -34. Texts
        // are drawn afterwards and stay on top of it.
        painter->drawRect(QRectF(m_showFunction ? 18 : 3, -3, m_barWidth, -m_barHeight));
    }

    painter->setPen(p.channelTextColor);
    painter->drawStaticText(m_channelRect.topLeft(), m_channelText);
    // In bar mode the bar already carries the level colour, so the text keeps the plain one.
    if (!m_barMode && (m_colourMode || m_flicker))
        painter->setPen(m_levelColour);
    painter->drawStaticText(valueTextRect().topLeft(), m_style->valueTexts->text(m_displayMode, m_value));

    if (m_showFunction) {
        painter->setPen(p.channelTextColor);
        painter->setFont(m_style->font7);
        painter->drawStaticText(m_deviceRect.topLeft(), m_deviceText);
        painter->drawStaticText(m_functionRect.topLeft(), m_functionText);
    }
    painter->restore();
}

void ChannelBarLevel::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    QMenu menu;
    QAction* decimal = menu.addAction(trBar("Decimal"));
    QAction* hexadecimal = menu.addAction(trBar("Hexadecimal"));
    QAction* percent = menu.addAction(trBar("Percent"));
    menu.addSeparator();
    QAction* flicker = menu.addAction(trBar("Flicker ") + (m_flicker ? trBar("Off") : trBar("On")));
    // exec returns null when the menu is dismissed, which matches no action and changes nothing.
    // The display mode applies to this cell alone.
    QAction* chosen = menu.exec(event->screenPos());
    if (chosen == decimal)
        setDisplayMode(DmxValueTexts::Decimal);
    else if (chosen == hexadecimal)
        setDisplayMode(DmxValueTexts::Hexadecimal);
    else if (chosen == percent)
        setDisplayMode(DmxValueTexts::Percent);
    else if (chosen == flicker)
        setFlicker(!m_flicker);
}
