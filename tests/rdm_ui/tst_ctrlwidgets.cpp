// The per-parameter RDM control widgets built directly on the real controller: what a click
// queues, what an update shows, and the custom parameter editors with their length checks.
#include "RdmCtrlWidgetCustomPid.h"
#include "RdmCtrlWidgetDmxModeInfo.h"
#include "RdmCtrlWidgetSelect.h"
#include "RdmCtrlWidgetSpinBox.h"
#include "RdmCtrlWidgetText.h"
#include "RdmDmxModeInfo.h"
#include "RdmUiHarness.h"
#include "RdmValueLineEdit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

namespace {

// Builds the parameter the custom editor tests run on. One pdl serves as both the size of a get
// answer and the size of a set, while the get request itself starts with no data. varSet and
// varGet are positions counted from 1 of a byte that holds a length, so 2 means the second data
// byte; the default 0 leaves the length fixed. The limits 0 to 65535 are only a start, and tests
// that need others set them on the returned copy.
RdmParamDescription description(int dataType, quint8 pdl, quint8 varSet = 0, quint8 varGet = 0)
{
    RdmParamDescription made(0x8001);
    made.setDataType(dataType);
    made.setGetPdlSize(0);
    made.setGetReturnPdlSize(pdl);
    made.setSetPdlSize(pdl);
    made.setSetReturnPdlSize(0);
    made.setVarSetPdlId(varSet);
    made.setVarGetPdlId(varGet);
    made.setCmdClass(3);
    made.setMin(0);
    made.setMax(65535);
    made.setDescr(QStringLiteral("Fan mode"));
    return made;
}

// Typed key by key, letters beyond ASCII included.
void type(QWidget* widget, const QString& text)
{
    // The letter travels as the text of the key event, which is what a line edit inserts, so the
    // key code can stay unknown. Unlike setText(), key events pass through the editor's
    // validation, which is why the refusal test needs this way in.
    for (const QChar letter : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(letter), Qt::NoModifier);
}

// One entry per editor in editor order, with an empty string for an empty editor, so comparing the
// list checks the number of editors as well as their contents.
QStringList texts(const RdmCtrlWidgetCustomPid& widget)
{
    QStringList shown;
    for (const RdmValueLineEdit* editor : widget.editors())
        shown << editor->lineEdit()->text();
    return shown;
}

} // namespace

// Each test builds its own harness and then its widgets on the harness's control, so the widgets
// are destroyed before the control they point to. A widget is bound by member pointers to request
// functions and value getters and given a device. From there a click is checked through
// drainRequests(), which also empties the queue for the next check, and an update is made by
// calling a setter on the device and reading the widget.
class TestCtrlWidgets : public QObject
{
    Q_OBJECT

private slots:
    // The bool form of the set request reduces the option's value to true or false: the entry with
    // value 2 goes out as the single byte 1, not as 2.
    void selectBoolSendsOne()
    {
        RdmUiHarness h;
        RdmCtrlWidgetSelect select(&h.control);
        select.addOption(0, QStringLiteral("Off"));
        select.addOption(2, QStringLiteral("Two"));
        select.setSetRequestBool(&RdmControl::rdmSetIdentifyDevice);
        select.addDevice(h.dev);
        select.setSubDevice(0);
        // Bound twice, sent once.
        select.setSetEnabled(true);
        select.setSetEnabled(true);
        select.setCurrentValue(2);
        h.mark(h.dev);
        select.setButton()->click();
        const QList<DrainedRequest> sent = h.drainRequests();
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().is(RdmUiHarness::Set, 0x1000));
        QCOMPARE(sent.first().data, QByteArray("\x01", 1));
        QVERIFY(sent.first().head);
        // No entry selected: nothing is sent.
        select.setCurrentValue(7);
        // 7 is not among the options 0 and 2, so the box drops its selection instead of keeping
        // the entry for 2; otherwise the click below would send the old choice again.
        QCOMPARE(select.selectBox()->currentIndex(), -1);
        select.setButton()->click();
        QVERIFY(h.drainRequests().isEmpty());
    }

    // The widget follows the device by itself: the setter on the device alone moves the selection,
    // without a get or any call on the widget.
    void selectShowsTheStoredValue()
    {
        RdmUiHarness h;
        RdmCtrlWidgetSelect select(&h.control);
        for (quint8 value : {1, 2, 3})
            select.addOption(value, QString::number(value));
        select.setValueGetter(&RdmSubDevice::dmxPersonality);
        select.setSetRequest(&RdmControl::rdmSetDmxPers);
        select.setGetRequest(&RdmControl::rdmGetDmxPers);
        select.addDevice(h.dev);
        select.setSubDevice(0);
        h.dev->setDmxPersonality(3);
        // Compares the data of the entry and not its index, as value 3 sits at index 2.
        QCOMPARE(select.selectBox()->currentData().toUInt(), 3u);
        select.getButton()->click();
        const QList<DrainedRequest> sent = h.drainRequests();
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().is(RdmUiHarness::Get, 0x00E0));
    }

    // The largest unsigned 32-bit value has to survive the way through the spin box. It is beyond
    // a signed int, but a double holds it exactly, so all four bytes must arrive as FF.
    void spinBox32SendsAllOnes()
    {
        RdmUiHarness h;
        RdmCtrlWidgetSpinBox spin(&h.control);
        spin.setRange(0, 4294967295.0);
        spin.setSetRequest32(&RdmControl::rdmSetDevHours);
        spin.addDevice(h.dev);
        spin.setSetEnabled(true);
        spin.setCurrentValue(4294967295LL);
        spin.setButton()->click();
        const QList<DrainedRequest> sent = h.drainRequests();
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().is(RdmUiHarness::Set, 0x0400));
        QCOMPARE(sent.first().data, QByteArray("\xFF\xFF\xFF\xFF", 4));
    }

    void spinBoxShowsOnlyValuesInRange()
    {
        RdmUiHarness h;
        RdmCtrlWidgetSpinBox spin(&h.control);
        spin.setRange(1, 512);
        spin.setValueGetter(&RdmSubDevice::dmxStartAddress);
        spin.addDevice(h.dev);
        spin.setSubDevice(0);
        h.dev->setDmxStartAddress(17);
        QCOMPARE(spin.spinBox()->value(), 17.0);
        h.dev->setDmxStartAddress(600);
        // 600 lies above the range 1 to 512 and is ignored, not clamped: the box keeps 17 and does
        // not move to 512.
        QCOMPARE(spin.spinBox()->value(), 17.0);
        // A sub-device's update passed on by the device shows nothing here.
        h.dev->setSubDeviceCount(1);
        h.dev->createSubDevice(2);
        // 99 is within the range, so the range check cannot be what keeps it out; the box must
        // stay at 17 because the value belongs to sub-device 2 while the widget is set to 0.
        h.dev->subDevice(2)->setDmxStartAddress(99);
        QCOMPARE(spin.spinBox()->value(), 17.0);
    }

    // With two devices a single field cannot stand for both values, so Get stays disabled in spite
    // of setGetEnabled(true) and updates from either device leave the text empty. Set still works
    // and queues one request per device.
    void twoTargets()
    {
        RdmUiHarness h;
        RdmDevice* other = h.addDevice(1, 0x0010, {0x0082});
        RdmCtrlWidgetText text(&h.control);
        text.setValueGetter(&RdmSubDevice::label);
        text.setSetRequest(&RdmControl::rdmSetDevLabel);
        text.setGetRequest(&RdmControl::rdmGetDevLabel);
        text.addDevice(h.dev);
        text.addDevice(other);
        text.setSubDevice(0);
        text.setGetEnabled(true);
        text.setSetEnabled(true);
        QVERIFY(!text.getButton()->isEnabled());
        h.dev->setLabel(QStringLiteral("Not shown"));
        other->setLabel(QStringLiteral("Not shown"));
        QCOMPARE(text.lineEdit()->text(), QString());
        text.setText(QStringLiteral("Both"));
        text.setButton()->click();
        const QList<DrainedRequest> sent = h.drainRequests();
        QCOMPARE(sent.size(), 2);
        // Only the parameter is compared, so the test does not fix which device is served first.
        QCOMPARE(sent.at(0).pid, quint16(0x0082));
        QCOMPARE(sent.at(1).pid, quint16(0x0082));
        // The suffix is set before the title, so the widget has to remember it and append it when
        // the title arrives.
        text.setTitleSuffix(QStringLiteral(": Increasing"));
        text.setTitle(QStringLiteral("Device label"));
        QCOMPARE(text.findChild<QGroupBox*>(QStringLiteral("groupBox"))->title(),
                 QStringLiteral("Device label: Increasing"));
    }

    // A field configured with a real range shows it behind its name, as in "Delay [0 - 65535]",
    // while the disabled one with 0 and 0 shows the bare name. The second half sends a stored mode
    // back unchanged and checks its byte layout.
    void dmxModeLabels()
    {
        RdmUiHarness h;
        RdmCtrlWidgetDmxModeInfo mode(&h.control);
        mode.configureField(RdmCtrlWidgetDmxModeInfo::LevelField, QStringLiteral("Level"), 0, 0, false);
        mode.configureField(RdmCtrlWidgetDmxModeInfo::DelayField, QStringLiteral("Delay"), 0, 65535, true);
        // No check below looks at field 7; the call only has to return and leave the configured
        // fields as they are.
        mode.configureField(7, QStringLiteral("None"), 0, 1, false);
        QCOMPARE(mode.label(4)->text(), QStringLiteral("Level"));
        QVERIFY(!mode.spinBox(4)->isEnabled());
        QCOMPARE(mode.label(2)->text(), QStringLiteral("Delay [0 - 65535]"));
        QVERIFY(mode.spinBox(2)->isEnabled());
        mode.setSetRequest(&RdmControl::rdmSetDmxFailMode);
        mode.setValueGetter(&RdmSubDevice::dmxFailModeInfo);
        mode.addDevice(h.dev);
        mode.setSubDevice(0);
        // Allocated on the heap and handed to the device below; the test neither deletes it nor
        // touches it afterwards.
        auto* info = new RdmDmxModeInfo;
        info->setScene(1);
        info->setDelay(300);
        info->setHold(20);
        h.dev->setDmxFailModeInfo(info);
        QCOMPARE(mode.spinBox(2)->value(), 300);
        mode.setSetEnabled(true);
        mode.setButton()->click();
        const QList<DrainedRequest> sent = h.drainRequests();
        QCOMPARE(sent.size(), 1);
        // Scene, delay and hold take two bytes each, high byte first, and the level takes one: 1
        // is 00 01, 300 is 01 2C, 20 is 00 14, and the level that was never set is 00. The
        // explicit length 7 is needed because the literal contains zero bytes.
        QCOMPARE(sent.first().data, QByteArray("\x00\x01\x01\x2C\x00\x14\x00", 7));
    }

    void customWords()
    {
        RdmUiHarness h;
        RdmCtrlWidgetCustomPid widget(&h.control, description(5, 6));
        widget.setGetRequest(&RdmControl::rdmGetCustomPid);
        widget.setSetRequest(&RdmControl::rdmSetCustomPid);
        widget.addDevice(h.dev);
        widget.setSubDevice(0);
        // Data type 5 takes two bytes per editor, so 6 bytes give three editors.
        QCOMPARE(widget.editors().size(), 3);
        QVERIFY(!widget.messageLabel());
        QVERIFY(widget.title().startsWith(QStringLiteral("Fan mode (")));
        h.dev->setCustomPidValue(0x8001, QByteArray("\x00\x01\x00\x02\x00\x03", 6));
        QCOMPARE(texts(widget), (QStringList{"1", "2", "3"}));
        widget.clearClicked();
        QCOMPARE(texts(widget), (QStringList{"", "", ""}));
        // Hexadecimal input is accepted and sent high byte first. The two editors left empty still
        // count and go out as zero words, which keeps the data at its full 6 bytes.
        widget.editors().at(0)->lineEdit()->setText(QStringLiteral("0x1234"));
        widget.setButton()->click();
        const QList<DrainedRequest> sent = h.drainRequests();
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().is(RdmUiHarness::Set, 0x8001));
        QCOMPARE(sent.first().data, QByteArray("\x12\x34\x00\x00\x00\x00", 6));
    }

    void customMessages()
    {
        RdmUiHarness h;
        // 5 bytes do not divide into two-byte words, so no editors are built and a message takes
        // their place.
        RdmCtrlWidgetCustomPid odd(&h.control, description(5, 5));
        QVERIFY(odd.editors().isEmpty());
        QVERIFY(odd.messageLabel());
        QCOMPARE(odd.messageLabel()->text(), QStringLiteral("<b>Incorrect PDL=5 </b>"));
        RdmCtrlWidgetCustomPid unsupported(&h.control, description(9, 4));
        QCOMPARE(unsupported.messageLabel()->text(), QStringLiteral("Unsupported custom PID"));
        QVERIFY(!unsupported.getButton()->isEnabled());
        QVERIFY(!unsupported.setButton()->isEnabled());
        RdmCtrlWidgetCustomPid bytes(&h.control, description(3, 4));
        QCOMPARE(bytes.editors().size(), 4);
        // Data type 3 uses one byte per editor, so the same 4 bytes that would make two words make
        // four editors here.
        QCOMPARE(int(bytes.editors().first()->length()), 1);
    }

    void customVariableSetLength()
    {
        RdmUiHarness h;
        RdmCtrlWidgetCustomPid widget(&h.control, description(3, 8, 2));
        widget.setSetRequest(&RdmControl::rdmSetCustomPid);
        widget.addDevice(h.dev);
        widget.editors().at(1)->lineEdit()->setText(QStringLiteral("3"));
        widget.setButton()->click();
        QList<DrainedRequest> sent = h.drainRequests();
        QCOMPARE(sent.size(), 1);
        // The length byte at position 2 holds 3, so the data ends three bytes after it: 2 + 3 = 5
        // of the 8 bytes are sent, and the last three editors are left out.
        QCOMPARE(int(sent.first().pdl), 5);
        QCOMPARE(sent.first().data, QByteArray("\x00\x03\x00\x00\x00", 5));
        // isHidden() is used because the widget is never shown: isVisible() would be false whether
        // or not the label had been switched on.
        QVERIFY(widget.refusedLabel()->isHidden());

        // A length byte of 250 at position 10: 260 bytes, no message carries them.
        RdmCtrlWidgetCustomPid large(&h.control, description(3, 12, 10));
        large.setSetRequest(&RdmControl::rdmSetCustomPid);
        large.addDevice(h.dev);
        large.editors().at(9)->lineEdit()->setText(QStringLiteral("250"));
        large.setButton()->click();
        QVERIFY(h.drainRequests().isEmpty());
        QVERIFY(!large.refusedLabel()->isHidden());
        // The message gives the full sum 10 + 250. Cut to one byte, 260 would read as 4 and look
        // like a valid length.
        QCOMPARE(large.refusedLabel()->text(), QStringLiteral("<b>Incorrect PDL=260 </b>"));
        // The next click takes the message away.
        large.editors().at(9)->lineEdit()->setText(QStringLiteral("1"));
        large.setButton()->click();
        QVERIFY(large.refusedLabel()->isHidden());
        sent = h.drainRequests();
        QCOMPARE(sent.size(), 1);
        // Position 10 plus one announced byte gives 11, one less than the 12 editors. It also
        // shows that a refusal does not block later clicks.
        QCOMPARE(int(sent.first().pdl), 11);

        // The length byte beyond the data: nothing is sent.
        RdmCtrlWidgetCustomPid beyond(&h.control, description(3, 4, 9));
        // Position 9 lies outside the 4 data bytes, so there is no editor to read the length from
        // and the click ends in the refusal label.
        beyond.setSetRequest(&RdmControl::rdmSetCustomPid);
        beyond.addDevice(h.dev);
        beyond.setButton()->click();
        QVERIFY(h.drainRequests().isEmpty());
        QVERIFY(!beyond.refusedLabel()->isHidden());
    }

    // PARAMETER_DESCRIPTION carries the limits as 32 bits: an unsigned double word up to 0xFFFFFFFF
    // takes its whole range.
    void customUnsignedDoubleWordFullRange()
    {
        RdmUiHarness h;
        RdmParamDescription made = description(7, 4);
        made.setMin(0);
        // As an int this is -1. The editor has to read the limit as unsigned for this data type;
        // taken as signed, the maximum would lie below the minimum 0 and no number could be typed.
        made.setMax(int(0xFFFFFFFFu)); // as the 32 bits of the answer are kept
        RdmCtrlWidgetCustomPid widget(&h.control, made);
        widget.setSetRequest(&RdmControl::rdmSetCustomPid);
        widget.addDevice(h.dev);
        // Typed and not set, so that the limits are applied to each key. 4000000000 is above the
        // largest signed 32-bit value, 2147483647.
        QTest::keyClicks(widget.editors().at(0)->lineEdit(), QStringLiteral("4000000000"));
        QCOMPARE(widget.editors().at(0)->lineEdit()->text(), QStringLiteral("4000000000"));
        widget.setButton()->click();
        const QList<DrainedRequest> sent = h.drainRequests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().data, QByteArray("\xEE\x6B\x28\x00", 4));
    }

    // An empty "sent" marks a row that must be refused. In the number rows the maximum is wider
    // than the data type, so the type's own range has to stop the value: 1000 is 03 E8 and would
    // shrink to E8 in one byte. The text rows count UTF-8 bytes, not letters: three letters of two
    // bytes need 6 and do not fit into 4, two need exactly 4.
    void customRefusesWhatItsTypeCannotCarry_data()
    {
        QTest::addColumn<int>("dataType");
        QTest::addColumn<int>("pdl");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("1000 in an unsigned byte") << 3 << 1 << 65535 << "1000" << QByteArray();
        QTest::newRow("255 in an unsigned byte") << 3 << 1 << 65535 << "255" << QByteArray("\xFF", 1);
        QTest::newRow("40000 in a signed word") << 6 << 2 << 100000 << "40000" << QByteArray();
        QTest::newRow("70000 in an unsigned word") << 5 << 2 << 100000 << "70000" << QByteArray();
        QTest::newRow("three two-byte letters in four bytes")
            << 2 << 4 << 0 << QString::fromUtf8("\xC3\xA9\xC3\xA9\xC3\xA9") << QByteArray();
        QTest::newRow("two two-byte letters in four bytes")
            << 2 << 4 << 0 << QString::fromUtf8("\xC3\xA9\xC3\xA9") << QByteArray("\xC3\xA9\xC3\xA9", 4);
    }

    // What the type cannot carry is refused as it is typed, and refused by Set when it got into the
    // editor otherwise: nothing goes out cut to the low bytes.
    void customRefusesWhatItsTypeCannotCarry()
    {
        QFETCH(int, dataType);
        QFETCH(int, pdl);
        QFETCH(int, maximum);
        QFETCH(QString, text);
        QFETCH(QByteArray, sent);
        RdmUiHarness h;
        RdmParamDescription made = description(dataType, quint8(pdl));
        // For the signed type the lower limit is also wider than a word can hold, so neither limit
        // of the description does the refusing.
        made.setMin(dataType == 6 ? -100000 : 0);
        made.setMax(maximum);
        RdmCtrlWidgetCustomPid widget(&h.control, made);
        widget.setSetRequest(&RdmControl::rdmSetCustomPid);
        widget.addDevice(h.dev);
        QLineEdit* line = widget.editors().at(0)->lineEdit();
        type(line, text);
        // The whole text may stand in the editor only in rows that expect data; a refused key
        // leaves it different from what was typed.
        QCOMPARE(line->text() == text, !sent.isEmpty());
        // setText() does not ask the validator, so the full text gets in even where typing was
        // stopped, and the check made by Set is tested on its own.
        line->setText(text);
        widget.setButton()->click();
        const QList<DrainedRequest> out = h.drainRequests();
        if (sent.isEmpty()) {
            QVERIFY(out.isEmpty());
            QVERIFY(!widget.refusedLabel()->isHidden());
            return;
        }
        QCOMPARE(out.size(), 1);
        QCOMPARE(out.first().data, sent);
        QVERIFY(widget.refusedLabel()->isHidden());
    }

    void customVariableGetLength()
    {
        RdmUiHarness h;
        RdmCtrlWidgetCustomPid widget(&h.control, description(5, 6, 0, 2));
        widget.setGetRequest(&RdmControl::rdmGetCustomPid);
        widget.addDevice(h.dev);
        widget.setSubDevice(0);
        // The second data byte announces 4 bytes: two editors are filled.
        widget.editors().at(0)->lineEdit()->setText(QStringLiteral("4"));
        widget.getButton()->click();
        // The length is fixed at the click, while the first word is 4, that is 00 04 with the
        // length in its second byte. The position is not added here, unlike for a set: 4 means 4
        // bytes in all.
        QCOMPARE(widget.expectedLength(), 4);
        QCOMPARE(h.drainRequests().size(), 1);
        h.dev->setCustomPidValue(0x8001, QByteArray("\x00\x01\x00\x02\x00\x03", 6));
        // The answer brings 6 bytes, but only the 4 expected ones are shown, so the third editor
        // stays empty. The first editor now reads 1 in place of the typed 4, so the expected
        // length cannot be read from it again at this point.
        QCOMPARE(texts(widget), (QStringList{"1", "2", ""}));
    }
};

// Runs every private slot of the class as a test, under a QApplication, which the widgets need.
// The moc output is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestCtrlWidgets)
#include "tst_ctrlwidgets.moc"
