#pragma once

// A simulated node of the maker for tests that bind fixed ports (tst_net_*): the helper program
// orvinet-simulated-node, started on a loopback address. It announces itself by discovery datagrams
// (127.255.255.255:7362, every detect interval), serves the node protocol on TCP 7361 of its
// address, answers every request in the layouts of the firmware version it announces (1 to 4) and
// records every frame it receives. Knobs, on and off at any time:
//   split     replies are written byte by byte
//   coalesce  two replies are written together (a lone one after 300 ms)
//   garbage   bytes without a magic go before every reply
//   kind0500  a copy of every reply framed as a request goes before it
//   silent    requests are recorded but not answered
//   detect    discovery datagrams are sent (on by default)
// and actions: close (closes the connection), send <hex> (raw bytes to the program), lockowner
// <port> <channel> <ipv4> (another controller holds that channel; 0.0.0.0 frees it).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QStringList>
#include <QtTest>

class SimulatedNode
{
public:
    struct Frame
    {
        qint64 at; // milliseconds since start
        QByteArray bytes;
        quint16 type() const
        {
            return bytes.size() >= 14 ? quint16((quint8(bytes[12]) << 8) | quint8(bytes[13])) : 0;
        }
        QByteArray payload() const { return bytes.mid(18); }
    };

    ~SimulatedNode() { stop(); }

    // Starts the helper; false when it did not come up.
    bool start(const QString& address, int product, int version, int detectIntervalMs = 1000,
               const QStringList& extra = {})
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(ORVINET_BINARY_DIR "/tests/orvinet-simulated-node"),
                        QStringList{"--address", address, "--product", QString::number(product), "--version",
                                    QString::number(version), "--detect-interval",
                                    QString::number(detectIntervalMs)} +
                            extra);
        m_clock.start();
        return m_process.waitForStarted(5000) && waitForLine(QStringLiteral("READY"), 5000);
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // Sends a command line and waits for its acknowledgement.
    bool command(const QString& line)
    {
        m_process.write(line.toLatin1() + '\n');
        return waitForLine(QStringLiteral("OK ") + line.section(' ', 0, 0), 5000);
    }

    // Waits, running the caller's event loop, until the helper printed a line equal to text (counting
    // also lines printed before); consumes it.
    bool waitForLine(const QString& text, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            poll();
            const int index = m_lines.indexOf(text);
            if (index >= 0) {
                m_lines.removeAt(index);
                return true;
            }
            if (clock.elapsed() > timeoutMs || m_process.state() == QProcess::NotRunning)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            m_process.waitForReadyRead(20);
        }
    }
    bool waitForConnected(int timeoutMs) { return waitForLine(QStringLiteral("CONNECTED"), timeoutMs); }
    bool waitForDisconnected(int timeoutMs) { return waitForLine(QStringLiteral("DISCONNECTED"), timeoutMs); }
    // Waits until at least count frames were recorded.
    bool waitForFrames(int count, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (frames().size() < count) {
            if (clock.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            m_process.waitForReadyRead(20);
        }
        return true;
    }

    // Every frame received so far.
    QList<Frame> frames()
    {
        poll();
        return m_frames;
    }
    void clearFrames()
    {
        poll();
        m_frames.clear();
    }
    qint64 elapsed() const { return m_clock.elapsed(); }

private:
    void poll()
    {
        while (m_process.canReadLine()) {
            const QString line = QString::fromLatin1(m_process.readLine()).trimmed();
            if (line.startsWith(QLatin1String("FRAME ")))
                m_frames.append({m_clock.elapsed(), QByteArray::fromHex(line.mid(6).toLatin1())});
            else
                m_lines.append(line);
        }
    }

    QProcess m_process;
    QElapsedTimer m_clock;
    QStringList m_lines;
    QList<Frame> m_frames;
};
