/*
 * Drives a preferences dialog through its widgets and buttons and compares the three places where
 * a setting lives: the widget, the value a page holds (read with getPref) and the store. Ok and
 * Apply carry values from the widgets to the other two, Cancel and reloadSettings carry them from
 * the store to page and widget, and Escape carries nothing. Each test function, and each data row,
 * gets a new dialog on a cleared store into which the defaults have been saved. A small page class
 * of its own shows the rules of the page base class.
 */
#include "PrefTestSupport.h"
#include "PreferenceDialog.h"
#include "PreferenceDialogItem.h"
#include "PreferenceTabWidget.h"
#include "Preferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// The preferences dialog driven as the operator drives it: its entries and
// tabs, Ok / Apply / Cancel / Escape, project clearing, and what it writes back.
class TestPrefDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void entriesAndTabs_data();
    void entriesAndTabs();
    void deselectingKeepsTabs();
    void pagesAreNotClipped();
    void dialogLook();
    void getPrefLookup_data();
    void getPrefLookup();
    void okAndApplyStoreAndSignalOnce_data();
    void okAndApplyStoreAndSignalOnce();
    void applyTwiceSignalsTwice();
    void cancelRestoresWidgetsWithoutSignal();
    void escapeKeepsEditsUnsaved();
    void storeChangesSeenAfterReloadOnly();
    void reloadSettingsShowsStoreAndSignals();
    void foreignKeysAreNeverSetBack_data();
    void foreignKeysAreNeverSetBack();
    void clearProjectClearsOnlyProjectPage();
    void pageBaseDefaultsAndSave();
    void invalidPortKeepsDialogOpen_data();
    void invalidPortKeepsDialogOpen();

private:
    PreferenceDialog* dialog() const { return m_dialog.get(); }
    // Looks in the dialog that m_dialog holds at the moment of the call. A pointer got from here
    // dangles once m_dialog is reset, so the tests ask again instead of keeping it.
    template <typename T> T* widget(const char* name) const
    {
        return dialogWidget<T>(m_dialog.get(), QLatin1String(name));
    }
    // Clicks the real button, so the dialog's own handling runs. QDialogButtonBox::button() gives
    // null for a button the box does not have; dialogLook checks that Ok, Apply and Cancel are
    // there.
    void click(QDialogButtonBox::StandardButton which) { m_dialog->buttonBox->button(which)->click(); }

    // Declared before m_dialog and so destroyed after it: the folder, which QTemporaryDir removes
    // in its destructor, outlasts the dialog.
    QTemporaryDir m_settingsDir;
    std::unique_ptr<PreferenceDialog> m_dialog;
};

void TestPrefDialog::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    // The two names and the path together decide which file a plain QSettings() opens, so they are
    // set before the first one is made in init().
    QCoreApplication::setOrganizationName("Korvale");
    QCoreApplication::setApplicationName("OrviNet Monitor");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
}

void TestPrefDialog::init()
{
    // Cleared before the dialog is built, because the pages load from the store and would
    // otherwise start with values of the test before.
    QSettings().clear();
    m_dialog.reset(PreferenceDialog::createWithEntries());
    // Puts the defaults into the store, so that a test can tell a value left alone from one never
    // written, such as the 200 for outletTrafficTime after Cancel.
    m_dialog->saveAllSettings();
}

void TestPrefDialog::cleanup()
{
    // Leaves no dialog behind after the last test, when the QApplication ends.
    m_dialog.reset();
}

// Each row: entry row, table text, entry name, tab titles, page groups.
void TestPrefDialog::entriesAndTabs_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QStringList>("groups");

    QTest::newRow("environment") << 0 << "Environment"
                                 << "Env" << QStringList{"Interface", "Auto Load/Save"}
                                 << QStringList{"Environment", "EnvAuto"};
    QTest::newRow("dmx view") << 1 << "DMX View"
                              << "DmxView" << QStringList{"Layout and colours"} << QStringList{"DmxViewPref"};
    QTest::newRow("rdm") << 2 << "RDM"
                         << "Rdm" << QStringList{"General", "Timing", "Logging"}
                         << QStringList{"RdmGeneralPref", "RdmTimingPref", "RdmLogPref"};
    QTest::newRow("mail") << 3 << "Mail"
                          << "Mail" << QStringList{"Server settings"} << QStringList{"MailAccountPref"};
    QTest::newRow("general") << 4 << "General"
                             << "General" << QStringList{"Project"} << QStringList{"GeneralProjInfoPref"};
}

void TestPrefDialog::entriesAndTabs()
{
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QStringList, tabs);
    QFETCH(QStringList, groups);

    QCOMPARE(dialog()->itemTable->rowCount(), 5);
    QCOMPARE(dialog()->items().size(), 5);
    QCOMPARE(dialog()->itemTable->item(row, 0)->text(), text);
    QCOMPARE(dialog()->items().at(row)->name(), name);

    // Selecting the entry is what fills the tab widget; the tabs read below must be those of this
    // entry alone, in the order of its pages.
    dialog()->itemTable->selectRow(row);
    QStringList shown;
    QStringList shownGroups;
    for (int i = 0; i < dialog()->tabWidget->count(); ++i) {
        shown.append(dialog()->tabWidget->tabText(i));
        // The cast is right only as long as every tab is a PreferenceTabWidget.
        shownGroups.append(static_cast<PreferenceTabWidget*>(dialog()->tabWidget->widget(i))->group());
    }
    QCOMPARE(shown, tabs);
    QCOMPARE(shownGroups, groups);
}

void TestPrefDialog::deselectingKeepsTabs()
{
    // The first entry is selected from the start.
    QCOMPARE(dialog()->itemTable->currentRow(), 0);
    // The number of tabs tells which entry is shown: Environment has 2, RDM has 3.
    QCOMPARE(dialog()->tabWidget->count(), 2);
    dialog()->itemTable->selectRow(2);
    QCOMPARE(dialog()->tabWidget->count(), 3);
    // This changes the selection to nothing at all; the tabs of RDM must stay rather than be
    // emptied or go back to the first entry.
    dialog()->itemTable->clearSelection();
    QCOMPARE(dialog()->tabWidget->count(), 3);
    QCOMPARE(dialog()->tabWidget->tabText(2), QString("Logging"));
}

// The tab area may shrink below what a page needs; every page must still get
// at least its minimum size when its entry is shown.
void TestPrefDialog::pagesAreNotClipped()
{
    // Pages get their real sizes from the layout only once the dialog is shown.
    dialog()->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog()));
    for (int row = 0; row < dialog()->itemTable->rowCount(); ++row) {
        dialog()->itemTable->selectRow(row);
        for (int tab = 0; tab < dialog()->tabWidget->count(); ++tab) {
            dialog()->tabWidget->setCurrentIndex(tab);
            QWidget* page = dialog()->tabWidget->currentWidget();
            // The layout may need some turns of the event loop after a tab change, so the check is
            // repeated until it holds or the time runs out; the message then gives actual and
            // needed size.
            QTRY_VERIFY2(page->width() >= page->minimumSizeHint().width() &&
                             page->height() >= page->minimumSizeHint().height(),
                         qPrintable(QString("%1: %2x%3, needs %4x%5")
                                        .arg(dialog()->tabWidget->tabText(tab))
                                        .arg(page->width())
                                        .arg(page->height())
                                        .arg(page->minimumSizeHint().width())
                                        .arg(page->minimumSizeHint().height())));
        }
    }
}

void TestPrefDialog::dialogLook()
{
    QCOMPARE(dialog()->windowTitle(), QString("Preferences"));
    QCOMPARE(dialog()->objectName(), QString("PreferenceDialog"));
    QCOMPARE(dialog()->itemTable->horizontalHeaderItem(0)->text(), QString("Preference"));
    QCOMPARE(dialog()->itemTable->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(dialog()->itemTable->selectionMode(), QAbstractItemView::SingleSelection);
    // Compares the whole set of flags, so an extra button fails as well as a missing one.
    QCOMPARE(dialog()->buttonBox->standardButtons(),
             QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel);
    QVERIFY(dialog()->isSizeGripEnabled());
}

// Each row: entry, group, key, expected value (invalid: nothing there).
void TestPrefDialog::getPrefLookup_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("env first page") << "Env"
                                    << "Environment"
                                    << "language" << QVariant("en");
    QTest::newRow("env second page") << "Env"
                                     << "EnvAuto"
                                     << "autoSaveProject" << QVariant(false);
    // The group and key exist, but under DmxView: the entry name must limit the search to that
    // entry's own pages.
    QTest::newRow("group of another entry") << "Env"
                                            << "DmxViewPref"
                                            << "alignVal" << QVariant();
    QTest::newRow("unknown entry") << "Nope"
                                   << "Environment"
                                   << "language" << QVariant();
    QTest::newRow("unknown key") << "Rdm"
                                 << "RdmTimingPref"
                                 << "nope" << QVariant();
    QTest::newRow("entry name is case-sensitive") << "env"
                                                  << "Environment"
                                                  << "language" << QVariant();
    QTest::newRow("rdm timing") << "Rdm"
                                << "RdmTimingPref"
                                << "outletTrafficTime" << QVariant(200);
    // An empty string is still a valid QVariant, so this key counts as found, unlike the rows that
    // expect QVariant().
    QTest::newRow("general") << "General"
                             << "GeneralProjInfoPref"
                             << "projectName" << QVariant(QString());
}

void TestPrefDialog::getPrefLookup()
{
    QFETCH(QString, item);
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    const QVariant value = dialog()->getPref(item, group, key);
    // Validity is compared first because an invalid QVariant converts to 0, false or an empty
    // string. For a row that expects nothing, the test ends with this check.
    QCOMPARE(value.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(value, expected);
}

void TestPrefDialog::okAndApplyStoreAndSignalOnce_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("closes");
    QTest::newRow("ok") << int(QDialogButtonBox::Ok) << true;
    QTest::newRow("apply") << int(QDialogButtonBox::Apply) << false;
}

void TestPrefDialog::okAndApplyStoreAndSignalOnce()
{
    QFETCH(int, button);
    QFETCH(bool, closes);
    QSignalSpy changed(dialog(), &PreferenceDialog::settingChanged);
    dialog()->show();
    // One edit in each of four entries, while only the first entry is shown. Each new value
    // differs from its default (align goes from 12 to 16, for example), so a page that was left
    // out of the saving is noticed.
    widget<QCheckBox>("checkBoxArtNetLog")->setChecked(false);
    widget<QSpinBox>("spinBoxAlign")->setValue(16);
    widget<QCheckBox>("checkBoxIgnoreDuid")->setChecked(true);
    widget<QLineEdit>("projNameLineEdit")->setText("Arena");

    click(QDialogButtonBox::StandardButton(button));

    // Four pages changed but one signal is expected: it belongs to the click, not to a page or a
    // key.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(dialog()->isVisible(), !closes);
    QCOMPARE(storedValue("Environment", "widgetArtNetLog").toBool(), false);
    QCOMPARE(storedValue("DmxViewPref", "alignVal").toInt(), 16);
    QCOMPARE(storedValue("RdmGeneralPref", "ignoreDuid").toBool(), true);
    QCOMPARE(storedValue("GeneralProjInfoPref", "projectName").toString(), QString("Arena"));
    // The pages must hold the new values too, since getPref answers from them and not from the
    // store.
    QCOMPARE(dialog()->getPref("DmxView", "DmxViewPref", "alignVal").toInt(), 16);
    QCOMPARE(dialog()->getPref("General", "GeneralProjInfoPref", "projectName").toString(), QString("Arena"));
}

void TestPrefDialog::applyTwiceSignalsTwice()
{
    QSignalSpy changed(dialog(), &PreferenceDialog::settingChanged);
    widget<QSpinBox>("spinBoxOffset")->setValue(3);
    click(QDialogButtonBox::Apply);
    // Nothing was edited since the first click, yet the signal comes again: a receiver cannot take
    // it as proof that some value changed.
    click(QDialogButtonBox::Apply);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(storedValue("DmxViewPref", "offsetVal").toInt(), 3);
}

void TestPrefDialog::cancelRestoresWidgetsWithoutSignal()
{
    QSignalSpy changed(dialog(), &PreferenceDialog::settingChanged);
    dialog()->show();
    widget<QCheckBox>("projectAutoSaveCheckBox")->setChecked(true);
    widget<QSpinBox>("spinBoxOutletTrafficTime")->setValue(500);
    widget<QPlainTextEdit>("noteTextEdit")->setPlainText("draft");

    click(QDialogButtonBox::Cancel);

    QCOMPARE(changed.count(), 0);
    QVERIFY(!dialog()->isVisible());
    // The widgets are back at the stored defaults: off, 200 and empty text.
    QCOMPARE(widget<QCheckBox>("projectAutoSaveCheckBox")->isChecked(), false);
    QCOMPARE(widget<QSpinBox>("spinBoxOutletTrafficTime")->value(), 200);
    QCOMPARE(widget<QPlainTextEdit>("noteTextEdit")->toPlainText(), QString());
    QCOMPARE(storedValue("EnvAuto", "autoSaveProject").toBool(), false);
    QCOMPARE(storedValue("RdmTimingPref", "outletTrafficTime").toInt(), 200);
}

void TestPrefDialog::escapeKeepsEditsUnsaved()
{
    QSignalSpy changed(dialog(), &PreferenceDialog::settingChanged);
    dialog()->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog()));
    widget<QCheckBox>("projectAutoLoadCheckBox")->setChecked(true);

    // QDialog turns Escape into reject(). Unlike the Cancel button, this path must not put the
    // widgets back, which the second half of the test relies on.
    QTest::keyClick(dialog(), Qt::Key_Escape);

    QVERIFY(!dialog()->isVisible());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(storedValue("EnvAuto", "autoLoadProject").toBool(), false);
    // The edit lives in the widget only: neither the store nor the page's held value has taken it.
    QCOMPARE(dialog()->getPref("Env", "EnvAuto", "autoLoadProject").toBool(), false);
    // Opened again, the edit is still there and Ok stores it.
    dialog()->show();
    QCOMPARE(widget<QCheckBox>("projectAutoLoadCheckBox")->isChecked(), true);
    click(QDialogButtonBox::Ok);
    QCOMPARE(storedValue("EnvAuto", "autoLoadProject").toBool(), true);
    QCOMPARE(changed.count(), 1);
}

void TestPrefDialog::storeChangesSeenAfterReloadOnly()
{
    storeValue("RdmTimingPref", "keepAliveInterval", 7);
    // The page still answers with the 2 it loaded in init(), although the store now holds 7.
    QCOMPARE(dialog()->getPref("Rdm", "RdmTimingPref", "keepAliveInterval").toInt(), 2);
    // Cancel loads the pages from the store again, so it does more than undo edits: it also brings
    // in the 7 stored from outside. The click works on a dialog that was never shown.
    click(QDialogButtonBox::Cancel);
    QCOMPARE(dialog()->getPref("Rdm", "RdmTimingPref", "keepAliveInterval").toInt(), 7);
    QCOMPARE(widget<QSpinBox>("spinBoxKeepAliveInterval")->value(), 7);
}

void TestPrefDialog::reloadSettingsShowsStoreAndSignals()
{
    QSignalSpy changed(dialog(), &PreferenceDialog::settingChanged);
    // As when a project is opened: its settings were copied into the store.
    storeValue("GeneralProjInfoPref", "projectName", "Opera");
    storeValue("DmxViewPref", "showBars", true);
    // Takes the same way from store to page to widget as Cancel, but with a signal, because the
    // settings in use may now be different ones.
    dialog()->reloadSettings();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(widget<QLineEdit>("projNameLineEdit")->text(), QString("Opera"));
    QCOMPARE(widget<QCheckBox>("checkBoxShowBars")->isChecked(), true);
    QCOMPARE(dialog()->getPref("General", "GeneralProjInfoPref", "projectName").toString(), QString("Opera"));
}

// Keys that other code writes into a page's group while the program runs:
// Ok must leave the newer stored value alone. Each row: group, key, value
// stored before the dialog loaded, value stored by other code afterwards.
void TestPrefDialog::foreignKeysAreNeverSetBack_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QVariant>("after");

    QTest::newRow("sequence number counted up") << "RdmLogPref"
                                                << "logSequenceNo" << QVariant(7) << QVariant(9);
    // An invalid "before" means that the key is not in the store when the dialog loads, so the
    // page has never seen it.
    QTest::newRow("sequence number from none") << "RdmLogPref"
                                               << "logSequenceNo" << QVariant() << QVariant(3);
    QTest::newRow("last project file")
        << "EnvAuto"
        << "lastProjectFile" << QVariant("/shows/old.ovx") << QVariant("/shows/new.ovx");
    QTest::newRow("widget set flag") << "Environment"
                                     << "widgetSet" << QVariant() << QVariant(1);
}

void TestPrefDialog::foreignKeysAreNeverSetBack()
{
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QVariant, before);
    QFETCH(QVariant, after);

    // init() has already built a dialog, but the "before" value must be in the store while the
    // pages load. So the store is cleared again and a second dialog replaces the first.
    QSettings().clear();
    if (before.isValid())
        storeValue(group, key, before);
    m_dialog.reset(PreferenceDialog::createWithEntries());
    m_dialog->saveAllSettings();

    // With the first row the page loaded 7 and the store now holds 9. If Ok wrote back everything
    // the page had loaded, the number would fall to 7 again.
    storeValue(group, key, after);
    click(QDialogButtonBox::Ok);
    // Compared as text, because a settings file can give a number back as a string.
    QCOMPARE(storedValue(group, key).toString(), after.toString());
    // A second save must not bring the old value back either.
    click(QDialogButtonBox::Apply);
    QCOMPARE(storedValue(group, key).toString(), after.toString());
}

void TestPrefDialog::clearProjectClearsOnlyProjectPage()
{
    storeValue("GeneralProjInfoPref", "projectName", "Old show");
    storeValue("GeneralProjInfoPref", "projectNote", "line one\nline two");
    // Makes the page hold "Old show" and the note, so that clearing has something to remove from
    // page and widgets as well as from the store.
    m_dialog->reloadSettings();
    // Made after reloadSettings(), whose own signal would otherwise raise the count to 2.
    QSignalSpy changed(dialog(), &PreferenceDialog::settingChanged);

    // Unapplied edits everywhere.
    widget<QLineEdit>("creatorLineEdit")->setText("unapplied");
    // Edits on pages outside the project group; their defaults are on and "My place", which the
    // checks at the end expect back.
    widget<QCheckBox>("checkBoxRdmDev")->setChecked(false);
    widget<QLineEdit>("placeLineEdit")->setText("unapplied place");

    dialog()->clearProjectSettings();

    QCOMPARE(changed.count(), 1);
    // Two of these keys had stored text and projectCreator had only an unapplied edit; all five
    // must end empty, in the store and in the page.
    const QStringList projectKeys{"projectName", "projectCreator", "projectEmail", "projectPhone",
                                  "projectNote"};
    for (const QString& key : projectKeys) {
        QCOMPARE(storedValue("GeneralProjInfoPref", key).toString(), QString());
        QCOMPARE(dialog()->getPref("General", "GeneralProjInfoPref", key).toString(), QString());
    }
    QCOMPARE(widget<QLineEdit>("projNameLineEdit")->text(), QString());
    QCOMPARE(widget<QLineEdit>("creatorLineEdit")->text(), QString());
    QCOMPARE(widget<QPlainTextEdit>("noteTextEdit")->toPlainText(), QString());
    // Other pages drop their edits and store nothing.
    QCOMPARE(widget<QCheckBox>("checkBoxRdmDev")->isChecked(), true);
    QCOMPARE(widget<QLineEdit>("placeLineEdit")->text(), QString("My place"));
    QCOMPARE(storedValue("Environment", "widgetRdmDev").toBool(), true);
    QCOMPARE(storedValue("RdmLogPref", "placeLocation").toString(), QString("My place"));
}

// A page of its own, to see the base class rules without any real page.
class ProbePage : public PreferenceTabWidget
{
public:
    ProbePage() : PreferenceTabWidget("Probe", "ProbeGroup") {}
    // Counts the calls, so that a test can see when the base class asks the page to show its
    // values.
    void showSettings() override { ++shown; }
    // The test stores "held" beforehand and leaves "owned" out, so one default meets a stored
    // value and the other fills a gap.
    void setDefaults() override
    {
        setDefaultValue("owned", 1);
        setDefaultValue("held", 2);
    }
    // There are no widgets to read, so what the page holds changes only through loading, defaults
    // and setValue().
    void takeSettings() override {}
    void restoreSettings() override { showSettings(); }
    int shown = 0;
};

void TestPrefDialog::pageBaseDefaultsAndSave()
{
    // Stored before the page exists, so that it finds them on loading: "held" competes with a
    // default, "sub/nested" lies in a subgroup, and "foreign" has no default.
    storeValue("ProbeGroup", "held", "text");
    storeValue("ProbeGroup", "sub/nested", 5);
    storeValue("ProbeGroup", "foreign", "x");
    ProbePage* page = new ProbePage;
    PreferenceDialogItem item("Probe");
    // Loading has to happen here and not in the base constructor: a virtual call made there would
    // not reach ProbePage's overrides, and shown would stay 0.
    item.addPage(page);
    QCOMPARE(page->shown, 1);
    // A stored value is never replaced by a default, whatever its type.
    QCOMPARE(page->value("held").toString(), QString("text"));
    QCOMPARE(page->value("owned").toInt(), 1);
    QCOMPARE(page->value("sub/nested").toInt(), 5);
    QCOMPARE(item.getPref("ProbeGroup", "foreign").toString(), QString("x"));
    // Group names are compared with regard to case, like the entry names in getPrefLookup.
    QVERIFY(!item.getPref("probegroup", "owned").isValid());
    // An invalid held value counts as held.
    page->setValue("invalid", QVariant());
    page->setDefaultValue("invalid", 3);
    QVERIFY(!page->value("invalid").isValid());

    // firstPage() starts the walk and nextPage() goes on from there, so the order of the calls
    // matters; with a single page the second call already gives null.
    QCOMPARE(item.firstPage(), page);
    QCOMPARE(item.nextPage(), nullptr);

    // Only owned keys go back to the store.
    storeValue("ProbeGroup", "foreign", "changed elsewhere");
    item.savePages();
    // The key was not in the store before, so the 1 can only have come from savePages(). For
    // "foreign" the page still holds "x", which must not be written over the newer text.
    QCOMPARE(storedValue("ProbeGroup", "owned").toInt(), 1);
    QCOMPARE(storedValue("ProbeGroup", "foreign").toString(), QString("changed elsewhere"));
}

void TestPrefDialog::invalidPortKeepsDialogOpen_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("Ok") << int(QDialogButtonBox::Ok);
    QTest::newRow("Apply") << int(QDialogButtonBox::Apply);
}

// A port the mail page cannot take: Ok and Apply take nothing, the dialog stays
// open on the mail page with the cause under the field; corrected, they work.
void TestPrefDialog::invalidPortKeepsDialogOpen()
{
    QFETCH(int, button);
    const auto which = QDialogButtonBox::StandardButton(button);
    // Starts on another entry, so that row 3 being current later can only come from the refused
    // click.
    dialog()->itemTable->selectRow(0);
    dialog()->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog()));
    const QVariant storedPort = storedValue("MailAccountPref", "smtpPort");
    // A valid edit on a page that comes before Mail. If the pages were stored one after the other
    // until the bad one, 17 would already be in the store.
    widget<QSpinBox>("spinBoxAlign")->setValue(17);
    // Port numbers end at 65535, so 70000 is a number but not a port.
    widget<QLineEdit>("portLineEdit")->setText("70000");
    QSignalSpy changed(dialog(), &PreferenceDialog::settingChanged);
    QSignalSpy accepted(dialog(), &QDialog::accepted);

    click(which);
    QVERIFY(dialog()->isVisible());
    QCOMPARE(accepted.count(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(dialog()->itemTable->currentRow(), 3);
    auto* page = qobject_cast<PreferenceTabWidget*>(dialog()->tabWidget->currentWidget());
    QVERIFY(page);
    QCOMPARE(page->group(), QStringLiteral("MailAccountPref"));
    // isVisible() is true only when every parent is visible too, so this also proves that the mail
    // page is the one on screen.
    QVERIFY(widget<QLabel>("portMessage")->isVisible());
    QCOMPARE(storedValue("MailAccountPref", "smtpPort"), storedPort);
    QVERIFY(storedValue("DmxViewPref", "alignVal").toInt() != 17);
    // The wrong text stays in the field for the operator to correct.
    QCOMPARE(widget<QLineEdit>("portLineEdit")->text(), QStringLiteral("70000"));

    widget<QLineEdit>("portLineEdit")->setText("2525");
    click(which);
    // The spy has counted since before the refused click, so 1 means that only the second click
    // signalled.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(storedValue("MailAccountPref", "smtpPort").toInt(), 2525);
    QCOMPARE(storedValue("DmxViewPref", "alignVal").toInt(), 17);
    // Ok accepts the dialog and closes it; Apply stores the same values but leaves it open and
    // never accepts.
    QCOMPARE(accepted.count(), which == QDialogButtonBox::Ok ? 1 : 0);
    QCOMPARE(dialog()->isVisible(), which != QDialogButtonBox::Ok);
}

QTEST_MAIN(TestPrefDialog)
#include "tst_prefdialog.moc"
