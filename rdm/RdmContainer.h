#pragma once

#include "OperatorEdits.h"
#include "RdmContainerFile.h"
#include "XmlFiles.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QDomDocument;
class QDomElement;
class RdmParamDescription;
class RdmSensorDefinition;
class RdmSlotInfo;

// The RDM parameter catalogue: the display texts of E1.20/E1.37 values and the
// per-model cache of what responders reported about themselves, keyed by the
// model key (manufacturer << 48 | model << 32 | software version).
class RdmContainer : public QObject
{
    Q_OBJECT
public:
    explicit RdmContainer(QObject* parent = nullptr);
    ~RdmContainer() override;

    // The project's "/rdmcontainer.xml": the per-model tables, merged into
    // what the catalogue holds on load.
    XmlFiles::LoadResult loadRdmContainerData(const QString& directory)
    {
        return RdmContainerFile(*this).load(directory);
    }
    bool saveRdmContainerData(const QString& directory) { return RdmContainerFile(*this).save(directory); }
    // Section readers shared with the custom parameter file; each reads only
    // an element carrying its section's name.
    void readSupParams(const QDomElement& section) { RdmContainerFile(*this).readSupParams(section); }
    void readSupParamDescrs(const QDomElement& section)
    {
        RdmContainerFile(*this).readSupParamDescrs(section);
    }
    // What the operator made of the catalogue's content since the project was opened (custom
    // parameter files loaded); what devices report notes nothing.
    OperatorEdits& operatorEdits() { return m_operatorEdits; }

    // Display texts of single values; a value without a row gives the
    // table's default text naming the value in decimal.
    QString commandClassText(int value) const;
    QString pidName(int pid) const;
    QString dataTypeText(int value) const;
    QString paramCommandClassText(int value) const;
    QString lampStateText(int value) const;
    QString lampOnModeText(int value) const;
    QString onOffText(int value) const;
    QString identifyModeText(int value) const;
    QString powerStateText(int value) const;
    QString displayInvertText(int value) const;
    QString lockStateText(int value) const;
    QString endpointModeText(int value) const;
    QString statusTypeText(int value) const;
    QString nackReasonText(int value) const;
    QString productCategoryText(int value) const;
    QString sensorTypeText(int value) const;
    QString unitText(int value) const;
    QString prefixText(int value) const;
    // Ids with bit 15 come from the model's own texts, others from the
    // standard table; empty when none is known.
    QString statusMessageText(quint64 modelKey, quint16 id) const;

    // Bounds of the per-model cache, which a flood of answers (every software version a new model)
    // would otherwise grow without end, and with it the requests that fill it and the project's
    // catalogue file. A show holds at most a few hundred device models and software versions:
    // MaxModels leaves room for several times that. Of a model beyond it only the supported
    // parameters are kept (the request filter lets a device's requests leave by them) and no
    // description is asked for; its devices are still read for their own values.
    static constexpr int MaxModels = 1024;
    // The standard bounds each table of a model (255 personalities, 255 sensors per sub-device,
    // 512 sub-devices, the manufacturer PIDs 0x8000-0xFFDF, 512 slots), but their products (512
    // sub-devices x 255 personalities x 512 slots) exceed any memory: the cache keeps at most this
    // many entries over all models. A large show's few hundred models need some tens of thousands
    // (labels, personalities, slots, sensors); full, the cache takes about ten MB and its file
    // under ten MB.
    static constexpr int MaxEntries = 65536;
    // Supported-parameter entries are not among those: without its list a device gets only the
    // required requests, so the lists have a bound of their own, far above what any run meets
    // (some 2,000 models of a hundred parameters), which only a flood of models reaches; full,
    // they take some ten MB more and eight MB of the file.
    static constexpr int MaxSupportedEntries = 1 << 18;
    static constexpr quint16 MaxSubDevice = 512;
    static constexpr int MaxSensors = 255;
    static constexpr int MaxSlots = 512;
    // Whether the cache keeps the model, taking it in while there is room. The first model
    // refused is logged (limitReached), the ones after it are not.
    bool admitModel(quint64 modelKey);
    // Whether the model is kept and one more entry fits: what asking a device for a description
    // needs. A refusal is logged as in admitModel.
    bool hasRoomFor(quint64 modelKey);
    // A model that is not kept and can no longer be taken in.
    bool refusesModel(quint64 modelKey) const;
    // Whether a supported-parameter list is kept for the model or can still be started: what
    // asking a device for SUPPORTED_PARAMETERS needs. A refusal is logged once (limitReached).
    bool hasRoomForSupportedParams(quint64 modelKey);
    // A model without a supported-parameter list that can no longer get one.
    bool refusesSupportedParams(quint64 modelKey) const;
    int modelCount() const { return m_keptModels.size(); }
    int entryCount() const { return m_entries; }
    int supportedEntryCount() const { return m_supportedEntries; }

    // The PIDs every responder is taken to support.
    const QList<quint16>& mandatoryPids() const { return m_mandatoryPids; }
    bool isMandatoryPid(quint16 pid) const;

    // Per-model readers.
    QString manufacturerName(quint64 modelKey) const;
    QString modelName(quint64 modelKey) const;
    QString softwareVersionLabel(quint64 modelKey) const;
    QString personalityDescription(quint64 modelKey, quint8 personality) const;
    quint16 personalityFootprint(quint64 modelKey, quint8 personality) const;
    // Each sub-device keeps its own personalities (0: the device itself, as above). The name is
    // empty and the footprint 0 while the device has not described the personality.
    QString personalityName(quint64 modelKey, quint16 subDevice, quint8 personality) const;
    quint16 personalityFootprint(quint64 modelKey, quint16 subDevice, quint8 personality) const;
    // What an operator chooses a personality by: "name (footprint)"; a personality the device did
    // not describe shows its number and, where known (here or as knownFootprint), its footprint.
    QString personalityText(quint64 modelKey, quint16 subDevice, quint8 personality,
                            quint16 knownFootprint = 0) const;
    // "Personality n": what stands for a personality without a name.
    QString personalityNumberText(quint8 personality) const;
    QString dimmerCurveDescription(quint64 modelKey, quint8 personality, quint8 curve) const;
    quint8 dimmerCurveDescriptionCount(quint64 modelKey, quint8 personality) const;
    QString lockStateDescription(quint64 modelKey, quint8 lockState) const;
    quint8 lockStateDescriptionCount(quint64 modelKey) const;
    QString endpointTimingDescription(quint64 modelKey, quint16 subDevice, quint8 timing) const;
    // The ordered map of timing texts, or null.
    const QMap<quint8, QString>* endpointTimingDescriptions(quint64 modelKey, quint16 subDevice) const;
    RdmParamDescription* paramDescription(quint64 modelKey, quint16 pid) const;
    RdmSensorDefinition* sensorDefinition(quint64 modelKey, quint16 subDevice, quint16 sensor) const;
    // The slots of a personality ordered by offset, or null.
    const QMap<quint16, RdmSlotInfo*>* slotInfoMap(quint64 modelKey, quint16 subDevice,
                                                   quint8 personality) const;
    RdmSlotInfo* slotInfo(quint64 modelKey, quint16 subDevice, quint8 personality, quint16 offset) const;
    bool hasSupportedParams(quint64 modelKey) const;
    // An entry is a PID, with bit 16 (SubDeviceEntry) set when a sub-device
    // other than 0 reported it; a plain PID matches only entries without it.
    static constexpr quint32 SubDeviceEntry = 0x10000;
    bool isParamSupported(quint64 modelKey, quint32 entry) const;
    QList<quint16> supportedParamsInRange(quint64 modelKey, quint16 subDevice, quint16 first, quint16 last,
                                          bool includeMandatory) const;
    bool hasStatusIdDescription(quint64 modelKey, quint16 id) const;

    // Per-model writers. Labels keep the first text of a model.
    void addManufacturer(quint64 modelKey, const QString& text);
    void addModel(quint64 modelKey, const QString& text);
    void addSoftwareVersionLabel(quint64 modelKey, const QString& text);
    void addPersonality(quint64 modelKey, quint8 personality, quint16 footprint, const QString& name);
    void addPersonality(quint64 modelKey, quint16 subDevice, quint8 personality, quint16 footprint,
                        const QString& name);
    void addDimmerCurveDescription(quint64 modelKey, quint8 personality, quint8 curve, const QString& text);
    void addEndpointTimingDescription(quint64 modelKey, quint16 subDevice, quint8 timing,
                                      const QString& text);
    // True when the caller has to ask for the texts 1 to count.
    bool setLockStateCount(quint64 modelKey, quint8 count);
    void addLockStateDescription(quint64 modelKey, quint8 lockState, const QString& text);
    bool setDimmerCurveCount(quint64 modelKey, quint8 personality, quint8 count);
    void ensureSupportedParams(quint64 modelKey);
    void addSupportedParam(quint64 modelKey, quint32 entry);
    // Only a manufacturer PID (0x8000-0xFFDF) is described. True when a new record was made.
    bool addParamDescription(quint64 modelKey, quint16 pid);
    // The record of (modelKey, pid) was filled from the device's answer: paramDescriptionChanged.
    void announceParamDescription(quint64 modelKey, quint16 pid)
    {
        emit paramDescriptionChanged(modelKey, pid);
    }
    // True when the definitions were recreated. Sensors bound to replaced
    // definitions are re-bound (sensorDefinitionsReplaced) before those go.
    bool setSensorCount(quint64 modelKey, quint16 subDevice, quint16 count);
    // Takes ownership of the record (deleted when it is not kept); true when it is kept.
    bool addSlotInfo(quint64 modelKey, quint16 subDevice, quint8 personality, quint16 offset,
                     RdmSlotInfo* slot);
    void addStatusIdDescription(quint64 modelKey, quint16 id, const QString& text);

signals:
    void rdmMessageDescriptionAdded(qulonglong modelKey);
    // What the device told of a manufacturer-specific parameter arrived (or came again).
    void paramDescriptionChanged(qulonglong modelKey, quint16 pid);
    // Once for the model bound and once for the entry bound, when it first refuses something.
    void limitReached(const QString& message);
    // Emitted just before the previous definitions are deleted; replacement
    // holds the new ones by sensor number (possibly fewer, possibly none).
    void sensorDefinitionsReplaced(const QList<RdmSensorDefinition*>& previous,
                                   const QList<RdmSensorDefinition*>& replacement);

private:
    // The file reads and writes the per-model tables as they are.
    friend class RdmContainerFile;

    using TextTable = QHash<int, QString>;
    static QString lookup(const TextTable& table, int value, const QString& fallback);
    // The list, made with its "Unlocked" entry when missing; null when the model is not kept.
    QStringList* lockStateList(quint64 modelKey);
    // Counts count new entries; false (nothing counted, logged once) when they do not fit.
    bool takeEntries(int count);
    void logEntryLimit();
    void releaseEntries(int count) { m_entries -= count; }
    void logSupportedLimit(quint64 modelKey);
    // Logs and announces a bound's first refusal; later ones stay silent.
    void logLimitOnce(bool& logged, const QString& message);
    // A text of a model's own (label, name, description) under the key, once.
    void addModelText(QHash<quint64, QString>& table, quint64 modelKey, const QString& text);

    // Fixed tables, in the order they are built.
    TextTable m_commandClasses;
    TextTable m_pidNames;
    TextTable m_statusTypes;
    TextTable m_productCategories;
    TextTable m_sensorTypes;
    TextTable m_units;
    TextTable m_prefixes;
    TextTable m_lampStates;
    TextTable m_lampOnModes;
    TextTable m_onOff;
    TextTable m_identifyModes;
    TextTable m_statusMessages;
    TextTable m_nackReasons;
    TextTable m_dataTypes;
    TextTable m_paramCommandClasses;
    TextTable m_displayInvert;
    TextTable m_lockStates;
    TextTable m_powerStates;
    TextTable m_slotTypes;
    TextTable m_endpointModes;
    QList<quint16> m_mandatoryPids;

    // Per-model cache: the models it keeps and the entries it holds over all of them.
    QSet<quint64> m_keptModels;
    int m_entries = 0;
    bool m_modelLimitLogged = false;
    bool m_entryLimitLogged = false;
    int m_supportedEntries = 0;
    bool m_supportedLimitLogged = false;
    QHash<quint64, QString> m_manufacturers;
    QHash<quint64, QString> m_models;
    QHash<quint64, QString> m_softwareVerLabels;
    QHash<quint64, QHash<quint8, quint16>> m_persFootprints;
    QHash<quint64, QHash<quint8, QString>> m_persNames;
    // The personalities of sub-devices 1 and up, by model and sub-device number.
    QHash<quint64, QHash<quint16, QHash<quint8, quint16>>> m_subPersFootprints;
    QHash<quint64, QHash<quint16, QHash<quint8, QString>>> m_subPersNames;
    QHash<quint64, QList<quint32>> m_supParams;
    // The same entries as a set: a model may list hundreds of thousands.
    QHash<quint64, QSet<quint32>> m_supParamSets;
    QHash<quint64, QHash<quint16, RdmParamDescription*>> m_supParamDescrs;
    QHash<quint64, QHash<quint16, QString>> m_statusMsgIds;
    QHash<quint64, QHash<quint16, QList<RdmSensorDefinition*>>> m_sensorDefinitions;
    QHash<quint64, QHash<quint8, QHash<quint8, QString>>> m_dimmerCurves;
    QHash<quint64, QStringList> m_lockStateDescriptions;
    QHash<quint64, QHash<quint16, QHash<quint8, QMap<quint16, RdmSlotInfo*>>>> m_slotInfo;
    QHash<quint64, QHash<quint16, QMap<quint8, QString>>> m_endpointTiming;
    OperatorEdits m_operatorEdits;
};
