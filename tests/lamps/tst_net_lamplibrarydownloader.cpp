// The fixture library downloader against a web server on loopback (127.0.0.31:80 and, for an
// oversized answer and a header flood, 127.0.0.34:80 and 127.0.0.35:80 in the test's private
// network namespace): the version check and its failures, installing a downloaded archive, every failing
// download leaving the old library byte for byte, a stalling server, and requests dropped while they run.
#include "LampLibrary.h"
#include "LampLibraryDownloader.h"
#include "Preferences.h"

#include "GuiHeartbeat.h"
#include "HostileHttpServer.h"
#include "HttpTestServer.h"
#include "LampLibraryArchives.h"
#include "LampLibraryInstaller.h"
#include "MainWindowTestSupport.h"
#include "TrickleHttpServer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>
#include <unistd.h>

namespace {
const QHostAddress serverAddress(QStringLiteral("127.0.0.31"));
const QUrl serverUrl(QStringLiteral("http://127.0.0.31/"));
const QByteArray versionPath = "/lamplibrary/latest_version.txt";
// The version in this path has to match the VersionNumber(2, 1, 0) that the tests ask for. If only
// one of the two changes, the downloader requests a path for which m_server has no archive.
const QByteArray archivePath = "/lamplibrary/2.1.0/lamplibrary.zip";

// What one request ended with.
struct Outcome
{
    // The three results are counted instead of flagged, so a handler that runs twice, or a success
    // followed by a failure, shows up as a total of 2.
    int versions = 0;
    int successes = 0;
    int failures = 0;
    // Stays empty until the version handler has run, so a test must compare versions with 1 before
    // it dereferences this.
    std::optional<VersionNumber> version;
    QString cause;
    // One (received, total) pair for each progress report, in the order the reports came.
    QList<QPair<qint64, qint64>> progress;

    // 0 means the request is still running or was dropped, 1 that exactly one handler has
    // answered. The tests poll this while they wait, then check that it has not grown past 1.
    int ends() const { return versions + successes + failures; }
};

// The handlers keep a reference to outcome, not a copy, so outcome has to stay alive until one of
// them has run or the request has been dropped.
void fetch(LampLibraryDownloader& downloader, Outcome& outcome)
{
    downloader.fetchLatestVersion(
        [&outcome](const VersionNumber& version) {
            ++outcome.versions;
            outcome.version = version;
        },
        [&outcome](const QString& cause) {
            ++outcome.failures;
            outcome.cause = cause;
        });
}

// Always asks for version 2.1.0, and passes no handler for the unpacking progress; a test that
// wants those reports has to call downloadLibrary() itself. As in fetch(), outcome is held by
// reference.
void download(LampLibraryDownloader& downloader, const QString& directory, Outcome& outcome)
{
    downloader.downloadLibrary(
        directory, VersionNumber(2, 1, 0), [&outcome] { ++outcome.successes; },
        [&outcome](const QString& cause) {
            ++outcome.failures;
            outcome.cause = cause;
        },
        [&outcome](qint64 received, qint64 total) {
            outcome.progress.append({received, total});
        });
}
} // namespace

// One web server and one set of archives, both made in initTestCase(), serve all the tests. A test
// may change what the server answers, since init() puts the normal answers back before the next
// one; libraries are written to temporary directories that belong to the single test.
class TestNetLampLibraryDownloader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void serverFromTheSettings();
    void versionCheck_data();
    void versionCheck();
    void stallingServerGivesUp();
    void headerFloodRefused();
    void installsIntoAnEmptyDirectory();
    void failingDownloadKeepsTheLibrary_data();
    void failingDownloadKeepsTheLibrary();
    void unwritableArchiveFails();
    void archiveOverOneGibibyteRefused();
    void droppedWhileRunning_data();
    void droppedWhileRunning();
    void deadlineEndsATrickle_data();
    void deadlineEndsATrickle();
    void archiveOfTooManyEntriesRefused();
    void installRunsOffTheWindowThread();
    void fullDiskIsNamed();

private:
    // Writes a valid 2.0.0 library into a "library" folder below parent and returns its path, or
    // an empty string if a file could not be written.
    QString installOld(QTemporaryDir& parent);
    // The good library's tree plus count small files under "device_library/extra/"; empty on failure.
    QByteArray archiveWithExtraEntries(int count);

    HttpTestServer m_server;
    QTemporaryDir m_work;
    // Archive bytes by name, "good" being the one that installs. Looking up an unknown name gives
    // an empty array, not an error.
    QMap<QString, QByteArray> m_archives;
    // A path outside every library directory, handed to the archive builder. A refused archive
    // must not have created this file, which the tests check separately.
    QString m_absoluteName;
};

void TestNetLampLibraryDownloader::initTestCase()
{
    // Re-run inside a mount namespace of its own: the server of the parent holds the address.
    if (qEnvironmentVariableIsSet("ORVINET_TEST_LIBRARY_TMPFS"))
        return;
    // The server listens for the whole run. Tests that need a server with other manners start
    // their own on another address.
    QVERIFY2(m_server.listen(serverAddress), qPrintable(m_server.errorString()));
    QVERIFY(!ZipTestArchives::python().isEmpty());
    m_absoluteName = m_work.filePath("outside/absolute.txt");
    QString error;
    m_archives = LampLibraryArchives::buildTestArchives(m_work, m_absoluteName, &error);
    QVERIFY2(!m_archives.isEmpty(), qPrintable(error));
}

void TestNetLampLibraryDownloader::init()
{
    // Requests a test left held are answered first, then forgotten.
    m_server.release();
    m_server.clearRequests();
    // Tests replace these two answers with handlers, broken archives or very large ones, so both
    // are set again before every test. Without this a test would depend on the one that ran before
    // it.
    m_server.setBody(versionPath, "2.1.0\n");
    m_server.setBody(archivePath, m_archives.value("good"));
}

QString TestNetLampLibraryDownloader::installOld(QTemporaryDir& parent)
{
    // The library is a subfolder, not the temporary directory itself, so a snapshot of parent also
    // shows a staging folder or archive left beside the library.
    const QString library = parent.filePath("library");
    if (!LampLibraryArchives::writeSource(library, "2.0.0") ||
        !TestLampLibrary::writeFile(library + "/device_library/list.xml", "<ManufacturerList/>"))
        return QString();
    return library;
}

// The settings name the server; without a setting the maker's server is asked.
void TestNetLampLibraryDownloader::serverFromTheSettings()
{
    MainWindowTest::usePrivateSettings();
    // The key is the group and the name that setPref() takes below, joined by "/". Removing it
    // first makes sure the default is what gets compared.
    QSettings().remove("Lamp library/update_server");
    QCOMPARE(LampLibraryDownloader(Preferences::instance()).server(),
             QUrl("http://updates.korvale.example/"));
    Preferences::instance()->setPref("Lamp library", "update_server", "http://127.0.0.31/mirror");
    // A base without the final "/" keeps its last level.
    QCOMPARE(LampLibraryDownloader(Preferences::instance()).server(), QUrl("http://127.0.0.31/mirror/"));
    QSettings().remove("Lamp library/update_server");
}

// The first line is the version; anything else, any status but 200 and a closed port fail.
void TestNetLampLibraryDownloader::versionCheck_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<QString>("server");
    // versionCheck() tells the two uses apart by parsing the text: "2.1.0" parses, so success is
    // expected, while "no version: 2.1" does not, so a failure with that text in its cause is
    // expected.
    QTest::addColumn<QString>("expected"); // the version, or a word of the cause
    QTest::newRow("2.1.0") << 200 << QByteArray("2.1.0\n") << QByteArray() << ""
                           << "2.1.0";
    QTest::newRow("2.1.0 then more lines")
        << 200 << QByteArray("2.1.0\nreleased today\n") << QByteArray() << ""
        << "2.1.0";
    QTest::newRow("2.1.0 without line end") << 200 << QByteArray("2.1.0") << QByteArray() << ""
                                            << "2.1.0";
    QTest::newRow("2.1") << 200 << QByteArray("2.1\n") << QByteArray() << ""
                         << "no version: 2.1";
    QTest::newRow("HTML page") << 200 << QByteArray("<html><body>2.1.0</body></html>\n") << QByteArray() << ""
                               << "no version";
    QTest::newRow("404") << 404 << QByteArray("not found") << QByteArray() << ""
                         << "HTTP status 404 Not Found";
    // The target of the redirect exists and holds the valid version 9.9.9, so a downloader that
    // followed it would report a success and fail this row.
    QTest::newRow("301 with a Location")
        << 301 << QByteArray() << QByteArray("Location: http://127.0.0.31/moved.txt\r\n") << ""
        << "HTTP status 301 Moved Permanently";
    // The body is 6 + 5000 = 5006 bytes, above the limit of 4096. Its first line alone would be a
    // valid version, so only the length can make this row fail.
    QTest::newRow("longer than 4 KiB")
        << 200 << QByteArray("2.1.0\n") + QByteArray(5000, 'x') << QByteArray() << ""
        << "longer than 4096 bytes";
    // Nothing listens on port 81 of this address, so the system itself refuses the connection and
    // m_server never sees a request.
    QTest::newRow("closed port") << 200 << QByteArray() << QByteArray() << "http://127.0.0.31:81/"
                                 << "Connection refused";
    QTest::newRow("not a web address") << 200 << QByteArray() << QByteArray() << "ftp://127.0.0.31/"
                                       << "is no web address";
}

void TestNetLampLibraryDownloader::versionCheck()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, headers);
    QFETCH(QString, server);
    QFETCH(QString, expected);
    // The values are captured by copy because the server keeps the handler after this function has
    // returned, until init() replaces it. References to these locals would dangle by then.
    m_server.setHandler(versionPath, [=](const HttpTestRequest&) {
        return HttpTestReply{status, body, headers};
    });
    m_server.setBody("/moved.txt", "9.9.9\n");
    // An empty server column stands for the shared server; only the rows about a closed port and a
    // wrong scheme name an address themselves.
    LampLibraryDownloader downloader(server.isEmpty() ? serverUrl : QUrl(server));
    Outcome outcome;
    fetch(downloader, outcome);
    // Nothing is answered before the call returns.
    QCOMPARE(outcome.ends(), 0);
    QVERIFY(QTest::qWaitFor([&] { return outcome.ends() > 0; }, 5000));
    // Keeps the event loop running a little longer after the first result, so that a second
    // handler call would arrive and be caught by the count below.
    QTest::qWait(50);
    QCOMPARE(outcome.ends(), 1);
    QCOMPARE(downloader.pendingRequests(), 0);
    // VersionNumber::fromString() yields a value only for text that is a full version, which makes
    // the expected column itself choose between the success and the failure checks.
    if (VersionNumber::fromString(expected)) {
        QCOMPARE(outcome.versions, 1);
        QCOMPARE(outcome.version->toString(), expected);
    } else {
        QCOMPARE(outcome.failures, 1);
        QVERIFY2(outcome.cause.contains(expected), qPrintable(outcome.cause));
    }
    // A redirect is not followed.
    QCOMPARE(m_server.acceptedCount("/moved.txt"), 0);
}

// A server that accepts and never answers is given up after the stall time.
void TestNetLampLibraryDownloader::stallingServerGivesUp()
{
    // The server goes on accepting connections but keeps its answers back. init() releases it
    // before the next test, so nothing has to be undone here, even when a check below fails.
    m_server.hold();
    LampLibraryDownloader downloader(serverUrl);
    // 300 ms keeps the test short and is also what the cause has to show: 300 / 1000 gives the
    // "0.3 seconds" compared below.
    downloader.setStallTimeout(300);
    Outcome outcome;
    fetch(downloader, outcome);
    QVERIFY(QTest::qWaitFor([&] { return outcome.ends() > 0; }, 5000));
    QCOMPARE(outcome.failures, 1);
    QCOMPARE(outcome.cause, QString("the update server sent nothing for 0.3 seconds"));
}

// A version answer with a million header lines is refused a few lines in, through onFailure
// with the cap as the cause, and the GUI thread never stands still for long meanwhile.
void TestNetLampLibraryDownloader::headerFloodRefused()
{
    HostileHttpServer server(QHostAddress(QStringLiteral("127.0.0.35")), HostileHttpServer::LongHead);
    QVERIFY(server.isListening());
    LampLibraryDownloader downloader(QUrl(QStringLiteral("http://127.0.0.35/")));
    Outcome outcome;
    // Started before the request, so that the whole exchange is measured, including the moment
    // when the flood of header lines arrives.
    Heartbeat heartbeat;
    QElapsedTimer clock;
    clock.start();
    fetch(downloader, outcome);
    // The wait is far longer than the 3 seconds allowed below. A slow refusal then fails with its
    // measured time in the message, not as a bare time-out.
    QVERIFY(QTest::qWaitFor([&] { return outcome.ends() > 0; }, 60000));
    // Read as soon as the wait is over, before the checks, so that their own running time does not
    // count as a standstill.
    const qint64 worst = heartbeat.worstMs();
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(outcome.failures, 1);
    QCOMPARE(outcome.cause,
             QString("the update server's answer was refused: answer head of more than 64 header lines"));
    QVERIFY2(worst < 100, qPrintable(QStringLiteral("the GUI stood still for %1 ms").arg(worst)));
    // The server learns of the closed connection through the event loop, possibly after the
    // failure handler has run, so this is retried and not compared once.
    QTRY_COMPARE(server.closed, 1);
    // A server can write ahead into the socket buffers before it notices the close, so the bound
    // is generous. It only has to show that the flood was cut off and not read to its end.
    QVERIFY2(server.written < 4 * 1024 * 1024, qPrintable(QString::number(server.written)));
}

void TestNetLampLibraryDownloader::installsIntoAnEmptyDirectory()
{
    QTemporaryDir target;
    LampLibraryDownloader downloader(serverUrl);
    Outcome outcome;
    download(downloader, target.path(), outcome);
    QVERIFY(QTest::qWaitFor([&] { return outcome.ends() > 0; }, 10000));
    QVERIFY2(outcome.successes == 1, qPrintable(outcome.cause));
    QTest::qWait(50);
    QCOMPARE(outcome.ends(), 1);
    // The archive is the only thing asked for: downloadLibrary() takes the version from its caller
    // and makes no version check of its own.
    QCOMPARE(m_server.acceptedPaths(), QList<QByteArray>{archivePath});
    // The tree is there; the archive and the staging folder are gone.
    QCOMPARE(LampLibraryArchives::snapshot(target.path()),
             LampLibraryArchives::snapshot(m_work.filePath("source")));
    QVERIFY(isValidLampLibrary(target.path()));
    // The last report must have both numbers equal to the archive's size, which shows that the
    // total was known and every byte was counted.
    const qint64 size = m_archives.value("good").size();
    QVERIFY(!outcome.progress.isEmpty());
    QCOMPARE(outcome.progress.last(), qMakePair(size, size));
}

void TestNetLampLibraryDownloader::failingDownloadKeepsTheLibrary_data()
{
    // The rows live in a shared helper. They have to supply the columns status, archive and cause,
    // which the test fetches by these names and types.
    LampLibraryArchives::addRefusedInstallRows();
}

void TestNetLampLibraryDownloader::failingDownloadKeepsTheLibrary()
{
    QFETCH(int, status);
    QFETCH(QString, archive);
    QFETCH(QString, cause);
    LampLibraryArchives::serveRefusedAnswer(m_server, archivePath, status, m_archives.value(archive),
                                            "127.0.0.31", m_archives.value("good"));
    QTemporaryDir parent;
    const QString library = installOld(parent);
    QVERIFY(!library.isEmpty());
    // Taken after the old library is written and before the download starts. It covers the whole
    // parent directory, so leftovers count as a change just as damaged files do.
    const auto before = LampLibraryArchives::snapshot(parent.path());

    LampLibraryDownloader downloader(serverUrl);
    Outcome outcome;
    download(downloader, library, outcome);
    QVERIFY(QTest::qWaitFor([&] { return outcome.ends() > 0; }, 10000));
    QTest::qWait(50);
    QCOMPARE(outcome.failures, 1);
    QCOMPARE(outcome.ends(), 1);
    QVERIFY2(outcome.cause.contains(cause), qPrintable(outcome.cause));
    QCOMPARE(LampLibraryArchives::snapshot(parent.path()), before);
    // This path lies outside parent, so the snapshots cannot see it. An archive entry that escaped
    // the library directory to this place would be noticed only here.
    QVERIFY(!QFileInfo::exists(m_absoluteName));
    // No second address may be asked after a refused answer, so a redirect to this path counts as
    // followed even if the download failed afterwards.
    QCOMPARE(m_server.acceptedCount("/other.zip"), 0);
}

// An archive file that can't be created fails later, and the server is not asked.
void TestNetLampLibraryDownloader::unwritableArchiveFails()
{
    QTemporaryDir parent;
    const QString library = installOld(parent);
    // A directory with the archive's name makes opening the file for writing fail. Unlike missing
    // write permission, this also stops root, so the test gives the same result for every user.
    QVERIFY(QDir().mkpath(library + "/library.2.1.0.zip"));
    const auto before = LampLibraryArchives::snapshot(parent.path());
    LampLibraryDownloader downloader(serverUrl);
    Outcome outcome;
    download(downloader, library, outcome);
    // Even an error known at once may not be reported from inside the call. A caller can therefore
    // finish its own set-up before a handler runs.
    QCOMPARE(outcome.ends(), 0);
    QVERIFY(QTest::qWaitFor([&] { return outcome.ends() > 0; }, 5000));
    QCOMPARE(outcome.failures, 1);
    QVERIFY2(outcome.cause.startsWith("could not create the file '" + library + "/library.2.1.0.zip'"),
             qPrintable(outcome.cause));
    QCOMPARE(LampLibraryArchives::snapshot(parent.path()), before);
    // init() cleared the list of requests, so an empty list here means that this download never
    // reached the server.
    QCOMPARE(m_server.requests().size(), 0);
}

// A server that announces more than 1 GiB is not read: the download fails at once, the
// partial archive goes.
void TestNetLampLibraryDownloader::archiveOverOneGibibyteRefused()
{
    // A bare socket server is used because the answer has to announce a length that its body does
    // not have.
    QTcpServer huge;
    QVERIFY(huge.listen(QHostAddress("127.0.0.34"), 80));
    qint64 written = 0;
    connect(&huge, &QTcpServer::newConnection, this, [&] {
        QTcpSocket* socket = huge.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
            socket->readAll();
            // The announced length is 1073741825, which is 1024 * 1024 * 1024 + 1, one byte over
            // the limit. Only four bytes of body follow, so the refusal has to come from the
            // header and not from counting what was received. The text holds no zero byte, so
            // write() sends it whole.
            written += socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: 1073741825\r\n"
                "\r\nPK\x03\x04");
        });
    });
    QTemporaryDir parent;
    const QString library = installOld(parent);
    const auto before = LampLibraryArchives::snapshot(parent.path());
    LampLibraryDownloader downloader(QUrl("http://127.0.0.34/"));
    Outcome outcome;
    download(downloader, library, outcome);
    QVERIFY(QTest::qWaitFor([&] { return outcome.ends() > 0; }, 5000));
    QCOMPARE(outcome.failures, 1);
    QCOMPARE(outcome.cause, QString("the archive is larger than 1 GiB"));
    // Shows that the server was reached and did answer, so the failure was not a connection error.
    QVERIFY(written > 0);
    QCOMPARE(LampLibraryArchives::snapshot(parent.path()), before);
}

// Cancelled or destroyed while the server holds the answer: no handler runs, the partial
// archive goes, the library stays.
void TestNetLampLibraryDownloader::droppedWhileRunning_data()
{
    QTest::addColumn<bool>("destroy");
    QTest::newRow("cancelled") << false;
    QTest::newRow("destroyed") << true;
}

void TestNetLampLibraryDownloader::droppedWhileRunning()
{
    QFETCH(bool, destroy);
    QTemporaryDir parent;
    const QString library = installOld(parent);
    const auto before = LampLibraryArchives::snapshot(parent.path());
    // Holding the answers guarantees that both requests are still running when they are dropped;
    // otherwise they could finish first and the test would prove nothing.
    m_server.hold();
    // On the heap, so that the "destroyed" row can delete the downloader in the middle of its
    // requests while outcome lives on.
    auto downloader = std::make_unique<LampLibraryDownloader>(serverUrl);
    Outcome outcome;
    download(*downloader, library, outcome);
    fetch(*downloader, outcome);
    // The version check and the archive download run side by side in one downloader, so a drop has
    // to end both.
    QCOMPARE(downloader->pendingRequests(), 2);
    // The requests reach the held server; the archive file is open.
    QTest::qWait(200);
    // Confirms that there is a partial archive to clean up. Without this the final snapshot could
    // match simply because nothing had been written yet.
    QVERIFY(QFileInfo::exists(library + "/library.2.1.0.zip"));
    if (destroy)
        downloader.reset();
    else
        downloader->cancelAll();
    // Now the server sends the answers it held. If a dropped request were still connected to its
    // handlers, the answer would reach outcome during the wait that follows.
    m_server.release();
    QTest::qWait(300);
    QCOMPARE(outcome.ends(), 0);
    QCOMPARE(LampLibraryArchives::snapshot(parent.path()), before);
}

// Lets a Python script write the zip file into m_work and reads it back. The source files come
// first under their relative names, then the extra ones, stored without compression. With count 3
// the extra names end in 000000.txt to 000002.txt.
QByteArray TestNetLampLibraryDownloader::archiveWithExtraEntries(int count)
{
    static const char* script = R"PY(
import io, os, sys, zipfile
src, count, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as z:
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for f in sorted(files):
            p = os.path.join(root, f)
            z.write(p, os.path.relpath(p, src).replace(os.sep, "/"))
    for i in range(count):
        z.writestr("device_library/extra/%06d.txt" % i, b"x")
)PY";
    // The count is part of the name, so the archives of different tests do not overwrite each
    // other in the shared work directory.
    const QString out = m_work.filePath(QStringLiteral("extra-%1.zip").arg(count));
    QString error;
    if (!ZipTestArchives::runScript(script, {m_work.filePath("source"), QString::number(count), out}, nullptr,
                                    &error)) {
        qWarning("%s", qPrintable(error));
        return QByteArray();
    }
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A server that trickles a byte at a time is never silent long enough for the stall time-out:
// the request's deadline ends it, named, and the library stays as it was.
void TestNetLampLibraryDownloader::deadlineEndsATrickle_data()
{
    QTest::addColumn<bool>("archive");
    QTest::newRow("version check") << false;
    QTest::newRow("archive download") << true;
}

void TestNetLampLibraryDownloader::deadlineEndsATrickle()
{
    QFETCH(bool, archive);
    // The real deadlines are one minute for a version check and 30 minutes for an archive. They
    // are pinned here because the rest of the test runs with much shorter ones.
    QCOMPARE(int(LampLibraryDownloader::defaultVersionDeadlineMs), 60000);
    QCOMPARE(int(LampLibraryDownloader::defaultArchiveDeadlineMs), 1800000);
    TrickleHttpServer server(QHostAddress(QStringLiteral("127.0.0.136")), 200);
    QVERIFY(server.isListening());
    QTemporaryDir parent;
    const QString library = installOld(parent);
    const auto before = LampLibraryArchives::snapshot(parent.path());
    LampLibraryDownloader downloader(QUrl(QStringLiteral("http://127.0.0.136/")));
    downloader.setDeadlines(1500, 1500);
    Outcome outcome;
    QElapsedTimer clock;
    clock.start();
    if (archive)
        download(downloader, library, outcome);
    else
        fetch(downloader, outcome);
    QVERIFY(QTest::qWaitFor([&] { return outcome.ends() > 0; }, 6000));
    // The lower bound shows that the request really ran until its deadline of 1500 ms, with 100 ms
    // allowed for timer inaccuracy. A refusal for another reason would come sooner.
    QVERIFY2(clock.elapsed() >= 1400 && clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(outcome.failures, 1);
    QCOMPARE(outcome.cause, archive
                                ? QString("the update server did not complete the archive download within "
                                          "its deadline of 1.5 seconds")
                                : QString("the update server did not complete the version check within "
                                          "its deadline of 1.5 seconds"));
    // At least some bytes must have been sent; without them this would only be another silent
    // server, which the stall time-out covers.
    QVERIFY(server.trickled > 0);
    QTRY_COMPARE(server.closed, server.connections);
    QCOMPARE(LampLibraryArchives::snapshot(parent.path()), before);
}

// More entries than a library may hold: refused before anything is unpacked.
void TestNetLampLibraryDownloader::archiveOfTooManyEntriesRefused()
{
    // The limit is pinned because the archive is built from it: 50000 extra entries plus the
    // library's own files are just over what is allowed.
    QCOMPARE(LampLibraryInstaller::maxEntries, quint64(50000));
    const QByteArray archive = archiveWithExtraEntries(50000);
    QVERIFY(!archive.isEmpty());
    m_server.setBody(archivePath, archive);
    QTemporaryDir parent;
    const QString library = installOld(parent);
    const auto before = LampLibraryArchives::snapshot(parent.path());
    LampLibraryDownloader downloader(serverUrl);
    Outcome outcome;
    download(downloader, library, outcome);
    QVERIFY(QTest::qWaitFor([&] { return outcome.ends() > 0; }, 30000));
    QCOMPARE(outcome.failures, 1);
    QVERIFY2(outcome.cause.contains("entries, more than the 50000 an archive may hold"),
             qPrintable(outcome.cause));
    QCOMPARE(LampLibraryArchives::snapshot(parent.path()), before);
}

// The archive is unpacked on a thread of its own: the window's thread keeps running, and hears
// how far the unpacking is.
void TestNetLampLibraryDownloader::installRunsOffTheWindowThread()
{
    // Entries enough for the unpacking to last several of the window's polls: a small entry is
    // written in some tens of microseconds.
    const QByteArray archive = archiveWithExtraEntries(20000);
    QVERIFY(!archive.isEmpty());
    m_server.setBody(archivePath, archive);
    QTemporaryDir target;
    LampLibraryDownloader downloader(serverUrl);
    Outcome outcome;
    // The (done, total) pairs of the unpacking, kept apart from the download's own progress, which
    // this test ignores.
    QList<QPair<qint64, qint64>> unpacked;
    Heartbeat heartbeat;
    // Called directly and not through download(), because only this form passes the last handler,
    // the one that hears about the unpacking.
    downloader.downloadLibrary(
        target.path(), VersionNumber(2, 1, 0), [&outcome] { ++outcome.successes; },
        [&outcome](const QString& cause) {
            ++outcome.failures;
            outcome.cause = cause;
        },
        [](qint64, qint64) {},
        [&unpacked](qint64 done, qint64 total) {
            unpacked.append({done, total});
        });
    QVERIFY(QTest::qWaitFor([&] { return outcome.ends() > 0; }, 60000));
    const qint64 worst = heartbeat.worstMs();
    QVERIFY2(outcome.successes == 1, qPrintable(outcome.cause));
    QVERIFY2(worst < 300, qPrintable(QStringLiteral("the GUI stood still for %1 ms").arg(worst)));

    // The extra files are numbered from 0, so 019999 is the last of the 20000. Its presence shows
    // that the unpacking went through to the end.
    QVERIFY(QFile::exists(target.filePath("device_library/extra/019999.txt")));
    QVERIFY(isValidLampLibrary(target.path()));
    // Reports as the unpacking goes, ending with every entry checked and written.
    QVERIFY2(unpacked.size() >= 2, qPrintable(QString::number(unpacked.size())));
    const qint64 total = unpacked.last().second;
    // Each entry counts twice, once when checked and once when written. The 20000 extra files
    // alone make 40000, and the library's own files lift the total above that.
    QVERIFY(total > 2 * 20000);
    QCOMPARE(unpacked.last(), qMakePair(total, total));
    // Every report has to be larger than the one before, so neither a repeated nor a falling value
    // is accepted.
    for (int i = 1; i < unpacked.size(); ++i)
        QVERIFY(unpacked.at(i).first > unpacked.at(i - 1).first);
}

// A full disk while the archive is written is named as the system names it. Runs itself again in
// a mount namespace of its own over a small tmpfs (needs root).
void TestNetLampLibraryDownloader::fullDiskIsNamed()
{
    // Set only in the child process started below. It holds the path of the small tmpfs and
    // decides which half of this function runs.
    const QByteArray mounted = qgetenv("ORVINET_TEST_LIBRARY_TMPFS");
    if (!mounted.isEmpty()) {
        const QString library = QString::fromLocal8Bit(mounted) + "/library";
        QVERIFY(QDir().mkpath(library));
        // 2 MiB of noise against a tmpfs of 512 KiB: the disk is full while the archive is still
        // being written. That the bytes are no zip file does not matter, since the unpacking is
        // never reached.
        QByteArray noise(2 * 1024 * 1024, '\0');
        // The fixed seed gives the same bytes on every run.
        QRandomGenerator generator(11);
        for (char& c : noise)
            c = char(generator.bounded(256));
        HttpTestServer server;
        QVERIFY2(server.listen(QHostAddress(QStringLiteral("127.0.0.137"))),
                 qPrintable(server.errorString()));
        server.setBody(archivePath, noise);
        LampLibraryDownloader downloader(QUrl(QStringLiteral("http://127.0.0.137/")));
        Outcome outcome;
        download(downloader, library, outcome);
        QVERIFY(QTest::qWaitFor([&] { return outcome.ends() > 0; }, 20000));
        QCOMPARE(outcome.failures, 1);
        QVERIFY2(outcome.cause.startsWith("could not write the file '" + library + "/library.2.1.0.zip': ") &&
                     outcome.cause.contains("No space left on device") &&
                     !outcome.cause.contains("Unknown error"),
                 qPrintable(outcome.cause));
        // The partial archive must be gone, or it would go on filling the disk that has just run
        // out of space.
        QVERIFY(!QFileInfo::exists(library + "/library.2.1.0.zip"));
        return;
    }
    if (::geteuid() != 0)
        QSKIP("mounting a tmpfs needs root");
    const QString unshare = QStandardPaths::findExecutable("unshare");
    if (unshare.isEmpty())
        QSKIP("unshare is not installed");
    QTemporaryDir mountPoint;
    // A trial mount in a namespace that ends with the command. It separates a system that forbids
    // such mounts, where the test is skipped, from a real failure in the child. The argument after
    // the script becomes "$0" in sh, here the mount point.
    if (QProcess::execute(unshare, {"--mount", "--propagation", "private", "--", "sh", "-c",
                                    "mount -t tmpfs -o size=64k tmpfs \"$0\"", mountPoint.path()}) != 0)
        QSKIP("no tmpfs can be mounted in a private mount namespace here");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ORVINET_TEST_LIBRARY_TMPFS", mountPoint.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // "$0" is the mount point and "$1" this test program. exec replaces the shell, so the exit
    // code read below is the test's own, and && keeps the test from running on the normal disk if
    // the mount fails. Private propagation keeps the mount invisible to the parent.
    child.start(unshare, {"--mount", "--propagation", "private", "--", "sh", "-c",
                          "mount -t tmpfs -o size=512k,mode=0700 tmpfs \"$0\" && exec \"$1\" fullDiskIsNamed",
                          mountPoint.path(), QCoreApplication::applicationFilePath()});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    // The exit code alone is not enough, because a skipped test also ends with 0. Only this line
    // proves that the child ran the checks and passed.
    QVERIFY2(output.contains("PASS   : TestNetLampLibraryDownloader::fullDiskIsNamed()"), output.constData());
}

// Written out instead of using a Qt Test macro, so that the private settings are in force before
// the test object exists.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    MainWindowTest::usePrivateSettings();
    TestNetLampLibraryDownloader test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_net_lamplibrarydownloader.moc"
