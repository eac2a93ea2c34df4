// Patching a batch of fixtures through the show, without the dock: where each fixture lands, the
// fixtures refused for taken slots and for channels past the last slot, and a dry run that gives
// the same refusals while touching nothing.
#include "LampDevice.h"
#include "LampPatchGroup.h"
#include "LampPatchRefusal.h"
#include "LampPatchUniverse.h"
#include "LampType.h"
#include "ShowData.h"

#include "PatchTestLibrary.h"
#include "PatchedParts.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The universes that occupiedSlots() counts. A row that patches into another one needs its key
// added here, or its slots go uncounted.
const QList<quint64> keys{0, 5};

int occupiedSlots(const ShowData& show)
{
    // A universe without a table adds nothing, since the loop condition tests the pointer before
    // the first slot is read.
    int count = 0;
    for (const quint64 key : keys) {
        const LampPatchUniverse* table = show.patchUniverse(key);
        for (int slot = 0; table && slot < LampPatchUniverse::slotCount; ++slot)
            count += table->channelAt(quint16(slot)) ? 1 : 0;
    }
    return count;
}

// "key/channel/align/footprint/flag" per group.
QList<LampPatchGroup> groupsOf(const QStringList& texts)
{
    // "0/1/20/16/1" becomes key 0, channel 1, align 20, footprint 16 and a true flag. All five
    // fields must be there, as at() doesn't allow an index past the end; a last field other than
    // "1" means false.
    QList<LampPatchGroup> groups;
    for (const QString& text : texts) {
        const QStringList f = text.split('/');
        groups << LampPatchGroup{f.at(0).toULongLong(), f.at(1).toInt(), f.at(2).toInt(), f.at(3).toInt(),
                                 f.at(4) == "1"};
    }
    return groups;
}

// "id taken", "id no group" or "id past part/channel/address".
QStringList texts(const QList<LampPatchRefusal>& refusals, const QString& typeName)
{
    // The type name is tested first, so a refusal with the wrong name gives a line that no row
    // expects, whatever its reason. A line such as "3 past 1/6/513" means fixture 3, part 1,
    // channel 6, address 513.
    QStringList lines;
    for (const LampPatchRefusal& r : refusals) {
        if (r.typeName != typeName)
            lines << QStringLiteral("%1 type %2").arg(r.id).arg(r.typeName);
        else if (r.reason == LampPatchRefusal::Reason::SlotsTaken)
            lines << QStringLiteral("%1 taken").arg(r.id);
        else if (r.reason == LampPatchRefusal::Reason::NoPatchGroup)
            lines << QStringLiteral("%1 no group").arg(r.id);
        else
            lines << QStringLiteral("%1 past %2/%3/%4").arg(r.id).arg(r.part).arg(r.channel).arg(r.address);
    }
    return lines;
}

// Walks the whole tree of parts: a single patch-channel table, even an empty one, on the device or
// on any part below it makes the answer false.
bool untouched(const LampDevice* device)
{
    if (device->patchChannels())
        return false;
    for (const auto& sub : device->subDevices()) {
        if (!untouched(sub.second.get()))
            return false;
    }
    return true;
}

} // namespace

// Qt Test calls init() and cleanup() around each data row, so every row starts with an unpatched
// show and may reuse the same IDs and addresses.
class TestLampPatchBatch : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void batch_data();
    void batch();

private:
    // Usable only between init() and cleanup(), while m_library is set.
    QString typePath(const QString& location) const
    {
        return m_library->path() + "/device_library/b/" + location + "/main.xml";
    }

    std::unique_ptr<QTemporaryDir> m_library;
    std::unique_ptr<ShowData> m_show;
};

void TestLampPatchBatch::init()
{
    m_library = std::make_unique<QTemporaryDir>();
    QVERIFY(PatchTestLibrary::write(m_library->path()));
    // Two parts: the first steps 65540 addresses on, so the second lies beyond address 65535.
    QVERIFY(
        PatchTestLibrary::writeType(m_library->path(), "Far", "far", {"Near|true|65540|2", "Far|false|4|2"}));
    m_show = TestLampLibrary::makeShow();
}

void TestLampPatchBatch::cleanup()
{
    // The show goes before the folder its types were loaded from.
    m_show.reset();
    m_library.reset();
}

void TestLampPatchBatch::batch_data()
{
    QTest::addColumn<QString>("type");        // the folder and name of the type, lower-cased
    QTest::addColumn<QList<int>>("ids");      // the batch; an ID below 0 is in the batch, not the show
    QTest::addColumn<QStringList>("groups");  // "key/channel/align/footprint/flag"
    QTest::addColumn<int>("blockAt");         // an Octo already patched in universe 0 there, 0 for none
    QTest::addColumn<QStringList>("devices"); // "id=parts" after the patch
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<int>("occupied"); // slots taken in universes 0 and 5

    // Fits.
    QTest::newRow("one group, align 16") << "block" << QList<int>{1, 2, 3} << QStringList{"0/1/16/16/1"} << 0
                                         << QStringList{"1=0:1", "2=0:17", "3=0:33"} << QStringList() << 48;
    // Each fixture starts one align after the one before: 1, 1 + 20 = 21, 21 + 20 = 41. With 16
    // channels each, 17 to 20 and 37 to 40 stay free, and 3 * 16 = 48 slots are taken.
    QTest::newRow("align 20 leaves the slots between free")
        << "block" << QList<int>{1, 2, 3} << QStringList{"0/1/20/16/1"} << 0
        << QStringList{"1=0:1", "2=0:21", "3=0:41"} << QStringList() << 48;
    QTest::newRow("another universe") << "block" << QList<int>{1, 2} << QStringList{"5/100/16/16/1"} << 0
                                      << QStringList{"1=5:100", "2=5:116"} << QStringList() << 32;
    // The first group places part 1, and part 2 follows it 8 addresses on; the second group places
    // part 3. Each group steps by its own align, so fixture 2 starts at 1 + 16 = 17 and 100 + 4 =
    // 104.
    QTest::newRow("two groups and a following part")
        << "bar" << QList<int>{1, 2} << QStringList{"0/1/16/16/1", "0/100/4/4/1"} << 0
        << QStringList{"1=0:1,0:9,0:100", "2=0:17,0:25,0:104"} << QStringList() << 12;
    // The first group has flag 0 and gives the leading unflagged part its own start, 10; the two
    // flagged groups then give 50 and 200.
    QTest::newRow("unflagged part before the groups")
        << "lead" << QList<int>{1} << QStringList{"0/10/4/4/0", "0/50/4/4/1", "0/200/4/4/1"} << 0
        << QStringList{"1=0:10,0:50,0:200"} << QStringList() << 6;
    // ID 2 is in the batch but never added to the show. It still uses up the step to 17, so
    // fixture 3 lands at 33, and it isn't listed as refused.
    QTest::newRow("an ID the show lacks keeps its place")
        << "block" << QList<int>{1, -2, 3} << QStringList{"0/1/16/16/1"} << 0
        << QStringList{"1=0:1", "-2=missing", "3=0:33"} << QStringList() << 32;
    // Overlaps.
    QTest::newRow("a taken range") << "block" << QList<int>{1, 2, 3} << QStringList{"0/1/16/16/1"} << 17
                                   << QStringList{"1=0:1", "2=-", "3=0:33"} << QStringList{"2 taken"}
                                   << 32 + 8;
    // Both groups of fixture 1 start at address 1, so it collides with itself and is refused
    // whole. Fixture 2 has its groups at 17 and 1 + 4 = 5, which are apart, and it fits.
    QTest::newRow("groups of one fixture overlap")
        << "bar" << QList<int>{1, 2} << QStringList{"0/1/16/16/1", "0/1/4/4/1"} << 0
        << QStringList{"1=-,-,-", "2=0:17,0:25,0:5"} << QStringList{"1 taken"} << 6;
    // Align 8 is less than the 16 channels: fixture 2 would take 9 to 24 and meets fixture 1 on 9
    // to 16. As a refused fixture takes no slots, fixture 3 can have 17 to 32.
    QTest::newRow("fixtures of the batch overlap")
        << "block" << QList<int>{1, 2, 3} << QStringList{"0/1/8/16/1"} << 0
        << QStringList{"1=0:1", "2=-", "3=0:17"} << QStringList{"2 taken"} << 32;
    QTest::newRow("no group") << "zero" << QList<int>{1} << QStringList() << 0 << QStringList{"1=-,-"}
                              << QStringList{"1 no group"} << 0;
    // Out of range.
    QTest::newRow("a group past the last slot")
        << "octo" << QList<int>{1, 2, 3} << QStringList{"0/497/8/8/1"} << 0
        << QStringList{"1=0:497", "2=0:505", "3=-"} << QStringList{"3 taken"} << 16;
    // The footprint of 4 ends at 511, inside the universe, but the fixture has 8 channels, and
    // channel 6 falls on 508 + 5 = 513. In the row above, the third group itself starts at 513,
    // and that is reported as taken.
    QTest::newRow("channels past the last slot") << "wide" << QList<int>{1} << QStringList{"0/508/4/4/1"} << 0
                                                 << QStringList{"1=-"} << QStringList{"1 past 1/6/513"} << 0;
    // The limit from the other side: 505 + 7 = 512 is the last slot, so all 8 channels fit.
    QTest::newRow("last channel at 512") << "wide" << QList<int>{1} << QStringList{"0/505/8/4/1"} << 0
                                         << QStringList{"1=0:505"} << QStringList() << 8;
    // The starts are 500, 504 and 508. Fixture 1 fills 500 to 507, which blocks fixture 2, and
    // fixture 3 runs past 512, so one batch gives both reasons, in batch order.
    QTest::newRow("a conflict and a channel past the last slot")
        << "wide" << QList<int>{1, 2, 3} << QStringList{"0/500/4/4/1"} << 0
        << QStringList{"1=0:500", "2=-", "3=-"} << QStringList{"2 taken", "3 past 1/6/513"} << 8;
    // Addresses counted in 16 bits put the second part at address 5.
    QTest::newRow("a following part beyond address 65535")
        << "far" << QList<int>{1} << QStringList{"0/1/8/8/1"} << 0 << QStringList{"1=-,-"}
        << QStringList{"1 past 2/1/65541"} << 0;
}

void TestLampPatchBatch::batch()
{
    QFETCH(QString, type);
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, groups);
    QFETCH(int, blockAt);
    QFETCH(QStringList, devices);
    QFETCH(QStringList, refused);
    QFETCH(int, occupied);

    // The blocker is patched before the slots are counted and before the spy exists, so its 8
    // slots are part of "before" and its signal isn't counted. At 17 it fills 17 to 24, in the way
    // of a fixture that wants 17 to 32. ID 100 keeps clear of the rows' IDs.
    if (blockAt) {
        QVERIFY(m_show->insertLampType("B", typePath("octo")));
        QCOMPARE(m_show->addLampDevice(typePath("octo"), 100, nullptr, false), 100);
        QList<PatchPosition> starts{{0, quint16(blockAt)}};
        PatchPosition running = starts.first();
        QCOMPARE(m_show->patchLampDevice(m_show->lampDevice(100), starts, running, false), 0);
    }
    const QString path = typePath(type);
    const LampType* lampType = m_show->insertLampType("B", path);
    QVERIFY(lampType);
    const QString name = lampType->name();
    QCOMPARE(name.toLower(), type);
    QList<int> batch;
    for (const int id : ids) {
        // The batch gets the ID without its sign, while only positive ones are added to the show;
        // this is how a row puts an unknown fixture in the middle of a batch.
        batch << std::abs(id);
        if (id > 0)
            QCOMPARE(m_show->addLampDevice(path, id, nullptr, false), id);
    }
    const int before = occupiedSlots(*m_show);
    // Watches both calls below. As the dry run must leave it at 0, the final count belongs to the
    // real patch alone.
    QSignalSpy changed(m_show.get(), &ShowData::lampDeviceChanged);

    // The dry run: the same answer, and nothing placed, made or told.
    const QList<LampPatchRefusal> dry = m_show->patchLampDevices(batch, groupsOf(groups), true);
    QCOMPARE(texts(dry, name), refused);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(occupiedSlots(*m_show), before);
    // A dry run may not even create an empty table: universe 0 has one only if the blocker made
    // it, and universe 5 has none.
    QCOMPARE(bool(m_show->patchUniverse(0)), blockAt != 0);
    QVERIFY(!m_show->patchUniverse(5));
    for (const int id : ids) {
        if (id > 0)
            QVERIFY(untouched(m_show->lampDevice(id)));
    }

    const QList<LampPatchRefusal> refusals = m_show->patchLampDevices(batch, groupsOf(groups));
    QCOMPARE(texts(refusals, name), refused);
    QStringList got;
    for (const int id : ids)
        got << QStringLiteral("%1=%2").arg(id).arg(PatchedParts::text(m_show->lampDevice(id)));
    QCOMPARE(got, devices);
    QCOMPARE(occupiedSlots(*m_show), occupied);
    // Each fixture patched is told once; a refused one keeps no patch-channel table.
    const int absent = int(std::count_if(ids.begin(), ids.end(), [](int id) { return id < 0; }));
    // For "an ID the show lacks" this is 3 - 0 - 1 = 2 signals, and for the row with a conflict
    // and a channel past the end 3 - 2 - 0 = 1.
    QCOMPARE(changed.count(), devices.size() - refused.size() - absent);
    for (const int id : ids) {
        // The text of a fixture without any placed part is only dashes and commas, such as "-,-",
        // so nothing remains once both are removed; a placed part leaves its digits.
        if (id > 0 && PatchedParts::text(m_show->lampDevice(id)).remove(',').remove('-').isEmpty())
            QVERIFY(untouched(m_show->lampDevice(id)));
    }
}

QTEST_GUILESS_MAIN(TestLampPatchBatch)
#include "tst_lamppatchbatch.moc"
