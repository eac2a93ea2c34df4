#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

class RdmDevice;
class RideRororUpgradeSender;

// One firmware upgrade of the maker's RDM splitters: loads and checks the image file, sends it
// block by block to one splitter or to all of them through the sender, follows their
// acknowledgements through the phases and their time-outs, and reports each step.
class RideRororUpgrade : public QObject
{
    Q_OBJECT
public:
    enum Phase
    {
        StartProcedure = 0,
        Data,
        Checksum,
        Apply,
        Finished,
        Reset,
        DeviceInfo
    };

    // The list is the caller's and outlives the upgrade; devices of other manufacturers leave it
    // at reset(). The sender is the caller's too; without one nothing is ever started.
    RideRororUpgrade(QList<RdmDevice*>* devices, RideRororUpgradeSender* sender, QObject* parent = nullptr);
    ~RideRororUpgrade() override;

    // The waits of a run, in milliseconds (tests shorten them): the upgrade time-out of a phase,
    // the ACK time-out of a request to all devices, and the pauses before the reset and before
    // the device information.
    void setTimings(int upgradeMs, int ackMs, int finishedMs, int rebootMs);
    // A run from a given file, as the production tests make: a file that does not load is
    // reported, not only logged.
    void setAutomatic(bool automatic) { m_automatic = automatic; }
    bool isAutomatic() const { return m_automatic; }
    // Whether the devices that completed a run get FACTORY_DEFAULTS before their device
    // information; read when the reset step comes.
    void setResetAfterUpgrade(bool reset) { m_resetAfterUpgrade = reset; }

    // Back to the first phase with the progress at 0, and the list filtered: every device of
    // another manufacturer is removed from it, each logged once.
    void reset();
    // The device at that index of the list becomes the one a file is checked against and a
    // single-device run goes to (none outside the list).
    void select(int index);
    // Forgets the counts and the header values of the image before another file is chosen.
    void clearImageValues();
    // Loads a firmware image file for the selected device; true when the image can be sent.
    bool loadFile(const QString& fileName);
    // Starts a run to the selected device, or to every listed device; false when none takes part
    // or nothing can be sent.
    bool startUpgrade(bool allDevices);

    QList<RdmDevice*>* devices() const { return m_devices; }
    int phase() const { return m_phase; }
    bool isRunning() const { return m_running; }
    quint16 dataTimeOutMs() const { return m_dataTimeOut; }
    int blockCount() const { return m_blockCount; }
    int blockCounter() const { return m_blockCounter; }
    int imageSize() const { return m_image.size(); }
    quint32 softwareVersion() const { return m_fileSoftwareVersion; }
    int selectedIndex() const { return m_selectedIndex; }
    RdmDevice* selectedDevice() const { return m_selectedDevice; }
    // Whether the device went through every phase of the last upgrade.
    bool isUpgraded(RdmDevice* device) const { return m_completed.contains(device); }

public slots:
    // The splitters' acknowledgements, as the RDM controller signals them.
    void upgradeStartProcedureAck(ushort timeOut, RdmDevice* device);
    void upgradeDataAck(RdmDevice* device);
    void upgradeChecksumAck(uchar state, RdmDevice* device);
    void upgradeApplyAck(RdmDevice* device);

signals:
    // A report line: what a production test writes to its log.
    void sendMessage(QString message);
    // A line for the window's log only.
    void logMessage(QString message);
    void progressChanged(int value);
    void progressRangeChanged(int maximum);
    // A file was loaded or the image forgotten (imageSize() tells which).
    void imageChanged();
    void runningChanged(bool running);
    // The run is over, its device information asked; or a start found no device to upgrade.
    void ended();

private slots:
    void dataTimeOut();
    void upgradeTimeOut();
    void ackTimeOut();
    void finishedTimeOut();
    void rebootTimeOut();

private:
    void filterDevices();
    void clearImage();
    // A load failure: logged, and reported in automatic mode.
    void loadFailed(const QString& message);
    // The listed devices without repeats, in list order; those the run addresses; those still
    // taking part.
    QList<RdmDevice*> listedDevices() const;
    QList<RdmDevice*> runDevices() const;
    bool acceptAck(Phase phase, RdmDevice* device);
    bool allAcknowledged() const;
    void beginPhase(Phase phase, int upgradeMs);
    QList<RdmDevice*> targets() const;
    void startDataPhase();
    void blockDone();
    void startChecksum();
    void startApply();
    void finish();

    QList<RdmDevice*>* m_devices;
    RideRororUpgradeSender* m_sender;
    int m_selectedIndex = 0;
    RdmDevice* m_selectedDevice = nullptr;
    // The device of a single-device run (null in "All" mode).
    RdmDevice* m_runDevice = nullptr;
    int m_phase = StartProcedure;
    bool m_running = false;
    bool m_allMode = false;
    bool m_automatic = false;
    bool m_resetAfterUpgrade = false;
    quint16 m_dataTimeOut = 100;
    int m_blockCount = 0;
    int m_blockCounter = 0;
    bool m_blockOutstanding = false;
    int m_progressMaximum = 0;
    quint16 m_fileModelId = 0;
    quint32 m_fileSoftwareVersion = 0;
    quint8 m_imageType = 0;
    quint32 m_imageLength = 0;
    quint16 m_imageCrc = 0;
    QByteArray m_image;
    QList<RdmDevice*> m_noDevices;
    // The devices that take part in the run, each with whether it has acknowledged the current
    // request; a device that failed a step leaves it.
    QHash<RdmDevice*, bool> m_ackSet;
    // The devices that acknowledged the apply: only these are upgraded.
    QSet<RdmDevice*> m_completed;
    QTimer m_upgradeTimer;
    QTimer m_ackTimer;
    QTimer m_dataTimer;
    QTimer m_finishedTimer;
    QTimer m_rebootTimer;
    int m_upgradeMs = 10000;
    int m_finishedMs = 3000;
    int m_rebootMs = 2000;
};
