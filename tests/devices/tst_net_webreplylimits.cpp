/*
 * Drives the web request classes, the switch model query and the tool windows against small
 * servers on loopback addresses, and checks how a request ends: its result, its cause, the time it
 * took and the closing of its connection. A typical test starts a server, then the client, waits
 * in the event loop through a QSignalSpy or a QTRY macro and compares what both sides counted. The
 * tests share the list of debug lines: init empties it and installs collect, linesWith counts in
 * it, and cleanup puts the former handler back. URLs without a port mean port 80, so the servers
 * must listen there.
 */
#include "BoundedHttpRequest.h"
#include "DrovixEngine.h"
#include "GuiHeartbeat.h"
#include "HostileHttpServer.h"
#include "HttpChallengeProbe.h"
#include "HttpRealmServer.h"
#include "HttpReplyReader.h"
#include "HttpTestServer.h"
#include "LinkReports.h"
#include "NodeProfileList.h"
#include "NodeProfileRequests.h"
#include "OperatorWarning.h"
#include "QuellonLoadMonitor.h"
#include "QuellonLoadPoller.h"
#include "QuellonProfileRequests.h"
#include "TrickleHttpServer.h"
#include "UdpMessageFakeTransport.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace LinkReports;

namespace {
// The list is built on first use and returned by reference, so init clears the same list that
// collect fills and linesWith reads.
QStringList& debugLines()
{
    static QStringList lines;
    return lines;
}

// Takes the place of the former handler while a test runs. Debug texts are kept for linesWith;
// messages of other types are dropped, neither stored nor passed on, so a warning does not show in
// the test output.
void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg)
        debugLines() << text;
}

// Counts lines, not occurrences: a line that holds the text twice adds 1. The match is
// case-sensitive and may lie anywhere in the line.
int linesWith(const QString& text)
{
    int count = 0;
    for (const QString& line : debugLines())
        count += line.contains(text) ? 1 : 0;
    return count;
}

// A device every write to fails, as a full disk does.
class FullDisk : public QIODevice
{
public:
    // Opened at once because QIODevice::write turns a closed device down itself, and writeData
    // with its error text would not be reached.
    FullDisk() { open(QIODevice::WriteOnly); }

protected:
    // Needed only because QIODevice declares it pure virtual.
    qint64 readData(char*, qint64) override { return -1; }
    // The error string is set before the failure is returned, since failedSinkWriteEndsTheRequest
    // expects this very text as the cause of the request.
    qint64 writeData(const char*, qint64) override
    {
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
};

// Builds a switch report whose MAC carries n in its last two bytes, high byte first, so each n
// from 0 to 65535 gives another switch. For n = 300 the bytes are 01 and 2c; for the 0 to 99 used
// here only the last byte changes.
QByteArray reportFor(int n)
{
    QByteArray mac = QByteArray::fromHex("024b56000000");
    mac[4] = char(n >> 8);
    mac[5] = char(n & 0xff);
    return report(macRecord(1, mac));
}
} // namespace

// Hostile web interfaces: an endless body, an endless header block, a huge length and a server
// that never answers, against the switch model query and the web tools' requests.
class TestNetWebReplyLimits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void modelQueryReadsABoundedHead_data();
    void modelQueryReadsABoundedHead();
    void modelQueryTimesOut();
    void realmOfChallenge_data();
    void realmOfChallenge();
    void pendingModelQueriesAreBounded();
    void genericSwitchIsAskedAgainOncePerPeriod();
    void repliesAreCapped_data();
    void repliesAreCapped();
    void toolWindowIsTold();
    void toolWindowRefusesAHeaderFlood();
    void loadMonitorFailsWithTheCause_data();
    void loadMonitorFailsWithTheCause();
    void loadMonitorNamesTheRefusal();
    void closedWindowDropsItsRequest();
    void bodyStreamsIntoASink_data();
    void bodyStreamsIntoASink();
    void failedSinkWriteEndsTheRequest();
    void hostNameIsLookedUp();
    void profileListsHaveADeadline_data();
    void profileListsHaveADeadline();

private:
    // Set by init and handed back by cleanup; meaningful only between the two.
    QtMessageHandler m_previousHandler = nullptr;
};

// Runs once before all tests. The organization and application names come first because a
// default-built QSettings picks its store by them; set later, the interface would be written to
// another store.
void TestNetWebReplyLimits::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_net_webreplylimits"));
    QSettings().setValue(QStringLiteral("Network/interface"), QStringLiteral("lo"));
    // An operator warning becomes a test failure with its title and text. QFAIL returns from the
    // lambda only, so the test is marked as failed while its function runs on.
    OperatorWarning::setHandler(
        [](QWidget*, const QString& title, const QString& text) { QFAIL(qPrintable(title + ": " + text)); });
}

// QtTest calls this before each test function and each data row, so a count by linesWith covers
// one row and not the rows before it.
void TestNetWebReplyLimits::init()
{
    debugLines().clear();
    m_previousHandler = qInstallMessageHandler(collect);
}

// QtTest calls this after a failed row too, so the handler does not stay installed when a check
// returns early.
void TestNetWebReplyLimits::cleanup()
{
    qInstallMessageHandler(m_previousHandler);
}

void TestNetWebReplyLimits::modelQueryReadsABoundedHead_data()
{
    // The mode travels as an int and is cast back in the test. An empty model stands for a query
    // that finds no name, an empty debugLine for a row without a check of the log.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("debugLine");
    QTest::newRow("header flood") << int(HostileHttpServer::HeaderFlood) << QString()
                                  << "answer head of more than 64 header lines";
    // The realm is in the head: the endless body behind it is never read.
    QTest::newRow("endless body") << int(HostileHttpServer::EndlessBody) << "Quellon12" << QString();
}

// Delivers one report and follows the engine through its model query. The report is passed on at
// once under the generic name; a realm that is found brings a second signal with the model, while
// a refused head leaves it at one.
void TestNetWebReplyLimits::modelQueryReadsABoundedHead()
{
    QFETCH(int, mode);
    QFETCH(QString, model);
    QFETCH(QString, debugLine);
    HostileHttpServer server(QHostAddress(QStringLiteral("127.0.0.5")), HostileHttpServer::Mode(mode),
                             "Quellon12");
    QVERIFY(server.isListening());
    auto* transport = new UdpMessageFakeTransport;
    DrovixEngine engine(QHostAddress(QHostAddress::AnyIPv4), transport, nullptr);
    QSignalSpy received(&engine, &DrovixEngine::receivedDrovixData);
    Heartbeat heartbeat;
    QElapsedTimer clock;
    clock.start();
    transport->deliver(report(), QHostAddress(QStringLiteral("127.0.0.5")));
    // The engine counts a query before deliver returns, as pendingModelQueriesAreBounded also
    // relies on, so a 0 here means that the query has ended and not that it has yet to start.
    QTRY_COMPARE(engine.pendingQueries(), 0);
    QTRY_COMPARE(server.closed, 1);
    // Each QTRY_COMPARE above would wait up to 5 s by default, so the tighter bound of 3 s needs a
    // check of its own.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(heartbeat.worstMs() < 100, qPrintable(QString::number(heartbeat.worstMs())));
    // Only the last signal is looked at: \"Quellon\" after the header flood, \"Quellon12\" once
    // the realm has been read.
    QCOMPARE(received.last().at(2).toString(), model.isEmpty() ? QStringLiteral("Quellon") : model);
    QCOMPARE(received.count(), model.isEmpty() ? 1 : 2);
    if (!debugLine.isEmpty())
        QCOMPARE(linesWith(debugLine), 1);
}

// A server that accepts and stays silent must end the probe by its own timer, with an empty realm
// and a cause. The 300 ms given here come back as 0.3 s in that cause and keep the test short; the
// last check pins the TimeoutMs constant separately.
void TestNetWebReplyLimits::modelQueryTimesOut()
{
    HostileHttpServer server(QHostAddress(QStringLiteral("127.0.0.6")), HostileHttpServer::Silent);
    HttpChallengeProbe probe(QHostAddress(QStringLiteral("127.0.0.6")), nullptr, 80, 300);
    QSignalSpy finished(&probe, &HttpChallengeProbe::finished);
    probe.start();
    QVERIFY(finished.wait(2000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toString(), QString());
    QCOMPARE(finished.first().at(1).toString(), QStringLiteral("no answer head within 0.3 s"));
    QTRY_COMPARE(server.closed, 1);
    QCOMPARE(int(HttpChallengeProbe::TimeoutMs), 10000);
}

void TestNetWebReplyLimits::realmOfChallenge_data()
{
    QTest::addColumn<QByteArray>("challenge");
    QTest::addColumn<QString>("realm");
    QTest::newRow("basic") << QByteArray("Basic realm=\"Quellon12\"") << "Quellon12";
    // Without the C++ escapes the header holds a\"b between the quotes. The parser must not end at
    // the escaped quote and must drop the backslash, which leaves a"b.
    QTest::newRow("digest, escaped quote")
        << QByteArray("Digest realm=\"a\\\"b\", nonce=\"1\", qop=\"auth\"") << "a\"b";
    // A realm without quotes ends at the comma, so the charset does not become part of the name.
    QTest::newRow("token") << QByteArray("Basic realm=Quellon26i, charset=UTF-8") << "Quellon26i";
    QTest::newRow("upper case name") << QByteArray("Basic REALM=\"Quellon10\"") << "Quellon10";
    QTest::newRow("no realm") << QByteArray("Basic charset=\"UTF-8\"") << QString();
    // The parameter name must match as a whole: the \"realm\" at the end of \"myrealm\" does not
    // count.
    QTest::newRow("realm inside another name") << QByteArray("Basic myrealm=\"x\"") << QString();
    // When the closing quote is missing, the text up to the end of the header is taken.
    QTest::newRow("unterminated") << QByteArray("Basic realm=\"Quell") << "Quell";
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestNetWebReplyLimits::realmOfChallenge()
{
    QFETCH(QByteArray, challenge);
    QFETCH(QString, realm);
    QCOMPARE(HttpReplyReader::realmOf(challenge), realm);
}

// 100 reports of 100 switches to a server that never answers: 16 queries at once, one debug line.
void TestNetWebReplyLimits::pendingModelQueriesAreBounded()
{
    // All reports come from this one address and differ only in their MAC, so the engine has to
    // tell the switches apart by MAC and not by sender.
    HostileHttpServer server(QHostAddress(QStringLiteral("127.0.0.7")), HostileHttpServer::Silent);
    auto* transport = new UdpMessageFakeTransport;
    DrovixEngine engine(QHostAddress(QHostAddress::AnyIPv4), transport, nullptr);
    QSignalSpy received(&engine, &DrovixEngine::receivedDrovixData);
    for (int n = 0; n < 100; ++n)
        transport->deliver(reportFor(n), QHostAddress(QStringLiteral("127.0.0.7")));
    // Again for the first switch: still one query for its MAC.
    transport->deliver(reportFor(0), QHostAddress(QStringLiteral("127.0.0.7")));
    // Every report is passed on at once, whether or not a query starts for it: 100 switches and
    // the repeat for the first make 101.
    QCOMPARE(received.count(), 101);
    QCOMPARE(engine.pendingQueries(), DrovixEngine::MaxPendingQueries);
    QCOMPARE(engine.queriedMacs().size(), DrovixEngine::MaxPendingQueries);
    QTRY_COMPARE(server.connections, DrovixEngine::MaxPendingQueries);
    // Gives a 17th connection time to show up; the check before it would pass as soon as the 16th
    // had arrived.
    QTest::qWait(200);
    QCOMPARE(server.connections, DrovixEngine::MaxPendingQueries);
    // With 16 queries under way, 84 of the 100 switches have to wait, yet the cap is logged a
    // single time.
    QCOMPARE(linesWith("queries under way (the cap)"), 1);
    // The 16 is written out here while the checks above follow MaxPendingQueries, so a change of
    // the constant has to be made in this text as well.
    QVERIFY(linesWith("deferred: 16 queries under way"));
}

// The first query finds no server; a report soon after asks nothing, one a period later asks
// again and names the switch.
void TestNetWebReplyLimits::genericSwitchIsAskedAgainOncePerPeriod()
{
    const QHostAddress address(QStringLiteral("127.0.0.8"));
    auto* transport = new UdpMessageFakeTransport;
    DrovixEngine engine(QHostAddress(QHostAddress::AnyIPv4), transport, nullptr);
    QSignalSpy received(&engine, &DrovixEngine::receivedDrovixData);
    // Nothing listens on the address yet, so the connection is refused and the query ends without
    // a name. The server must start only after this.
    transport->deliver(report(), address);
    QTRY_COMPARE(engine.pendingQueries(), 0);
    HttpRealmServer server(address, QStringLiteral("Quellon12"));
    // Started after the first query has ended, so a full interval on this clock is also a full
    // interval since that query.
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 5; ++i) {
        transport->deliver(report(), address);
        QTest::qWait(100);
    }
    QCOMPARE(server.requests, 0);
    // Waits for what is left of the interval plus 100 ms of margin. If the loop took 510 ms, the
    // wait is the interval less 410 ms; a slow loop shortens it, and the end point stays the same.
    QTest::qWait(DrovixEngine::ReaskIntervalMs - int(clock.elapsed()) + 100);
    transport->deliver(report(), address);
    QTRY_COMPARE(received.last().at(2).toString(), QStringLiteral("Quellon12"));
    // Exactly one request: none of the five early reports left a query behind that reached the
    // server later.
    QCOMPARE(server.requests, 1);
    // Named: no further query, however many reports follow.
    QTest::qWait(DrovixEngine::ReaskIntervalMs + 100);
    transport->deliver(report(), address);
    QTest::qWait(200);
    QCOMPARE(server.requests, 1);
}

// The size rows get a 10 s time-out, longer than the 5 s the test waits for the end, so only the
// byte cap can make them pass. The silent row sends nothing to count and needs its short time-out.
void TestNetWebReplyLimits::repliesAreCapped_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<QString>("cause");
    QTest::newRow("endless body") << int(HostileHttpServer::EndlessBody) << 10000
                                  << "reply larger than 1048576 bytes";
    QTest::newRow("huge length") << int(HostileHttpServer::HugeLength) << 10000
                                 << "reply larger than 1048576 bytes";
    QTest::newRow("silent") << int(HostileHttpServer::Silent) << 300 << "no transfer for 0.3 s";
}

void TestNetWebReplyLimits::repliesAreCapped()
{
    QFETCH(int, mode);
    QFETCH(int, timeoutMs);
    QFETCH(QString, cause);
    HostileHttpServer server(QHostAddress(QStringLiteral("127.0.0.9")), HostileHttpServer::Mode(mode));
    auto* request = new BoundedHttpRequest("GET", QUrl(QStringLiteral("http://127.0.0.9/")));
    request->setLimits(BoundedHttpRequest::PageCap, timeoutMs);
    QSignalSpy finished(request, &BoundedHttpRequest::finished);
    request->start();
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.count(), 1);
    // A limit that is passed gives Stopped in every row; only the cause tells size from time-out.
    QCOMPARE(request->error(), BoundedHttpRequest::Stopped);
    QCOMPARE(request->cause(), cause);
    // The part received before the stop must not be handed out as if it were a whole reply.
    QVERIFY(request->body().isEmpty());
    QCOMPARE(linesWith("Web request to http://127.0.0.9/ aborted: " + cause), 1);
    // The request goes before the server's count is read: once it is deleted, no connection of it
    // may be left open.
    delete request;
    QTRY_COMPARE(server.closed, 1);
}

// A profile list answered without end: the window's log names the cap, then the usual error.
void TestNetWebReplyLimits::toolWindowIsTold()
{
    HostileHttpServer server(QHostAddress(QStringLiteral("127.0.0.10")), HostileHttpServer::EndlessBody);
    NodeProfileRequests requests(QStringLiteral("127.0.0.10"));
    QSignalSpy log(&requests, &WebToolRequests::updateLog);
    requests.loadProfileList();
    // Only the first log entry is compared, so the cause has to come before any general error
    // text.
    QTRY_VERIFY(log.count() >= 1);
    QCOMPARE(log.first().at(0).toByteArray(),
             QByteArray("The answer of 127.0.0.10 was stopped: reply larger than 1048576 bytes."));
    QCOMPARE(log.first().at(1).toBool(), true);
    QTRY_COMPARE(server.closed, 1);
}

// A header block of a million lines to a profile list window: refused a few lines in, named in
// the window, and the GUI thread never stands still for long while it arrives.
void TestNetWebReplyLimits::toolWindowRefusesAHeaderFlood()
{
    HostileHttpServer server(QHostAddress(QStringLiteral("127.0.0.12")), HostileHttpServer::LongHead);
    QVERIFY(server.isListening());
    NodeProfileList window(QStringLiteral("127.0.0.12"));
    QSignalSpy log(window.requests(), &WebToolRequests::updateLog);
    Heartbeat heartbeat;
    QElapsedTimer clock;
    clock.start();
    window.show();
    // The long wait lets a slow refusal reach the check of the clock below, which then reports the
    // time it took.
    QTRY_VERIFY_WITH_TIMEOUT(log.count() >= 1, 60000);
    // Read before the checks, so that their own work does not count as a pause.
    const qint64 worst = heartbeat.worstMs();
    // Refused a few lines in, not when the time-out ends the transfer.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    const QByteArray stopped =
        "The answer of 127.0.0.12 was stopped: answer head of more than 64 header lines.";
    QCOMPARE(log.first().at(0).toByteArray(), stopped);
    // The label is found by its object name, which must stay the same in the window.
    QVERIFY(window.findChild<QLabel*>(QStringLiteral("messageLine"))->text().startsWith("Error:"));
    QVERIFY2(worst < 100, qPrintable(QStringLiteral("the GUI stood still for %1 ms").arg(worst)));
    QCOMPARE(linesWith("aborted: answer head of more than 64 header lines"), 1);
    // The closing is awaited first, so that the server's count of written bytes is final when it
    // is compared.
    QTRY_COMPARE(server.closed, 1);
    // The server was cut off long before its million lines.
    QVERIFY2(server.written < 4 * 1024 * 1024, qPrintable(QString::number(server.written)));
}

void TestNetWebReplyLimits::loadMonitorFailsWithTheCause_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("cause");
    QTest::newRow("endless body") << int(HostileHttpServer::EndlessBody) << "reply larger than 1048576 bytes";
    QTest::newRow("header flood") << int(HostileHttpServer::LongHead)
                                  << "answer head of more than 64 header lines";
}

// The poller must pass on the cause of its web request unchanged and be left with no request
// pending, so that a failure does not leave it waiting for an answer.
void TestNetWebReplyLimits::loadMonitorFailsWithTheCause()
{
    QFETCH(int, mode);
    QFETCH(QString, cause);
    HostileHttpServer server(QHostAddress(QStringLiteral("127.0.0.11")), HostileHttpServer::Mode(mode));
    QuellonLoadPoller poller(QStringLiteral("127.0.0.11"), 38);
    QSignalSpy failed(&poller, &QuellonLoadPoller::failed);
    poller.start();
    QVERIFY(failed.wait(5000));
    QCOMPARE(poller.lastFailure(), cause);
    QCOMPARE(poller.pendingRequest(), QuellonLoadPoller::None);
}

// The load monitor closes and tells the operator which limit the switch's answer passed.
void TestNetWebReplyLimits::loadMonitorNamesTheRefusal()
{
    HostileHttpServer server(QHostAddress(QStringLiteral("127.0.0.13")), HostileHttpServer::LongHead);
    QuellonLoadMonitor monitor(QStringLiteral("127.0.0.13"), 40);
    monitor.show();
    // Waits until the monitor has made its message box; before that, lostBox gives null.
    QTRY_VERIFY_WITH_TIMEOUT(monitor.lostBox(), 5000);
    // The monitor lives on the stack and is still asked for its box after it has closed, so
    // closing must hide it and not delete it.
    QVERIFY(!monitor.isVisible());
    QCOMPARE(monitor.lostBox()->text(),
             QStringLiteral("The load monitor of the switch at 127.0.0.13 was closed: its "
                            "answer was stopped: answer head of more than 64 header lines."));
}

// A window deleted while its request is out takes the connection with it; nothing is handled after.
void TestNetWebReplyLimits::closedWindowDropsItsRequest()
{
    HostileHttpServer server(QHostAddress(QStringLiteral("127.0.0.14")), HostileHttpServer::Silent);
    auto* window = new NodeProfileList(QStringLiteral("127.0.0.14"));
    window->show();
    // Deleting the window makes sense only once its request has reached the server; without this
    // wait the request might not have started.
    QTRY_COMPARE(server.connections, 1);
    delete window;
    QTRY_COMPARE(server.closed, 1);
    // Runs the event loop a little longer, so that a late handler would get the chance to log a
    // line with the window's class name.
    QTest::qWait(100);
    QCOMPARE(linesWith(QStringLiteral("NodeProfileList")), 0);
}

// With a sink, a 2xx body goes to it as it arrives and progress counts it; another status's body
// is held as before; the body cap still holds, and the progress total is -1 when no length is
// announced.
void TestNetWebReplyLimits::bodyStreamsIntoASink_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<bool>("inSink");
    QTest::newRow("200, 300 KB") << 200 << 300000 << qint64(1024 * 1024) << true;
    QTest::newRow("200, empty") << 200 << 0 << qint64(1024 * 1024) << true;
    QTest::newRow("404 held") << 404 << 1000 << qint64(1024 * 1024) << false;
    // 300000 bytes against a cap of 200000 takes the early return in the test, so the inSink value
    // of this row is not read.
    QTest::newRow("200 over the cap") << 200 << 300000 << qint64(200000) << true;
}

void TestNetWebReplyLimits::bodyStreamsIntoASink()
{
    QFETCH(int, status);
    QFETCH(int, size);
    QFETCH(qint64, cap);
    QFETCH(bool, inSink);
    HttpTestServer server;
    QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.15"))));
    // Left uninitialized because the loop writes every byte: a to z over and over, so byte 27 is a
    // b again.
    QByteArray body(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        body[i] = char('a' + i % 26);
    server.setBody("/file", body, status);
    QTemporaryDir dir;
    QFile sink(dir.filePath("sink"));
    QVERIFY(sink.open(QIODevice::WriteOnly));
    BoundedHttpRequest request("GET", QUrl(QStringLiteral("http://127.0.0.15/file")));
    request.setLimits(cap, 5000);
    // The request is declared after the sink and so is destroyed before it; the pointer stays
    // valid for as long as the request lives.
    request.setBodySink(&sink);
    QSignalSpy head(&request, &BoundedHttpRequest::headReceived);
    QSignalSpy progress(&request, &BoundedHttpRequest::progress);
    QSignalSpy finished(&request, &BoundedHttpRequest::finished);
    request.start();
    QVERIFY(finished.wait(5000));
    // Closing flushes QFile's buffer; before that, the size and the second QFile below could miss
    // the last bytes.
    sink.close();
    if (size > cap) {
        // Refused by its announced length, before the head is handed on.
        QCOMPARE(head.count(), 0);
        QCOMPARE(request.error(), BoundedHttpRequest::Stopped);
        QCOMPARE(request.limitPassed(), BoundedHttpRequest::Limit::Body);
        QCOMPARE(sink.size(), qint64(0));
        return;
    }
    QCOMPARE(head.count(), 1);
    QCOMPARE(request.statusCode(), status);
    QCOMPARE(request.contentLength(), qint64(size));
    // Progress is told for an empty body too: the last signal is then 0 of 0.
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toLongLong(), qint64(size));
    QCOMPARE(progress.last().at(1).toLongLong(), qint64(size));
    QVERIFY(QFile::exists(sink.fileName()));
    QFile written(sink.fileName());
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The body is in one place only: in the file for status 200, in the request for 404. For the
    // empty row both are empty.
    QCOMPARE(written.readAll(), inSink ? body : QByteArray());
    QCOMPARE(request.body(), inSink ? QByteArray() : body);
    // A 404 is an error of its own kind, not a stopped request, and its body stays readable.
    QCOMPARE(request.error(), status == 200 ? BoundedHttpRequest::NoError : BoundedHttpRequest::HttpStatus);
    QCOMPARE(request.reasonPhrase(), QByteArray(status == 200 ? "OK" : "Not Found"));
}

// A sink that refuses a write ends the request with its cause; an endless body without a
// length is told with a total of -1 until then.
void TestNetWebReplyLimits::failedSinkWriteEndsTheRequest()
{
    HostileHttpServer server(QHostAddress(QStringLiteral("127.0.0.15")), HostileHttpServer::EndlessBody);
    QVERIFY(server.isListening());
    FullDisk sink;
    BoundedHttpRequest request("GET", QUrl(QStringLiteral("http://127.0.0.15/")));
    request.setBodySink(&sink);
    QSignalSpy progress(&request, &BoundedHttpRequest::progress);
    QSignalSpy finished(&request, &BoundedHttpRequest::finished);
    request.start();
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.count(), 1);
    // WriteFailed and not Stopped: the failed write has to end the request before the endless body
    // reaches a cap.
    QCOMPARE(request.error(), BoundedHttpRequest::WriteFailed);
    QCOMPARE(request.cause(), QStringLiteral("No space left on device"));
    QCOMPARE(request.contentLength(), qint64(-1));
    // Looks at every progress signal, and also passes when the write failed before the first one
    // was sent.
    for (const QList<QVariant>& told : progress)
        QCOMPARE(told.at(1).toLongLong(), qint64(-1));
    QTRY_COMPARE(server.closed, 1);
}

// A server named by host name is looked up, and the name goes in the Host header.
void TestNetWebReplyLimits::hostNameIsLookedUp()
{
    HttpTestServer server;
    // Port 0 lets the system pick a free port, which is read back for the URL and the Host header.
    // The server listens on IPv4 loopback only, so the lookup has to lead to that address.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    server.setBody("/named", "by name");
    const quint16 port = server.port();
    BoundedHttpRequest request("GET", QUrl(QStringLiteral("http://localhost:%1/named").arg(port)));
    QSignalSpy finished(&request, &BoundedHttpRequest::finished);
    request.start();
    QVERIFY(finished.wait(5000));
    QCOMPARE(request.error(), BoundedHttpRequest::NoError);
    QCOMPARE(request.body(), QByteArray("by name"));
    QCOMPARE(server.accepted().size(), 1);
    // The port belongs in the Host header because it is not the default port of HTTP.
    QCOMPARE(server.accepted().first().header("host"), "localhost:" + QByteArray::number(port));
}

// A device that trickles its profile list one byte at a time never stalls long enough for the
// stall time-out; the list's deadline ends the request and the window's log names it.
void TestNetWebReplyLimits::profileListsHaveADeadline_data()
{
    QTest::addColumn<bool>("switchList");
    QTest::newRow("DMX node profile list") << false;
    QTest::newRow("switch profile list") << true;
}

void TestNetWebReplyLimits::profileListsHaveADeadline()
{
    QFETCH(bool, switchList);
    const QString host = switchList ? QStringLiteral("127.0.0.118") : QStringLiteral("127.0.0.117");
    TrickleHttpServer server(QHostAddress(host), 200);
    QVERIFY(server.isListening());
    server.setBody("/config/icfg_protect_reset", "0|0");
    // Pins the real deadline of 30 s, which both classes must start with; the test then sets 1.5 s
    // for itself so that it need not wait that long.
    QCOMPARE(int(WebToolRequests::ListDeadlineMs), 30000);
    std::unique_ptr<WebToolRequests> requests;
    if (switchList)
        requests = std::make_unique<QuellonProfileRequests>(host);
    else
        requests = std::make_unique<NodeProfileRequests>(host);
    QCOMPARE(requests->listDeadline(), int(WebToolRequests::ListDeadlineMs));
    requests->setListDeadline(1500);
    QSignalSpy log(requests.get(), &WebToolRequests::updateLog);
    QElapsedTimer clock;
    clock.start();
    // The load calls belong to the derived classes. The casts are valid because the same flag
    // chose the object above.
    if (switchList)
        static_cast<QuellonProfileRequests*>(requests.get())->loadProtectState();
    else
        static_cast<NodeProfileRequests*>(requests.get())->loadProfileList();
    // Looks at the count instead of waiting for the next signal, so an entry logged during the
    // load call is not missed.
    QVERIFY(QTest::qWaitFor([&] { return log.count() >= 1; }, 6000));
    // The lower bound shows that the deadline ended the request and not an early failure; its 100
    // ms of slack allow for a timer that fires a little early.
    QVERIFY2(clock.elapsed() >= 1400 && clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(log.first().at(0).toByteArray(),
             "The answer of " + host.toUtf8() +
                 " was stopped: no complete answer within the deadline of 1.5 s.");
    // Bytes did arrive, so the request was not stopped for mere silence.
    QVERIFY(server.trickled > 0);
    // Compared with the server's own count, as the number of connections a list takes is not fixed
    // here.
    QTRY_COMPARE(server.closed, server.connections);
}

// The windows in these tests need the QApplication that this main function creates. The moc file
// is included below because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestNetWebReplyLimits)
#include "tst_net_webreplylimits.moc"
