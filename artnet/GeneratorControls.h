#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>

// One DMX test-pattern generator: its settings, the 512-slot pattern of its
// function and the frame it sends to a range of universes on each tick of
// its rate timer. Lives on the generators' worker thread; the GUI thread
// drives it through the setters, which take the same lock as frame building.
class GeneratorControls : public QObject
{
    Q_OBJECT
public:
    enum Function
    {
        Ramp = 0,
        Alternate = 1,
        Step = 2,
        Sine = 3,
        Control = 4,
        OnOff = 5,
    };
    enum Protocol
    {
        ArtNet = 0,
        SAcn = 1,
    };
    // Highest universe a generator may address: the Art-Net port-address has 15 bits.
    static constexpr quint32 MaxUniverse = 32767;
    static constexpr int Slots = 512;

    explicit GeneratorControls(QObject* parent = nullptr);
    ~GeneratorControls() override;

    QString name() const;
    void setName(const QString& name);
    quint32 firstUniverse() const;
    quint32 lastUniverse() const;
    // Universes are clamped to 0..MaxUniverse.
    void setFirstUniverse(quint32 universe);
    void setLastUniverse(quint32 universe);
    // Sets both ends at once, so no frame sees one end changed without the other.
    void setUniverseRange(quint32 first, quint32 last);
    qint32 protocol() const;
    void setProtocol(qint32 protocol);
    quint8 priority() const;
    void setPriority(quint8 priority);
    bool isEnabled() const;
    void setEnabled(bool enabled);
    qint32 function() const;
    void setFunction(qint32 function);
    qint32 fps() const;
    void setFps(qint32 fps);
    bool isSync() const;
    void setSync(bool sync);

    // Replaces length bytes of the pattern from position on.
    void setLevels(const QByteArray& levels, int position, int length);
    QByteArray pattern() const;
    QByteArray lastFrame() const;
    quint16 phase() const;

    // The control panel's levels while its panel does not exist.
    QByteArray panelLevels() const;
    void setPanelLevels(const QByteArray& levels);
    // Whether the control panel ever set its levels.
    bool hasPanelLevels() const;
    // The control-panel window; owned by the GUI side, which deletes it
    // before the generator goes.
    QObject* panelWindow() const { return m_panelWindow; }
    void setPanelWindow(QObject* window) { m_panelWindow = window; }

    // Follows the given rate timer (null: none); frames are built on the timer's thread.
    void attachTimer(QTimer* timer);
    QTimer* timer() const { return m_timer; }

    // Stops the generator for good: waits for a frame being built and lets no
    // further frame out. Called before the generator is released.
    void stop();

public slots:
    void frameTimeOut();

    // Paced output: once a frame is handed on, the next one is built only
    // after frameDelivered(), so frames never pile up behind a busy receiver
    // (they are skipped instead). Off until the owner connects a receiver
    // that acknowledges.
    void setPacedOutput(bool paced);
    void frameDelivered() { m_framePending.store(false); }

signals:
    void sendArtDmxPackets(quint32 first, quint32 last, const QByteArray& levels);
    void sendSAcnPackets(quint32 first, quint32 last, quint8 priority, const QByteArray& levels);
    void sendArtSync();

private:
    void buildPattern();

    // Guards every field below that the worker thread reads.
    mutable QMutex m_lock;
    // Held while a frame is built and emitted, so stop() can wait for it.
    QMutex m_frameLock;

    QString m_name;
    quint32 m_firstUniverse = 0;
    quint32 m_lastUniverse = 0;
    qint32 m_protocol = ArtNet;
    quint8 m_priority = 100;
    bool m_enabled = false;
    qint32 m_function = Ramp;
    qint32 m_fps = 1;
    QPointer<QTimer> m_timer;
    QByteArray m_pattern;
    // Made with the first frame: a project of thousands of generators, most of them idle, keeps
    // no frame for each.
    QByteArray m_frame;
    quint16 m_phase = 0;
    bool m_sync = false;
    bool m_stopped = false;
    std::atomic<bool> m_paced{false};
    std::atomic<bool> m_framePending{false};
    // Null (all zero) until the control panel sets them.
    QByteArray m_panelLevels;
    QPointer<QObject> m_panelWindow;
};
