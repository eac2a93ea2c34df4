// The raw value editor of manufacturer-specific RDM parameters: what the validator lets through
// as the operator types, the orange mark of incomplete input, and the bytes in and out.
#include "RdmValueLineEdit.h"
#include "RdmValueValidator.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// The tables store the state in a QVariant, which needs the type registered with the meta-type
// system. The declaration has to stand at global scope, ahead of the first addColumn or QFETCH
// that uses it.
Q_DECLARE_METATYPE(QValidator::State)

class TestValueLineEdit : public QObject
{
    Q_OBJECT

private slots:
    // The data types run from 1, bit field, and 2, text, through unsigned and signed byte (3, 4)
    // and word (5, 6) to unsigned and signed double word (7, 8). Other numbers are untyped.
    void validation_data()
    {
        QTest::addColumn<int>("dataType");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QValidator::State>("state");
        const auto A = QValidator::Acceptable;
        const auto I = QValidator::Intermediate;
        const auto X = QValidator::Invalid;
        // Empty text is incomplete, not invalid; otherwise the operator could not clear the field
        // before typing a new value.
        QTest::newRow("empty") << 3 << 0 << 255 << "" << I;
        // Prefixes and hexadecimal digits count in lower case only: 0X1f and 0x1F are refused,
        // 0x1f is accepted.
        QTest::newRow("0X1f") << 3 << 0 << 255 << "0X1f" << X;
        QTest::newRow("0x") << 3 << 0 << 255 << "0x" << I;
        QTest::newRow("0x1F") << 3 << 0 << 255 << "0x1F" << X;
        QTest::newRow("0x1f") << 3 << 0 << 255 << "0x1f" << A;
        QTest::newRow("0x1ff, width 1") << 3 << 0 << 255 << "0x1ff" << X;
        // 0x1ff is 511, too large for one byte but well inside a word, so the same text changes
        // its state with the data type.
        QTest::newRow("0x1ff, width 2") << 5 << 0 << 65535 << "0x1ff" << A;
        QTest::newRow("0b") << 3 << 0 << 255 << "0b" << I;
        QTest::newRow("0B1") << 3 << 0 << 255 << "0B1" << X;
        // The limits apply to the converted value, not to the digits: 0b101 is 5, which is above 4
        // here, within 5 in the next row and below 6 in the one after.
        QTest::newRow("0b101 is 5") << 3 << 0 << 4 << "0b101" << X;
        QTest::newRow("0b101 in range") << 3 << 0 << 5 << "0b101" << A;
        QTest::newRow("0b101 under the minimum") << 3 << 6 << 255 << "0b101" << I;
        QTest::newRow("nine binary digits") << 3 << 0 << 255 << "0b111111111" << X;
        QTest::newRow("0b2") << 3 << 0 << 255 << "0b2" << X;
        QTest::newRow("255") << 3 << 0 << 255 << "255" << A;
        // Further digits only take a number further above the maximum, so 256 is refused at once.
        QTest::newRow("256") << 3 << 0 << 255 << "256" << X;
        QTest::newRow("-1 unsigned") << 3 << 0 << 255 << "-1" << X;
        QTest::newRow("- unsigned") << 3 << 0 << 255 << "-" << X;
        // A number below the minimum may still grow into the range: 5 can become 50, so it is
        // incomplete.
        QTest::newRow("under the minimum") << 3 << 10 << 255 << "5" << I;
        QTest::newRow("text") << 3 << 0 << 255 << "1a" << X;
        QTest::newRow("-") << 6 << -100 << -5 << "-" << I;
        // With a negative maximum the roles turn round: -1 lies above -5, but another digit makes
        // it -10, which is in range.
        QTest::newRow("-1 above a negative maximum") << 6 << -100 << -5 << "-1" << I;
        QTest::newRow("-50") << 6 << -100 << -5 << "-50" << A;
        // -101 is already below -100 and more digits lead further away, so nothing typed after it
        // could help.
        QTest::newRow("-101") << 6 << -100 << -5 << "-101" << X;
        QTest::newRow("0 above a negative maximum") << 6 << -100 << -5 << "0" << I;
        // Prefixed numbers carry no sign, so they cannot reach a range that ends below zero. Even
        // the start of one is refused.
        QTest::newRow("hexadecimal with a negative maximum") << 6 << -100 << -5 << "0x1" << X;
        QTest::newRow("binary with a negative maximum") << 6 << -100 << -5 << "0b1" << X;
        QTest::newRow("signed above a positive maximum") << 4 << -10 << 10 << "11" << X;
        QTest::newRow("signed below a positive minimum") << 4 << 5 << 10 << "3" << I;
        QTest::newRow("0x7fffffff") << 7 << 0 << 2147483647 << "0x7fffffff" << A;
        QTest::newRow("0x80000000") << 7 << 0 << 2147483647 << "0x80000000" << X;
        QTest::newRow("2147483648") << 7 << 0 << 2147483647 << "2147483648" << X;
        QTest::newRow("32 binary digits above") << 7 << 0 << 2147483647 << "0b" + QString(32, '1') << X;
        // No number fits limits that are the wrong way round. 7 is below the minimum 10 and above
        // the maximum 5, and being above the maximum decides.
        QTest::newRow("top below bottom") << 3 << 10 << 5 << "7" << X;
        QTest::newRow("bit field") << 1 << 0 << 1 << "1" << A;
        QTest::newRow("bit field 2") << 1 << 0 << 1 << "2" << X;
        // Both limits are 0 and play no part for text. What counts is the parameter length of 8
        // that validation() passes to the editor.
        QTest::newRow("eight ASCII characters") << 2 << 0 << 0 << "abcdefgh" << A;
        QTest::newRow("ninth ASCII character") << 2 << 0 << 0 << "abcdefghi" << X;
        QTest::newRow("untyped") << 9 << 0 << 0 << "anything" << A;
    }

    void validation()
    {
        QFETCH(int, dataType);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QString, text);
        QFETCH(QValidator::State, state);
        RdmValueLineEdit editor(dataType, 8, minimum, maximum, 0);
        // validate() takes the cursor position by reference, so it needs a variable.
        int position = text.size();
        QCOMPARE(editor.validator()->validate(text, position), state);

        // Typed by the operator: invalid input is refused, incomplete input is shown orange.
        QTest::keyClicks(editor.lineEdit(), text);
        // Without a key press there is no edit whose refusal or colour could be checked.
        if (text.isEmpty())
            return;
        if (state == QValidator::Invalid) {
            // Only a difference can be asked for, since the characters before the refused one
            // remain: typing 256 leaves 25.
            QVERIFY(editor.lineEdit()->text() != text);
        } else {
            QCOMPARE(editor.lineEdit()->text(), text);
            // Acceptable text must also remove the colour left by an earlier step: 0x is orange,
            // and the next digit clears the style sheet again.
            QCOMPARE(editor.lineEdit()->styleSheet(),
                     state == QValidator::Acceptable ? QString() : QStringLiteral("color: 'orange';"));
        }
    }

    void typeRange_data()
    {
        // The limits are 64 bits wide here because 0xFFFFFFFF, the top of an unsigned double word,
        // does not fit a signed int.
        QTest::addColumn<int>("dataType");
        QTest::addColumn<qint64>("minimum");
        QTest::addColumn<qint64>("maximum");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QValidator::State>("state");
        const auto A = QValidator::Acceptable;
        const auto X = QValidator::Invalid;
        // 1000 lies within the stated limits, yet one byte ends at 255, so the narrower of the two
        // bounds applies.
        QTest::newRow("1000, unsigned byte to 65535") << 3 << qint64(0) << qint64(65535) << "1000" << X;
        QTest::newRow("255, unsigned byte to 65535") << 3 << qint64(0) << qint64(65535) << "255" << A;
        QTest::newRow("0x100, unsigned byte to 65535") << 3 << qint64(0) << qint64(65535) << "0x100" << X;
        // A signed byte runs from -128 to 127, so -129 and 128 fail although the limits reach to
        // 1000 either way.
        QTest::newRow("-129, signed byte") << 4 << qint64(-1000) << qint64(1000) << "-129" << X;
        QTest::newRow("-128, signed byte") << 4 << qint64(-1000) << qint64(1000) << "-128" << A;
        QTest::newRow("128, signed byte") << 4 << qint64(-1000) << qint64(1000) << "128" << X;
        QTest::newRow("65536, unsigned word") << 5 << qint64(0) << qint64(100000) << "65536" << X;
        QTest::newRow("32768, signed word") << 6 << qint64(-100000) << qint64(100000) << "32768" << X;
        QTest::newRow("4000000000, unsigned double word to 0xFFFFFFFF")
            << 7 << qint64(0) << qint64(0xFFFFFFFFLL) << "4000000000" << A;
        QTest::newRow("0xffffffff, unsigned double word")
            << 7 << qint64(0) << qint64(0xFFFFFFFFLL) << "0xffffffff" << A;
        // The 32 ones make 4294967295, exactly the maximum. The same digits are refused in
        // validation_data, where the maximum is 2147483647.
        QTest::newRow("32 binary ones, unsigned double word")
            << 7 << qint64(0) << qint64(0xFFFFFFFFLL) << "0b" + QString(32, '1') << A;
        QTest::newRow("4294967296, unsigned double word")
            << 7 << qint64(0) << qint64(0xFFFFFFFFLL) << "4294967296" << X;
        QTest::newRow("2147483648, signed double word")
            << 8 << qint64(-5000000000LL) << qint64(5000000000LL) << "2147483648" << X;
        QTest::newRow("1 bit field") << 1 << qint64(0) << qint64(255) << "1" << A;
        // The length counts UTF-8 bytes, not characters: four letters of two bytes fill the eight
        // bytes, a fifth makes ten.
        QTest::newRow("four two-byte letters in eight bytes")
            << 2 << qint64(0) << qint64(0) << QString::fromUtf8("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9") << A;
        QTest::newRow("five two-byte letters in eight bytes")
            << 2 << qint64(0) << qint64(0) << QString::fromUtf8("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9")
            << X;
    }

    // Whatever the limits say, a number its data type cannot carry and text longer in bytes than
    // the parameter are refused.
    void typeRange()
    {
        QFETCH(int, dataType);
        QFETCH(qint64, minimum);
        QFETCH(qint64, maximum);
        QFETCH(QString, text);
        QFETCH(QValidator::State, state);
        RdmValueLineEdit editor(dataType, 8, minimum, maximum, 0);
        int position = text.size();
        QCOMPARE(editor.validator()->validate(text, position), state);
        // The validator reports the limit as it was given, even where the data type is narrower:
        // 65535 for an unsigned byte stays 65535.
        QCOMPARE(editor.validator()->top(), maximum);
        // setText() bypasses the validator, so refused text does end up in the field and
        // holdsSendableText() has to judge it by itself.
        editor.lineEdit()->setText(text);
        QCOMPARE(editor.holdsSendableText(), state == QValidator::Acceptable);
    }

    void settings_data()
    {
        // Mode 2 stands for numbers including the bit field, 1 for text and 0 for untyped values.
        // The width is in bytes and is compared only for mode 2.
        QTest::addColumn<int>("dataType");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("isSigned");
        QTest::addColumn<QString>("toolTip");
        const QString number = QStringLiteral("Decimal / 0x for HEX / 0b for BINARY");
        QTest::newRow("bit field") << 1 << 2 << 1 << false << "0 or 1";
        QTest::newRow("ASCII") << 2 << 1 << 1 << false << "ASCII or UTF-8 text";
        QTest::newRow("unsigned byte") << 3 << 2 << 1 << false << number;
        QTest::newRow("signed byte") << 4 << 2 << 1 << true << number;
        QTest::newRow("unsigned word") << 5 << 2 << 2 << false << number;
        QTest::newRow("signed word") << 6 << 2 << 2 << true << number;
        QTest::newRow("unsigned double word") << 7 << 2 << 4 << false << number;
        QTest::newRow("signed double word") << 8 << 2 << 4 << true << number;
        QTest::newRow("other") << 0 << 0 << 1 << false << "";
    }

    void settings()
    {
        QFETCH(int, dataType);
        QFETCH(int, mode);
        QFETCH(int, width);
        QFETCH(bool, isSigned);
        QFETCH(QString, toolTip);
        // The same limits go to every type, so an unsigned one must report -3 as its bottom too.
        // The last argument, 2, is the index shown in the label.
        RdmValueLineEdit editor(dataType, 6, -3, 300, 2);
        QCOMPARE(editor.validator()->mode(), mode);
        if (mode == 2)
            QCOMPARE(int(editor.validator()->width()), width);
        QCOMPARE(editor.validator()->isSigned(), isSigned);
        QCOMPARE(editor.validator()->bottom(), -3);
        QCOMPARE(editor.validator()->top(), 300);
        QCOMPARE(editor.lineEdit()->toolTip(), toolTip);
        QCOMPARE(editor.label()->text(), QStringLiteral("2"));
        // Index 0 means there is no number to show, so the label is hidden.
        RdmValueLineEdit noIndex(dataType, 6, 0, 1, 0);
        QVERIFY(noIndex.label()->isHidden());
    }

    void bytesOut_data()
    {
        QTest::addColumn<int>("dataType");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // Numbers leave with the high byte first and negative ones in two's complement: -2 in a
        // word is FF FE.
        QTest::newRow("-2 signed word") << 6 << "-2" << QByteArray("\xFF\xFE", 2);
        QTest::newRow("4660 in hexadecimal") << 5 << "0x1234" << QByteArray("\x12\x34", 2);
        QTest::newRow("binary byte") << 3 << "0b101" << QByteArray("\x05", 1);
        QTest::newRow("signed double word") << 8 << "-1" << QByteArray("\xFF\xFF\xFF\xFF", 4);
        // 305419896 is 0x12345678, so each byte shows its place in the output.
        QTest::newRow("unsigned double word") << 7 << "305419896" << QByteArray("\x12\x34\x56\x78", 4);
        QTest::newRow("signed byte") << 4 << "-128" << QByteArray("\x80", 1);
        // Text that is no number gives zero bytes in the full width of the type. The explicit
        // length is needed because a plain C string would end at the first zero.
        QTest::newRow("not a number") << 5 << "zz" << QByteArray("\x00\x00", 2);
        // The text goes out as its eight UTF-8 bytes and is not padded to the parameter length of
        // 32.
        QTest::newRow("text") << 2 << "Stage é" << QString("Stage é").toUtf8();
        QTest::newRow("untyped") << 0 << "12" << QByteArray();
    }

    void bytesOut()
    {
        QFETCH(int, dataType);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        RdmValueLineEdit editor(dataType, 32, -2147483647, 2147483647, 1);
        // Setting the text directly gets entries such as "zz" into the field, which typing would
        // refuse.
        editor.lineEdit()->setText(text);
        QCOMPARE(editor.bytes(), bytes);
    }

    void bytesIn_data()
    {
        QTest::addColumn<int>("dataType");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The high byte comes first: 1 * 256 + 128 = 384.
        QTest::newRow("01 80 at length 2") << 5 << 2 << QByteArray("\x01\x80", 2) << "384";
        // The declared length has to match the width of the type. A word needs 2, so length 4
        // leaves the field alone even though two bytes are there.
        QTest::newRow("01 80 at length 4") << 5 << 4 << QByteArray("\x01\x80", 2) << "unchanged";
        QTest::newRow("signed word") << 6 << 2 << QByteArray("\xFF\xFE", 2) << "-2";
        // The value is shown although it exceeds the maximum of 2147483647 that bytesIn() sets, so
        // the limits do not restrict what a device reports.
        QTest::newRow("unsigned double word") << 7 << 4 << QByteArray("\xFF\xFF\xFF\xFF", 4) << "4294967295";
        QTest::newRow("signed double word") << 8 << 4 << QByteArray("\xFF\xFF\xFF\xFE", 4) << "-2";
        QTest::newRow("double word at length 2")
            << 8 << 2 << QByteArray("\x00\x00\x00\x01", 4) << "unchanged";
        QTest::newRow("unsigned byte") << 3 << 1 << QByteArray("\xFF", 1) << "255";
        QTest::newRow("signed byte") << 4 << 1 << QByteArray("\xFF", 1) << "-1";
        QTest::newRow("bit field") << 1 << 1 << QByteArray("\x01", 1) << "1";
        // Text ends at the first zero byte; the xyz behind it is dropped.
        QTest::newRow("text to the zero") << 2 << 8 << QByteArray("Lamp\0xyz", 8) << "Lamp";
        QTest::newRow("too short a word") << 5 << 2 << QByteArray("\x01", 1) << "unchanged";
        QTest::newRow("untyped") << 0 << 2 << QByteArray("\x01\x02", 2) << "unchanged";
    }

    void bytesIn()
    {
        QFETCH(int, dataType);
        QFETCH(int, length);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        RdmValueLineEdit editor(dataType, quint16(length), -2147483647, 2147483647, 0);
        // The marker text tells bytes that were ignored from bytes that cleared the field.
        editor.lineEdit()->setText(QStringLiteral("unchanged"));
        editor.setBytes(&bytes);
        QCOMPARE(editor.lineEdit()->text(), text);
        // A null pointer empties the field for every type, untyped included, whereas unusable
        // bytes leave it as it was.
        editor.setBytes(nullptr);
        QCOMPARE(editor.lineEdit()->text(), QString());
    }
};

// The editor is a widget, so the generated main() must create the application object before the
// tests run.
QTEST_MAIN(TestValueLineEdit)
#include "tst_valuelineedit.moc"
