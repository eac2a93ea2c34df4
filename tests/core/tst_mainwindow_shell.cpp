/*
 * Tests the small parts around the main window by building one, or calling a static function, and
 * comparing what it shows with fixed expectations. User actions are simulated with Qt Test clicks,
 * typed keys and hand-made events, and signals are counted with spies. Each test makes its own
 * objects, so the tests do not build on one another; they rely only on initTestCase() having set
 * up the resources and settings first. The palette, MAC address and PID file checks take their
 * cases from data rows.
 */
#include "CentralTabWidget.h"
#include "ClickableLabel.h"
#include "CommandLine.h"
#include "DisplayStyle.h"
#include "MainWindowTestSupport.h"
#include "OrviNodeReset.h"
#include "RdmManCustomPid.h"
#include "VersionDialog.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

// The small widgets of the main window's shell, the about box, the night
// look and the custom PID file check.
class TestMainWindowShell : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void centralTabWidgetFresh();
    void commandLineTakesNoInput();
    void clickableLabel();
    void aboutBox();
    void aboutTextFilled();
    void nightPalette_data();
    void nightPalette();
    void nightStyleSheet();
    void nodeResetWantsAMac_data();
    void nodeResetWantsAMac();
    void customPidFile_data();
    void customPidFile();
};

void TestMainWindowShell::initTestCase()
{
    // Registers the compiled-in resources by hand. This is needed when they sit in a static
    // library, where the linker may leave out their initialiser. nightStyleSheet() loads its icons
    // from them.
    Q_INIT_RESOURCE(resources);
    MainWindowTest::usePrivateSettings();
}

void TestMainWindowShell::centralTabWidgetFresh()
{
    CentralTabWidget central;
    QCOMPARE(central.objectName(), QStringLiteral("CentralTabWidgetClass"));
    QTabWidget* tabs = central.tabWidget();
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Fixture Plan"));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("fixturePlanTab"));
    // The cast gives null for any other layout type, and the QVERIFY below then ends the test
    // before the pointer is used.
    auto* layout = qobject_cast<QHBoxLayout*>(central.layout());
    QVERIFY(layout);
    QCOMPARE(layout->spacing(), 0);
    QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
}

void TestMainWindowShell::commandLineTakesNoInput()
{
    CommandLine line;
    line.show();
    // Focus and typing need a window on screen. Waiting for it makes sure the refusal checked
    // below comes from the disabled field and not from a hidden window.
    QVERIFY(QTest::qWaitForWindowExposed(&line));
    auto* label = line.findChild<QLabel*>();
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Command:"));
    QLineEdit* field = line.field();
    QVERIFY(!field->isEnabled());
    // A disabled widget does not take focus or typed text, so both attempts must leave no trace.
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("reset"));
    QVERIFY(!field->hasFocus());
    QCOMPARE(field->text(), QString());
}

void TestMainWindowShell::clickableLabel()
{
    ClickableLabel label;
    QSignalSpy clicked(&label, &ClickableLabel::clicked);
    // The right button counts as well as the left: one click of each must give two signals.
    QTest::mouseClick(&label, Qt::RightButton);
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(clicked.count(), 2);

    // Enter and Leave are sent directly, so the result does not depend on where the real pointer
    // is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&label, &enter);
    QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
    // Another cursor is set in between to show that Leave sets the arrow whatever was there, and
    // does not merely undo the hand.
    label.setCursor(Qt::WaitCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    QCOMPARE(label.cursor().shape(), Qt::ArrowCursor);
}

void TestMainWindowShell::aboutBox()
{
    QWidget parent;
    VersionDialog box(&parent);
    QCOMPARE(box.windowTitle(), QStringLiteral("About OrviNet Monitor"));
    // Qt 5 gives dialogs the help button hint by default, so its absence shows that the box
    // removes it.
    QVERIFY(!(box.windowFlags() & Qt::WindowContextHelpButtonHint));
    // SetFixedSize holds the dialog at its size hint, so the user cannot resize it.
    QCOMPARE(box.layout()->sizeConstraint(), QLayout::SetFixedSize);
    auto* buttons = box.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QCOMPARE(buttons->buttons().size(), 1);
    QVERIFY(buttons->button(QDialogButtonBox::Close));

    box.show();
    QSignalSpy finished(&box, &QDialog::finished);
    // Close has the reject role in a QDialogButtonBox, so the click must end the dialog as
    // rejected, with a single finished() signal.
    buttons->button(QDialogButtonBox::Close)->click();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(box.result(), int(QDialog::Rejected));
    QVERIFY(!box.isVisible());

    // The label is recognised by its heading. Without this flag the test would pass when no label
    // matched, because the checks inside the loop would never run.
    bool hasRichText = false;
    for (QLabel* label : box.findChildren<QLabel*>()) {
        if (label->text().startsWith(QStringLiteral("<h3>"))) {
            hasRichText = true;
            QVERIFY(label->openExternalLinks());
            QVERIFY(label->wordWrap());
        }
    }
    QVERIFY(hasRichText);
}

void TestMainWindowShell::aboutTextFilled()
{
    const QString text = VersionDialog::aboutText();
    // Version and build are spelled out here, so this text has to change along with them. The %1
    // is the word size, 64 on a 64-bit build.
    QVERIFY2(
        text.startsWith(QStringLiteral("<h3>OrviNet Monitor V 2.3.7 (%1 bit)</h3>Build 2.3.7 (0ff6702) of ")
                            .arg(QSysInfo::WordSize)),
        qPrintable(text));
    QVERIFY(text.contains(QString::number(QDate::currentDate().year())));
    QVERIFY(text.contains(QStringLiteral("5.15.18")));
    // qVersion() names the Qt library loaded at run time, which can differ from the one the
    // program was built with.
    QVERIFY(text.contains(QLatin1String(qVersion())));
    QVERIFY(text.contains(QStringLiteral(">Korvale</a>")));
    // Every placeholder was filled.
    QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("%[0-9]"))), qPrintable(text));
}

void TestMainWindowShell::nightPalette_data()
{
    // Group and role travel as int and are cast back to the palette enums in nightPalette().
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("colour");
    // This is the active group alone. The "inactive Window" row below samples the inactive group
    // separately.
    const int all = QPalette::Active;
    const int disabled = QPalette::Disabled;
    QTest::newRow("Window") << all << int(QPalette::Window) << QColor("#343640");
    QTest::newRow("WindowText") << all << int(QPalette::WindowText) << QColor(Qt::white);
    QTest::newRow("Base") << all << int(QPalette::Base) << QColor("#2a2b31");
    // The same colour as Window, written in decimal: #343640 is 52, 54, 64.
    QTest::newRow("AlternateBase") << all << int(QPalette::AlternateBase) << QColor(52, 54, 64);
    QTest::newRow("ToolTipBase") << all << int(QPalette::ToolTipBase) << QColor(Qt::white);
    QTest::newRow("ToolTipText") << all << int(QPalette::ToolTipText) << QColor(Qt::white);
    QTest::newRow("Text") << all << int(QPalette::Text) << QColor("#ccd1cd");
    QTest::newRow("Button") << all << int(QPalette::Button) << QColor(52, 54, 64);
    QTest::newRow("ButtonText") << all << int(QPalette::ButtonText) << QColor(Qt::white);
    QTest::newRow("BrightText") << all << int(QPalette::BrightText) << QColor(Qt::red);
    // The same colour as Text: #ccd1cd is 204, 209, 205.
    QTest::newRow("Link") << all << int(QPalette::Link) << QColor(204, 209, 205);
    QTest::newRow("Highlight") << all << int(QPalette::Highlight) << QColor("#4a5c86");
    QTest::newRow("HighlightedText") << all << int(QPalette::HighlightedText) << QColor(Qt::white);
    QTest::newRow("inactive Window") << int(QPalette::Inactive) << int(QPalette::Window) << QColor("#343640");
    QTest::newRow("disabled ButtonText") << disabled << int(QPalette::ButtonText) << QColor(Qt::gray);
    QTest::newRow("disabled Text") << disabled << int(QPalette::Text) << QColor(Qt::gray);
    QTest::newRow("disabled BrightText") << disabled << int(QPalette::BrightText) << QColor(Qt::gray);
    QTest::newRow("disabled WindowText") << disabled << int(QPalette::WindowText) << QColor(Qt::gray);
    // darker(150) divides the brightness by 1.5, which takes the strongest channel, blue, from 64
    // to about 42.
    QTest::newRow("disabled Button") << disabled << int(QPalette::Button) << QColor(52, 54, 64).darker(150);
}

void TestMainWindowShell::nightPalette()
{
    QFETCH(int, group);
    QFETCH(int, role);
    QFETCH(QColor, colour);
    const QPalette palette = DisplayStyle::nightPalette();
    QCOMPARE(palette.color(QPalette::ColorGroup(group), QPalette::ColorRole(role)), colour);
}

void TestMainWindowShell::nightStyleSheet()
{
    // The sheet is compared as one string, so a single changed space fails. The compiler joins the
    // literals, and the line breaks between them are not part of the text.
    QCOMPARE(
        DisplayStyle::nightStyleSheet(),
        QStringLiteral(
            "QToolTip {color: #ffffff; background-color: #507251;border: 1px solid "
            "white;}QCheckBox::indicator:"
            "checked, QTreeView::indicator:checked, QTableView::indicator:checked {image: "
            "url(:/icons/checkbox_checked);}QCheckBox::indicator:unchecked, QTreeView::indicator:unchecked, "
            "QTableView::indicator:unchecked {image: url(:/icons/checkbox_unchecked);}QCheckBox::indicator:"
            "checked:disabled, QTreeView::indicator:checked:disabled, QTableView::indicator:checked:disabled "
            "{image: url(:/icons/checkbox_checked_disabled);}QCheckBox::indicator:unchecked:disabled, "
            "QTreeView::indicator:unchecked:disabled, QTableView::indicator:unchecked:disabled {image: "
            "url(:/icons/checkbox_unchecked_disabled);}"));
    // The images it names are in the program.
    for (const char* name : {"checkbox_checked", "checkbox_unchecked", "checkbox_checked_disabled",
                             "checkbox_unchecked_disabled"})
        QVERIFY2(!QPixmap(QStringLiteral(":/icons/") + name).isNull(), name);
}

void TestMainWindowShell::nodeResetWantsAMac_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("empty") << "" << false;
    // Mixes cases on purpose: 4B and 2a are both accepted, and the signal must then carry
    // 02:4b:56:00:10:2a.
    QTest::newRow("complete") << "02:4B:56:00:10:2a" << true;
    QTest::newRow("five groups") << "02:4b:56:00:10" << false;
    QTest::newRow("not hex") << "02:4b:56:00:10:zz" << false;
}

void TestMainWindowShell::nodeResetWantsAMac()
{
    QFETCH(QString, mac);
    QFETCH(bool, enabled);
    OrviNodeReset reset(QString(), nullptr);
    // Checked before any text is set. In the empty row setText() changes nothing, so the button
    // has to stay as it started.
    QVERIFY(!reset.resetButton()->isEnabled());
    QSignalSpy requested(&reset, &OrviNodeReset::resetRequested);
    reset.macEdit()->setText(mac);
    QCOMPARE(reset.resetButton()->isEnabled(), enabled);
    // click() does nothing on a disabled button, so an incomplete address must not lead to a
    // request.
    reset.resetButton()->click();
    QCOMPARE(requested.count(), enabled ? 1 : 0);
    if (enabled)
        QCOMPARE(requested.first().first().toString(), mac.toLower());
}

void TestMainWindowShell::customPidFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem"); // part of the message; empty: usable
    QTest::newRow("usable") << QByteArray("<?xml version=\"1.0\"?><RdmManCustomPid/>") << QString();
    QTest::newRow("wrong root") << QByteArray("<RdmSchedule/>") << "root element is \"RdmSchedule\"";
    QTest::newRow("empty file") << QByteArray() << "is not valid XML";
    QTest::newRow("truncated") << QByteArray("<RdmManCustomPid><Pid") << "is not valid XML";
    // The length is passed because the data begins with a NUL byte. Without it the array would end
    // there and be the same as the "empty file" row.
    QTest::newRow("binary") << QByteArray("\x00\xff\x10\x80", 4) << "is not valid XML";
    // A lone dash is a mark for customPidFile() to write no file at all.
    QTest::newRow("missing") << QByteArray("-") << "cannot be read";
}

void TestMainWindowShell::customPidFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("custom.xml"));
    if (content != "-") {
        // The file lives only in this block: its destructor flushes and closes it, so the check
        // below reads the full content.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QString result = checkRdmManCustomPidFile(path);
    // An empty result means the file is usable. Otherwise the message must give both the reason
    // and the file name, so that the user knows which file to look at.
    if (problem.isEmpty())
        QCOMPARE(result, QString());
    else
        QVERIFY2(result.contains(problem) && result.contains(QStringLiteral("custom.xml")),
                 qPrintable(result));
}

// Widgets need a full QApplication, so the guiless main would not do here.
QTEST_MAIN(TestMainWindowShell)
#include "tst_mainwindow_shell.moc"
