#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class RdmControl;
class RdmDevice;
class RideRororUpgrade;
class RideRororUpgradeSender;

namespace Ui {
class RideRororUpgradeWidget;
}

// The window of a splitter firmware upgrade: shows the devices, the chosen file, the log and the
// progress of its RideRororUpgrade, and drives it from the form.
class RideRororUpgradeWidget : public QWidget
{
    Q_OBJECT
public:
    // The list is the caller's and outlives the widget; devices of other manufacturers are removed
    // from it. A non-empty file name loads that file and starts at once (automatic mode), and the
    // parent widget is closed when the upgrade is over.
    RideRororUpgradeWidget(QList<RdmDevice*>* devices, RdmControl* rdmControl, QString firmwareFile,
                           QWidget* parent = nullptr);
    ~RideRororUpgradeWidget() override;

    // The upgrade this window shows and drives.
    RideRororUpgrade* upgrade() const { return m_upgrade.get(); }

    // The waits of a run, in milliseconds (tests shorten them), as RideRororUpgrade::setTimings.
    void setTimings(int upgradeMs, int ackMs, int finishedMs, int rebootMs);

    // Loads a firmware image file as the file button does once a file is chosen; true when the
    // image can be sent.
    bool loadFile(const QString& fileName);

    int phase() const;
    bool isRunning() const;
    quint16 dataTimeOutMs() const;
    int blockCount() const;
    int blockCounter() const;
    int imageSize() const;
    RdmDevice* selectedDevice() const;
    // Whether the device went through every phase of the last upgrade.
    bool isUpgraded(RdmDevice* device) const;

signals:
    void sendMessage(QString message);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void uidSelectionChanged(int index);
    void fileSelectClicked();
    void startUpgrade();
    void showMessage(QString message);
    void allCheckBoxClicked();
    void resetCheckBoxClicked();
    void startAutomatic();
    void followLog(int minimum, int maximum);
    void showImage();
    void showRunning(bool running);
    void upgradeEnded();

private:
    void setControlsLocked(bool locked);
    void closeHost();

    std::unique_ptr<Ui::RideRororUpgradeWidget> ui;
    std::unique_ptr<RideRororUpgradeSender> m_sender;
    std::unique_ptr<RideRororUpgrade> m_upgrade;
    QString m_automaticFile;
    bool m_closeWhenShown = false;
};
