#pragma once

#include "RdmUid.h"
#include "XmlFiles.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class NetworkDeviceData;
class RdmContainer;
class RdmControl;
class RdmDeviceData;

// The schedule file "/rdmschedule.xml": the registry's devices written and read back, and the
// devices it names that could not be placed under a node, kept until the next save.
class RdmScheduleFile
{
public:
    // The registry the devices are read into and written from.
    explicit RdmScheduleFile(RdmDeviceData& registry);
    RdmScheduleFile(const RdmScheduleFile&) = delete;
    RdmScheduleFile& operator=(const RdmScheduleFile&) = delete;

    // What loading needs: the device tree its devices' nodes are found in, the controller asked
    // for their device information (none: nothing is asked) and the catalogue of their model
    // texts (none: the application's).
    void setNetworkDeviceData(NetworkDeviceData* networkDeviceData)
    {
        m_networkDeviceData = networkDeviceData;
    }
    void setRdmControl(RdmControl* control);
    void setCatalogue(RdmContainer* catalogue) { m_catalogue = catalogue; }
    RdmContainer* catalogue() const { return m_catalogue; }

    // Reads "<directory>/rdmschedule.xml" into the registry.
    XmlFiles::LoadResult load(const QString& directory);
    // Writes the registry's devices, then the unplaced ones, to "<directory>/rdmschedule.xml".
    bool save(const QString& directory) const;

    // The devices of the opened schedule whose node address names no node or more than one:
    // "<uid> (<ip>)" each.
    QStringList unplacedDevices() const;
    // The saved element of the unplaced device of that UID, which is unplaced no more; a null
    // element when there is none.
    QDomElement takeUnplaced(const RdmUid& uid);
    void clearUnplaced();

private:
    void keepUnplaced(const RdmUid& uid, const QDomElement& element);

    RdmDeviceData& m_registry;
    NetworkDeviceData* m_networkDeviceData = nullptr;
    QPointer<RdmControl> m_rdmControl;
    RdmContainer* m_catalogue = nullptr;

    QDomDocument m_unplacedDocument;
    QHash<RdmUid, QDomElement> m_unplacedByUid;
    QList<RdmUid> m_unplacedOrder;
};
