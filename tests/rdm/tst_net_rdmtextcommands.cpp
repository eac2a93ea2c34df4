// The "RDM" text commands on the wire: datagrams to port 51000 of the program's text-command
// engine, the replies on port 51001, and what the scripted fake node receives.
#include "ArtNetMetaTypes.h"
#include "FakeNodeProcess.h"
#include "RdmContainer.h"
#include "RdmDevice.h"
#include "RdmNetRig.h"
#include "UdpMessageEngine.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QUdpSocket>
#include <QtTest>

namespace {

// The engine and the test's tool share this one host, so the two directions are kept apart by port
// alone: commands go to ListenPort, replies come back on ReplyPort.
const QHostAddress Loopback(QStringLiteral("127.0.0.1"));

// The rig with the text-command engine wired as the main window does, and a remote tool.
struct TextCommandRig : RdmNetRig
{
    UdpMessageEngine udp{Loopback};
    // Plays the remote program: it is bound to ReplyPort, so whatever the engine sends back lands
    // in its queue.
    QUdpSocket tool;

    bool startAll()
    {
        // Evaluation stops at the first step that fails, so the signals below are connected only
        // when the rig, the engine's socket and the tool's socket are all up.
        if (!start() || !udp.connectSocket() || !tool.bind(Loopback, UdpMessageEngine::ReplyPort))
            return false;
        // These two connections close the loop that ask() relies on: datagram to engine to
        // RdmControl, and reply text from RdmControl to engine to tool. Without the second one
        // every command would look unanswered.
        QObject::connect(&udp, &UdpMessageEngine::receivedRdmMessage, control.get(),
                         &RdmControl::processUdpRdmMsg);
        QObject::connect(control.get(), &RdmControl::sendUdpMessage, &udp, &UdpMessageEngine::sendMessage);
        return true;
    }

    // Sends one datagram and returns the replies that arrive within the wait.
    QList<QByteArray> ask(const QByteArray& text, int waitMs = 300)
    {
        tool.writeDatagram(text, Loopback, UdpMessageEngine::ListenPort);
        QList<QByteArray> replies;
        QElapsedTimer timer;
        timer.start();
        // Runs for the full wait instead of returning at the first reply, so a surplus reply is
        // caught too and an empty list means silence for the whole time. qWait keeps this thread's
        // events going meanwhile.
        while (timer.elapsed() < waitMs) {
            QTest::qWait(10);
            while (tool.hasPendingDatagrams()) {
                // Sized from the waiting datagram, so the comparison sees the reply's full length
                // and no padding.
                QByteArray datagram(int(tool.pendingDatagramSize()), '\0');
                tool.readDatagram(datagram.data(), datagram.size());
                replies.append(datagram);
            }
        }
        return replies;
    }
};

// One node with quiet responders (only the test's own requests go out) 7f:f7:00:00:00:01 and
// 7f:f7:ff:ff:ff:02 on port 1 and 7f:f7:00:00:00:03 on port 2.
QJsonObject nodeConfig()
{
    return config({node(
        "127.0.0.2", 1, 2,
        {port(1, 3, {quiet("7ff700000001"), quiet("7ff7ffffff02")}), port(2, 4, {quiet("7ff700000003")})})});
}

} // namespace

// One node process and one rig serve all the tests here, and the node's log keeps growing. A test
// therefore notes the number of entries before it acts and looks only at what follows, and it must
// leave RDM traffic enabled and the queues empty for the next one.
class TestNetRdmTextCommands : public QObject
{
    Q_OBJECT

private:
    FakeNodeProcess m_fake;
    std::unique_ptr<TextCommandRig> m_rig;

    // The RDM requests the node received since the given count, after the queues ran empty.
    QList<QJsonObject> requestsAfter(int seen)
    {
        // A timeout gives a warning and no failure; the caller's comparison of the entries
        // decides.
        if (!QTest::qWaitFor([this] { return m_rig->registry.pendingRequestCount() == 0; }, 5000))
            qWarning("requests still waiting");
        // Leaves time for requests that have left the queue but are not yet in the node's log.
        QTest::qWait(100);
        return m_fake.entries("rdm").mid(seen);
    }

private slots:
    void initTestCase()
    {
        // QSettings finds its store by these two names. They are set before the first QSettings
        // object, so that clear() below empties this test's own store.
        QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
        QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_net_rdmtextcommands"));
        registerArtNetMetaTypes();
        if (FakeNodeProcess::python().isEmpty())
            QSKIP("python3 is not installed");
        QSettings().clear();
        // Stored before the rig is constructed, so it cannot start with other values. At 10 ms
        // between requests the queues empty well within the waits used here.
        QSettings().setValue(QStringLiteral("RdmTimingPref/outletTrafficTime"), 10);
        QSettings().setValue(QStringLiteral("RdmTimingPref/keepAlive"), false);
        QVERIFY2(m_fake.start(nodeConfig()), qPrintable(m_fake.error()));
        m_rig = std::make_unique<TextCommandRig>();
        QVERIFY(m_rig->startAll());
        QVERIFY(m_rig->registerDevices(QStringLiteral("127.0.0.2"), 3));
        // Registering the three devices makes three requests reach the node. Waiting for them here
        // keeps them out of the first test's count.
        QTRY_COMPARE(m_fake.entries("rdm").size(), 3);
    }

    void cleanupTestCase()
    {
        // The rig goes first, so nothing is still talking to the node when it is stopped.
        m_rig.reset();
        QVERIFY(m_fake.stop());
    }

    void replies_data()
    {
        // Replies are compared byte for byte, spelling included.
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("one field") << QByteArray("RDM") << QByteArray("ERROR|UNSUFICIENT_PARAMETERS|1");
        QTest::newRow("unknown") << QByteArray("RDM|FOO") << QByteArray("RDM|ERROR|UNKNOWN_PARAMETER|FOO");
        QTest::newRow("refresh") << QByteArray("RDM|REFRESH") << QByteArray("RDM|REFRESH|OK");
        QTest::newRow("double clear")
            << QByteArray("RDM|SNAPSHOT|DOUBLECLEAR") << QByteArray("RDM|SNAPSHOT|DOUBLECLEAR|OK");
        QTest::newRow("snapshot") << QByteArray("RDM|SNAPSHOT") << QByteArray("RDM|SNAPSHOT|PARSE_ERROR");
        QTest::newRow("get short") << QByteArray("RDM|GET|60") << QByteArray("RDM|GET|ERROR|PARSE_ERROR");
        // The fields after GET are the PID in hex without prefix, the UID, the sub-device, the
        // transaction id and the data, which may be empty. This row and the next two spoil one
        // field at a time, so each reply can be tied to its field.
        QTest::newRow("pid") << QByteArray("RDM|GET|zz|*|0|0|") << QByteArray("RDM|ERROR|INVALID_PID");
        QTest::newRow("sub-device") << QByteArray("RDM|GET|60|*|zz|0|")
                                    << QByteArray("RDM|ERROR|INVALID_SUBDEV");
        QTest::newRow("transaction") << QByteArray("RDM|GET|60|*|0|zz|")
                                     << QByteArray("RDM|ERROR|INVALID_TRANSACTIONID");
        QTest::newRow("wildcard") << QByteArray("RDM|GET|60|7f:xx:*|0|0|")
                                  << QByteArray("RDM|ERROR|WILDC_UID_INVALID_VALUE");
        QTest::newRow("broadcast short")
            << QByteArray("RDM|SET|1000|ff:ff|0|0|01") << QByteArray("RDM|ERROR|BCAST_UID_INCORRECT_FORMAT");
        QTest::newRow("broadcast value") << QByteArray("RDM|SET|1000|ff:ff:ff:ff:ff:xx|0|0|01")
                                         << QByteArray("RDM|ERROR|BCAST_UID_INVALID_VALUE");
        QTest::newRow("UID without colons")
            << QByteArray("RDM|GET|60|4a4c00000010|0|0|") << QByteArray("RDM|GET|ERROR|PARSE_ERROR");
        // 464 hex digits are 232 bytes, one more than the 231 that fit into an RDM packet. The
        // digits themselves are valid, so the length alone is refused.
        QTest::newRow("232 data bytes") << "RDM|SET|8001|7f:f7:00:00:00:01|0|0|" + QByteArray(464, 'a')
                                        << QByteArray("RDM|ERROR|INVALID_DATA");
    }

    void replies()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QByteArray, reply);
        const int seen = m_fake.entries("rdm").size();
        // Comparing whole lists demands exactly one reply, not just a matching first one.
        QCOMPARE(m_rig->ask(datagram), QList<QByteArray>{reply});
        // The other commands must be answered without any request reaching the node. A refresh is
        // exempt from that check.
        if (!datagram.contains("REFRESH"))
            QCOMPARE(requestsAfter(seen).size(), 0);
    }

    void enableTwiceAndDisable()
    {
        QCOMPARE(m_rig->ask("RDM|enable"), QList<QByteArray>{"RDM|ENABLE|OK"});
        QVERIFY(m_rig->control->isRdmTrafficEnabled());
        const int seen = m_fake.entries("rdm").size();
        QCOMPARE(m_rig->ask("RDM|enable"), QList<QByteArray>{"RDM|ENABLE|OK"});
        // Already on: nothing cleared, nothing asked.
        QCOMPARE(requestsAfter(seen).size(), 0);
        QCOMPARE(m_rig->ask("RDM|DISABLE"), QList<QByteArray>{"RDM|DISABLE|OK"});
        QVERIFY(!m_rig->control->isRdmTrafficEnabled());
        // While traffic is off a well-formed GET is dropped silently: no reply to the tool, and
        // the node's count stays where it was before the second enable.
        QCOMPARE(m_rig->ask("RDM|GET|60|*|0|0|"), QList<QByteArray>{});
        QTest::qWait(200);
        QCOMPARE(m_fake.entries("rdm").size(), seen);
        // The tests that follow need traffic on. The mixed case also shows that the command word
        // is matched regardless of case.
        QCOMPARE(m_rig->ask("RDM|Enable"), QList<QByteArray>{"RDM|ENABLE|OK"});
        QVERIFY(m_rig->control->isRdmTrafficEnabled());
        // The result is dropped on purpose; the call just lets requests caused by enabling drain
        // before the next test counts.
        requestsAfter(seen);
    }

    void discovery()
    {
        const int seen = m_fake.entries("tod_control").size();
        QCOMPARE(m_rig->ask("RDM|DISCOVERY"), QList<QByteArray>{"RDM|DISCOVERY|OK"});
        // One command gives 256 TodControl entries at the node. The macro passes as soon as the
        // count is reached, so entries arriving later would go unnoticed.
        QTRY_COMPARE(m_fake.entries("tod_control").size(), seen + 256);
    }

    void requestsAtTheNode_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QStringList>("destinations"); // per request, sorted
        QTest::addColumn<int>("pid");
        QTest::addColumn<QString>("data");
        QTest::newRow("one device") << QByteArray("RDM|get|60|7F:F7:00:00:00:01|0|5|")
                                    << QStringList{"7ff700000001"} << 0x60 << QString();
        // Three of its six parts are ff, yet it must be matched as a registered device and not
        // taken for a broadcast.
        QTest::newRow("registered UID with ff parts") << QByteArray("RDM|GET|82|7f:f7:ff:ff:ff:02|0|5|")
                                                      << QStringList{"7ff7ffffff02"} << 0x82 << QString();
        QTest::newRow("every device")
            << QByteArray("RDM|GET|60|*|0|5|") << QStringList{"7ff700000001", "7ff700000003", "7ff7ffffff02"}
            << 0x60 << QString();
        // A broadcast leaves once for each of the node's two ports in use, hence the same
        // destination twice. The unregistered UID below is likewise sent to both.
        QTest::newRow("broadcast on every port")
            << QByteArray("RDM|SET|1000|FF:FF:FF:FF:FF:FF|0|0|01")
            << QStringList{"ffffffffffff", "ffffffffffff"} << 0x1000 << QStringLiteral("01");
        QTest::newRow("unregistered UID") << QByteArray("RDM|GET|60|01:02:03:04:05:06|0|0|")
                                          << QStringList{"010203040506", "010203040506"} << 0x60 << QString();
    }

    void requestsAtTheNode()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QStringList, destinations);
        QFETCH(int, pid);
        QFETCH(QString, data);
        const int seen = m_fake.entries("rdm").size();
        QCOMPARE(m_rig->ask(datagram), QList<QByteArray>{});
        // Waits for the least number expected; requestsAfter then also collects surplus requests,
        // which the final comparison of the lists would reveal.
        QTRY_VERIFY(m_fake.entries("rdm").size() >= seen + destinations.size());
        const QList<QJsonObject> requests = requestsAfter(seen);
        QStringList seenDestinations;
        for (const QJsonObject& e : requests) {
            QCOMPARE(e["pid"].toInt(), pid);
            QCOMPARE(e["data"].toString(), data);
            // The command class is 0x30 for SET and 0x20 for GET. The search is case-sensitive, so
            // a SET row has to be written in capitals.
            QCOMPARE(e["cc"].toInt(), datagram.contains("SET") ? 0x30 : 0x20);
            // A UID that no responder carries gets no answer; the node notes it, nothing else.
            QStringList errors;
            for (const QJsonValue& error : e["errors"].toArray())
                errors.append(error.toString());
            if (QTest::currentDataTag() == QLatin1String("unregistered UID"))
                errors.removeAll(QStringLiteral("no_responder"));
            QVERIFY2(errors.isEmpty(), QJsonDocument(e).toJson().constData());
            seenDestinations.append(e["dest"].toString());
        }
        // The order in which requests of different ports reach the node is not fixed, so both
        // sides are compared sorted.
        seenDestinations.sort();
        QCOMPARE(seenDestinations, destinations);
    }

    // A list of two UIDs gets no reply; the next snapshot clears the registered one directly.
    void doubleClearForAList()
    {
        RdmContainer& catalogue = *m_rig->control->catalogue();
        // Requests are filtered by the model's supported parameters, so 0x0032 (CLEAR_STATUS_ID)
        // has to be listed before it can go out.
        for (RdmDevice* device : m_rig->registry.deviceList())
            catalogue.addSupportedParam(device->modelKey(), 0x0032);
        QCOMPARE(m_rig->ask("RDM|SNAPSHOT|DOUBLECLEAR|7F:F7:00:00:00:03,01:02:03:04:05:06"),
                 QList<QByteArray>{});
        const int seen = m_fake.entries("rdm").size();
        // Runs the snapshot's timer slot at once, inside this call, instead of waiting for the
        // timer.
        QVERIFY(QMetaObject::invokeMethod(m_rig->control.get(), "handleRdmSnapShotTimeOut",
                                          Qt::DirectConnection));
        // Three requests: a broadcast on each of the two ports and one directed to the registered
        // device. The unknown UID of the list gets none.
        QTRY_VERIFY(m_fake.entries("rdm").size() >= seen + 3);
        QStringList directed;
        int broadcasts = 0;
        for (const QJsonObject& e : requestsAfter(seen)) {
            QCOMPARE(e["pid"].toInt(), 0x0032);
            if (e["dest"].toString() == QLatin1String("ffffffffffff"))
                ++broadcasts;
            else
                directed.append(e["dest"].toString());
        }
        QCOMPARE(broadcasts, 2);
        QCOMPARE(directed, QStringList{"7ff700000003"});
    }
};

QTEST_GUILESS_MAIN(TestNetRdmTextCommands)
#include "tst_net_rdmtextcommands.moc"
