/*
 * Checks what a DmxPort reports from fields the tests write directly: status text, name, icons and
 * packed source universes. The local Node struct builds a new four-port node for each data row, so
 * field values never carry over. The day or night style is the exception, because it is set on the
 * class and outlives a single port. The tables mix named flags with bare hex bits, and rows that
 * set several bits show which one takes precedence.
 */
#include "DmxPort.h"
#include "ZarbDmxNode.h"
#include "ZarbNode.h"

#include <QIcon>
#include <QtTest>

namespace {
// A node of a version with ports whose fields a row sets.
struct Node
{
    // attachNode ties the ports to the node whose version can change their text. Port numbers
    // start at 1 while port() counts from 0, so index 3 holds number 4.
    explicit Node(quint16 version)
        : node(QHostAddress(QStringLiteral("127.0.0.2")), 8, version, false), dmx(nullptr, 4)
    {
        dmx.attachNode(&node);
        for (int i = 0; i < 4; ++i)
            dmx.port(quint8(i))->portNumber = quint16(i + 1);
    }
    // Members are destroyed in reverse order, so with node declared first the pointer handed to
    // dmx stays valid for as long as dmx exists.
    ZarbNode node;
    ZarbDmxNode dmx;
};

constexpr quint32 In = DmxPort::Input;
constexpr quint32 En = DmxPort::Enabled;
constexpr quint32 Act = DmxPort::Active;
constexpr quint32 Rdm = DmxPort::Rdm;
constexpr quint32 Rr = DmxPort::Reroute;
} // namespace

class TestDmxPort : public QObject
{
    Q_OBJECT
private slots:
    void statusText_data();
    void statusText();
    void nameColumnAndOtherRoles();
    void icons_data();
    void icons();
    void decorationFollowsTheStyle();
    void sourceUniverse();
    void newPortIsEmpty();
};

void TestDmxPort::statusText_data()
{
    // Each value streamed into a row must have exactly its column's type, hence quint16(1) and 0u
    // below. A plain string literal is accepted for a QString column.
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("index");      // port index in a four-port node
    QTest::addColumn<quint16>("number"); // its port number
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<quint32>("previousFlags"); // flags of the port at index 0
    QTest::addColumn<int>("mergeMode");
    QTest::addColumn<QString>("text");

    const QString sources =
        QStringLiteral("S1 IP: 127.0.0.2 univ: 7 (sACN) / S2 IP: 10.0.0.3 univ: 9 (ArtNet)");
    QTest::newRow("output") << 2 << 0 << quint16(1) << (En | 0x40) << 0u << 0
                            << "Universe: 7 (sACN) | Mode: Normal";
    // Bits 0x20 and 0x40000000 are both set and the text says Zero, so 0x20 is decided before the
    // synced bit.
    QTest::newRow("output zero wins over synced")
        << 2 << 0 << quint16(1) << (0x20u | 0x40000000u) << 0u << 0 << "Universe: 7 (sACN) | Mode: Zero";
    QTest::newRow("output synced") << 2 << 0 << quint16(1) << 0x40000000u << 0u << 0
                                   << "Universe: 7 (sACN) | Mode: Synced";
    QTest::newRow("output disabled") << 2 << 0 << quint16(1) << 0u << 0u << 0
                                     << "Universe: 7 (sACN) | Mode: Disabled";
    // Bit 0x2 adds the IP merge part, and mergeMode names it. Only mode 2 lists both sources with
    // their addresses.
    QTest::newRow("output, custom IP merge")
        << 2 << 0 << quint16(1) << (0x40u | 0x2u) << 0u << 2
        << "Universe: 7 (sACN) | Mode: Normal | Custom IP merge: " + sources;
    // Merge mode 0 has two readings. Versions 1 and 3 give the combined HTP/LTP/Custom text and
    // version 4 gives plain HTP, so these three rows hold the border between 3 and 4.
    QTest::newRow("output, merge mode 0 at version 1")
        << 1 << 0 << quint16(1) << (0x40u | 0x2u) << 0u << 0
        << "Universe: 7 (sACN) | Mode: Normal | HTP/LTP/Custom IP merge";
    QTest::newRow("output, merge mode 0 at version 3")
        << 3 << 0 << quint16(1) << (0x40u | 0x2u) << 0u << 0
        << "Universe: 7 (sACN) | Mode: Normal | HTP/LTP/Custom IP merge";
    QTest::newRow("output, merge mode 0 at version 4") << 4 << 0 << quint16(1) << (0x40u | 0x2u) << 0u << 0
                                                       << "Universe: 7 (sACN) | Mode: Normal | HTP IP merge";
    QTest::newRow("output, backup IP merge") << 4 << 0 << quint16(1) << (0x40u | 0x2u) << 0u << 3
                                             << "Universe: 7 (sACN) | Mode: Normal | Backup IP merge";
    // Mode 9 has no name, so an empty string stands in its place. The two spaces before "IP merge"
    // are part of the expected text.
    QTest::newRow("output, unknown merge mode") << 4 << 0 << quint16(1) << (0x40u | 0x2u) << 0u << 9
                                                << "Universe: 7 (sACN) | Mode: Normal |  IP merge";
    // A reroute shows the destination first, then the source. Bit 0x40, which reads as Mode:
    // Normal on an output, leaves no trace here.
    QTest::newRow("reroute") << 2 << 0 << quint16(1) << (In | Rr | 0x40u) << 0u << 0
                             << "Reroute to univ: 3 (RTTrPL) from univ: 7 (sACN)";
    QTest::newRow("reroute, LTP IP merge")
        << 2 << 0 << quint16(1) << (In | Rr | 0x2u) << 0u << 1
        << "Reroute to univ: 3 (RTTrPL) | LTP IP merge from univ: 7 (sACN)";
    QTest::newRow("reroute, custom IP merge")
        << 2 << 0 << quint16(1) << (In | Rr | 0x2u) << 0u << 2
        << "Reroute to univ: 3 (RTTrPL) | Custom IP merge from: " + sources;
    // Port 2 follows an input with bit 0x100 set, so its text shows the merge offset channel in
    // place of its own universe.
    QTest::newRow("input merged into by port 1") << 2 << 1 << quint16(2) << (In | 0x100u) << (In | 0x100u)
                                                 << 0 << "Merge offset channel: 5 (Mode: Merge)";
    // Flags and index match the row above and only the number changes from 2 to 3. The plain
    // universe text returns, so the port number has a say and not just the position.
    QTest::newRow("same input numbered 3") << 2 << 1 << quint16(3) << (In | 0x100u) << (In | 0x100u) << 0
                                           << "Universe: 3 (ArtNet) | Mode: Merge";
    // Backup (0x800) and custom (0x1000) replace the whole text, offset channel included, when no
    // other mode bit is set.
    QTest::newRow("merged-into input in backup mode")
        << 2 << 1 << quint16(2) << (In | 0x800u) << (In | 0x100u) << 0 << "Backup mode";
    QTest::newRow("merged-into input in custom mode")
        << 2 << 1 << quint16(2) << (In | 0x1000u) << (In | 0x100u) << 0 << "Custom mode";
    // With 0x80 and 0x1000 both set, the normal mode is found first and the offset channel stays
    // visible.
    QTest::newRow("merged-into input, normal before custom")
        << 2 << 1 << quint16(2) << (In | 0x80u | 0x1000u) << (In | 0x100u) << 0
        << "Merge offset channel: 5 (Mode: Normal)";
    QTest::newRow("merged-into input disabled")
        << 2 << 1 << quint16(2) << In << (In | 0x100u) << 0 << "Merge offset channel: 5 (Mode: Disabled)";
    QTest::newRow("input after a port without merge")
        << 2 << 1 << quint16(2) << (In | 0x200u) << In << 0 << "Universe: 3 (ArtNet) | Mode: HTP";
    // The ports are now numbered 1, 6, 3 and 4, so there is no port 5 to merge from. The lookup
    // has to cope with that and fall back to the universe text.
    QTest::newRow("input whose preceding port does not exist")
        << 2 << 1 << quint16(6) << (In | 0x400u) << (In | 0x100u) << 0 << "Universe: 3 (ArtNet) | Mode: LTP";
    // Bit 0x10000000 alone turns ArtNet into sACN for an input. The destinationProtocol of 2 set
    // in the test, shown as RTTrPL on reroutes, does not count here.
    QTest::newRow("input with sACN flag") << 2 << 1 << quint16(3) << (In | 0x10000000u | 0x80u) << 0u << 0
                                          << "Universe: 3 (sACN) | Mode: Normal";
}

void TestDmxPort::statusText()
{
    QFETCH(int, version);
    QFETCH(int, index);
    QFETCH(quint16, number);
    QFETCH(quint32, flags);
    QFETCH(quint32, previousFlags);
    QFETCH(int, mergeMode);
    QFETCH(QString, text);
    // The braces matter: with round brackets this line would declare a function that takes a
    // quint16 named version.
    Node node{quint16(version)};
    // Written before the tested port's own flags. For rows with index 0 both are the same port,
    // and the later assignment must win.
    node.dmx.port(0)->flags = previousFlags;
    DmxPort* port = node.dmx.port(quint8(index));
    port->portNumber = number;
    port->flags = flags;
    port->mergeMode = quint8(mergeMode);
    // Distinct values for destination and sources (3, 7, 9) make a mixed-up field visible in the
    // text. The expected strings read protocol 0 as ArtNet, 1 as sACN and 2 as RTTrPL.
    port->destinationUniverse = 3;
    port->destinationProtocol = 2;
    port->sourceUniverse1 = 7;
    port->source1Protocol = 1;
    port->sourceUniverse2 = 9;
    port->source2Protocol = 0;
    port->source1Ip = 0x7F000002;
    port->source2Ip = 0x0A000003;
    port->mergeOffsetChannel = 5;
    QCOMPARE(port->data(1, Qt::DisplayRole).toString(), text);
}

void TestDmxPort::nameColumnAndOtherRoles()
{
    Node node(2);
    DmxPort* port = node.dmx.port(0);
    port->portNumber = 5;
    port->name = QStringLiteral("Stage left");
    QCOMPARE(port->data(0, Qt::DisplayRole).toString(), QStringLiteral("5: Stage left"));
    // Whatever a column does not serve must come back as an invalid QVariant, not an empty string.
    // The icon belongs to column 0, so asking column 1 for a decoration gives nothing.
    QVERIFY(!port->data(1, Qt::ToolTipRole).isValid());
    QVERIFY(!port->data(2, Qt::DisplayRole).isValid());
    QVERIFY(!port->data(1, Qt::DecorationRole).isValid());
    QCOMPARE(port->columnCount(), 2);
}

void TestDmxPort::icons_data()
{
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("night");
    // Without the enabled bit the active and RDM bits are ignored, so this row still expects the
    // disabled icon.
    QTest::newRow("output disabled") << (Act | Rdm) << "output_dis"
                                     << "output_dis_dark";
    // Active with RDM uses one icon for both styles, for outputs and reroutes alike. The other
    // rows expect a name ending in _dark at night.
    QTest::newRow("output active RDM") << (En | Act | Rdm) << "output_act_rdm"
                                       << "output_act_rdm";
    QTest::newRow("output active") << (En | Act) << "output_act"
                                   << "output_act_dark";
    QTest::newRow("output enabled RDM") << (En | Rdm) << "output_en_rdm"
                                        << "output_en_rdm_dark";
    QTest::newRow("output enabled") << En << "output_en"
                                    << "output_en_dark";
    QTest::newRow("input disabled") << (In | Rdm) << "input_dis"
                                    << "input_dis_dark";
    // Inputs have no active icon: Act is set here and in the next row, yet the enabled names are
    // expected.
    QTest::newRow("input enabled RDM") << (In | En | Act | Rdm) << "input_en_rdm"
                                       << "input_en_rdm_dark";
    QTest::newRow("input enabled") << (In | En | Act) << "input_en"
                                   << "input_en_dark";
    QTest::newRow("reroute disabled") << (In | Rr | Act) << "reroute_dis"
                                      << "reroute_dis_dark";
    QTest::newRow("reroute enabled RDM") << (In | Rr | En | Rdm) << "reroute_en_rdm"
                                         << "reroute_en_rdm_dark";
    QTest::newRow("reroute enabled") << (In | Rr | En) << "reroute_en"
                                     << "reroute_en_dark";
    QTest::newRow("reroute active RDM") << (In | Rr | En | Act | Rdm) << "reroute_act_rdm"
                                        << "reroute_act_rdm";
    QTest::newRow("reroute active") << (In | Rr | En | Act) << "reroute_act"
                                    << "reroute_act_dark";
}

void TestDmxPort::icons()
{
    QFETCH(quint32, flags);
    QFETCH(QString, day);
    QFETCH(QString, night);
    Node node(2);
    DmxPort* port = node.dmx.port(0);
    port->flags = flags;
    QCOMPARE(port->iconName(true), day);
    QCOMPARE(port->iconName(false), night);
    // Every icon exists in both forms.
    port->data(0, Qt::DecorationRole);
    QVERIFY2(QFile::exists(":/device_icon/" + day), qPrintable(day));
    QVERIFY2(QFile::exists(":/device_icon/" + night), qPrintable(night));
}

void TestDmxPort::decorationFollowsTheStyle()
{
    Node node(2);
    DmxPort* port = node.dmx.port(0);
    // The enabled output has different day and night names, which the key comparison below depends
    // on. An active RDM port would give one name for both.
    port->flags = En;
    DmxPort::setDayStyle(true);
    const QIcon day = port->data(0, Qt::DecorationRole).value<QIcon>();
    DmxPort::setDayStyle(false);
    const QIcon night = port->data(0, Qt::DecorationRole).value<QIcon>();
    // Day style is restored before the checks, because a failing QVERIFY leaves the function at
    // once and would pass night style on to later tests. The last comparison also needs it.
    DmxPort::setDayStyle(true);
    QVERIFY(!day.pixmap(16).isNull());
    QVERIFY(!night.pixmap(16).isNull());
    // Copies of a QIcon share a cacheKey, so different keys mean different icons and an equal key
    // means the same icon was handed out again.
    QVERIFY(day.cacheKey() != night.cacheKey());
    // Built once and reused.
    QCOMPARE(port->data(0, Qt::DecorationRole).value<QIcon>().cacheKey(), day.cacheKey());
}

void TestDmxPort::sourceUniverse()
{
    Node node(4);
    DmxPort* port = node.dmx.port(0);
    port->sourceUniverse1 = 0x7FFF;
    port->sourceUniverse2 = 0x12345;
    port->source1Protocol = 1;
    port->source2Protocol = 2;
    // The protocol sits above the low 32 bits that hold the universe: protocol 1 with 0x7FFF gives
    // 0x100007FFF. Source number 0 is answered like source 1.
    QCOMPARE(port->sourceUniverse(1), (quint64(1) << 32) | 0x7FFF);
    QCOMPARE(port->sourceUniverse(0), (quint64(1) << 32) | 0x7FFF);
    // Source 2 is expected as the bare universe, although its protocol is set to 2.
    QCOMPARE(port->sourceUniverse(2), quint64(0x12345));
    port->sourceUniverse1 = -1;
    port->source1Protocol = 0;
    // -1 must be cut to 32 bits before it is widened. Plain sign extension would fill the protocol
    // half with ones as well.
    QCOMPARE(port->sourceUniverse(1), quint64(0xFFFFFFFFu));
}

void TestDmxPort::newPortIsEmpty()
{
    Node node(2);
    const DmxPort* port = node.dmx.port(3);
    QCOMPARE(port->flags, quint32(0));
    QVERIFY(port->name.isEmpty());
    QCOMPARE(port->lockOwner(1), quint32(0));
    QCOMPARE(port->level(0), quint8(0));
    // Slot 511 is the last channel of a 512-channel universe, so the far end of the table is
    // checked as well.
    QCOMPARE(port->table6[511], quint16(0));
    QCOMPARE(port->objectName(), QStringLiteral("DmxPort"));
}

QTEST_MAIN(TestDmxPort)
#include "tst_dmxport.moc"
