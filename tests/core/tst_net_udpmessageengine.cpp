#include "UdpMessageEngine.h"

#include <QNetworkInterface>
#include <QUdpSocket>
#include <QtTest>

// The text-command engine on a real socket: datagrams from 127.0.0.1 to port 51000, replies
// caught on port 51001. Runs only where loopback is the one interface up (a private network
// namespace), so nothing can reach a real network.
class TestNetUdpMessageEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void commands_data();
    void commands();
    void burstIsAnsweredInOrder();
    void secondEngineSharesThePort();

private:
    void send(const QByteArray& payload);
    // Waits for the next reply; an empty result means none came.
    QByteArray nextReply(int timeoutMs = 3000);

    UdpMessageEngine* m_engine = nullptr;
    QUdpSocket* m_sender = nullptr;
    QUdpSocket* m_replies = nullptr;
    QList<QStringList> m_rdm;
    QList<QStringList> m_project;
    QList<QStringList> m_node;
};

static bool onlyLoopbackIsUp()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        const auto flags = interface.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && !flags.testFlag(QNetworkInterface::IsLoopBack))
            return false;
    }
    return true;
}

void TestNetUdpMessageEngine::initTestCase()
{
    if (!onlyLoopbackIsUp())
        QSKIP("binds fixed ports: run inside a private network namespace (unshare --net)");
}

void TestNetUdpMessageEngine::init()
{
    m_rdm.clear();
    m_project.clear();
    m_node.clear();
    m_engine = new UdpMessageEngine(QHostAddress(QHostAddress::LocalHost));
    QVERIFY(m_engine->connectSocket(51000));
    connect(m_engine, &UdpMessageEngine::receivedRdmMessage, this,
            [this](const QStringList& fields, const QHostAddress&) { m_rdm.append(fields); });
    connect(m_engine, &UdpMessageEngine::receivedProjectMessage, this,
            [this](const QStringList& fields, const QHostAddress&) { m_project.append(fields); });
    connect(m_engine, &UdpMessageEngine::receivedNodeMessage, this,
            [this](const QStringList& fields, const QHostAddress&) { m_node.append(fields); });
    m_replies = new QUdpSocket;
    QVERIFY(m_replies->bind(QHostAddress(QHostAddress::LocalHost), 51001));
    m_sender = new QUdpSocket;
    QVERIFY(m_sender->bind(QHostAddress(QHostAddress::LocalHost), 0));
}

void TestNetUdpMessageEngine::cleanup()
{
    delete m_engine;
    delete m_sender;
    delete m_replies;
    m_engine = nullptr;
    m_sender = nullptr;
    m_replies = nullptr;
}

void TestNetUdpMessageEngine::send(const QByteArray& payload)
{
    QCOMPARE(m_sender->writeDatagram(payload, QHostAddress(QHostAddress::LocalHost), 51000),
             qint64(payload.size()));
}

QByteArray TestNetUdpMessageEngine::nextReply(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!m_replies->hasPendingDatagrams() && timer.elapsed() < timeoutMs)
        QTest::qWait(5);
    if (!m_replies->hasPendingDatagrams())
        return QByteArray();
    QByteArray datagram(int(m_replies->pendingDatagramSize()), Qt::Uninitialized);
    m_replies->readDatagram(datagram.data(), datagram.size());
    return datagram;
}

// Each row: the payload sent, the reply expected on 51001 (empty: none) and the RDM fields
// expected (empty: no RDM signal).
void TestNetUdpMessageEngine::commands_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("rdmFields");

    QTest::newRow("FOO|x") << QByteArray("FOO|x") << QByteArray("ERROR|UNKNOWN_MESSAGE|FOO") << QStringList();
    QTest::newRow("empty") << QByteArray("") << QByteArray("ERROR|UNKNOWN_MESSAGE|") << QStringList();
    QTest::newRow("NUL") << QByteArray("ab\0cd|x", 7) << QByteArray("ERROR|UNKNOWN_MESSAGE|ab")
                         << QStringList();
    QTest::newRow("Rdm|1|") << QByteArray("Rdm|1|") << QByteArray() << QStringList{"Rdm", "1", ""};
    QTest::newRow("PROJECT|x") << QByteArray("PROJECT|x") << QByteArray() << QStringList();
    QTest::newRow("NODE|x") << QByteArray("NODE|x") << QByteArray() << QStringList();
}

void TestNetUdpMessageEngine::commands()
{
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, rdmFields);

    send(payload);
    // A sentinel that is always answered: loopback keeps order, so once its reply is in, the
    // payload has been handled and any reply of its own came first.
    send("SENTINEL");
    const QByteArray first = nextReply();
    if (reply.isEmpty()) {
        QCOMPARE(first, QByteArray("ERROR|UNKNOWN_MESSAGE|SENTINEL"));
    } else {
        QCOMPARE(first, reply);
        QCOMPARE(nextReply(), QByteArray("ERROR|UNKNOWN_MESSAGE|SENTINEL"));
    }
    QVERIFY(!m_replies->hasPendingDatagrams());

    if (rdmFields.isEmpty()) {
        QVERIFY(m_rdm.isEmpty());
    } else {
        QCOMPARE(m_rdm.size(), 1);
        QCOMPARE(m_rdm.first(), rdmFields);
    }
    QCOMPARE(m_project.size(), payload.startsWith("PROJECT") ? 1 : 0);
    QCOMPARE(m_node.size(), payload.startsWith("NODE") ? 1 : 0);
}

void TestNetUdpMessageEngine::burstIsAnsweredInOrder()
{
    for (int i = 0; i < 50; ++i)
        send("BURST" + QByteArray::number(i));
    for (int i = 0; i < 50; ++i)
        QCOMPARE(nextReply(), QByteArray("ERROR|UNKNOWN_MESSAGE|BURST") + QByteArray::number(i));
    QVERIFY(nextReply(200).isEmpty());
}

// The port is bound shared: a second listener (another instance, a debugging tool) can bind too.
void TestNetUdpMessageEngine::secondEngineSharesThePort()
{
    UdpMessageEngine second(QHostAddress(QHostAddress::LocalHost));
    QVERIFY(second.connectSocket(51000));
}

QTEST_GUILESS_MAIN(TestNetUdpMessageEngine)
#include "tst_net_udpmessageengine.moc"
