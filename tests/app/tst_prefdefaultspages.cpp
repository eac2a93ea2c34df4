/*
 * Builds the preferences dialog once on an empty private store and compares it with the rows of
 * PreferenceDefaults. The comparison runs both ways: from each page to the rows of its group, and
 * from each row to the pages that own its key. The spin boxes are then checked one by one against
 * the ranges in the table. The tests share the dialog held by Preferences::instance() and only
 * read from it, so they do not depend on each other's order.
 */
#include "MainWindowTestSupport.h"
#include "PrefTestSupport.h"
#include "PreferenceDefaults.h"
#include "PreferenceDialog.h"
#include "Preferences.h"

#include <QSpinBox>
#include <QtTest>

// The real preferences dialog on an empty store against the defaults table:
// every page fills exactly its group's rows, and its spin boxes have the
// rows' ranges.
class TestPrefDefaultsPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pagesHoldTheTableDefaults();
    void everyRowBelongsToOnePage();
    void spinBoxRanges_data();
    void spinBoxRanges();
    void cleanupTestCase();
};

void TestPrefDefaultsPages::initTestCase()
{
    // The private store comes first: a key left in the store would make a page hold the stored
    // value instead of the table's default.
    MainWindowTest::usePrivateSettings();
    QVERIFY(QSettings().allKeys().isEmpty());
    PreferenceDialog::install();
    QVERIFY(Preferences::instance()->dialog());
}

void TestPrefDefaultsPages::pagesHoldTheTableDefaults()
{
    int spinBoxes = 0;
    for (PreferenceDialogItem* item : Preferences::instance()->dialog()->items()) {
        for (PreferenceTabWidget* page : item->pages()) {
            // The count guards the data rows of spinBoxRanges: a spin box added to a page makes
            // the total differ from 6 until it gets a row there.
            spinBoxes += page->findChildren<QSpinBox*>().size();
            QStringList tableKeys;
            for (const PreferenceDefaults::Row* row : PreferenceDefaults::groupRows(page->group()))
                tableKeys.append(row->key);
            // The page owns its group's rows, in the order it fills them.
            QCOMPARE(page->ownedKeys(), tableKeys);
            for (const QString& key : page->ownedKeys()) {
                const PreferenceDefaults::Row* row =
                    PreferenceDefaults::find(item->name(), page->group(), key);
                QVERIFY2(row, qPrintable(page->group() + '/' + key));
                const QVariant held = page->value(key);
                // The type is checked apart from the value because comparing two QVariants may
                // convert between types, so that an int 1 can equal a bool true.
                QVERIFY2(held.userType() == row->type(), qPrintable(page->group() + '/' + key));
                QCOMPARE(held, row->value);
                QCOMPARE(Preferences::instance()->getPref(item->name(), page->group(), key), row->value);
            }
        }
    }
    // Every spin box is one of the rows of spinBoxRanges.
    QCOMPARE(spinBoxes, 6);
}

// Rows with an empty entry are settings no page edits.
void TestPrefDefaultsPages::everyRowBelongsToOnePage()
{
    for (const PreferenceDefaults::Row& row : PreferenceDefaults::rows()) {
        int owners = 0;
        for (PreferenceDialogItem* item : Preferences::instance()->dialog()->items())
            for (PreferenceTabWidget* page : item->pages())
                if (page->group() == row.group && page->ownedKeys().contains(row.key)) {
                    ++owners;
                    QCOMPARE(item->name(), row.entry);
                }
        // The count tells both mistakes apart from the right case: a key no page took gives 0, a
        // key two pages claim gives 2, and only a row with an empty entry may have 0.
        QVERIFY2(owners == (row.entry.isEmpty() ? 0 : 1), qPrintable(row.group + '/' + row.key));
    }
}

void TestPrefDefaultsPages::spinBoxRanges_data()
{
    // The first column names the widget; the other three are the arguments that find its row in
    // the table.
    QTest::addColumn<QString>("spinBox");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::newRow("align") << "spinBoxAlign"
                           << "DmxView"
                           << "DmxViewPref"
                           << "alignVal";
    QTest::newRow("offset") << "spinBoxOffset"
                            << "DmxView"
                            << "DmxViewPref"
                            << "offsetVal";
    QTest::newRow("fps") << "spinBoxFps"
                         << "DmxView"
                         << "DmxViewPref"
                         << "refreshFps";
    QTest::newRow("outlet traffic") << "spinBoxOutletTrafficTime"
                                    << "Rdm"
                                    << "RdmTimingPref"
                                    << "outletTrafficTime";
    QTest::newRow("keep alive") << "spinBoxKeepAliveInterval"
                                << "Rdm"
                                << "RdmTimingPref"
                                << "keepAliveInterval";
    QTest::newRow("snapshot") << "snapshotIntervalSpinBox"
                              << "Rdm"
                              << "RdmLogPref"
                              << "snapshotLogInterval";
}

void TestPrefDefaultsPages::spinBoxRanges()
{
    QFETCH(QString, spinBox);
    QFETCH(QString, entry);
    QFETCH(QString, group);
    QFETCH(QString, key);
    const PreferenceDefaults::Row* row = PreferenceDefaults::find(entry, group, key);
    QVERIFY(row && row->hasRange);
    auto* box = dialogWidget<QSpinBox>(Preferences::instance()->dialog(), spinBox);
    QCOMPARE(box->minimum(), row->minimum);
    QCOMPARE(box->maximum(), row->maximum);
    // QSpinBox moves a value into its range, so a default outside minimum and maximum would show
    // up here as a different number.
    QCOMPARE(box->value(), row->value.toInt());
}

void TestPrefDefaultsPages::cleanupTestCase()
{
    // Widgets have to be destroyed before the QApplication that QTEST_MAIN creates, so the dialog
    // is taken down here.
    Preferences::tearDown();
}

QTEST_MAIN(TestPrefDefaultsPages)
#include "tst_prefdefaultspages.moc"
