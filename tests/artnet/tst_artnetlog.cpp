/*
 * Tests the log model, the widget that shows it and QSoundLogPlayer. Tests feed entries through
 * processLogMessage() and read rows, roles or recorded signals back, from the model itself or from
 * the sorted one behind the tree view. A RecordingPlayer stands in for sound and pinnedTime for
 * the clock. The sound files come from QSettings, which is emptied before each test. In a long log
 * entries appear only after a delay, so those checks wait in the event loop.
 */
#include "ArtNetLogModel.h"
#include "ArtNetLogWidget.h"
#include "LogSoundPlayer.h"
#include "QSoundLogPlayer.h"

#include <QAbstractItemModelTester>
#include <QAudioDeviceInfo>
#include <QMenu>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QtTest>
#include <algorithm>

namespace {
// Remembers what the log asked to play.
class RecordingPlayer : public LogSoundPlayer
{
public:
    // One slot for each kind from 0 to 3. setSound() indexes this list, so other kinds must not
    // reach it, while play() only appends and can record a number that was out of range.
    QStringList files = QStringList{QString(), QString(), QString(), QString()};
    QList<int> played;
    void setSound(int kind, const QString& fileName) override { files[kind] = fileName; }
    void play(int kind) override { played << kind; }
};

// At namespace scope because the clock lambdas capture nothing; a test moves the time by assigning
// here, without another setClock().
QDateTime pinnedTime;

int debugMessagesAbout(const QString& needle, const std::function<void()>& action)
{
    // Qt takes a plain function pointer as its handler, which rules out captures, so the lambda
    // reaches its counter and search text through statics.
    static int count;
    static QString text;
    count = 0;
    text = needle;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            if (m.contains(text))
                ++count;
        });
    action();
    qInstallMessageHandler(previous);
    return count;
}
} // namespace

class TestArtNetLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void headers();
    void timeColumnFormat();
    void rowColours_data();
    void rowColours();
    void firstStartWritesEmptySoundKeys();
    void configuredSoundsReachThePlayer();
    void clearStartsAgainAtRowZero();
    void keepsTheNewestEntriesOnly();
    void entriesArrivingTogetherAreInsertedTogetherInALongLog();
    void viewSortsByTimeNotText();
    void contextMenuClears();
    void missingAudioOutputIsReportedOnce();
};

void TestArtNetLog::initTestCase()
{
    // QSettings() derives its storage place from these two names. They must be set before the
    // first init(), which clears that store; QtTest runs initTestCase() ahead of it.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_artnetlog"));
}

void TestArtNetLog::init()
{
    QSettings().clear();
}

void TestArtNetLog::headers()
{
    ArtNetLogModel model;
    QCOMPARE(model.columnCount(), 4);
    const QStringList expected{"Time", "Message", "Source", "Kind"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(model.headerData(i, Qt::Horizontal).toString(), expected.at(i));
    QVERIFY(!model.headerData(4, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
}

void TestArtNetLog::timeColumnFormat()
{
    ArtNetLogModel model;
    // Single-digit parts make missing zero padding visible: 4 March 2026, 9:05:03 has to read
    // 04/03/26 - 09:05:03, day before month.
    pinnedTime = QDateTime(QDate(2026, 3, 4), QTime(9, 5, 3));
    model.setClock([] { return pinnedTime; });
    model.processLogMessage("failed", "10.0.0.5", MessageFailed, "Universe 0x000a (10)");
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("04/03/26 - 09:05:03"));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("failed"));
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("10.0.0.5"));
    QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("Universe 0x000a (10)"));
    QCOMPARE(model.index(0, 0).data(ArtNetLogModel::SortRole).toDateTime(), pinnedTime);
    QVERIFY(!model.index(1, 0).data().isValid());
}

void TestArtNetLog::rowColours_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("colour");
    QTest::addColumn<bool>("sound");
    QTest::newRow("0 plain") << 0 << QVariant() << true;
    QTest::newRow("1 failed") << 1 << QVariant(QColor(Qt::red)) << true;
    QTest::newRow("2 recovered") << 2 << QVariant(QColor(Qt::green)) << true;
    QTest::newRow("3 notice") << 3 << QVariant(QColor(Qt::blue)) << true;
    // 4 and -1 lie just outside the range 0 to 3. Such an entry is still logged, but uncoloured
    // and silent.
    QTest::newRow("4 unknown") << 4 << QVariant() << false;
    QTest::newRow("-1 unknown") << -1 << QVariant() << false;
}

void TestArtNetLog::rowColours()
{
    QFETCH(int, kind);
    QFETCH(QVariant, colour);
    QFETCH(bool, sound);
    ArtNetLogModel model;
    auto player = std::make_unique<RecordingPlayer>();
    // Taken before the move, because the model owns the player afterwards; the pointer is good
    // while the model keeps that player.
    RecordingPlayer* recorder = player.get();
    model.setSoundPlayer(std::move(player));
    model.processLogMessage("m", "s", MessageType(kind), "k");
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, 1).data(Qt::ForegroundRole), colour);
    QCOMPARE(recorder->played, sound ? QList<int>{kind} : QList<int>{});
}

void TestArtNetLog::firstStartWritesEmptySoundKeys()
{
    QVERIFY(QSettings().allKeys().isEmpty());
    ArtNetLogModel model;
    QSettings settings;
    settings.beginGroup("LogMessages");
    QCOMPARE(settings.allKeys().size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QString key = QStringLiteral("sound/%1").arg(i);
        // Checked apart from the value, since value() on an absent key would give an empty string
        // too.
        QVERIFY2(settings.contains(key), qPrintable(key));
        QCOMPARE(settings.value(key).toString(), QString());
    }
}

void TestArtNetLog::configuredSoundsReachThePlayer()
{
    {
        QSettings settings;
        settings.setValue("LogMessages/sound/1", ":/sounds/failed");
        settings.setValue("LogMessages/sound/2", ":/sounds/recovered");
    }
    ArtNetLogModel model;
    auto player = std::make_unique<RecordingPlayer>();
    RecordingPlayer* recorder = player.get();
    model.setSoundPlayer(std::move(player));
    // setSoundPlayer() alone has handed the files over; the test hasn't called configSounds() yet.
    // Kinds 0 and 3 had no configured file and stay empty.
    QCOMPARE(recorder->files, (QStringList{"", ":/sounds/failed", ":/sounds/recovered", ""}));
    // An existing value is never overwritten by the first-start defaults.
    QCOMPARE(QSettings().value("LogMessages/sound/1").toString(), QStringLiteral(":/sounds/failed"));

    QSettings().setValue("LogMessages/sound/3", ":/sounds/discovered");
    model.configSounds();
    QCOMPARE(recorder->files.at(3), QStringLiteral(":/sounds/discovered"));

    model.processLogMessage("failed", "10.0.0.5", MessageFailed, "Universe 0x000a (10)");
    model.processLogMessage("recovered", "10.0.0.5", MessageRecovered, "Universe 0x000a (10)");
    QCOMPARE(recorder->played, (QList<int>{1, 2}));
}

void TestArtNetLog::clearStartsAgainAtRowZero()
{
    ArtNetLogModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.processLogMessage("a", "s", MessagePlain, "k");
    model.processLogMessage("b", "s", MessagePlain, "k");
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    model.processLogMessage("c", "s", MessagePlain, "k");
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("c"));
    // The insertion after clear() is announced at row 0, not at 2 as if "a" and "b" were still
    // counted.
    QCOMPARE(inserted.last().at(1).toInt(), 0);
}

void TestArtNetLog::keepsTheNewestEntriesOnly()
{
    ArtNetLogModel model;
    const int total = ArtNetLogModel::MaxEntries + 5;
    for (int i = 0; i < total; ++i)
        model.processLogMessage(QString::number(i), "s", MessagePlain, "k");
    // The last entries are shown once their gathering time is over.
    QTRY_COMPARE(model.index(model.rowCount() - 1, 1).data().toString(), QString::number(total - 1));
    // Trimming may drop more than the five surplus entries at a time, so the count is only
    // bounded: above half the limit and not over it.
    QVERIFY(model.rowCount() <= ArtNetLogModel::MaxEntries);
    QVERIFY(model.rowCount() > ArtNetLogModel::MaxEntries / 2);
    // Oldest first, newest last, nothing in between lost.
    const int last = model.rowCount() - 1;
    QCOMPARE(model.index(last, 1).data().toString(), QString::number(total - 1));
    // Shows that only the oldest entries were cut: had 100 been dropped, rowCount() would be total
    // - 100 and row 0 would hold "100".
    QCOMPARE(model.index(0, 1).data().toString(), QString::number(total - model.rowCount()));
}

void TestArtNetLog::entriesArrivingTogetherAreInsertedTogetherInALongLog()
{
    ArtNetLogModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < ArtNetLogModel::GatherFrom; ++i)
        model.processLogMessage(QString::number(i), "s", MessagePlain, "k");
    QCOMPARE(inserted.size(), ArtNetLogModel::GatherFrom); // a short log shows each at once

    for (int i = 0; i < 3; ++i)
        model.processLogMessage(QStringLiteral("late %1").arg(i), "s", MessagePlain, "k");
    // Gathered entries are invisible at first: no signal, no added row and no valid index at the
    // row they will take.
    QCOMPARE(inserted.size(), ArtNetLogModel::GatherFrom);
    QCOMPARE(model.rowCount(), ArtNetLogModel::GatherFrom);
    QVERIFY(!model.index(ArtNetLogModel::GatherFrom, 1).data().isValid());
    // The three entries arrive with one more signal, covering GatherFrom to GatherFrom + 2.
    QTRY_COMPARE(inserted.size(), ArtNetLogModel::GatherFrom + 1);
    QCOMPARE(inserted.last().at(1).toInt(), ArtNetLogModel::GatherFrom);
    QCOMPARE(inserted.last().at(2).toInt(), ArtNetLogModel::GatherFrom + 2);
    QCOMPARE(model.rowCount(), ArtNetLogModel::GatherFrom + 3);
    QCOMPARE(model.index(ArtNetLogModel::GatherFrom + 2, 1).data().toString(), QStringLiteral("late 2"));

    // Clearing drops what waits as well.
    model.processLogMessage("waiting", "s", MessagePlain, "k");
    model.clear();
    // Twice the gathering time, so a timer still pending after clear() would have fired and shown
    // the entry.
    QTest::qWait(2 * ArtNetLogModel::GatherMs);
    QCOMPARE(model.rowCount(), 0);
}

void TestArtNetLog::viewSortsByTimeNotText()
{
    ArtNetLogWidget widget;
    ArtNetLogModel* model = widget.model();
    model->setSoundPlayer(std::make_unique<RecordingPlayer>());
    // By their text "31/12/25" sorts after "01/01/26" though it is the older one.
    pinnedTime = QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59));
    model->setClock([] { return pinnedTime; });
    model->processLogMessage("older", "s", MessagePlain, "k");
    pinnedTime = QDateTime(QDate(2026, 1, 1), QTime(0, 0, 1));
    model->processLogMessage("newer", "s", MessagePlain, "k");
    pinnedTime = QDateTime(QDate(2026, 1, 1), QTime(0, 0, 1));
    model->processLogMessage("newest, same second", "s", MessagePlain, "k");

    QAbstractItemModel* shown = widget.treeView()->model();
    QCOMPARE(shown->rowCount(), 3);
    // Newest first without any sort call. Between the two entries of the same second the later
    // arrival is on top; ascending order below reverses the tie as well.
    QCOMPARE(shown->index(0, 1).data().toString(), QStringLiteral("newest, same second"));
    QCOMPARE(shown->index(1, 1).data().toString(), QStringLiteral("newer"));
    QCOMPARE(shown->index(2, 1).data().toString(), QStringLiteral("older"));

    widget.treeView()->sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(shown->index(0, 1).data().toString(), QStringLiteral("older"));
    QCOMPARE(shown->index(2, 1).data().toString(), QStringLiteral("newest, same second"));
}

void TestArtNetLog::contextMenuClears()
{
    ArtNetLogWidget widget;
    QCOMPARE(widget.objectName(), QStringLiteral("ArtNetLogWidgetClass"));
    QCOMPARE(widget.treeView()->objectName(), QStringLiteral("artNetLogTreeView"));
    widget.model()->setSoundPlayer(std::make_unique<RecordingPlayer>());
    widget.model()->processLogMessage("a", "s", MessageFailed, "k");
    // The test owns the menu. Declared after widget, it is destroyed first, which also works if
    // the widget is its parent.
    std::unique_ptr<QMenu> menu(widget.createContextMenu());
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Clear"));
    menu->actions().first()->trigger();
    QCOMPARE(widget.treeView()->model()->rowCount(), 0);
}

void TestArtNetLog::missingAudioOutputIsReportedOnce()
{
    const QList<QAudioDeviceInfo> devices = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
    // Null devices don't count as an output. With a usable one the missing-output report can't be
    // provoked, so the test is skipped.
    if (std::any_of(devices.cbegin(), devices.cend(), [](const QAudioDeviceInfo& d) { return !d.isNull(); }))
        QSKIP("this machine has an audio output");
    QSoundLogPlayer player;
    player.setSound(1, QStringLiteral(":/sounds/failed"));
    player.setSound(2, QString());
    // Only reports made during play() are counted, as the player is built and set up outside the
    // action. Kind 1 has a file and is played twice, 2 has an empty name and 7 was never set;
    // together they must yield one message.
    const int reports = debugMessagesAbout(QStringLiteral("no audio output"), [&] {
        player.play(1);
        player.play(1);
        player.play(2);
        player.play(7);
    });
    QCOMPARE(reports, 1);
}

// The .moc include below is required because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestArtNetLog)
#include "tst_artnetlog.moc"
