/*
 * Fetches the latest version number or the library archive from an update server and installs the
 * archive. Each call builds a Request with its handlers, which is listed with the downloader and
 * then either sent or made to fail from the event loop. An answer passes the head check and is
 * then parsed as a version, or unpacked on an installer thread that is polled for progress. A
 * request that ends by itself cleans up and leaves the list before its closing handler runs; a
 * cancelled one calls no closing handler. The thread that owns the downloader must run an event
 * loop.
 */
#include "LampLibraryDownloader.h"

#include "BoundedHttpRequest.h"
#include "LampLibraryInstaller.h"
#include "Preferences.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <memory>

// One version or library request over a connection of its own, whose answer is bounded before
// it is parsed (an update server can't hold the GUI thread with its head). It ends exactly once:
// answered, failed or cancelled.
class LampLibraryDownloader::Request : public QObject
{
public:
    enum class Kind
    {
        Version,
        Library
    };

    Request(LampLibraryDownloader* owner, Kind kind) : QObject(owner), m_owner(owner), m_kind(kind) {}
    ~Request() override { cancel(); }

    VersionHandler onVersion;
    SuccessHandler onSuccess;
    FailureHandler onFailure;
    ProgressHandler onProgress;
    ProgressHandler onUnpackProgress;
    QString libraryDirectory;

    // The archive is written next to the library it replaces.
    bool openArchive(const QString& path, QString* cause)
    {
        m_archive.setFileName(path);
        // Unbuffered, so that a full disk fails the write that hit it, with the system's words.
        if (m_archive.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            return true;
        *cause = LampLibraryDownloader::tr("could not create the file '%1': %2")
                     .arg(path, m_archive.errorString());
        // With the name cleared, cancel() finds no archive and doesn't remove a file this request
        // could not open.
        m_archive.setFileName(QString());
        return false;
    }

    void send(const QUrl& url, int stallTimeoutMs, int deadlineMs)
    {
        m_stallTimeoutMs = stallTimeoutMs;
        // Not a child: it may be dropped inside one of its own signals, so it goes later.
        m_http = new BoundedHttpRequest("GET", url);
        m_http->setLimits(limit(), stallTimeoutMs);
        m_http->setDeadline(deadlineMs);
        // The archive's body goes to the file opened before; a version reply is read from body()
        // once it is finished.
        if (m_kind == Kind::Library)
            m_http->setBodySink(&m_archive);
        // Connected before start(), so that no signal of the connection is missed.
        connect(m_http, &BoundedHttpRequest::headReceived, this, &Request::checkHead);
        connect(m_http, &BoundedHttpRequest::progress, this, &Request::progressed);
        connect(m_http, &BoundedHttpRequest::finished, this, &Request::finished);
        m_http->start();
    }

    // Fails later, as every answer comes later.
    void failLater(const QString& cause)
    {
        // The timer is bound to this request, so it lapses when the request is destroyed first. If
        // the request is merely cancelled, fail() stops at m_done.
        QTimer::singleShot(0, this, [this, cause] { fail(cause); });
    }

    // Ends the request without a handler.
    void cancel()
    {
        // Set first, so that signals and polls still under way find the request ended. cancel()
        // can run again, as it does when the destructor follows end(): what it releases it also
        // clears.
        m_done = true;
        stopInstall();
        if (m_http) {
            // Disconnected before the abort, so that aborting can't call back into this request.
            disconnect(m_http, nullptr, this, nullptr);
            m_http->abort();
            m_http->deleteLater();
            m_http = nullptr;
        }
        // A file name marks an archive this request has opened. The installer thread reads that
        // file, which is why stopInstall() comes before its removal.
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
        // This drops m_http and the archive, so callers build their message and copy their handler
        // beforehand. Deletion is deferred because the request's own functions are still on the
        // call stack.
        cancel();
        m_owner->forget(this);
        deleteLater();
    }

    void fail(const QString& cause)
    {
        if (m_done)
            return;
        // Copied, because the handler may destroy the downloader and with it this request and its
        // members.
        const FailureHandler handler = onFailure;
        end();
        if (handler)
            handler(cause);
    }

    QString statusText() const
    {
        // Without a reason phrase the text would end in a blank, as in "404 "; trimmed() removes
        // it.
        return LampLibraryDownloader::tr("the update server answered with the HTTP status %1 %2")
            .arg(m_http->statusCode())
            .arg(QString::fromLatin1(m_http->reasonPhrase()))
            .trimmed();
    }

    qint64 limit() const { return m_kind == Kind::Version ? maxVersionReplySize : maxArchiveSize; }

    QString tooLong() const
    {
        return m_kind == Kind::Version
                   ? LampLibraryDownloader::tr("the version reply is longer than %1 bytes").arg(limit())
                   : LampLibraryDownloader::tr("the archive is larger than 1 GiB");
    }

    // Only the server's own answer counts: a redirect could lead anywhere, so it is not followed.
    void checkHead()
    {
        // Ends the request at the head, without waiting for the body. Other success codes such as
        // 204 are refused as well.
        if (m_http->statusCode() != 200)
            fail(statusText());
    }

    void progressed(qint64 received, qint64 total)
    {
        if (!m_done && onProgress)
            onProgress(received, total);
    }

    // Why the request failed, in the words the dialogs show.
    QString causeOfFailure() const
    {
        // Reads the connection and the archive's name, so it has to run before end() clears both.
        const QString cause = m_http->cause();
        switch (m_http->error()) {
        case BoundedHttpRequest::Stopped:
            switch (m_http->limitPassed()) {
            case BoundedHttpRequest::Limit::Body:
                return tooLong();
            case BoundedHttpRequest::Limit::Time:
                // The limits are kept in milliseconds and shown in seconds: 1500 becomes 1.5.
                return LampLibraryDownloader::tr("the update server sent nothing for %1 seconds")
                    .arg(m_stallTimeoutMs / 1000.0);
            case BoundedHttpRequest::Limit::Deadline:
                return (m_kind == Kind::Version
                            ? LampLibraryDownloader::tr(
                                  "the update server did not complete the version check within its "
                                  "deadline of %1 seconds")
                            : LampLibraryDownloader::tr(
                                  "the update server did not complete the archive download within its "
                                  "deadline of %1 seconds"))
                    .arg(m_http->deadline() / 1000.0);
            // These have no wording of their own and get the general refusal below, with the
            // connection's cause.
            case BoundedHttpRequest::Limit::Head:
            case BoundedHttpRequest::Limit::None:
                break;
            }
            return LampLibraryDownloader::tr("the update server's answer was refused: %1").arg(cause);
        case BoundedHttpRequest::HttpStatus:
        case BoundedHttpRequest::AuthenticationRequired:
            return statusText();
        case BoundedHttpRequest::ConnectionRefused:
            return LampLibraryDownloader::tr("Connection refused");
        case BoundedHttpRequest::HostNotFound:
            return LampLibraryDownloader::tr("Host %1 not found").arg(m_http->url().host());
        case BoundedHttpRequest::RemoteClosed:
            return LampLibraryDownloader::tr("the update server closed the connection: %1").arg(cause);
        case BoundedHttpRequest::Malformed:
            return LampLibraryDownloader::tr("the update server's answer could not be read: %1").arg(cause);
        case BoundedHttpRequest::WriteFailed:
            return LampLibraryDownloader::tr("could not write the file '%1': %2")
                .arg(m_archive.fileName(), cause);
        case BoundedHttpRequest::Cancelled:
            return LampLibraryDownloader::tr("the request was cancelled");
        // No special wording here: the connection's own cause is shown as it stands.
        case BoundedHttpRequest::NetworkError:
        case BoundedHttpRequest::NoError:
            break;
        }
        return cause;
    }

    void finished()
    {
        if (m_done)
            return;
        if (m_http->error() != BoundedHttpRequest::NoError || m_http->statusCode() != 200) {
            fail(causeOfFailure());
            return;
        }
        if (m_kind == Kind::Version)
            finishVersion();
        else
            finishLibrary();
    }

    void finishVersion()
    {
        const QByteArray body = m_http->body();
        const int lineEnd = body.indexOf('\n');
        // Only the first line is parsed, its line feed included; a reply without a line feed is
        // taken whole. From "ab\ncd" the line is "ab\n".
        const QByteArray line = lineEnd < 0 ? body : body.left(lineEnd + 1);
        const std::optional<VersionNumber> version = VersionNumber::fromString(QString::fromLocal8Bit(line));
        // The message quotes at most 40 bytes of the line, so a long reply can't flood the dialog.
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

    // Unpacking and checking a big library takes seconds: it runs on a thread of its own, which
    // shares only this record with the request, and the window's thread looks at its progress.
    struct Install
    {
        std::atomic<bool> cancelled{false};
        std::atomic<quint64> done{0};
        std::atomic<quint64> total{0};
        // These two are not atomic: the installer thread writes them, and the request reads them
        // after wait() has seen that thread end.
        bool installed = false;
        QString cause;
    };

    void finishLibrary()
    {
        const QString archive = m_archive.fileName();
        // Flushed and closed before the thread starts, because the installer opens the archive by
        // its name.
        if (!m_archive.flush()) {
            fail(LampLibraryDownloader::tr("could not write the file '%1': %2")
                     .arg(archive, m_archive.errorString()));
            return;
        }
        m_archive.close();
        // Shared with the thread's function, so the record lives as long as either side needs it.
        auto install = std::make_shared<Install>();
        m_install = install;
        const QString directory = libraryDirectory;
        m_installer = QThread::create([install, archive, directory] {
            install->installed = LampLibraryInstaller::install(archive, directory, &install->cause,
                                                               [install](quint64 done, quint64 total) {
                                                                   // total stays 0 until the first call, which
                                                                   // reportUnpacking() takes as nothing to tell yet.
                                                                   // The returned value is false once the request is
                                                                   // cancelled, which asks the installer to stop.
                                                                   install->total = total;
                                                                   install->done = done;
                                                                   return !install->cancelled.load();
                                                               });
        });
        // The request lives in the downloader's thread, so installFinished() runs there and not on
        // the installer thread.
        connect(m_installer, &QThread::finished, this, &Request::installFinished);
        connect(&m_installPoll, &QTimer::timeout, this, &Request::reportUnpacking);
        m_installPoll.start(100);
        m_installer->start();
    }

    void reportUnpacking()
    {
        if (m_done || !m_install)
            return;
        const quint64 total = m_install->total;
        const quint64 done = m_install->done;
        // A count that was already told is not repeated, so polls during a long entry stay silent.
        if (total == 0 || done == m_unpackTold)
            return;
        m_unpackTold = done;
        if (onUnpackProgress)
            onUnpackProgress(qint64(done), qint64(total));
    }

    void installFinished()
    {
        // A finished signal queued before a cancel can still arrive after it; by then the thread
        // object is gone.
        if (m_done || !m_installer)
            return;
        m_installPoll.stop();
        // The signal is sent shortly before the thread has really ended, and a QThread must not be
        // deleted while it runs.
        m_installer->wait();
        delete m_installer;
        m_installer = nullptr;
        // Tells the progress made since the last poll. Its handler may cancel the request, hence
        // the second look at m_done.
        reportUnpacking();
        if (m_done)
            return;
        if (!m_install->installed) {
            fail(m_install->cause);
            return;
        }
        const SuccessHandler handler = onSuccess;
        end(); // removes the archive
        if (handler)
            handler();
    }

    // Stops a running install at its next entry and waits for its thread: the archive it reads
    // and the library it writes are left as the installer leaves them when stopped.
    void stopInstall()
    {
        m_installPoll.stop();
        if (!m_installer)
            return;
        // The flag is read at the installer's next progress call, so the wait below blocks the
        // caller until then. Disconnecting keeps the thread's end from being reported as a result.
        m_install->cancelled = true;
        disconnect(m_installer, nullptr, this, nullptr);
        m_installer->wait();
        delete m_installer;
        m_installer = nullptr;
    }

    LampLibraryDownloader* m_owner;
    Kind m_kind;
    BoundedHttpRequest* m_http = nullptr;
    int m_stallTimeoutMs = defaultStallTimeoutMs;
    QFile m_archive;
    bool m_done = false;
    std::shared_ptr<Install> m_install;
    QThread* m_installer = nullptr;
    QTimer m_installPoll;
    quint64 m_unpackTold = 0;
};

namespace {
// The server's address as a base for relative paths: its path ends in "/".
QUrl baseUrl(QUrl server)
{
    // Without the final slash, resolving a relative path replaces the last segment: "/updates"
    // with "lamplibrary/x" would give "/lamplibrary/x" instead of "/updates/lamplibrary/x".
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
    // Runs before the QObject base deletes the requests as its children; their destructors then
    // find nothing left to stop.
    cancelAll();
}

void LampLibraryDownloader::start(Request* request, const QString& path, int deadlineMs)
{
    // Listed before the address is checked, so that cancelAll() also reaches a request whose
    // failure is still waiting in the event loop.
    m_requests.push_back(request);
    const QString scheme = m_server.scheme();
    if (!m_server.isValid() || m_server.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        request->failLater(tr("the update server '%1' is no web address").arg(m_server.toString()));
        return;
    }
    // The server is reached by plain HTTP: an https address would get an unencrypted request.
    if (scheme != QLatin1String("http")) {
        request->failLater(tr("the update server '%1' is no plain HTTP address").arg(m_server.toString()));
        return;
    }
    request->send(m_server.resolved(QUrl(path)), m_stallTimeoutMs, deadlineMs);
}

void LampLibraryDownloader::forget(Request* request)
{
    m_requests.erase(std::remove(m_requests.begin(), m_requests.end(), request), m_requests.end());
}

void LampLibraryDownloader::fetchLatestVersion(VersionHandler onVersion, FailureHandler onFailure)
{
    auto* request = new Request(this, Request::Kind::Version);
    // The handlers are set before start(), which may already queue the failure that needs them.
    request->onVersion = std::move(onVersion);
    request->onFailure = std::move(onFailure);
    start(request, QStringLiteral("lamplibrary/latest_version.txt"), m_versionDeadlineMs);
}

void LampLibraryDownloader::downloadLibrary(const QString& libraryDirectory, const VersionNumber& version,
                                            SuccessHandler onSuccess, FailureHandler onFailure,
                                            ProgressHandler onProgress, ProgressHandler onUnpackProgress)
{
    auto* request = new Request(this, Request::Kind::Library);
    request->onSuccess = std::move(onSuccess);
    request->onFailure = std::move(onFailure);
    request->onProgress = std::move(onProgress);
    request->onUnpackProgress = std::move(onUnpackProgress);
    request->libraryDirectory = libraryDirectory;
    // cleanPath() drops a trailing slash: "/data/lib/" and a version written 1.2 give
    // "/data/lib/library.1.2.zip".
    const QString archive =
        QStringLiteral("%1/library.%2.zip").arg(QDir::cleanPath(libraryDirectory), version.toString());
    QString cause;
    if (!request->openArchive(archive, &cause)) {
        // start() is not reached on this path, so the request is listed here for cancelAll() to
        // find.
        m_requests.push_back(request);
        request->failLater(cause);
        return;
    }
    start(request, QStringLiteral("lamplibrary/%1/lamplibrary.zip").arg(version.toString()),
          m_archiveDeadlineMs);
}

void LampLibraryDownloader::cancelAll()
{
    // The list is taken over first, so the loop runs on a copy that no later call can change.
    const std::vector<Request*> requests = std::move(m_requests);
    m_requests.clear();
    for (Request* request : requests) {
        request->cancel();
        // Deferred, because cancelAll() may be called from a handler that one of these requests is
        // running.
        request->deleteLater();
    }
}
