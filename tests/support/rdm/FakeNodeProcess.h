#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

// The scripted fake Art-Net node (fake_artnet_node.py) as a child process: started with a
// configuration, stopped by closing its standard input, its log read back entry by entry.
class FakeNodeProcess
{
public:
    ~FakeNodeProcess() { stop(); }

    static QString python() { return QStandardPaths::findExecutable(QStringLiteral("python3")); }

    // False with error() set when the node did not come up.
    bool start(const QJsonObject& config, int seconds = 120)
    {
        if (!m_dir.isValid())
            return fail(QStringLiteral("no temporary directory"));
        QFile file(m_dir.filePath(QStringLiteral("node.json")));
        if (!file.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write the configuration"));
        file.write(QJsonDocument(config).toJson());
        file.close();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(python(), {QStringLiteral(ORVINET_SOURCE_DIR "/tests/rdm/fake_artnet_node.py"),
                                   QStringLiteral("--config"), file.fileName(), QStringLiteral("--log"),
                                   logPath(), QStringLiteral("--seconds"), QString::number(seconds)});
        if (!m_process.waitForStarted(10000))
            return fail(QStringLiteral("the node did not start"));
        if (!m_process.waitForReadyRead(20000) || m_process.readLine().trimmed() != "READY")
            return fail(QStringLiteral("the node did not report READY"));
        return true;
    }

    // Ends the node; true when it ended cleanly.
    bool stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(20000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
            return false;
        }
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

    // The log entries so far (the node flushes every line), optionally of one kind.
    QList<QJsonObject> entries(const QString& kind = QString()) const
    {
        QList<QJsonObject> result;
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return result;
        while (!file.atEnd()) {
            const QJsonObject entry = QJsonDocument::fromJson(file.readLine()).object();
            if (kind.isEmpty() || entry.value(QStringLiteral("kind")).toString() == kind)
                result.append(entry);
        }
        return result;
    }

    QString error() const { return m_error; }

private:
    QString logPath() const { return m_dir.filePath(QStringLiteral("node.jsonl")); }
    bool fail(const QString& error)
    {
        m_error = error;
        return false;
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_error;
};
