// The two lock PIN dialogs: hidden four-digit entries, the numbers they return and the agreement
// check of the new PIN.
#include "RdmActionDialogBoxes.h"
#include "RdmLockPinDialog.h"
#include "RdmSetLockPinDialog.h"
#include "RdmUiResources.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Asks for the pixmap by value and turns it into an image, because QImage compares pixel by pixel
// and QPixmap has no such comparison.
QImage shown(const QLabel* label)
{
    return label->pixmap(Qt::ReturnByValue).toImage();
}

// Scales the icon to 16 by 16, the size the tests also give the label's picture, since images of
// different sizes never compare equal. A path that can't be loaded gives a null image.
QImage picture(const QString& path)
{
    return QPixmap(path).scaled(16, 16).toImage();
}

} // namespace

class TestLockPinDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all the tests, so the icon paths under :/icons can be resolved when they
    // are loaded.
    void initTestCase() { registerRdmUiResources(); }

    void lockPinDialogReturnsTheTypedNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pin");
        // No text and a typed 0 both stand for the number 0; this row covers the empty entry.
        QTest::newRow("nothing") << QString() << 0;
        QTest::newRow("four digits") << QStringLiteral("1234") << 1234;
        QTest::newRow("two digits") << QStringLiteral("12") << 12;
        QTest::newRow("highest") << QStringLiteral("9999") << 9999;
        QTest::newRow("letters are refused") << QStringLiteral("ab7") << 7;
        // The entry stops at four characters, so of 123456 the keys 5 and 6 are dropped and 1234
        // remains.
        QTest::newRow("a fifth digit is refused") << QStringLiteral("123456") << 1234;
    }

    void lockPinDialogReturnsTheTypedNumber()
    {
        QFETCH(QString, typed);
        QFETCH(int, pin);
        RdmLockPinDialog dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("RdmLockPinDialog"));
        QLineEdit* edit = dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit"));
        QVERIFY(edit);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(edit->maxLength(), 4);
        QVERIFY(dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Nothing shows before a digit is typed; then one hidden character per digit.
        QCOMPARE(edit->displayText(), QString());
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        QCOMPARE(int(dialog.pin()), pin);
        // Counting the digits of the number works because no row starts with a zero: 0012 would
        // give 12, two digits, yet show four hidden characters.
        QCOMPARE(edit->displayText().size(), pin == 0 ? 0 : QString::number(pin).size());
        if (pin != 0)
            QVERIFY(!edit->displayText().contains(QString::number(pin)));
    }

    void okAndCancelCloseTheDialog()
    {
        RdmLockPinDialog dialog;
        dialog.show();
        // The dialog is shown rather than executed, so the test keeps control, and click() runs
        // its handlers before it returns; the result can be read at once.
        dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        RdmSetLockPinDialog change;
        change.show();
        change.buttonBox()->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(change.result(), int(QDialog::Rejected));
    }

    void newPinMustBeTypedTwiceAlike()
    {
        RdmSetLockPinDialog dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("RdmSetLockPinDialog"));
        QPushButton* ok = dialog.buttonBox()->button(QDialogButtonBox::Ok);
        const QImage check = picture(QStringLiteral(":/icons/checkok_ico"));
        const QImage error = picture(QStringLiteral(":/icons/checkerror_ico"));
        // Two icons that failed to load would be equal null images, and the later comparisons
        // could not tell agreement from disagreement.
        QVERIFY(check != error);
        for (const char* name : {"oldPin", "newPin", "confirmPin"}) {
            auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(name));
            QVERIFY(edit);
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            QCOMPARE(edit->maxLength(), 4);
        }
        QCOMPARE(dialog.validateLabel()->size(), QSize(16, 16));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // No field shows anything before a digit is typed.
        for (QLineEdit* edit : {dialog.oldPinEdit(), dialog.newPinEdit(), dialog.confirmPinEdit()})
            QCOMPARE(edit->displayText(), QString());

        // Fresh: both new entries are empty and therefore equal.
        QVERIFY(ok->isEnabled());
        QCOMPARE(shown(dialog.validateLabel()).scaled(16, 16), check);

        // 12 against a still empty confirmation already counts as a disagreement.
        QTest::keyClicks(dialog.newPinEdit(), QStringLiteral("12"));
        QVERIFY(!ok->isEnabled());
        QTest::keyClicks(dialog.confirmPinEdit(), QStringLiteral("13"));
        QVERIFY(!ok->isEnabled());
        QCOMPARE(shown(dialog.validateLabel()).scaled(16, 16), error);

        // The old PIN takes no part in the check.
        QTest::keyClicks(dialog.oldPinEdit(), QStringLiteral("12"));
        QVERIFY(!ok->isEnabled());

        // Backspace takes the 3 off 13, and the typed 2 makes it 12, equal to the new PIN.
        QTest::keyClick(dialog.confirmPinEdit(), Qt::Key_Backspace);
        QTest::keyClicks(dialog.confirmPinEdit(), QStringLiteral("2"));
        QVERIFY(ok->isEnabled());
        QCOMPARE(shown(dialog.validateLabel()).scaled(16, 16), check);
        QCOMPARE(int(dialog.newPin()), 12);
        QCOMPARE(int(dialog.oldPin()), 12);
    }

    // As the device list's actions open them: each says what it asks for in its title.
    void titledAsTheirActions_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<QString>("title");
        QTest::newRow("lock state") << false << QStringLiteral("Enter PIN...");
        QTest::newRow("PIN change") << true << QStringLiteral("Set lock pin");
    }

    void titledAsTheirActions()
    {
        QFETCH(bool, change);
        QFETCH(QString, title);
        QString shownTitle;
        // The ask functions return only once their dialog is closed, so the timer fires inside the
        // dialog's own event loop. It tries again every 20 ms until a modal window is visible,
        // notes its title and closes it, which counts as not accepted.
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            shownTitle = modal->windowTitle();
            modal->close();
        });
        poll.start();
        RdmActionDialogBoxes boxes;
        // The lock state title is handed in by the caller, while the PIN change takes no argument
        // and brings its own.
        const bool accepted = change ? boxes.askLockPinChange().accepted : boxes.askLockPin(title).accepted;
        poll.stop();
        QVERIFY(!accepted);
        QCOMPARE(shownTitle, title);
    }

    void emptyPinsAreZero()
    {
        RdmSetLockPinDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(int(dialog.oldPin()), 0);
        QCOMPARE(int(dialog.newPin()), 0);
        // Different numbers show that each getter reads its own field. The confirmation stays
        // empty, so newPin() gives 2222 without any agreement.
        QTest::keyClicks(dialog.oldPinEdit(), QStringLiteral("1111"));
        QTest::keyClicks(dialog.newPinEdit(), QStringLiteral("2222"));
        QCOMPARE(int(dialog.oldPin()), 1111);
        QCOMPARE(int(dialog.newPin()), 2222);
    }
};

// The test class is declared in this source file, so its moc output has to be included here, after
// the class.
QTEST_MAIN(TestLockPinDialogs)
#include "tst_lockpindialogs.moc"
