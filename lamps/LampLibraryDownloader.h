#pragma once

#include "VersionNumber.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <vector>

class Preferences;

// Asks the fixture library's update server for the latest library version,
// and downloads and installs a version. Every request runs on its own and
// answers later on the GUI thread through exactly one of its handlers;
// destroying the downloader, or cancelAll, drops the handlers of every
// pending request and leaves the library as it was.
class LampLibraryDownloader : public QObject
{
    Q_OBJECT
public:
    // What a reply may bring: a version file is a line, and no library comes near a gigabyte.
    static constexpr qint64 maxVersionReplySize = 4 * 1024;
    static constexpr qint64 maxArchiveSize = qint64(1) << 30;
    // A server that sends nothing for this long is given up, so that no dialog waits forever.
    static constexpr int defaultStallTimeoutMs = 30000;
    // The time a whole request may take, however its bytes trickle in: a line, and an archive
    // that a slow line still brings within half an hour.
    static constexpr int defaultVersionDeadlineMs = 60000;
    static constexpr int defaultArchiveDeadlineMs = 30 * 60 * 1000;

    using VersionHandler = std::function<void(const VersionNumber& version)>;
    using FailureHandler = std::function<void(const QString& cause)>;
    using SuccessHandler = std::function<void()>;
    using ProgressHandler = std::function<void(qint64 received, qint64 total)>;

    // Asks the update server of the settings ("Lamp library"/"update_server").
    explicit LampLibraryDownloader(Preferences* preferences, QObject* parent = nullptr);
    // Asks the given server.
    explicit LampLibraryDownloader(const QUrl& server, QObject* parent = nullptr);
    ~LampLibraryDownloader() override;

    const QUrl& server() const { return m_server; }
    void setStallTimeout(int milliseconds) { m_stallTimeoutMs = milliseconds; }
    void setDeadlines(int versionMs, int archiveMs)
    {
        m_versionDeadlineMs = versionMs;
        m_archiveDeadlineMs = archiveMs;
    }

    // GETs "lamplibrary/latest_version.txt" and parses its first line as a version.
    void fetchLatestVersion(VersionHandler onVersion, FailureHandler onFailure);
    // GETs "lamplibrary/<version>/lamplibrary.zip" into "<directory>/library.<version>.zip" as it
    // arrives, installs it (LampLibraryInstaller, on a thread of its own) and deletes the archive.
    // onFailure gets the cause. onUnpackProgress, when given, hears (entries unpacked, total) on
    // this thread while the archive is unpacked.
    void downloadLibrary(const QString& libraryDirectory, const VersionNumber& version,
                         SuccessHandler onSuccess, FailureHandler onFailure, ProgressHandler onProgress,
                         ProgressHandler onUnpackProgress = ProgressHandler());

    // Drops every pending request: replies aborted, partial archives removed, no handler runs.
    void cancelAll();
    int pendingRequests() const { return int(m_requests.size()); }

private:
    class Request;
    void start(Request* request, const QString& path, int deadlineMs);
    void forget(Request* request);

    QUrl m_server;
    int m_stallTimeoutMs = defaultStallTimeoutMs;
    int m_versionDeadlineMs = defaultVersionDeadlineMs;
    int m_archiveDeadlineMs = defaultArchiveDeadlineMs;
    std::vector<Request*> m_requests;
};
