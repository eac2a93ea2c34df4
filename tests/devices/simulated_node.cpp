// A simulated node of the maker for tests: announces itself by discovery datagrams from its
// loopback address to 127.255.255.255:7362, serves the node protocol on TCP 7361 of that address,
// answers every request in the layouts of firmware versions 1 to 4 and prints every frame it
// receives. Commands on standard input turn its misbehaviours on and off; see SimulatedNode.h.

#include "NodeProtocolSamples.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <QUdpSocket>
#include <QVector>

#include <cstdio>
#include <unistd.h>

using namespace NodeSamples;

namespace {

// The flush matters: standard output to a pipe is buffered in blocks, and a test waiting for READY
// or OK would otherwise not see the line in time.
void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// What the node remembers of one port. Channels count from 1 to 512 and are stored at channel - 1.
// A lock word is the IPv4 address of the owner, or 0 when the channel is free.
struct PortState
{
    PortConfig config;
    QByteArray levels = QByteArray(512, '\0');
    QVector<quint32> locks = QVector<quint32>(512, 0);
};

// Driven wholly by the event loop: timers send the discovery records, the server hands over one
// client at a time, and standard input brings commands. A request goes through readFrames and
// answer to reply, and from there through send and write, where the switched-on misbehaviours
// shape the bytes.
class SimulatedNode : public QObject
{
public:
    SimulatedNode(const QHostAddress& address, quint16 product, quint16 version, int ports,
                  const QByteArray& mac, int detectInterval)
        : m_address(address), m_product(product), m_version(version), m_mac(mac)
    {
        // Ports count from 1 in their names and sources but from 0 in requests. The third port, i
        // = 2, gets flags 0x91, source 3, destination 102 and the name "Port 3"; the first two get
        // flags 0x50.
        for (int i = 0; i < ports; ++i) {
            PortState state;
            state.config.flags = i < 2 ? 0x10 | 0x40 : 0x1 | 0x10 | 0x80;
            state.config.source1 = i + 1;
            state.config.destination = 100 + i;
            state.config.name = "Port " + QByteArray::number(i + 1);
            m_ports.append(state);
        }
        if (!m_server.listen(m_address, 7361)) {
            say(QStringLiteral("ERROR listen %1").arg(m_server.errorString()));
            QCoreApplication::exit(2);
            return;
        }
        connect(&m_server, &QTcpServer::newConnection, this, &SimulatedNode::accept);
        // Binding to the node's own address makes the datagrams come from it; port 0 lets the
        // system pick a free one.
        m_detects.bind(m_address, 0);
        connect(&m_detectTimer, &QTimer::timeout, this, &SimulatedNode::sendDetect);
        m_detectTimer.start(detectInterval);
        m_coalesceTimer.setSingleShot(true);
        connect(&m_coalesceTimer, &QTimer::timeout, this, &SimulatedNode::flushHeld);
        m_stdin = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(m_stdin, &QSocketNotifier::activated, this, &SimulatedNode::readCommand);
        // Printed only once the server listens, so a test may connect as soon as it reads this.
        say(QStringLiteral("READY"));
        sendDetect();
    }

private:
    // Builds the 26-byte record: name in bytes 0 to 7, four 16-bit values from 8, IPv4 address at
    // 16 and MAC at 20 to 25. The version goes out as given, not limited as in layout().
    void sendDetect()
    {
        if (!m_detecting)
            return;
        QByteArray record(26, '\0');
        // Seven letters and the terminating zero make up the 8 bytes.
        putText(record, 0, 8, QByteArray("OrviNet", 8));
        putBe16(record, 8, 0x0700);
        putBe16(record, 10, 2);
        putBe16(record, 12, m_version);
        putBe16(record, 14, m_product);
        putBe32(record, 16, m_address.toIPv4Address());
        record.replace(20, 6, m_mac);
        m_detects.writeDatagram(record, QHostAddress(QStringLiteral("127.255.255.255")), 7362);
    }

    // Serves one client at a time; a further connection is closed at once and prints nothing.
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            if (m_client) {
                socket->close();
                socket->deleteLater();
                continue;
            }
            m_client = socket;
            m_client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // A half frame left by the previous client would otherwise be taken for the start of
            // the new client's first one.
            m_received.clear();
            connect(m_client, &QTcpSocket::readyRead, this, &SimulatedNode::readFrames);
            connect(m_client, &QTcpSocket::disconnected, this, [this, socket] {
                if (m_client == socket) {
                    m_client = nullptr;
                    m_held.clear();
                    say(QStringLiteral("DISCONNECTED"));
                }
                // Deferred, because the socket is still emitting this signal and must not be
                // destroyed inside it.
                socket->deleteLater();
            });
            say(QStringLiteral("CONNECTED"));
        }
    }

    // TCP keeps no message borders, so bytes are collected until a frame is complete. The header
    // has 18 bytes and holds the payload length at offset 16: with a length of 3, a frame is cut
    // off at 21 bytes. The loop takes several frames from one read, and an incomplete rest waits
    // for the next.
    void readFrames()
    {
        if (!m_client)
            return;
        m_received.append(m_client->readAll());
        while (m_received.size() >= 18) {
            const int length = be16(m_received, 16);
            if (m_received.size() < 18 + length)
                return;
            const QByteArray frame = m_received.left(18 + length);
            m_received.remove(0, 18 + length);
            say(QStringLiteral("FRAME ") + QString::fromLatin1(frame.toHex()));
            answer(be16(frame, 8), be16(frame, 12), frame.mid(18));
        }
    }

    // Picks the nearest known layout: version 0 answers as 1, version 7 as 4.
    int layout() const { return qBound(1, int(m_version), 4); }

    void answer(quint16 kind, quint16 type, const QByteArray& payload)
    {
        // Frames are printed before this point, so a silent node still shows what it received.
        if (kind != 0x0500 || m_silent)
            return;
        // An empty payload counts as port 0. A port out of range gets no answer at all.
        const quint8 port = payload.isEmpty() ? 0 : quint8(payload[0]);
        const bool valid = port < m_ports.size();
        switch (type) {
        case 0x0200: {
            QVector<PortRecord> records;
            for (int i = 0; i < m_ports.size(); ++i)
                records.append({m_ports[i].config.flags, m_ports[i].config.destination,
                                m_ports[i].config.source1, quint16(i + 1)});
            reply(type,
                  nodeInfo(layout(), "SimNode", "Simulated node " + QByteArray::number(m_product), records));
            break;
        }
        case 0x0205:
            if (valid)
                reply(type, outletConfig(layout(), port, m_ports[port].config));
            break;
        case 0x0203:
            if (valid)
                reply(type, levels(port, m_ports[port].levels));
            break;
        case 0x0201:
            if (valid)
                reply(type, locks(port, m_ports[port].locks));
            break;
        case 0x0204:
            setLevels(payload);
            break;
        case 0x0202:
            setLocks(payload);
            break;
        default:
            break;
        }
    }

    // Payload: port, 16-bit count n, n channels of two bytes, then n values of one byte, so
    // exactly 3 + 3n bytes. For n = 2 that is 9 bytes, with channels at 3 and 5 and values at 7
    // and 8. Any other size is dropped unanswered.
    void setLevels(const QByteArray& p)
    {
        if (p.size() < 3)
            return;
        const quint8 port = quint8(p[0]);
        const int n = be16(p, 1);
        if (port >= m_ports.size() || p.size() != 3 + 3 * n)
            return;
        QList<quint16> channels;
        QList<quint8> values;
        for (int i = 0; i < n; ++i) {
            const quint16 channel = be16(p, 3 + 2 * i);
            const quint8 value = quint8(p[3 + 2 * n + i]);
            // A channel outside 1 to 512 isn't stored but still appears in the answer.
            if (channel >= 1 && channel <= 512)
                m_ports[port].levels[channel - 1] = char(value);
            channels << channel;
            values << value;
        }
        reply(0x0204, setLevelsAnswer(0, port, channels, values));
    }

    // Like setLevels, but the channels start at offset 4; the byte at 3 isn't used. For n = 2 the
    // payload has 10 bytes, with channels at 4 and 6 and codes at 8 and 9. Code 1 locks the
    // channel for the connected client's address, any other code frees it, whoever held it before.
    void setLocks(const QByteArray& p)
    {
        if (p.size() < 4)
            return;
        const quint8 port = quint8(p[0]);
        const int n = be16(p, 1);
        if (port >= m_ports.size() || p.size() != 4 + 3 * n)
            return;
        const quint32 owner = m_client ? m_client->peerAddress().toIPv4Address() : 0;
        QList<quint16> channels;
        QList<quint32> words;
        for (int i = 0; i < n; ++i) {
            const quint16 channel = be16(p, 4 + 2 * i);
            const quint8 code = quint8(p[4 + 2 * n + i]);
            if (channel >= 1 && channel <= 512)
                m_ports[port].locks[channel - 1] = code == 1 ? owner : 0;
            channels << channel;
            words << (code == 1 ? owner : 0);
        }
        reply(0x0202, setLocksAnswer(0, port, channels, words));
    }

    // A lock held by another controller, as if its own set-locks request had taken it.
    void setLockOwner(int port, int channel, const QHostAddress& owner)
    {
        if (port >= 0 && port < m_ports.size() && channel >= 1 && channel <= 512)
            m_ports[port].locks[channel - 1] = owner.toIPv4Address();
    }

    // Joins the optional garbage, the optional copy with request kind 0x0500 and the real answer
    // of kind 0x0501 into one block, so that coalescing counts them as a single send.
    void reply(quint16 type, const QByteArray& payload)
    {
        QByteArray bytes;
        if (m_garbage)
            bytes += QByteArray("\x13garbage\x00OrviNe", 15);
        if (m_requestKind)
            bytes += frame(0x0500, type, quint16(layout()), payload);
        bytes += frame(0x0501, type, quint16(layout()), payload);
        send(bytes);
    }

    void send(const QByteArray& bytes)
    {
        if (!m_client)
            return;
        // Holds the first block until a second one joins it, or for 300 ms if none comes, so that
        // two answers leave in one write. The timer still delivers a held block if coalescing is
        // switched off meanwhile.
        if (m_coalesce) {
            m_held += bytes;
            if (++m_heldCount >= 2)
                flushHeld();
            else
                m_coalesceTimer.start(300);
            return;
        }
        write(bytes);
    }

    void flushHeld()
    {
        m_coalesceTimer.stop();
        const QByteArray bytes = m_held;
        m_held.clear();
        m_heldCount = 0;
        if (!bytes.isEmpty())
            write(bytes);
    }

    void write(const QByteArray& bytes)
    {
        if (!m_client)
            return;
        if (!m_split) {
            m_client->write(bytes);
            m_client->flush();
            return;
        }
        // Flushing after each byte, with the low delay option set in accept, lets the bytes leave
        // singly, so the receiver has to put frames together from fragments.
        for (char byte : bytes) {
            m_client->write(&byte, 1);
            m_client->flush();
        }
    }

    void readCommand()
    {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (n <= 0) {
            // The test is gone.
            m_stdin->setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        // One read may end in the middle of a line or bring several; the unfinished rest stays in
        // m_commands.
        m_commands.append(buffer, int(n));
        int end;
        while ((end = m_commands.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = m_commands.left(end).trimmed().split(' ');
            m_commands.remove(0, end + 1);
            command(words);
        }
    }

    void command(const QList<QByteArray>& words)
    {
        const QByteArray name = words.value(0);
        // Only the word off switches off, so "split" alone means the same as "split on".
        const bool on = words.value(1) != "off";
        if (name == "split")
            m_split = on;
        else if (name == "coalesce")
            m_coalesce = on;
        else if (name == "garbage")
            m_garbage = on;
        else if (name == "kind0500")
            m_requestKind = on;
        else if (name == "silent")
            m_silent = on;
        else if (name == "detect")
            m_detecting = on;
        else if (name == "close" && m_client)
            m_client->disconnectFromHost();
        else if (name == "send")
            send(QByteArray::fromHex(words.value(1)));
        else if (name == "lockowner")
            setLockOwner(words.value(1).toInt(), words.value(2).toInt(),
                         QHostAddress(QString::fromLatin1(words.value(3))));
        else if (name == "quit")
            QCoreApplication::quit();
        // Confirms each line, even one with an unknown name, after its effect is in place, so a
        // test can wait for it before going on. It is printed for quit as well, which ends the
        // event loop only later.
        say(QStringLiteral("OK ") + QString::fromLatin1(name));
    }

    QHostAddress m_address;
    quint16 m_product;
    quint16 m_version;
    QByteArray m_mac;
    QVector<PortState> m_ports;
    QTcpServer m_server;
    QTcpSocket* m_client = nullptr;
    QByteArray m_received;
    QUdpSocket m_detects;
    QTimer m_detectTimer;
    QTimer m_coalesceTimer;
    QByteArray m_held;
    int m_heldCount = 0;
    QSocketNotifier* m_stdin = nullptr;
    QByteArray m_commands;
    bool m_split = false;
    bool m_coalesce = false;
    bool m_garbage = false;
    bool m_requestKind = false;
    bool m_silent = false;
    bool m_detecting = true;
};

// The listed product ids have two ports, any other id four, including the default product 8.
int defaultPorts(int product)
{
    for (int twoPorts : {11, 17, 18, 32, 39, 45, 60}) {
        if (product == twoPorts)
            return 2;
    }
    return 4;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"address", "Loopback address to serve on.", "ip", "127.0.0.2"},
                       {"product", "Product id.", "id", "8"},
                       {"version", "Firmware version announced and used for answers.", "v", "2"},
                       {"ports", "Number of DMX ports.", "n"},
                       {"detect-interval", "Milliseconds between discovery datagrams.", "ms", "1000"},
                       {"mac", "MAC address, six hex bytes.", "hex"}});
    parser.process(app);
    const QHostAddress address(parser.value("address"));
    const int product = parser.value("product").toInt();
    QByteArray mac = QByteArray::fromHex(parser.value("mac").toLatin1());
    if (mac.size() != 6)
        mac = QByteArray::fromHex("020000aa0000");
    if (!parser.isSet("mac"))
        mac[5] = char(address.toIPv4Address() & 0xFF);
    const int ports = parser.isSet("ports") ? parser.value("ports").toInt() : defaultPorts(product);
    SimulatedNode node(address, quint16(product), quint16(parser.value("version").toInt()), ports, mac,
                       parser.value("detect-interval").toInt());
    return app.exec();
}
