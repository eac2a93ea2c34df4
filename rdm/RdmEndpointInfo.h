#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QDomDocument;
class QDomElement;
class RdmDevice;
class RdmSubDevice;

// One E1.37-7 endpoint of an RDM sub-device: its state, settings and the
// responders behind it, with the values of the last SETs that wait for
// acknowledgement.
class RdmEndpointInfo : public QObject
{
    Q_OBJECT
public:
    RdmEndpointInfo(quint16 id, RdmDevice* device, RdmSubDevice* subDevice, QObject* parent = nullptr);

    quint16 getId() const { return m_id; }
    bool getIdentify() const { return m_identify; }
    QString getLabel() const { return m_label; }
    quint8 getActiveTiming() const { return m_activeTiming; }
    quint8 getTimingCount() const { return m_timingCount; }
    quint16 getUniverse() const { return m_universe; }
    bool getPhysical() const { return m_physical; }
    int getMode() const { return m_mode; }
    bool getFilterEnabled() const { return m_filterEnabled; }
    QByteArray getStartCodeFilterDescr() const { return m_startCodeFilterDescr; }
    int getDiscoveryState() const { return m_discoveryState; }
    quint16 getDevCount() const { return m_devCount; }
    bool getBackgroundDisc() const { return m_backgroundDisc; }
    bool getBackgroundDiscSupported() const { return m_backgroundDiscSupported; }
    QStringList getDevices() const { return m_devices; }
    quint32 listChangeNumber() const { return m_listChangeNumber; }
    quint32 listAgeTime() const { return m_listAgeTime; }
    // Null once the object is gone.
    RdmDevice* parentDevice() const;
    RdmDevice* device() const;
    RdmSubDevice* subDevice() const;

    // These emit endpointUpdated(id) only when the value changes.
    void setActiveTiming(quint8 timing);
    void setTimingCount(quint8 count);
    void setBackgroundDisc(bool on);
    void setBackgroundDiscSupported(bool supported);
    void setDiscoveryState(int state);
    void setIdentify(bool on);
    void setLabel(const QString& label);
    void setMode(int mode);
    void setPhysical(bool physical);
    void setFilterEnabled(bool enabled);
    void setUniverse(quint16 universe);

    // These store without a signal.
    void setDevCount(quint16 count) { m_devCount = count; }
    void setListAgeTime(quint32 time) { m_listAgeTime = time; }
    void setListChangeNumber(quint32 number) { m_listChangeNumber = number; }
    // The 32 bytes of the start-code filter (one bit per start code); shorter
    // data leaves the rest zero, longer data is cut.
    void setStartCodeFilterDescr(const QByteArray& bits);

    // Lists a responder UID once; the device count follows the list.
    void addDevice(const QString& uidText);
    void clearDevices();
    void setParentDevice(RdmDevice* device);

    quint8 requestedIdentify() const { return m_requestedIdentify; }
    QString requestedLabel() const { return m_requestedLabel; }
    quint16 requestedUniverse() const { return m_requestedUniverse; }
    int requestedMode() const { return m_requestedMode; }
    quint8 requestedTrafficEnable() const { return m_requestedTrafficEnable; }
    int requestedDiscoveryState() const { return m_requestedDiscoveryState; }
    quint8 requestedBackgroundDisc() const { return m_requestedBackgroundDisc; }
    quint8 requestedTiming() const { return m_requestedTiming; }
    void setRequestedIdentify(quint8 value) { m_requestedIdentify = value; }
    void setRequestedLabel(const QString& value) { m_requestedLabel = value; }
    void setRequestedUniverse(quint16 value) { m_requestedUniverse = value; }
    void setRequestedMode(int value) { m_requestedMode = value; }
    void setRequestedTrafficEnable(quint8 value) { m_requestedTrafficEnable = value; }
    void setRequestedDiscoveryState(int value) { m_requestedDiscoveryState = value; }
    void setRequestedBackgroundDisc(quint8 value) { m_requestedBackgroundDisc = value; }
    void setRequestedTiming(quint8 value) { m_requestedTiming = value; }

    static constexpr int StartCodeFilterBytes = 32;

    // The schedule file's "Endpoint" element with one "device" child per
    // listed responder; reading lists exactly those responders.
    QDomElement writeXml(QDomDocument& document) const;
    void readXml(const QDomElement& element);

signals:
    void endpointUpdated(quint16 id);

private:
    template <typename T> void change(T& field, const T& value);

    quint8 m_requestedIdentify = 0;
    QString m_requestedLabel;
    quint16 m_requestedUniverse = 0;
    int m_requestedMode = 0;
    quint8 m_requestedTrafficEnable = 0;
    int m_requestedDiscoveryState = 0;
    quint8 m_requestedBackgroundDisc = 0;
    quint8 m_requestedTiming = 0;

    quint16 m_id;
    bool m_identify = false;
    QString m_label;
    quint8 m_activeTiming = 0;
    quint8 m_timingCount = 0;
    quint16 m_universe = 0;
    bool m_physical = false;
    int m_mode = 0;
    bool m_filterEnabled = false;
    QByteArray m_startCodeFilterDescr;
    int m_discoveryState = 4; // not active
    quint16 m_devCount = 0;
    bool m_backgroundDisc = false;
    bool m_backgroundDiscSupported = false;
    QStringList m_devices;
    quint32 m_listChangeNumber = 0xFFFFFFFF;
    quint32 m_listAgeTime = 0;
    // Owners are referred to, not owned; they may go first.
    QPointer<RdmDevice> m_parentDevice;
    QPointer<RdmDevice> m_device;
    QPointer<RdmSubDevice> m_subDevice;
};
