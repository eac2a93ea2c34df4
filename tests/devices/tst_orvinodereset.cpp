/*
 * Builds the node reset window on a fake UDP transport and checks its layout by measuring widgets.
 * initTestCase() runs first and keeps the palette and style sheet the application started with.
 * look() then runs once per row of look_data(): it switches the whole application to day or night,
 * shows the window, measures its fields and saves a screenshot. The title test measures a window
 * that is never shown, using font and style metrics alone.
 */
#include "DisplayStyle.h"
#include "MainWindowTestSupport.h"
#include "OrviNodeReset.h"
#include "ScreenshotSupport.h"
#include "UdpMessageFakeTransport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

// The node reset window's look at its own size, by day and by night: every text whole.
class TestOrviNodeReset : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void look_data();
    void look();
    void titleHasRoomInTheTitleBar();

private:
    QPalette m_dayPalette;
    QString m_dayStyleSheet;
};

void TestOrviNodeReset::initTestCase()
{
    // Qt needs this call when resources sit in a static library, where nothing else registers
    // them.
    Q_INIT_RESOURCE(resources);
    MainWindowTest::usePrivateSettings();
    // Taken before a row can change them, so that the day rows have something to go back to.
    m_dayPalette = QApplication::palette();
    m_dayStyleSheet = qApp->styleSheet();
}

void TestOrviNodeReset::look_data()
{
    QTest::addColumn<bool>("night");
    QTest::addColumn<QString>("mac");
    QTest::newRow("day, filled") << false << "02:4b:56:12:9a:0c";
    QTest::newRow("day, empty") << false << "";
    QTest::newRow("night, filled") << true << "02:4b:56:12:9a:0c";
    QTest::newRow("night, empty") << true << "";
}

void TestOrviNodeReset::look()
{
    QFETCH(bool, night);
    QFETCH(QString, mac);
    // Palette and style sheet belong to the application and outlive the window. Setting both in
    // each row, before the window is built, keeps a day row from inheriting the night look of a
    // row that ran earlier.
    QApplication::setPalette(night ? DisplayStyle::nightPalette() : m_dayPalette);
    qApp->setStyleSheet(night ? DisplayStyle::nightStyleSheet() : m_dayStyleSheet);
    OrviNodeReset window(mac, new UdpMessageFakeTransport, nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The height is pinned to the pixel, while the width has just a lower bound.
    QCOMPARE(window.height(), 146);
    QVERIFY(window.width() >= 194);
    auto* edit = window.findChild<QLineEdit*>("macLineEdit");
    // displayText() includes the blanks of the input mask, so a field without an address reads as
    // six pairs of underscores.
    QCOMPARE(edit->displayText(), mac.isEmpty() ? QStringLiteral("__:__:__:__:__:__") : mac);
    // Every field keeps at least the room its text needs, inside the window.
    const QList<QWidget*> fields{edit, window.findChild<QCheckBox*>("keepIpCheckBox"),
                                 window.findChild<QCheckBox*>("keepProfCheckBox"),
                                 window.findChild<QPushButton*>("closeButton"),
                                 window.findChild<QPushButton*>("resetButton")};
    for (QWidget* field : fields) {
        // geometry() is relative to the parent widget, so this comparison relies on the fields
        // being direct children of the window.
        QVERIFY2(window.rect().contains(field->geometry()), qPrintable(field->objectName()));
        QVERIFY2(field->width() >= field->minimumSizeHint().width(), qPrintable(field->objectName()));
        QVERIFY2(field->height() >= field->minimumSizeHint().height(), qPrintable(field->objectName()));
    }
    for (const char* name : {"keepIpCheckBox", "keepProfCheckBox"}) {
        auto* box = window.findChild<QCheckBox*>(name);
        QVERIFY2(box->width() >= box->sizeHint().width(), name);
    }
    // The name carries both row values, for example node_reset_night_empty.png, so the four rows
    // write four different files.
    const QString file = QStringLiteral("node_reset_%1_%2.png")
                             .arg(night ? QStringLiteral("night") : QStringLiteral("day"),
                                  mac.isEmpty() ? QStringLiteral("empty") : QStringLiteral("filled"));
    saveScreenshot(&window, file);
}

// At its own size the title bar holds the whole title ("Reset OrviNode..." was cut): the title in
// bold beside the window manager's icon and three buttons, each at least as wide as a title bar is
// high.
void TestOrviNodeReset::titleHasRoomInTheTitleBar()
{
    OrviNodeReset window(QString(), new UdpMessageFakeTransport, nullptr);
    QCOMPARE(window.windowTitle(), QStringLiteral("Reset OrviNode..."));
    QFont bold = window.font();
    bold.setBold(true);
    const int text = QFontMetrics(bold).horizontalAdvance(window.windowTitle());
    // Icon and three buttons make four squares: with a title bar 24 px high they take 96 px, and a
    // title of 120 px then needs a window at least 216 px wide.
    const int buttons = 4 * window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    QVERIFY2(window.width() >= text + buttons,
             qPrintable(QStringLiteral("%1 px for %2 px of title and %3 px of buttons")
                            .arg(window.width())
                            .arg(text)
                            .arg(buttons)));
}

QTEST_MAIN(TestOrviNodeReset)
#include "tst_orvinodereset.moc"
