#include "LampLibraryDownloader.h"

#include "LampLibraryInstaller.h"
#include "Preferences.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <algorithm>

// One version or library request with its own network access manager. It
// ends exactly once: answered, failed or cancelled.
class LampLibraryDownloader::Request : public QObject
{
public:
    enum class Kind
    {
        Version,
        Library
    };

    Request(LampLibraryDownloader* owner, Kind kind) : QObject(owner), m_owner(owner), m_kind(kind)
    {
        m_stall.setSingleShot(true);
        connect(&m_stall, &QTimer::timeout, this, &Request::stalled);
    }
    ~Request() override { cancel(); }

    VersionHandler onVersion;
    SuccessHandler onSuccess;
    FailureHandler onFailure;
    ProgressHandler onProgress;
    QString libraryDirectory;

    // The archive is written next to the library it replaces.
    bool openArchive(const QString& path, QString* cause)
    {
        m_archive.setFileName(path);
        if (m_archive.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return true;
        *cause = LampLibraryDownloader::tr("could not create the file '%1': %2")
                     .arg(path, m_archive.errorString());
        m_archive.setFileName(QString());
        return false;
    }

    void send(const QUrl& url, int stallTimeoutMs)
    {
        m_manager = new QNetworkAccessManager(this);
        QNetworkRequest request(url);
        // Only the server's own answer counts: a redirect could lead anywhere.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        m_reply = m_manager->get(request);
        m_stall.setInterval(stallTimeoutMs);
        m_stall.start();
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &Request::checkHeaders);
        connect(m_reply, &QNetworkReply::readyRead, this, &Request::readBody);
        connect(m_reply, &QNetworkReply::downloadProgress, this, &Request::progressed);
        connect(m_reply, &QNetworkReply::finished, this, &Request::finished);
    }

    // Fails later, as every answer comes later.
    void failLater(const QString& cause)
    {
        QTimer::singleShot(0, this, [this, cause] { fail(cause); });
    }

    // Ends the request without a handler.
    void cancel()
    {
        m_done = true;
        m_stall.stop();
        if (m_reply) {
            disconnect(m_reply, nullptr, this, nullptr);
            // Not at once: this may run inside one of the reply's own signals.
            QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
            m_reply->deleteLater();
            m_reply = nullptr;
        }
        if (!m_archive.fileName().isEmpty()) {
            m_archive.close();
            m_archive.remove();
            m_archive.setFileName(QString());
        }
    }

private:
    // Detaches the request from its owner and the network before a handler
    // runs: a handler may cancel or destroy anything.
    void end()
    {
        cancel();
        m_owner->forget(this);
        deleteLater();
    }

    void fail(const QString& cause)
    {
        if (m_done)
            return;
        const FailureHandler handler = onFailure;
        end();
        if (handler)
            handler(cause);
    }

    void stalled()
    {
        fail(LampLibraryDownloader::tr("the update server sent nothing for %1 seconds")
                 .arg(m_stall.interval() / 1000.0));
    }

    // False, and the request failed, when the server answered anything but 200.
    bool statusIsOk()
    {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid() || status.toInt() == 200)
            return true;
        const QString reason = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        fail(LampLibraryDownloader::tr("the update server answered with the HTTP status %1 %2")
                 .arg(status.toInt())
                 .arg(reason)
                 .trimmed());
        return false;
    }

    qint64 limit() const { return m_kind == Kind::Version ? maxVersionReplySize : maxArchiveSize; }

    QString tooLong() const
    {
        return m_kind == Kind::Version
                   ? LampLibraryDownloader::tr("the version reply is longer than %1 bytes").arg(limit())
                   : LampLibraryDownloader::tr("the archive is larger than 1 GiB");
    }

    void checkHeaders()
    {
        m_stall.start();
        if (!statusIsOk())
            return;
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit())
            fail(tooLong());
    }

    void readBody()
    {
        m_stall.start();
        if (!statusIsOk())
            return;
        while (!m_done && m_reply->bytesAvailable() > 0) {
            const QByteArray chunk = m_reply->read(std::min<qint64>(m_reply->bytesAvailable(), 64 * 1024));
            m_received += chunk.size();
            if (m_received > limit()) {
                fail(tooLong());
                return;
            }
            if (m_kind == Kind::Version) {
                m_body += chunk;
            } else if (m_archive.write(chunk) != chunk.size()) {
                fail(LampLibraryDownloader::tr("could not write the file '%1': %2")
                         .arg(m_archive.fileName(), m_archive.errorString()));
                return;
            }
        }
    }

    void progressed(qint64 received, qint64 total)
    {
        m_stall.start();
        if (!m_done && onProgress)
            onProgress(received, total);
    }

    void finished()
    {
        if (m_done || !statusIsOk())
            return;
        if (m_reply->error() != QNetworkReply::NoError) {
            fail(m_reply->errorString());
            return;
        }
        readBody();
        if (m_done)
            return;
        if (m_kind == Kind::Version)
            finishVersion();
        else
            finishLibrary();
    }

    void finishVersion()
    {
        const int lineEnd = m_body.indexOf('\n');
        const QByteArray line = lineEnd < 0 ? m_body : m_body.left(lineEnd + 1);
        const std::optional<VersionNumber> version = VersionNumber::fromString(QString::fromLocal8Bit(line));
        if (!version) {
            fail(LampLibraryDownloader::tr("the update server's version text is no version: %1")
                     .arg(QString::fromLocal8Bit(line.left(40)).trimmed()));
            return;
        }
        const VersionHandler handler = onVersion;
        end();
        if (handler)
            handler(*version);
    }

    void finishLibrary()
    {
        const QString archive = m_archive.fileName();
        if (!m_archive.flush()) {
            fail(LampLibraryDownloader::tr("could not write the file '%1': %2")
                     .arg(archive, m_archive.errorString()));
            return;
        }
        m_archive.close();
        QString cause;
        if (!LampLibraryInstaller::install(archive, libraryDirectory, &cause)) {
            fail(cause);
            return;
        }
        const SuccessHandler handler = onSuccess;
        end(); // removes the archive
        if (handler)
            handler();
    }

    LampLibraryDownloader* m_owner;
    Kind m_kind;
    QNetworkAccessManager* m_manager = nullptr;
    QNetworkReply* m_reply = nullptr;
    QTimer m_stall;
    QByteArray m_body;
    QFile m_archive;
    qint64 m_received = 0;
    bool m_done = false;
};

namespace {
// The server's address as a base for relative paths: its path ends in "/".
QUrl baseUrl(QUrl server)
{
    if (!server.path().endsWith(QLatin1Char('/')))
        server.setPath(server.path() + QLatin1Char('/'));
    return server;
}
} // namespace

LampLibraryDownloader::LampLibraryDownloader(Preferences* preferences, QObject* parent)
    : LampLibraryDownloader(QUrl(preferences->getLampLibraryUpdateServer()), parent)
{
}

LampLibraryDownloader::LampLibraryDownloader(const QUrl& server, QObject* parent)
    : QObject(parent), m_server(baseUrl(server))
{
}

LampLibraryDownloader::~LampLibraryDownloader()
{
    cancelAll();
}

void LampLibraryDownloader::start(Request* request, const QString& path)
{
    m_requests.push_back(request);
    const QString scheme = m_server.scheme();
    if (!m_server.isValid() || m_server.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        request->failLater(tr("the update server '%1' is no web address").arg(m_server.toString()));
        return;
    }
    request->send(m_server.resolved(QUrl(path)), m_stallTimeoutMs);
}

void LampLibraryDownloader::forget(Request* request)
{
    m_requests.erase(std::remove(m_requests.begin(), m_requests.end(), request), m_requests.end());
}

void LampLibraryDownloader::fetchLatestVersion(VersionHandler onVersion, FailureHandler onFailure)
{
    auto* request = new Request(this, Request::Kind::Version);
    request->onVersion = std::move(onVersion);
    request->onFailure = std::move(onFailure);
    start(request, QStringLiteral("lamplibrary/latest_version.txt"));
}

void LampLibraryDownloader::downloadLibrary(const QString& libraryDirectory, const VersionNumber& version,
                                            SuccessHandler onSuccess, FailureHandler onFailure,
                                            ProgressHandler onProgress)
{
    auto* request = new Request(this, Request::Kind::Library);
    request->onSuccess = std::move(onSuccess);
    request->onFailure = std::move(onFailure);
    request->onProgress = std::move(onProgress);
    request->libraryDirectory = libraryDirectory;
    const QString archive =
        QStringLiteral("%1/library.%2.zip").arg(QDir::cleanPath(libraryDirectory), version.toString());
    QString cause;
    if (!request->openArchive(archive, &cause)) {
        m_requests.push_back(request);
        request->failLater(cause);
        return;
    }
    start(request, QStringLiteral("lamplibrary/%1/lamplibrary.zip").arg(version.toString()));
}

void LampLibraryDownloader::cancelAll()
{
    const std::vector<Request*> requests = std::move(m_requests);
    m_requests.clear();
    for (Request* request : requests) {
        request->cancel();
        request->deleteLater();
    }
}
