#include "ShowData.h"

#include "LampDevice.h"
#include "LampPatchChannel.h"
#include "LampType.h"
#include "LampTypeParser.h"
#include "LampXmlReader.h"
#include "ListText.h"
#include "NodePatchMapper.h"
#include "Preferences.h"
#include "RegularFile.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {
const QString scheduleFile = QStringLiteral("/lampschedule.xml");

const QHash<QString, int>& noEnumeration()
{
    static const QHash<QString, int> empty;
    return empty;
}

const QHash<int, QString>& defaultProtocolNames()
{
    static const QHash<int, QString> names{{0, QStringLiteral("ArtNet")}};
    return names;
}

const QHash<int, QPair<int, int>>& defaultProtocolRanges()
{
    static const QHash<int, QPair<int, int>> ranges{{0, qMakePair(0, 0x7FFF)}};
    return ranges;
}

// A part's file, named relative to the folder of the type's "main.xml". Only the file name is
// taken off: a folder whose name holds "main.xml" stays as it is.
QString partPath(const QString& mainPath, const QString& xmlFile)
{
    return QFileInfo(mainPath).path() + QLatin1Char('/') + xmlFile;
}

QString tooManyChannelsCause(const QString& name, const QString& path)
{
    return ShowData::tr("the fixture type \"%1\" (%2) makes a fixture of more than %3 DMX channels")
        .arg(name, path)
        .arg(ShowData::maxFixtureChannels);
}

QString tooLargeGroupCause(const QString& name, const QString& path)
{
    return ShowData::tr("the fixture type \"%1\" (%2) makes a patch group of more than %3 DMX channels, "
                        "more than a universe can carry")
        .arg(name, path)
        .arg(ShowData::maxGroupChannels);
}

// Why the fixture file at path, loaded into reader, gave no type: parseCause says what the parser
// refused.
QString parseFailureCause(LampXmlReader& reader, const LampType& type, const QString& path,
                          const QString& parseCause)
{
    // The reader stops at the first channel past the cap: a part is a group of its own or in one,
    // so the group can't be patched.
    if (type.dmxChannelCount() > ShowData::maxGroupChannels)
        return tooLargeGroupCause(reader.modelName(), path);
    const XmlFiles::LoadResult& read = reader.loadResult();
    if (!read)
        return ShowData::tr("the fixture file %1 can't be read: %2").arg(path, read.cause);
    const QString name = reader.modelName();
    if (reader.kind() != LampXmlKind::DeviceDescription || name.isEmpty())
        return ShowData::tr("the fixture file %1: %2").arg(path, parseCause);
    return ShowData::tr("the fixture type \"%1\" (%2): %3").arg(name, path, parseCause);
}

// The folder of a type's file.
QString typeFolderOf(const QString& filePath)
{
    return QFileInfo(filePath).path();
}
} // namespace

ShowData::ShowData(QObject* parent)
    : QObject(parent), m_categories(&noEnumeration()), m_channelNames(&noEnumeration()),
      m_protocolNames(&defaultProtocolNames()), m_protocolRanges(&defaultProtocolRanges())
{
}

ShowData::~ShowData()
{
    // Devices release their slots into the tables and tell the mapper: they go first.
    std::map<int, std::unique_ptr<LampDevice>> devices;
    devices.swap(m_devices);
    m_order.clear();
    devices.clear();
    m_types.clear();
    m_patch.clear();
}

void ShowData::setLampEnumerations(const Enumeration* categories, const Enumeration* channelNames)
{
    m_categories = categories ? categories : &noEnumeration();
    m_channelNames = channelNames ? channelNames : &noEnumeration();
}

void ShowData::setProtocolNames(const QHash<int, QString>* names)
{
    m_protocolNames = names ? names : &defaultProtocolNames();
}

void ShowData::setProtocolRanges(const QHash<int, QPair<int, int>>* ranges)
{
    m_protocolRanges = ranges ? ranges : &defaultProtocolRanges();
}

void ShowData::setNodePatchMapper(NodePatchMapper* mapper)
{
    m_mapper = mapper;
}

NodePatchMapper* ShowData::nodePatchMapper() const
{
    return m_mapper.data();
}

bool ShowData::isInsidePath(const QString& base, const QString& path)
{
    static const QRegularExpression driveLetter(QStringLiteral("^[A-Za-z]:"));
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')) ||
        driveLetter.match(path).hasMatch())
        return false;
    const QStringList names = path.split(QLatin1Char('/'));
    for (const QString& name : names) {
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            return false;
    }
    const QString cleanBase = QDir::cleanPath(base);
    return QDir::cleanPath(cleanBase + QLatin1Char('/') + path).startsWith(cleanBase + QLatin1Char('/'));
}

QString ShowData::tooManyPartsCause(const QString& name, const QString& path)
{
    return tr("the fixture type \"%1\" (%2) makes a fixture of more than %3 parts")
        .arg(name, path)
        .arg(maxFixtureParts);
}

LampType* ShowData::insertLampType(const QString& manufacturer, const QString& path, const QString& base,
                                   QString* cause)
{
    QStringList enclosing;
    return readLampType(manufacturer, path, base, enclosing, cause);
}

LampType* ShowData::readLampType(const QString& manufacturer, const QString& path, const QString& base,
                                 QStringList& enclosing, QString* cause)
{
    const auto known = m_types.find(path);
    if (known != m_types.end())
        return known->second.get();

    LampXmlReader reader;
    const LampXmlKind kind = reader.load(path);
    QList<LampType::Part> parts;
    // What a fixture of the type holds, summed while its parts are read: every part is within
    // the caps, so the sums can't overflow before they pass one.
    int fixtureParts = 0;
    int fixtureChannels = 0;
    LampType::GroupChannels groups;
    if (kind == LampXmlKind::MainDevice) {
        const QString name = reader.mainDeviceName();
        // A type that is its own part, directly or through others, would be read for ever.
        if (enclosing.contains(path)) {
            if (cause)
                *cause = tr("the fixture type \"%1\" (%2) contains itself as a part").arg(name, path);
            qDebug().noquote() << QStringLiteral("Refused fixture type %1: it contains itself").arg(path);
            return nullptr;
        }
        if (enclosing.size() >= maxTypeNesting) {
            if (cause)
                *cause = tr("the fixture type \"%1\" (%2) is nested deeper than %3 levels of parts")
                             .arg(name, path)
                             .arg(maxTypeNesting);
            qDebug().noquote() << QStringLiteral("Refused fixture type %1: nested too deep").arg(path);
            return nullptr;
        }
        const QString folder = QFileInfo(path).absolutePath();
        enclosing.append(path);
        while (reader.nextSubDevice() != -1) {
            const QString xmlFile = reader.subDeviceXmlFile();
            // A part's file must lie inside the type's folder.
            if (!isInsidePath(folder, xmlFile)) {
                qDebug().noquote() << QStringLiteral("Refused part file %1 of %2").arg(xmlFile, path);
                if (cause)
                    *cause = tr("the fixture type \"%1\" (%2) names the part file \"%3\" outside its folder")
                                 .arg(name, path, xmlFile);
                enclosing.removeLast();
                return nullptr;
            }
            const LampType* partType =
                readLampType(manufacturer, partPath(path, xmlFile), base, enclosing, cause);
            if (!partType) {
                enclosing.removeLast();
                return nullptr;
            }
            fixtureParts += partType->fixtureParts();
            fixtureChannels += partType->fixtureChannels();
            const bool startsGroup = reader.subDeviceStartsGroup();
            const LampType::GroupChannels partGroups =
                startsGroup ? partType->groupChannels().startingGroup() : partType->groupChannels();
            groups = groups.then(partGroups);
            if (groups.largest() > maxGroupChannels) {
                if (cause)
                    *cause = tooLargeGroupCause(name, path);
                qDebug().noquote()
                    << QStringLiteral("Refused fixture type %1: a patch group too large").arg(path);
                enclosing.removeLast();
                return nullptr;
            }
            if (fixtureParts > maxFixtureParts) {
                if (cause)
                    *cause = tooManyPartsCause(name, path);
                qDebug().noquote() << QStringLiteral("Refused fixture type %1: too many parts").arg(path);
                enclosing.removeLast();
                return nullptr;
            }
            if (fixtureChannels > maxFixtureChannels) {
                if (cause)
                    *cause = tooManyChannelsCause(name, path);
                qDebug().noquote() << QStringLiteral("Refused fixture type %1: too many channels").arg(path);
                enclosing.removeLast();
                return nullptr;
            }
            parts << LampType::Part{xmlFile, startsGroup, reader.subDeviceName()};
        }
        enclosing.removeLast();
    }
    auto type = std::make_unique<LampType>(*m_categories, *m_channelNames);
    QString parseCause;
    if (parseLampType(*type, reader, &parseCause)) {
        qDebug().noquote() << "Unable to parse lamp type: " + path;
        if (cause)
            *cause = parseFailureCause(reader, *type, path, parseCause);
        return nullptr;
    }
    if (kind == LampXmlKind::MainDevice) {
        type->setManufacturer(manufacturer);
        type->setParts(parts);
        type->setFixtureSize(fixtureParts, fixtureChannels);
        type->setGroupChannels(groups);
    }
    type->setFilePath(path);
    if (!base.isEmpty()) {
        type->setBase(QDir::cleanPath(base));
    } else if (const auto library = Preferences::instance()->getLampLibraryPath()) {
        type->setBase(QDir::cleanPath(*library));
    }
    LampType* inserted = type.get();
    m_types.emplace(path, std::move(type));
    qDebug().noquote() << "Lamp type inserted: " + path;
    return inserted;
}

int ShowData::addLampDevice(const QString& path, int id, LampDevice* parent, bool patchFlag)
{
    if (!parent && (id == 0 || isLampDeviceIdInUse(id))) {
        qDebug().noquote()
            << QStringLiteral("Lamp device ID %1 is in use or invalid: %2 not added").arg(id).arg(path);
        return 0;
    }
    // The type was read by insertLampType: its kind and parts come from there, the files are
    // not read again.
    LampType* type = lampType(path);
    if (!type) {
        qDebug().noquote() << "Invalid file: " + path;
        return 0;
    }
    if (!parent && !fitsShow(type, 1)) {
        qDebug().noquote()
            << QStringLiteral("Lamp device %1 not added: the show would pass its bounds").arg(id);
        return 0;
    }
    if (!type->isMainDevice()) {
        auto device = std::make_unique<LampDevice>(this, type, parent, patchFlag);
        if (parent) {
            parent->addSubDevice(id, std::move(device));
        } else {
            device->setId(id);
            countFixture(device.get(), 1);
            m_devices[id] = std::move(device);
        }
        return id;
    }

    // A part that is a type of parts of its own takes its own start when flagged, as a flagged
    // description does: the bound and the dock's tabs count it as a patch group of its own.
    auto device = std::make_unique<LampDevice>(this, type, parent, patchFlag);
    int number = 1;
    for (const LampType::Part& part : type->parts()) {
        if (addLampDevice(partPath(path, part.xmlFile), number, device.get(), part.startsGroup) == 0)
            return 0;
        ++number;
    }
    if (parent) {
        parent->addSubDevice(id, std::move(device));
        return id;
    }
    device->setId(id);
    countFixture(device.get(), 1);
    m_devices[id] = std::move(device);
    m_order.append(id);
    if (m_rowsValid)
        m_rows.insert(id, m_order.size() - 1);
    emit lampDeviceAdded(m_order.size() - 1);
    return id;
}

int ShowData::patchLampDevice(LampDevice* device, QList<PatchPosition>& starts, PatchPosition& position,
                              bool checkOnly)
{
    if (!device)
        return -1;
    const int result = device->patch(starts, position, checkOnly, walkContext());
    // Patched whole: the patch it waited for is done with.
    if (!checkOnly && result == 0 && device->isPatched())
        device->clearPendingPatch();
    emit lampDeviceChanged(lampDeviceRow(device));
    return result;
}

std::optional<LampPatchRefusal> ShowData::placeLampDevice(LampDevice* device,
                                                          const QList<PatchPosition>& starts,
                                                          const PatchPosition& running)
{
    if (!device)
        return std::nullopt;
    LampPatchRefusal refusal;
    refusal.id = device->rootId();
    refusal.typeName = device->type() ? device->type()->name() : QString();
    PatchWalk check;
    check.context = walkContext();
    device->checkPatch(starts, running, check);
    if (check.startsMissing) {
        refusal.reason = LampPatchRefusal::Reason::StartsMissing;
        refusal.startCount = starts.size();
        refusal.partCount = device->patchPartCount();
    } else if (check.overflowPart) {
        refusal.reason = LampPatchRefusal::Reason::PastLastSlot;
        refusal.part = check.overflowPart->parent() ? check.overflowPart->number() : 1;
        refusal.channel = check.overflowChannel;
        refusal.address = check.overflowAddress;
    } else if (check.conflictFound) {
        refusal.address = check.conflictAddress;
        refusal.universeKey = check.conflictUniverseKey;
        refusal.owner = check.conflictOwner;
        refusal.ownerNotLoaded = check.conflictOwnerNotLoaded;
    } else {
        QList<PatchPosition> remaining = starts;
        PatchPosition position = running;
        // Checked clean, so the patch places every channel; should it still meet a taken slot,
        // nothing of it is kept.
        if (patchLampDevice(device, remaining, position, false) == 0)
            return std::nullopt;
        device->unpatch();
    }
    return refusal;
}

void ShowData::nameTakenSlot(LampPatchRefusal& refusal, quint64 universeKey, int address, int owner,
                             bool ownerNotLoaded)
{
    refusal.universeKey = universeKey;
    refusal.address = address;
    refusal.owner = owner;
    refusal.ownerNotLoaded = ownerNotLoaded;
}

QList<LampPatchRefusal> ShowData::patchLampDevices(const QList<int>& ids, const QList<LampPatchGroup>& groups,
                                                   bool dryRun)
{
    QList<LampPatchRefusal> refusals;
    // The slots the fixtures of a dry run would take: the next fixture meets them there as it
    // would meet them in the tables.
    PatchWalk::Slots claimed;
    // Which fixture of the dry run claimed a slot: the one a later fixture is refused over, as the
    // real run finds it in the tables.
    QHash<QPair<quint64, int>, int> claimedBy;
    qint64 n = -1;
    for (const int id : ids) {
        ++n;
        LampDevice* device = lampDevice(id);
        if (!device)
            continue;
        QList<PatchPosition> starts;
        PatchPosition running;
        const bool fits = batchStarts(groups, n, starts, running);
        LampPatchRefusal refusal;
        refusal.id = id;
        refusal.typeName = device->type() ? device->type()->name() : QString();
        // Without a group there is no start to place the fixture at.
        if (groups.isEmpty())
            refusal.reason = LampPatchRefusal::Reason::NoPatchGroup;
        if (fits && dryRun) {
            PatchWalk check;
            check.taken = &claimed;
            check.context = walkContext();
            device->checkPatch(starts, running, check);
            if (check.isClean()) {
                claimed.insert(check.claimed.begin(), check.claimed.end());
                for (const auto& slot : check.claimed)
                    claimedBy.insert(qMakePair(slot.first, slot.second), id);
                continue;
            }
            if (check.overflowPart) {
                refusal.reason = LampPatchRefusal::Reason::PastLastSlot;
                refusal.part = check.overflowPart->parent() ? check.overflowPart->number() : 1;
                refusal.channel = check.overflowChannel;
                refusal.address = check.overflowAddress;
            } else if (check.conflictFound && !check.startsMissing) {
                const int owner =
                    check.conflictOwner
                        ? check.conflictOwner
                        : claimedBy.value(qMakePair(check.conflictUniverseKey, check.conflictAddress - 1));
                nameTakenSlot(refusal, check.conflictUniverseKey, check.conflictAddress, owner,
                              check.conflictOwnerNotLoaded);
            }
        } else if (fits) {
            const std::optional<LampPatchRefusal> placed = placeLampDevice(device, starts, running);
            if (!placed)
                continue;
            // A batch names the fixture and, for a channel past the last slot, where it would lie;
            // the dry run, which knows no owner of a slot it only claims, gives the same.
            if (placed->reason == LampPatchRefusal::Reason::PastLastSlot) {
                refusal.reason = placed->reason;
                refusal.part = placed->part;
                refusal.channel = placed->channel;
                refusal.address = placed->address;
            } else if (placed->reason == LampPatchRefusal::Reason::SlotsTaken && placed->address != 0) {
                // The operator hears where the fixture met a taken slot and whose it is.
                nameTakenSlot(refusal, placed->universeKey, int(placed->address), placed->owner,
                              placed->ownerNotLoaded);
            }
            // Patch (in the schedule's menu) tries the fixture there again.
            device->setPendingPatch(LampDevice::PendingPatch{starts, running, false, std::nullopt, false});
        }
        refusals << refusal;
        if (!dryRun)
            device->unpatch();
    }
    return refusals;
}

QList<LampPatchRefusal> ShowData::patchPendingLampDevices(const QList<int>& ids)
{
    QList<LampPatchRefusal> refusals;
    for (const int id : ids) {
        LampDevice* device = lampDevice(id);
        if (!device || device->isPatched())
            continue;
        if (!device->pendingPatch()) {
            LampPatchRefusal refusal;
            refusal.id = id;
            refusal.reason = patchGroups(device->type()).isEmpty() ? LampPatchRefusal::Reason::NoPatchGroup
                                                                   : LampPatchRefusal::Reason::NoPatch;
            refusal.typeName = device->type() ? device->type()->name() : QString();
            refusals << refusal;
            continue;
        }
        // A copy: placing drops the pending patch.
        const LampDevice::PendingPatch pending = *device->pendingPatch();
        if (pending.leadUnreadable) {
            refusals << leadStartRefusal(device, pending.leadStart.value_or(QString()));
            continue;
        }
        if (const std::optional<LampPatchRefusal> refusal =
                placeLampDevice(device, pending.starts, pending.running))
            refusals << *refusal;
    }
    return refusals;
}

bool ShowData::batchStarts(const QList<LampPatchGroup>& groups, qint64 n, QList<PatchPosition>& starts,
                           PatchPosition& running)
{
    // Each group's start in 64 bits: a group that would run past the last slot makes the fixture
    // unpatchable rather than losing its upper channels.
    bool haveRunning = false;
    for (const LampPatchGroup& group : groups) {
        const qint64 address = qint64(group.channel) + n * qint64(group.align);
        if (address < 1 || address + std::max(group.footprint, 1) - 1 > LampPatchUniverse::slotCount)
            return false;
        const PatchPosition position{group.universeKey, quint16(address)};
        if (group.startsGroup) {
            starts << position;
        } else if (!haveRunning) {
            running = position;
            haveRunning = true;
        }
    }
    if (!haveRunning && !starts.isEmpty())
        running = starts.first();
    return !groups.isEmpty();
}

std::unique_ptr<LampDevice> ShowData::takeLampDevice(int id, const LampDevice* device)
{
    auto it = m_devices.find(id);
    if (it == m_devices.end() || (device && it->second.get() != device))
        return nullptr;
    std::unique_ptr<LampDevice> taken = std::move(it->second);
    m_devices.erase(it);
    return taken;
}

void ShowData::destroyLampDevice(std::unique_ptr<LampDevice> device)
{
    if (!device)
        return;
    device->unpatch();
    device.reset();
}

void ShowData::removeLampDevice(int row, LampDevice* device)
{
    const int id = device ? lampDeviceId(device) : lampDeviceIdAt(row);
    if (id == 0)
        return;
    if (row < 0 || row >= m_order.size() || m_order.at(row) != id)
        row = m_order.indexOf(id);
    removeLampDeviceRows(row, row);
}

void ShowData::removeLampDeviceRows(int first, int last)
{
    if (first < 0 || last >= m_order.size() || first > last)
        return;
    for (int row = first; row <= last; ++row) {
        std::unique_ptr<LampDevice> taken = takeLampDevice(m_order.at(row), nullptr);
        countFixture(taken.get(), -1);
        destroyLampDevice(std::move(taken));
    }
    m_order.erase(m_order.begin() + first, m_order.begin() + last + 1);
    // Re-indexed when next asked for: removing many runs of rows one after the other re-indexes once.
    m_rowsValid = false;
}

void ShowData::removeLampDevice(LampDevice* device)
{
    removeLampDevice(lampDeviceRow(device), device);
}

void ShowData::clear()
{
    emit lampDeviceDataAboutToBeCleared();
    std::map<int, std::unique_ptr<LampDevice>> devices;
    devices.swap(m_devices);
    m_order.clear();
    m_rows.clear();
    m_rowsValid = true;
    m_showParts = 0;
    m_showChannels = 0;
    // The entries of the project that the open could not take go with it.
    m_kept.clear();
    for (auto& entry : devices)
        destroyLampDevice(std::move(entry.second));
    emit lampDeviceDataCleared();
}

LampDevice* ShowData::lampDevice(int id) const
{
    const auto it = m_devices.find(id);
    return it == m_devices.end() ? nullptr : it->second.get();
}

int ShowData::lampDeviceId(const LampDevice* device) const
{
    if (!device)
        return 0;
    const auto it = m_devices.find(device->id());
    if (it != m_devices.end() && it->second.get() == device)
        return it->first;
    return 0;
}

int ShowData::lampDeviceRow(const LampDevice* device) const
{
    const int id = lampDeviceId(device);
    if (id == 0)
        return -1;
    indexRows();
    return m_rows.value(id, -1);
}

void ShowData::indexRows() const
{
    if (m_rowsValid)
        return;
    m_rows.clear();
    m_rows.reserve(m_order.size());
    for (int row = 0; row < m_order.size(); ++row)
        m_rows.insert(m_order.at(row), row);
    m_rowsValid = true;
}

void ShowData::countFixture(const LampDevice* device, int sign)
{
    if (!device || !device->type())
        return;
    m_showParts += sign * device->type()->fixtureParts();
    m_showChannels += sign * device->type()->fixtureChannels();
}

bool ShowData::fitsShow(const LampType* type, qint64 count) const
{
    if (!type || count < 0)
        return false;
    return m_showParts + count * type->fixtureParts() <= maxShowParts &&
           m_showChannels + count * type->fixtureChannels() <= maxShowChannels;
}

QString ShowData::noPatchGroupCause(const LampType& type, const QString& path)
{
    if (type.fixtureChannels() == 0)
        return tr("the fixture type \"%1\" (%2) has no patch group: its parts hold no DMX channel, so its "
                  "fixtures can be added but not patched")
            .arg(type.name(), path);
    return tr("the fixture type \"%1\" (%2) has no patch group: its parts step over no DMX address, so its "
              "fixtures can be added but not patched")
        .arg(type.name(), path);
}

namespace {
// The walk behind ShowData::patchGroups: the parts in patch order, each flagged one closing the
// group before it. Only a group that holds DMX channels is one: a flagged part whose group holds
// none (a type of flagged parts of its own) takes no start, as the patch itself walks it.
struct GroupWalk
{
    const ShowData& show;
    QList<LampType::PatchGroup> groups;
    LampType::PatchGroup current;
    bool holdsChannels = false;
    // A flagged group that holds channels but steps over no address: no start and step place it.
    bool unplaceable = false;

    void close()
    {
        if (!holdsChannels)
            return;
        if (current.footprint != 0)
            groups << current;
        else if (current.startsGroup)
            unplaceable = true;
    }
    void walk(const LampType* type, bool flagged, const QString& name)
    {
        if (flagged) {
            close();
            current = LampType::PatchGroup{name, 0, true};
            holdsChannels = false;
        }
        current.footprint += type->advance();
        holdsChannels = holdsChannels || type->dmxChannelCount() > 0;
        for (const LampType::Part& part : type->parts()) {
            if (const LampType* partType = show.lampType(partPath(type->filePath(), part.xmlFile)))
                walk(partType, part.startsGroup, part.name);
        }
    }
};
} // namespace

QList<LampType::PatchGroup> ShowData::patchGroups(const LampType* type) const
{
    if (!type)
        return {};
    GroupWalk walk{*this, {}, {}};
    walk.walk(type, false, QString());
    walk.close();
    if (walk.unplaceable)
        return {};
    return walk.groups;
}

int ShowData::lampDeviceIdAt(int row) const
{
    return row >= 0 && row < m_order.size() ? m_order.at(row) : 0;
}

LampType* ShowData::lampType(const QString& path) const
{
    const auto it = m_types.find(path);
    return it == m_types.end() ? nullptr : it->second.get();
}

PatchWalk::Context ShowData::walkContext()
{
    PatchWalk::Context context;
    context.tables = &m_patch;
    context.kept = &m_kept;
    context.mapper = m_mapper.data();
    return context;
}

LampPatchUniverse* ShowData::patchUniverse(quint64 key) const
{
    return m_patch.universe(key);
}

LampPatchUniverse* ShowData::createPatchUniverse(quint64 key)
{
    return m_patch.createUniverse(key);
}

QString ShowData::universeText(quint64 universeKey) const
{
    const QString protocol = m_protocolNames->value(int(universeKey >> 32));
    const quint32 universe = quint32(universeKey);
    return protocol.isEmpty() ? tr("universe %1").arg(universe)
                              : tr("%1 universe %2").arg(protocol).arg(universe);
}

LampPatchRefusal ShowData::leadStartRefusal(const LampDevice* device, const QString& leadStart)
{
    LampPatchRefusal refusal;
    refusal.id = device->rootId();
    refusal.reason = LampPatchRefusal::Reason::LeadStartUnreadable;
    refusal.typeName = device->type() ? device->type()->name() : QString();
    refusal.leadStart = leadStart;
    return refusal;
}

QString ShowData::unplacedText(const LampPatchRefusal& refusal) const
{
    const QString fixture = tr("fixture %1 (%2)").arg(refusal.id).arg(refusal.typeName);
    switch (refusal.reason) {
    case LampPatchRefusal::Reason::PastLastSlot:
        return tr("%1: part %2 channel %3 would lie at DMX address %4")
            .arg(fixture)
            .arg(refusal.part)
            .arg(refusal.channel)
            .arg(refusal.address);
    case LampPatchRefusal::Reason::StartsMissing:
        return tr("%1: its patch gives %n start addresses, its type needs %2", nullptr, refusal.startCount)
            .arg(fixture, QString::number(refusal.partCount));
    case LampPatchRefusal::Reason::LeadStartUnreadable:
        return tr("%1: its leadstart \"%2\" is not a protocol/universe/channel in range, so nothing says "
                  "where its parts before the first patch group go")
            .arg(fixture, refusal.leadStart);
    case LampPatchRefusal::Reason::SlotsTaken:
    case LampPatchRefusal::Reason::NoPatch:
    case LampPatchRefusal::Reason::NoPatchGroup:
        break;
    }
    if (refusal.address == 0)
        return tr("%1: some of its DMX addresses are in use").arg(fixture);
    if (refusal.owner == 0)
        return tr("%1: two of its channels would share DMX address %2 of %3")
            .arg(fixture)
            .arg(refusal.address)
            .arg(universeText(refusal.universeKey));
    return tr("%1: DMX address %2 of %3 is in use by fixture %4")
        .arg(fixture)
        .arg(refusal.address)
        .arg(universeText(refusal.universeKey))
        .arg(refusal.owner);
}

namespace {
const QString leadStartAttribute = QStringLiteral("leadstart");
// Fixtures the open could not take named in the box; the rest are counted.
constexpr int namedKeptFixtures = ListText::maxLines;
} // namespace

QString ShowData::positionText(const PatchPosition& position) const
{
    return QStringLiteral("%1/%2/%3")
        .arg(m_protocolNames->value(int(position.universeKey >> 32)))
        .arg(quint32(position.universeKey))
        .arg(position.address);
}

std::optional<PatchPosition> ShowData::parsePosition(const QString& text) const
{
    // "protocol/universe/channel" and nothing else: a text that reads as a position only in part
    // would move the parts it places.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,10}$"));
    const QStringList fields = text.split(QLatin1Char('/'));
    if (fields.size() != 3 || !number.match(fields.at(1)).hasMatch() ||
        !number.match(fields.at(2)).hasMatch())
        return std::nullopt;
    const int protocol = m_protocolNames->key(fields.at(0), -1);
    if (protocol < 0 || fields.at(0).isEmpty() || !m_protocolRanges->contains(protocol))
        return std::nullopt;
    const QPair<int, int> range = m_protocolRanges->value(protocol);
    const qint64 universe = fields.at(1).toLongLong();
    const qint64 channel = fields.at(2).toLongLong();
    if (universe < range.first || universe > range.second || channel < 1 ||
        channel > LampPatchUniverse::slotCount)
        return std::nullopt;
    return PatchPosition{(quint64(quint32(protocol)) << 32) | quint64(quint32(universe)), quint16(channel)};
}

QList<PatchPosition> ShowData::storedStarts(const QDomElement& entry) const
{
    QList<PatchPosition> starts;
    for (QDomElement info = entry.firstChildElement(QStringLiteral("PatchInfo")); !info.isNull();
         info = info.nextSiblingElement(QStringLiteral("PatchInfo"))) {
        const quint64 protocol =
            quint64(quint32(m_protocolNames->key(info.attribute(QStringLiteral("protocol")), 0)));
        const quint32 universe = info.attribute(QStringLiteral("universe")).toUInt(nullptr, 10);
        const quint16 address = info.attribute(QStringLiteral("channel")).toUShort(nullptr, 10);
        starts << PatchPosition{(protocol << 32) | universe, address};
    }
    return starts;
}

void ShowData::keepEntry(const QDomElement& entry, KeptLampDevices::Entry kept)
{
    if (kept.holdsId) {
        kept.addresses = storedStarts(entry);
        if (entry.hasAttribute(leadStartAttribute)) {
            if (const std::optional<PatchPosition> lead = parsePosition(entry.attribute(leadStartAttribute)))
                kept.addresses.prepend(*lead);
        }
    }
    m_kept.keep(entry, kept);
}

QStringList ShowData::keptLampDevices() const
{
    QStringList lines;
    for (int i = 0; i < m_kept.count(); ++i) {
        if (lines.size() == namedKeptFixtures) {
            lines << ListText::more(m_kept.count() - namedKeptFixtures);
            break;
        }
        const KeptLampDevices::Device& kept = m_kept.at(i);
        lines << tr("fixture %1 skipped: %2").arg(kept.shownId(), kept.reason);
    }
    return lines;
}

bool ShowData::isLampDeviceIdInUse(int id) const
{
    return m_devices.count(id) || m_kept.device(id);
}

XmlFiles::LoadResult ShowData::LoadLampScheduleData(const QString& directory)
{
    m_unplaced.clear();
    QDomDocument document;
    // Every entry is loaded, as one part of the show at least, or kept: a file of more entries than
    // both bounds together names more than KeptLampDevices::maxFixtures that can't be loaded. It is refused
    // before its document is built, which would cost more than a GB for a file of a million.
    const qint64 entryBound = qint64(maxShowParts) + KeptLampDevices::maxFixtures;
    bool pastKeptBound = XmlFiles::countRootChildren(directory + scheduleFile, QStringLiteral("LampId"),
                                                     entryBound) > entryBound;
    XmlFiles::LoadResult result;
    result.path = directory + scheduleFile;
    if (!pastKeptBound)
        result =
            XmlFiles::load(result.path, QStringLiteral("LampSchedule"), "LoadLampScheduleData", document);
    // The views list the kept fixtures too: those of an earlier open go inside their reset.
    emit lampDevicesAboutToBeLoaded();
    m_kept.clear();
    m_kept.setDirectory(directory);
    if (!result) {
        emit lampDevicesLoaded();
        return result;
    }
    const QDomElement root = document.documentElement();
    const int firstRow = m_order.size();
    // Texts many kept entries have alike are held once: a reason, a type folder, a manufacturer.
    QSet<QString> texts;
    const auto shared = [&texts](const QString& text) { return *texts.insert(text); };
    // What a type the open could not read gave, the cause of a refusal (empty when there is none),
    // and whether a type's file is there: each type is read and looked for once, however many
    // fixtures name it.
    QHash<QString, QString> unreadTypes;
    QHash<QString, bool> typeFiles;
    const auto typeFilePresent = [&typeFiles](const QString& path) {
        auto file = typeFiles.find(path);
        if (file == typeFiles.end())
            file = typeFiles.insert(path, QFileInfo(path).isFile());
        return file.value();
    };
    // The fixture the next kept entry follows.
    int previous = 0;
    for (QDomElement entry = root.firstChildElement(QStringLiteral("LampId")); !entry.isNull();
         entry = entry.nextSiblingElement(QStringLiteral("LampId"))) {
        const QString typeFolder = entry.attribute(QStringLiteral("type"));
        const QString manufacturer = entry.attribute(QStringLiteral("manufacturer"));
        const QString legend = entry.attribute(QStringLiteral("legend"));
        const QString idText = entry.attribute(QStringLiteral("id"));
        bool isNumber = false;
        const uint number = idText.toUInt(&isNumber, 10);
        // 0: the entry gives no ID a fixture can have.
        const int id = isNumber && number <= uint(std::numeric_limits<int>::max()) ? int(number) : 0;
        // Only a type inside the project is looked at: a project file never reaches outside it.
        const bool inside = !typeFolder.isEmpty() && isInsidePath(directory, typeFolder);
        const QString path =
            inside ? directory + QLatin1Char('/') + typeFolder + QStringLiteral("/main.xml") : QString();
        // An entry the show can't take stays in the project as it is stored, for every save; past
        // the bound of such entries the file is not loaded at all (false). One that gives no usable
        // ID, or one already used, holds neither the ID nor its stored addresses: it is written back
        // and nothing more.
        const auto keep = [&](const QString& reason, bool holdsId) {
            if (m_kept.isFull()) {
                pastKeptBound = true;
                return false;
            }
            KeptLampDevices::Entry kept;
            kept.id = id;
            if (id == 0)
                kept.idText = idText;
            kept.holdsId = holdsId;
            kept.manufacturer = shared(manufacturer);
            kept.typeFolder = shared(typeFolder);
            kept.reason = shared(reason);
            kept.after = previous;
            kept.folderPresent = inside && typeFilePresent(path);
            keepEntry(entry, kept);
            return true;
        };
        const QString skip =
            id == 0 ? tr("its ID is not a number from 1 to %1").arg(std::numeric_limits<int>::max())
            : isLampDeviceIdInUse(id) ? tr("its ID is given twice")
                                      : QString();
        if (!skip.isEmpty()) {
            qDebug().noquote()
                << QStringLiteral("LoadLampScheduleData: entry of id %1 not loaded: %2").arg(idText, skip);
            if (!keep(skip, false))
                break;
            continue;
        }
        if (typeFolder.isEmpty()) {
            if (!keep(tr("it names no type"), true))
                break;
            continue;
        }
        if (!inside) {
            qDebug().noquote()
                << QStringLiteral("LoadLampScheduleData: type %1 of id %2 not loaded: not inside the project")
                       .arg(typeFolder)
                       .arg(id);
            if (!keep(tr("its type %1 lies outside the project").arg(typeFolder), true))
                break;
            continue;
        }
        QString cause;
        const LampType* type = nullptr;
        const auto unread = unreadTypes.constFind(path);
        if (unread != unreadTypes.constEnd()) {
            cause = unread.value();
        } else {
            type = insertLampType(manufacturer, path, directory, &cause);
            if (!type)
                unreadTypes.insert(path, cause);
        }
        if (!type) {
            const bool present = typeFilePresent(path);
            // A refused type is named with why, its files by their place in the project.
            if (!cause.isEmpty() && present) {
                if (!keep(
                        tr("its type %1 is refused, %2")
                            .arg(typeFolder, QString(cause).replace(directory + QLatin1Char('/'), QString())),
                        true))
                    break;
                continue;
            }
            if (!keep(present ? tr("its type %1 can't be read").arg(typeFolder)
                              : tr("its type %1 is not in the project").arg(typeFolder),
                      true))
                break;
            continue;
        }
        if (!fitsShow(type, 1)) {
            if (!keep(tr("the show would hold more than %1 parts or %2 DMX channels")
                          .arg(maxShowParts)
                          .arg(maxShowChannels),
                      true))
                break;
            continue;
        }
        if (addLampDevice(path, id, nullptr, false) == 0) {
            if (!keep(tr("its type %1 can't be used").arg(typeFolder), true))
                break;
            continue;
        }
        previous = id;
        LampDevice* device = lampDevice(id);
        device->setLegend(legend);
        const QList<PatchPosition> starts = storedStarts(entry);
        // The parts before the first flagged one are placed at their own start when the file gives
        // it; without one they follow on from the first start, as they always have.
        const std::optional<QString> leadText =
            entry.hasAttribute(leadStartAttribute)
                ? std::optional<QString>(entry.attribute(leadStartAttribute))
                : std::nullopt;
        const std::optional<PatchPosition> lead = leadText ? parsePosition(*leadText) : std::nullopt;
        if (starts.isEmpty() && !leadText)
            continue;
        // Whole or not at all, as Add & Patch places a fixture: one that can't take its stored
        // patch keeps it, to be saved unchanged, and the operator hears why.
        const PatchPosition running = lead ? *lead : starts.value(0);
        LampDevice::PendingPatch stored{starts, running, true, leadText, leadText && !lead};
        std::optional<LampPatchRefusal> refusal;
        if (stored.leadUnreadable) {
            // Nothing says where the leading parts go: none of the fixture is placed.
            refusal = leadStartRefusal(device, *leadText);
        } else {
            refusal = placeLampDevice(device, starts, running);
        }
        if (refusal) {
            device->setPendingPatch(stored);
            m_unplaced << unplacedText(*refusal);
            emit lampDeviceChanged(lampDeviceRow(device));
        }
    }
    if (pastKeptBound) {
        // Nothing of the file is loaded: the saves keep it as it is, like any file the open can't
        // take, and the operator hears why.
        removeLampDeviceRows(firstRow, m_order.size() - 1);
        m_kept.clear();
        m_unplaced.clear();
        result.status = XmlFiles::LoadResult::Status::Refused;
        result.cause = tr("it names more than %1 fixtures that can't be loaded (their type is refused, "
                          "missing or unreadable, or the show would pass its bounds)")
                           .arg(KeptLampDevices::maxFixtures);
        qWarning().noquote()
            << QStringLiteral("LoadLampScheduleData: %1 not loaded: %2").arg(result.path, result.cause);
    }
    emit lampDevicesLoaded();
    return result;
}

bool ShowData::writeKeptEntry(QDomDocument& document, QDomElement& root, const QString& directory, int index)
{
    const KeptLampDevices::Entry& kept = m_kept.entryAt(index);
    const QString source = QDir::cleanPath(m_kept.directory() + QLatin1Char('/') + kept.typeFolder);
    bool complete = true;
    // The type folder goes with the entry; one the project did not have stays missing.
    const QString target = QDir::cleanPath(directory + QLatin1Char('/') + kept.typeFolder);
    if (kept.folderPresent && !QFileInfo(target + QStringLiteral("/main.xml")).isFile()) {
        if (!QFileInfo(source + QStringLiteral("/main.xml")).isFile() || !QDir().mkpath(target) ||
            !copyDirectory(source, target)) {
            qWarning().noquote() << QStringLiteral(
                                        "SaveLampScheduleData: the type folder %1 of kept fixture %2 "
                                        "can't be copied to %3")
                                        .arg(source)
                                        .arg(kept.id)
                                        .arg(target);
            m_saveProblems
                << tr("the type folder %1 of fixture %2, which the open could not take, can't be kept")
                       .arg(kept.typeFolder)
                       .arg(kept.id);
            complete = false;
        }
    }
    root.appendChild(document.importNode(kept.element, true));
    return complete;
}

bool ShowData::SaveLampScheduleData(const QString& directory)
{
    m_saveProblems.clear();
    QDomDocument document(QStringLiteral("LampScheduleData"));
    QDomElement root = XmlFiles::createRoot(document, QStringLiteral("LampSchedule"), false);
    bool complete = true;
    // The entries the open could not take, each after the fixture it followed in the file.
    QHash<int, QList<int>> keptAfter;
    for (int i = 0; i < m_kept.count(); ++i)
        keptAfter[m_kept.entryAt(i).after] << i;
    const auto writeKeptAfter = [&](int after) {
        const auto it = keptAfter.find(after);
        if (it == keptAfter.end())
            return;
        for (const int i : qAsConst(it.value()))
            complete = writeKeptEntry(document, root, directory, i) && complete;
        keptAfter.erase(it);
    };
    writeKeptAfter(0);
    for (const int id : qAsConst(m_order)) {
        const LampDevice* device = lampDevice(id);
        const LampType* type = device ? device->type() : nullptr;
        if (!type)
            continue;
        const QString folder = typeFolderOf(type->filePath());
        const QString base = type->base();
        if (base.isEmpty() || !folder.startsWith(base + QLatin1Char('/'))) {
            qWarning().noquote() << QStringLiteral(
                                        "SaveLampScheduleData: the type %1 lies outside its base %2")
                                        .arg(folder, base);
            complete = false;
            continue;
        }
        const QString typeFolder = folder.mid(base.size() + 1);
        const QString target = QDir::cleanPath(directory + QLatin1Char('/') + typeFolder);
        const QFileInfo targetInfo(target);
        if (targetInfo.exists() && !targetInfo.isDir()) {
            qWarning().noquote() << QStringLiteral("SaveLampScheduleData: %1 is not a folder").arg(target);
            complete = false;
        } else if (!QFileInfo(target + QStringLiteral("/main.xml")).isFile()) {
            // The project keeps the type folder it has; one it lacks comes from where the type
            // was read, and a type that is gone from there fails the save by name, or the next
            // open would lose the fixture.
            if (!QFileInfo(folder + QStringLiteral("/main.xml")).isFile()) {
                qWarning().noquote()
                    << QStringLiteral("SaveLampScheduleData: the type folder %1 of fixture %2 is missing")
                           .arg(folder)
                           .arg(id);
                m_saveProblems << tr("the fixture type %1 of fixture %2 is missing from %3")
                                      .arg(typeFolder)
                                      .arg(id)
                                      .arg(QDir::toNativeSeparators(base));
                complete = false;
            } else if (!QDir().mkpath(target) || !copyDirectory(folder, target)) {
                qWarning().noquote() << QStringLiteral(
                                            "SaveLampScheduleData: the type folder %1 can't be copied to %2")
                                            .arg(folder, target);
                complete = false;
            }
        }
        QDomElement entry = document.createElement(QStringLiteral("LampId"));
        entry.setAttribute(QStringLiteral("id"), QString::number(uint(id)));
        entry.setAttribute(QStringLiteral("manufacturer"), type->manufacturer());
        entry.setAttribute(QStringLiteral("type"), typeFolder);
        entry.setAttribute(QStringLiteral("legend"), device->legend());
        // A fixture the open could not place keeps the patch the project gave it.
        const std::optional<LampDevice::PendingPatch>& pending = device->pendingPatch();
        const bool storedPatch = !device->isPatched() && pending && pending->stored;
        const QList<PatchPosition> starts = storedPatch ? pending->starts : device->patchStarts();
        // The start of the parts before the first flagged one, when they have their own: without
        // it they would follow on from the first start when the project is opened again. A stored
        // patch gives it back as the project had it; otherwise only placed parts have one.
        if (storedPatch) {
            if (pending->leadStart)
                entry.setAttribute(leadStartAttribute, *pending->leadStart);
        } else if (const std::optional<PatchPosition> lead = device->leadPatchPosition()) {
            entry.setAttribute(leadStartAttribute, positionText(*lead));
        }
        for (const PatchPosition& start : starts) {
            QDomElement info = document.createElement(QStringLiteral("PatchInfo"));
            info.setAttribute(QStringLiteral("protocol"),
                              m_protocolNames->value(int(start.universeKey >> 32)));
            info.setAttribute(QStringLiteral("universe"), QString::number(quint32(start.universeKey)));
            info.setAttribute(QStringLiteral("channel"), QString::number(start.address));
            entry.appendChild(info);
        }
        root.appendChild(entry);
        writeKeptAfter(id);
    }
    // Those that followed a fixture since removed, in the order of the file.
    QList<int> rest;
    for (const QList<int>& indexes : qAsConst(keptAfter))
        rest << indexes;
    std::sort(rest.begin(), rest.end());
    for (const int i : qAsConst(rest))
        complete = writeKeptEntry(document, root, directory, i) && complete;
    const bool written = XmlFiles::save(QDir::cleanPath(directory + scheduleFile), document);
    return written && complete;
}

bool ShowData::copyDirectory(const QString& source, const QString& target)
{
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists())
        return true;
    if (sourceInfo.isSymLink() || !sourceInfo.isDir())
        return false;
    if (!QFileInfo(target).isDir() && !QDir().mkdir(target))
        return false;
    bool complete = true;
    const QFileInfoList entries = QDir(source).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString to = target + QLatin1Char('/') + entry.fileName();
        // Links are left behind: they could point anywhere.
        if (entry.isSymLink()) {
            qDebug().noquote() << QStringLiteral("copyDirectory: link %1 not copied").arg(entry.filePath());
            continue;
        }
        if (entry.isDir()) {
            complete = copyDirectory(entry.filePath(), to) && complete;
        } else if (entry.isFile()) {
            // Through the checked open: a FIFO put in the folder's place would hold the save.
            if (!QFileInfo::exists(to) && !RegularFile::copy(entry.filePath(), to))
                complete = false;
        }
    }
    return complete;
}
