#pragma once

#include "ArtNetUniverseItem.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QRectF>
#include <QStaticText>
#include <array>

class DmxValueTexts;
class UniverseDmxView;
struct DmxViewPreferences;

// One channel cell of a level view: frame, channel number, level text, level bar or gradient,
// patch labels, and the colours of colour and flicker watching. It paints the channel state that
// the view copies from the universe on its refresh, never straight from a packet.
class ChannelBarLevel : public QGraphicsItem
{
public:
    // What every cell of a view shares: colours, level texts and fonts.
    struct Style
    {
        const DmxViewPreferences* preferences = nullptr;
        const DmxValueTexts* valueTexts = nullptr;
        QFont font9;
        QFont font7;
        // Widths of the level texts in font9 (index as in DmxValueTexts) and the widest
        // level or channel text; measured once per view (see measureTexts).
        std::array<qreal, 3 * 256> valueWidths{};
        qreal widestText = 0;
        qreal textHeight = 16;
        void measureTexts();
    };

    ChannelBarLevel(const Style* style, int channel, UniverseDmxView* view = nullptr,
                    QGraphicsItem* parent = nullptr);
    ~ChannelBarLevel() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget = nullptr) override;

    void setDeviceId(int id);
    void setFunctionText(const QString& text);
    void setColourMode(bool on);
    void setBarMode(bool on);
    void setDisplayMode(int mode);
    // Asks the universe to start or stop flicker watching of this channel.
    void setFlicker(bool on);
    void setShowFunction(bool on);
    // Level colour and cell fill from the current state and the view's colours.
    void updateColours();
    void updateGeometry();
    quint16 channel() const { return m_channel; }

    // Takes the channel's state; true when the cell now looks different.
    bool syncLevel(const ArtNetUniverseItem::ChannelLevel& level, bool highlighted);

    quint8 value() const { return m_value; }
    int barHeight() const { return m_barHeight; }
    int displayMode() const { return m_displayMode; }
    bool barMode() const { return m_barMode; }
    bool colourMode() const { return m_colourMode; }
    bool flicker() const { return m_flicker; }
    bool showFunction() const { return m_showFunction; }
    int deviceId() const { return m_deviceId; }
    bool highlighted() const { return m_highlighted; }
    const QColor& levelColour() const { return m_levelColour; }
    const QBrush& cellBrush() const { return m_cellBrush; }
    const QRectF& frameRect() const { return m_frameRect; }
    // The level text as drawn (for checks and accessibility).
    QString valueText() const;
    // Where the level text is drawn, in item coordinates: inside the frame in every mode.
    QRectF valueTextRect() const;
    // The frame colour as drawn.
    QColor frameColour() const;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    const Style* m_style;
    UniverseDmxView* m_view;
    quint16 m_channel;
    QStaticText m_channelText;
    QStaticText m_functionText;
    QStaticText m_deviceText;
    int m_deviceId = 0;
    quint8 m_value = 0;
    quint8 m_previousValue = 0;
    quint8 m_flickerResult = ArtNetUniverseItem::FlickerUnchanged;
    int m_barWidth = 24;
    int m_barHeight = 0;
    QRectF m_channelRect;
    QRectF m_functionRect;
    QRectF m_deviceRect;
    QRectF m_valueRect;
    QRectF m_frameRect;
    QRectF m_bounds;
    int m_displayMode = 0;
    bool m_colourMode = false;
    bool m_barMode = true;
    bool m_changedSinceCapture = false;
    QColor m_levelColour{255, 165, 0};
    QBrush m_cellBrush{QColor(102, 102, 102)};
    bool m_flicker = false;
    bool m_showFunction = true;
    bool m_highlighted = false;
};
