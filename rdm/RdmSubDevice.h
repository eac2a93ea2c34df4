#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include "RdmRefusal.h"

#include <memory>

class QDomDocument;
class QDomElement;
class RdmContainer;
class RdmDimmerInfo;
class RdmDmxModeInfo;
class RdmEndpointInfo;
class RdmNetworkInterface;
class RdmPresetInfo;
class RdmSensor;
class RdmSensorDefinition;

// The data of one RDM sub-device: device information, labels, states,
// sensors, endpoints and the records of the structured parameters. Every
// setter announces the object through rdmDeviceUpdated, also when the value
// did not change.
class RdmSubDevice : public QObject
{
    Q_OBJECT
public:
    // modelKey holds the manufacturer part only; the rest follows the
    // device information (updateModelKey). The catalogue serves the sensor
    // definitions; without one the sensors stay unbound.
    explicit RdmSubDevice(quint64 modelKey, QObject* parent = nullptr, RdmContainer* catalogue = nullptr);
    ~RdmSubDevice() override;

    // The maker's RDM splitters: model ids 0x2B, 0x2C, 0x3F and 0x40.
    static bool isListedModelId(quint16 modelId);

    virtual void setModelDescr(const QString& text);
    virtual QString modelDescr() const;
    virtual void setManufacturer(const QString& text);
    virtual QString manufacturer() const;
    virtual void setManUrl(const QString& text);
    virtual QString manUrl() const;
    virtual void setProdUrl(const QString& text);
    virtual QString prodUrl() const;
    virtual void setFirmUrl(const QString& text);
    virtual QString firmUrl() const;
    virtual void setSwLabel(const QString& text);
    virtual QString swLabel() const;
    virtual void setBootVerId(quint32 id);
    virtual void setBootVerLabel(const QString& text);
    virtual QString bootVerLabel() const;
    virtual void setSerialNumber(const QString& text);
    virtual QString serialNumber() const;
    virtual void setShippingLock(quint32 lock);
    virtual void setIdentify(quint8 on);

    // Identity and device information.
    quint64 modelKey() const { return m_modelKey; }
    quint16 manufacturerId() const { return quint16(m_modelKey >> 48); }
    quint16 modelId() const { return m_modelId; }
    quint32 softwareVersionId() const { return m_softwareVersionId; }
    quint16 rdmProtocolVersion() const { return m_rdmProtocolVersion; }
    quint16 productCategory() const { return m_productCategory; }
    quint16 dmxFootprint() const { return m_dmxFootprint; }
    quint8 dmxPersonality() const { return m_dmxPersonality; }
    quint8 dmxPersTot() const { return m_dmxPersTot; }
    quint16 dmxStartAddress() const { return m_dmxStartAddress; }
    quint32 bootVerId() const { return m_bootVerId; }
    bool hasListedModelId() const { return isListedModelId(m_modelId); }
    void setModelId(quint16 id);
    void setSoftwareVersionId(quint32 id);
    void setRdmProtocolVersion(quint16 version);
    void setProductCategory(quint16 category);
    void setDmxFootprint(quint16 footprint);
    // For the maker's splitters, a change of an already known personality
    // first asks for the endpoints to be read again (rdmUpdateEndDevices).
    void setDmxPersonality(quint8 personality);
    void setDmxPersTot(quint8 count);
    void setDmxStartAddress(quint16 address);
    // The key becomes manufacturer << 48 | model id << 32 | software version id.
    void updateModelKey();

    // Texts.
    QString label() const { return m_label; }
    QString comment() const { return m_comment; }
    void setLabel(const QString& label);
    void setComment(const QString& comment);

    // Values.
    quint32 devHours() const { return m_devHours; }
    quint32 lampHours() const { return m_lampHours; }
    quint32 lampStrikes() const { return m_lampStrikes; }
    quint32 lampState() const { return m_lampState; }
    quint32 lampOnMode() const { return m_lampOnMode; }
    quint32 powerCycles() const { return m_powerCycles; }
    quint8 displayInvert() const { return m_displayInvert; }
    quint8 displayLevel() const { return m_displayLevel; }
    quint8 factoryDefaults() const { return m_factoryDefaults; }
    quint8 panInvert() const { return m_panInvert; }
    quint8 tiltInvert() const { return m_tiltInvert; }
    quint8 panTiltSwap() const { return m_panTiltSwap; }
    quint16 lockPin() const { return m_lockPin; }
    quint32 shippingLock() const { return m_shippingLock; }
    quint8 identifyState() const { return m_identify; }
    quint32 identifyMode() const { return m_identifyMode; }
    quint16 identifyTimeout() const { return m_identifyTimeout; }
    quint32 powerState() const { return m_powerState; }
    quint8 selfTest() const { return m_selfTest; }
    quint8 lockState() const { return m_lockState; }
    quint32 fixtureId() const { return m_unitNumber; }
    quint32 endpointListChangeNumber() const { return m_endpointListChangeNumber; }
    int patchMark() const { return m_patchMark; }
    void setDevHours(quint32 hours);
    void setLampHours(quint32 hours);
    void setLampStrikes(quint32 strikes);
    void setLampState(quint32 state);
    void setLampOnMode(quint32 mode);
    void setPowerCycles(quint32 cycles);
    void setDisplayInvert(quint8 invert);
    void setDisplayLevel(quint8 level);
    void setFactoryDefaults(quint8 defaults);
    void setPanInvert(quint8 invert);
    void setTiltInvert(quint8 invert);
    void setPanTiltSwap(quint8 swap);
    void setLockPin(quint16 pin);
    void setLockState(quint8 state);
    void setIdentifyTimeout(quint16 seconds);
    void setIdentifyMode(quint32 mode);
    void setPowerState(quint32 state);
    void setSelfTest(quint8 state);
    void setFixtureId(quint32 unitNumber);
    void setEndpointListChangeNumber(quint32 number);
    // Stored as 0 while the device has no footprint (start address 0xFFFF).
    void setPatchMark(int mark);

    // Whether the device told the value of the parameter (an answer, an acknowledged SET, a
    // schedule file): a value never read is shown empty, never as its default, and not sent
    // back. The DMX fail and start-up modes count as read once their record exists; the dimmer
    // levels and curve once their record exists and the parameter was answered.
    bool hasValue(quint16 pid) const;
    // For values kept in a record of their own (the dimmer levels and curve).
    void markValueRead(quint16 pid) { m_readPids.insert(pid); }

    // The device's last refusal of each parameter, kept until the next request to it; null when
    // none. Setting and clearing one emit refusalChanged, not rdmDeviceUpdated: no value changed,
    // and many responders refuse what the keep-alive asks every few seconds.
    const RdmRefusal* refusal(quint16 pid) const;
    QList<quint16> refusedPids() const { return m_refusals.keys(); }
    void setRefusal(quint16 pid, const RdmRefusal& refusal);
    void clearRefusal(quint16 pid);

    // Sensors (owned; index = RDM sensor number).
    quint8 sensorCount() const { return quint8(m_sensors.size()); }
    RdmSensor* sensor(quint8 index) const { return m_sensors.value(index, nullptr); }
    // Growing keeps the sensors; shrinking rebuilds all of them.
    void setSensorCount(quint8 count);
    // Binds every sensor without a definition to the catalogue's definition
    // for this sub-device number.
    void rebindSensorDefinitions(quint16 number);

    // Records (owned; null when absent). Setting a different record deletes
    // the one held.
    RdmDimmerInfo* dimmerInfo() const { return m_dimmerInfo.get(); }
    RdmDmxModeInfo* dmxFailModeInfo() const { return m_dmxFailModeInfo.get(); }
    RdmDmxModeInfo* dmxStartupModeInfo() const { return m_dmxStartupModeInfo.get(); }
    RdmPresetInfo* presetInfo() const { return m_presetInfo.get(); }
    bool hasDmxFailModeInfo() const { return bool(m_dmxFailModeInfo); }
    bool hasDmxStartupModeInfo() const { return bool(m_dmxStartupModeInfo); }
    void setDimmerInfo(RdmDimmerInfo* info);
    void setDmxFailModeInfo(RdmDmxModeInfo* info);
    void setDmxStartupModeInfo(RdmDmxModeInfo* info);
    void setPresetInfo(RdmPresetInfo* info);
    RdmNetworkInterface* networkInterface(quint32 id) const { return m_networkInterfaces.value(id, nullptr); }
    void addNetworkInterface(quint32 id, RdmNetworkInterface* networkInterface);

    // Endpoints (owned), ordered by endpoint id.
    const QMap<quint16, RdmEndpointInfo*>& endpoints() const { return m_endpoints; }
    int endpointCount() const { return m_endpoints.size(); }
    RdmEndpointInfo* endpoint(quint16 id) const { return m_endpoints.value(id, nullptr); }
    // Replaces (deletes) an earlier endpoint under the id; a null record is ignored.
    void addEndpoint(quint16 id, RdmEndpointInfo* endpoint);

    // Raw answers to manufacturer-specific PIDs; null when none arrived.
    const QByteArray* customPidValue(quint16 pid) const { return m_customPidValues.value(pid, nullptr); }
    void setCustomPidValue(quint16 pid, const QByteArray& data);

    // Values of the last SETs, applied when the device acknowledges them.
    quint8 requestedPersonality() const { return m_requestedPersonality; }
    quint16 requestedStartAddress() const { return m_requestedStartAddress; }
    quint32 requestedUnitNumber() const { return m_requestedUnitNumber; }
    QString requestedLabel() const { return m_requestedLabel; }
    quint32 requestedDevHours() const { return m_requestedDevHours; }
    quint32 requestedLampHours() const { return m_requestedLampHours; }
    quint32 requestedLampStrikes() const { return m_requestedLampStrikes; }
    quint32 requestedLampState() const { return m_requestedLampState; }
    quint32 requestedLampOnMode() const { return m_requestedLampOnMode; }
    quint32 requestedPowerCycles() const { return m_requestedPowerCycles; }
    quint32 requestedShippingLock() const { return m_requestedShippingLock; }
    quint8 requestedIdentify() const { return m_requestedIdentify; }
    quint32 requestedIdentifyMode() const { return m_requestedIdentifyMode; }
    quint16 requestedIdentifyTimeout() const { return m_requestedIdentifyTimeout; }
    quint32 requestedPowerState() const { return m_requestedPowerState; }
    quint8 requestedLockState() const { return m_requestedLockState; }
    void setRequestedPersonality(quint8 value) { m_requestedPersonality = value; }
    void setRequestedStartAddress(quint16 value) { m_requestedStartAddress = value; }
    void setRequestedUnitNumber(quint32 value) { m_requestedUnitNumber = value; }
    void setRequestedLabel(const QString& value) { m_requestedLabel = value; }
    void setRequestedDevHours(quint32 value) { m_requestedDevHours = value; }
    void setRequestedLampHours(quint32 value) { m_requestedLampHours = value; }
    void setRequestedLampStrikes(quint32 value) { m_requestedLampStrikes = value; }
    void setRequestedLampState(quint32 value) { m_requestedLampState = value; }
    void setRequestedLampOnMode(quint32 value) { m_requestedLampOnMode = value; }
    void setRequestedPowerCycles(quint32 value) { m_requestedPowerCycles = value; }
    void setRequestedShippingLock(quint32 value) { m_requestedShippingLock = value; }
    void setRequestedIdentify(quint8 value) { m_requestedIdentify = value; }
    void setRequestedIdentifyMode(quint32 value) { m_requestedIdentifyMode = value; }
    void setRequestedIdentifyTimeout(quint16 value) { m_requestedIdentifyTimeout = value; }
    void setRequestedPowerState(quint32 value) { m_requestedPowerState = value; }
    void setRequestedLockState(quint8 value) { m_requestedLockState = value; }

    // The pieces of ACK_OVERFLOW answers to the manufacturer, product and
    // firmware URL, collected until the last one arrives.
    QString manUrlPieces() const { return m_manUrlPieces; }
    QString prodUrlPieces() const { return m_prodUrlPieces; }
    QString firmUrlPieces() const { return m_firmUrlPieces; }
    void setManUrlPieces(const QString& pieces) { m_manUrlPieces = pieces; }
    void setProdUrlPieces(const QString& pieces) { m_prodUrlPieces = pieces; }
    void setFirmUrlPieces(const QString& pieces) { m_firmUrlPieces = pieces; }

    // The personality count whose descriptions were last asked for (0: none). The count comes
    // with DEVICE_INFO, which a sub-device answers after its default information was asked for.
    quint8 personalityDescriptionsAsked() const { return m_personalityDescriptionsAsked; }
    void setPersonalityDescriptionsAsked(quint8 count) { m_personalityDescriptionsAsked = count; }

    // Decoding state: ACK_TIMER answers in a row, and ACK_OVERFLOW parts in a row per PID.
    quint8 ackTimerCount() const { return m_ackTimerCount; }
    void setAckTimerCount(quint8 count) { m_ackTimerCount = count; }
    int overflowParts(quint16 pid) const { return m_overflowParts.value(pid, 0); }
    void setOverflowParts(quint16 pid, int parts)
    {
        if (parts > 0)
            m_overflowParts.insert(pid, parts);
        else
            m_overflowParts.remove(pid);
    }

    // The schedule file: the common attributes and children of an "RdmDevice"
    // or "RdmSubDevice" element. Reading creates no sub-devices.
    void writeXml(QDomDocument& document, QDomElement& element) const;
    void readXml(const QDomElement& element);

signals:
    void rdmDeviceUpdated(RdmSubDevice* subDevice);
    // A refusal of the parameter was recorded or taken away; commandClass is that of the refusal
    // (Rdm::GetCommand or Rdm::SetCommand).
    void refusalChanged(RdmSubDevice* subDevice, quint16 pid, quint8 commandClass);
    void rdmUpdateEndDevices(RdmSubDevice* subDevice);
    void endpointAdded(RdmEndpointInfo* endpoint);

public:
    // Null when there is none or it is gone. The request queues judge the PID filter with it.
    RdmContainer* catalogue() const;

protected:
    void announce() { emit rdmDeviceUpdated(this); }

private:
    void handleSensorDefinitionsReplaced(const QList<RdmSensorDefinition*>& previous,
                                         const QList<RdmSensorDefinition*>& replacement);
    template <typename T> void store(T& field, const T& value);
    template <typename T> void storeRead(quint16 pid, T& field, const T& value);

    quint8 m_requestedPersonality = 0;
    quint8 m_personalityDescriptionsAsked = 0;
    quint16 m_requestedStartAddress = 0;
    quint32 m_requestedUnitNumber = 0;
    QString m_manUrlPieces;
    QString m_prodUrlPieces;
    QString m_firmUrlPieces;
    QString m_requestedLabel;
    quint32 m_requestedDevHours = 0;
    quint32 m_requestedLampHours = 0;
    quint32 m_requestedLampStrikes = 0;
    quint32 m_requestedLampState = 0;
    quint32 m_requestedLampOnMode = 0;
    quint32 m_requestedPowerCycles = 0;
    quint32 m_requestedShippingLock = 0;
    quint8 m_requestedIdentify = 0;
    quint32 m_requestedIdentifyMode = 0;
    quint16 m_requestedIdentifyTimeout = 0;
    quint32 m_requestedPowerState = 0;
    quint8 m_requestedLockState = 0;
    quint16 m_modelId = 0;
    quint32 m_softwareVersionId = 0;
    quint16 m_rdmProtocolVersion = 0;
    quint16 m_productCategory = 0x7FFF;
    quint16 m_dmxFootprint = 0;
    quint8 m_dmxPersonality = 0xFF; // none reported yet
    quint8 m_dmxPersTot = 0;
    quint16 m_dmxStartAddress = 0;
    QString m_modelDescr;
    QString m_manufacturer;
    QString m_manUrl;
    QString m_prodUrl;
    QString m_firmUrl;
    QString m_swLabel;
    quint32 m_bootVerId = 0;
    QString m_bootVerLabel;
    QString m_serialNumber;
    QList<RdmSensor*> m_sensors;
    QString m_label;
    quint32 m_devHours = 0;
    quint32 m_lampHours = 0;
    quint32 m_lampStrikes = 0;
    quint32 m_lampState = 4; // E1.20: lamp not present
    quint32 m_lampOnMode = 0;
    quint32 m_powerCycles = 0;
    quint8 m_displayInvert = 0;
    quint8 m_displayLevel = 0;
    quint8 m_factoryDefaults = 0;
    quint8 m_panInvert = 0;
    quint8 m_tiltInvert = 0;
    quint8 m_panTiltSwap = 0;
    quint16 m_lockPin = 0;
    quint32 m_shippingLock = 0;
    quint8 m_identify = 0;
    quint32 m_identifyMode = 0;
    quint16 m_identifyTimeout = 0;
    quint32 m_powerState = 0xFE; // not yet reported
    quint8 m_selfTest = 0;
    std::unique_ptr<RdmDimmerInfo> m_dimmerInfo;
    quint8 m_lockState = 0;
    std::unique_ptr<RdmDmxModeInfo> m_dmxFailModeInfo;
    std::unique_ptr<RdmDmxModeInfo> m_dmxStartupModeInfo;
    std::unique_ptr<RdmPresetInfo> m_presetInfo;
    QHash<quint32, RdmNetworkInterface*> m_networkInterfaces;
    quint64 m_modelKey;
    QHash<quint16, QByteArray*> m_customPidValues;
    QString m_comment;
    quint32 m_unitNumber = 0;
    QMap<quint16, RdmEndpointInfo*> m_endpoints;
    quint32 m_endpointListChangeNumber = 0xFFFFFFFF;
    int m_patchMark = 0;
    QPointer<RdmContainer> m_catalogue;
    quint8 m_ackTimerCount = 0;
    QHash<quint16, int> m_overflowParts;
    QSet<quint16> m_readPids;
    QHash<quint16, RdmRefusal> m_refusals;
};
