/*
 * Runs UdpMessageEngine on a fake transport: tests put datagrams into it, then check which of the
 * three family signals fires or what bytes the engine hands over for sending. init() makes a bound
 * engine before each test and each data row, and cleanup() deletes it, so the transport's counters
 * already include that first bind. The tests that need another port, a failing bind or no socket
 * at all build an engine of their own.
 */
#include "UdpMessageEngine.h"
#include "UdpMessageFakeTransport.h"

#include <QtTest>

// Records what one family signal of the engine delivered.
struct Received
{
    QStringList fields;
    QHostAddress sender;
};

// The list is captured by reference and the connection lasts as long as the engine, so no signal
// may fire once the list is gone. The tests keep to this by sending nothing after their lists go
// out of scope.
static void record(UdpMessageEngine* engine, void (UdpMessageEngine::*signal)(QStringList, QHostAddress),
                   QList<Received>& into)
{
    QObject::connect(engine, signal, engine, [&into](const QStringList& fields, const QHostAddress& sender) {
        into.append({fields, sender});
    });
}

using FakeTransport = UdpMessageFakeTransport;

// The text-command engine's parsing, dispatch and replies, checked byte for byte on a fake socket.
class TestUdpMessageEngine : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void dispatch_data();
    void dispatch();
    void errorReplyGoesToPort51001OfSender();
    void queuedDatagramsAllHandledInOrder();
    void connectSocketBindsAnyIpv4SharedOn51000();
    void connectSocketOnOtherPort();
    void bindFailureReturnsFalseAndReadsNothing();
    void disconnectAndReconnect();
    void sendMessageGoesToPort51001();
    void readErrorEndsTheLoop_data();
    void readErrorEndsTheLoop();
    void oversizedDatagramIsDroppedWhole();
    void noSocketYetIsHarmless();
    void signatures();

private:
    // Handed to the engine in init(). cleanup() deletes the engine alone, so a test must not
    // delete this pointer itself.
    FakeTransport* m_transport = nullptr;
    UdpMessageEngine* m_engine = nullptr;
};

void TestUdpMessageEngine::init()
{
    m_transport = new FakeTransport;
    m_engine = new UdpMessageEngine(QHostAddress(QStringLiteral("127.0.0.1")), m_transport);
    QVERIFY(m_engine->connectSocket());
}

void TestUdpMessageEngine::cleanup()
{
    delete m_engine;
    m_engine = nullptr;
    m_transport = nullptr;
}

// Each row: the payload, which family signal fires ("" for none) and either the fields handed
// on or the reply sent.
void TestUdpMessageEngine::dispatch_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("reply");

    // The empty array stands for "no reply"; dispatch() does not compare the column in rows that
    // name a family.
    const QByteArray none;
    QTest::newRow("RDM") << QByteArray("RDM|GET|x") << "rdm" << QStringList{"RDM", "GET", "x"} << none;
    // Keywords match in any letter case, but the field is passed on as it was sent.
    QTest::newRow("rdm lower case kept") << QByteArray("rdm") << "rdm" << QStringList{"rdm"} << none;
    // A closing bar adds an empty field, so "Rdm|1|" has three.
    QTest::newRow("Rdm trailing empty")
        << QByteArray("Rdm|1|") << "rdm" << QStringList{"Rdm", "1", ""} << none;
    QTest::newRow("PROJECT") << QByteArray("PROJECT|open") << "project" << QStringList{"PROJECT", "open"}
                             << none;
    QTest::newRow("project") << QByteArray("project") << "project" << QStringList{"project"} << none;
    QTest::newRow("NODE alone") << QByteArray("NODE") << "node" << QStringList{"NODE"} << none;
    QTest::newRow("NODE bar") << QByteArray("NODE|") << "node" << QStringList{"NODE", ""} << none;
    QTest::newRow("nOdE empty middle")
        << QByteArray("nOdE||x") << "node" << QStringList{"nOdE", "", "x"} << none;
    // The length 6 carries the NUL and what follows it into the datagram. The text ends at the
    // NUL, so the bar behind it splits nothing and one field is left.
    QTest::newRow("RDM then NUL") << QByteArray("RDM\0|x", 6) << "rdm" << QStringList{"RDM"} << none;
    QTest::newRow("HELLO") << QByteArray("HELLO|a|b") << "" << QStringList()
                           << QByteArray("ERROR|UNKNOWN_MESSAGE|HELLO");
    // The reply names the first field. It is empty here and in the other rows that start with a
    // bar or a NUL.
    QTest::newRow("empty") << QByteArray("") << "" << QStringList() << QByteArray("ERROR|UNKNOWN_MESSAGE|");
    QTest::newRow("leading bar") << QByteArray("|RDM") << "" << QStringList()
                                 << QByteArray("ERROR|UNKNOWN_MESSAGE|");
    // Blanks are trimmed neither for the match nor in the reply.
    QTest::newRow("blank before") << QByteArray(" RDM|x") << "" << QStringList()
                                  << QByteArray("ERROR|UNKNOWN_MESSAGE| RDM");
    QTest::newRow("blank after") << QByteArray("RDM |x") << "" << QStringList()
                                 << QByteArray("ERROR|UNKNOWN_MESSAGE|RDM ");
    // The whole first field must match; a keyword as its beginning is not enough.
    QTest::newRow("longer keyword") << QByteArray("RDMX") << "" << QStringList()
                                    << QByteArray("ERROR|UNKNOWN_MESSAGE|RDMX");
    QTest::newRow("NUL cuts") << QByteArray("ab\0cd|x", 7) << "" << QStringList()
                              << QByteArray("ERROR|UNKNOWN_MESSAGE|ab");
    QTest::newRow("NUL first") << QByteArray("\0RDM", 4) << "" << QStringList()
                               << QByteArray("ERROR|UNKNOWN_MESSAGE|");
    // Text is read as UTF-8 and answered in Latin-1: the two bytes c3 bc become the single byte
    // fc, and c3 9f becomes df. The literal is split before the "e" because that is a hex digit
    // and would be taken into the escape.
    QTest::newRow("UTF-8 in, Latin-1 out") << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                         "e|x")
                                           << "" << QStringList()
                                           << QByteArray("ERROR|UNKNOWN_MESSAGE|Gr\xfc\xdf"
                                                         "e");
    // The byte ff is never valid in UTF-8 and turns into the replacement character, which Latin-1
    // lacks, so a question mark goes out.
    QTest::newRow("invalid UTF-8") << QByteArray("\xff|x") << "" << QStringList()
                                   << QByteArray("ERROR|UNKNOWN_MESSAGE|?");
    QTest::newRow("only bars") << QByteArray("||") << "" << QStringList()
                               << QByteArray("ERROR|UNKNOWN_MESSAGE|");
}

void TestUdpMessageEngine::dispatch()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, family);
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, reply);

    QList<Received> rdm, project, node;
    record(m_engine, &UdpMessageEngine::receivedRdmMessage, rdm);
    record(m_engine, &UdpMessageEngine::receivedProjectMessage, project);
    record(m_engine, &UdpMessageEngine::receivedNodeMessage, node);
    const QHostAddress sender(QStringLiteral("127.0.0.7"));
    m_transport->deliver(payload, sender);

    // All three families are counted, so a message that also reaches a wrong one is caught.
    QCOMPARE(rdm.count(), family == QLatin1String("rdm") ? 1 : 0);
    QCOMPARE(project.count(), family == QLatin1String("project") ? 1 : 0);
    QCOMPARE(node.count(), family == QLatin1String("node") ? 1 : 0);
    // A message leads to a signal or to an error reply, not to both. first() relies on the counts
    // checked above, since QCOMPARE leaves the function when it fails.
    if (!family.isEmpty()) {
        const QList<Received>& got = family == QLatin1String("rdm")       ? rdm
                                     : family == QLatin1String("project") ? project
                                                                          : node;
        QCOMPARE(got.first().fields, fields);
        QCOMPARE(got.first().sender, sender);
        QVERIFY(m_transport->sent.isEmpty());
    } else {
        QCOMPARE(m_transport->sent.size(), 1);
        QCOMPARE(m_transport->sent.first().data, reply);
    }
}

void TestUdpMessageEngine::errorReplyGoesToPort51001OfSender()
{
    // The sender's own port 50123 plays no part in the reply, which goes to the fixed port at the
    // sender's address.
    m_transport->deliver("HELLO", QHostAddress(QStringLiteral("127.0.0.9")), 50123);
    QCOMPARE(m_transport->sent.size(), 1);
    QCOMPARE(m_transport->sent.first().address, QHostAddress(QStringLiteral("127.0.0.9")));
    QCOMPARE(m_transport->sent.first().port, quint16(51001));
}

void TestUdpMessageEngine::queuedDatagramsAllHandledInOrder()
{
    QList<Received> node;
    record(m_engine, &UdpMessageEngine::receivedNodeMessage, node);
    // Queue without notifying, then one readyRead for all of them.
    for (int i = 0; i < 5; ++i)
        m_transport->pending.append({QByteArray("X") + QByteArray::number(i), QHostAddress::LocalHost, 1});
    // The known message is last, so it is reached only if the engine reads on after five error
    // replies. The single notification has to empty the queue, as the test sends no other.
    m_transport->pending.append({QByteArray("NODE|5"), QHostAddress::LocalHost, 1});
    emit m_transport->readyRead();

    QCOMPARE(m_transport->sent.size(), 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(m_transport->sent.at(i).data, QByteArray("ERROR|UNKNOWN_MESSAGE|X") + QByteArray::number(i));
    QCOMPARE(node.count(), 1);
    QVERIFY(m_transport->pending.isEmpty());
}

void TestUdpMessageEngine::connectSocketBindsAnyIpv4SharedOn51000()
{
    QCOMPARE(m_transport->bindCalls, 1);
    QCOMPARE(m_transport->boundAddress, QHostAddress(QHostAddress::AnyIPv4));
    QCOMPARE(m_transport->boundPort, quint16(51000));
    // Sharing lets other programs on the host bind the same port.
    QCOMPARE(m_transport->boundMode, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    QCOMPARE(m_engine->port(), quint16(51000));
    QCOMPARE(m_transport->options.size(), 1);
    QCOMPARE(m_transport->options.first().first, QAbstractSocket::ReceiveBufferSizeSocketOption);
    QCOMPARE(m_transport->options.first().second.toInt(), -1);
    // The interface address is kept but does not decide the bind.
    QCOMPARE(m_engine->interfaceAddress(), QHostAddress(QStringLiteral("127.0.0.1")));
}

void TestUdpMessageEngine::connectSocketOnOtherPort()
{
    auto* transport = new FakeTransport;
    UdpMessageEngine engine(QHostAddress::AnyIPv4, transport);
    QVERIFY(engine.connectSocket(52000));
    QCOMPARE(transport->boundPort, quint16(52000));
    QCOMPARE(engine.port(), quint16(52000));
}

void TestUdpMessageEngine::bindFailureReturnsFalseAndReadsNothing()
{
    auto* transport = new FakeTransport;
    transport->bindFails = true;
    UdpMessageEngine engine(QHostAddress::AnyIPv4, transport);
    QVERIFY(!engine.connectSocket());
    // No socket option is set after a failed bind, and the read count of 0 below shows that the
    // datagram was not picked up either.
    QVERIFY(transport->options.isEmpty());
    transport->deliver("HELLO");
    QCOMPARE(transport->readCalls, 0);
    QVERIFY(transport->sent.isEmpty());
}

void TestUdpMessageEngine::disconnectAndReconnect()
{
    m_engine->disconnectSocket();
    QCOMPARE(m_transport->closeCalls, 1);
    // Nobody reads while disconnected, so this datagram stays queued. The readyRead after the
    // reconnect brings its reply, the first in sent.
    m_transport->deliver("HELLO");
    QVERIFY(m_transport->sent.isEmpty());

    QVERIFY(m_engine->connectSocket());
    QCOMPARE(m_transport->bindCalls, 2);
    emit m_transport->readyRead();
    QCOMPARE(m_transport->sent.size(), 1);

    // A second connectSocket without a disconnect must not double the read connection.
    QVERIFY(m_engine->connectSocket());
    m_transport->deliver("A");
    // The totals cover both datagrams, HELLO and A: one reply and one read for each.
    QCOMPARE(m_transport->sent.size(), 2);
    QCOMPARE(m_transport->readCalls, 2);
}

void TestUdpMessageEngine::sendMessageGoesToPort51001()
{
    // The length 9 is given because a plain literal would end at the zero byte. All nine bytes
    // must go out unchanged, with no text conversion on the way.
    const QByteArray bytes("RDM|OK|\x00\xff", 9);
    m_engine->sendMessage(bytes, QHostAddress(QStringLiteral("127.0.0.3")));
    QCOMPARE(m_transport->sent.size(), 1);
    QCOMPARE(m_transport->sent.first().data, bytes);
    QCOMPARE(m_transport->sent.first().address, QHostAddress(QStringLiteral("127.0.0.3")));
    QCOMPARE(m_transport->sent.first().port, quint16(51001));
}

void TestUdpMessageEngine::readErrorEndsTheLoop_data()
{
    QTest::addColumn<int>("failure");
    QTest::newRow("size -1") << int(FakeTransport::Failure::Size);
    QTest::newRow("read -1") << int(FakeTransport::Failure::Read);
}

// A socket that keeps claiming a datagram but fails to deliver it must not trap the engine.
void TestUdpMessageEngine::readErrorEndsTheLoop()
{
    QFETCH(int, failure);
    m_transport->failure = FakeTransport::Failure(failure);
    m_transport->pending.append({QByteArray("HELLO"), QHostAddress::LocalHost, 1});
    emit m_transport->readyRead();
    // One question to the socket means that the loop stopped at the first error. With a failing
    // size the read may not be tried at all, hence at most one read.
    QCOMPARE(m_transport->hasPendingCalls, 1);
    QVERIFY(m_transport->readCalls <= 1);
    QVERIFY(m_transport->sent.isEmpty());

    // The datagram is still queued, so an error ends just that pass: the next readyRead gets it
    // answered.
    m_transport->failure = FakeTransport::Failure::None;
    m_transport->hasPendingCalls = 0;
    emit m_transport->readyRead();
    QCOMPARE(m_transport->sent.size(), 1);
}

void TestUdpMessageEngine::oversizedDatagramIsDroppedWhole()
{
    QList<Received> rdm;
    record(m_engine, &UdpMessageEngine::receivedRdmMessage, rdm);
    QByteArray huge("RDM|");
    // With the four bytes of "RDM|" the datagram is 4 bytes over the maximum.
    huge.append(QByteArray(int(UdpMessageEngine::MaxDatagramSize), 'a'));
    m_transport->pending.append({huge, QHostAddress::LocalHost, 1});
    m_transport->pending.append({QByteArray("FOO"), QHostAddress::LocalHost, 1});
    emit m_transport->readyRead();
    QCOMPARE(rdm.count(), 0);
    // The one reply is for FOO: the big datagram gets neither a signal nor an error reply, and it
    // does not hold up the one behind it.
    QCOMPARE(m_transport->sent.size(), 1);
    QCOMPARE(m_transport->sent.first().data, QByteArray("ERROR|UNKNOWN_MESSAGE|FOO"));

    // The largest datagram that fits is taken whole.
    QByteArray largest("RDM|");
    // The 4 bytes of "RDM|" and MaxDatagramSize - 4 more make exactly the maximum, and the field
    // after the bar must keep its full length.
    largest.append(QByteArray(int(UdpMessageEngine::MaxDatagramSize) - 4, 'b'));
    m_transport->deliver(largest);
    QCOMPARE(rdm.count(), 1);
    QCOMPARE(rdm.first().fields.at(1).size(), int(UdpMessageEngine::MaxDatagramSize) - 4);
}

void TestUdpMessageEngine::noSocketYetIsHarmless()
{
    // No transport is passed and connectSocket() isn't called, so the two calls below have no
    // bound socket to work on.
    UdpMessageEngine engine(QHostAddress::AnyIPv4);
    engine.sendMessage("x", QHostAddress::LocalHost);
    engine.disconnectSocket();
    QCOMPARE(engine.port(), quint16(0));
}

// Other parts connect to the engine by these normalised signatures.
void TestUdpMessageEngine::signatures()
{
    // Connections made by name are resolved at run time, so a changed parameter type would still
    // compile and fail only then. connectSocket is listed twice because moc adds an entry without
    // the defaulted argument.
    const QMetaObject* meta = &UdpMessageEngine::staticMetaObject;
    for (const char* method :
         {"receivedRdmMessage(QStringList,QHostAddress)", "receivedProjectMessage(QStringList,QHostAddress)",
          "receivedNodeMessage(QStringList,QHostAddress)", "connectSocket(ushort)", "connectSocket()",
          "disconnectSocket()", "sendMessage(QByteArray,QHostAddress)", "readPendingDatagrams()"})
        QVERIFY2(meta->indexOfMethod(method) >= 0, method);
    // The order of declaration is fixed as well: moc numbers signals in that order, and the
    // indexes must rise from RDM to project to node.
    QVERIFY(meta->indexOfSignal("receivedRdmMessage(QStringList,QHostAddress)") <
            meta->indexOfSignal("receivedProjectMessage(QStringList,QHostAddress)"));
    QVERIFY(meta->indexOfSignal("receivedProjectMessage(QStringList,QHostAddress)") <
            meta->indexOfSignal("receivedNodeMessage(QStringList,QHostAddress)"));
}

QTEST_GUILESS_MAIN(TestUdpMessageEngine)
#include "tst_udpmessageengine.moc"
