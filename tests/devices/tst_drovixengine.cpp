/*
 * Takes a DrovixEngine through binding, joining, reading and leaving, with UdpMessageFakeTransport
 * standing in for the socket. The engine binds and joins while it is constructed, so settings and
 * failure switches must be in place before makeEngine is called. Datagrams then enter through
 * deliver(), and the outcome is read from the receivedDrovixData signal, the set of queried MACs,
 * the operator warnings and the collected debug lines. Those last two are shared between tests, so
 * init empties them each time.
 */
#include "ArtNetMetaTypes.h"
#include "DrovixEngine.h"
#include "LinkReports.h"
#include "OperatorWarning.h"
#include "UdpMessageFakeTransport.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using namespace LinkReports;

namespace {
const QHostAddress Switch(QStringLiteral("127.0.0.77"));
// Debug lines of the engine, collected while a test runs.
QStringList& debugLines()
{
    static QStringList lines;
    return lines;
}

// Keeps debug messages only. Other types are neither stored nor printed while this handler is
// installed.
void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg)
        debugLines() << text;
}
} // namespace

// Link reports through a fake socket: the records are checked byte for byte, malformed
// datagrams are dropped whole and never read past their end.
class TestDrovixEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void joinsOnTheChosenInterface();
    void joinsOnTheDefaultInterface();
    void bindFailureWarnsAndReadsNothing();
    void joinFailureReadsNothing();
    void linkReport_data();
    void linkReport();
    void runtDoesNotHoldUpTheQueue();
    void oneModelQueryPerSwitch();

private:
    DrovixEngine* makeEngine(UdpMessageFakeTransport* transport);
    // Carries the handler found by init over to cleanup, which puts it back after each test or
    // data row.
    QtMessageHandler m_previousHandler = nullptr;
    QStringList m_warnings;
};

void TestDrovixEngine::initTestCase()
{
    registerArtNetMetaTypes();
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_drovixengine"));
    // Joins title and text into one string, the form in which the bind failure test compares it.
    OperatorWarning::setHandler(
        [this](QWidget*, const QString& title, const QString& text) { m_warnings << title + ": " + text; });
}

void TestDrovixEngine::init()
{
    // Set again before every test, because joinsOnTheDefaultInterface removes the key and would
    // otherwise affect the tests after it.
    QSettings().setValue(QStringLiteral("Network/interface"), QStringLiteral("lo"));
    m_warnings.clear();
    debugLines().clear();
    m_previousHandler = qInstallMessageHandler(collect);
}

void TestDrovixEngine::cleanup()
{
    qInstallMessageHandler(m_previousHandler);
}

// The engine becomes a child of the test object, but the callers' scoped pointers delete it
// earlier. Deleting a child also removes it from its parent, so it is not destroyed twice.
DrovixEngine* TestDrovixEngine::makeEngine(UdpMessageFakeTransport* transport)
{
    return new DrovixEngine(QHostAddress(QHostAddress::AnyIPv4), transport, nullptr, this);
}

void TestDrovixEngine::joinsOnTheChosenInterface()
{
    // The engine owns its transport; this one hands its record of left groups out as it goes.
    struct Watched : UdpMessageFakeTransport
    {
        QList<QPair<QHostAddress, QString>>* leftOut = nullptr;
        // The transport dies together with the engine, so its list of left groups is copied out at
        // the last moment. leftOut is not checked and must be set before the engine goes.
        ~Watched() override { *leftOut = left; }
    };
    // Declared ahead of the scoped pointer so that it outlives the engine. Even when a check fails
    // and returns early, the destructor above still writes into a living list.
    QList<QPair<QHostAddress, QString>> left;
    auto* transport = new Watched;
    transport->leftOut = &left;
    QScopedPointer<DrovixEngine> engine(makeEngine(transport));
    QVERIFY(engine->isBound());
    QCOMPARE(transport->boundAddress, QHostAddress(QHostAddress::AnyIPv4));
    QCOMPARE(transport->boundPort, quint16(19243));
    QCOMPARE(transport->boundMode, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    QCOMPARE(transport->multicastInterface, QStringLiteral("lo"));
    const QPair<QHostAddress, QString> membership{QHostAddress(QStringLiteral("239.192.243.243")), "lo"};
    QCOMPARE(transport->joined, (QList<QPair<QHostAddress, QString>>{membership}));
    QVERIFY(debugLines().contains("joined multicast group 239.192.243.243"));
    // Nothing may be left while the engine lives. Together with the comparison after reset this
    // ties leaving the group to the engine's destruction.
    QVERIFY(transport->left.isEmpty());
    engine.reset();
    QCOMPARE(left, (QList<QPair<QHostAddress, QString>>{membership}));
}

void TestDrovixEngine::joinsOnTheDefaultInterface()
{
    QSettings().remove(QStringLiteral("Network/interface"));
    auto* transport = new UdpMessageFakeTransport;
    QScopedPointer<DrovixEngine> engine(makeEngine(transport));
    // Without the setting the interface name is empty, both for the multicast interface and in the
    // recorded join.
    QCOMPARE(transport->multicastInterface, QString());
    QCOMPARE(transport->joined.size(), 1);
    QCOMPARE(transport->joined.first().second, QString());
    QVERIFY(engine->hasJoined());
}

void TestDrovixEngine::bindFailureWarnsAndReadsNothing()
{
    auto* transport = new UdpMessageFakeTransport;
    // Has to be set before makeEngine, since the constructor already tries to bind.
    transport->bindFails = true;
    QScopedPointer<DrovixEngine> engine(makeEngine(transport));
    QSignalSpy received(engine.data(), &DrovixEngine::receivedDrovixData);
    QCOMPARE(
        m_warnings,
        QStringList{"DrovixEngine protocol: The DrovixEngine was not able to bind to port 19243.\nPlease "
                    "check any other applications having this port in use,\nor it might be blocked by a "
                    "firewall."});
    QVERIFY(debugLines().contains("unable to bind to socket at port 19243!"));
    QVERIFY(transport->joined.isEmpty());
    // A well-formed report, so the missing signal can only come from the failed bind and not from
    // the datagram.
    transport->deliver(report(), Switch);
    QCOMPARE(received.count(), 0);
    engine.reset();
}

void TestDrovixEngine::joinFailureReadsNothing()
{
    auto* transport = new UdpMessageFakeTransport;
    transport->joinFails = true;
    QScopedPointer<DrovixEngine> engine(makeEngine(transport));
    QSignalSpy received(engine.data(), &DrovixEngine::receivedDrovixData);
    QVERIFY(debugLines().contains("unable to join multicast group 239.192.243.243! "
                                  "Cause: 'fake join failure'"));
    transport->deliver(report(), Switch);
    QCOMPARE(received.count(), 0);
    // The datagram is not even taken from the transport, which is stricter than reading it and
    // dropping it.
    QCOMPARE(transport->readCalls, 0);
    engine.reset();
    // A failed join is only logged, while a failed bind also warns the operator. Checked after
    // reset, so destruction must not warn either.
    QVERIFY(m_warnings.isEmpty());
}

void TestDrovixEngine::linkReport_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("mac");       // empty: no signal
    QTest::addColumn<bool>("emptyMacLine"); // "Empty mac address received in Drovix packet"
    const QString mac = QStringLiteral("02:4b:56:a1:b2:c3");
    const QByteArray good = report();
    // Records nest three deep, each with an eight-byte header before its value: outer type
    // 0x24324300, middle type 1, then the MAC record of type 0 with a flag byte and six MAC bytes.
    // The sizes are 8 + 7 = 15, 8 + 15 = 23 and 8 + 23 = 31 bytes.
    QTest::newRow("good") << good << mac << false;
    QTest::newRow("trailing bytes ignored") << good + QByteArray(5, 'x') << mac << false;
    QTest::newRow("trailing records ignored")
        << report(macRecord() + macRecord(1, QByteArray::fromHex("024b56000001"))) << mac << false;
    QTest::newRow("outer type ending 0x01") << report(macRecord(), 1, 0x24324301) << QString() << false;
    QTest::newRow("middle type 2") << report(macRecord(), 2) << QString() << false;
    QTest::newRow("MAC record type 1")
        << report(record(1, QByteArray(1, 1) + SwitchMac)) << QString() << false;
    QTest::newRow("MAC length 0") << report(record(0, QByteArray())) << QString() << false;
    // One MAC byte is missing behind a set flag: dropped without a log line. In the next row the
    // flag is 0 and the line appears even though no MAC follows, so the flag is judged before the
    // MAC's length.
    QTest::newRow("MAC length 6, flag set")
        << report(record(0, QByteArray(1, 1) + SwitchMac.left(5))) << QString() << false;
    QTest::newRow("MAC length 1, flag 0") << report(record(0, QByteArray(1, 0))) << QString() << true;
    QTest::newRow("flag 0") << report(macRecord(0)) << QString() << true;
    QTest::newRow("all FF MAC") << report(macRecord(1, QByteArray(6, char(0xFF)))) << QString() << true;
    // Any set bit is enough here: 0x80 counts as present just as 1 does.
    QTest::newRow("flag 0x80") << report(macRecord(char(0x80))) << mac << false;
    // The largest signed 32-bit value and the one that reads as -1 when signed. Adding the header
    // first would also go wrong: 8 + 0xFFFFFFFF wraps to 7 in 32 bits and would pass as short.
    for (quint32 length : {quint32(0x7FFFFFFF), quint32(0xFFFFFFFF)}) {
        const QByteArray name = QByteArray::number(length, 16);
        QTest::newRow("outer length " + name)
            << record(0x24324300, record(1, macRecord()), length) << QString() << false;
        QTest::newRow("middle length " + name)
            << record(0x24324300, record(1, macRecord(), length)) << QString() << false;
        QTest::newRow("MAC length " + name)
            << report(record(0, QByteArray(1, 1) + SwitchMac, length)) << QString() << false;
    }
    // The outer record claims 24 bytes while 23 follow its header, the smallest possible excess.
    QTest::newRow("outer longer than the datagram")
        << record(0x24324300, record(1, macRecord()), 8 + 15 + 1) << QString() << false;
    // The four extra bytes make the claimed 16 really present in the datagram. Only a check
    // against the outer value's 23 bytes, which leave 15 for the middle, rejects it.
    QTest::newRow("middle longer than the outer value")
        << record(0x24324300, record(1, macRecord(), 15 + 1) + QByteArray(4, 0), 8 + 15) << QString()
        << false;
    // The same one level down: the MAC record claims 8 bytes where the middle value leaves 7, and
    // padding again keeps the read inside the datagram.
    QTest::newRow("MAC record longer than the middle value")
        << record(0x24324300, record(1, record(0, QByteArray(1, 1) + SwitchMac, 8) + QByteArray(4, 0), 15),
                  8 + 15)
        << QString() << false;
    // Seven bytes cannot hold an eight-byte header, so the nested type and length must not be read
    // at all.
    QTest::newRow("outer value shorter than a record")
        << record(0x24324300, QByteArray(7, 0)) << QString() << false;
    QTest::newRow("middle value shorter than a record")
        << record(0x24324300, record(1, QByteArray(7, 0))) << QString() << false;
    QTest::newRow("outer header only") << record(0x24324300, QByteArray()) << QString() << false;
    QTest::newRow("7 bytes") << good.left(7) << QString() << false;
    QTest::newRow("cut in the MAC") << good.left(good.size() - 1) << QString() << false;
    QTest::newRow("empty") << QByteArray() << QString() << false;
}

void TestDrovixEngine::linkReport()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QString, mac);
    QFETCH(bool, emptyMacLine);
    auto* transport = new UdpMessageFakeTransport;
    QScopedPointer<DrovixEngine> engine(makeEngine(transport));
    QSignalSpy received(engine.data(), &DrovixEngine::receivedDrovixData);
    // Exactly the datagram's bytes, in a buffer of their own, so a read past them is caught.
    transport->deliver(QByteArray(datagram.constData(), datagram.size()), Switch);
    // Malformed datagrams have to leave the queue too, or they would block the reports behind
    // them.
    QVERIFY(transport->pending.isEmpty());
    if (mac.isEmpty()) {
        QCOMPARE(received.count(), 0);
        // A dropped report must not start a model query either.
        QVERIFY(engine->queriedMacs().isEmpty());
    } else {
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.first().at(0).toString(), mac);
        QCOMPARE(received.first().at(1).value<QHostAddress>(), Switch);
        // The engine reports the generic model name, since a link report carries a MAC but no
        // model.
        QCOMPARE(received.first().at(2).toString(), QStringLiteral("Quellon"));
        QCOMPARE(engine->queriedMacs(), QSet<QString>{mac});
    }
    bool line = false;
    // Both the wording and the sender's address must be in the same line. The comparison after the
    // loop works both ways, so a line that appears in a row expecting none fails as well.
    for (const QString& text : debugLines())
        line = line || (text.startsWith("Empty mac address received in Drovix packet") &&
                        text.contains("127.0.0.77"));
    QCOMPARE(line, emptyMacLine);
}

void TestDrovixEngine::runtDoesNotHoldUpTheQueue()
{
    auto* transport = new UdpMessageFakeTransport;
    QScopedPointer<DrovixEngine> engine(makeEngine(transport));
    QSignalSpy received(engine.data(), &DrovixEngine::receivedDrovixData);
    // Put straight into the queue instead of through deliver(), so the three-byte datagram waits
    // at the head until the good report arrives. That one delivery has to clear both.
    transport->pending.append({QByteArray(3, char(0x24)), Switch, 19243});
    transport->deliver(report(), Switch);
    QCOMPARE(received.count(), 1);
    QVERIFY(transport->pending.isEmpty());
}

void TestDrovixEngine::oneModelQueryPerSwitch()
{
    auto* transport = new UdpMessageFakeTransport;
    QScopedPointer<DrovixEngine> engine(makeEngine(transport));
    QSignalSpy received(engine.data(), &DrovixEngine::receivedDrovixData);
    const QByteArray otherMac = QByteArray::fromHex("024b56000002");
    transport->deliver(report(), Switch);
    transport->deliver(report(), Switch);
    transport->deliver(report(macRecord(1, otherMac)), QHostAddress(QStringLiteral("127.0.0.78")));
    transport->deliver(report(), Switch);
    // Four reports from two MACs give four signals, so repeats are passed on and keep the switch
    // known as present, while the set of queried MACs ends up with two entries.
    QCOMPARE(received.count(), 4);
    for (const QList<QVariant>& signal : received)
        QCOMPARE(signal.at(2).toString(), QStringLiteral("Quellon"));
    QCOMPARE(engine->queriedMacs(), (QSet<QString>{"02:4b:56:a1:b2:c3", "02:4b:56:00:00:02"}));
}

QTEST_MAIN(TestDrovixEngine)
#include "tst_drovixengine.moc"
