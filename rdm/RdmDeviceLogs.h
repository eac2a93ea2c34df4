#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>

class RdmDevice;

// The RDM device log files (one XML file per device, one "LogDev" per logged moment) and the
// "RdmData" section of the project log.
class RdmDeviceLogs
{
public:
    // The devices the project-log section lists are those in the list when it is written; the
    // list is the caller's and must outlive this object.
    explicit RdmDeviceLogs(const QList<RdmDevice*>& devices);

    // Appends the device's present state as one "LogDev" to its own log file in the RDM log
    // directory (created when missing). Shows nothing: false, with the reason in failure, when
    // nothing was written. A log that is not a whole device log is renamed aside first.
    bool logRdmDevice(RdmDevice* device, QString* failure = nullptr) const;
    // One "LogDev" with the attributes "uid" to "state" and the sub-device, sensor and status
    // message children.
    static QDomElement writeLogDev(QDomDocument& document, RdmDevice* device);
    // "7f-f7-00-00-00-01.xml" for the device's UID.
    static QString logFileName(const RdmDevice* device);
    // The "RdmData" section: one "LogDev" per device, in list order.
    QDomElement writeRdmData(QDomDocument& document) const;

private:
    const QList<RdmDevice*>& m_devices;
};
