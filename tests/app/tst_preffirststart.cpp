/*
 * Starts the settings service once on an empty store and keeps it for the whole run. The
 * three-argument getPref, with an entry name, answers from the pages, while the two-argument one
 * reads the store; the tests use the difference to see where a value is. Their order matters: the
 * defaults are read first, then serviceAnswersFromPages stores 50 for outletTrafficTime, and
 * settingChangedReachesService expects that 50 after a reload.
 */
#include "PrefTestSupport.h"
#include "PreferenceDialog.h"
#include "Preferences.h"

#include <QColor>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The very first start: the settings service builds the preferences dialog
// on an empty store, and from then on every page key is in the store.
class TestPrefFirstStart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void storeHoldsEveryPageKey_data();
    void storeHoldsEveryPageKey();
    void serviceAnswersFromPages();
    void settingChangedReachesService();
    void cleanupTestCase();

private:
    QTemporaryDir m_settingsDir;
};

void TestPrefFirstStart::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    QCoreApplication::setOrganizationName("Korvale");
    QCoreApplication::setApplicationName("OrviNet Monitor");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    // Everything found in the store later must have come from the dialog, so the store has to be
    // empty before it is installed.
    QVERIFY(QSettings().allKeys().isEmpty());
    PreferenceDialog::install();
    // When a check fails in initTestCase, QtTest skips the test functions, so none of them runs
    // without a dialog.
    QVERIFY(Preferences::instance()->dialog());
}

// Each row: group, key, the default the store must hold.
void TestPrefFirstStart::storeHoldsEveryPageKey_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");

    // Names each data row "group/key", so a failure tells the setting at once. The value goes
    // through a QVariant, which lets one column hold flags, numbers, texts and colours.
    auto row = [](const char* group, const char* key, const QVariant& value) {
        QTest::addRow("%s/%s", group, key) << QString(group) << QString(key) << value;
    };
    for (const char* flag : {"widgetArtNetUniv", "widgetArtNetLog", "widgetArtNetStats", "widgetDmxGen",
                             "widgetRdmDev", "widgetLampPatch", "widgetLampLib", "widgetNetworkDev"})
        row("Environment", flag, true);
    row("Environment", "language", QString("en"));
    row("Environment", "defaultStyle", 1);
    row("EnvAuto", "autoLoadProject", false);
    row("EnvAuto", "autoSaveProject", false);
    row("EnvAuto", "dontAskToSave", false);
    for (const char* key : {"projectName", "projectCreator", "projectEmail", "projectPhone", "projectNote"})
        row("GeneralProjInfoPref", key, QString());
    row("DmxViewPref", "dockableDmxView", false);
    row("DmxViewPref", "showBars", false);
    row("DmxViewPref", "showFunction", false);
    row("DmxViewPref", "alignVal", 12);
    row("DmxViewPref", "offsetVal", 0);
    row("DmxViewPref", "refreshSync", false);
    row("DmxViewPref", "refreshFps", 20);
    row("DmxViewPref", "openGL", false);
    row("DmxViewPref", "viewBackground", QColor("#666666"));
    row("DmxViewPref", "flickerBackgroundColor", QColor("#afc0e9"));
    row("DmxViewPref", "channelTextColor", QColor("#ffffff"));
    row("DmxViewPref", "alternateChannelColor", QColor("#ffff00"));
    row("DmxViewPref", "unpatchedChannelColor", QColor("#000000"));
    row("DmxViewPref", "flickerOverColor", QColor("#336600"));
    row("DmxViewPref", "channelBarColor", QColor("#ffa500"));
    row("DmxViewPref", "flickerBelowColor", QColor("#152d46"));
    row("DmxViewPref", "channelModeColor", QColor("#ff0000"));
    row("DmxViewPref", "flickerEqualColor", QColor("#ff0000"));
    row("RdmGeneralPref", "enableRdmStartup", true);
    row("RdmGeneralPref", "getTod", true);
    row("RdmGeneralPref", "defaultInfo", true);
    row("RdmGeneralPref", "keepAliveModeQueued", true);
    row("RdmGeneralPref", "keepAliveModeStatus", false);
    row("RdmGeneralPref", "ignoreDuid", false);
    row("RdmTimingPref", "keepAlive", true);
    row("RdmTimingPref", "outletTrafficTime", 200);
    row("RdmTimingPref", "keepAliveInterval", 2);
    row("RdmLogPref", "autolog", false);
    row("RdmLogPref", "logInUTC", false);
    row("RdmLogPref", "placeLocation", QString("My place"));
    row("RdmLogPref", "storageLocation", QString());
    row("RdmLogPref", "dailyOnlineEmail", false);
    row("RdmLogPref", "dailyOnlineEmailHour", 10);
    row("RdmLogPref", "dailyOnlineEmailMinute", 0);
    row("RdmLogPref", "dailyOnlineEmailSecond", 0);
    row("RdmLogPref", "snapshotLog", false);
    row("RdmLogPref", "snapshotLogInterval", 10);
    row("RdmLogPref", "snapshotLogDev", false);
    row("RdmLogPref", "snapshotLogProj", false);
    row("RdmLogPref", "snapshotReadSensor", false);
    row("RdmLogPref", "logSequenceNo", 0);
    row("RdmLogPref", "doubleClearCheck", false);
    row("RdmLogPref", "doubleClearHour", 12);
    row("RdmLogPref", "doubleClearMinute", 0);
    row("RdmLogPref", "doubleClearSecond", 0);
}

void TestPrefFirstStart::storeHoldsEveryPageKey()
{
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    // No entry name is given, so this reads the store itself and not what a page holds.
    const QVariant stored = Preferences::instance()->getPref(group, key);
    // Checked before the value, because a missing key converts to false, 0 or an empty string and
    // could pass for one of those defaults.
    QVERIFY2(stored.isValid(), "key missing from the store");
    QVERIFY2(storedEquals(stored, expected), qPrintable(stored.toString()));
    // A colour has to come back from the store as a QColor and not merely as a text that describes
    // one.
    if (expected.userType() == QMetaType::QColor)
        QCOMPARE(stored.userType(), int(QMetaType::QColor));
}

void TestPrefFirstStart::serviceAnswersFromPages()
{
    Preferences* prefs = Preferences::instance();
    QCOMPARE(prefs->getPref("Env", "Environment", "language").toString(), QString("en"));
    // The group and key are in the store, but an unknown entry must give nothing instead of
    // falling back to it.
    QVERIFY(!prefs->getPref("NoSuchEntry", "Environment", "language").isValid());
    // Only asks that there is some text; a missing key fails as well, because an invalid QVariant
    // gives an empty string.
    QVERIFY(!prefs->getPref("Rdm", "RdmLogPref", "dailyOnlineEmailToAddress").toString().isEmpty());
    QCOMPARE(prefs->getLastProjectFile(), QString());
    // The page does not see what others store until it loads again.
    prefs->setPref("RdmTimingPref", "outletTrafficTime", 50);
    // Page and store now differ on purpose: 200 was loaded at the start, 50 is what was just
    // stored.
    QCOMPARE(prefs->getPref("Rdm", "RdmTimingPref", "outletTrafficTime").toInt(), 200);
    QCOMPARE(prefs->getPref("RdmTimingPref", "outletTrafficTime").toInt(), 50);
}

void TestPrefFirstStart::settingChangedReachesService()
{
    QSignalSpy spy(Preferences::instance(), &Preferences::settingChanged);
    // Called on the dialog while the spy listens to the service, so a count of 1 proves that the
    // dialog's signal is passed on, once.
    Preferences::instance()->pages()->reloadSettings();
    QCOMPARE(spy.count(), 1);
    // The reload has brought the 50 of the test before into the page, which still answered 200
    // there.
    QCOMPARE(Preferences::instance()->getPref("Rdm", "RdmTimingPref", "outletTrafficTime").toInt(), 50);
    // Clearing the project signals through the same path, so the total goes from 1 to 2.
    Preferences::instance()->pages()->clearProjectSettings();
    QCOMPARE(spy.count(), 2);
}

void TestPrefFirstStart::cleanupTestCase()
{
    // The dialog is a widget tree: it goes while the application object exists.
    Preferences::tearDown();
    // instance() can still be called after tearDown(), but it no longer has a dialog.
    QVERIFY(!Preferences::instance()->dialog());
}

QTEST_MAIN(TestPrefFirstStart)
#include "tst_preffirststart.moc"
