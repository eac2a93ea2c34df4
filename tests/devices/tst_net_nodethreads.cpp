#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "NodeConnectionThread.h"
#include "OrvinetDetect.h"
#include "OrvinetEngine.h"
#include "ZarbNode.h"
#include "ZarbSocketThread.h"

#include <QFile>
#include <QUdpSocket>
#include <QtTest>
#include <cstring>

namespace {
QStringList& debugLines()
{
    static QStringList lines;
    return lines;
}

void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg)
        debugLines() << text;
}

// The threads of this process, as the kernel counts them.
int threadCount()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    }
    return -1;
}

OrvinetDetect detect(int n, quint16 productId, const QHostAddress& address)
{
    OrvinetDetect record{};
    std::memcpy(record.magic, "OrviNet", 8);
    record.kind[0] = 0x07;
    record.protocol[1] = 2;
    record.version[1] = 2;
    record.productId[0] = quint8(productId >> 8);
    record.productId[1] = quint8(productId);
    const quint32 ip = address.toIPv4Address();
    const quint8 ipBytes[4] = {quint8(ip >> 24), quint8(ip >> 16), quint8(ip >> 8), quint8(ip)};
    std::memcpy(record.ipv4, ipBytes, 4);
    const quint8 mac[6] = {0x02, 0x00, 0x00, quint8(n >> 16), quint8(n >> 8), quint8(n)};
    std::memcpy(record.mac, mac, 6);
    return record;
}

int nodesIn(const NetworkDeviceData& registry)
{
    int count = 0;
    for (const NetworkDevice* device : registry.devices()) {
        for (const NetworkPeer* peer : device->peers())
            count += peer->node() ? 1 : 0;
    }
    return count;
}
} // namespace

// Spoofed discovery records for the maker's TCP products: one worker thread serves every node's
// connection, and unsolicited records make at most a bounded number of such nodes.
class TestNetNodeThreads : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void spoofedDetectsStartNoThreads();
    void tcpNodesAreCapped();

private:
    QtMessageHandler m_previousHandler = nullptr;
};

void TestNetNodeThreads::init()
{
    debugLines().clear();
    m_previousHandler = qInstallMessageHandler(collect);
}

void TestNetNodeThreads::cleanup()
{
    qInstallMessageHandler(m_previousHandler);
}

// 500 DMX nodes heard on loopback, each asked to connect (nothing answers on their addresses).
void TestNetNodeThreads::spoofedDetectsStartNoThreads()
{
    NetworkDeviceData registry;
    OrvinetEngine engine(QHostAddress(QStringLiteral("127.0.0.1")));
    connect(&engine, &OrvinetEngine::receivedOrvinetDetect, &registry,
            &NetworkDeviceData::processOrvinetDetect);
    QVERIFY(engine.bindLimitedBroadcast());
    QUdpSocket spoofer;
    QVERIFY(spoofer.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
    const int before = threadCount();
    QVERIFY(before > 0);
    const int nodes = 500;
    // The first record makes the node, the second asks it to connect.
    for (int round = 0; round < 2; ++round) {
        for (int n = 0; n < nodes; ++n) {
            const OrvinetDetect record = detect(n, 8, QHostAddress(QStringLiteral("127.0.0.3")));
            QCOMPARE(spoofer.writeDatagram(reinterpret_cast<const char*>(&record), sizeof(record),
                                           QHostAddress(QStringLiteral("127.0.0.1")), OrvinetEngine::Port),
                     qint64(sizeof(record)));
            if (n % 50 == 0)
                QCoreApplication::processEvents();
        }
        QTRY_COMPARE(nodesIn(registry), nodes);
    }
    QTest::qWait(300);
    const int after = threadCount();
    // The one shared worker thread at most (it may have been started by an earlier test).
    QVERIFY2(after - before <= 1,
             qPrintable(QStringLiteral("%1 threads before, %2 after").arg(before).arg(after)));
    QVERIFY(NodeConnectionThread::isRunning());
    const ZarbNode* node = registry.devices().first()->peers().first()->node();
    QCOMPARE(node->socketThread()->thread(), NodeConnectionThread::instance());
    registry.shutdown();
    QCOMPARE(ZarbNode::tcpNodeCount(), 0);
}

// 4,100 monitors (a TCP product): 4,096 nodes, one debug line for the rest; a node gone frees a place.
void TestNetNodeThreads::tcpNodesAreCapped()
{
    NetworkDeviceData registry;
    const QHostAddress address(QStringLiteral("127.0.0.4"));
    const int before = threadCount();
    for (int n = 0; n < NodeConnectionThread::MaxTcpNodes + 4; ++n)
        registry.processOrvinetDetect(detect(n, 35, address), address);
    QCOMPARE(registry.devices().size(), NodeConnectionThread::MaxTcpNodes + 4);
    QCOMPARE(ZarbNode::tcpNodeCount(), 4096);
    QCOMPARE(nodesIn(registry), 4096);
    QStringList capLines;
    for (const QString& line : debugLines()) {
        if (line.contains(QStringLiteral("nodes with a TCP channel exist (the cap)")))
            capLines << line;
    }
    QCOMPARE(
        capLines,
        QStringList{"no node for product 35 at 127.0.0.4: 4096 nodes with a TCP channel exist (the cap)"});
    QVERIFY(threadCount() - before <= 1);
    // Products without a TCP channel are not counted.
    registry.processOrvinetDetect(detect(90000, 69, address), address);
    QCOMPARE(nodesIn(registry), 4097);
    registry.shutdown();
    QCOMPARE(ZarbNode::tcpNodeCount(), 0);
}

QTEST_GUILESS_MAIN(TestNetNodeThreads)
#include "tst_net_nodethreads.moc"
