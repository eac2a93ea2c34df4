// The fixture schedule: its model against the item-model checks, rows, parts, the "Patched" text,
// sorting, removing and unpatching through the selection, the highlight of the selected fixtures
// and the control panel dock, which opens at the pointer but wholly on the screen.
#include "ChannelItemSlider.h"
#include "DockWindow.h"
#include "LampDevice.h"
#include "LampDeviceControlWidget.h"
#include "LampPatchChannel.h"
#include "LampPatchUniverse.h"
#include "PipvelDeviceSchedule.h"
#include "PipvelDeviceScheduleModel.h"
#include "Preferences.h"
#include "ShowData.h"
#include "UniverseProtocols.h"

#include "MainWindowTestSupport.h"
#include "PatchTestLibrary.h"
#include "ProcessFigures.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

// Most tests use the two-part "Duo" type and drive the schedule as a user would: they select rows
// in the sorted view, then call its slots. Two row orders must be kept apart: the model lists
// fixtures in the order they were added, the proxy by ID. select(), rowOf() and pathOf() work on
// proxy rows; tests that call the model directly use its own order.
class TestPipvelDeviceSchedule : public QObject
{
    Q_OBJECT
private slots:
    // Runs once ahead of the first init(), which writes the library path into Preferences.
    void initTestCase();
    void init();
    void cleanup();
    void modelTesterSilentThroughChanges();
    void sortedByIdWhileModelKeepsOrder();
    void columnsAndParts();
    void patchTextAndUnpatch();
    void removeTopRowWithItsPartOnce();
    void selectAllAndRemoveTenThousand();
    void removeScatteredSelectionOfTenThousand_data();
    void removeScatteredSelectionOfTenThousand();
    void removalKeepsExpandedAndCurrentRows_data();
    void removalKeepsExpandedAndCurrentRows();
    void highlightFollowsSelection();
    void nestedPartReportsParentRow();
    void controlOpensOneFloatingPanel();
    void controlPanelOpensInsideTheScreen_data();
    void controlPanelOpensInsideTheScreen();

private:
    LampDevice* addDuo(int id, int address = 0);
    void select(PipvelDeviceSchedule& schedule, const QList<int>& ids, bool withFirstPart = false);
    // The view's row of a fixture's ID followed by part numbers, and back.
    static QModelIndex rowOf(const PipvelDeviceSchedule& schedule, const QList<int>& path);
    static QList<int> pathOf(QModelIndex index);

    // Main file of the Duo type. It lies in the temporary library, so init() builds the path anew
    // for each test.
    QString m_duo;
    std::unique_ptr<QTemporaryDir> m_library;
    std::unique_ptr<ShowData> m_show;
    // Models receive a pointer to its names. As a member of the test class it outlives the
    // schedules and models, which are local to the tests.
    UniverseProtocols m_protocols;
};

void TestPipvelDeviceSchedule::initTestCase()
{
    MainWindowTest::usePrivateSettings();
}

// The library has to be on disk and its path in Preferences before the type is inserted from it.
void TestPipvelDeviceSchedule::init()
{
    m_library = std::make_unique<QTemporaryDir>();
    QVERIFY(PatchTestLibrary::write(m_library->path()));
    Preferences::instance()->setLampLibraryPath(m_library->path());
    m_show = TestLampLibrary::makeShow();
    m_duo = m_library->path() + "/device_library/b/duo/main.xml";
    QVERIFY(m_show->insertLampType("B", m_duo));
}

void TestPipvelDeviceSchedule::cleanup()
{
    // The show goes before the directory its types were read from.
    m_show.reset();
    m_library.reset();
}

// A two-part fixture, patched at address and address + 16 of Art-Net universe 0 unless 0.
LampDevice* TestPipvelDeviceSchedule::addDuo(int id, int address)
{
    // The show returns the ID it gave; anything but the wanted one counts as failure. Callers
    // check the pointer with QVERIFY.
    if (m_show->addLampDevice(m_duo, id, nullptr, false) != id)
        return nullptr;
    LampDevice* device = m_show->lampDevice(id);
    if (address) {
        // One start position for each part: address 1 gives 1 and 17, address 100 gives 100 and
        // 116. Addresses count from 1, while channelAt() counts slots from 0.
        QList<PatchPosition> starts{{0, quint16(address)}, {0, quint16(address + 16)}};
        PatchPosition running = starts.first();
        if (m_show->patchLampDevice(device, starts, running, false) != 0)
            return nullptr;
    }
    return device;
}

// Collects the rows first and applies them in one step that replaces the old selection, so the
// schedule sees one change instead of one per row. IDs the view does not show are skipped. The
// current row is left alone, which the test of current rows relies on.
void TestPipvelDeviceSchedule::select(PipvelDeviceSchedule& schedule, const QList<int>& ids,
                                      bool withFirstPart)
{
    QItemSelection selection;
    QSortFilterProxyModel* proxy = schedule.proxy();
    for (int row = 0; row < proxy->rowCount(); ++row) {
        const QModelIndex index = proxy->index(row, 0);
        if (!ids.contains(index.data().toInt()))
            continue;
        // Columns 0 to 5 make up the whole row.
        selection.select(index, proxy->index(row, 5));
        if (withFirstPart)
            selection.select(proxy->index(0, 0, index), proxy->index(0, 5, index));
    }
    schedule.view()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Row numbers here follow the order of adding, 2, 1, 3, so model row 1 is fixture 1 and row 0 is
// fixture 2.
void TestPipvelDeviceSchedule::modelTesterSilentThroughChanges()
{
    PipvelDeviceScheduleModel model(*m_show);
    model.setProtocolNames(&m_protocols.names());
    // Attached while the model is empty, so that each later insertion, change, removal and reset
    // is checked as it happens. Fatal mode aborts the run at the first broken rule.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.sort(0);
    // The second tester watches the sorted proxy, whose row mapping breaks when the model
    // announces its changes wrongly.
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);

    QVERIFY(addDuo(2, 1));
    QVERIFY(addDuo(1));
    QVERIFY(addDuo(3, 100));
    QCOMPARE(model.rowCount(), 3);
    LampDevice* one = m_show->lampDevice(1);
    // Addresses 50 and 70 lie between fixture 2 at 1 and 17 and fixture 3 at 100 and 116.
    QList<PatchPosition> starts{{0, 50}, {0, 70}};
    PatchPosition running = starts.first();
    QCOMPARE(m_show->patchLampDevice(one, starts, running, false), 0);
    QCOMPARE(model.index(1, 4).data().toString(), QStringLiteral("ArtNet 0-50 / ArtNet 0-70"));
    model.unpatchLampDevices({model.index(1, 0)});
    QCOMPARE(model.index(1, 4).data().toString(), QString());
    // Model row 0 is fixture 2, the first one added, so 1 and 3 remain.
    model.removeLampDevices({model.index(0, 0)});
    QCOMPARE(m_show->lampDeviceIds(), QList<int>({1, 3}));
    QCOMPARE(model.rowCount(), 2);
    m_show->clear();
    QCOMPARE(model.rowCount(), 0);
    // A fixture added after clear() must get a row again: the model still follows the show.
    QVERIFY(addDuo(4, 1));
    QCOMPARE(model.rowCount(), 1);
}

void TestPipvelDeviceSchedule::sortedByIdWhileModelKeepsOrder()
{
    PipvelDeviceSchedule schedule(*m_show);
    // The 10 tells numbers from text: sorted as text the view would show 1, 10, 2, 3.
    for (const int id : {3, 1, 2, 10})
        QVERIFY(addDuo(id));
    QList<int> shown;
    QList<int> modelRows;
    for (int row = 0; row < 4; ++row) {
        shown << schedule.proxy()->index(row, 0).data().toInt();
        modelRows << schedule.model()->index(row, 0).data().toInt();
    }
    QCOMPARE(shown, QList<int>({1, 2, 3, 10}));
    QCOMPARE(modelRows, QList<int>({3, 1, 2, 10}));
    QCOMPARE(schedule.view()->header()->sortIndicatorSection(), 0);
    QCOMPARE(schedule.view()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
}

void TestPipvelDeviceSchedule::columnsAndParts()
{
    PipvelDeviceSchedule schedule(*m_show);
    schedule.setProtocolNames(&m_protocols.names());
    QVERIFY(addDuo(7, 1));
    PipvelDeviceScheduleModel* model = schedule.model();
    QStringList headers;
    for (int column = 0; column < model->columnCount(); ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({"Id", "Manufacturer", "Type", "Legend", "Patched", "Lock"}));
    // The model supplies the manufacturer, and the view hides that column. Column numbers
    // therefore stay the same in model, proxy and view: "Patched" is 4 everywhere.
    QVERIFY(schedule.view()->isColumnHidden(1));
    QVERIFY(schedule.findChild<QWidget*>("PipvelDeviceScheduleWidget"));
    QVERIFY(!schedule.findChild<QPushButton*>("lockButton")->isEnabled());
    QVERIFY(!schedule.findChild<QPushButton*>("releaseButton")->isEnabled());
    QVERIFY(schedule.findChild<QPushButton*>("controlButton")->isEnabled());

    const QModelIndex top = model->index(0, 0);
    QCOMPARE(top.data().toInt(), 7);
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("B"));
    QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("Duo"));
    // Legend and Lock hold an invalid QVariant, which is stricter than comparing the text with an
    // empty string.
    QCOMPARE(model->index(0, 3).data(), QVariant());
    QCOMPARE(model->index(0, 5).data(), QVariant());
    QCOMPARE(model->rowCount(top), 2);
    // A part shows its number within the fixture, counted from 1, so row 0 shows 1.
    QCOMPARE(model->index(0, 0, top).data().toInt(), 1);
    QCOMPARE(model->index(1, 0, top).data().toInt(), 2);
    // A part lists its own address alone: the second one starts at 1 + 16 = 17. The fixture's row
    // joins the addresses of both.
    QCOMPARE(model->index(1, 4, top).data().toString(), QStringLiteral("ArtNet 0-17"));
    QCOMPARE(model->index(1, 0, top).parent(), top);
    // The edit role yields nothing, even where the display role has an ID. Sorting does not
    // suffer, since the proxy sorts by the display role unless told otherwise.
    QCOMPARE(model->index(0, 0).data(Qt::EditRole), QVariant());
}

void TestPipvelDeviceSchedule::patchTextAndUnpatch()
{
    PipvelDeviceSchedule schedule(*m_show);
    schedule.setProtocolNames(&m_protocols.names());
    QVERIFY(addDuo(1, 1));
    QVERIFY(addDuo(2));
    PipvelDeviceScheduleModel* model = schedule.model();
    QCOMPARE(model->index(0, 4).data().toString(), QStringLiteral("ArtNet 0-1 / ArtNet 0-17"));
    QCOMPARE(model->index(1, 4).data().toString(), QString());
    // Address 1 is slot 0 of the universe.
    QCOMPARE(m_show->patchUniverse(0)->channelAt(0)->rootDeviceId(), 1u);

    select(schedule, {1});
    // Created after patching and selecting, so that it counts the signals of the unpatching alone.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    schedule.unpatchDevice();
    // Both parts lose their patch, yet the fixture's "Patched" cell is reported in one signal.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model->index(0, 4));
    QCOMPARE(model->index(0, 4).data().toString(), QString());
    // Walks the whole universe, not just slots 0 and 16, so that a channel left behind at a later
    // slot of either part is found.
    for (int slot = 0; slot < LampPatchUniverse::slotCount; ++slot)
        QVERIFY(!m_show->patchUniverse(0)->channelAt(quint16(slot)));
    // The slots take a new patch.
    LampDevice* two = m_show->lampDevice(2);
    // The very addresses fixture 1 had, given to the fixture that was unpatched so far.
    QList<PatchPosition> starts{{0, 1}, {0, 17}};
    PatchPosition running = starts.first();
    QCOMPARE(m_show->patchLampDevice(two, starts, running, false), 0);
    QCOMPARE(model->index(1, 4).data().toString(), QStringLiteral("ArtNet 0-1 / ArtNet 0-17"));
}

void TestPipvelDeviceSchedule::removeTopRowWithItsPartOnce()
{
    PipvelDeviceSchedule schedule(*m_show);
    QAbstractItemModelTester tester(schedule.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QVERIFY(addDuo(1, 1));
    QVERIFY(addDuo(2, 100));
    QVERIFY(addDuo(3));
    // Selects fixture 2 together with its first part, two rows of the tree that belong to one
    // fixture.
    select(schedule, {2}, true);
    // The view's selection consists of proxy indexes and has to be mapped before the model can
    // read it. Its many cells, those of the part included, must come down to one fixture.
    QCOMPARE(
        schedule.model()
            ->selectedLampDevices(schedule.proxy()
                                      ->mapSelectionToSource(schedule.view()->selectionModel()->selection())
                                      .indexes())
            .size(),
        1);
    QSignalSpy removed(schedule.model(), &QAbstractItemModel::rowsRemoved);
    schedule.removeDevice();
    // One removal for the fixture; its selected part must not cause a second one.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(m_show->lampDeviceIds(), QList<int>({1, 3}));
    // Fixture 2 started at address 100, which is slot 99. Fixture 1 in slot 0 has to stay.
    QVERIFY(!m_show->patchUniverse(0)->channelAt(99));
    QVERIFY(m_show->patchUniverse(0)->channelAt(0));
    // Only parts selected: nothing happens.
    QItemSelection parts;
    const QModelIndex first = schedule.proxy()->index(0, 0);
    // Both part rows of fixture 1 without the fixture's own row.
    parts.select(schedule.proxy()->index(0, 0, first), schedule.proxy()->index(1, 5, first));
    schedule.view()->selectionModel()->select(parts, QItemSelectionModel::ClearAndSelect);
    schedule.removeDevice();
    QCOMPARE(m_show->lampDeviceIds(), QList<int>({1, 3}));
}

// Select all and Remove in the schedule as the window shows it (sorted, exposed) takes 10,000
// fixtures away at once, not one re-indexed show per fixture.
void TestPipvelDeviceSchedule::selectAllAndRemoveTenThousand()
{
    // Fixtures of one one-channel part, each patched: 20 universes.
    constexpr int fixtures = 10000;
    QVERIFY(PatchTestLibrary::writeType(m_library->path(), "Cell", "cell", {"Body|true|1|1"}));
    const QString cell = m_library->path() + "/device_library/b/cell/main.xml";
    QVERIFY(m_show->insertLampType("B", cell));
    // Fills universe after universe: ID 512 gets universe 0, address 512, and ID 513 gets universe
    // 1, address 1. The last, 10000, gets universe 9999 / 512 = 19 and address 1 + 271 = 272.
    for (int id = 1; id <= fixtures; ++id) {
        QCOMPARE(m_show->addLampDevice(cell, id, nullptr, false), id);
        QList<PatchPosition> starts{{quint64((id - 1) / 512), quint16(1 + (id - 1) % 512)}};
        PatchPosition running = starts.first();
        QCOMPARE(m_show->patchLampDevice(m_show->lampDevice(id), starts, running, false), 0);
    }
    PipvelDeviceSchedule schedule(*m_show);
    QList<QList<int>> highlighted;
    // Set before selectAll(), so that the last call recorded must name all fixtures.
    schedule.setHighlightDevices([&](const QList<int>& ids) { highlighted << ids; });
    schedule.resize(600, 400);
    schedule.show();
    // The cost of a visible view belongs to the measurement, so the window has to be on screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&schedule));
    QCOMPARE(schedule.proxy()->rowCount(), fixtures);
    schedule.view()->selectAll();
    QCOMPARE(highlighted.last().size(), fixtures);

    // Processor time of this thread, which the machine's other work does not add to.
    const qint64 start = ProcessFigures::threadCpuNs();
    schedule.removeDevice();
    // Work that the removal posted to the event loop is carried out inside the measured time.
    QCoreApplication::processEvents();
    // Nanoseconds to whole milliseconds, rounded down: 1,999,999 ns counts as 1 ms.
    const qint64 ms = (ProcessFigures::threadCpuNs() - start) / 1000000;
    qInfo("%d fixtures removed in %lld ms of processor time", fixtures, ms);
    // The limit is one second of processor time, multiplied by a factor for sanitizer builds.
    QVERIFY2(ms < 1000 * ProcessFigures::sanitizerSlowdown, qPrintable(QString::number(ms)));
    QCOMPARE(schedule.proxy()->rowCount(), 0);
    QVERIFY(m_show->lampDeviceIds().isEmpty());
    QCOMPARE(m_show->showParts(), 0);
    // Slot 0 of universe 19 belonged to fixture 19 * 512 + 1 = 9729.
    QVERIFY(!m_show->patchUniverse(19)->channelAt(0));
    // The show goes on: a fixture added afterwards gets its row.
    QVERIFY(addDuo(5));
    QCOMPARE(schedule.proxy()->rowCount(), 1);
    QCOMPARE(schedule.proxy()->index(0, 0).data().toInt(), 5);
}

// The rows differ in how the selection falls apart: 5,000 single rows, 6,000 neighbours in the
// view that lie scattered in the model, and 3,333 single rows selected one after the other.
void TestPipvelDeviceSchedule::removeScatteredSelectionOfTenThousand_data()
{
    QTest::addColumn<QString>("selection");
    QTest::newRow("every other row") << "every other";
    // Fixtures added out of ID order: a range of the sorted view is rows all over the show.
    QTest::newRow("a range of the sorted view") << "sorted range";
    // One row at a time added to the selection, as Ctrl+click does.
    QTest::newRow("ctrl-clicked rows") << "ctrl-clicks";
}

// A selection of many runs of rows is removed in about the time of one run: the view's selection
// is not handled again for every run, and the show knows each remaining fixture's row afterwards.
void TestPipvelDeviceSchedule::removeScatteredSelectionOfTenThousand()
{
    QFETCH(QString, selection);
    constexpr int fixtures = 10000;
    QVERIFY(PatchTestLibrary::writeType(m_library->path(), "Cell", "cell", {"Body|true|1|1"}));
    const QString cell = m_library->path() + "/device_library/b/cell/main.xml";
    QVERIFY(m_show->insertLampType("B", cell));
    // In the "sorted range" case n = 0, 1, 2 give the IDs 1, 7920 and 5839; in the other cases the
    // IDs simply count up, and model and view have the same order.
    for (int n = 0; n < fixtures; ++n) {
        // 7919 is prime to 10,000: every ID once, in scattered order.
        const int id = selection == "sorted range" ? 1 + int((qint64(n) * 7919) % fixtures) : n + 1;
        QCOMPARE(m_show->addLampDevice(cell, id, nullptr, false), id);
        QList<PatchPosition> starts{{quint64((id - 1) / 512), quint16(1 + (id - 1) % 512)}};
        PatchPosition running = starts.first();
        QCOMPARE(m_show->patchLampDevice(m_show->lampDevice(id), starts, running, false), 0);
    }
    PipvelDeviceSchedule schedule(*m_show);
    schedule.setProtocolNames(&m_protocols.names());
    schedule.resize(600, 400);
    schedule.show();
    QVERIFY(QTest::qWaitForWindowExposed(&schedule));
    QSortFilterProxyModel* proxy = schedule.proxy();
    QItemSelectionModel* selected = schedule.view()->selectionModel();
    // The view is sorted by ID: view row r shows fixture r + 1.
    QSet<int> removed;
    if (selection == "every other") {
        QItemSelection rows;
        for (int row = 0; row < fixtures; row += 2) {
            // View rows 0, 2, 4 and so on are fixtures 1, 3, 5: the odd IDs go. They are collected
            // and selected in one step.
            rows.select(proxy->index(row, 0), proxy->index(row, 5));
            removed << row + 1;
        }
        selected->select(rows, QItemSelectionModel::ClearAndSelect);
    } else if (selection == "sorted range") {
        // View rows 2000 to 7999 are fixtures 2001 to 8000, a single range for the proxy that
        // breaks into many runs once mapped to the model.
        selected->select(QItemSelection(proxy->index(2000, 0), proxy->index(7999, 5)),
                         QItemSelectionModel::ClearAndSelect);
        for (int id = 2001; id <= 8000; ++id)
            removed << id;
    } else {
        // Starts at row 1, so fixtures 2, 5, 8 up to 9998 go and two stay between each pair.
        for (int row = 1; row < fixtures; row += 3) {
            // The Rows flag widens the single index to its whole row. Each call changes the
            // selection by itself, which is the point of this case.
            selected->select(proxy->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            removed << row + 1;
        }
    }
    // Makes sure before the removal that the selection stands for as many fixtures as removed
    // lists; the checks afterwards compare against that set.
    QCOMPARE(schedule.model()
                 ->selectedLampDevices(proxy->mapSelectionToSource(selected->selection()).indexes())
                 .size(),
             removed.size());
    // Followed from here on only: the universe views' highlight of a selection built row by row is
    // not what is measured.
    QList<QList<int>> highlighted;
    schedule.setHighlightDevices([&](const QList<int>& ids) { highlighted << ids; });

    const qint64 start = ProcessFigures::threadCpuNs();
    schedule.removeDevice();
    QCoreApplication::processEvents();
    const qint64 ms = (ProcessFigures::threadCpuNs() - start) / 1000000;
    qInfo("%d of %d fixtures removed in %lld ms of processor time", int(removed.size()), fixtures, ms);
    QVERIFY2(ms < 1000 * ProcessFigures::sanitizerSlowdown, qPrintable(QString::number(ms)));

    // What stays is what was not selected, in the order it was added, each with its patch; the
    // slots of the removed fixtures are free.
    QCOMPARE(proxy->rowCount(), fixtures - removed.size());
    // A copy taken after the removal. It keeps its size when a fixture is added at the end of the
    // test.
    const QList<int> ids = m_show->lampDeviceIds();
    QCOMPARE(ids.size(), fixtures - removed.size());
    // Needs at least one call during the removal, and the last one must say that nothing is
    // selected any more.
    QCOMPARE(highlighted.last(), QList<int>());
    // Checks both halves by slot: a removed ID has neither channel nor fixture, and a remaining
    // one still owns its slot. ID 513 is looked up in universe 1, slot 0, without the 1 that
    // patching adds for the address.
    for (int id = 1; id <= fixtures; ++id) {
        const LampPatchChannel* slot =
            m_show->patchUniverse(quint64((id - 1) / 512))->channelAt(quint16((id - 1) % 512));
        if (removed.contains(id))
            QVERIFY2(!slot && !m_show->lampDevice(id), qPrintable(QString::number(id)));
        else
            QVERIFY2(slot && slot->rootDeviceId() == quint32(id), qPrintable(QString::number(id)));
    }
    // Each remaining fixture's row is where it stands now: a change to it shows in its own row.
    for (int row = 0; row < ids.size(); ++row)
        QCOMPARE(m_show->lampDeviceRow(m_show->lampDevice(ids.at(row))), row);
    const int last = ids.last();
    // The fixture in the model's last row is the one whose row number has moved furthest, so a
    // stale number would show up here.
    select(schedule, {last});
    QSignalSpy changed(schedule.model(), &QAbstractItemModel::dataChanged);
    schedule.unpatchDevice();
    QCOMPARE(changed.count(), 1);
    // The signal must name the row where the fixture stands now, ids.size() - 1, not the one it
    // had before the removal.
    QCOMPARE(changed.at(0).at(0).toModelIndex(), schedule.model()->index(ids.size() - 1, 4));
    QCOMPARE(schedule.model()->index(ids.size() - 1, 0).data().toInt(), last);
    QCOMPARE(schedule.model()->index(ids.size() - 1, 4).data().toString(), QString());
    // A fixture added afterwards takes the next row.
    QVERIFY(addDuo(fixtures + 1));
    // Rows count from 0, so the new fixture's row equals the number of fixtures there were before
    // it.
    QCOMPARE(m_show->lampDeviceRow(m_show->lampDevice(fixtures + 1)), ids.size());
    QCOMPARE(proxy->rowCount(), ids.size() + 1);
}

// Goes down one level for each key, searching among the children of the row found last: {20, 2, 1}
// is fixture 20, its part 2 and the first part inside that. An empty path, or a last key that no
// row has, gives an invalid index.
QModelIndex TestPipvelDeviceSchedule::rowOf(const PipvelDeviceSchedule& schedule, const QList<int>& path)
{
    QModelIndex index;
    for (const int key : path) {
        const QModelIndex parent = index;
        index = QModelIndex();
        // Stops at the first match, because the loop also ends once index is valid.
        for (int row = 0; row < schedule.proxy()->rowCount(parent) && !index.isValid(); ++row) {
            if (schedule.proxy()->index(row, 0, parent).data().toInt() == key)
                index = schedule.proxy()->index(row, 0, parent);
        }
    }
    return index;
}

// Climbs from the index to the top and puts each number in front, so the fixture's ID comes first.
// An invalid index gives an empty list, which lets tests compare "no row" as well.
QList<int> TestPipvelDeviceSchedule::pathOf(QModelIndex index)
{
    QList<int> path;
    // The number stands in column 0, whichever column the index itself is in.
    for (; index.isValid(); index = index.parent())
        path.prepend(index.sibling(index.row(), 0).data().toInt());
    return path;
}

void TestPipvelDeviceSchedule::removalKeepsExpandedAndCurrentRows_data()
{
    QTest::addColumn<QList<int>>("removed");
    QTest::addColumn<QList<int>>("current");
    QTest::addColumn<QList<int>>("expectedCurrent");
    // The fixture shown at the top of the view afterwards; 0: not looked at (a run removed above
    // the top moves the rows below up, as the view always did).
    QTest::addColumn<int>("expectedTop");

    // The odd IDs 1 to 59: thirty runs of one row each. The tests scroll fixture 41 to the top of
    // the view; it is among them, so 42, the next one left, is expected there afterwards.
    QList<int> everyOther;
    for (int id = 1; id <= 60; id += 2)
        everyOther << id;
    // One run goes row by row: the current row moves to the row above when it goes.
    QTest::newRow("one run, current kept") << QList<int>{5, 6, 7, 8} << QList<int>{12} << QList<int>{12} << 0;
    // The rows 5 to 8 go and 6 was current, so the nearest row above the run, 4, takes over.
    QTest::newRow("one run, current removed")
        << QList<int>{5, 6, 7, 8} << QList<int>{6} << QList<int>{4} << 0;
    // Thirty runs go in one reset of the model.
    QTest::newRow("many runs, current kept") << everyOther << QList<int>{20} << QList<int>{20} << 42;
    // Fixture 21 goes, and its upper neighbour 20 stays and becomes current.
    QTest::newRow("many runs, current removed") << everyOther << QList<int>{21} << QList<int>{20} << 42;
    // Nothing is left above fixture 1, so the choice falls on the next row below, 2.
    QTest::newRow("many runs, current at the top removed")
        << everyOther << QList<int>{1} << QList<int>{2} << 42;
    // Fixture 20 stays, so a current row two levels below it has to be found again after the
    // reset.
    QTest::newRow("many runs, current on a nested part")
        << everyOther << QList<int>{20, 2, 1} << QList<int>{20, 2, 1} << 42;
    // The whole fixture 3 goes with its part. The current row moves to the neighbouring fixture 2,
    // not to one of its parts.
    QTest::newRow("many runs, current on a part of a removed fixture")
        << everyOther << QList<int>{3, 1} << QList<int>{2} << 42;
}

// Removing rows leaves the rest of the view as it was: the fixtures left that were expanded (and
// their expanded parts) stay so, the current row stays where it was or moves to a neighbour, and a
// removal of many runs of rows does not throw the view back to its top.
void TestPipvelDeviceSchedule::removalKeepsExpandedAndCurrentRows()
{
    QFETCH(QList<int>, removed);
    QFETCH(QList<int>, current);
    QFETCH(QList<int>, expectedCurrent);
    QFETCH(int, expectedTop);
    for (int id = 1; id <= 60; ++id)
        QVERIFY(addDuo(id));
    // Fixture 20's second part holds two parts of its own.
    LampDevice* second = m_show->lampDevice(20)->subDevices().at(2).get();
    // Added before the schedule is built, so that its model meets the nested parts from the start.
    second->addSubDevice(1, std::make_unique<LampDevice>(m_show.get(), second->type(), second, false));
    second->addSubDevice(2, std::make_unique<LampDevice>(m_show.get(), second->type(), second, false));
    PipvelDeviceSchedule schedule(*m_show);
    // Far too low for 60 fixtures, so the view can be scrolled.
    schedule.resize(600, 300);
    schedule.show();
    QVERIFY(QTest::qWaitForWindowExposed(&schedule));
    QTreeView* view = schedule.view();
    // Fixtures 3, 11 and 41 are odd and go in the cases with many runs, the others stay in all
    // cases. {20} comes before {20, 2}, so a part is expanded after its fixture.
    const QList<QList<int>> expanded{{2}, {3}, {10}, {11}, {20}, {20, 2}, {30}, {41}};
    for (const QList<int>& path : expanded) {
        QVERIFY(rowOf(schedule, path).isValid());
        view->expand(rowOf(schedule, path));
    }
    // NoUpdate moves the current row without selecting it; otherwise it would be mixed up with the
    // rows to remove.
    view->selectionModel()->setCurrentIndex(rowOf(schedule, current), QItemSelectionModel::NoUpdate);
    // Scrolled after expanding, since the rows that open up would push fixture 41 away from the
    // top.
    view->scrollTo(rowOf(schedule, {41}), QAbstractItemView::PositionAtTop);
    // Confirms the starting point; without it the later check for 42 would prove little.
    QCOMPARE(pathOf(view->indexAt(QPoint(0, 0))), QList<int>{41});
    select(schedule, removed);

    schedule.removeDevice();

    QCOMPARE(schedule.proxy()->rowCount(), 60 - removed.size());
    for (int id = 1; id <= 60; ++id) {
        if (removed.contains(id))
            continue;
        const QModelIndex row = rowOf(schedule, {id});
        QVERIFY(row.isValid());
        // Works both ways: expanded fixtures stay open, and collapsed ones stay closed. With 3
        // gone, for instance, 4 must not take over its expanded state.
        QCOMPARE(view->isExpanded(row), expanded.contains(QList<int>{id}));
    }
    if (!removed.contains(20))
        QVERIFY(view->isExpanded(rowOf(schedule, {20, 2})));
    QCOMPARE(pathOf(view->currentIndex()), expectedCurrent);
    // A 0 in the data table switches this check off.
    if (expectedTop != 0)
        QCOMPARE(pathOf(view->indexAt(QPoint(0, 0))), QList<int>{expectedTop});
}

void TestPipvelDeviceSchedule::highlightFollowsSelection()
{
    PipvelDeviceSchedule schedule(*m_show);
    QList<QList<int>> highlighted;
    schedule.setHighlightDevices([&](const QList<int>& ids) { highlighted << ids; });
    for (const int id : {5, 2, 1})
        QVERIFY(addDuo(id));
    select(schedule, {1, 5});
    QVERIFY(!highlighted.isEmpty());
    QList<int> last = highlighted.last();
    // The order in which the IDs are reported is left open, so they are sorted before comparing.
    std::sort(last.begin(), last.end());
    QCOMPARE(last, QList<int>({1, 5}));
    schedule.view()->selectionModel()->clearSelection();
    // Clearing must be reported too, as an empty list, or the old highlight would remain.
    QCOMPARE(highlighted.last(), QList<int>());
}

// The second part is used on purpose: its row is 1, so a model that gave 0, or the row of the
// fixture, as the parent's row would be caught.
void TestPipvelDeviceSchedule::nestedPartReportsParentRow()
{
    PipvelDeviceScheduleModel model(*m_show);
    LampDevice* device = addDuo(1);
    QVERIFY(device);
    LampDevice* second = device->subDevices().at(2).get();
    second->addSubDevice(1, std::make_unique<LampDevice>(m_show.get(), second->type(), second, false));
    second->addSubDevice(2, std::make_unique<LampDevice>(m_show.get(), second->type(), second, false));
    // Attached once the nested parts exist, so that its first pass already walks all three levels.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QModelIndex top = model.index(0, 0);
    const QModelIndex part = model.index(1, 0, top);
    QCOMPARE(model.rowCount(part), 2);
    const QModelIndex nested = model.index(1, 0, part);
    QCOMPARE(nested.data().toInt(), 2);
    QCOMPARE(nested.parent(), part);
    QCOMPARE(nested.parent().row(), 1);
    QCOMPARE(part.parent(), top);
}

void TestPipvelDeviceSchedule::controlOpensOneFloatingPanel()
{
    QMainWindow window;
    auto* dock = new DockWindow("Patch", &window, Qt::WindowFlags(), true, true);
    auto* schedule = new PipvelDeviceSchedule(*m_show);
    // Counts the calls of the setup function, which has to run once for the one panel, not once
    // per selected fixture.
    int setups = 0;
    schedule->setControlPanelSetup([&](LampDeviceControlWidget*) { ++setups; });
    dock->setContentWidget(schedule);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    window.show();
    QVERIFY(addDuo(1, 1));
    QVERIFY(addDuo(2, 100));
    select(*schedule, {1, 2});
    QTest::mouseClick(schedule->findChild<QPushButton*>("controlButton"), Qt::LeftButton);

    // The panel is looked for below the main window by object name, so it must be a child of the
    // window.
    const QList<DockWindow*> panels = window.findChildren<DockWindow*>("controlpanel");
    QCOMPARE(panels.size(), 1);
    // A QPointer turns null when the dock is deleted, which the end of the test waits for.
    QPointer<DockWindow> panelDock = panels.first();
    QCOMPARE(panelDock->windowTitle(), QStringLiteral("Control"));
    QVERIFY(panelDock->isFloating());
    QVERIFY(panelDock->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(setups, 1);
    auto* panel = qobject_cast<LampDeviceControlWidget*>(panelDock->contentWidget());
    QVERIFY(panel);
    // Both fixtures' eight dimmer channels share one strip.
    QCOMPARE(panel->sliders().size(), 1);
    // Two fixtures with eight channels each make 16 channels on the one strip.
    QCOMPARE(panel->sliders().begin().value()->channels().size(), 16);
    panelDock->close();
    // Delete-on-close takes effect through the event loop, so the check is repeated while events
    // are processed.
    QTRY_VERIFY(panelDock.isNull());
}

// The corner forces the panel to move in both directions, the right edge forces it to the left,
// and the top left leaves room to open exactly at the pointer.
void TestPipvelDeviceSchedule::controlPanelOpensInsideTheScreen_data()
{
    QTest::addColumn<QString>("pointer");
    QTest::newRow("bottom right corner") << "bottom right";
    QTest::newRow("right edge") << "right";
    QTest::newRow("top left") << "top left";
}

// Opened from the pointer at the screen's corner, the panel's whole frame (title bar included) lies
// inside the screen's free area, as near the pointer as it fits. No node carries its fixtures:
// Lock and Release are off.
void TestPipvelDeviceSchedule::controlPanelOpensInsideTheScreen()
{
    QFETCH(QString, pointer);
    QMainWindow window;
    auto* dock = new DockWindow("Patch", &window, Qt::WindowFlags(), true, true);
    auto* schedule = new PipvelDeviceSchedule(*m_show);
    dock->setContentWidget(schedule);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(addDuo(1, 1));
    select(*schedule, {1});

    // The available geometry leaves out what the desktop reserves, such as a task bar.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // bottomRight() is the last point inside the area. The other two points lie a little inside
    // it, 10 from the right edge, or 10 and 20 from the top left corner.
    const QPoint at = pointer == "bottom right" ? area.bottomRight()
                      : pointer == "right"      ? QPoint(area.right() - 10, area.center().y())
                                                : area.topLeft() + QPoint(10, 20);
    // The pointer is placed first, because the panel opens where it stands when the button is
    // clicked.
    QCursor::setPos(at);
    QTest::mouseClick(schedule->findChild<QPushButton*>("controlButton"), Qt::LeftButton);
    const QList<DockWindow*> panels = window.findChildren<DockWindow*>("controlpanel");
    QCOMPARE(panels.size(), 1);
    DockWindow* panelDock = panels.first();
    // The wait for exposure needs a native window, so visibility and window handle are awaited
    // first.
    QTRY_VERIFY(panelDock->isVisible() && panelDock->windowHandle());
    QVERIFY(QTest::qWaitForWindowExposed(panelDock));
    const QRect frame = panelDock->frameGeometry();
    const QString where = QStringLiteral("frame %1,%2 %3x%4 in %5x%6")
                              .arg(frame.x())
                              .arg(frame.y())
                              .arg(frame.width())
                              .arg(frame.height())
                              .arg(area.width())
                              .arg(area.height());
    QVERIFY2(area.contains(frame), qPrintable(where));
    // Being inside the area is not enough: a panel squashed to fit would pass that check, so it
    // must keep its minimum size as well.
    QVERIFY2(frame.width() >= panelDock->minimumSizeHint().width() &&
                 frame.height() >= panelDock->minimumSizeHint().height(),
             qPrintable(where));
    // As near the pointer as it fits: its corner at the pointer, or against the screen's edge.
    QVERIFY2(frame.left() == at.x() || frame.right() == area.right(), qPrintable(where));
    // Checked separately from the horizontal position, since the panel may have to give way in one
    // direction alone. With the pointer in the bottom corner, the lower edges have to meet.
    QVERIFY2(frame.top() == at.y() || frame.bottom() == area.bottom(), qPrintable(where));
    // Here there is room to the right and below, so no shift is allowed and the frame's corner
    // must be the pointer's position.
    if (pointer == "top left")
        QCOMPARE(frame.topLeft(), at);
    auto* panel = qobject_cast<LampDeviceControlWidget*>(panelDock->contentWidget());
    QVERIFY(panel);
    QVERIFY(panel->findChild<QLabel*>("idleLabel")->isVisible());
    QVERIFY(!panel->findChild<QPushButton*>("lockButton")->isEnabled());
    QVERIFY(!panel->findChild<QPushButton*>("releaseButton")->isEnabled());
    QVERIFY(panel->findChild<QPushButton*>("closeButton")->isEnabled());
    // Saves a picture of the whole screen if the environment variable names a directory, and for
    // one data row, so the others do not overwrite it.
    if (pointer == "bottom right" && !qEnvironmentVariableIsEmpty("ORVINET_SCREENSHOT_DIR"))
        QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("ORVINET_SCREENSHOT_DIR") +
                                                             "/lamp_panel_from_bottom_right.png");
    panelDock->close();
}

// Widgets, pointer and screen need a full QApplication, unlike the mapper's test.
QTEST_MAIN(TestPipvelDeviceSchedule)
#include "tst_pipveldeviceschedule.moc"
