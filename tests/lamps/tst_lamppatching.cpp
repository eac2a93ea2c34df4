// Patching fixtures into the show's patch tables: where each DMX channel lands, taken slots,
// the end of the universe, flagged and following parts, the lowest address and releasing.
#include "ChannelItem.h"
#include "LampDevice.h"
#include "LampPatchChannel.h"
#include "LampPatchUniverse.h"
#include "LampType.h"
#include "ShowData.h"

#include "TestLampLibrary.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// A part: "flag|align|channels", align "-" for none, channels a comma list of channel numbers or
// "pan" for a 16-bit pan on channels 1 and 2.
QByteArray partDescription(int part, const QString& layout, QString* align)
{
    // The layout must have all three fields. The channel's name carries part and number, so that a
    // slot can be traced to its source: channel 3 of part 1 is "p1c3".
    const QStringList fields = layout.split('|');
    *align = fields.at(1);
    QByteArray channels;
    // Two DMX channels that form one item: the second names channel 1 as its master and holds byte
    // 1. The tests see them as "Pan" and "Pan fine".
    if (fields.at(2) == "pan") {
        channels = "  <Channel ChannelNo=\"1\" ByteNo=\"0\" BitRes=\"16\" Category=\"Position\" Name=\"Pan\" "
                   "Semantic=\"Pan\"/>\n"
                   "  <Channel ChannelNo=\"2\" ByteNo=\"1\" BitRes=\"16\" MasterChannelNo=\"1\" "
                   "Semantic=\"Pan fine\"/>\n";
    } else {
        // The channels are written in the order given, not sorted by number; the row with "3,1,2"
        // relies on that.
        for (const QString& number : fields.at(2).split(',')) {
            channels += QStringLiteral("  <Channel ChannelNo=\"%1\" Category=\"Intensity\" Name=\"Dimmer\" "
                                       "Semantic=\"p%2c%1\"/>\n")
                            .arg(number)
                            .arg(part)
                            .toUtf8();
        }
    }
    // "-" drops the attribute altogether instead of writing an empty one, so the reader meets a
    // description that really has no Align.
    const QByteArray alignAttribute =
        *align == "-" ? QByteArray() : QByteArray(" Align=\"") + align->toUtf8() + "\"";
    return "<DeviceDescription><ManufacturerInfo Manufacturer=\"Test\" Model=\"Part\"/>"
           "<ChannelDefinition" +
           alignAttribute + ">\n" + channels + "</ChannelDefinition></DeviceDescription>\n";
}

// Writes a fixture of the given parts into folder; returns its "main.xml".
QString writeFixture(const QString& folder, const QStringList& parts)
{
    // Each part gets its own file, "part1.xml" onwards, and "main.xml" refers to them by bare file
    // name, so all of them must lie in the same folder. Any failed write gives an empty string.
    QByteArray main = "<MainDevice Name=\"Probe\">\n";
    for (int i = 0; i < parts.size(); ++i) {
        QString align;
        const QByteArray description = partDescription(i + 1, parts.at(i), &align);
        const QString file = QStringLiteral("part%1.xml").arg(i + 1);
        if (!TestLampLibrary::writeFile(folder + "/" + file, description))
            return QString();
        main += QStringLiteral(" <SubDevice Name=\"Part %1\" XmlFile=\"%2\" Patch=\"%3\"/>\n")
                    .arg(i + 1)
                    .arg(file)
                    .arg(parts.at(i).startsWith('1') ? "true" : "false")
                    .toUtf8();
    }
    main += "</MainDevice>\n";
    const QString path = folder + "/main.xml";
    return TestLampLibrary::writeFile(path, main) ? path : QString();
}

PatchPosition position(const QString& text)
{
    // "2:100" is universe 2, address 100. The address is held in 16 bits, so 65535 is the highest
    // start a row can ask for.
    const QStringList parts = text.split(':');
    return PatchPosition{parts.at(0).toULongLong(), quint16(parts.at(1).toUInt())};
}

QString positionText(const PatchPosition& p)
{
    return QStringLiteral("%1:%2").arg(p.universeKey).arg(p.address);
}

// Every slot of the show's tables that holds a channel of the device: "universe:address=label".
QStringList occupied(const ShowData& show, const LampDevice* device, const QList<quint64>& keys)
{
    // Channels are matched by their root device, so those of every part are found and those of the
    // blocking fixtures are left out. The address comes from the channel itself, and the byte
    // index picks the name, which tells the two halves of a 16-bit item apart. A universe without
    // a table adds nothing.
    QStringList found;
    for (quint64 key : keys) {
        const LampPatchUniverse* table = show.patchUniverse(key);
        for (int slot = 0; table && slot < LampPatchUniverse::slotCount; ++slot) {
            const LampPatchChannel* channel = table->channelAt(quint16(slot));
            if (channel && channel->rootDeviceId() == quint32(device->id()))
                found << QStringLiteral("%1:%2=%3")
                             .arg(key)
                             .arg(channel->dmxAddress())
                             .arg(channel->channelItem()->channelName(channel->byteIndex()));
        }
    }
    return found;
}
} // namespace

// There is no shared set-up: each row and each test builds its own folder and show, so patches
// can't carry over.
class TestLampPatching : public QObject
{
    Q_OBJECT
private slots:
    void patch_data();
    void patch();
    void unpatchFreesEverySlot();
};

void TestLampPatching::patch_data()
{
    QTest::addColumn<QStringList>("parts");
    // One start for each flagged part, in order. Every row needs at least one, since patch() takes
    // the first without looking.
    QTest::addColumn<QStringList>("starts");
    QTest::addColumn<QStringList>("taken"); // slots of another fixture, "universe:address"
    QTest::addColumn<bool>("checkOnly");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("expectedSlots");
    QTest::addColumn<QStringList>("patchStarts");

    QTest::newRow("16-bit item at 10")
        << QStringList{"1|4|pan"} << QStringList{"0:10"} << QStringList() << false << 0
        << QStringList{"0:10=Pan", "0:11=Pan fine"} << QStringList{"0:10"};
    // With checkOnly the call answers -2 and places nothing. The next row has the same layout
    // without checkOnly: the answer is again -2, but channel 3, whose slot is free, is placed.
    QTest::newRow("check over two taken slots")
        << QStringList{"1|4|1,2,3"} << QStringList{"0:1"} << QStringList{"0:1", "0:2"} << true << -2
        << QStringList() << QStringList();
    // The part starts at 1 where its first two channels would lie: a save gives that start, so
    // that it opens where it was put.
    QTest::newRow("patch over two taken slots")
        << QStringList{"1|4|1,2,3"} << QStringList{"0:1"} << QStringList{"0:1", "0:2"} << false << -2
        << QStringList{"0:3=p1c3"} << QStringList{"0:1"};
    // Channel 4 would fall on 510 + 3 = 513. It is left out while the other three are placed, and
    // the result is still 0.
    QTest::newRow("4 channels at 510")
        << QStringList{"1|4|1,2,3,4"} << QStringList{"0:510"} << QStringList() << false << 0
        << QStringList{"0:510=p1c1", "0:511=p1c2", "0:512=p1c3"} << QStringList{"0:510"};
    // The unflagged part takes no start of its own: it follows the part before it in the same
    // universe, at 1 + 8 = 9. The third part is flagged and takes the second start, 2:100. Only
    // the flagged parts' starts are given back.
    QTest::newRow("flagged, following, flagged")
        << QStringList{"1|8|1,2", "0|8|1,2", "1|8|1,2"} << QStringList{"1:1", "2:100"} << QStringList()
        << false << 0
        << QStringList{"1:1=p1c1", "1:2=p1c2", "1:9=p2c1", "1:10=p2c2", "2:100=p3c1", "2:101=p3c2"}
        << QStringList{"1:1", "2:100"};
    // The channels are listed as 3, 1, 2 and so land on 12, 10 and 11. The start given back is the
    // lowest of them, not that of the channel listed first.
    QTest::newRow("lowest of 12, 10, 11")
        << QStringList{"1|4|3,1,2"} << QStringList{"0:10"} << QStringList() << false << 0
        << QStringList{"0:10=p1c1", "0:11=p1c2", "0:12=p1c3"} << QStringList{"0:10"};
    // Two flagged parts but one start: the answer is -1 and nothing is placed, not even the first
    // part, which had a start.
    QTest::newRow("too few starts") << QStringList{"1|8|1,2", "0|8|1,2", "1|8|1,2"} << QStringList{"1:1"}
                                    << QStringList() << false << -1 << QStringList() << QStringList();
    // Addresses beyond 65535 lie past the last slot; counted in 16 bits they came round to 1.
    QTest::newRow("start 65535") << QStringList{"1|4|1,2,3"} << QStringList{"0:65535"} << QStringList()
                                 << false << 0 << QStringList() << QStringList();
    // The second part would begin at 1 + 65540 = 65541, which is 5 when cut to 16 bits. No channel
    // may appear at 5; the first part stays where it is.
    QTest::newRow("following part beyond address 65535")
        << QStringList{"1|65540|1,2", "0|4|1,2"} << QStringList{"0:1"} << QStringList() << false << 0
        << QStringList{"0:1=p1c1", "0:2=p1c2"} << QStringList{"0:1"};
    // Without an Align the next part follows straight after the channels of this one: three
    // channels from 1, so the next begins at 4.
    QTest::newRow("part without Align")
        << QStringList{"1|-|1,2,3", "0|4|1,2"} << QStringList{"0:1"} << QStringList() << false << 0
        << QStringList{"0:1=p1c1", "0:2=p1c2", "0:3=p1c3", "0:4=p2c1", "0:5=p2c2"} << QStringList{"0:1"};
}

void TestLampPatching::patch()
{
    QFETCH(QStringList, parts);
    QFETCH(QStringList, starts);
    QFETCH(QStringList, taken);
    QFETCH(bool, checkOnly);
    QFETCH(int, result);
    QFETCH(QStringList, expectedSlots);
    QFETCH(QStringList, patchStarts);

    QTemporaryDir folder;
    const QString main = writeFixture(folder.filePath("probe"), parts);
    QVERIFY(!main.isEmpty());
    // A single channel with align 1, so each blocker takes exactly the one slot named in "taken".
    const QString blockerMain = writeFixture(folder.filePath("blocker"), {"1|1|1"});
    ShowData show;
    show.setLampEnumerations(&TestLampLibrary::expectedCategories(),
                             &TestLampLibrary::expectedChannelNames());
    QVERIFY(show.insertLampType("Test", main, folder.path()));
    QVERIFY(show.insertLampType("Test", blockerMain, folder.path()));
    // The universes searched for channels. A row that starts in another one needs its key here, or
    // its slots would be missed.
    QList<quint64> keys{0, 1, 2};
    for (int i = 0; i < taken.size(); ++i) {
        QCOMPARE(show.addLampDevice(blockerMain, 100 + i, nullptr, false), 100 + i);
        QList<PatchPosition> blockerStarts{position(taken.at(i))};
        PatchPosition running = blockerStarts.first();
        QCOMPARE(show.patchLampDevice(show.lampDevice(100 + i), blockerStarts, running, false), 0);
    }

    QCOMPARE(show.addLampDevice(main, 1, nullptr, false), 1);
    LampDevice* device = show.lampDevice(1);
    // The number of flagged parts is the number of starts the device asks for.
    QCOMPARE(device->patchPartCount(), int(std::count_if(parts.begin(), parts.end(), [](const QString& p) {
                 return p.startsWith('1');
             })));
    QList<PatchPosition> startList;
    for (const QString& start : starts)
        startList << position(start);
    PatchPosition running = startList.first();
    // Made after the blockers are patched, so only the call under test is counted.
    QSignalSpy changed(&show, &ShowData::lampDeviceChanged);
    QCOMPARE(show.patchLampDevice(device, startList, running, checkOnly), result);
    // One signal is expected in every row, including the check and the refusal with -1. Its
    // argument is the row of the device, not its ID.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), show.lampDeviceRow(device));

    QStringList got = occupied(show, device, keys);
    QStringList expected = expectedSlots;
    // Both lists are sorted as text, which isn't address order: "1:10=" comes before "1:1=" and
    // "1:9=". Sorting only one side would make equal sets differ.
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
    QStringList startsText;
    // These are compared unsorted, so the order of the flagged parts counts too.
    for (const PatchPosition& start : device->patchStarts())
        startsText << positionText(start);
    QCOMPARE(startsText, patchStarts);
    if (checkOnly) {
        // The table and the device's (empty) patch-channel hash stay.
        QVERIFY(show.patchUniverse(position(starts.first()).universeKey));
        // The parts are looked up by key, counted from 1, so at(1) is the first part and not the
        // second.
        const LampDevice* part = device->subDevices().at(1).get();
        QVERIFY(part->patchChannels());
        QVERIFY(part->patchChannels()->empty());
    }
}

void TestLampPatching::unpatchFreesEverySlot()
{
    QTemporaryDir library;
    QVERIFY(TestLampLibrary::write(library.path()));
    ShowData show;
    show.setLampEnumerations(&TestLampLibrary::expectedCategories(),
                             &TestLampLibrary::expectedChannelNames());
    const QString bar = TestLampLibrary::barMain(library.path());
    QVERIFY(show.insertLampType("Brightline", bar));
    QCOMPARE(show.addLampDevice(bar, 7, nullptr, false), 7);
    LampDevice* device = show.lampDevice(7);
    // The two starts lie in different universes, so the release has to clear slots in both tables.
    QList<PatchPosition> starts{{3, 20}, {4, 1}};
    PatchPosition running = starts.first();
    QCOMPARE(show.patchLampDevice(device, starts, running, false), 0);
    QCOMPARE(occupied(show, device, {3, 4}).size(), 9);
    device->unpatch();
    QVERIFY(occupied(show, device, {3, 4}).isEmpty());
    QVERIFY(device->patchStarts().isEmpty());
    // Patched again after the release: the same slots.
    starts = {{3, 20}, {4, 1}};
    // The starts and the running position are set afresh, so the second patch doesn't depend on
    // what the first call left in them. A slot still held after the release would show as a result
    // other than 0.
    running = starts.first();
    QCOMPARE(show.patchLampDevice(device, starts, running, false), 0);
    QCOMPARE(occupied(show, device, {3, 4}).size(), 9);
    // From here on the device pointer must not be used; the checks go through the show.
    show.removeLampDevice(device);
    QVERIFY(!show.lampDevice(7));
    // Slots count from 0 and addresses from 1, so slot 19 is address 20, the start in universe 3.
    // The table itself outlives the last fixture patched in it; only its slots are emptied.
    QVERIFY(!show.patchUniverse(3)->channelAt(19));
}

QTEST_GUILESS_MAIN(TestLampPatching)
#include "tst_lamppatching.moc"
