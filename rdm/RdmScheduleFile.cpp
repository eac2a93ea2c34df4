// The schedule file, and the element form it gives the records it holds (endpoint, sub-device,
// device), which read and write their own fields.
#include "RdmScheduleFile.h"

#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmDimmerInfo.h"
#include "RdmDmxModeInfo.h"
#include "RdmEndpointInfo.h"
#include "RdmPid.h"
#include "RdmPresetInfo.h"
#include "RdmSensor.h"
#include "RdmSensorDefinition.h"
#include "RdmXmlValues.h"
#include "XmlFiles.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QSet>

#include <algorithm>

namespace {

// Sub-device numbers of E1.20 run from 1 to 512.
constexpr int maxSubDeviceNumber = 512;

// The attribute as a number; fallback only when it is missing (a malformed
// value reads as 0).
quint64 number(const QDomElement& element, const char* name, quint64 fallback = 0)
{
    // The result is 64 bits wide and has no range check here. Callers that store less cut it down
    // with a cast, so they check the range first where it matters, as the sub-device and sensor
    // numbers do.
    const QString key = QLatin1String(name);
    return element.hasAttribute(key) ? RdmXmlValues::unsignedAttribute(element, key) : fallback;
}

// Sensor readings and alarm limits can lie below zero, so they go through the signed reader; a
// stored -50 has to come back as -50.
qint16 signed16(const QDomElement& element, const char* name)
{
    return qint16(RdmXmlValues::signedAttribute(element, QLatin1String(name)));
}

// A bool given to setAttribute is promoted to int and stands in the file as 1 or 0. Reading
// accepts any non-zero number as true, and a missing attribute as false.
bool flag(const QDomElement& element, const char* name)
{
    return number(element, name) != 0;
}

// QDomElement::attribute gives an empty string for a missing attribute, so callers cannot tell a
// missing text from one written empty.
QString text(const QDomElement& element, const char* name)
{
    return element.attribute(QLatin1String(name));
}

// ---- the plain records ----

void writeSensor(QDomElement& element, const RdmSensor& sensor)
{
    // A sensor can be without a definition; then just the readings and switches are written. The
    // definition's fields are output only, since readSensor does not take them back.
    if (const RdmSensorDefinition* definition = sensor.definition()) {
        element.setAttribute(QStringLiteral("defId"), qulonglong(definition->modelKey()));
        element.setAttribute(QStringLiteral("defSubDev"), definition->sensorNumber());
        element.setAttribute(QStringLiteral("type"), definition->type());
        element.setAttribute(QStringLiteral("unit"), definition->unit());
        element.setAttribute(QStringLiteral("prefix"), definition->prefix());
        element.setAttribute(QStringLiteral("description"), RdmXmlValues::xmlSafe(definition->description()));
        element.setAttribute(QStringLiteral("rangeMin"), definition->rangeMin());
        element.setAttribute(QStringLiteral("rangeMax"), definition->rangeMax());
        element.setAttribute(QStringLiteral("normalMin"), definition->normalMin());
        element.setAttribute(QStringLiteral("normalMax"), definition->normalMax());
    }
    element.setAttribute(QStringLiteral("value"), sensor.value());
    element.setAttribute(QStringLiteral("minValue"), sensor.minValue());
    element.setAttribute(QStringLiteral("maxValue"), sensor.maxValue());
    element.setAttribute(QStringLiteral("recValue"), sensor.recordedValue());
    element.setAttribute(QStringLiteral("minAlarm"), sensor.minAlarm());
    element.setAttribute(QStringLiteral("maxAlarm"), sensor.maxAlarm());
    // The poll switch is stored under the name "log". readSensor looks for the same name, so the
    // two have to change together or projects already saved lose the setting.
    element.setAttribute(QStringLiteral("log"), sensor.poll());
    element.setAttribute(QStringLiteral("udpAlarm"), sensor.udpAlarm());
    element.setAttribute(QStringLiteral("mailAlarm"), sensor.mailAlarm());
}

// The definition is not taken from the file: it is bound from the
// catalogue afterwards.
void readSensor(const QDomElement& element, RdmSensor& sensor)
{
    // Six arguments of one type: the compiler cannot notice a swap. The order is value, lowest,
    // highest, recorded, then the low and the high alarm limit.
    sensor.restore(signed16(element, "value"), signed16(element, "minValue"), signed16(element, "maxValue"),
                   signed16(element, "recValue"), signed16(element, "minAlarm"),
                   signed16(element, "maxAlarm"));
    // The switches are reduced to 0 or 1, so a stored 7 sets polling to 1.
    sensor.setPoll(flag(element, "log") ? 1 : 0);
    sensor.setUdpAlarm(flag(element, "udpAlarm") ? 1 : 0);
    sensor.setMailAlarm(flag(element, "mailAlarm") ? 1 : 0);
}

// These attribute names are the contract with readDimmerInfo. A name changed on one side alone
// raises no error: the reader falls back to its default, 0 or 0xFFFF.
void writeDimmerInfo(QDomElement& element, const RdmDimmerInfo& info)
{
    element.setAttribute(QStringLiteral("minLvlLowLim"), info.minLvlLowLim());
    element.setAttribute(QStringLiteral("minLvlUpLim"), info.minLvlUpLim());
    element.setAttribute(QStringLiteral("maxLvlLowLim"), info.maxLvlLowLim());
    element.setAttribute(QStringLiteral("maxLvlUpLim"), info.maxLvlUpLim());
    element.setAttribute(QStringLiteral("lvlRes"), info.levelResolution());
    element.setAttribute(QStringLiteral("minLvlSplitSup"), info.minLvlSplitSup());
    element.setAttribute(QStringLiteral("curveId"), info.curveId());
}

void readDimmerInfo(const QDomElement& element, RdmDimmerInfo& info)
{
    info.setCurveId(quint8(number(element, "curveId")));
    info.setMinLvlLowLim(quint16(number(element, "minLvlLowLim")));
    info.setMinLvlUpLim(quint16(number(element, "minLvlUpLim")));
    // A missing maximum-level limit means "no limit".
    info.setMaxLvlLowLim(quint16(number(element, "maxLvlLowLim", 0xFFFF)));
    // The fallback covers an absent attribute only. One that is present and says 0 stays 0, which
    // is a real limit and not "no limit".
    info.setMaxLvlUpLim(quint16(number(element, "maxLvlUpLim", 0xFFFF)));
    info.setLevelResolution(quint8(number(element, "lvlRes")));
    info.setMinLvlSplitSup(quint8(number(element, "minLvlSplitSup")));
}

// Two levels are written: the outer element, named by tag, tells the fail record from the startup
// record, and the inner DmxModeInfo holds the fields, which are the same for both.
// RdmSubDevice::readXml walks the same two levels.
void writeDmxModeInfo(QDomDocument& document, QDomElement& parent, const QString& tag,
                      const RdmDmxModeInfo& info)
{
    QDomElement holder = RdmXmlValues::appendElement(document, parent, tag);
    QDomElement element = RdmXmlValues::appendElement(document, holder, QStringLiteral("DmxModeInfo"));
    element.setAttribute(QStringLiteral("scene"), info.scene());
    element.setAttribute(QStringLiteral("delay"), info.delay());
    element.setAttribute(QStringLiteral("hold"), info.hold());
    element.setAttribute(QStringLiteral("lvl"), info.level());
}

void readDmxModeInfo(const QDomElement& element, RdmDmxModeInfo& info)
{
    info.setScene(quint16(number(element, "scene")));
    info.setDelay(quint16(number(element, "delay")));
    info.setHold(quint16(number(element, "hold")));
    // The level is kept to its low 8 bits though the setter takes 16: 255 stays 255, while 300
    // (0x12C) becomes 44 (0x2C).
    info.setLevel(quint16(number(element, "lvl") & 0xFF));
}

void writePresetInfo(QDomElement& element, const RdmPresetInfo& info)
{
    element.setAttribute(QStringLiteral("lvlSup"), info.levelFieldSupported());
    element.setAttribute(QStringLiteral("seqSup"), info.presetSequenceSupported());
    element.setAttribute(QStringLiteral("splitTimeSup"), info.splitTimesSupported());
    element.setAttribute(QStringLiteral("dmxFailInfDelaySup"), info.failInfiniteDelaySupported());
    element.setAttribute(QStringLiteral("dmxFailInfHoldSup"), info.failInfiniteHoldSupported());
    element.setAttribute(QStringLiteral("dmxStartupInfHoldSup"), info.startupInfiniteHoldSupported());
    element.setAttribute(QStringLiteral("maxSceneNo"), info.maxSceneNumber());
    element.setAttribute(QStringLiteral("minFadeTime"), info.minFadeTime());
    element.setAttribute(QStringLiteral("maxFadeTime"), info.maxFadeTime());
    element.setAttribute(QStringLiteral("minWaitTime"), info.minWaitTime());
    element.setAttribute(QStringLiteral("maxWaitTime"), info.maxWaitTime());
    element.setAttribute(QStringLiteral("minDmxFailDelayTime"), info.minFailDelayTime());
    element.setAttribute(QStringLiteral("maxDmxFailDelayTime"), info.maxFailDelayTime());
    element.setAttribute(QStringLiteral("minDmxFailHoldTime"), info.minFailHoldTime());
    element.setAttribute(QStringLiteral("maxDmxFailHoldTime"), info.maxFailHoldTime());
    element.setAttribute(QStringLiteral("minStartupDelayTime"), info.minStartupDelayTime());
    element.setAttribute(QStringLiteral("maxStartupDelayTime"), info.maxStartupDelayTime());
    element.setAttribute(QStringLiteral("minStartupHoldTime"), info.minStartupHoldTime());
    element.setAttribute(QStringLiteral("maxStartupHoldTime"), info.maxStartupHoldTime());
}

void readPresetInfo(const QDomElement& element, RdmPresetInfo& info)
{
    // Shortens the 16-bit reads below. It serves the highest scene number as well as the times,
    // and an absent attribute gives 0.
    const auto time = [&](const char* name) { return quint16(number(element, name)); };
    info.setLevelFieldSupported(flag(element, "lvlSup"));
    info.setPresetSequenceSupported(flag(element, "seqSup"));
    info.setSplitTimesSupported(flag(element, "splitTimeSup"));
    info.setFailInfiniteDelaySupported(flag(element, "dmxFailInfDelaySup"));
    info.setFailInfiniteHoldSupported(flag(element, "dmxFailInfHoldSup"));
    info.setStartupInfiniteHoldSupported(flag(element, "dmxStartupInfHoldSup"));
    info.setMaxSceneNumber(time("maxSceneNo"));
    info.setMinFadeTime(time("minFadeTime"));
    info.setMaxFadeTime(time("maxFadeTime"));
    info.setMinWaitTime(time("minWaitTime"));
    info.setMaxWaitTime(time("maxWaitTime"));
    info.setMinFailDelayTime(time("minDmxFailDelayTime"));
    info.setMaxFailDelayTime(time("maxDmxFailDelayTime"));
    info.setMinFailHoldTime(time("minDmxFailHoldTime"));
    info.setMaxFailHoldTime(time("maxDmxFailHoldTime"));
    info.setMinStartupDelayTime(time("minStartupDelayTime"));
    info.setMaxStartupDelayTime(time("maxStartupDelayTime"));
    info.setMinStartupHoldTime(time("minStartupHoldTime"));
    info.setMaxStartupHoldTime(time("maxStartupHoldTime"));
}

} // namespace

// ---- the endpoint ----

QDomElement RdmEndpointInfo::writeXml(QDomDocument& document) const
{
    // The element is created but not yet part of the tree; RdmSubDevice::writeXml appends what is
    // returned here.
    QDomElement element = document.createElement(QStringLiteral("Endpoint"));
    // readXml below does not read the id back. The sub-device's reader uses it beforehand to find
    // or make the endpoint that the element is then read into.
    element.setAttribute(QStringLiteral("id"), m_id);
    element.setAttribute(QStringLiteral("label"), RdmXmlValues::xmlSafe(m_label));
    element.setAttribute(QStringLiteral("activeTiming"), m_activeTiming);
    element.setAttribute(QStringLiteral("noTimings"), m_timingCount);
    element.setAttribute(QStringLiteral("univ"), m_universe);
    element.setAttribute(QStringLiteral("phys"), m_physical);
    element.setAttribute(QStringLiteral("mode"), m_mode);
    element.setAttribute(QStringLiteral("filterEnabled"), m_filterEnabled);
    element.setAttribute(QStringLiteral("discoveryState"), m_discoveryState);
    element.setAttribute(QStringLiteral("devCount"), m_devCount);
    element.setAttribute(QStringLiteral("backgroundDisc"), m_backgroundDisc);
    element.setAttribute(QStringLiteral("backgroundDiscSup"), m_backgroundDiscSupported);
    element.setAttribute(QStringLiteral("listChangeNumber"), m_listChangeNumber);
    element.setAttribute(QStringLiteral("listAgeTime"), m_listAgeTime);
    for (const QString& uid : m_devices) {
        QDomElement device = RdmXmlValues::appendElement(document, element, QStringLiteral("device"));
        device.setAttribute(QStringLiteral("id"), RdmXmlValues::xmlSafe(uid));
    }
    return element;
}

void RdmEndpointInfo::readXml(const QDomElement& element)
{
    // An element of another kind leaves the endpoint as it is, its responder list included.
    if (element.tagName() != QLatin1String("Endpoint"))
        return;
    setLabel(text(element, "label"));
    setActiveTiming(quint8(number(element, "activeTiming")));
    setTimingCount(quint8(number(element, "noTimings")));
    setUniverse(quint16(number(element, "univ")));
    setPhysical(flag(element, "phys"));
    setMode(int(RdmXmlValues::signedAttribute(element, QStringLiteral("mode"))));
    setFilterEnabled(flag(element, "filterEnabled"));
    setDiscoveryState(int(RdmXmlValues::signedAttribute(element, QStringLiteral("discoveryState"))));
    setBackgroundDisc(flag(element, "backgroundDisc"));
    setBackgroundDiscSupported(flag(element, "backgroundDiscSup"));
    setDevCount(quint16(number(element, "devCount")));
    setListChangeNumber(quint32(number(element, "listChangeNumber")));
    setListAgeTime(quint32(number(element, "listAgeTime")));
    // The count follows the listed responders, whatever "devCount" said.
    clearDevices();
    // With the list emptied beforehand, reading into an endpoint that already exists replaces its
    // responders instead of adding the file's ones to the old ones.
    RdmXmlValues::forEachChild(element, QStringLiteral("device"), [this](const QDomElement& device) {
        addDevice(device.attribute(QStringLiteral("id")));
    });
}

// ---- the sub-device: common attributes and children ----

void RdmSubDevice::writeXml(QDomDocument& document, QDomElement& element) const
{
    element.setAttribute(QStringLiteral("manufacturer"), RdmXmlValues::xmlSafe(manufacturer()));
    element.setAttribute(QStringLiteral("manUrl"), RdmXmlValues::xmlSafe(manUrl()));
    element.setAttribute(QStringLiteral("prodUrl"), RdmXmlValues::xmlSafe(prodUrl()));
    element.setAttribute(QStringLiteral("firmUrl"), RdmXmlValues::xmlSafe(firmUrl()));
    element.setAttribute(QStringLiteral("modelId"), m_modelId);
    element.setAttribute(QStringLiteral("modelDescr"), RdmXmlValues::xmlSafe(modelDescr()));
    element.setAttribute(QStringLiteral("swVerId"), m_softwareVersionId);
    element.setAttribute(QStringLiteral("swLabel"), RdmXmlValues::xmlSafe(swLabel()));
    element.setAttribute(QStringLiteral("bootVerId"), m_bootVerId);
    element.setAttribute(QStringLiteral("bootVerLabel"), RdmXmlValues::xmlSafe(bootVerLabel()));
    element.setAttribute(QStringLiteral("label"), RdmXmlValues::xmlSafe(m_label));
    element.setAttribute(QStringLiteral("dmxStart"), m_dmxStartAddress);
    element.setAttribute(QStringLiteral("patchMark"), m_patchMark);
    element.setAttribute(QStringLiteral("dmxFootprint"), m_dmxFootprint);
    element.setAttribute(QStringLiteral("dmxPersAct"), m_dmxPersonality);
    element.setAttribute(QStringLiteral("dmxPersTot"), m_dmxPersTot);
    element.setAttribute(QStringLiteral("lockState"), m_lockState);
    element.setAttribute(QStringLiteral("shippingLock"), m_shippingLock);
    element.setAttribute(QStringLiteral("comment"), RdmXmlValues::xmlSafe(m_comment));
    // The unit number goes by the name "fixtureId" in the file, and readXml restores it through
    // setFixtureId.
    element.setAttribute(QStringLiteral("fixtureId"), m_unitNumber);
    element.setAttribute(QStringLiteral("identifyTimeout"), m_identifyTimeout);
    // The count is written apart from the sensor list because the reader sets it first and then
    // fills in the sensors by index. A Sensor element whose id is not below this count is ignored
    // on loading.
    element.setAttribute(QStringLiteral("sensorCount"), sensorCount());

    if (!m_sensors.isEmpty()) {
        QDomElement sensors = RdmXmlValues::appendElement(document, element, QStringLiteral("SensorInfo"));
        for (int index = 0; index < m_sensors.size(); ++index) {
            QDomElement sensor = RdmXmlValues::appendElement(document, sensors, QStringLiteral("Sensor"));
            // The id is the position in m_sensors, counted from 0, and is what ties the element to
            // its sensor when it is read.
            sensor.setAttribute(QStringLiteral("id"), index);
            writeSensor(sensor, *m_sensors.at(index));
        }
    }
    // The optional records are written only when they exist. On loading, an absent element creates
    // no record, so "never read from the device" survives saving and reopening.
    if (m_dimmerInfo) {
        QDomElement dimmer = RdmXmlValues::appendElement(document, element, QStringLiteral("DimmerInfo"));
        writeDimmerInfo(dimmer, *m_dimmerInfo);
    }
    if (m_dmxFailModeInfo)
        writeDmxModeInfo(document, element, QStringLiteral("DmxFailModeInfo"), *m_dmxFailModeInfo);
    if (m_dmxStartupModeInfo)
        writeDmxModeInfo(document, element, QStringLiteral("DmxStartupModeInfo"), *m_dmxStartupModeInfo);
    if (m_presetInfo) {
        QDomElement holder = RdmXmlValues::appendElement(document, element, QStringLiteral("DmxPresetInfo"));
        QDomElement preset = RdmXmlValues::appendElement(document, holder, QStringLiteral("PresetInfo"));
        writePresetInfo(preset, *m_presetInfo);
    }
    if (!m_endpoints.isEmpty()) {
        QDomElement endpoints =
            RdmXmlValues::appendElement(document, element, QStringLiteral("EndpointInfo"));
        for (const RdmEndpointInfo* endpoint : m_endpoints)
            endpoints.appendChild(endpoint->writeXml(document));
    }
}

void RdmSubDevice::readXml(const QDomElement& element)
{
    // Two names are accepted because this reader serves both kinds: RdmDevice::readXml passes its
    // own element for the fields a device shares with its sub-devices, and then calls this for the
    // RdmSubDevice elements inside.
    if (element.tagName() != QLatin1String("RdmDevice") && element.tagName() != QLatin1String("RdmSubDevice"))
        return;
    setModelId(quint16(number(element, "modelId")));
    setSoftwareVersionId(quint32(number(element, "swVerId")));
    // The order matters: the model ID and software version are set, then the key is renewed, and
    // only then are texts restored, because a device's text getters and setters work on the
    // catalogue texts of its model.
    updateModelKey();

    // A device keeps these texts in the catalogue, where the first one
    // stays: the stand-in a device shows while its model has no text
    // ("Unknown", "ESTA: 0x…") must not become the model's text.
    const auto restoreText = [this](const QString& value, QString (RdmSubDevice::*get)() const,
                                    void (RdmSubDevice::*set)(const QString&)) {
        if (value != (this->*get)())
            (this->*set)(value);
    };
    restoreText(text(element, "manufacturer"), &RdmSubDevice::manufacturer, &RdmSubDevice::setManufacturer);
    restoreText(text(element, "manUrl"), &RdmSubDevice::manUrl, &RdmSubDevice::setManUrl);
    restoreText(text(element, "prodUrl"), &RdmSubDevice::prodUrl, &RdmSubDevice::setProdUrl);
    restoreText(text(element, "firmUrl"), &RdmSubDevice::firmUrl, &RdmSubDevice::setFirmUrl);
    restoreText(text(element, "modelDescr"), &RdmSubDevice::modelDescr, &RdmSubDevice::setModelDescr);
    restoreText(text(element, "swLabel"), &RdmSubDevice::swLabel, &RdmSubDevice::setSwLabel);
    setBootVerId(quint32(number(element, "bootVerId")));
    restoreText(text(element, "bootVerLabel"), &RdmSubDevice::bootVerLabel, &RdmSubDevice::setBootVerLabel);

    // The file writes an empty label for one never read as well: only a label with text tells
    // what the device holds.
    const QString label = text(element, "label");
    if (!label.isEmpty())
        setLabel(label);
    setDmxStartAddress(quint16(number(element, "dmxStart")));
    // Read with the sign, unlike the neighbouring numbers, so that a negative mark is kept.
    setPatchMark(int(RdmXmlValues::signedAttribute(element, QStringLiteral("patchMark"))));
    setDmxFootprint(quint16(number(element, "dmxFootprint")));
    setDmxPersonality(quint8(number(element, "dmxPersAct")));
    setDmxPersTot(quint8(number(element, "dmxPersTot")));
    setLockState(quint8(number(element, "lockState")));
    setShippingLock(quint32(number(element, "shippingLock")));
    setComment(text(element, "comment"));
    setFixtureId(quint32(number(element, "fixtureId")));
    setIdentifyTimeout(quint16(number(element, "identifyTimeout")));
    // Sensor numbers are 8 bits: no file asks for more than 255 sensors.
    setSensorCount(quint8(number(element, "sensorCount")));

    RdmXmlValues::forEachChild(element, QStringLiteral("SensorInfo"), [this](const QDomElement& sensors) {
        RdmXmlValues::forEachChild(sensors, QStringLiteral("Sensor"), [this](const QDomElement& entry) {
            // The id is compared at its full 64 bits before it is cast to int, so a huge number
            // cannot wrap round to a valid index. With three sensors, 0 to 2 are taken and 3 is
            // passed over. An absent id reads as 0 and so means the first sensor.
            const quint64 id = number(entry, "id");
            if (id < quint64(m_sensors.size()))
                readSensor(entry, *m_sensors.at(int(id)));
        });
    });
    // Only the first DimmerInfo element counts; the other records below go through every matching
    // element.
    const QDomElement dimmer = element.firstChildElement(QStringLiteral("DimmerInfo"));
    if (!dimmer.isNull()) {
        // The record is filled before it is handed over through setDimmerInfo, so the sub-device
        // never holds a half-read one. This function keeps no pointer to it and does not delete
        // it.
        auto* info = new RdmDimmerInfo;
        readDimmerInfo(dimmer, *info);
        // The file keeps the levels and the curve as they were read.
        for (quint16 pid : {Rdm::PidMinimumLevel, Rdm::PidMaximumLevel, Rdm::PidCurve})
            markValueRead(pid);
        setDimmerInfo(info);
    }
    RdmXmlValues::forEachChild(element, QStringLiteral("DmxFailModeInfo"), [this](const QDomElement& holder) {
        RdmXmlValues::forEachChild(holder, QStringLiteral("DmxModeInfo"), [this](const QDomElement& entry) {
            // An existing record is reused. Since readDmxModeInfo sets all four fields, with 0 for
            // an absent attribute, a repeated element replaces the earlier values completely and
            // the last one wins.
            if (!m_dmxFailModeInfo)
                m_dmxFailModeInfo = std::make_unique<RdmDmxModeInfo>();
            readDmxModeInfo(entry, *m_dmxFailModeInfo);
            // The fields are written straight into the record and not through a setter of the
            // sub-device, so the change has to be announced here.
            announce();
        });
    });
    RdmXmlValues::forEachChild(
        element, QStringLiteral("DmxStartupModeInfo"), [this](const QDomElement& holder) {
            RdmXmlValues::forEachChild(holder, QStringLiteral("DmxModeInfo"),
                                       [this](const QDomElement& entry) {
                                           // The same steps as for the fail record, on a member of
                                           // its own: both inner elements are called DmxModeInfo,
                                           // and the outer name alone decides where the values go.
                                           if (!m_dmxStartupModeInfo)
                                               m_dmxStartupModeInfo = std::make_unique<RdmDmxModeInfo>();
                                           readDmxModeInfo(entry, *m_dmxStartupModeInfo);
                                           announce();
                                       });
        });
    RdmXmlValues::forEachChild(element, QStringLiteral("DmxPresetInfo"), [this](const QDomElement& holder) {
        RdmXmlValues::forEachChild(holder, QStringLiteral("PresetInfo"), [this](const QDomElement& entry) {
            // As with the two mode records, the preset record is made when the first element for
            // it is found, and without one the pointer stays null.
            if (!m_presetInfo)
                m_presetInfo = std::make_unique<RdmPresetInfo>();
            readPresetInfo(entry, *m_presetInfo);
            announce();
        });
    });
    RdmXmlValues::forEachChild(element, QStringLiteral("EndpointInfo"), [this](const QDomElement& endpoints) {
        RdmXmlValues::forEachChild(endpoints, QStringLiteral("Endpoint"), [this](const QDomElement& entry) {
            const quint16 id = quint16(number(entry, "id"));
            // An endpoint that is already known is updated in place, so pointers to it held
            // elsewhere stay valid. A new one is made only for a number not yet in the table.
            RdmEndpointInfo* endpoint = m_endpoints.value(id, nullptr);
            if (!endpoint) {
                endpoint = new RdmEndpointInfo(id, nullptr, nullptr);
                addEndpoint(id, endpoint);
            }
            endpoint->readXml(entry);
        });
    });
}

// ---- the device ----

QDomElement RdmDevice::writeXml(QDomDocument& document) const
{
    // The UID, address, universe, outlet and port number are not read by RdmDevice::readXml.
    // RdmScheduleFile::load needs them earlier, to find the node and construct the device; of the
    // attributes written here, readXml restores just the location.
    QDomElement element = document.createElement(QStringLiteral("RdmDevice"));
    element.setAttribute(QStringLiteral("uid"), RdmXmlValues::xmlSafe(m_uid));
    element.setAttribute(QStringLiteral("ip"), m_nodeAddress.toString());
    element.setAttribute(QStringLiteral("universe"), m_universe);
    element.setAttribute(QStringLiteral("outlet"), m_outlet);
    element.setAttribute(QStringLiteral("portNo"), m_portNo);
    element.setAttribute(QStringLiteral("location"), RdmXmlValues::xmlSafe(m_location));
    // A device is itself a sub-device, so the common fields go onto its own element. The class
    // name is needed in the call because the one-argument writeXml of RdmDevice hides the
    // inherited one.
    RdmSubDevice::writeXml(document, element);
    if (subDeviceCount() != 0) {
        QDomElement holder =
            RdmXmlValues::appendElement(document, element, QStringLiteral("RdmSubDeviceInfo"));
        for (quint16 number : subDeviceNumbers()) {
            QDomElement entry = RdmXmlValues::appendElement(document, holder, QStringLiteral("RdmSubDevice"));
            // The number is written here because RdmSubDevice::writeXml leaves it out; without it,
            // RdmDevice::readXml would read 0 and pass the element over.
            entry.setAttribute(QStringLiteral("id"), number);
            m_subDevices.value(number)->writeXml(document, entry);
        }
    }
    return element;
}

void RdmDevice::readXml(const QDomElement& element)
{
    if (element.tagName() != QLatin1String("RdmDevice"))
        return;
    RdmSubDevice::readXml(element);
    // Number 0 stands for the device itself, as sub-devices start at 1. This comes after the
    // common fields are read, because the sensors must exist before the catalogue's definitions
    // can be bound to them.
    rebindSensorDefinitions(0);
    setLocation(text(element, "location"));

    const QDomElement holder = element.firstChildElement(QStringLiteral("RdmSubDeviceInfo"));
    if (holder.isNull())
        return;
    // Every listed sub-device is made again, so that a reopened project shows
    // them before the device answers; a DEVICE_INFO with the same count keeps
    // them. Numbers outside 1 to 512 and repeated ones are passed over.
    QList<QDomElement> entries;
    // Holds the numbers accepted so far; of several elements with the same number the first is
    // kept.
    QSet<quint16> numbers;
    int skipped = 0;
    RdmXmlValues::forEachChild(holder, QStringLiteral("RdmSubDevice"), [&](const QDomElement& entry) {
        const quint64 id = number(entry, "id");
        // The range is tested before the cast to 16 bits: 65537 would become 1 there and pass for
        // a valid number. The test for 0 also catches an absent or malformed id.
        if (id == 0 || id > quint64(maxSubDeviceNumber) || numbers.contains(quint16(id))) {
            ++skipped;
            return;
        }
        numbers.insert(quint16(id));
        entries.append(entry);
    });
    if (skipped > 0)
        qDebug().noquote() << QStringLiteral("LoadRdmScheduleData: %1 sub-device elements of %2 skipped: "
                                             "their numbers are not 1 to 512 or repeated")
                                  .arg(skipped)
                                  .arg(m_uid);
    // The elements are collected first because the count must be known before any sub-device is
    // made. For the ids 1, 2, 2 and 600 two entries remain, two are skipped, and the count set is
    // 2. It cannot exceed 512, so it fits 16 bits.
    setSubDeviceCount(quint16(entries.size()));
    for (const QDomElement& entry : qAsConst(entries)) {
        const quint16 id = quint16(number(entry, "id"));
        createSubDevice(id);
        // createSubDevice is not relied on to succeed: the lookup shows whether the sub-device is
        // there, and the element is passed over if not.
        RdmSubDevice* target = m_subDevices.value(id, nullptr);
        if (!target)
            continue;
        target->readXml(entry);
        // Bound under the sub-device's own number and after its sensors are read, just as the
        // device does for number 0.
        target->rebindSensorDefinitions(id);
    }
}

// ---- the file ----

RdmScheduleFile::RdmScheduleFile(RdmDeviceData& registry) : m_registry(registry) {}

void RdmScheduleFile::setRdmControl(RdmControl* control)
{
    // May stay null: load then reads the devices without asking them for their information.
    m_rdmControl = control;
}

bool RdmScheduleFile::save(const QString& directory) const
{
    QDomDocument document(QStringLiteral("RdmScheduleData"));
    QDomElement root = XmlFiles::createRoot(document, QStringLiteral("RdmSchedule"));
    for (const RdmDevice* device : m_registry.deviceList())
        root.appendChild(device->writeXml(document));
    // Devices that found no node are written back after the placed ones. Their elements belong to
    // another document, so they must be imported; the import is a deep copy, so the kept element
    // stays and can be saved again next time.
    for (const RdmUid& uid : m_unplacedOrder)
        root.appendChild(document.importNode(m_unplacedByUid.value(uid), true));
    // cleanPath folds a doubled slash, so the directory may end with one. load builds its path in
    // the same way, and the two must agree.
    return XmlFiles::save(QDir::cleanPath(directory + QStringLiteral("/rdmschedule.xml")), document);
}

QStringList RdmScheduleFile::unplacedDevices() const
{
    QStringList names;
    // Follows the order list, so the names come in the order in which the devices stood in the
    // file.
    for (const RdmUid& uid : m_unplacedOrder)
        names << QStringLiteral("%1 (%2)").arg(uid.text(), text(m_unplacedByUid.value(uid), "ip"));
    return names;
}

void RdmScheduleFile::keepUnplaced(const RdmUid& uid, const QDomElement& element)
{
    // The deep copy belongs to this object's own document and does not depend on the loaded one,
    // which load takes apart as it reads. The table and the order list must hold the same UIDs;
    // the caller makes sure the UID is not kept yet, or it would be listed and saved twice.
    m_unplacedByUid.insert(uid, m_unplacedDocument.importNode(element, true).toElement());
    m_unplacedOrder.append(uid);
}

QDomElement RdmScheduleFile::takeUnplaced(const RdmUid& uid)
{
    // For a UID that is not kept, take gives a null element, which is returned as the answer.
    // Otherwise the entry leaves both containers, and save no longer writes it: the caller now
    // holds the stored data and has to put it to use.
    const QDomElement saved = m_unplacedByUid.take(uid);
    if (!saved.isNull())
        m_unplacedOrder.removeAll(uid);
    return saved;
}

void RdmScheduleFile::clearUnplaced()
{
    // load does not call this, so an entry still kept from an earlier load makes its UID count as
    // already listed.
    m_unplacedByUid.clear();
    m_unplacedOrder.clear();
}

XmlFiles::LoadResult RdmScheduleFile::load(const QString& directory)
{
    QDomDocument document;
    // When loading fails, the result is returned before anything is touched: no signal is sent,
    // and the registry and the kept devices stay as they were.
    const XmlFiles::LoadResult result =
        XmlFiles::load(QDir::cleanPath(directory + QStringLiteral("/rdmschedule.xml")),
                       QStringLiteral("RdmSchedule"), "LoadRdmScheduleData", document);
    if (!result)
        return result;

    QDomElement root = document.documentElement();
    // An element ends in one of three ways: skipped for a bad or repeated UID, kept for the next
    // save when its node is not found, or made into a registered device.
    const auto readDevice = [&](const QDomElement& element) {
        const quint8 outlet = quint8(number(element, "outlet"));
        const quint8 portNo = quint8(number(element, "portNo"));
        // A stored port number is used when it is not 0; otherwise the port comes from the low two
        // bits of the outlet. Outlet 6 without a port number gives port 2, while a port number of
        // 3 gives 3 whatever the outlet is.
        const quint8 port = portNo != 0 ? portNo : quint8(outlet & 3);
        // An Art-Net port address has 15 bits, so the top bit is dropped: 0x8001 becomes 1.
        const quint16 universe = quint16(number(element, "universe") & 0x7FFF);
        // Without network data there is no node for any device, so every valid, unrepeated one is
        // kept as unplaced.
        NetworkPeer* node =
            m_networkDeviceData ? m_networkDeviceData->findPeer(QHostAddress(text(element, "ip"))) : nullptr;
        bool isUid = false;
        const RdmUid uid = RdmUid::fromText(text(element, "uid"), &isUid);
        if (!isUid) {
            qDebug().noquote() << QStringLiteral("LoadRdmScheduleData: device with invalid uid skipped: %1")
                                      .arg(text(element, "uid"));
            return;
        }
        // Both places are searched, as a UID may belong to a registered device or to one waiting
        // for its node. Whichever came first stays, and this element's data is not merged into it.
        if (m_registry.device(uid) || m_unplacedByUid.contains(uid)) {
            qDebug().noquote()
                << QStringLiteral("LoadRdmScheduleData: device %1 listed twice, skipped").arg(uid.text());
            return;
        }
        if (!node) {
            // No node, or two at that address (a node replaced, its address kept): the device and
            // everything stored of it wait for the next save instead of vanishing from it.
            keepUnplaced(uid, element);
            return;
        }
        // Built from the port number, so the constructor derives the same
        // outlet from the node as when the device was found.
        auto* device = new RdmDevice(node, port, universe, uid.text(), uid.bytes(), nullptr, m_catalogue);
        device->setPortNo(port);
        // The device is registered while it has just its constructor values and port; its stored
        // fields, sensors and sub-devices follow in readXml.
        m_registry.addDevice(uid, device);
        device->readXml(element);
        // Sent after readXml, so whoever listens finds the device with its stored values and
        // sub-devices in place.
        emit device->rdmDeviceUpdated(device);
    };
    // Listeners may take the many additions between the two as one change.
    emit m_registry.rdmDevicesLoading();
    // Each device's element leaves the document once it is read, so that the document and the
    // devices made of it do not take their memory at the same time.
    for (QDomElement element = root.firstChildElement(QStringLiteral("RdmDevice")); !element.isNull();) {
        // The next element is fetched before this one is removed: a removed node has no siblings,
        // so asking afterwards would end the loop after the first device.
        const QDomElement next = element.nextSiblingElement(QStringLiteral("RdmDevice"));
        readDevice(element);
        root.removeChild(element);
        element = next;
    }
    // The early returns above leave only the lambda, so a skipped or kept element does not stop
    // the loop, and this signal always follows the one that opened the loading.
    emit m_registry.rdmDevicesLoaded();
    // Every device read is asked for its information here, once: a request of its own while
    // reading as well would read each device, its sub-devices and their descriptions twice.
    if (m_rdmControl)
        m_rdmControl->requestDefaultInfoAll();
    // Reading the sensors restored their poll switches, so the list is rebuilt once, after the
    // last device is in, and not for each sensor.
    m_registry.rebuildSensorPollList();
    return result;
}
