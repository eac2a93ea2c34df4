#pragma once

#include "ChannelBarLevel.h"
#include "DmxViewPreferences.h"

#include <QPointer>
#include <QVector>
#include <QWidget>

class ArtNetUniverseItem;
class QCheckBox;
class QComboBox;
class QGraphicsScene;
class QGraphicsView;
class QHBoxLayout;
class QLabel;
class QSpinBox;
class QTimer;
class QVBoxLayout;

// The level view of one received universe: its 512 channel cells laid out in rows, with the
// tool row for the level format, bars or gradients, colour and flicker watching and the row
// layout. It owns its scene and cells, and copies the universe's channel state into them on its
// own refresh timer (or on every packet when "refreshSync" is set).
class UniverseDmxView : public QWidget
{
    Q_OBJECT
public:
    UniverseDmxView(ArtNetUniverseItem* item, QWidget* parent = nullptr,
                    Qt::WindowFlags flags = Qt::WindowFlags());
    ~UniverseDmxView() override;

    // Opens the view of a universe: a new view (titled "<source> :: universe <n>") the first
    // time, which the caller places; when the universe already has one, that one (or the window
    // holding it) is shown again and null is returned.
    static UniverseDmxView* openDmxView(ArtNetUniverseItem* item);

    void layoutChannels();
    // Re-reads "refreshSync" and "refreshFps".
    void applyRefreshPreferences();
    // Stops all refreshing and lets go of the universe; done before the universe is deleted.
    void detach();
    // Starts or stops flicker watching of one channel (1..512).
    void setChannelFlicker(int channel, bool on);

    ArtNetUniverseItem* item() const { return m_item.data(); }
    QGraphicsScene* scene() const { return m_scene; }
    QGraphicsView* graphicsView() const { return m_graphicsView; }
    const QVector<ChannelBarLevel*>& bars() const { return m_bars; }
    QTimer* refreshTimer() const { return m_refreshTimer; }
    int layoutRows() const { return m_layoutRows; }
    bool usesOpenGL() const { return m_usesOpenGL; }

signals:
    void captureStarted();
    void captureStopped();

public slots:
    // Copies the universe's channel state into the cells that changed and repaints those.
    void syncLevels();

private slots:
    void offsetChanged(int value);
    void alignChanged(int value);
    void setViewMode(int mode);
    void setViewColor(int state);
    void setViewGraph(int state);
    void flickerStateChanged(int state);
    void refreshTimedOut();
    void applyColourPreferences();
    void applyShowFunctionPreference();

private:
    void setupOpenGL();

    QHBoxLayout* m_topRow = nullptr;
    QVBoxLayout* m_mainLayout = nullptr;
    QLabel* m_offsetLabel = nullptr;
    QSpinBox* m_offsetBox = nullptr;
    QLabel* m_alignLabel = nullptr;
    QSpinBox* m_alignBox = nullptr;
    QLabel* m_modeLabel = nullptr;
    QComboBox* m_modeBox = nullptr;
    QLabel* m_coloursLabel = nullptr;
    QCheckBox* m_coloursBox = nullptr;
    QLabel* m_barsLabel = nullptr;
    QCheckBox* m_barsBox = nullptr;
    QLabel* m_flickerLabel = nullptr;
    QCheckBox* m_flickerBox = nullptr;
    QGraphicsView* m_graphicsView = nullptr;
    QTimer* m_refreshTimer = nullptr;

    QPointer<ArtNetUniverseItem> m_item;
    QGraphicsScene* m_scene = nullptr;
    QVector<ChannelBarLevel*> m_bars;
    DmxViewPreferences m_preferences;
    ChannelBarLevel::Style m_style;
    int m_layoutRows = 0;
    bool m_usesOpenGL = false;
};
