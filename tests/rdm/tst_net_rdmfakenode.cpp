/*
 * Starts the Python fake node on a configuration with a single responder, files one request per
 * entry of the slot table and sends them all through a real engine on loopback. The fixture's
 * controller only queues requests in its registry; the test takes them out, adds the checksum and
 * sends them, moving the fixture's time forward by hand. The node has to be stopped before its log
 * and its capture are read back, which show the same traffic from the other side.
 */
#include "ArtNetEngine.h"
#include "ArtNetPcap.h"
#include "RdmSlotFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Every request slot through the real Art-Net engine to the scripted fake node: the node checks
// each request (checksum, length, source UID, transaction numbers per port) and answers; a
// standard dissector reads the node's capture of both directions.
class TestNetRdmFakeNode : public QObject
{
    Q_OBJECT

private slots:
    void everySlotReachesTheNode()
    {
        const QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QJsonObject responder{{"uid", "7ff700000001"}, {"model", 0x10}, {"software", 6}};
        const QJsonObject port{{"port", 2}, {"universe", 3}, {"responders", QJsonArray{responder}}};
        const QJsonObject node{
            {"address", "127.0.0.2"}, {"net", 1}, {"subnet", 2}, {"ports", QJsonArray{port}}};
        const QJsonObject config{{"controller_uid", "7ff7fe000001"}, {"nodes", QJsonArray{node}}};
        QFile configFile(dir.filePath("node.json"));
        QVERIFY(configFile.open(QIODevice::WriteOnly));
        configFile.write(QJsonDocument(config).toJson());
        configFile.close();

        QProcess fake;
        // Only standard error is passed through to the test's output; standard output stays
        // readable here, because the READY line arrives on it.
        fake.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fake.start(python, {QStringLiteral(ORVINET_TEST_DIR "/fake_artnet_node.py"), "--config",
                            configFile.fileName(), "--log", dir.filePath("node.jsonl"), "--pcap",
                            dir.filePath("node.pcap"), "--seconds", "120"});
        QVERIFY(fake.waitForStarted(10000));
        QVERIFY(fake.waitForReadyRead(20000));
        QCOMPARE(fake.readLine().trimmed(), QByteArray("READY"));

        ArtNetEngine engine(QHostAddress("127.0.0.1"), 6454, 6, false);
        engine.setBroadcastAddress("127.255.255.255");
        QVERIFY(engine.bindSockets());
        QSignalSpy answers(&engine, &ArtNetEngine::receivedArtRdm);

        RdmSlotFixture f;
        const auto table = RdmSlotFixture::requestSlots();
        for (const RdmSlotFixture::Slot& slot : table)
            slot.call(f.control, f.dev);
        // The pump: what the request-pool tick does, one due request per port queue per round.
        int sent = 0;
        // The limit of 1000 rounds keeps a queue that never drains from hanging the test; the
        // comparison of sent with the table's size then fails instead.
        for (int round = 0; round < 1000 && f.registry.pendingRequestCount() > 0; ++round) {
            for (RdmRequest* request : f.registry.takeDueRequests()) {
                RdmRequest::writeChecksum(request->packet());
                engine.sendArtRdm(request->packet(), request->address());
                // Taken requests belong to the caller, so each is deleted once its packet has been
                // sent.
                delete request;
                ++sent;
            }
            // The fixture's time jumps by 100 while only about 2 ms really pass, so paced requests
            // fall due quickly; the wait also runs the event loop that receives the answers.
            f.now += 100;
            QTest::qWait(2);
        }
        QCOMPARE(sent, table.size());
        QTRY_COMPARE_WITH_TIMEOUT(answers.count(), sent, 10000);

        // End of input tells the node to finish. Its files are read only after it has exited.
        fake.closeWriteChannel();
        QVERIFY(fake.waitForFinished(20000));
        QCOMPARE(fake.exitCode(), 0);

        QFile log(dir.filePath("node.jsonl"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        int checked = 0;
        int expectedTn = 0;
        while (!log.atEnd()) {
            const QJsonObject entry = QJsonDocument::fromJson(log.readLine()).object();
            if (entry.value("kind").toString() != "rdm")
                continue;
            QVERIFY2(entry.value("errors").toArray().isEmpty(), QJsonDocument(entry).toJson().constData());
            // All requests go to one port, so one sequence of transaction numbers covers the whole
            // log: 0 to 255, then 0 again.
            QCOMPARE(entry.value("tn").toInt(), expectedTn);
            expectedTn = (expectedTn + 1) % 256;
            ++checked;
        }
        QCOMPARE(checked, sent);

        const QString tshark = QStandardPaths::findExecutable("tshark");
        if (tshark.isEmpty())
            QSKIP("tshark is not installed");
        const QStringList frames =
            ArtNetPcap::fields(tshark, dir.filePath("node.pcap"), {"artnet.header.opcode"});
        // The capture holds each request and its answer, hence two frames per request sent.
        QCOMPARE(frames.size(), 2 * sent);
        QProcess process;
        process.start(tshark, {"-n", "-r", dir.filePath("node.pcap"), "-Y", "_ws.malformed"});
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(QString::fromLatin1(process.readAllStandardOutput()).trimmed(), QString());
    }
};

QTEST_GUILESS_MAIN(TestNetRdmFakeNode)
#include "tst_net_rdmfakenode.moc"
