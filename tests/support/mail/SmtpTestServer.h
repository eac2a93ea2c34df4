/*
 * Gives the mail tests a real SMTP server process and the certificates to run it with.
 * TestCertificates::make() fills a temporary directory by running openssl; the resulting paths go
 * to SmtpTestServer::start(), which launches the script and learns its port from the first line it
 * prints. The server's mails are read back from JSON files in a second temporary directory. Each
 * directory is removed with its owner, so the certificates must outlive the servers that use them.
 */
#pragma once

// Fixtures of the mail tests: throw-away certificates made with openssl, the
// loopback SMTP server of smtp_test_server.py on a port the system picks, and
// a message handler that collects the log (to prove no secret reaches it).

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

// What captureMessages collected since the test last cleared it.
inline QStringList capturedLog;

// A message handler for qInstallMessageHandler that keeps every log line.
inline void captureMessages(QtMsgType, const QMessageLogContext&, const QString& message)
{
    // Type and context are dropped and nothing is passed on to an earlier handler, so messages do
    // not show elsewhere while this one is installed.
    capturedLog.append(message);
}

// A CA, a server certificate it signed for 127.0.0.1 and localhost, one it
// signed for another host name, and a self-signed one for 127.0.0.1.
class TestCertificates
{
public:
    // These getters only put names together: the files exist once make() has returned true.
    QString caCert() const { return path("ca.pem"); }
    QString serverCert() const { return path("server.pem"); }
    QString serverKey() const { return path("server.key"); }
    QString wrongHostCert() const { return path("wronghost.pem"); }
    QString wrongHostKey() const { return path("wronghost.key"); }
    QString selfSignedCert() const { return path("self.pem"); }
    QString selfSignedKey() const { return path("self.key"); }
    const QString& error() const { return m_error; }

    // The order matters: the CA must exist before signedCertificate() can sign with its key. The
    // first failure ends the run and leaves its text in error().
    bool make()
    {
        if (!m_dir.isValid())
            return fail(QStringLiteral("no temporary directory"));
        // With -nodes the private keys are written without a pass phrase, so neither openssl nor
        // the server has to ask for one.
        const QStringList newKey = {QStringLiteral("-newkey"), QStringLiteral("ec"),
                                    QStringLiteral("-pkeyopt"),
                                    QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        if (!openssl(QStringList{"req", "-x509"} + newKey +
                     QStringList{"-keyout", path("ca.key"), "-out", caCert(), "-days", "2", "-subj",
                                 "/CN=Mail Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                                 "-addext", "keyUsage=critical,keyCertSign,cRLSign"}))
            return false;
        if (!signedCertificate("server", "IP:127.0.0.1,DNS:localhost", newKey) ||
            !signedCertificate("wronghost", "DNS:wrong-host.example", newKey))
            return false;
        // The names are the same as in the server certificate, so a client that refuses this one
        // does so for the missing trust and not for the host name. The wrong-host certificate is
        // the reverse case: a trusted issuer, but another name.
        return openssl(QStringList{"req", "-x509"} + newKey +
                       QStringList{"-keyout", selfSignedKey(), "-out", selfSignedCert(), "-days", "2",
                                   "-subj", "/CN=localhost", "-addext",
                                   "subjectAltName=IP:127.0.0.1,DNS:localhost"});
    }

    // The default configuration that also trusts the test CA.
    QSslConfiguration trustingConfiguration() const
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        // setCaCertificates() replaces the list instead of adding to it, so the test CA is the
        // only one in this configuration. The default configuration is not changed, since this is
        // a copy. Call make() first: without the file the list is empty.
        configuration.setCaCertificates(QSslCertificate::fromPath(caCert()));
        return configuration;
    }

private:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    bool fail(const QString& text)
    {
        m_error = text;
        return false;
    }

    bool openssl(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral("openssl"), arguments);
        // waitForFinished() also returns false when openssl could not be started, so a missing
        // program ends here too, usually with nothing after "failed:".
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            return fail(QStringLiteral("openssl %1 failed: %2")
                            .arg(arguments.join(QLatin1Char(' ')),
                                 QString::fromLocal8Bit(process.readAllStandardError())));
        return true;
    }

    // Works in two steps: a key with a signing request, then the CA's signature on it. The name
    // sets the file names, so "server" yields server.key and server.pem, which serverKey() and
    // serverCert() return.
    bool signedCertificate(const char* name, const char* altNames, const QStringList& newKey)
    {
        const QString base = QString::fromLatin1(name);
        QFile extensions(m_dir.filePath(base + ".ext"));
        if (!extensions.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write %1").arg(extensions.fileName()));
        // The extensions go through a file because "x509 -req" does not take them over from the
        // request by default.
        extensions.write(QByteArray("subjectAltName=") + altNames +
                         "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        // Closing flushes the text to disk before openssl, a separate process, reads it.
        extensions.close();
        return openssl(QStringList{"req"} + newKey +
                       QStringList{"-keyout", m_dir.filePath(base + ".key"), "-out",
                                   m_dir.filePath(base + ".csr"), "-subj", "/CN=" + base}) &&
               openssl(QStringList{"x509", "-req", "-in", m_dir.filePath(base + ".csr"), "-CA", caCert(),
                                   "-CAkey", path("ca.key"), "-CAcreateserial", "-out",
                                   m_dir.filePath(base + ".pem"), "-days", "2", "-extfile",
                                   extensions.fileName()});
    }

    QTemporaryDir m_dir;
    QString m_error;
};

// One run of smtp_test_server.py on 127.0.0.1.
class SmtpTestServer
{
public:
    enum Mode
    {
        Plain,
        Ssl,
        StartTls
    };

    // The process has to end before the members go: m_outDir is destroyed before m_process, and
    // the server would lose its output directory while still running.
    ~SmtpTestServer() { stop(); }

    // A certificate needs its key and a user needs a password, as each pair is passed on together;
    // an empty first half leaves both out. After false the process may still be running until
    // stop() or the destructor ends it.
    bool start(Mode mode, const QString& cert = QString(), const QString& key = QString(),
               const QString& user = QString(), const QString& password = QString())
    {
        // Indexed by Mode, so the order must follow the enumerators: StartTls is 2 and picks
        // "starttls".
        static const char* const modeNames[] = {"plain", "ssl", "starttls"};
        QStringList arguments{QStringLiteral(ORVINET_SOURCE_DIR "/tests/mail/smtp_test_server.py"),
                              QStringLiteral("--mode"), QString::fromLatin1(modeNames[mode]),
                              QStringLiteral("--outdir"), m_outDir.path()};
        if (!cert.isEmpty())
            arguments << QStringLiteral("--cert") << cert << QStringLiteral("--key") << key;
        if (!user.isEmpty())
            arguments << QStringLiteral("--user") << user << QStringLiteral("--password") << password;
        // Debian's own interpreter, where python3-aiosmtpd is installed.
        m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
        if (!m_process.waitForStarted(10000))
            return false;
        // Output can arrive in pieces, so this waits for a whole line. Each wait has its own 10
        // seconds, and a server that exits early ends the loop with false.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return false;
        }
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("PORT "))
            return false;
        // "PORT 40123" gives 40123; text that is not a number gives 0 and so counts as a failed
        // start.
        m_port = line.mid(5).toInt();
        return m_port > 0;
    }

    void stop()
    {
        // This makes a second call harmless, such as the destructor's after a test has stopped the
        // server itself.
        if (m_process.state() == QProcess::NotRunning)
            return;
        // The end of its standard input comes first, with 5 seconds for the process to exit by
        // itself; only then is it killed. The second wait lets the killed process be gone before
        // the caller goes on.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    int port() const { return m_port; }
    // Reading empties the buffer, so a second call returns only what came in since.
    QString errorOutput() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

    // The mails the server accepted, in order.
    QList<QJsonObject> mails() const
    {
        QList<QJsonObject> result;
        const QDir dir(m_outDir.path());
        // The first number without a file ends the list: with mail-1.json and mail-2.json present,
        // opening mail-3.json fails and two objects are returned. A file that is not valid JSON
        // still counts, as an empty object.
        for (int n = 1;; ++n) {
            QFile file(dir.filePath(QStringLiteral("mail-%1.json").arg(n)));
            if (!file.open(QIODevice::ReadOnly))
                break;
            result.append(QJsonDocument::fromJson(file.readAll()).object());
        }
        return result;
    }

private:
    QProcess m_process;
    QTemporaryDir m_outDir;
    // Stays 0 until start() has read a port line, and stop() does not reset it.
    int m_port = 0;
};
