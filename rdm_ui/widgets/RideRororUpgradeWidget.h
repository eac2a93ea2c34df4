#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

class RdmControl;
class RdmDevice;

namespace Ui {
class RideRororUpgradeWidget;
}

// Upgrades the firmware of the maker's RDM splitters: reads one image file, checks it against
// the splitters, sends it block by block to one splitter or to all of them and reports each step.
class RideRororUpgradeWidget : public QWidget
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

    // The list is the caller's and outlives the widget; devices of other manufacturers are removed
    // from it. A non-empty file name loads that file and starts at once (automatic mode), and the
    // parent widget is closed when the upgrade is over.
    RideRororUpgradeWidget(QList<RdmDevice*>* devices, RdmControl* rdmControl, QString firmwareFile,
                           QWidget* parent = nullptr);
    ~RideRororUpgradeWidget() override;

    // The waits of a run, in milliseconds (tests shorten them): the upgrade time-out of a phase,
    // the ACK time-out of a request to all devices, and the pauses before the reset and before
    // the device information.
    void setTimings(int upgradeMs, int ackMs, int finishedMs, int rebootMs);

    // Loads a firmware image file as the file button does once a file is chosen; true when the
    // image can be sent.
    bool loadFile(const QString& fileName);

    int phase() const { return m_phase; }
    bool isRunning() const { return m_running; }
    quint16 dataTimeOutMs() const { return m_dataTimeOut; }
    int blockCount() const { return m_blockCount; }
    int blockCounter() const { return m_blockCounter; }
    int imageSize() const { return m_image.size(); }
    RdmDevice* selectedDevice() const { return m_selectedDevice; }
    // Whether the device went through every phase of the last upgrade.
    bool isUpgraded(RdmDevice* device) const { return m_completed.contains(device); }

signals:
    void sendMessage(QString message);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void uidSelectionChanged(int index);
    void fileSelectClicked();
    void startUpgrade();
    void upgradeStartProcedureAck(ushort timeOut, RdmDevice* device);
    void upgradeDataAck(RdmDevice* device);
    void upgradeChecksumAck(uchar state, RdmDevice* device);
    void upgradeApplyAck(RdmDevice* device);
    void dataTimeOut();
    void upgradeTimeOut();
    void showMessage(QString message);
    void allCheckBoxClicked();
    void ackTimeOut();
    void resetCheckBoxClicked();
    void finishedTimeOut();
    void rebootTimeOut();
    void startAutomatic();
    void followLog(int minimum, int maximum);

private:
    void reset();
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
    void setControlsLocked(bool locked);
    void closeHost();

    std::unique_ptr<Ui::RideRororUpgradeWidget> ui;
    QList<RdmDevice*>* m_devices;
    RdmControl* m_rdmControl;
    int m_selectedIndex = 0;
    RdmDevice* m_selectedDevice = nullptr;
    // The device of a single-device run (null in "All" mode).
    RdmDevice* m_runDevice = nullptr;
    int m_phase = StartProcedure;
    bool m_running = false;
    bool m_allMode = false;
    quint16 m_dataTimeOut = 100;
    int m_blockCount = 0;
    int m_blockCounter = 0;
    bool m_blockOutstanding = false;
    quint16 m_fileModelId = 0;
    quint32 m_fileSoftwareVersion = 0;
    quint8 m_imageType = 0;
    quint32 m_imageLength = 0;
    quint16 m_imageCrc = 0;
    QByteArray m_image;
    bool m_automatic = false;
    QString m_automaticFile;
    bool m_closeWhenShown = false;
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
