#pragma once

#include "KeptLampDevices.h"
#include "LampPatchGroup.h"
#include "LampPatchRefusal.h"
#include "LampPatchTables.h"
#include "LampPatchUniverse.h"
#include "LampType.h"
#include "PatchPosition.h"
#include "PatchWalk.h"
#include "XmlFiles.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

class LampDevice;
class NodePatchMapper;

// The show: the fixture types read from the library or the project, the fixtures by ID with
// the order of the schedule, and one 512-slot patch table per universe key. It adds, patches
// (also in batches, naming what could not be patched) and removes fixtures and reads and writes
// the project's "lampschedule.xml", copying the library folders of the types in use into the
// project.
class ShowData : public QObject
{
    Q_OBJECT
public:
    using Enumeration = QHash<QString, int>;

    explicit ShowData(QObject* parent = nullptr);
    ~ShowData() override;

    // The library's enumeration tables that new types are checked against; empty until set.
    void setLampEnumerations(const Enumeration* categories, const Enumeration* channelNames);
    // The protocol names written to and read from "lampschedule.xml"; 0 is "ArtNet" until set.
    void setProtocolNames(const QHash<int, QString>* names);
    // The universes of each protocol, first to last; Art-Net's 0 to 32767 until set.
    void setProtocolRanges(const QHash<int, QPair<int, int>>* ranges);
    // The mapper told of every patch channel that comes and goes; none until set.
    void setNodePatchMapper(NodePatchMapper* mapper);
    NodePatchMapper* nodePatchMapper() const;
    // A type whose parts are types with parts of their own, and so on, deeper than this is
    // refused: a fixture is a type of a few parts, and a deeper chain is a broken or hostile file.
    static constexpr int maxTypeNesting = 8;
    // A patch group (a flagged part with the unflagged parts after it, or the unflagged parts
    // before the first flagged one) lies in one universe from its start, so it holds no more DMX
    // channels than a universe has slots.
    static constexpr int maxGroupChannels = LampPatchUniverse::slotCount;
    // Every group has a start of its own, so a fixture may span universes; still it is a type of a
    // few hundred cells at most. A type whose levels each name the next several times would
    // otherwise make a fixture of millions of parts from a few lines: a fixture holds at most 16
    // universes' worth of parts (those without parts of their own, each counted as often as its
    // type is named at every level) and of DMX channels.
    static constexpr int maxFixtureParts = 16 * LampPatchUniverse::slotCount;
    static constexpr int maxFixtureChannels = 16 * LampPatchUniverse::slotCount;
    // The show as a whole, counted while a project is read and as fixtures are added: 64
    // universes fully patched with one-channel parts, and twice as many DMX channels. Every part
    // and every patched channel costs memory, and a small file naming many fixtures of a large
    // type would otherwise fill it.
    static constexpr int maxShowParts = 64 * LampPatchUniverse::slotCount;
    static constexpr int maxShowChannels = 128 * LampPatchUniverse::slotCount;
    static QString tooManyPartsCause(const QString& name, const QString& path);
    // Why fixtures of the type, read from path, can be added but not patched.
    static QString noPatchGroupCause(const LampType& type, const QString& path);
    // The patch groups of a fixture of the type, in patch order: one for each flagged part that
    // takes a start (its group holds DMX channels, see LampDevice::patchPartCount), after the one of
    // the parts before the first flagged part when they hold channels and step over an address.
    // None when a flagged part's group holds channels but steps over no address: it can't be
    // placed by a start and a step.
    QList<LampType::PatchGroup> patchGroups(const LampType* type) const;
    // The parts and DMX channels of the show's fixtures, and whether count more fixtures of the
    // type stay within the show's bounds.
    int showParts() const { return m_showParts; }
    int showChannels() const { return m_showChannels; }
    bool fitsShow(const LampType* type, qint64 count) const;

    // The type of a fixture file ("main.xml" or a device description), read when new. base is
    // the directory the type's folder is named relative to in "lampschedule.xml": the project
    // data directory for a type read from the project, else the fixture library. A type that
    // contains itself, nests deeper than maxTypeNesting, names a part outside its folder or makes
    // a fixture of more than maxFixtureParts parts or maxFixtureChannels channels is refused, and
    // cause (when given) names the type and why.
    LampType* insertLampType(const QString& manufacturer, const QString& path,
                             const QString& base = QString(), QString* cause = nullptr);
    // Adds a fixture (no parent) or a part of one; returns the ID, or 0 when the file or its
    // type can't be used or a fixture already has the ID.
    int addLampDevice(const QString& path, int id, LampDevice* parent, bool patchFlag);
    // LampDevice::patch, then lampDeviceChanged.
    int patchLampDevice(LampDevice* device, QList<PatchPosition>& starts, PatchPosition& position,
                        bool checkOnly);
    // Patches a batch of fixtures: the n-th of ids (counted from 0) starts each group at its channel
    // plus n times its align. Every group is checked against the tables and the other groups of the
    // fixture, and every channel against the last slot, so a fixture is patched whole or not at
    // all, and one refused still takes its place in the sequence. Returns the fixtures left
    // unpatched, in the order of ids (an ID the show lacks is skipped). A dry run touches nothing
    // (no table, no patch, no signal) and gives what the real run would.
    // A fixture refused by the real run keeps where it was meant to go as its pending patch.
    QList<LampPatchRefusal> patchLampDevices(const QList<int>& ids, const QList<LampPatchGroup>& groups,
                                             bool dryRun = false);
    // Places a fixture that holds no slot at the starts, the running position placing the parts
    // before the first flagged one: checked first, so it is patched whole or not at all. On
    // success its pending patch is dropped; otherwise the result says why, naming the first
    // taken address and its fixture.
    std::optional<LampPatchRefusal> placeLampDevice(LampDevice* device, const QList<PatchPosition>& starts,
                                                    const PatchPosition& running);
    // Places each unpatched fixture of ids at its pending patch; a fixture without one is refused
    // as NoPatch, a patched one is passed over. Returns the fixtures left unpatched, in order.
    QList<LampPatchRefusal> patchPendingLampDevices(const QList<int>& ids);
    // Unpatches and deletes the fixture at the row (or the given one); no signal.
    void removeLampDevice(int row, LampDevice* device);
    void removeLampDevice(LampDevice* device);
    // Unpatches and deletes the fixtures of the rows first to last at once; no signal.
    void removeLampDeviceRows(int first, int last);
    void clear();

    // The fixtures the last open could not take, kept for the saves until they are removed.
    const KeptLampDevices& kept() const { return m_kept; }
    KeptLampDevices& kept() { return m_kept; }

    // Whether a fixture of the show, or one the last open could not take (and the saves keep),
    // has the ID.
    bool isLampDeviceIdInUse(int id) const;
    LampDevice* lampDevice(int id) const;
    int lampDeviceId(const LampDevice* device) const;
    int lampDeviceRow(const LampDevice* device) const;
    int lampDeviceIdAt(int row) const;
    QList<int> lampDeviceIds() const { return m_order; }
    int lampDeviceCount() const { return m_order.size(); }
    LampType* lampType(const QString& path) const;

    // The patch table of a universe key, or null when nothing is patched there.
    LampPatchUniverse* patchUniverse(quint64 key) const;
    // The patch table of a universe key, created with all slots free when missing.
    LampPatchUniverse* createPatchUniverse(quint64 key);

    // Reads "lampschedule.xml" of the project data directory: a missing file loads nothing, a
    // present one that can't be read is named by the result. An entry without a usable ID, with
    // one already used or without a type, and a fixture whose type lies outside the project, is
    // refused (see insertLampType), missing or unreadable, or that would take the show past its
    // bounds, is not loaded but kept (kept()); the other fixtures are loaded all the same.
    // A file naming more such entries than KeptLampDevices::maxFixtures loads nothing and is
    // refused by the result.
    XmlFiles::LoadResult LoadLampScheduleData(const QString& directory);
    // The fixtures the last LoadLampScheduleData left unpatched because their stored patch can't
    // be placed (a slot in use, a channel past the last slot), one line each naming the fixture
    // and why. Each keeps its stored patch, and a save writes it unchanged, until
    // the operator patches or unpatches it.
    QStringList unplacedLampDevices() const { return m_unplaced; }
    // The fixtures the last LoadLampScheduleData could not take (their ID is not usable or already
    // used, they name no type, their type lies outside the project, is refused, missing or
    // unreadable, or the show would pass its bounds), one line each naming the fixture and why.
    // Each save writes their entries and type folders back as the project had them.
    QStringList keptLampDevices() const;
    // Writes "lampschedule.xml" and copies the folders of the types in use into the directory;
    // false when anything of it could not be written.
    bool SaveLampScheduleData(const QString& directory);
    // Why the last SaveLampScheduleData failed when the file itself was written (a fixture type
    // the project lacks and the library no longer has); empty otherwise.
    QString lastSaveProblem() const { return m_saveProblems.join(QStringLiteral("; ")); }

    // Copies regular files and folders of source into target (made when missing), keeping files
    // already there and following no symbolic link; false when something could not be copied.
    static bool copyDirectory(const QString& source, const QString& target);
    // Whether path is a plain relative path ("a/b", no "..", ".", empty name, "\" or drive
    // letter) that stays inside base once joined to it.
    static bool isInsidePath(const QString& base, const QString& path);

signals:
    void lampDeviceAdded(int row);
    void lampDeviceChanged(int row);
    void lampDeviceDataAboutToBeCleared();
    void lampDeviceDataCleared();
    // Around the fixtures an open adds: a view shows them at once at the end instead of one
    // insertion per fixture.
    void lampDevicesAboutToBeLoaded();
    void lampDevicesLoaded();

private:
    // What a walk over a fixture's channels reads and fills: the show's patch tables, its kept
    // fixtures and its node patch mapper.
    PatchWalk::Context walkContext();
    // insertLampType with the "main.xml" files being read around this one, outermost first.
    LampType* readLampType(const QString& manufacturer, const QString& path, const QString& base,
                           QStringList& enclosing, QString* cause);
    // The starts and the running position of the n-th fixture of a batch; false when a group
    // would lie outside the universe or there is no group.
    static bool batchStarts(const QList<LampPatchGroup>& groups, qint64 n, QList<PatchPosition>& starts,
                            PatchPosition& running);
    // Fills the refusal's taken address with the fixture that holds it (0: none, the patch itself
    // would take it twice) and whether that is a kept fixture.
    static void nameTakenSlot(LampPatchRefusal& refusal, quint64 universeKey, int address, int owner,
                              bool ownerNotLoaded);
    // "ArtNet universe 0", or "universe 0" for a protocol without a name.
    QString universeText(quint64 universeKey) const;
    // The line that names a fixture the open left unpatched, and why.
    QString unplacedText(const LampPatchRefusal& refusal) const;
    // Why a fixture whose stored leadstart is no position in range is not placed.
    static LampPatchRefusal leadStartRefusal(const LampDevice* device, const QString& leadStart);
    // Keeps the entry with the start addresses it stores (those of an entry that holds its ID).
    void keepEntry(const QDomElement& entry, KeptLampDevices::Entry kept);
    // The start positions of the entry's PatchInfo elements, in order.
    QList<PatchPosition> storedStarts(const QDomElement& entry) const;
    // Writes the kept entry at index into root, keeping its type folder in directory; false when
    // the folder can't be kept.
    bool writeKeptEntry(QDomDocument& document, QDomElement& root, const QString& directory, int index);
    // "protocol/universe/channel", and back; none for a text that is not exactly one, with a
    // protocol of the table, a universe in its range and a channel from 1 to 512.
    QString positionText(const PatchPosition& position) const;
    std::optional<PatchPosition> parsePosition(const QString& text) const;
    // The row of every fixture by ID, rebuilt after a removal when next asked for.
    void indexRows() const;
    void countFixture(const LampDevice* device, int sign);
    std::unique_ptr<LampDevice> takeLampDevice(int id, const LampDevice* device);
    void destroyLampDevice(std::unique_ptr<LampDevice> device);

    LampPatchTables m_patch;
    std::map<QString, std::unique_ptr<LampType>> m_types;
    std::map<int, std::unique_ptr<LampDevice>> m_devices;
    QList<int> m_order;
    mutable QHash<int, int> m_rows;
    mutable bool m_rowsValid = true;
    int m_showParts = 0;
    int m_showChannels = 0;
    KeptLampDevices m_kept;
    QStringList m_unplaced;
    QStringList m_saveProblems;
    const Enumeration* m_categories;
    const Enumeration* m_channelNames;
    const QHash<int, QString>* m_protocolNames;
    const QHash<int, QPair<int, int>>* m_protocolRanges;
    QPointer<NodePatchMapper> m_mapper;
};
