#pragma once

#include "ArtDmx.h"

#include <QBitArray>
#include <QDomElement>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <array>
#include <memory>

class DmxValueTexts;
class QDomDocument;

// One received universe of one source: the last ArtDmx, the packet counter, the frame-rate
// measurement, the idle ticks of the health check and, once a level view has been opened, the
// per-channel level state (levels, change and flicker tracking) that the view draws from.
class ArtNetUniverseItem : public QObject
{
    Q_OBJECT
public:
    static constexpr int Channels = 512;

    // What flicker watching found for a channel since its level was captured.
    enum FlickerResult : quint8
    {
        FlickerUnchanged = 0,
        FlickerOver,
        FlickerBelow,
        FlickerEqual
    };

    // The state of one channel, kept current from the first opening of a view on.
    struct ChannelLevel
    {
        quint8 value = 0;
        quint8 previousValue = 0;
        quint8 captureValue = 0;
        quint8 flickerResult = FlickerUnchanged;
        bool flicker = false;
        bool changedSinceCapture = false;
    };

    // Says that a packet handed on has passed isAcceptable(): the receive path checks every
    // datagram once, where it arrives, and the list and item take its word for it.
    struct Accepted
    {
        explicit Accepted() = default;
    };

    ArtNetUniverseItem(const DmxValueTexts* valueTexts, const ArtDmx& first, const QHostAddress& source);
    ArtNetUniverseItem(const DmxValueTexts* valueTexts, const ArtDmx& first, const QHostAddress& source,
                       Accepted);
    ~ArtNetUniverseItem() override;

    // Milliseconds on a monotonic clock, for the frame-rate windows of every item; tests set
    // their own (null restores the real one).
    using Clock = qint64 (*)();
    static void setClock(Clock clock);

    // True for a record that may be accounted to a universe: Art-Net identifier, OpDmx and a
    // Length of 1..512. Anything else is malformed and is not accounted at all.
    static bool isAcceptable(const ArtDmx& packet);

    // Accounts one received packet; returns false (and changes nothing) for a malformed one.
    bool updateDmx(const ArtDmx& packet);
    // Accounts a packet that isAcceptable() has passed.
    void updateDmx(const ArtDmx& packet, Accepted);

    // The frame rate, recomputed at most once per 1000 ms by whoever asks first.
    double frameRate();
    double previousFrameRate() const { return m_previousRate; }
    void settleFrameRate();
    // The rate as last computed, without starting a new computation (for displays).
    double lastFrameRate() const { return m_rate; }

    quint16 universe() const;
    unsigned channelCount() const;
    int packetCount() const { return m_packetCount; }
    void resetPacketCount() { m_packetCount = 0; }
    const QHostAddress& sourceAddress() const { return m_sourceAddress; }
    int idleTicks() const { return m_idleTicks; }
    void addIdleTicks(int n) { m_idleTicks = (m_idleTicks + n) & 0xffff; }
    const ArtDmx& lastPacket() const { return m_lastPacket; }
    const DmxValueTexts* valueTexts() const { return m_valueTexts; }
    bool refreshSync() const { return m_refreshSync; }

    // Preference readers, run when the settings change; the view (if any) re-reads its part.
    void applyColours();
    void applyShowFunction();
    void applyRefreshSync();
    // Marks the channels patched to one of the ids (ids of the device schedule selection).
    void highlightDevices(const QList<int>& ids);

    // The level view of this item, or null; guarded, so a deleted view reads as null.
    QObject* view() const { return m_view.data(); }
    // Attaches a view: from now on every packet updates the channel levels.
    void setView(QObject* view);
    bool tracksLevels() const { return bool(m_levels); }
    // Channel state (index 0..511); only meaningful while tracksLevels().
    const ChannelLevel& channelLevel(int index) const { return (*m_levels)[size_t(index)]; }
    // Grows whenever channel state, flicker or highlighting changed; a view compares it.
    quint32 levelSerial() const { return m_levelSerial; }
    // The channels (bit i = index i) whose state changed since the last call; clears the set.
    using ChannelSet = std::array<quint64, Channels / 64>;
    ChannelSet takeChangedChannels();
    // Switches flicker watching of one channel (0..511) on or off.
    void setChannelFlicker(int index, bool on);

    // Patch labels, read once from the show at construction.
    int deviceId(int index) const;
    QString functionText(int index) const;
    bool isHighlighted(int index) const { return m_highlighted.testBit(index); }

    QDomElement toXml(QDomDocument& document);

public slots:
    void handleCaptureStarted();
    void handleCaptureStopped();

signals:
    // Emitted per packet only while refreshSync is set and a view is attached.
    void levelsUpdated();
    void coloursChanged();
    void showFunctionChanged();
    void refreshPreferencesChanged();

private:
    // What both constructors share before the first packet is accounted.
    ArtNetUniverseItem(const DmxValueTexts* valueTexts, const QHostAddress& source);
    void readPatchLabels();
    void applyLevels(const ArtDmx& packet);
    void markAllChanged();

    ArtDmx m_lastPacket;
    int m_framesInWindow = 0;
    double m_rate = 1.0;
    double m_previousRate = 1.0;
    int m_idleTicks = 0;
    qint64 m_windowStart = 0;
    QHostAddress m_sourceAddress;
    QPointer<QObject> m_view;
    int m_packetCount = 0;
    const DmxValueTexts* m_valueTexts;
    bool m_refreshSync = false;
    std::unique_ptr<std::array<ChannelLevel, Channels>> m_levels;
    quint32 m_levelSerial = 0;
    ChannelSet m_changed{};
    QVector<int> m_deviceIds; // empty when nothing is patched in this universe
    QVector<QString> m_functionTexts;
    QBitArray m_highlighted;
};
