/*
 * Checks the order ArtNetLogProxy gives the log by holding it against RowStableSortProxy on the
 * same model. sourceRows() turns an order into a list of source rows, so that two proxies can be
 * compared even where entries have equal keys. Helpers add entries under a pinned clock, either
 * full of ties or numbered. Up to GatherFrom entries show at once and later ones in delayed
 * batches, so tests past that size wait before comparing. The last test drives the real widget
 * through clicks on its header.
 */
#include "ArtNetLogModel.h"
#include "ArtNetLogProxy.h"
#include "ArtNetLogWidget.h"
#include "LogSoundPlayer.h"
#include "RowStableSortProxy.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSettings>
#include <QTreeView>
#include <QtTest>

namespace {
class SilentPlayer : public LogSoundPlayer
{
public:
    void setSound(int, const QString&) override {}
    void play(int) override {}
};

QDateTime pinnedTime;
const QDateTime start(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);

// The lambda reads the global pinnedTime whenever the model asks, so the helpers only assign a new
// time before each entry.
void pinClock(ArtNetLogModel& model)
{
    model.setClock([] { return pinnedTime; });
}

// A log with a pinned clock, sorted through the proxy under test.
struct SortedLog
{
    // Sorts while the log is still empty, so the proxy has to place each later entry by itself
    // instead of sorting a filled log once.
    SortedLog(int column, Qt::SortOrder order)
    {
        pinClock(model);
        proxy.setSourceModel(&model);
        proxy.sort(column, order);
    }
    ArtNetLogModel model;
    ArtNetLogProxy proxy;
};

// Entry i of a log full of equal keys: three entries share each second, every seventh steps back a
// minute, and the texts repeat (upper and lower case, empty) so that every column has ties.
void addEntries(ArtNetLogModel& model, int from, int count)
{
    static const QStringList messages{"node b", "Node B", "node a", "", "node a", "nöde"};
    static const QStringList kinds{"Universe 1", "Device", "universe 1"};
    for (int i = from; i < from + count; ++i) {
        // Entry 6 is at 12:00:02 and entry 7 at 2 - 60 = -58 seconds, that is 11:59:02, so arrival
        // order and time order differ.
        pinnedTime = start.addSecs(i / 3 - (i % 7 == 0 ? 60 : 0));
        model.processLogMessage(messages.at(i % messages.size()), QStringLiteral("10.0.0.%1").arg(i % 4),
                                MessageType(i % 4), kinds.at(i % kinds.size()));
    }
}

// Entries with distinct, rising times whose message is their number.
void addNumberedEntries(ArtNetLogModel& model, int from, int count)
{
    for (int i = from; i < from + count; ++i) {
        // One millisecond apart, so up to a thousand neighbours share the second shown in the time
        // column while their QDateTimes still differ.
        pinnedTime = start.addMSecs(i);
        model.processLogMessage(QString::number(i), "s", MessageType(i % 4),
                                QStringLiteral("kind %1").arg(i % 3));
    }
}

// Lists the source row behind each proxy row from top to bottom, for example 2, 1, 0 for three
// rows newest first. Unlike a comparison of texts, this notices two equal-looking entries that
// have changed places.
QVector<int> sourceRows(const QAbstractProxyModel& proxy)
{
    QVector<int> rows;
    rows.reserve(proxy.rowCount());
    for (int row = 0; row < proxy.rowCount(); ++row)
        rows << proxy.mapToSource(proxy.index(row, 0)).row();
    return rows;
}

// The order the log showed through the general sort proxy.
struct Reference
{
    RowStableSortProxy proxy;
    Reference(ArtNetLogModel* model, int column, Qt::SortOrder order)
    {
        proxy.setSourceModel(model);
        proxy.setSortRole(ArtNetLogModel::SortRole);
        proxy.sort(column, order);
    }
};

// Column -1 asks Qt's sort proxies for source order; both directions are listed so that the two
// proxies must agree there as well.
const QVector<QPair<int, Qt::SortOrder>> allSorts{
    {-1, Qt::AscendingOrder}, {-1, Qt::DescendingOrder}, {0, Qt::AscendingOrder}, {0, Qt::DescendingOrder},
    {1, Qt::AscendingOrder},  {1, Qt::DescendingOrder},  {2, Qt::AscendingOrder}, {2, Qt::DescendingOrder},
    {3, Qt::AscendingOrder},  {3, Qt::DescendingOrder}};
} // namespace

class TestArtNetLogProxy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void orderIsTheStableSortProxyOrder_data();
    void orderIsTheStableSortProxyOrder();
    void showsWhatTheStableSortProxyShows();
    void newBatchIsOneRangeInsertion_data();
    void newBatchIsOneRangeInsertion();
    void trimmingAndClearingKeepTheOrder_data();
    void trimmingAndClearingKeepTheOrder();
    void headerClickSortsTheLogView();
};

void TestArtNetLogProxy::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    // The application name differs from that of tst_artnetlog, so the two programs don't clear
    // each other's settings when run side by side.
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_artnetlogproxy"));
}

void TestArtNetLogProxy::init()
{
    QSettings().clear();
}

void TestArtNetLogProxy::orderIsTheStableSortProxyOrder_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    for (const auto& sort : allSorts)
        QTest::addRow("column %d %s", sort.first,
                      sort.second == Qt::AscendingOrder ? "ascending" : "descending")
            << sort.first << sort.second;
}

void TestArtNetLogProxy::orderIsTheStableSortProxyOrder()
{
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    SortedLog log(column, order);
    ArtNetLogModel& model = log.model;
    ArtNetLogProxy& proxy = log.proxy;
    // Attached to the same empty model, so both proxies follow the same signals and can be
    // compared after each step.
    Reference reference(&model, column, order);

    // A short log shows entries one at a time, a long one in batches.
    addEntries(model, 0, 50);
    QCOMPARE(sourceRows(proxy), sourceRows(reference.proxy));
    // Fills the log to exactly GatherFrom rows. Up to there entries show at once, so the lists are
    // compared without waiting.
    addEntries(model, 50, ArtNetLogModel::GatherFrom - 50);
    QCOMPARE(sourceRows(proxy), sourceRows(reference.proxy));
    // The tester walks every row at every signal; rows shown one at a time it checks in a small log.
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    int count = ArtNetLogModel::GatherFrom + 40;
    addEntries(model, ArtNetLogModel::GatherFrom, 40);
    QTRY_COMPARE(proxy.rowCount(), count);
    QCOMPARE(sourceRows(proxy), sourceRows(reference.proxy));

    // Sorted again by another column, the rows and their persistent indexes follow.
    for (const auto& sort : allSorts) {
        QVector<QPersistentModelIndex> held;
        QVector<int> heldSource;
        // Every 97th row is a sample. The source row is remembered because sorting changes where
        // an entry is shown, not where the model keeps it.
        for (int row = 0; row < proxy.rowCount(); row += 97) {
            held << QPersistentModelIndex(proxy.index(row, 2));
            heldSource << proxy.mapToSource(held.last()).row();
        }
        proxy.sort(sort.first, sort.second);
        reference.proxy.sort(sort.first, sort.second);
        QCOMPARE(sourceRows(proxy), sourceRows(reference.proxy));
        // Each held index may now be at another proxy row, but must still point at the same entry
        // and column.
        for (int i = 0; i < held.size(); ++i) {
            QCOMPARE(held.at(i).column(), 2);
            QCOMPARE(proxy.mapToSource(held.at(i)).row(), heldSource.at(i));
        }
        // And new entries land where the general proxy puts them.
        addEntries(model, count, 7);
        // Carried over to the next sort: the log grows by 7 for each of the ten sorts, 70 rows in
        // one run.
        count += 7;
        QTRY_COMPARE(proxy.rowCount(), count);
        QCOMPARE(sourceRows(proxy), sourceRows(reference.proxy));
    }
}

void TestArtNetLogProxy::showsWhatTheStableSortProxyShows()
{
    SortedLog log(0, Qt::DescendingOrder);
    ArtNetLogModel& model = log.model;
    ArtNetLogProxy& proxy = log.proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Reference reference(&model, 0, Qt::DescendingOrder);
    const auto compareHeaders = [&] {
        // Sections -1, 4 and 5 lie outside the four columns, so the answers for invalid sections
        // are compared too.
        for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical})
            for (int section = -1; section <= 5; ++section)
                QCOMPARE(proxy.headerData(section, orientation),
                         reference.proxy.headerData(section, orientation));
    };
    compareHeaders(); // the column titles show in an empty log too
    QCOMPARE(proxy.flags(QModelIndex()), reference.proxy.flags(QModelIndex()));
    addEntries(model, 0, 8);
    compareHeaders();
    QCOMPARE(proxy.columnCount(), 4);
    QVERIFY(proxy.hasChildren());
    QVERIFY(!proxy.hasChildren(proxy.index(0, 0)));
    QVERIFY(!proxy.index(8, 0).isValid());
    QVERIFY(!proxy.index(0, 4).isValid());
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 4; ++column) {
            const QModelIndex shown = proxy.index(row, column);
            const QModelIndex expected = reference.proxy.index(row, column);
            for (int role : {int(Qt::DisplayRole), int(ArtNetLogModel::SortRole), int(Qt::ForegroundRole)})
                QCOMPARE(shown.data(role), expected.data(role));
            QCOMPARE(shown.flags(), expected.flags());
            QCOMPARE(proxy.mapFromSource(proxy.mapToSource(shown)), shown);
        }
    }
}

void TestArtNetLogProxy::newBatchIsOneRangeInsertion_data()
{
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<int>("firstRow");
    QTest::newRow("newest first: at the top") << Qt::DescendingOrder << 0;
    // The old rows occupy 0 to GatherFrom - 1, so the batch starts at GatherFrom. int() matches
    // the column's declared type, which QtTest insists on.
    QTest::newRow("oldest first: at the bottom") << Qt::AscendingOrder << int(ArtNetLogModel::GatherFrom);
}

void TestArtNetLogProxy::newBatchIsOneRangeInsertion()
{
    QFETCH(Qt::SortOrder, order);
    QFETCH(int, firstRow);
    SortedLog log(0, order);
    ArtNetLogModel& model = log.model;
    ArtNetLogProxy& proxy = log.proxy;
    addNumberedEntries(model, 0, ArtNetLogModel::GatherFrom);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Entry 0, held through the insertion: descending it starts in the last row and is pushed down
    // by the batch, ascending it stays at row 0.
    const QPersistentModelIndex oldest = proxy.mapFromSource(model.index(0, 1));
    QSignalSpy inserted(&proxy, &QAbstractItemModel::rowsInserted);

    const int batch = 5;
    addNumberedEntries(model, ArtNetLogModel::GatherFrom, batch);
    QTRY_COMPARE(proxy.rowCount(), ArtNetLogModel::GatherFrom + batch);
    // Created after the log was filled, the spy sees the batch alone: five entries, one signal.
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), firstRow);
    QCOMPARE(inserted.first().at(2).toInt(), firstRow + batch - 1);
    for (int i = 0; i < batch; ++i) {
        // Descending, i = 0 gives GatherFrom + 4, the newest, and i = 4 gives GatherFrom;
        // ascending, the numbers simply rise with i.
        const int number = ArtNetLogModel::GatherFrom + (order == Qt::DescendingOrder ? batch - 1 - i : i);
        QCOMPARE(proxy.index(firstRow + i, 1).data().toString(), QString::number(number));
    }
    QCOMPARE(oldest.data().toString(), QStringLiteral("0"));
    QCOMPARE(oldest.row(), order == Qt::DescendingOrder ? proxy.rowCount() - 1 : 0);
}

void TestArtNetLogProxy::trimmingAndClearingKeepTheOrder_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::newRow("newest first") << 0 << Qt::DescendingOrder;
    QTest::newRow("oldest first") << 0 << Qt::AscendingOrder;
    // The oldest entries are spread over the three kinds: three ranges go.
    QTest::newRow("by kind, descending") << 3 << Qt::DescendingOrder;
}

void TestArtNetLogProxy::trimmingAndClearingKeepTheOrder()
{
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    SortedLog log(column, order);
    ArtNetLogModel& model = log.model;
    ArtNetLogProxy& proxy = log.proxy;
    addNumberedEntries(model, 0, ArtNetLogModel::MaxEntries);
    QTRY_COMPARE(proxy.rowCount(), ArtNetLogModel::MaxEntries);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy removed(&proxy, &QAbstractItemModel::rowsRemoved);

    // Past the limit the oldest entries go; the following ones come as one batch.
    const int total = ArtNetLogModel::MaxEntries + 10;
    addNumberedEntries(model, ArtNetLogModel::MaxEntries, total - ArtNetLogModel::MaxEntries);
    // Waits for the newest entry instead of a row count, because trimming lowers the count while
    // new entries raise it.
    QTRY_COMPARE(model.index(model.rowCount() - 1, 1).data().toString(), QString::number(total - 1));
    QVERIFY(!removed.isEmpty());
    QCOMPARE(proxy.rowCount(), model.rowCount());
    // The same as sorting what is left from scratch.
    Reference reference(&model, column, order);
    QCOMPARE(sourceRows(proxy), sourceRows(reference.proxy));
    for (int row = 0; row < model.rowCount(); row += 1009)
        QCOMPARE(proxy.mapFromSource(model.index(row, 1)).data(), model.index(row, 1).data());

    model.clear();
    QCOMPARE(proxy.rowCount(), 0);
    // clear() made the log short again, so these three show at once and need no wait.
    addNumberedEntries(model, 0, 3);
    QCOMPARE(proxy.rowCount(), 3);
    QCOMPARE(sourceRows(proxy), sourceRows(reference.proxy));
}

void TestArtNetLogProxy::headerClickSortsTheLogView()
{
    ArtNetLogWidget widget;
    widget.resize(600, 300);
    widget.show();
    // The click below needs a header that has been laid out, which happens when the window is
    // shown.
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    ArtNetLogModel* model = widget.model();
    model->setSoundPlayer(std::make_unique<SilentPlayer>());
    pinClock(*model);
    addNumberedEntries(*model, 0, 12);
    QTreeView* view = widget.treeView();
    QHeaderView* header = view->header();
    QVERIFY(view->isSortingEnabled());
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QAbstractItemModel* shown = view->model();
    QCOMPARE(shown->index(0, 1).data().toString(), QStringLiteral("11"));

    // By message text "10" and "11" come before "2".
    const int section = header->logicalIndex(1);
    QCOMPARE(section, 1);
    // Aims at the centre of the section, since a press near its edge could begin a column resize.
    const QPoint middle(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    QCOMPARE(header->sortIndicatorSection(), 1);
    // Which order the first click picks is left open; the test asks only that the reference agrees
    // and that a second click reverses it.
    const Qt::SortOrder clicked = header->sortIndicatorOrder();
    Reference reference(model, 1, clicked);
    QCOMPARE(sourceRows(*qobject_cast<QAbstractProxyModel*>(shown)), sourceRows(reference.proxy));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    QVERIFY(header->sortIndicatorOrder() != clicked);
    reference.proxy.sort(1, header->sortIndicatorOrder());
    QCOMPARE(sourceRows(*qobject_cast<QAbstractProxyModel*>(shown)), sourceRows(reference.proxy));
}

// Makes a QApplication, which the widget in the last test needs.
QTEST_MAIN(TestArtNetLogProxy)
#include "tst_artnetlogproxy.moc"
