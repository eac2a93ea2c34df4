/*
 * Turns the per-model cache of the RDM catalogue into the project's rdmcontainer.xml and back.
 * Saving walks the catalogue's private hashes directly, one XML section per table, with the model
 * key as an attribute on each model's element. Loading goes the other way through the catalogue's
 * public adders and setters, so its size bounds and its rules for texts already present apply to
 * file data as they do to device answers. Each section reader checks the section's tag itself,
 * which lets the loader offer every section to every reader. Tag and attribute names are spelled
 * out separately in writer and reader and have to match.
 */
#include "RdmContainerFile.h"

#include "RdmContainer.h"
#include "RdmParamDescription.h"
#include "RdmSensorDefinition.h"
#include "RdmSlotInfo.h"
#include "RdmXmlValues.h"
#include "XmlFiles.h"

#include <QDir>
#include <QDomDocument>

namespace {

// Decimal text of the whole 64-bit key. Manufacturer 1, model 2 and version 3 give 1 << 48 | 2 <<
// 32 | 3, written as "281483566645251". The key is never split into its parts in the file.
QString modelId(quint64 modelKey)
{
    return QString::number(modelKey);
}

// Counterpart of modelId. The result stays at 64 bits, because narrowing it would cut off the
// manufacturer in the top 16 bits and the model below it, and make different models share one key.
quint64 modelKeyOf(const QDomElement& element)
{
    return RdmXmlValues::unsignedAttribute(element, QStringLiteral("id"));
}

// Shared by the writers of all sections, so that each per-model element carries its key in the
// same "id" attribute that modelKeyOf reads.
QDomElement appendModelList(QDomDocument& document, QDomElement& section, const QString& tag,
                            quint64 modelKey)
{
    QDomElement list = RdmXmlValues::appendElement(document, section, tag);
    list.setAttribute(QStringLiteral("id"), modelId(modelKey));
    // A QDomElement is a handle to a shared node, so returning it by value copies no XML. What the
    // caller adds to the returned element lands in the document.
    return list;
}

// Serves the three tables that hold a single text per model. Here the per-model element is itself
// the entry, with key and text side by side as attributes, instead of a list with children.
void writeLabels(QDomDocument& document, QDomElement& section, const QString& tag,
                 const QHash<quint64, QString>& labels)
{
    for (auto it = labels.constBegin(); it != labels.constEnd(); ++it) {
        QDomElement element = appendModelList(document, section, tag, it.key());
        // The texts were reported by devices and may hold control characters that XML 1.0 cannot
        // carry, so they go through xmlSafe before they become attribute values.
        element.setAttribute(QStringLiteral("name"), RdmXmlValues::xmlSafe(it.value()));
    }
}

// Through the catalogue's adder: the first text stays, and the catalogue's bounds hold.
void readLabels(const QDomElement& section, const QString& tag, RdmContainer& catalogue,
                void (RdmContainer::*add)(quint64, const QString&))
{
    // The adder arrives as a member function pointer, so one loop fills models, manufacturers and
    // version labels alike. An adder passed here needs exactly the (key, text) signature.
    RdmXmlValues::forEachChild(section, tag, [&](const QDomElement& element) {
        (catalogue.*add)(modelKeyOf(element), element.attribute(QStringLiteral("name")));
    });
}

} // namespace

// Keeps a reference and owns nothing, so the catalogue has to outlive this object. RdmContainer
// creates a temporary one around itself for each call, and no state is carried from one load or
// save to the next.
RdmContainerFile::RdmContainerFile(RdmContainer& catalogue) : m_catalogue(catalogue) {}

// Merges the file into the catalogue without clearing it first. What happens to data already there
// depends on the table: labels keep their first text, while the fields of a parameter description
// are overwritten.
XmlFiles::LoadResult RdmContainerFile::load(const QString& directory)
{
    QDomDocument document;
    // The slash is added whether or not the directory ends in one, and cleanPath folds a double
    // one: "show/" becomes "show//rdmcontainer.xml" and then "show/rdmcontainer.xml".
    const XmlFiles::LoadResult result =
        XmlFiles::load(QDir::cleanPath(directory + QStringLiteral("/rdmcontainer.xml")),
                       QStringLiteral("RdmContainer"), "loadRdmContainerData", document);
    // Returns before any reader runs, so a failed load leaves the catalogue as it was.
    if (!result)
        return result;
    const QDomElement root = document.documentElement();
    // Sections are taken in file order, not in the order of the calls below. A reader whose tag
    // does not match returns at once, so one section is used by at most one reader and an unknown
    // section is passed over. File order matters only when the catalogue's bounds are reached:
    // entries read earlier take the room first.
    for (QDomElement section = root.firstChildElement(); !section.isNull();
         section = section.nextSiblingElement()) {
        readSensorDefinitions(section);
        readStatusMsgIds(section);
        readSupParams(section);
        readSupParamDescrs(section);
        readModels(section);
        readManufacturers(section);
        readSoftwareVerLabels(section);
        readDmxPersFootprints(section);
        readDimmerCurves(section);
        readLockStates(section);
        readSlotInfo(section);
        readEndpointTiming(section);
    }
    // Still the result of XmlFiles::load. Entries that the catalogue refuses or a reader skips do
    // not change it.
    return result;
}

// Builds the complete document in memory before XmlFiles::save gets it, so the file reflects the
// tables at one moment as long as nothing changes them during the call.
bool RdmContainerFile::save(const QString& directory) const
{
    // This name goes into the document type declaration. The root element has another name,
    // "RdmContainer", which is the one load passes to XmlFiles::load, so a change to the root's
    // name has to be made in both places.
    QDomDocument document(QStringLiteral("RdmContainerData"));
    QDomElement root = XmlFiles::createRoot(document, QStringLiteral("RdmContainer"));
    writeSections(document, root);
    return XmlFiles::save(QDir::cleanPath(directory + QStringLiteral("/rdmcontainer.xml")), document);
}

// Reads the private tables as a friend of RdmContainer. Each section element is written even when
// its table is empty. QHash iteration has no defined order, so two saves of the same content may
// list models differently; the readers rely on the ids, not on positions.
void RdmContainerFile::writeSections(QDomDocument& document, QDomElement& root) const
{
    // Nested as model, sub-device, sensor. The table is a list per sub-device, so the sensor
    // number is the position in that list.
    QDomElement sensors = RdmXmlValues::appendElement(document, root, QStringLiteral("SensorDefinitions"));
    for (auto model = m_catalogue.m_sensorDefinitions.constBegin();
         model != m_catalogue.m_sensorDefinitions.constEnd(); ++model) {
        QDomElement list = appendModelList(document, sensors, QStringLiteral("SensDefList"), model.key());
        // A sub-device with an empty list still gets its element, and on load that element leads
        // to a setSensorCount call with 0.
        for (auto sub = model->constBegin(); sub != model->constEnd(); ++sub) {
            QDomElement subList =
                RdmXmlValues::appendElement(document, list, QStringLiteral("SubDevSensList"));
            subList.setAttribute(QStringLiteral("subId"), sub.key());
            for (int index = 0; index < sub->size(); ++index) {
                // The entry is used without a null test, so the lists in this table must hold only
                // real definitions.
                const RdmSensorDefinition* definition = sub->at(index);
                QDomElement element =
                    RdmXmlValues::appendElement(document, subList, QStringLiteral("SensorDefinition"));
                // The position is written out because the reader assigns by number, not by the
                // order of the elements.
                element.setAttribute(QStringLiteral("listId"), index);
                element.setAttribute(QStringLiteral("type"), definition->type());
                element.setAttribute(QStringLiteral("unit"), definition->unit());
                element.setAttribute(QStringLiteral("prefix"), definition->prefix());
                element.setAttribute(QStringLiteral("rangeMin"), definition->rangeMin());
                element.setAttribute(QStringLiteral("rangeMax"), definition->rangeMax());
                element.setAttribute(QStringLiteral("normalMin"), definition->normalMin());
                element.setAttribute(QStringLiteral("normalMax"), definition->normalMax());
                element.setAttribute(QStringLiteral("recVal"), definition->recordedValueSupport());
                element.setAttribute(QStringLiteral("descr"),
                                     RdmXmlValues::xmlSafe(definition->description()));
            }
        }
    }

    QDomElement statusIds = RdmXmlValues::appendElement(document, root, QStringLiteral("StatusMsgIds"));
    for (auto model = m_catalogue.m_statusMsgIds.constBegin(); model != m_catalogue.m_statusMsgIds.constEnd();
         ++model) {
        QDomElement list =
            appendModelList(document, statusIds, QStringLiteral("StatusMsgIdList"), model.key());
        for (auto id = model->constBegin(); id != model->constEnd(); ++id) {
            QDomElement element = RdmXmlValues::appendElement(document, list, QStringLiteral("StatusMsgId"));
            element.setAttribute(QStringLiteral("statId"), id.key());
            element.setAttribute(QStringLiteral("descr"), RdmXmlValues::xmlSafe(id.value()));
        }
    }

    // Written from the list, not from the set that holds the same entries, so the order within a
    // model is kept across save and load.
    QDomElement supParams = RdmXmlValues::appendElement(document, root, QStringLiteral("SupParams"));
    for (auto model = m_catalogue.m_supParams.constBegin(); model != m_catalogue.m_supParams.constEnd();
         ++model) {
        QDomElement list = appendModelList(document, supParams, QStringLiteral("SupParamsList"), model.key());
        for (quint32 entry : model.value()) {
            QDomElement element = RdmXmlValues::appendElement(document, list, QStringLiteral("SupParam"));
            // The full entry is written, including SubDeviceEntry. PID 0x0080 reported by a
            // sub-device is 0x10080 and appears as 65664, while the same PID from the device
            // itself appears as 128.
            element.setAttribute(QStringLiteral("param"), entry);
        }
    }

    QDomElement descriptions = RdmXmlValues::appendElement(document, root, QStringLiteral("SupParamDescrs"));
    for (auto model = m_catalogue.m_supParamDescrs.constBegin();
         model != m_catalogue.m_supParamDescrs.constEnd(); ++model) {
        QDomElement list =
            appendModelList(document, descriptions, QStringLiteral("SupParamDescrList"), model.key());
        for (auto pid = model->constBegin(); pid != model->constEnd(); ++pid) {
            const RdmParamDescription* description = pid.value();
            // A PID may be present in the hash without a record. It is left out of the file, since
            // there would be no fields to write.
            if (!description)
                continue;
            QDomElement element =
                RdmXmlValues::appendElement(document, list, QStringLiteral("SupParamDescr"));
            // This is the key in the hash, and the reader finds the record by it. The "pid"
            // attribute next to it is the record's own field and is restored separately.
            element.setAttribute(QStringLiteral("paramId"), pid.key());
            element.setAttribute(QStringLiteral("pid"), description->pid());
            element.setAttribute(QStringLiteral("getPdl"), description->getPdl());
            element.setAttribute(QStringLiteral("getReturnPdl"), description->getReturnPdl());
            element.setAttribute(QStringLiteral("setPdl"), description->setPdl());
            element.setAttribute(QStringLiteral("setReturnPdl"), description->setReturnPdl());
            element.setAttribute(QStringLiteral("varSetPdlId"), description->varSetPdlId());
            element.setAttribute(QStringLiteral("varGetPdlId"), description->varGetPdlId());
            element.setAttribute(QStringLiteral("dataType"), description->dataType());
            element.setAttribute(QStringLiteral("cmdClass"), description->cmdClass());
            element.setAttribute(QStringLiteral("type"), description->type());
            element.setAttribute(QStringLiteral("unit"), description->unit());
            element.setAttribute(QStringLiteral("prefix"), description->prefix());
            element.setAttribute(QStringLiteral("min"), description->min());
            element.setAttribute(QStringLiteral("max"), description->max());
            element.setAttribute(QStringLiteral("def"), description->defaultValue());
            element.setAttribute(QStringLiteral("descr"), RdmXmlValues::xmlSafe(description->descr()));
        }
    }

    // The three label sections share writeLabels and differ only in tag and table. Their readers
    // repeat the same pairs of section and element tags.
    QDomElement models = RdmXmlValues::appendElement(document, root, QStringLiteral("Models"));
    writeLabels(document, models, QStringLiteral("Model"), m_catalogue.m_models);
    QDomElement manufacturers = RdmXmlValues::appendElement(document, root, QStringLiteral("Manufacturers"));
    writeLabels(document, manufacturers, QStringLiteral("Manufacturer"), m_catalogue.m_manufacturers);
    QDomElement versions = RdmXmlValues::appendElement(document, root, QStringLiteral("SoftwareVerLabels"));
    writeLabels(document, versions, QStringLiteral("SoftwareVerLabel"), m_catalogue.m_softwareVerLabels);

    QDomElement personalities =
        RdmXmlValues::appendElement(document, root, QStringLiteral("DmxPersFootprints"));
    // Footprints and names live in two hashes with the same keys. The footprint hash drives the
    // loop and the name is looked up for each personality it holds.
    for (auto model = m_catalogue.m_persFootprints.constBegin();
         model != m_catalogue.m_persFootprints.constEnd(); ++model) {
        QDomElement list =
            appendModelList(document, personalities, QStringLiteral("DmxPersFootprintList"), model.key());
        for (auto pers = model->constBegin(); pers != model->constEnd(); ++pers) {
            QDomElement element =
                RdmXmlValues::appendElement(document, list, QStringLiteral("DmxPersFootprint"));
            // A quint8 key promotes to int when the setAttribute overload is chosen, so
            // personality 5 is written as "5" and not as a character.
            element.setAttribute(QStringLiteral("persId"), pers.key());
            element.setAttribute(QStringLiteral("footprint"), pers.value());
            element.setAttribute(
                QStringLiteral("name"),
                RdmXmlValues::xmlSafe(m_catalogue.personalityDescription(model.key(), pers.key())));
        }
    }

    // One level deeper than the footprints, because a model's curve texts are kept separately for
    // each personality.
    QDomElement curves = RdmXmlValues::appendElement(document, root, QStringLiteral("DimmerCurves"));
    for (auto model = m_catalogue.m_dimmerCurves.constBegin(); model != m_catalogue.m_dimmerCurves.constEnd();
         ++model) {
        QDomElement list =
            appendModelList(document, curves, QStringLiteral("DimCurveDescrList"), model.key());
        for (auto pers = model->constBegin(); pers != model->constEnd(); ++pers) {
            QDomElement persList =
                RdmXmlValues::appendElement(document, list, QStringLiteral("DevPersDimCurveList"));
            persList.setAttribute(QStringLiteral("persId"), pers.key());
            for (auto curve = pers->constBegin(); curve != pers->constEnd(); ++curve) {
                QDomElement element =
                    RdmXmlValues::appendElement(document, persList, QStringLiteral("DimmerDescr"));
                element.setAttribute(QStringLiteral("curveId"), curve.key());
                element.setAttribute(QStringLiteral("descr"), RdmXmlValues::xmlSafe(curve.value()));
            }
        }
    }

    QDomElement lockStates = RdmXmlValues::appendElement(document, root, QStringLiteral("LockStates"));
    for (auto model = m_catalogue.m_lockStateDescriptions.constBegin();
         model != m_catalogue.m_lockStateDescriptions.constEnd(); ++model) {
        QDomElement list =
            appendModelList(document, lockStates, QStringLiteral("LockStateDescrList"), model.key());
        // The index in the list is the lock state number, and index 0 is the "Unlocked" entry the
        // catalogue makes when it starts a list. Writing the number lets the reader put each text
        // back at its place.
        for (int state = 0; state < model->size(); ++state) {
            QDomElement element =
                RdmXmlValues::appendElement(document, list, QStringLiteral("LockStateDescr"));
            element.setAttribute(QStringLiteral("state"), state);
            element.setAttribute(QStringLiteral("descr"), RdmXmlValues::xmlSafe(model->at(state)));
        }
    }

    // Each element is named after what it contains, while its attribute says what it belongs to:
    // SubDevList carries the model id, PersList the sub-device and SlotList the personality.
    QDomElement slotSection = RdmXmlValues::appendElement(document, root, QStringLiteral("SlotInfo"));
    for (auto model = m_catalogue.m_slotInfo.constBegin(); model != m_catalogue.m_slotInfo.constEnd();
         ++model) {
        QDomElement list = appendModelList(document, slotSection, QStringLiteral("SubDevList"), model.key());
        for (auto sub = model->constBegin(); sub != model->constEnd(); ++sub) {
            QDomElement persList = RdmXmlValues::appendElement(document, list, QStringLiteral("PersList"));
            persList.setAttribute(QStringLiteral("subDev"), sub.key());
            for (auto pers = sub->constBegin(); pers != sub->constEnd(); ++pers) {
                QDomElement slotList =
                    RdmXmlValues::appendElement(document, persList, QStringLiteral("SlotList"));
                slotList.setAttribute(QStringLiteral("pers"), pers.key());
                for (auto slot = pers->constBegin(); slot != pers->constEnd(); ++slot) {
                    const RdmSlotInfo* info = slot.value();
                    // A null slot record is skipped in the same way as a null parameter
                    // description. Its offset is then absent from the file.
                    if (!info)
                        continue;
                    QDomElement element =
                        RdmXmlValues::appendElement(document, slotList, QStringLiteral("Slot"));
                    element.setAttribute(QStringLiteral("offset"), slot.key());
                    element.setAttribute(QStringLiteral("type"), info->slotType());
                    element.setAttribute(QStringLiteral("id"), info->slotLabelId());
                    element.setAttribute(QStringLiteral("descr"), RdmXmlValues::xmlSafe(info->description()));
                    element.setAttribute(QStringLiteral("defaultVal"), info->defaultValue());
                }
            }
        }
    }

    // Uses the tag SubDevList as the slot section does, but with DescrList children. The section's
    // own tag is what keeps the two apart on load.
    QDomElement timing = RdmXmlValues::appendElement(document, root, QStringLiteral("EndpointTiming"));
    for (auto model = m_catalogue.m_endpointTiming.constBegin();
         model != m_catalogue.m_endpointTiming.constEnd(); ++model) {
        QDomElement list = appendModelList(document, timing, QStringLiteral("SubDevList"), model.key());
        for (auto sub = model->constBegin(); sub != model->constEnd(); ++sub) {
            QDomElement descrList = RdmXmlValues::appendElement(document, list, QStringLiteral("DescrList"));
            descrList.setAttribute(QStringLiteral("subDev"), sub.key());
            for (auto id = sub->constBegin(); id != sub->constEnd(); ++id) {
                QDomElement element =
                    RdmXmlValues::appendElement(document, descrList, QStringLiteral("Descr"));
                element.setAttribute(QStringLiteral("id"), id.key());
                element.setAttribute(QStringLiteral("descr"), RdmXmlValues::xmlSafe(id.value()));
            }
        }
    }
}

// Works in two steps per sub-device: the catalogue first creates as many definitions as there are
// elements, then each element fills the one its number names. Filling before creating would find
// nothing to fill.
void RdmContainerFile::readSensorDefinitions(const QDomElement& section)
{
    if (section.tagName() != QLatin1String("SensorDefinitions"))
        return;
    RdmXmlValues::forEachChild(section, QStringLiteral("SensDefList"), [&](const QDomElement& list) {
        const quint64 modelKey = modelKeyOf(list);
        RdmXmlValues::forEachChild(list, QStringLiteral("SubDevSensList"), [&](const QDomElement& subList) {
            const quint16 subDevice =
                quint16(RdmXmlValues::unsignedAttribute(subList, QStringLiteral("subId")));
            // Counted by elements, not by attribute values: a hostile file
            // cannot size an allocation. Sensor numbers are 8 bits on the wire.
            const int count = qMin(RdmXmlValues::countChildren(subList, QStringLiteral("SensorDefinition")),
                                   RdmContainer::MaxSensors);
            // With 300 elements the count is 255, for sensors 0 to 254. The return value is not
            // needed, because the lookup below shows for each element whether there is a
            // definition to fill.
            m_catalogue.setSensorCount(modelKey, subDevice, quint16(count));
            RdmXmlValues::forEachChild(
                subList, QStringLiteral("SensorDefinition"), [&](const QDomElement& element) {
                    // Two elements with the same number fill the same definition, and the later
                    // one's values stand.
                    const quint16 index =
                        quint16(RdmXmlValues::unsignedAttribute(element, QStringLiteral("listId")));
                    RdmSensorDefinition* definition =
                        m_catalogue.sensorDefinition(modelKey, subDevice, index);
                    // No definition exists for a number beyond the count, or when the catalogue
                    // did not keep the model or had no room. The element is dropped and the rest
                    // are still read.
                    if (!definition)
                        return;
                    // Type, unit and prefix are cut to their low 8 bits before they become an int,
                    // so a value of 256 in the file turns into 0.
                    definition->setType(
                        int(RdmXmlValues::unsignedAttribute(element, QStringLiteral("type")) & 0xFF));
                    definition->setUnit(
                        int(RdmXmlValues::unsignedAttribute(element, QStringLiteral("unit")) & 0xFF));
                    definition->setPrefix(
                        int(RdmXmlValues::unsignedAttribute(element, QStringLiteral("prefix")) & 0xFF));
                    // Ranges are signed 16-bit numbers, so a lower bound of -40 comes back as -40.
                    // A number outside that width is cut to its low 16 bits: 40000 becomes -25536.
                    definition->setRangeMin(
                        qint16(RdmXmlValues::signedAttribute(element, QStringLiteral("rangeMin"))));
                    definition->setRangeMax(
                        qint16(RdmXmlValues::signedAttribute(element, QStringLiteral("rangeMax"))));
                    definition->setNormalMin(
                        qint16(RdmXmlValues::signedAttribute(element, QStringLiteral("normalMin"))));
                    definition->setNormalMax(
                        qint16(RdmXmlValues::signedAttribute(element, QStringLiteral("normalMax"))));
                    definition->setRecordedValueSupport(
                        quint8(RdmXmlValues::unsignedAttribute(element, QStringLiteral("recVal"))));
                    // A missing attribute gives an empty text, the default of
                    // QDomElement::attribute.
                    definition->setDescription(element.attribute(QStringLiteral("descr")));
                });
        });
    });
}

// Hands each text to the catalogue one by one. Ids are cut to 16 bits and keep bit 15, which
// statusMessageText uses to tell a model's own texts from the standard ones.
void RdmContainerFile::readStatusMsgIds(const QDomElement& section)
{
    if (section.tagName() != QLatin1String("StatusMsgIds"))
        return;
    RdmXmlValues::forEachChild(section, QStringLiteral("StatusMsgIdList"), [&](const QDomElement& list) {
        const quint64 modelKey = modelKeyOf(list);
        RdmXmlValues::forEachChild(list, QStringLiteral("StatusMsgId"), [&](const QDomElement& element) {
            m_catalogue.addStatusIdDescription(
                modelKey, quint16(RdmXmlValues::unsignedAttribute(element, QStringLiteral("statId"))),
                element.attribute(QStringLiteral("descr")));
        });
    });
}

// Also reached through RdmContainer for the custom parameter file, so it may not rely on load
// having run or on other sections having been read.
void RdmContainerFile::readSupParams(const QDomElement& section)
{
    if (section.tagName() != QLatin1String("SupParams"))
        return;
    RdmXmlValues::forEachChild(section, QStringLiteral("SupParamsList"), [&](const QDomElement& list) {
        const quint64 modelKey = modelKeyOf(list);
        RdmXmlValues::forEachChild(list, QStringLiteral("SupParam"), [&](const QDomElement& element) {
            // The value has to stay wider than 16 bits. Cut to quint16, the entry 0x10080 would
            // become 0x0080 and a sub-device's parameter would pass for one of the device itself.
            m_catalogue.addSupportedParam(
                modelKey, quint32(RdmXmlValues::unsignedAttribute(element, QStringLiteral("param"))));
        });
    });
}

// Also used for the custom parameter file. A record that already exists for the same model and PID
// is filled again, so whichever source is read last determines its fields.
void RdmContainerFile::readSupParamDescrs(const QDomElement& section)
{
    if (section.tagName() != QLatin1String("SupParamDescrs"))
        return;
    RdmXmlValues::forEachChild(section, QStringLiteral("SupParamDescrList"), [&](const QDomElement& list) {
        const quint64 modelKey = modelKeyOf(list);
        RdmXmlValues::forEachChild(list, QStringLiteral("SupParamDescr"), [&](const QDomElement& element) {
            // Returns the unsigned value at full width. Each use below narrows it to the size of
            // its field.
            const auto number = [&](const char* name) {
                return RdmXmlValues::unsignedAttribute(element, QLatin1String(name));
            };
            // For the fields that are kept as signed 32-bit numbers, so that a minimum of -100
            // survives the way through the file.
            const auto signedNumber = [&](const char* name) {
                return qint32(RdmXmlValues::signedAttribute(element, QLatin1String(name)));
            };
            // Only the low 16 bits count: 98304 in the file is 0x18000 and becomes 0x8000, the
            // first manufacturer PID.
            const quint16 paramId = quint16(number("paramId"));
            // The result is ignored on purpose of the lookup that follows: false can also mean
            // that the record was there already, and such a record is to be filled too.
            m_catalogue.addParamDescription(modelKey, paramId);
            // None for a PID that is no manufacturer's, or beyond the catalogue's bounds.
            RdmParamDescription* description = m_catalogue.paramDescription(modelKey, paramId);
            if (!description)
                return;
            // Set from its own attribute, not from paramId. The two can differ in a file edited by
            // hand, and the record stays filed under paramId.
            description->setPid(quint16(number("pid")));
            description->setGetPdlSize(quint8(number("getPdl")));
            description->setGetReturnPdlSize(quint8(number("getReturnPdl")));
            description->setSetPdlSize(quint8(number("setPdl")));
            description->setSetReturnPdlSize(quint8(number("setReturnPdl")));
            description->setVarSetPdlId(quint8(number("varSetPdlId")));
            description->setVarGetPdlId(quint8(number("varGetPdlId")));
            description->setDataType(signedNumber("dataType"));
            description->setCmdClass(signedNumber("cmdClass"));
            description->setType(signedNumber("type"));
            description->setUnit(signedNumber("unit"));
            description->setPrefix(signedNumber("prefix"));
            description->setMin(signedNumber("min"));
            description->setMax(signedNumber("max"));
            description->setDefaultValue(signedNumber("def"));
            description->setDescr(element.attribute(QStringLiteral("descr")));
        });
    });
}

// Unlike the list readers, the three label readers put the work inside the tag test, since one
// call to readLabels is all they do.
void RdmContainerFile::readModels(const QDomElement& section)
{
    if (section.tagName() == QLatin1String("Models"))
        readLabels(section, QStringLiteral("Model"), m_catalogue, &RdmContainer::addModel);
}

void RdmContainerFile::readManufacturers(const QDomElement& section)
{
    if (section.tagName() == QLatin1String("Manufacturers"))
        readLabels(section, QStringLiteral("Manufacturer"), m_catalogue, &RdmContainer::addManufacturer);
}

void RdmContainerFile::readSoftwareVerLabels(const QDomElement& section)
{
    if (section.tagName() == QLatin1String("SoftwareVerLabels"))
        readLabels(section, QStringLiteral("SoftwareVerLabel"), m_catalogue,
                   &RdmContainer::addSoftwareVersionLabel);
}

// Calls the addPersonality overload without a sub-device, matching the table that the writer takes
// this section from.
void RdmContainerFile::readDmxPersFootprints(const QDomElement& section)
{
    if (section.tagName() != QLatin1String("DmxPersFootprints"))
        return;
    RdmXmlValues::forEachChild(section, QStringLiteral("DmxPersFootprintList"), [&](const QDomElement& list) {
        const quint64 modelKey = modelKeyOf(list);
        RdmXmlValues::forEachChild(list, QStringLiteral("DmxPersFootprint"), [&](const QDomElement& element) {
            m_catalogue.addPersonality(
                modelKey, quint8(RdmXmlValues::unsignedAttribute(element, QStringLiteral("persId"))),
                quint16(RdmXmlValues::unsignedAttribute(element, QStringLiteral("footprint"))),
                element.attribute(QStringLiteral("name")));
        });
    });
}

// Three nested levels mirror the hash: the model key and the personality are read once on their
// level and captured for the curves below.
void RdmContainerFile::readDimmerCurves(const QDomElement& section)
{
    if (section.tagName() != QLatin1String("DimmerCurves"))
        return;
    RdmXmlValues::forEachChild(section, QStringLiteral("DimCurveDescrList"), [&](const QDomElement& list) {
        const quint64 modelKey = modelKeyOf(list);
        RdmXmlValues::forEachChild(
            list, QStringLiteral("DevPersDimCurveList"), [&](const QDomElement& persList) {
                const quint8 personality =
                    quint8(RdmXmlValues::unsignedAttribute(persList, QStringLiteral("persId")));
                RdmXmlValues::forEachChild(
                    persList, QStringLiteral("DimmerDescr"), [&](const QDomElement& element) {
                        m_catalogue.addDimmerCurveDescription(
                            modelKey, personality,
                            quint8(RdmXmlValues::unsignedAttribute(element, QStringLiteral("curveId"))),
                            element.attribute(QStringLiteral("descr")));
                    });
            });
    });
}

// Passes each text with its number, so the elements may come in any order as far as this reader is
// concerned.
void RdmContainerFile::readLockStates(const QDomElement& section)
{
    if (section.tagName() != QLatin1String("LockStates"))
        return;
    RdmXmlValues::forEachChild(section, QStringLiteral("LockStateDescrList"), [&](const QDomElement& list) {
        const quint64 modelKey = modelKeyOf(list);
        RdmXmlValues::forEachChild(list, QStringLiteral("LockStateDescr"), [&](const QDomElement& element) {
            // 8 bits: a list holds at most 256 texts whatever the file says.
            m_catalogue.addLockStateDescription(
                modelKey, quint8(RdmXmlValues::unsignedAttribute(element, QStringLiteral("state"))),
                element.attribute(QStringLiteral("descr")));
        });
    });
}

// Walks down model, sub-device and personality, and builds one record per Slot element. The number
// of slots comes from the elements present, as the file holds no separate count.
void RdmContainerFile::readSlotInfo(const QDomElement& section)
{
    if (section.tagName() != QLatin1String("SlotInfo"))
        return;
    RdmXmlValues::forEachChild(section, QStringLiteral("SubDevList"), [&](const QDomElement& list) {
        const quint64 modelKey = modelKeyOf(list);
        RdmXmlValues::forEachChild(list, QStringLiteral("PersList"), [&](const QDomElement& persList) {
            const quint16 subDevice =
                quint16(RdmXmlValues::unsignedAttribute(persList, QStringLiteral("subDev")));
            RdmXmlValues::forEachChild(
                persList, QStringLiteral("SlotList"), [&](const QDomElement& slotList) {
                    const quint8 personality =
                        quint8(RdmXmlValues::unsignedAttribute(slotList, QStringLiteral("pers")));
                    RdmXmlValues::forEachChild(
                        slotList, QStringLiteral("Slot"), [&](const QDomElement& element) {
                            // Allocated here but handed over below. Type and label id are
                            // constructor arguments, the other fields follow through setters.
                            auto* slot = new RdmSlotInfo(
                                int(RdmXmlValues::signedAttribute(element, QStringLiteral("type"))),
                                int(RdmXmlValues::signedAttribute(element, QStringLiteral("id"))));
                            slot->setDescription(element.attribute(QStringLiteral("descr")));
                            slot->setDefaultValue(quint8(
                                RdmXmlValues::unsignedAttribute(element, QStringLiteral("defaultVal"))));
                            // Ownership passes with this call. The catalogue deletes a record it
                            // does not keep, so the pointer must not be used afterwards or deleted
                            // here, and the result needs no check. All fields are therefore set
                            // beforehand.
                            m_catalogue.addSlotInfo(
                                modelKey, subDevice, personality,
                                quint16(RdmXmlValues::unsignedAttribute(element, QStringLiteral("offset"))),
                                slot);
                        });
                });
        });
    });
}

// The section test comes first for a reason: SubDevList also occurs in the slot section, and there
// its children are PersList elements.
void RdmContainerFile::readEndpointTiming(const QDomElement& section)
{
    if (section.tagName() != QLatin1String("EndpointTiming"))
        return;
    RdmXmlValues::forEachChild(section, QStringLiteral("SubDevList"), [&](const QDomElement& list) {
        const quint64 modelKey = modelKeyOf(list);
        RdmXmlValues::forEachChild(list, QStringLiteral("DescrList"), [&](const QDomElement& descrList) {
            // The sub-device is read on the DescrList level and shared by all texts below it.
            // Sub-device 0 is the device itself.
            const quint16 subDevice =
                quint16(RdmXmlValues::unsignedAttribute(descrList, QStringLiteral("subDev")));
            RdmXmlValues::forEachChild(descrList, QStringLiteral("Descr"), [&](const QDomElement& element) {
                m_catalogue.addEndpointTimingDescription(
                    modelKey, subDevice,
                    quint8(RdmXmlValues::unsignedAttribute(element, QStringLiteral("id"))),
                    element.attribute(QStringLiteral("descr")));
            });
        });
    });
}
