/*
 * Exercises the small shell widgets, the about box, the night look, the node reset window and the
 * custom PID file check. The reset tests run on a fake transport that records the bind and the
 * datagrams in place of a real socket, reached through the ResetWindow helper. Message boxes block
 * their caller, so whatever answers them is set up before the action that opens them. Data tables
 * pair each input with the exact text, colour or bytes expected.
 */
#include "CentralTabWidget.h"
#include "ClickableLabel.h"
#include "CommandLine.h"
#include "DisplayStyle.h"
#include "MainWindowTestSupport.h"
#include "OrviNodeReset.h"
#include "RdmManCustomPid.h"
#include "UdpMessageFakeTransport.h"
#include "VersionDialog.h"

#include <QCheckBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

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
    void nodeResetForm();
    void nodeReset_data();
    void nodeReset();
    void nodeResetQuestionDefaultsToNo();
    void nodeResetBindFailure();
    void customPidFile_data();
    void customPidFile();
};

void TestMainWindowShell::initTestCase()
{
    // Registers the compiled-in resources explicitly, which Qt needs when they are linked from a
    // static library. The icon checks in nightStyleSheet() depend on them.
    Q_INIT_RESOURCE(resources);
    MainWindowTest::usePrivateSettings();
}

void TestMainWindowShell::centralTabWidgetFresh()
{
    CentralTabWidget central;
    QCOMPARE(central.objectName(), QStringLiteral("CentralTabWidgetClass"));
    QTabWidget* tabs = central.tabWidget();
    // A fresh widget has just the plan page, already current, so the window never starts without a
    // page.
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Fixture Plan"));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("fixturePlanTab"));
    auto* layout = qobject_cast<QHBoxLayout*>(central.layout());
    QVERIFY(layout);
    QCOMPARE(layout->spacing(), 0);
    // Zero spacing and margins let the tabs fill the whole area.
    QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
}

void TestMainWindowShell::commandLineTakesNoInput()
{
    CommandLine line;
    line.show();
    QVERIFY(QTest::qWaitForWindowExposed(&line));
    auto* label = line.findChild<QLabel*>();
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Command:"));
    QLineEdit* field = line.field();
    QVERIFY(!field->isEnabled());
    // A disabled widget accepts neither focus nor key events, so both attempts below must leave
    // the field unfocused and empty.
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("reset"));
    QVERIFY(!field->hasFocus());
    QCOMPARE(field->text(), QString());
}

void TestMainWindowShell::clickableLabel()
{
    ClickableLabel label;
    QSignalSpy clicked(&label, &ClickableLabel::clicked);
    QTest::mouseClick(&label, Qt::RightButton);
    QTest::mouseClick(&label, Qt::LeftButton);
    // One click came from each mouse button, so the count of two shows that the signal does not
    // depend on the button.
    QCOMPARE(clicked.count(), 2);

    QEvent enter(QEvent::Enter);
    // The events are sent straight to the label, so the result does not depend on where the real
    // pointer is.
    QApplication::sendEvent(&label, &enter);
    QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
    // A third shape is set in between, so the arrow afterwards shows that leaving sets it outright
    // and does not bring back the earlier cursor.
    label.setCursor(Qt::WaitCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    QCOMPARE(label.cursor().shape(), Qt::ArrowCursor);
}

void TestMainWindowShell::aboutBox()
{
    QWidget parent;
    // The parent is declared first, so the box is destroyed first and detaches itself; the parent
    // then has no stack object to delete.
    VersionDialog box(&parent);
    QCOMPARE(box.windowTitle(), QStringLiteral("About OrviNet Monitor"));
    QVERIFY(!(box.windowFlags() & Qt::WindowContextHelpButtonHint));
    // With a fixed size constraint the dialog follows its layout's size hint and the user cannot
    // resize it.
    QCOMPARE(box.layout()->sizeConstraint(), QLayout::SetFixedSize);
    auto* buttons = box.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QCOMPARE(buttons->buttons().size(), 1);
    QVERIFY(buttons->button(QDialogButtonBox::Close));

    box.show();
    QSignalSpy finished(&box, &QDialog::finished);
    buttons->button(QDialogButtonBox::Close)->click();
    QCOMPARE(finished.count(), 1);
    // Close has the reject role in a button box, so the dialog ends as Rejected although nothing
    // was refused.
    QCOMPARE(box.result(), int(QDialog::Rejected));
    QVERIFY(!box.isVisible());

    // The flag keeps the loop from passing silently when no label starts with the heading.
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
    // Version and build are literals here, so this line has to change together with them. The word
    // size is filled in at run time, for example "64 bit" in a 64-bit program.
    QVERIFY2(
        text.startsWith(QStringLiteral("<h3>OrviNet Monitor V 2.3.7 (%1 bit)</h3>Build 2.3.7 (0ff6702) of ")
                            .arg(QSysInfo::WordSize)),
        qPrintable(text));
    QVERIFY(text.contains(QString::number(QDate::currentDate().year())));
    // %8 is the Qt of the build, %9 the Qt found at run time.
    QVERIFY2(text.contains(QStringLiteral("Qt version %1 (running with Qt %2)")
                               .arg(QLatin1String(QT_VERSION_STR), QLatin1String(qVersion()))),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral(">Korvale</a>")));
    // Every placeholder was filled.
    QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("%[0-9]"))), qPrintable(text));
}

void TestMainWindowShell::nightPalette_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("colour");
    // Despite its name this is the Active group alone. The "inactive Window" row checks a second
    // group, and the disabled rows check colours that differ from the active ones.
    const int all = QPalette::Active;
    const int disabled = QPalette::Disabled;
    QTest::newRow("Window") << all << int(QPalette::Window) << QColor("#343640");
    QTest::newRow("WindowText") << all << int(QPalette::WindowText) << QColor(Qt::white);
    QTest::newRow("Base") << all << int(QPalette::Base) << QColor("#2a2b31");
    // The same colour as the window's "#343640": hexadecimal 34, 36 and 40 are 52, 54 and 64.
    QTest::newRow("AlternateBase") << all << int(QPalette::AlternateBase) << QColor(52, 54, 64);
    QTest::newRow("ToolTipBase") << all << int(QPalette::ToolTipBase) << QColor(Qt::white);
    QTest::newRow("ToolTipText") << all << int(QPalette::ToolTipText) << QColor(Qt::white);
    QTest::newRow("Text") << all << int(QPalette::Text) << QColor("#ccd1cd");
    QTest::newRow("Button") << all << int(QPalette::Button) << QColor(52, 54, 64);
    QTest::newRow("ButtonText") << all << int(QPalette::ButtonText) << QColor(Qt::white);
    QTest::newRow("BrightText") << all << int(QPalette::BrightText) << QColor(Qt::red);
    QTest::newRow("Link") << all << int(QPalette::Link) << QColor(204, 209, 205);
    QTest::newRow("Highlight") << all << int(QPalette::Highlight) << QColor("#4a5c86");
    QTest::newRow("HighlightedText") << all << int(QPalette::HighlightedText) << QColor(Qt::white);
    QTest::newRow("inactive Window") << int(QPalette::Inactive) << int(QPalette::Window) << QColor("#343640");
    QTest::newRow("disabled ButtonText") << disabled << int(QPalette::ButtonText) << QColor(Qt::gray);
    QTest::newRow("disabled Text") << disabled << int(QPalette::Text) << QColor(Qt::gray);
    QTest::newRow("disabled BrightText") << disabled << int(QPalette::BrightText) << QColor(Qt::gray);
    QTest::newRow("disabled WindowText") << disabled << int(QPalette::WindowText) << QColor(Qt::gray);
    // darker(150) divides the brightness by 1.5, so the strongest component, 64, comes down to
    // about 42.
    QTest::newRow("disabled Button") << disabled << int(QPalette::Button) << QColor(52, 54, 64).darker(150);
}

void TestMainWindowShell::nightPalette()
{
    QFETCH(int, group);
    QFETCH(int, role);
    QFETCH(QColor, colour);
    const QPalette palette = DisplayStyle::nightPalette();
    // The table holds plain integers, so group and role are cast back to their enumerations here.
    QCOMPARE(palette.color(QPalette::ColorGroup(group), QPalette::ColorRole(role)), colour);
}

void TestMainWindowShell::nightStyleSheet()
{
    // The whole sheet is compared as one string, so a changed space or a reordered rule fails as
    // well.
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

namespace {
// The tests tell the boxes apart by these texts, so they must match the window's wording exactly.
const char* const OneQuestion = "Are you sure you like to reset the OrviNode?";
const char* const AllQuestion = "Are you sure you like to reset ALL OrviNode devices?";
const char* const Invalid = "Invalid MAC address entered";

// The node reset window on a fake socket, with "lo" as the chosen interface.
struct ResetWindow
{
    // Settings and the bind result are prepared before the window is made, because the window
    // binds its socket while it is being constructed.
    explicit ResetWindow(const QString& mac = QString(), bool bindFails = false)
    {
        QSettings settings;
        settings.setValue("Network/ip", "127.0.0.1");
        settings.setValue("Network/interface", "lo");
        transport->bindFails = bindFails;
        window.reset(new OrviNodeReset(mac, transport, nullptr));
    }
    // The controls are found by object name; renaming one in the form makes the lookup return
    // null.
    QLineEdit* macEdit() const { return window->findChild<QLineEdit*>("macLineEdit"); }
    QCheckBox* box(const char* name) const { return window->findChild<QCheckBox*>(name); }
    QPushButton* button(const char* name) const { return window->findChild<QPushButton*>(name); }

    // Created by its initialiser before the constructor body runs, so the body can set it up and
    // pass it to the window. The tests read the bind data and the sent datagrams from it.
    UdpMessageFakeTransport* transport = new UdpMessageFakeTransport;
    QScopedPointer<OrviNodeReset> window;
};
} // namespace

void TestMainWindowShell::nodeResetForm()
{
    ResetWindow h(QStringLiteral("02:4b:56:12:9a:0c"));
    OrviNodeReset* w = h.window.data();
    QCOMPARE(w->objectName(), QStringLiteral("OrviNodeReset"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Reset OrviNode..."));
    QCOMPARE(w->height(), 146);
    QVERIFY(w->width() >= 194);
    // Without this attribute set, closing the window does not count towards ending the
    // application.
    QVERIFY(!w->testAttribute(Qt::WA_QuitOnClose));
    // Each H requires a hexadecimal digit and the colons are fixed. The underscore after the
    // semicolon is shown for positions still blank.
    QCOMPARE(h.macEdit()->inputMask(), QStringLiteral("HH:HH:HH:HH:HH:HH;_"));
    QCOMPARE(h.macEdit()->text(), QStringLiteral("02:4b:56:12:9a:0c"));
    QCOMPARE(h.box("keepIpCheckBox")->text(), QStringLiteral("Keep IP settings"));
    QVERIFY(!h.box("keepIpCheckBox")->isChecked());
    QCOMPARE(h.box("keepProfCheckBox")->text(), QStringLiteral("Keep profiles"));
    QVERIFY(h.box("keepProfCheckBox")->isChecked());
    QCOMPARE(h.button("closeButton")->text(), QStringLiteral("close"));
    QCOMPARE(h.button("resetButton")->text(), QStringLiteral("Reset"));
    // Bound on the chosen address, shared, multicast leaving on the chosen interface.
    QCOMPARE(h.transport->boundAddress, QHostAddress(QStringLiteral("127.0.0.1")));
    QCOMPARE(h.transport->boundPort, quint16(11461));
    // Both flags are tested because they let the port be bound while another socket is using it.
    QVERIFY(h.transport->boundMode & QAbstractSocket::ShareAddress);
    QVERIFY(h.transport->boundMode & QAbstractSocket::ReuseAddressHint);
    QCOMPARE(h.transport->multicastInterface, QStringLiteral("lo"));
    // Closing hides the tool window only.
    w->show();
    h.button("closeButton")->click();
    QVERIFY(!w->isVisible());
}

void TestMainWindowShell::nodeReset_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<bool>("keepIp");
    QTest::addColumn<bool>("keepProfiles");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("datagram"); // empty: nothing sent
    QTest::addColumn<QStringList>("boxes");
    const int yes = QMessageBox::Yes;
    // A datagram is put together from this head of 4 bytes, the 6 address bytes and a tail of 8,
    // which makes the 18 bytes checked in nodeReset().
    const QByteArray head = QByteArray::fromHex("aa010006");
    const QByteArray defaults = QByteArray::fromHex("0200010003000101");
    QTest::newRow("complete, default boxes")
        << "02:4B:56:00:10:2a" << false << true << yes
        << head + QByteArray::fromHex("024b5600102a") + defaults << QStringList{OneQuestion};
    // Against the default tail, the fourth byte goes from 00 to 01 with "keep IP" ticked, and the
    // last from 01 to 00 with "keep profiles" cleared.
    QTest::newRow("keep IP, not profiles")
        << "02:4b:56:00:10:2a" << true << false << yes
        << head + QByteArray::fromHex("024b5600102a") + QByteArray::fromHex("0200010103000100")
        << QStringList{OneQuestion};
    // An address of six FF bytes brings the question about all devices. Both spellings are listed
    // because the comparison must not depend on letter case.
    QTest::newRow("all nodes, lower case")
        << "ff:ff:ff:ff:ff:ff" << false << true << yes << head + QByteArray(6, char(0xFF)) + defaults
        << QStringList{AllQuestion};
    QTest::newRow("all nodes, upper case")
        << "FF:FF:FF:FF:FF:FF" << false << true << yes << head + QByteArray(6, char(0xFF)) + defaults
        << QStringList{AllQuestion};
    // Any answer other than Yes must send nothing. The row that closes the box without a button
    // counts as a refusal too.
    QTest::newRow("answered no") << "02:4b:56:00:10:2a" << false << true << int(QMessageBox::No)
                                 << QByteArray() << QStringList{OneQuestion};
    QTest::newRow("all nodes, escape") << "ff:ff:ff:ff:ff:ff" << false << true << int(QMessageBox::NoButton)
                                       << QByteArray() << QStringList{AllQuestion};
    // The question comes before the address is checked, so an incomplete address produces two
    // boxes in this order and no datagram.
    QTest::newRow("empty") << "" << false << true << yes << QByteArray() << QStringList{OneQuestion, Invalid};
    // Eleven digits: the last byte has only its first half, and it must be refused, not padded.
    QTest::newRow("half a last byte")
        << "02:4B:56:12:9A:B" << false << true << yes << QByteArray() << QStringList{OneQuestion, Invalid};
    QTest::newRow("five bytes") << "02:4b:56:00:10" << false << true << yes << QByteArray()
                                << QStringList{OneQuestion, Invalid};
}

void TestMainWindowShell::nodeReset()
{
    QFETCH(QString, mac);
    QFETCH(bool, keepIp);
    QFETCH(bool, keepProfiles);
    QFETCH(int, answer);
    QFETCH(QByteArray, datagram);
    QFETCH(QStringList, boxes);
    ResetWindow h;
    h.window->show();
    // Typed as the operator would, through the mask.
    h.macEdit()->setFocus();
    // The cursor goes to the start of the mask so that the first typed digit lands in the first
    // position.
    h.macEdit()->home(false);
    // The mask supplies the colons, so only the digits are typed. remove() changes its string in
    // place, hence the copy.
    QTest::keyClicks(h.macEdit(), QString(mac).remove(QLatin1Char(':')));
    h.box("keepIpCheckBox")->setChecked(keepIp);
    h.box("keepProfCheckBox")->setChecked(keepProfiles);
    // It must exist before the click, which does not return until its message boxes have been
    // answered.
    MainWindowTest::ModalAnswerer answerer{QMessageBox::StandardButton(answer)};
    // The click is queued and runs once QTRY_COMPARE processes events, so the test itself is not
    // stuck inside the button's handler.
    QTimer::singleShot(0, h.button("resetButton"), &QPushButton::click);
    QTRY_COMPARE(answerer.seen, boxes);
    QTest::qWait(50); // a box that should not come would come now
    QCOMPARE(answerer.seen, boxes);
    for (const QString& title : answerer.titles)
        QCOMPARE(title, QStringLiteral("Reset OrviNode"));
    if (datagram.isEmpty()) {
        QVERIFY(h.transport->sent.isEmpty());
        return;
    }
    // One datagram goes out in every accepted case, including the one for all nodes, which relies
    // on multicast and not on a send per node.
    QCOMPARE(h.transport->sent.size(), 1);
    // Hexadecimal text makes a failed comparison readable byte by byte.
    QCOMPARE(h.transport->sent.first().data.toHex(' '), datagram.toHex(' '));
    QCOMPARE(h.transport->sent.first().data.size(), 18);
    QCOMPARE(h.transport->sent.first().address, QHostAddress(QStringLiteral("224.0.0.197")));
    QCOMPARE(h.transport->sent.first().port, quint16(11461));
}

void TestMainWindowShell::nodeResetQuestionDefaultsToNo()
{
    ResetWindow h(QStringLiteral("02:4b:56:00:10:2a"));
    bool defaultIsNo = false;
    QTimer poll;
    // The box exists only once resetClicked() has opened it, so the timer looks repeatedly and
    // returns while there is none.
    connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopping first keeps a later tick from handling the same box again.
        poll.stop();
        defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
        // Return presses the default button, so the empty send list below confirms in practice
        // what the pointer comparison says.
        QTest::keyClick(box, Qt::Key_Return);
    });
    poll.start(10);
    // Blocks in the question's own event loop, where the timer keeps running, until the key press
    // closes the box.
    h.window->resetClicked();
    QVERIFY(defaultIsNo);
    QVERIFY(h.transport->sent.isEmpty());
}

void TestMainWindowShell::nodeResetBindFailure()
{
    // Created before the window, because the bind failure is reported from the window's
    // constructor. It is held by pointer so that it can be ended before the second answerer takes
    // over.
    auto answerer = std::make_unique<MainWindowTest::ModalAnswerer>(QMessageBox::Ok);
    ResetWindow h(QStringLiteral("02:4b:56:00:10:2a"), true);
    QCOMPARE(answerer->titles, QStringList{"OrviNode Reset protocol"});
    QCOMPARE(answerer->seen,
             QStringList{"The OrviNode reset was not able to bind to port 11461.\nPlease check any other "
                         "applications having this port in use,\nor it might be blocked by a firewall."});
    answerer.reset();
    // The window opens anyway and still sends.
    MainWindowTest::ModalAnswerer yes{QMessageBox::Yes};
    QTimer::singleShot(0, h.button("resetButton"), &QPushButton::click);
    // The fake transport records the datagram even though its bind failed, which shows that the
    // window does not disable sending.
    QTRY_COMPARE(h.transport->sent.size(), 1);
}

void TestMainWindowShell::customPidFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem"); // part of the message; empty: usable
    QTest::newRow("usable") << QByteArray("<?xml version=\"1.0\"?><RdmManCustomPid/>") << QString();
    QTest::newRow("wrong root") << QByteArray("<RdmSchedule/>") << "root element is \"RdmSchedule\"";
    // Well-formed XML is not enough: the root element decides, and the message has to quote the
    // one that was found.
    QTest::newRow("catalogue file") << QByteArray("<RdmContainer><SupParams/></RdmContainer>")
                                    << "root element is \"RdmContainer\"";
    QTest::newRow("empty file") << QByteArray() << "is not valid XML";
    QTest::newRow("truncated") << QByteArray("<RdmManCustomPid><Pid") << "is not valid XML";
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // array at once.
    QTest::newRow("binary") << QByteArray("\x00\xff\x10\x80", 4) << "is not valid XML";
    // A single dash is a marker, not file content: the test then writes no file, and the path
    // points to nothing.
    QTest::newRow("missing") << QByteArray("-") << "cannot be read";
}

void TestMainWindowShell::customPidFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("custom.xml"));
    if (content != "-") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The result is the problem as text and empty for a usable file, so callers can show it
    // directly.
    const QString result = RdmManCustomPid::checkFile(path);
    // A usable file must give exactly no text. For the others the message must contain the reason
    // and also name the file, so the operator knows which one was refused.
    if (problem.isEmpty())
        QCOMPARE(result, QString());
    else
        QVERIFY2(result.contains(problem) && result.contains(QStringLiteral("custom.xml")),
                 qPrintable(result));
}

QTEST_MAIN(TestMainWindowShell)
#include "tst_mainwindow_shell.moc"
