/*
 * Drops files on the device tree of an OrvinetDeviceWidget and checks which uploads follow and
 * what the progress log says. Test servers on loopback addresses play the devices and record their
 * requests, and a registry fed with detect records supplies the tree. A test usually selects rows,
 * sets up a DialogSteps that will work the dialogs, and then calls drop(), which sends the drag
 * and drop events. Since the dialogs open while the drop is being handled, the steps must exist
 * before it. Registry, widget and servers are shared by all tests, so changed answers have to be
 * put back.
 */
#include "DeviceTreeView.h"
#include "HttpTestServer.h"
#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "NodeProfileList.h"
#include "NodeProfileRequests.h"
#include "NonRegularFiles.h"
#include "OrvinetDetect.h"
#include "OrvinetDeviceModel.h"
#include "OrvinetDeviceWidget.h"
#include "OrvinodeProfileRequests.h"
#include "PeerWindows.h"
#include "QuellonProfileList.h"
#include "QuellonProfileRequests.h"
#include "ScreenshotSupport.h"
#include "SimulatedNode.h"
#include "UploadLogLines.h"
#include "WebToolTestSupport.h"
#include "ZarbNode.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

namespace {
const QByteArray nodeProfilePath = "/cgi-bin/toolbox_profile.cgi";
const QByteArray nodeFirmwarePath = "/cgi-bin/toolbox_firmware.cgi";
const QByteArray switchFirmwarePath = "/config/qzv_firmware";
const QByteArray switchProfilePath = "/config/icfg_profile_upload";
const QByteArray orvinodeUploadPath = "/api/software/upload";
// These two notices appear as they are in the logs of nodes and switches, while
// UploadLogLines::orviNode() replaces them with wording of its own.
const QString uploadingNotice = QStringLiteral("Uploading firmware.\nPlease wait, this may take a while.");
const QString updatingNotice = QStringLiteral("Updating firmware.\nThis may take up to 3 minutes.");

// The addresses of the fixture: DMX nodes of product 8 at .2, .3 and at .5 and .6 (one device
// with two addresses), a DMX node of product 14 at .4, switches (36) at .7 and .8, an OrviNode
// (69) at .9, a DMX node that never connects at .10.
QHostAddress host(int last)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(last));
}

// A detect of firmware version 2 from the address; the MAC ends in macByte.
OrvinetDetect detectRecord(quint16 productId, int last, quint8 macByte)
{
    // The last byte sets one device apart from another: two records with the same MAC are taken as
    // two addresses of one device.
    const quint8 mac[6] = {0x02, 0x4b, 0x56, 0x00, 0x03, macByte};
    return OrvinetRecord::make(0x07, 2, 2, productId, host(last).toIPv4Address(), mac);
}

QStringList texts(const QListWidget* list)
{
    QStringList result;
    for (int row = 0; row < list->count(); ++row)
        result << list->item(row)->text();
    return result;
}

// Gives one "METHOD /path" entry per accepted request, in the order the server lists them, so that
// tests can compare whole exchanges.
QList<QByteArray> methodsAndPaths(const HttpTestServer& server)
{
    QList<QByteArray> result;
    for (const HttpTestRequest& request : server.accepted())
        result << request.method + ' ' + request.path;
    return result;
}

// Works the drop dialog while the event loop runs (also its own modal loop): each time the dialog
// is shown, the next step is called on every tick until it returns true (having closed the dialog).
class DialogSteps
{
public:
    using Step = std::function<bool(QDialog* dialog, QListWidget* list)>;

    // The view is not owned and must outlive this object. An empty list of steps is allowed: a
    // dialog that shows up anyway is then rejected and counted.
    DialogSteps(DeviceTreeView* view, QList<Step> steps) : m_view(view), m_steps(std::move(steps))
    {
        m_timer.setInterval(10);
        // The timer is both sender and context, so the connection ends with this object and no
        // tick reaches it after the test's scope.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
        m_timer.start();
    }

    int shown() const { return m_shown; }
    const QStringList& titles() const { return m_titles; }

    static void press(QDialog* dialog, QDialogButtonBox::StandardButton which)
    {
        dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(which)->click();
    }

private:
    // The view reuses one dialog for the slot chooser and the progress log, so a new showing is
    // told from a running one by m_inStep. A showing is counted and its title kept once, on the
    // first tick that sees it; later ticks repeat the same step until it returns true.
    void tick()
    {
        QDialog* dialog = m_view->dialog();
        if (!dialog->isVisible()) {
            m_inStep = false;
            return;
        }
        if (!m_inStep) {
            m_inStep = true;
            ++m_shown;
            m_titles << dialog->windowTitle();
        }
        // A dialog that no step was planned for is dismissed, so that its modal loop ends and the
        // test can fail on shown() instead of hanging.
        if (m_shown > m_steps.size()) {
            dialog->reject();
            return;
        }
        // The step may have closed the dialog, and the next showing can begin before the next
        // tick. Reading the visibility here makes that showing count as a new one; otherwise the
        // progress log after a slot choice would be taken for the chooser still being open.
        if (m_steps.at(m_shown - 1)(dialog, m_view->list()))
            m_inStep = dialog->isVisible();
    }

    DeviceTreeView* m_view;
    QList<Step> m_steps;
    QTimer m_timer;
    // Showings counted so far. Step number m_shown - 1 belongs to the current one: the first
    // showing uses step 0.
    int m_shown = 0;
    bool m_inStep = false;
    QStringList m_titles;
};

// A step that closes the progress log once it holds count lines, keeping them; after 5 s it
// closes with what the log holds, so that a line that never comes fails the test, not hangs it.
DialogSteps::Step closeAtLines(int count, QStringList* lines, bool* cancelEnabled = nullptr)
{
    // Shared because a std::function may be copied and the copies have to use the same clock. It
    // is started at the first call, so the 5 s run from the showing of the log and not from the
    // making of the step.
    auto shown = std::make_shared<QElapsedTimer>();
    return [count, lines, cancelEnabled, shown](QDialog* dialog, QListWidget* list) {
        if (!shown->isValid())
            shown->start();
        if (list->count() < count && shown->elapsed() < 5000)
            return false;
        *lines = texts(list);
        // Read before the press, while the dialog is still in the state the user would see.
        if (cancelEnabled)
            *cancelEnabled =
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->isEnabled();
        DialogSteps::press(dialog, QDialogButtonBox::Ok);
        return true;
    };
}

// A step that picks a slot row and presses OK, keeping what the chooser offered.
DialogSteps::Step chooseRow(int row, QStringList* offered)
{
    // The row counts from 0, so row 4 is Slot5. The list offered is kept by pointer and has to
    // live until the step has run.
    return [row, offered](QDialog* dialog, QListWidget* list) {
        *offered = texts(list);
        list->setCurrentRow(row);
        DialogSteps::press(dialog, QDialogButtonBox::Ok);
        return true;
    };
}
} // namespace

class TestNetDeviceTreeDrop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void logLines_data();
    void logLines();
    void profileOnTwoNodesOfOneProduct();
    void cancelledSlotChoiceUploadsNothing();
    void nodeWithSwitchDoesNothing();
    void firstConnectedProductWins();
    void deviceWithTwoAddressesGetsOneUpload();
    void binOnSwitchOnlyPings();
    void firmwareOnTwoSwitches();
    void profileOnSwitchWithoutSuffix();
    void firmwareOnOrviNode();
    void refusedDrops_data();
    void refusedDrops();
    void dropLinesNameTheFunctionOnce();
    void unreadableFirmwareIsListed_data();
    void unreadableFirmwareIsListed();
    void nonRegularFilesAreRefused_data();
    void nonRegularFilesAreRefused();
    void oversizeFilesAreRefused_data();
    void oversizeFilesAreRefused();
    void answerAfterCloseAddsNoLine();
    void screenshots();

private:
    // Replaces the selection by the devices at these addresses.
    void select(const QList<int>& lasts);
    bool drop(const QList<QUrl>& urls);
    bool drop(const QString& path) { return drop(QList<QUrl>{QUrl::fromLocalFile(path)}); }
    QString writeFile(const QString& name, const QByteArray& content = "file bytes");
    // Servers are stored from .2 upwards, so address .2 is index 0 and .10 is index 8. Numbers
    // outside 2 to 10 are not valid here.
    HttpTestServer& server(int last) { return *m_servers.at(last - 2); }
    NetworkPeer* peer(int last) const { return m_registry->findPeer(host(last)); }
    bool rowSelected(int last) const;

    QTemporaryDir m_files;
    std::unique_ptr<NetworkDeviceData> m_registry;
    std::unique_ptr<OrvinetDeviceWidget> m_widget;
    QList<std::shared_ptr<SimulatedNode>> m_sims;
    // Shared by all tests; init() empties the recorded requests, but not the bodies a test has
    // set.
    QList<std::shared_ptr<HttpTestServer>> m_servers; // .2 … .10
};

void TestNetDeviceTreeDrop::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    // The names decide where QSettings stores its values, so they must be set before the clear()
    // below, which then empties the store of this test and not that of the program.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_net_devicetreedrop"));
    QSettings().clear();
    QVERIFY(m_files.isValid());
    PeerWindows::install();
    m_registry = std::make_unique<NetworkDeviceData>();

    // Each server can answer for every kind of device; which paths are asked depends on the
    // product in the detect record. The bodies set here are the defaults that tests restore after
    // changing them.
    for (int last = 2; last <= 10; ++last) {
        auto server = std::make_shared<HttpTestServer>();
        server->setBody("/", "<html></html>");
        server->setBody(nodeProfilePath, "<html>profiles</html>");
        server->setBody(nodeFirmwarePath, "<span>\nFirmware received</span>");
        server->setBody(switchFirmwarePath, "<status>OK</status><text>Flashing</text>");
        server->setBody(switchProfilePath, "<status>Stored</status>");
        server->setBody(orvinodeUploadPath, "{\"state\":\"installing\"}");
        QVERIFY2(server->listen(host(last)), qPrintable(server->errorString()));
        m_servers << server;
    }

    // DMX nodes are simulated nodes; the registry hears their detects and connects.
    const QList<QPair<int, int>> dmxNodes{{2, 8}, {3, 8}, {4, 14}, {5, 8}, {6, 8}};
    for (const auto& [last, product] : dmxNodes) {
        auto sim = std::make_shared<SimulatedNode>();
        QVERIFY(sim->start(host(last).toString(), product, 2, 60000));
        m_sims << sim;
        // .5 and .6 are two addresses of one device.
        const OrvinetDetect record = detectRecord(quint16(product), last, quint8(last == 6 ? 5 : last));
        m_registry->processOrvinetDetect(record, host(last));
        m_registry->processOrvinetDetect(record, host(last));
        // Waiting here keeps the order of the peers fixed: .5 is in place before .6 is announced,
        // and so is the first peer of the device they share.
        QTRY_VERIFY_WITH_TIMEOUT(peer(last)->node()->isConnected(), 5000);
    }
    QCOMPARE(peer(5)->device(), peer(6)->device());
    QCOMPARE(peer(5)->device()->peers().first(), peer(5));
    // Switches and OrviNodes are connected by the flag setter.
    for (const auto& [last, product] : QList<QPair<int, int>>{{7, 36}, {8, 36}, {9, 69}}) {
        m_registry->processOrvinetDetect(detectRecord(quint16(product), last, quint8(last)), host(last));
        // No simulated node runs at these addresses, so the connected state that a drop requires
        // is set by hand.
        peer(last)->node()->setConnected(true);
    }
    m_registry->processOrvinetDetect(detectRecord(8, 10, 10), host(10)); // never connects
    QVERIFY(!peer(10)->node()->isConnected());
    // Nine addresses, .2 to .10, but eight devices, as .5 and .6 are one.
    QCOMPARE(m_registry->devices().size(), 8);

    m_widget = std::make_unique<OrvinetDeviceWidget>(m_registry.get());
    m_widget->show();
}

// Runs before each test and each data row, so the request lists hold just what that test caused.
void TestNetDeviceTreeDrop::init()
{
    for (const auto& server : qAsConst(m_servers))
        server->clearRequests();
}

// The widget works on a plain pointer to the registry, so it goes first; the registry is shut down
// and deleted before the simulated nodes it talks to.
void TestNetDeviceTreeDrop::cleanupTestCase()
{
    m_widget.reset();
    m_registry->shutdown();
    m_registry.reset();
    m_sims.clear();
}

// Rows are found through the source model and then mapped to the proxy, since the view's selection
// uses the proxy's indexes. The device's row is selected, so .5 and .6 name the same row.
void TestNetDeviceTreeDrop::select(const QList<int>& lasts)
{
    DeviceTreeView* view = m_widget->treeView();
    view->selectionModel()->clearSelection();
    for (const int last : lasts) {
        const QModelIndex index =
            m_widget->proxy()->mapFromSource(m_widget->model()->indexOf(peer(last)->device()));
        view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

bool TestNetDeviceTreeDrop::rowSelected(int last) const
{
    const QModelIndex index =
        m_widget->proxy()->mapFromSource(m_widget->model()->indexOf(peer(last)->device()));
    return m_widget->treeView()->selectionModel()->isRowSelected(index.row(), index.parent());
}

// Returns whether the drop was accepted; a refused drag entry already counts as a refusal and
// sends no drop. sendEvent() is synchronous, so the call comes back after the dialogs opened by
// the drop have been worked through, and tests read the collected lines right after it.
bool TestNetDeviceTreeDrop::drop(const QList<QUrl>& urls)
{
    QMimeData mime;
    mime.setUrls(urls);
    // The application hands a drop only to the widget that took the drag's entry.
    QWidget* viewport = m_widget->treeView()->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &event);
    return event.isAccepted();
}

QString TestNetDeviceTreeDrop::writeFile(const QString& name, const QByteArray& content)
{
    return writeTestFile(m_files, name, content);
}

void TestNetDeviceTreeDrop::logLines_data()
{
    // The name of the UploadLogLines function that logLines() calls.
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QByteArray>("text");
    // Used by node and switchFirmware alone; the other two writers take no such argument, so their
    // value here has no effect.
    QTest::addColumn<bool>("show");
    QTest::addColumn<QStringList>("lines");
    const QString a = QStringLiteral("127.0.0.2: ");
    QTest::newRow("node shown") << "node" << QByteArray("Profile stored") << true
                                << QStringList{a + "Profile stored"};
    QTest::newRow("node raw") << "node" << QByteArray("<html/>") << false << QStringList();
    // Text around the tags is dropped, and status and text are joined by a colon: "OK" and
    // "Flashing" give "OK: Flashing".
    QTest::newRow("firmware status and text")
        << "switchFirmware" << QByteArray("x<status>OK</status>y<text>Flashing</text>") << false
        << QStringList{a + "OK: Flashing"};
    QTest::newRow("firmware status only")
        << "switchFirmware" << QByteArray("<status>OK</status>") << false << QStringList{a + "OK"};
    // The status decides: when it is empty or absent, the text element alone gives no line.
    QTest::newRow("firmware empty status")
        << "switchFirmware" << QByteArray("<status></status><text>t</text>") << false << QStringList();
    QTest::newRow("firmware text only")
        << "switchFirmware" << QByteArray("<text>t</text>") << false << QStringList();
    QTest::newRow("firmware shown") << "switchFirmware" << QByteArray("Uploading firmware.") << true
                                    << QStringList{a + "Uploading firmware."};
    // Both sources count here: the status found in the answer comes first, then the whole text as
    // it was received.
    QTest::newRow("firmware shown with status") << "switchFirmware" << QByteArray("<status>E</status>")
                                                << true << QStringList{a + "E", a + "<status>E</status>"};
    QTest::newRow("first status of two")
        << "switchProfile" << QByteArray("<status>A</status><status>B</status>") << false
        << QStringList{a + "A"};
    QTest::newRow("profile shown without status")
        << "switchProfile" << QByteArray("Could not open file x") << true << QStringList();
    // A status has to begin and end on the same line to be found.
    QTest::newRow("status across lines")
        << "switchProfile" << QByteArray("<status>A\nB</status>") << false << QStringList();
    QTest::newRow("unterminated status")
        << "switchProfile" << QByteArray("<status>A") << false << QStringList();
    QTest::newRow("orvinode uploading")
        << "orviNode" << uploadingNotice.toUtf8() << true << QStringList{a + "uploading firmware ..."};
    // One notice becomes two lines, which is why an OrviNode upload is waited for with three lines
    // in firmwareOnOrviNode().
    QTest::newRow("orvinode updating")
        << "orviNode" << updatingNotice.toUtf8() << true
        << QStringList{a + "firmware uploaded!", a + "starting firmware upgrade..."};
    QTest::newRow("orvinode other") << "orviNode" << QByteArray("Could not open file x") << true
                                    << QStringList();
    // An empty text that is to be shown still gives a line, with nothing but the address in front.
    QTest::newRow("empty") << "node" << QByteArray() << true << QStringList{a};
}

void TestNetDeviceTreeDrop::logLines()
{
    QFETCH(QString, writer);
    QFETCH(QByteArray, text);
    QFETCH(bool, show);
    QFETCH(QStringList, lines);
    const QString address = QStringLiteral("127.0.0.2");
    QStringList result;
    if (writer == "node")
        result = UploadLogLines::node(address, text, show);
    else if (writer == "switchFirmware")
        result = UploadLogLines::switchFirmware(address, text, show);
    else if (writer == "switchProfile")
        result = UploadLogLines::switchProfile(address, text);
    else
        result = UploadLogLines::orviNode(address, text);
    QCOMPARE(result, lines);
}

// One slot choice serves both nodes: the chooser appears once, then a single log collects the
// answers of the two. Each node sees a GET as ping, the POST with the file and the slot, and a
// second GET as its profile window reloads.
void TestNetDeviceTreeDrop::profileOnTwoNodesOfOneProduct()
{
    const QString path = writeFile(QStringLiteral("x.prf"), "profile bytes");
    for (const int last : {2, 3})
        server(last).setBody(nodeProfilePath, "<span>\nProfile stored</span>");
    select({2, 3});
    QStringList offered, lines;
    bool cancelEnabled = true;
    DialogSteps steps(m_widget->treeView(),
                      {chooseRow(4, &offered), closeAtLines(2, &lines, &cancelEnabled)});
    QVERIFY(drop(path));
    QCOMPARE(steps.titles(), (QStringList{"Choose a profile slot", "Progress log"}));
    QCOMPARE(offered.size(), 40);
    QCOMPARE(offered.first(), QStringLiteral("Slot1"));
    QCOMPARE(offered.at(9), QStringLiteral("Slot10"));
    QCOMPARE(offered.last(), QStringLiteral("Slot40"));
    QVERIFY(!cancelEnabled);
    // The two nodes answer independently, so the order of their lines is not fixed.
    lines.sort();
    QCOMPARE(lines, (QStringList{"127.0.0.2: Profile stored", "127.0.0.3: Profile stored"}));
    for (const int last : {2, 3}) {
        HttpTestServer& web = server(last);
        QTRY_VERIFY(methodsAndPaths(web).contains("POST " + nodeProfilePath));
        QCOMPARE(methodsAndPaths(web).first(), "GET " + nodeProfilePath); // the ping
        QTRY_COMPARE(methodsAndPaths(web).count("GET " + nodeProfilePath),
                     2); // and the reload after the import
        for (const HttpTestRequest& request : web.accepted()) {
            if (request.method == "POST") {
                QCOMPARE(request.parts.value(0).name, QByteArray("profile_file"));
                QCOMPARE(request.parts.value(0).body, QByteArray("profile bytes"));
                // Row 4 was picked, the fifth slot, and a node is sent the bare number and not the
                // label "Slot5".
                QCOMPARE(request.parts.value(1).body, QByteArray("5"));
            }
        }
        // Back to the default of initTestCase(), as later tests use the same servers.
        server(last).setBody(nodeProfilePath, "<html>profiles</html>");
    }
    // Node .4 was not selected, so not even a ping may reach it.
    QVERIFY(server(4).requests().isEmpty());
}

void TestNetDeviceTreeDrop::cancelledSlotChoiceUploadsNothing()
{
    const QString path = writeFile(QStringLiteral("y.prf"));
    select({2});
    DialogSteps steps(m_widget->treeView(), {[](QDialog* dialog, QListWidget* list) {
                          list->setCurrentRow(3);
                          DialogSteps::press(dialog, QDialogButtonBox::Cancel);
                          return true;
                      }});
    QVERIFY(drop(path));
    QCOMPARE(steps.shown(), 1);
    // The ping goes out although the choice is cancelled. The wait after it gives a wrongly
    // started upload time to show up before the exact comparison.
    QTRY_COMPARE(server(2).accepted().size(), 1);
    QTest::qWait(100);
    QCOMPARE(methodsAndPaths(server(2)), QList<QByteArray>{"GET " + nodeProfilePath});
}

void TestNetDeviceTreeDrop::nodeWithSwitchDoesNothing()
{
    const QString path = writeFile(QStringLiteral("mixed.prf"));
    select({2, 7});
    // With no steps planned, a dialog opened by mistake would be closed and counted, and shown()
    // would no longer be 0.
    DialogSteps steps(m_widget->treeView(), {});
    QVERIFY(!drop(path));
    QTest::qWait(150);
    QCOMPARE(steps.shown(), 0);
    QVERIFY(server(2).requests().isEmpty());
    QVERIFY(server(7).requests().isEmpty());
}

// A selection of mixed products is narrowed to the product of the first connected device, in the
// order of selection. .10 is passed over, .4 sets product 14, and .2 with product 8 drops out: it
// gets no request and its row loses the selection, as does that of .10.
void TestNetDeviceTreeDrop::firstConnectedProductWins()
{
    const QString path = writeFile(QStringLiteral("fw.bin"));
    select({10, 4, 2}); // .10 is not connected: .4's product 14 wins
    QStringList lines;
    DialogSteps steps(m_widget->treeView(), {closeAtLines(2, &lines)});
    QVERIFY(drop(path));
    QCOMPARE(lines, (QStringList{"127.0.0.4: " + uploadingNotice, "127.0.0.4: Firmware received"}));
    QVERIFY(methodsAndPaths(server(4)).contains("POST " + nodeFirmwarePath));
    QVERIFY(server(2).requests().isEmpty());
    QVERIFY(server(10).requests().isEmpty());
    QVERIFY(rowSelected(4));
    QVERIFY(!rowSelected(2));
    QVERIFY(!rowSelected(10));
}

// The upload goes to the first address of the device. A second one to .6 would flash the same
// device twice.
void TestNetDeviceTreeDrop::deviceWithTwoAddressesGetsOneUpload()
{
    const QString path = writeFile(QStringLiteral("two.bin"));
    select({5});
    QStringList lines;
    DialogSteps steps(m_widget->treeView(), {closeAtLines(2, &lines)});
    QVERIFY(drop(path));
    QCOMPARE(lines, (QStringList{"127.0.0.5: " + uploadingNotice, "127.0.0.5: Firmware received"}));
    QCOMPARE(methodsAndPaths(server(5)).count("POST " + nodeFirmwarePath), 1);
    QTest::qWait(100);
    QVERIFY(server(6).requests().isEmpty());
}

// The drop is accepted and the switch is pinged, but the suffix .bin selects no upload for it, so
// neither a dialog nor a POST follows.
void TestNetDeviceTreeDrop::binOnSwitchOnlyPings()
{
    const QString path = writeFile(QStringLiteral("switch.bin"));
    select({7});
    DialogSteps steps(m_widget->treeView(), {});
    QVERIFY(drop(path));
    QVERIFY(server(7).waitForAccepted(1));
    QTest::qWait(150);
    QCOMPARE(steps.shown(), 0);
    QCOMPARE(methodsAndPaths(server(7)), QList<QByteArray>{"GET /"});
}

void TestNetDeviceTreeDrop::firmwareOnTwoSwitches()
{
    const QString path = writeFile(QStringLiteral("switch.qzv"), "qzv image");
    // A different answer from .8 shows that each reply is logged under its own address. The
    // default is put back right after the drop, before a check can end the test.
    server(8).setBody(switchFirmwarePath, "<status>Busy</status>");
    select({7, 8});
    QStringList lines;
    // Six lines are three for each switch: the two notices and the answer.
    DialogSteps steps(m_widget->treeView(), {closeAtLines(6, &lines)});
    QVERIFY(drop(path));
    server(8).setBody(switchFirmwarePath, "<status>OK</status><text>Flashing</text>");
    QCOMPARE(steps.titles(), QStringList{"Progress log"});
    // Each switch's lines in its own order; the two switches' answers may interleave.
    QStringList seven, eight;
    for (const QString& line : qAsConst(lines))
        (line.startsWith("127.0.0.7") ? seven : eight) << line;
    QCOMPARE(seven, (QStringList{"127.0.0.7: " + uploadingNotice, "127.0.0.7: " + updatingNotice,
                                 "127.0.0.7: OK: Flashing"}));
    QCOMPARE(eight, (QStringList{"127.0.0.8: " + uploadingNotice, "127.0.0.8: " + updatingNotice,
                                 "127.0.0.8: Busy"}));
    for (const int last : {7, 8}) {
        QCOMPARE(methodsAndPaths(server(last)).count("POST " + switchFirmwarePath), 1);
        QVERIFY(methodsAndPaths(server(last)).contains("GET /"));
    }
}

// For a switch a file without a suffix is a profile. The chooser offers ten slots, the last one
// labelled SlotA, and the label itself is posted, where a node would get a number.
void TestNetDeviceTreeDrop::profileOnSwitchWithoutSuffix()
{
    const QString path = writeFile(QStringLiteral("stage"), "switch profile");
    select({7});
    QStringList offered, lines;
    DialogSteps steps(m_widget->treeView(), {chooseRow(9, &offered), closeAtLines(1, &lines)});
    QVERIFY(drop(path));
    QCOMPARE(offered, (QStringList{"Slot1", "Slot2", "Slot3", "Slot4", "Slot5", "Slot6", "Slot7", "Slot8",
                                   "Slot9", "SlotA"}));
    QCOMPARE(lines, QStringList{"127.0.0.7: Stored"});
    QTRY_VERIFY(methodsAndPaths(server(7)).contains("POST " + switchProfilePath));
    for (const HttpTestRequest& request : server(7).accepted()) {
        if (request.method == "POST")
            QCOMPARE(request.parts.value(0).body, QByteArray("SlotA"));
    }
    // The window reloads its slots after the upload.
    QTRY_VERIFY(methodsAndPaths(server(7)).contains("GET /config/icfg_protect_reset"));
    // Leaves time for further requests of the reload, which would otherwise arrive after the
    // clearing below and spoil the exact comparison.
    QTest::qWait(50);
    // Any other suffix is ignored after the ping.
    server(7).clearRequests();
    select({7});
    QVERIFY(drop(writeFile(QStringLiteral("stage.txt"))));
    QVERIFY(server(7).waitForAccepted(1));
    QTest::qWait(100);
    QCOMPARE(methodsAndPaths(server(7)), QList<QByteArray>{"GET /"});
    // Still the chooser and the log of the first drop: the .txt file opened no third dialog.
    QCOMPARE(steps.shown(), 2);
}

void TestNetDeviceTreeDrop::firmwareOnOrviNode()
{
    const QString path = writeFile(QStringLiteral("update.swu"), "swu image");
    select({9});
    QStringList lines;
    DialogSteps steps(m_widget->treeView(), {closeAtLines(3, &lines)});
    QVERIFY(drop(path));
    QCOMPARE(lines, (QStringList{"127.0.0.9: uploading firmware ...", "127.0.0.9: firmware uploaded!",
                                 "127.0.0.9: starting firmware upgrade..."}));
    // The exact list also shows the order: the ping on "/" comes before the upload, and nothing
    // else is sent.
    QCOMPARE(methodsAndPaths(server(9)), (QList<QByteArray>{"GET /", "POST " + orvinodeUploadPath}));
}

void TestNetDeviceTreeDrop::refusedDrops_data()
{
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<int>("files");
    // A drop has to bring exactly one file.
    QTest::newRow("two files") << QList<int>{2} << 2;
    QTest::newRow("no file") << QList<int>{2} << 0;
    // .10 is in the tree but not connected, so no device is left to take the file.
    QTest::newRow("no connected device") << QList<int>{10} << 1;
    QTest::newRow("nothing selected") << QList<int>{} << 1;
}

void TestNetDeviceTreeDrop::refusedDrops()
{
    QFETCH(QList<int>, selection);
    QFETCH(int, files);
    QList<QUrl> urls;
    for (int n = 0; n < files; ++n)
        urls << QUrl::fromLocalFile(writeFile(QStringLiteral("r%1.bin").arg(n)));
    select(selection);
    // Planning no steps is enough here, as these drops must be turned down before a dialog opens.
    DialogSteps steps(m_widget->treeView(), {});
    QVERIFY(!drop(urls));
    QTest::qWait(150);
    QCOMPARE(steps.shown(), 0);
    // All servers are checked, not just the selected one: a refused drop does not even ping.
    for (const auto& web : qAsConst(m_servers))
        QVERIFY(web->requests().isEmpty());
}

namespace {
// A message handler is a plain function and cannot carry state of its own, so the lines are kept
// in a static list that the test clears before use.
QStringList& formattedDropLines()
{
    static QStringList lines;
    return lines;
}

// qFormatLogMessage() applies the current message pattern, so the kept lines read as the program
// would print them.
void keepFormattedDropLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    formattedDropLines().append(qFormatLogMessage(type, context, message));
}
} // namespace

// Under the program's message pattern, which puts the function in front, a drop line names it once.
void TestNetDeviceTreeDrop::dropLinesNameTheFunctionOnce()
{
    const QString path = writeFile(QStringLiteral("lines.qzv"));
    // Without a selection the drop is refused after its line has been logged, so no steps for
    // dialogs are needed.
    select({});
    formattedDropLines().clear();
    qSetMessagePattern(QStringLiteral("%{function}: %{message}"));
    const QtMessageHandler previous = qInstallMessageHandler(keepFormattedDropLine);
    const bool dropped = drop(path);
    // The handler goes back before the first check, because a failing QVERIFY leaves the function
    // at once and would leave it installed for later tests.
    qInstallMessageHandler(previous);
    qSetMessagePattern(QString());
    QVERIFY(!dropped);
    QVERIFY2(formattedDropLines().contains(QStringLiteral("DeviceTreeView::dropEvent: dropped file")),
             qPrintable(formattedDropLines().join('\n')));
    // The pattern already supplies the name, so a message that also spelled it out would count 2.
    for (const QString& line : formattedDropLines())
        QVERIFY2(line.count(QStringLiteral("dropEvent")) <= 1, qPrintable(line));
}

void TestNetDeviceTreeDrop::unreadableFirmwareIsListed_data()
{
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("name");
    QTest::newRow("node") << 2 << "missing.bin";
    QTest::newRow("switch") << 7 << "missing.qzv";
}

// The ping and the progress log come even though the file cannot be opened; the reason then stands
// in the log in place of the upload notice.
void TestNetDeviceTreeDrop::unreadableFirmwareIsListed()
{
    QFETCH(int, last);
    QFETCH(QString, name);
    // The directory "absent" is not created, so the path cannot be opened whichever user runs the
    // test.
    const QString path = m_files.filePath(QStringLiteral("absent/") + name);
    select({last});
    QStringList lines;
    DialogSteps steps(m_widget->treeView(), {closeAtLines(1, &lines)});
    QVERIFY(drop(path));
    QCOMPARE(lines, QStringList{host(last).toString() + ": Could not open file " + path});
    QTest::qWait(100);
    QCOMPARE(server(last).accepted().size(), 1); // the ping only
}

void TestNetDeviceTreeDrop::nonRegularFilesAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("suffix");
    // Three kinds times five uses give 15 rows. The suffix picks the use: an empty one on a switch
    // means a profile.
    for (const QString kind : {"fifo", "directory", "device link"}) {
        QTest::addRow("%s as node firmware", qPrintable(kind)) << kind << 2 << "bin";
        QTest::addRow("%s as node profile", qPrintable(kind)) << kind << 2 << "prf";
        QTest::addRow("%s as switch firmware", qPrintable(kind)) << kind << 7 << "qzv";
        QTest::addRow("%s as switch profile", qPrintable(kind)) << kind << 7 << "";
        QTest::addRow("%s as OrviNode firmware", qPrintable(kind)) << kind << 9 << "swu";
    }
}

// A dropped FIFO, directory or device is refused before it is opened, at once and with the
// reason: the open of a FIFO would hold the window until something writes to it.
void TestNetDeviceTreeDrop::nonRegularFilesAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(int, last);
    QFETCH(QString, suffix);
    // Made from the row's name, so that no two rows share a path: "fifo as node profile" gives
    // "fifo-as-node-profile.prf".
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-') +
                         (suffix.isEmpty() ? QString() : '.' + suffix);
    const QString path = NonRegularFiles::make(kind, m_files.path(), name);
    QVERIFY(!path.isEmpty());
    select({last});
    QStringList offered, lines;
    QList<DialogSteps::Step> steps{closeAtLines(1, &lines)};
    // Profiles pass the slot chooser before the log, so these rows need a step in front; firmware
    // goes straight to the log.
    if (suffix == QLatin1String("prf") || suffix.isEmpty())
        steps.prepend(chooseRow(0, &offered));
    DialogSteps dialogs(m_widget->treeView(), steps);
    NonRegularFiles::FifoRelease release(path, 3000);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(drop(path));
    // The limit of 2000 ms is below the 3000 given to FifoRelease, so a drop that waited that long
    // on the FIFO would still fail here.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QCOMPARE(lines, QStringList{host(last).toString() + ": Could not open file " + path +
                                ": it is not a regular file"});
    QTest::qWait(100);
    for (const QByteArray& request : methodsAndPaths(server(last)))
        QVERIFY2(request.startsWith("GET "), request.constData()); // the ping only
}

void TestNetDeviceTreeDrop::oversizeFilesAreRefused_data()
{
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("bound");
    // The bounds come from the classes that send the requests, so the rows follow when a limit is
    // changed there.
    QTest::newRow("node firmware") << 2 << "big.bin" << NodeProfileRequests::MaxFirmwareSize;
    QTest::newRow("node profile") << 2 << "big.prf" << NodeProfileRequests::MaxProfileSize;
    QTest::newRow("switch firmware") << 7 << "big.qzv" << QuellonProfileRequests::MaxFirmwareSize;
    QTest::newRow("switch profile") << 7 << "big" << QuellonProfileRequests::MaxProfileSize;
    QTest::newRow("OrviNode firmware") << 9 << "big.swu" << OrvinodeProfileRequests::MaxFirmwareSize;
}

// A file larger than the device takes is refused before anything of it is sent, and the progress
// log says why.
void TestNetDeviceTreeDrop::oversizeFilesAreRefused()
{
    QFETCH(int, last);
    QFETCH(QString, name);
    QFETCH(qint64, bound);
    const QString path = m_files.filePath(name);
    {
        // The block closes the file before the drop, so the program finds it at its full size.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte over the bound is the smallest size that must be refused.
        QVERIFY(file.resize(bound + 1)); // sparse: nothing of it is written
    }
    select({last});
    QStringList offered, lines;
    QList<DialogSteps::Step> steps{closeAtLines(1, &lines)};
    // The same rule as for the files that are not regular: a profile, named .prf for a node or
    // without a suffix for a switch, needs a slot choice first.
    if (!name.contains('.') || name.endsWith(QLatin1String(".prf")))
        steps.prepend(chooseRow(0, &offered));
    DialogSteps dialogs(m_widget->treeView(), steps);
    QVERIFY(drop(path));
    QFile::remove(path);
    // The message gives the size in bytes and the bound in whole MiB. With a bound of 8388608, for
    // instance, it would name 8388609 bytes and 8 MiB.
    QCOMPARE(lines, QStringList{QStringLiteral("%1: Could not open file %2: it is %3 bytes, more than the "
                                               "%4 MiB the device can take")
                                    .arg(host(last).toString(), path)
                                    .arg(bound + 1)
                                    .arg(bound / (1024 * 1024))});
    QTest::qWait(100);
    for (const HttpTestRequest& request : server(last).requests())
        QVERIFY2(request.method == "GET", (request.method + ' ' + request.path).constData()); // the ping only
}

// The server holds its answer back, so the log is closed with just the upload notice in it. The
// answer then arrives at the node's profile window, which still reports it, but the closed log
// must not take it up.
void TestNetDeviceTreeDrop::answerAfterCloseAddsNoLine()
{
    const QString path = writeFile(QStringLiteral("late.bin"));
    select({3});
    server(3).hold();
    QStringList lines;
    DialogSteps steps(m_widget->treeView(), {closeAtLines(1, &lines)});
    QVERIFY(drop(path));
    QCOMPARE(lines, QStringList{"127.0.0.3: " + uploadingNotice});
    auto* window = qobject_cast<NodeProfileList*>(peer(3)->nodeProfileListWindow());
    QVERIFY(window);
    // Set up before the release, so that the signal cannot come unnoticed.
    QSignalSpy answers(window, &NodeProfileList::updateLog);
    server(3).release();
    // Proves that the answer has arrived; without it the comparison below would also pass if it
    // were merely late.
    QTRY_COMPARE(answers.size(), 1);
    QCOMPARE(texts(m_widget->treeView()->list()), lines);
}

void TestNetDeviceTreeDrop::screenshots()
{
    if (qEnvironmentVariableIsEmpty("ORVINET_SCREENSHOT_DIR"))
        QSKIP("ORVINET_SCREENSHOT_DIR is not set");
    // Makes a step that saves the dialog as a picture and closes it with OK. The number of lines
    // matters for the progress log only; a slot chooser is taken as soon as it is shown.
    auto shoot = [](const QString& name, int lines = 3) {
        return [name, lines](QDialog* dialog, QListWidget* list) {
            if (dialog->windowTitle() == QLatin1String("Progress log") && list->count() < lines)
                return false;
            QTest::qWait(100);
            list->scrollToTop();
            saveScreenshot(dialog, name);
            DialogSteps::press(dialog, QDialogButtonBox::Ok);
            return true;
        };
    };
    for (const bool night : {false, true}) {
        applyWebToolStyle(night);
        const QString style = night ? QStringLiteral("night") : QStringLiteral("day");
        {
            // Every drop has its own block, so that the timer of one DialogSteps is gone before
            // the next dialog opens and two of them never work the same dialog.
            select({7});
            DialogSteps steps(m_widget->treeView(), {[&](QDialog* dialog, QListWidget* list) {
                                  list->setCurrentRow(2);
                                  QTest::qWait(100);
                                  saveScreenshot(
                                      dialog, QStringLiteral("droptoupload-switchslots-%1.png").arg(style));
                                  // Cancelled, so taking the picture uploads nothing and no
                                  // progress log follows.
                                  DialogSteps::press(dialog, QDialogButtonBox::Cancel);
                                  return true;
                              }});
            QVERIFY(drop(writeFile(QStringLiteral("slotshot"))));
            QCOMPARE(steps.shown(), 1);
        }
        {
            select({2});
            // This step presses OK without picking a row, and the count of 1 below shows that no
            // progress log comes after it.
            DialogSteps steps(m_widget->treeView(),
                              {shoot(QStringLiteral("droptoupload-nodeslots-%1.png").arg(style))});
            QVERIFY(drop(writeFile(QStringLiteral("shot.prf"))));
            QCOMPARE(steps.shown(), 1);
        }
        {
            select({9});
            DialogSteps steps(m_widget->treeView(),
                              {shoot(QStringLiteral("droptoupload-progress-%1.png").arg(style))});
            QVERIFY(drop(writeFile(QStringLiteral("shot.swu"))));
            QCOMPARE(steps.shown(), 1);
        }
        {
            const QString path = m_files.filePath(QStringLiteral("too-large.swu"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 3 GiB without writing data, as resize() leaves the file sparse where the file system
            // allows it.
            QVERIFY(file.resize(3LL * 1024 * 1024 * 1024));
            file.close();
            select({9});
            // A refusal leaves a single line in the log, so the default of 3 would keep this step
            // waiting for ever.
            DialogSteps steps(m_widget->treeView(),
                              {shoot(QStringLiteral("droptoupload-refused-%1.png").arg(style), 1)});
            QVERIFY(drop(path));
            QCOMPARE(steps.shown(), 1);
            QFile::remove(path);
        }
    }
    // Ends in the day style, whichever style was used last in the loop.
    applyWebToolStyle(false);
}

QTEST_MAIN(TestNetDeviceTreeDrop)
#include "tst_net_devicetreedrop.moc"
