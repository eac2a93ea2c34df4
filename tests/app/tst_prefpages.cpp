/*
 * Runs the complete preferences dialog on a settings store in a temporary directory. Each test
 * calls build(), which puts chosen values into the store and creates the dialog on them; the test
 * then reads or edits widgets found by name and clicks a dialog button. Ok and Apply take the
 * widgets' contents and write them to the store, while Cancel loads the store again and shows it.
 * Clicks that may open a modal dialog need a ModalAnswerer created beforehand, since the click
 * does not return until that dialog is closed. cleanup() destroys the dialog after each row.
 */
#include "PrefTabDmxView1.h"
#include "PrefTabRdm3.h"
#include "PrefTestSupport.h"
#include "PreferenceDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>
#include <memory>

using KeyValues = QList<QPair<QString, QVariant>>;
// The alias is needed here: the comma inside the QPair type would split the macro's argument in
// two.
Q_DECLARE_METATYPE(KeyValues)

// The pages of the preferences dialog: each key's widget, range and default,
// and the edge cases of showing stored values and taking them back.
class TestPrefPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void storedValueShownAndTaken_data();
    void storedValueShownAndTaken();
    void defaultsNeverReplaceStoredValues_data();
    void defaultsNeverReplaceStoredValues();
    void language_data();
    void language();
    void languageChangeWarnsOnce();
    void widgetPreset_data();
    void widgetPreset();
    void keepAliveMode_data();
    void keepAliveMode();
    void colourButton_data();
    void colourButton();
    void colourPick_data();
    void colourPick();
    void inSyncDisablesFps();
    void invalidTimeLeavesField_data();
    void invalidTimeLeavesField();
    void doubleClearEnablesTime();
    void storageDirectoryChooser_data();
    void storageDirectoryChooser();
    void noteKeepsLineBreaks();
    void formsAreNamed();

private:
    void build(const KeyValues& stored);
    template <typename T> T* widget(const char* name) const
    {
        // Searches the current dialog, which owns the result. The pointer dies with the dialog in
        // cleanup() or at the next build(), so it is fetched anew in each test.
        return dialogWidget<T>(m_dialog.get(), QLatin1String(name));
    }
    // button() returns null for a standard button the box does not have, so pass only those the
    // dialog offers; the tests use Ok, Apply and Cancel.
    void click(QDialogButtonBox::StandardButton which) { m_dialog->buttonBox->button(which)->click(); }

    QTemporaryDir m_settingsDir;
    // Empty until build() has run, so widget() and click() may be used only after it.
    std::unique_ptr<PreferenceDialog> m_dialog;
};

void TestPrefPages::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    QCoreApplication::setOrganizationName("Korvale");
    QCoreApplication::setApplicationName("OrviNet Monitor");
    // Sends the user's native settings, where they are files, to the temporary directory. It comes
    // before the first QSettings object, because existing objects keep the path they were opened
    // with, and build() clears the whole store.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
}

void TestPrefPages::cleanup()
{
    // Runs after a failed row too, so no dialog from one row is left when the next row changes the
    // store.
    m_dialog.reset();
}

// A fresh store with the given "group/key" values, and the dialog built on it.
void TestPrefPages::build(const KeyValues& stored)
{
    // Keys left by an earlier row would pass for stored values and keep defaults from being used.
    QSettings().clear();
    {
        // The inner block ends the object's life before the dialog is created, which writes the
        // values out first.
        QSettings settings;
        for (const auto& entry : stored)
            settings.setValue(entry.first, entry.second);
    }
    m_dialog.reset(PreferenceDialog::createWithEntries());
    // Writes all held values back, the defaults included. Tests can therefore read keys from the
    // store that they did not put there, and a stored value has already been through one save when
    // they look at it.
    m_dialog->saveAllSettings();
}

// A value stored before start, shown in its widget, then taken back with Ok.
// Each row: group, key, stored value, widget, what the widget shows (as
// text), the value stored after Ok.
void TestPrefPages::storedValueShownAndTaken_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("widgetName");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QVariant>("taken");

    // The range rows store a value just or far outside the limits and expect the nearest limit.
    // The spin box turns 0 into 1 when it is shown, and Ok then replaces the stored 0 with that 1.
    QTest::newRow("alignVal 0 -> 1") << "DmxViewPref"
                                     << "alignVal" << QVariant(0) << "spinBoxAlign"
                                     << "1" << QVariant(1);
    QTest::newRow("alignVal 600 -> 512") << "DmxViewPref"
                                         << "alignVal" << QVariant(600) << "spinBoxAlign"
                                         << "512" << QVariant(512);
    // The offset ends at 511 while the alignment ends at 512, so 512 is valid for one and too high
    // for the other.
    QTest::newRow("offsetVal 512 -> 511") << "DmxViewPref"
                                          << "offsetVal" << QVariant(512) << "spinBoxOffset"
                                          << "511" << QVariant(511);
    QTest::newRow("refreshFps 60 -> 40") << "DmxViewPref"
                                         << "refreshFps" << QVariant(60) << "spinBoxFps"
                                         << "40" << QVariant(40);
    QTest::newRow("refreshFps 1 -> 5") << "DmxViewPref"
                                       << "refreshFps" << QVariant(1) << "spinBoxFps"
                                       << "5" << QVariant(5);
    QTest::newRow("outletTrafficTime 5000 -> 1000")
        << "RdmTimingPref"
        << "outletTrafficTime" << QVariant(5000) << "spinBoxOutletTrafficTime"
        << "1000" << QVariant(1000);
    QTest::newRow("keepAliveInterval 0 -> 1")
        << "RdmTimingPref"
        << "keepAliveInterval" << QVariant(0) << "spinBoxKeepAliveInterval"
        << "1" << QVariant(1);
    QTest::newRow("snapshotLogInterval 1 -> 2")
        << "RdmLogPref"
        << "snapshotLogInterval" << QVariant(1) << "snapshotIntervalSpinBox"
        << "2" << QVariant(2);
    // An unknown style number selects day, and Ok repairs the store: 5 becomes 0. The next two
    // rows cover the known values, each with its own radio button.
    QTest::newRow("defaultStyle 5 -> day, 0") << "Environment"
                                              << "defaultStyle" << QVariant(5) << "defaultDayRadioButton"
                                              << "true" << QVariant(0);
    QTest::newRow("defaultStyle 0 -> day") << "Environment"
                                           << "defaultStyle" << QVariant(0) << "defaultDayRadioButton"
                                           << "true" << QVariant(0);
    QTest::newRow("defaultStyle 1 -> night") << "Environment"
                                             << "defaultStyle" << QVariant(1) << "defaultNightRadioButton"
                                             << "true" << QVariant(1);
    // For a checkable group box the check mark itself is the stored value, so it is read like a
    // check box.
    QTest::newRow("keepAlive off") << "RdmTimingPref"
                                   << "keepAlive" << QVariant(false) << "groupBoxKeepAlive"
                                   << "false" << QVariant(false);
    QTest::newRow("daily mail on") << "RdmLogPref"
                                   << "dailyOnlineEmail" << QVariant(true) << "dailyOnlineEmailGroupBox"
                                   << "true" << QVariant(true);
    QTest::newRow("place") << "RdmLogPref"
                           << "placeLocation" << QVariant("Hall B") << "placeLineEdit"
                           << "Hall B" << QVariant("Hall B");
    QTest::newRow("auto save") << "EnvAuto"
                               << "autoSaveProject" << QVariant(true) << "projectAutoSaveCheckBox"
                               << "true" << QVariant(true);
    QTest::newRow("openGL") << "DmxViewPref"
                            << "openGL" << QVariant(true) << "openGLCheckBox"
                            << "true" << QVariant(true);
}

void TestPrefPages::storedValueShownAndTaken()
{
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, widgetName);
    QFETCH(QString, shown);
    QFETCH(QVariant, taken);

    build({{group + "/" + key, stored}});
    // Fetched as a plain QWidget because the type changes from row to row; the casts below find
    // out which kind it is. Radio buttons and check boxes both go through QAbstractButton. A
    // widget of some other kind leaves the text empty and fails the comparison.
    QWidget* field = widget<QWidget>(qPrintable(widgetName));
    QString text;
    if (auto* spin = qobject_cast<QSpinBox*>(field))
        text = QString::number(spin->value());
    else if (auto* button = qobject_cast<QAbstractButton*>(field))
        text = button->isChecked() ? "true" : "false";
    else if (auto* box = qobject_cast<QGroupBox*>(field))
        text = box->isChecked() ? "true" : "false";
    else if (auto* line = qobject_cast<QLineEdit*>(field))
        text = line->text();
    QCOMPARE(text, shown);

    // Nothing was edited, so what Ok writes is what the widget made of the stored value.
    click(QDialogButtonBox::Ok);
    QVERIFY2(storedEquals(storedValue(group, key), taken), qPrintable(storedValue(group, key).toString()));
}

// A stored value of any type is held as it is, defaults only fill gaps.
void TestPrefPages::defaultsNeverReplaceStoredValues_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");

    // A spin box cannot show this text, yet the page must hold it as it is. No button is clicked
    // in this test, so the widgets are not taken and cannot overwrite it.
    QTest::newRow("text in a number") << "DmxView"
                                      << "DmxViewPref"
                                      << "alignVal" << QVariant("abc");
    QTest::newRow("number in a colour") << "DmxView"
                                        << "DmxViewPref"
                                        << "viewBackground" << QVariant(7);
    QTest::newRow("text in a flag") << "Rdm"
                                    << "RdmGeneralPref"
                                    << "getTod" << QVariant("maybe");
    QTest::newRow("empty place") << "Rdm"
                                 << "RdmLogPref"
                                 << "placeLocation" << QVariant(QString());
    QTest::newRow("sequence number") << "Rdm"
                                     << "RdmLogPref"
                                     << "logSequenceNo" << QVariant(41);
    QTest::newRow("language") << "Env"
                              << "Environment"
                              << "language" << QVariant("nl");
    // A key without a meaning to the page must survive loading and saving, so that saving does not
    // throw away what others keep in the group.
    QTest::newRow("unknown key carried") << "Env"
                                         << "EnvAuto"
                                         << "lastProjectFile" << QVariant("/a.ovx");
}

void TestPrefPages::defaultsNeverReplaceStoredValues()
{
    QFETCH(QString, item);
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    build({{group + "/" + key, stored}});
    // Both sides are compared as text because a settings file may hand a number back as a string:
    // 41 and "41" count as equal.
    QCOMPARE(m_dialog->getPref(item, group, key).toString(), stored.toString());
    // build() has already saved everything once, so this also shows that the save wrote the
    // original value and not a default.
    QCOMPARE(storedValue(group, key).toString(), stored.toString());
}

// Each row: stored language (invalid: none), combo text shown, code taken.
void TestPrefPages::language_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("taken");

    QTest::newRow("none") << QVariant() << "English"
                          << "en";
    QTest::newRow("empty") << QVariant("") << "English"
                           << "en";
    // Capitals and unknown codes both end at English, and Ok then replaces the stored text: EN and
    // de each become en.
    QTest::newRow("capitals") << QVariant("EN") << "English"
                              << "en";
    QTest::newRow("unknown") << QVariant("de") << "English"
                             << "en";
    QTest::newRow("dutch") << QVariant("nl") << "Nederlands"
                           << "nl";
    // The name is built from UTF-8 bytes, so the source file must stay in that encoding for the
    // comparison to hold.
    QTest::newRow("japanese") << QVariant("ja") << QString::fromUtf8("日本語") << "ja";
    QTest::newRow("french") << QVariant("fr") << QString::fromUtf8("Française") << "fr";
}

void TestPrefPages::language()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QFETCH(QString, taken);

    // An invalid variant stands for no stored key at all, which is different from a key with an
    // empty value, so nothing is written for it.
    build(stored.isValid() ? KeyValues{{"Environment/language", stored}} : KeyValues{});
    QCOMPARE(widget<QComboBox>("languageComboBox")->currentText(), shown);
    ModalAnswerer answerer;
    click(QDialogButtonBox::Ok);
    // No restart warning may appear here, even where Ok stores a code other than the one found, as
    // with de and en: the user did not change the language.
    QCOMPARE(answerer.messages, QStringList());
    QCOMPARE(storedValue("Environment", "language").toString(), taken);
}

void TestPrefPages::languageChangeWarnsOnce()
{
    build({});
    ModalAnswerer answerer;
    auto* combo = widget<QComboBox>("languageComboBox");
    QCOMPARE(combo->count(), 4);
    // The combo box carries the language code as item data beside the visible name; this code is
    // what reaches the store.
    QCOMPARE(combo->itemData(3).toString(), QString("nl"));
    combo->setCurrentIndex(3);
    click(QDialogButtonBox::Apply);
    QCOMPARE(answerer.messages,
             QStringList{"Warning|Restart application in order to activate language change"});
    QCOMPARE(storedValue("Environment", "language").toString(), QString("nl"));
    // Apply has already taken the change. Ok with the same choice finds nothing new, so the count
    // stays at 1 instead of rising to 2.
    click(QDialogButtonBox::Ok);
    QCOMPARE(answerer.messages.size(), 1);
}

// Each row: stored flags all set to this, preset chosen, expected flags
// after Ok (in the order of the names), whether the boxes stay enabled.
void TestPrefPages::widgetPreset_data()
{
    QTest::addColumn<bool>("storedFlags");
    QTest::addColumn<int>("preset");
    QTest::addColumn<QVector<bool>>("expected");
    QTest::addColumn<bool>("enabled");

    // The eight flags follow the order of the key list in widgetPreset. Index 7 is
    // widgetNetworkDev, so the audio preset turns on that one and clears the other seven.
    const QVector<bool> allTrue(8, true);
    QVector<bool> audio(8, false);
    audio[7] = true;
    // Each preset starts from flags it has to change: light from all false, audio from all true. A
    // preset that did nothing would leave the starting values and fail.
    QTest::newRow("light") << false << 1 << allTrue << false;
    QTest::newRow("audio") << true << 2 << audio << false;
    // The test goes through the light preset first, which wants all flags true. Ending with all
    // false shows that the custom entry brings back the held flags instead of keeping what the
    // preset set.
    QTest::newRow("custom keeps held") << false << 0 << QVector<bool>(8, false) << true;
}

void TestPrefPages::widgetPreset()
{
    QFETCH(bool, storedFlags);
    QFETCH(int, preset);
    QFETCH(QVector<bool>, expected);
    QFETCH(bool, enabled);

    // The order must stay in step with the expected vectors, which are read by position.
    const QStringList keys{"widgetArtNetUniv", "widgetArtNetLog", "widgetArtNetStats", "widgetDmxGen",
                           "widgetRdmDev",     "widgetLampPatch", "widgetLampLib",     "widgetNetworkDev"};
    KeyValues stored;
    for (const QString& key : keys)
        stored.append({"Environment/" + key, storedFlags});
    build(stored);
    auto* combo = widget<QComboBox>("comboBoxWidgetPreset");
    QCOMPARE(combo->itemText(0), QString("Custom..."));
    // Leave "Custom..." first so that choosing it again runs the preset.
    combo->setCurrentIndex(preset == 0 ? 1 : 0);
    combo->setCurrentIndex(preset);
    // One box stands for all of them here: a fixed preset locks the boxes, the custom entry leaves
    // them editable.
    QCOMPARE(widget<QCheckBox>("checkBoxLampLib")->isEnabled(), enabled);
    click(QDialogButtonBox::Ok);
    // Each key is checked separately and named in the message, so a failure tells which flag is
    // wrong.
    for (int i = 0; i < keys.size(); ++i)
        QVERIFY2(storedEquals(storedValue("Environment", keys.at(i)), expected.at(i)),
                 qPrintable(keys.at(i)));
    // Showing the page again returns to editable boxes with the held flags.
    click(QDialogButtonBox::Cancel);
    QVERIFY(widget<QCheckBox>("checkBoxLampLib")->isEnabled());
    QCOMPARE(widget<QCheckBox>("checkBoxNetworkDev")->isChecked(), expected.at(7));
}

// Each row: stored queued / status, shown queued / status checked, then
// taken queued / status.
void TestPrefPages::keepAliveMode_data()
{
    QTest::addColumn<bool>("queued");
    QTest::addColumn<bool>("status");
    QTest::addColumn<bool>("queuedShown");
    QTest::addColumn<bool>("statusShown");

    // The two keys can both be true in the store, but the buttons cannot both be checked. Status
    // wins, and Ok then writes queued back as false.
    QTest::newRow("both true -> status") << true << true << false << true;
    QTest::newRow("queued") << true << false << true << false;
    QTest::newRow("status") << false << true << false << true;
    // With neither key set no button is checked, and Ok leaves both false rather than choosing a
    // mode for the user.
    QTest::newRow("neither") << false << false << false << false;
}

void TestPrefPages::keepAliveMode()
{
    QFETCH(bool, queued);
    QFETCH(bool, status);
    QFETCH(bool, queuedShown);
    QFETCH(bool, statusShown);

    build({{"RdmGeneralPref/keepAliveModeQueued", queued}, {"RdmGeneralPref/keepAliveModeStatus", status}});
    QCOMPARE(widget<QRadioButton>("keepAliveModeQueued")->isChecked(), queuedShown);
    QCOMPARE(widget<QRadioButton>("keepAliveModeStatus")->isChecked(), statusShown);
    click(QDialogButtonBox::Ok);
    QCOMPARE(storedValue("RdmGeneralPref", "keepAliveModeQueued").toBool(), queuedShown);
    QCOMPARE(storedValue("RdmGeneralPref", "keepAliveModeStatus").toBool(), statusShown);
}

// Each row: stored value of "viewBackground", style sheet shown, colour
// stored after Ok (invalid: the plain background of the style).
void TestPrefPages::colourButton_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QColor>("taken");

    // The style sheet is compared character for character, so the run of 32 blanks belongs to the
    // expected text.
    const QString solid = "border: 2px solid black; border-radius: 2px;" + QString(32, ' ') + "background:";
    const QString dotted = "border: 2px dotted black; border-radius: 2px;";
    // The default grey: hexadecimal 66 is 6 * 16 + 6 = 102 in each channel.
    QTest::newRow("default") << QVariant() << solid + "#666666" << QColor(102, 102, 102);
    QTest::newRow("colour") << QVariant(QColor(1, 2, 3)) << solid + "#010203" << QColor(1, 2, 3);
    QTest::newRow("text #00ff00") << QVariant("#00ff00") << solid + "#00ff00" << QColor(0, 255, 0);
    // A value that gives no colour is shown with a dotted border and no background. On Ok it is
    // replaced by a real colour, the window colour of the button's palette.
    QTest::newRow("unreadable text") << QVariant("no colour") << dotted << QColor();
    QTest::newRow("number") << QVariant(7) << dotted << QColor();
}

void TestPrefPages::colourButton()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, style);
    QFETCH(QColor, taken);

    build(stored.isValid() ? KeyValues{{"DmxViewPref/viewBackground", stored}} : KeyValues{});
    auto* button = widget<QToolButton>("backgroundColorButton");
    QCOMPARE(button->styleSheet(), style);
    QCOMPARE(button->text(), QString());
    click(QDialogButtonBox::Ok);
    const QVariant value = storedValue("DmxViewPref", "viewBackground");
    // Ok stores a real QColor even when the key held text such as #00ff00 before, so the type is
    // checked as well as the value.
    QCOMPARE(value.userType(), int(QMetaType::QColor));
    const QColor expected = taken.isValid() ? taken : QApplication::palette(button).color(QPalette::Window);
    QCOMPARE(value.value<QColor>(), expected);
    QCOMPARE(m_dialog->getPref("DmxView", "DmxViewPref", "viewBackground").value<QColor>(), expected);
}

// Each row: whether the colour dialog is accepted with a new colour.
void TestPrefPages::colourPick_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("cancel") << false;
    QTest::newRow("choose") << true;
}

void TestPrefPages::colourPick()
{
    QFETCH(bool, accept);
    build({});
    auto* button = widget<QToolButton>("flickerEqualColorButton");
    const QString before = button->styleSheet();
    QColor preset;
    // Called with the modal dialog while button->click() is still waiting for it. It must close
    // the dialog on every path or the click would not return; a dialog of another kind is
    // rejected, which then fails the comparison of the preset colour.
    ModalAnswerer answerer([&](QDialog* dialog) {
        auto* colours = qobject_cast<QColorDialog*>(dialog);
        if (!colours) {
            dialog->reject();
            return;
        }
        // Read before a new colour is set, because this is the colour the dialog was opened with
        // and should be the one currently held.
        preset = colours->currentColor();
        if (accept) {
            colours->setCurrentColor(QColor(0, 0, 255));
            colours->accept();
        } else {
            colours->reject();
        }
    });
    button->click();
    QCOMPARE(preset, QColor(255, 0, 0));
    if (accept)
        QVERIFY(button->styleSheet().endsWith("background:#0000ff"));
    else
        QCOMPARE(button->styleSheet(), before);
    // Held only from the next take: Cancel puts the held colour back.
    QCOMPARE(m_dialog->getPref("DmxView", "DmxViewPref", "flickerEqualColor").value<QColor>(),
             QColor(255, 0, 0));
    // The held colour is still red at this point even if blue was chosen, so the button returns to
    // its first style in both rows.
    click(QDialogButtonBox::Cancel);
    QCOMPARE(button->styleSheet(), before);
}

void TestPrefPages::inSyncDisablesFps()
{
    // The flag is stored as true, so the box is already checked when the dialog appears, and the
    // test can tell showing a value from clicking the box.
    build({{"DmxViewPref/refreshSync", true}});
    auto* sync = widget<QCheckBox>("checkBoxSync");
    auto* fps = widget<QSpinBox>("spinBoxFps");
    QVERIFY(sync->isChecked());
    // Showing the value alone does not change the field.
    QVERIFY(fps->isEnabled());
    // The first click unchecks the box, and the field stays enabled. The second checks it again,
    // and only then is the field disabled, although the box is back in the state it was shown in.
    sync->click();
    QVERIFY(!sync->isChecked());
    QVERIFY(fps->isEnabled());
    sync->click();
    QVERIFY(!fps->isEnabled());
}

// Each row: key, invalid value, field, time the field keeps.
void TestPrefPages::invalidTimeLeavesField_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QTime>("kept");

    // Each row spoils one part of a time and leaves the others valid. Hour 25 with minute 0 and
    // second 0 is no time, so the whole field keeps 10:00.
    QTest::newRow("daily hour 25") << "dailyOnlineEmailHour" << 25 << "dailyOnlineEmailTimeEdit"
                                   << QTime(10, 0);
    QTest::newRow("daily minute 60") << "dailyOnlineEmailMinute" << 60 << "dailyOnlineEmailTimeEdit"
                                     << QTime(10, 0);
    QTest::newRow("daily second -1") << "dailyOnlineEmailSecond" << -1 << "dailyOnlineEmailTimeEdit"
                                     << QTime(10, 0);
    QTest::newRow("double clear hour 24") << "doubleClearHour" << 24 << "doubleClearTimeEdit" << QTime(12, 0);
}

void TestPrefPages::invalidTimeLeavesField()
{
    QFETCH(QString, key);
    QFETCH(int, value);
    QFETCH(QString, field);
    QFETCH(QTime, kept);

    build({});
    auto* edit = widget<QTimeEdit>(qPrintable(field));
    QCOMPARE(edit->time(), kept);
    // Written past the dialog, after it has been built, so the field already shows a valid time
    // when the bad part is loaded.
    storeValue("RdmLogPref", key, value);
    click(QDialogButtonBox::Cancel); // loads the store again
    QCOMPARE(edit->time(), kept);
    click(QDialogButtonBox::Ok);
    // Ok writes the time from the field over the bad part. An hour key gets the kept hour, 10 or
    // 12; minute and second keys get 0, since both kept times are on the full hour.
    QCOMPARE(storedValue("RdmLogPref", key).toInt(), key.endsWith("Hour") ? kept.hour() : 0);
}

void TestPrefPages::doubleClearEnablesTime()
{
    build({{"RdmLogPref/doubleClearCheck", false}});
    auto* check = widget<QCheckBox>("doubleClearCheckBox");
    auto* time = widget<QTimeEdit>("doubleClearTimeEdit");
    QVERIFY(!time->isEnabled());
    // The box sits in the unchecked snapshot group: turn that on to click it.
    widget<QGroupBox>("snapshotLogGroupBox")->setChecked(true);
    // The clicks alternate between on and off. The enclosing group has to be on first, because
    // click() does nothing on a disabled box and the time field would be disabled whatever the box
    // says.
    check->click();
    QVERIFY(time->isEnabled());
    check->click();
    QVERIFY(!time->isEnabled());
    // The third click leaves the box checked, so that Ok has a value to store that differs from
    // the false given at the start.
    check->click();
    click(QDialogButtonBox::Ok);
    QCOMPARE(storedValue("RdmLogPref", "doubleClearCheck").toBool(), true);
    QCOMPARE(storedValue("RdmLogPref", "snapshotLog").toBool(), true);
}

void TestPrefPages::storageDirectoryChooser_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("cancel keeps") << false;
    QTest::newRow("choose replaces") << true;
}

void TestPrefPages::storageDirectoryChooser()
{
    QFETCH(bool, choose);
    // Names without blanks or shared prefixes: the file dialog's completer must
    // not turn the chosen name into another directory that happens to exist.
    QTemporaryDir start(QDir::tempPath() + "/start-XXXXXX");
    QTemporaryDir chosen(QDir::tempPath() + "/chosen-XXXXXX");
    QVERIFY(start.isValid() && chosen.isValid());
    build({{"RdmLogPref/storageLocation", start.path()}});
    auto* field = widget<QLineEdit>("locationLineEdit");
    // The path cannot be typed, so the browse button is the user's way to change it.
    QVERIFY(field->isReadOnly());
    QCOMPARE(field->text(), start.path());

    QString caption;
    // The answerer works inside the click on the browse button and closes whatever dialog appears.
    // The caption is copied out while the dialog still exists and compared after the click has
    // returned.
    ModalAnswerer answerer([&](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (!files) {
            dialog->reject();
            return;
        }
        caption = files->windowTitle();
        if (choose) {
            // Entering the directory and accepting picks it without depending on
            // how far the dialog's file model has listed its parent.
            files->setDirectory(chosen.path());
            // accept() is protected in QFileDialog but public in QDialog, hence the cast. The
            // function is virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(files)->accept();
        } else {
            files->reject();
        }
    });
    widget<QPushButton>("locationBrowseButton")->click();
    QCOMPARE(caption, QString("Select RDM log directory"));
    // Choosing changes the field at once; after a cancel it still shows the directory the test
    // started with.
    QCOMPARE(field->text(), choose ? chosen.path() : start.path());
    // Reaches the store only with Ok.
    QCOMPARE(storedValue("RdmLogPref", "storageLocation").toString(), start.path());
    click(QDialogButtonBox::Ok);
    QCOMPARE(storedValue("RdmLogPref", "storageLocation").toString(), choose ? chosen.path() : start.path());
}

void TestPrefPages::noteKeepsLineBreaks()
{
    build({});
    // The empty line in the middle is part of the check: two line breaks in a row must survive the
    // store as well as single ones.
    const QString note = "first line\nsecond line\n\nlast";
    widget<QPlainTextEdit>("noteTextEdit")->setPlainText(note);
    click(QDialogButtonBox::Ok);
    QCOMPARE(storedValue("GeneralProjInfoPref", "projectNote").toString(), note);
    // Clearing the field is an edit that has not been taken, so Cancel must bring the stored note
    // back, line breaks included.
    widget<QPlainTextEdit>("noteTextEdit")->clear();
    click(QDialogButtonBox::Cancel);
    QCOMPARE(widget<QPlainTextEdit>("noteTextEdit")->toPlainText(), note);
}

void TestPrefPages::formsAreNamed()
{
    build({});
    // The lookup goes by object name, so each form must be in the dialog under the listed name.
    // Renaming a form means changing this list too.
    for (const char* name : {"PrefTabEnvironment1", "PrefTabEnvironment2", "PrefTabGeneralProjInfo",
                             "PrefTabDmxView1", "PrefTabRdm1", "PrefTabRdm2", "PrefTabRdm3"})
        QCOMPARE(dialogWidget<QWidget>(m_dialog.get(), QLatin1String(name))->objectName(), QString(name));
}

// Supplies the QApplication for the dialog and runs the slots of the class above. The include
// after it brings in the moc code that a Q_OBJECT class in a source file needs.
QTEST_MAIN(TestPrefPages)
#include "tst_prefpages.moc"
