/*
 * Checks the table of preference defaults and the Preferences service that answers from it when no
 * dialog exists. The table is searched by group and by entry, group and key. Reads through
 * getPref() are expected to give a stored value if there is one, else the table's default, else an
 * invalid QVariant. The service tests share one settings store that must start empty.
 * storedValueAnsweredAsStored() puts values into it and therefore stays last, as Qt Test runs the
 * slots in the order they are declared.
 */
#include "MainWindowTestSupport.h"
#include "PreferenceDefaults.h"
#include "Preferences.h"

#include <QColor>
#include <QSet>
#include <QSettings>
#include <QtTest>

// The preference defaults table, and the settings service without the
// preferences dialog: what a model or benchmark reads on an empty store.
class TestPrefDefaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void groupsOfTheTable_data();
    void groupsOfTheTable();
    void everyKeyOnce();
    void ranges_data();
    void ranges();
    void findNeedsTheOwningEntry();
    void headlessReadAnswersDefault_data();
    void headlessReadAnswersDefault();
    void headlessReadWritesNothing();
    void storedValueAnsweredAsStored_data();
    void storedValueAnsweredAsStored();
};

void TestPrefDefaults::initTestCase()
{
    // Has to come before the first QSettings below, so that the tests work on the private store.
    MainWindowTest::usePrivateSettings();
    // A leftover value would be answered in place of the default and make the later reads
    // meaningless.
    QVERIFY(QSettings().allKeys().isEmpty());
    // Asking for the instance must not create the dialog as a side effect, because the reads below
    // are meant to work without it.
    QVERIFY(!Preferences::instance()->dialog());
}

void TestPrefDefaults::groupsOfTheTable_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("count");
    QTest::newRow("Environment") << "Environment"
                                 << "Env" << 10;
    QTest::newRow("EnvAuto") << "EnvAuto"
                             << "Env" << 3;
    QTest::newRow("GeneralProjInfoPref") << "GeneralProjInfoPref"
                                         << "General" << 5;
    QTest::newRow("DmxViewPref") << "DmxViewPref"
                                 << "DmxView" << 18;
    QTest::newRow("MailAccountPref") << "MailAccountPref"
                                     << "Mail" << 8;
    QTest::newRow("RdmGeneralPref") << "RdmGeneralPref"
                                    << "Rdm" << 6;
    QTest::newRow("RdmTimingPref") << "RdmTimingPref"
                                   << "Rdm" << 3;
    QTest::newRow("RdmLogPref") << "RdmLogPref"
                                << "Rdm" << 19;
    // This group is in the table without an owning entry, so its row has an empty one.
    QTest::newRow("no page: the update server") << "Lamp library" << QString() << 1;
    // An unknown group must give an empty list. The loop in the test then has nothing to check,
    // and the count alone decides.
    QTest::newRow("not a page group") << "Network" << QString() << 0;
}

void TestPrefDefaults::groupsOfTheTable()
{
    QFETCH(QString, group);
    QFETCH(QString, entry);
    QFETCH(int, count);
    const auto rows = PreferenceDefaults::groupRows(group);
    QCOMPARE(rows.size(), count);
    // Rows must not leak in from other groups: three groups share the entry "Rdm", so the entry
    // alone does not tell them apart.
    for (const PreferenceDefaults::Row* row : rows) {
        QCOMPARE(row->entry, entry);
        QCOMPARE(row->group, group);
        // A default has to be valid even when it is empty text, since an invalid one means that
        // there is no such preference.
        QVERIFY2(row->value.isValid(), qPrintable(row->key));
    }
}

// Each group/key once, found again by its entry; only the six spin-box keys have a range.
void TestPrefDefaults::everyKeyOnce()
{
    // Taken by reference because the loop compares row addresses. A copy of the table would never
    // match what find() returns.
    const auto& rows = PreferenceDefaults::rows();
    // The sum of the counts in groupsOfTheTable_data(): 10 + 3 + 5 + 18 + 8 + 6 + 3 + 19 + 1 = 73.
    // A new preference changes both its group's count and this total.
    QCOMPARE(rows.size(), 73);
    QSet<QString> seen;
    int ranged = 0;
    for (const PreferenceDefaults::Row& row : rows) {
        ranged += row.hasRange ? 1 : 0;
        // Group and key are joined because a key has to be unique within its group, not across the
        // table.
        const QString full = row.group + '/' + row.key;
        QVERIFY2(!seen.contains(full), qPrintable(full));
        seen.insert(full);
        // Compares pointers, so find() must return this very row and not another one with equal
        // content.
        QCOMPARE(PreferenceDefaults::find(row.entry, row.group, row.key), &row);
    }
    QCOMPARE(ranged, 6);
}

// The six keys edited with a spin box carry its range.
void TestPrefDefaults::ranges_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::newRow("alignVal") << "DmxView"
                              << "DmxViewPref"
                              << "alignVal" << 1 << 512;
    QTest::newRow("offsetVal") << "DmxView"
                               << "DmxViewPref"
                               << "offsetVal" << 0 << 511;
    QTest::newRow("refreshFps") << "DmxView"
                                << "DmxViewPref"
                                << "refreshFps" << 5 << 40;
    QTest::newRow("outletTrafficTime") << "Rdm"
                                       << "RdmTimingPref"
                                       << "outletTrafficTime" << 1 << 1000;
    QTest::newRow("keepAliveInterval") << "Rdm"
                                       << "RdmTimingPref"
                                       << "keepAliveInterval" << 1 << 10000;
    QTest::newRow("snapshotLogInterval") << "Rdm"
                                         << "RdmLogPref"
                                         << "snapshotLogInterval" << 2 << 9999;
}

void TestPrefDefaults::ranges()
{
    QFETCH(QString, entry);
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    const PreferenceDefaults::Row* row = PreferenceDefaults::find(entry, group, key);
    // Ends the test on a failed lookup before the pointer is used.
    QVERIFY(row);
    QVERIFY(row->hasRange);
    QCOMPARE(row->minimum, minimum);
    QCOMPARE(row->maximum, maximum);
    QCOMPARE(row->type(), int(QMetaType::Int));
    // The default itself must lie within the range: refreshFps starts at 20 within 5 to 40,
    // outletTrafficTime at 200 within 1 to 1000.
    QVERIFY(row->value.toInt() >= minimum && row->value.toInt() <= maximum);
}

void TestPrefDefaults::findNeedsTheOwningEntry()
{
    // The one lookup here that must succeed. The next three each spoil one part of it: the entry,
    // the entry's letter case and the key.
    QVERIFY(PreferenceDefaults::find("Rdm", "RdmTimingPref", "outletTrafficTime"));
    QVERIFY(!PreferenceDefaults::find("Env", "RdmTimingPref", "outletTrafficTime"));
    QVERIFY(!PreferenceDefaults::find("rdm", "RdmTimingPref", "outletTrafficTime"));
    QVERIFY(!PreferenceDefaults::find("Rdm", "RdmTimingPref", "noSuchKey"));
    // A miss through value() gives an invalid QVariant, so callers can tell it from a real
    // default.
    QVERIFY(!PreferenceDefaults::value("Env", "Environment", "widgetSet").isValid());
}

// Without the dialog, on an empty store: the page default with its type, or
// invalid for keys no page owns and for entries that do not exist.
void TestPrefDefaults::headlessReadAnswersDefault_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    // The expected value carries its type as well, and the test compares both. A plain QVariant()
    // stands for no default.
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("getTod") << "Rdm"
                            << "RdmGeneralPref"
                            << "getTod" << QVariant(true);
    QTest::newRow("outletTrafficTime") << "Rdm"
                                       << "RdmTimingPref"
                                       << "outletTrafficTime" << QVariant(200);
    QTest::newRow("keepAliveInterval") << "Rdm"
                                       << "RdmTimingPref"
                                       << "keepAliveInterval" << QVariant(2);
    QTest::newRow("keepAlive") << "Rdm"
                               << "RdmTimingPref"
                               << "keepAlive" << QVariant(true);
    QTest::newRow("dailyOnlineEmailToAddress")
        << "Rdm"
        << "RdmLogPref"
        << "dailyOnlineEmailToAddress" << QVariant(QString("rdm-status@localhost"));
    // Valid but empty text, which is a different answer from the invalid QVariant() in the last
    // rows.
    QTest::newRow("storageLocation") << "Rdm"
                                     << "RdmLogPref"
                                     << "storageLocation" << QVariant(QString());
    QTest::newRow("refreshFps") << "DmxView"
                                << "DmxViewPref"
                                << "refreshFps" << QVariant(20);
    // The colour must come back as a QColor, not as its name in text.
    QTest::newRow("viewBackground") << "DmxView"
                                    << "DmxViewPref"
                                    << "viewBackground" << QVariant(QColor(102, 102, 102));
    QTest::newRow("senderEmail") << "Mail"
                                 << "MailAccountPref"
                                 << "senderEmail" << QVariant(QString("rdmlog@korvale.example"));
    QTest::newRow("language") << "Env"
                              << "Environment"
                              << "language" << QVariant(QString("en"));
    QTest::newRow("autoSaveProject") << "Env"
                                     << "EnvAuto"
                                     << "autoSaveProject" << QVariant(false);
    QTest::newRow("projectName") << "General"
                                 << "GeneralProjInfoPref"
                                 << "projectName" << QVariant(QString());
    QTest::newRow("update server") << QString() << "Lamp library"
                                   << "update_server" << QVariant(QString("http://updates.korvale.example/"));
    QTest::newRow("widgetSet is no page key") << "Env"
                                              << "Environment"
                                              << "widgetSet" << QVariant();
    QTest::newRow("lastProjectFile is no page key") << "Env"
                                                    << "EnvAuto"
                                                    << "lastProjectFile" << QVariant();
    QTest::newRow("no such entry") << "NoSuchEntry"
                                   << "RdmTimingPref"
                                   << "outletTrafficTime" << QVariant();
    // Group and key exist, but under the entry "Rdm". The read must not fall back to them when the
    // entry is another one.
    QTest::newRow("group of another entry") << "Env"
                                            << "RdmTimingPref"
                                            << "outletTrafficTime" << QVariant();
    QTest::newRow("no such key") << "Rdm"
                                 << "RdmTimingPref"
                                 << "noSuchKey" << QVariant();
}

void TestPrefDefaults::headlessReadAnswersDefault()
{
    QFETCH(QString, entry);
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    const QVariant value = Preferences::instance()->getPref(entry, group, key);
    // Validity is compared first, so a missing default and an empty one cannot pass for each
    // other.
    QCOMPARE(value.isValid(), expected.isValid());
    if (expected.isValid()) {
        // In Qt 5, comparing two QVariants may convert between types, so the number 200 equals the
        // text "200". The type is therefore checked on its own.
        QCOMPARE(value.userType(), expected.userType());
        QCOMPARE(value, expected);
    }
}

void TestPrefDefaults::headlessReadWritesNothing()
{
    // Reads the whole table once, so that a default saved on first read would show up in the
    // store, whichever key it belongs to.
    for (const PreferenceDefaults::Row& row : PreferenceDefaults::rows())
        QVERIFY(Preferences::instance()->getPref(row.entry, row.group, row.key).isValid());
    QSettings settings;
    // Brings in changes made through other QSettings objects before the keys are listed. On
    // failure the message names the keys that were written.
    settings.sync();
    QVERIFY2(settings.allKeys().isEmpty(), qPrintable(settings.allKeys().join(' ')));
}

// A stored value is answered as stored, outside the page's range too;
// readers that need bounds clamp themselves.
void TestPrefDefaults::storedValueAnsweredAsStored_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("in range") << "DmxView"
                              << "DmxViewPref"
                              << "refreshFps" << QVariant(25);
    // The range ends at 1000, yet 5000 must come back as 5000 and not be cut to the maximum.
    QTest::newRow("above range") << "Rdm"
                                 << "RdmTimingPref"
                                 << "outletTrafficTime" << QVariant(5000);
    // The table has no row for this key, so an unset read is invalid. Once stored, the value must
    // be answered all the same.
    QTest::newRow("no page key") << "Env"
                                 << "Environment"
                                 << "widgetSet" << QVariant(1);
}

void TestPrefDefaults::storedValueAnsweredAsStored()
{
    QFETCH(QString, entry);
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    // Writing takes group and key alone, while reading also needs the entry. The value stays in
    // the store for the rows that follow, which is harmless as each row uses a different key.
    Preferences::instance()->setPref(group, key, stored);
    // Compared as int because some QSettings formats hand numbers back as text.
    QCOMPARE(Preferences::instance()->getPref(entry, group, key).toInt(), stored.toInt());
}

QTEST_MAIN(TestPrefDefaults)
#include "tst_prefdefaults.moc"
