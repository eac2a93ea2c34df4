#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class RdmControl;
class RdmDevice;
class RdmDeviceData;

namespace Ui {
class RdmDmxConflictCheck;
}

// The check of overlapping DMX addresses of the RDM devices, content of the
// "RDM DMX Conflict checker" dock: lists every channel two devices share and every footprint past
// channel 512, and hands the conflicting devices to the patch window.
class RdmDmxConflictCheck : public QWidget
{
    Q_OBJECT
public:
    // Works on the registry and controller installed by the application.
    explicit RdmDmxConflictCheck(QWidget* parent = nullptr);
    RdmDmxConflictCheck(RdmDeviceData* registry, RdmControl* rdmControl, QWidget* parent = nullptr);
    ~RdmDmxConflictCheck() override;

    // The project's registry and controller, installed by the application for the checks it makes.
    static void install(RdmDeviceData* registry, RdmControl* rdmControl);

    // The devices of the last check's conflicts, each once, in the order found.
    QList<RdmDevice*> conflictingDevices() const;

public slots:
    void startConflictCheck();
    void resolveDuplicates();

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void registryCleared();

private:
    void watchRegistry();
    void enterDevice(RdmDevice* device, quint16 universe, const QString& uid, quint16 subDeviceNumber);
    void analyse(quint16 universe, const QMultiMap<quint16, QString>& channels);
    void addConflict(RdmDevice* device);
    void log(const QString& line);
    RdmDeviceData* registry() const;
    RdmControl* rdmControl() const;

    std::unique_ptr<Ui::RdmDmxConflictCheck> ui;
    RdmDeviceData* m_registry = nullptr;
    RdmControl* m_rdmControl = nullptr;
    QPointer<RdmDeviceData> m_watchedRegistry;
    // Universe -> channel -> UID text; within a channel the entry made last comes first.
    QMap<quint16, QMultiMap<quint16, QString>> m_occupancy;
    QList<QPointer<RdmDevice>> m_conflicts;
};
