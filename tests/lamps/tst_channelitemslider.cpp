// The fader strip of one fixture channel: its four views of one 24-bit value, the boxes its
// channels' byte indexes need, locking and releasing.
#include "ChannelItemSlider.h"
#include "LampPatchChannel.h"

#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

// Each slot builds its own strip on the stack and never shows it. The child widgets are reached
// through their object names, so renaming one in the form breaks these tests at run time, not at
// build time.
class TestChannelItemSlider : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void form();
    void views_data();
    void views();
    void boxesByByteIndex_data();
    void boxesByByteIndex();
    void lockReleaseAndTimeOut();
    void lastChannelGoneDisablesTheStrip();
};

namespace {
// findChild() gives null for an unknown name and the callers dereference the result at once, so
// the name must match the form exactly.
QSpinBox* box(ChannelItemSlider& slider, const char* name)
{
    return slider.findChild<QSpinBox*>(QLatin1String(name));
}
} // namespace

void TestChannelItemSlider::initTestCase()
{
    // Qt asks for this call when resources are linked from a static library, where the linker may
    // drop their automatic registration.
    Q_INIT_RESOURCE(resources);
}

// Checks a strip without channels: unlocked, with its number boxes hidden and disabled.
void TestChannelItemSlider::form()
{
    ChannelItemSlider slider;
    QCOMPARE(slider.objectName(), QString("ChannelItemSlider"));
    QCOMPARE(slider.minimumSize(), QSize(100, 200));
    QCOMPARE(slider.maximumWidth(), 200);
    auto* group = slider.findChild<QGroupBox*>("sliderBox");
    QVERIFY(group && group->isCheckable() && !group->isChecked());
    auto* fader = slider.findChild<QSlider*>("slider");
    QVERIFY(fader);
    // 0xFFFFFF is the largest 24-bit value. The boxes below show its upper parts: 0xFFFFFF >> 16
    // is 255 and 0xFFFFFF >> 8 is 65535.
    QCOMPARE(fader->maximum(), 0xFFFFFF);
    QVERIFY(fader->styleSheet().contains(":/handle_icon/slider_normal"));
    QVERIFY(fader->styleSheet().contains(":/handle_icon/slider_disabled"));
    QCOMPARE(box(slider, "spinBox8Bit")->maximum(), 255);
    QCOMPARE(box(slider, "spinBox16Bit")->maximum(), 65535);
    QCOMPARE(box(slider, "spinBox24Bit")->maximum(), 0xFFFFFF);
    // isHidden() is used because the strip is never shown: isVisible() would be false for every
    // child, while isHidden() is true only for a child that was hidden itself.
    for (const char* name : {"spinBox8Bit", "spinBox16Bit", "spinBox24Bit"})
        QVERIFY(!box(slider, name)->isEnabled() && box(slider, name)->isHidden());
    QVERIFY(slider.findChild<QLabel*>("realValue"));
}

void TestChannelItemSlider::views_data()
{
    // A row locks the strip at start, puts typed into the named widget, then compares the emitted
    // value and what the two shorter boxes show.
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("value"); // -1: nothing emitted
    QTest::addColumn<int>("shown16");
    QTest::addColumn<int>("shown8");

    // 255 << 16 is 0xFF0000, and the 16-bit box then shows its upper two bytes, 0xFF00 or 65280.
    QTest::newRow("255 in the 8-bit box") << 0 << "spinBox8Bit" << 255 << 0xFF0000 << 65280 << 255;
    // The low byte outside the 16-bit box survives the edit: (1 << 8) | 0xFF is 0x0001FF. The
    // 8-bit box shows the top byte, 0.
    QTest::newRow("1 in the 16-bit box") << 0xFF << "spinBox16Bit" << 1 << 0x0001FF << 1 << 0;
    QTest::newRow("24-bit box") << 0x123456 << "spinBox24Bit" << 0xABCDEF << 0xABCDEF << 0xABCD << 0xAB;
    QTest::newRow("slider") << 0 << "slider" << 0x010203 << 0x010203 << 0x0102 << 0x01;
    // 0x120000 >> 16 is already 0x12, so the box has nothing to change and no signal may follow.
    QTest::newRow("unchanged 8-bit") << 0x120000 << "spinBox8Bit" << 0x12 << -1 << 0x1200 << 0x12;
    QTest::newRow("unchanged slider") << 0x345678 << "slider" << 0x345678 << -1 << 0x3456 << 0x34;
}

void TestChannelItemSlider::views()
{
    QFETCH(int, start);
    QFETCH(QString, widget);
    QFETCH(int, typed);
    QFETCH(int, value);
    QFETCH(int, shown16);
    QFETCH(int, shown8);

    ChannelItemSlider slider;
    LampPatchChannel channel(0, 1, 0, nullptr);
    slider.addChannel(&channel);
    // Attached after addChannel() so that only signals from the lock and the edit are counted.
    QSignalSpy changed(&slider, &ChannelItemSlider::valueChanged);
    slider.sliderLocked(start);
    QCOMPARE(changed.count(), 0); // the lock shows the value without reporting it
    QCOMPARE(slider.value(), start);
    // setValue() on a Qt slider or spin box emits valueChanged only if the number differs, which
    // is what keeps the two unchanged rows silent.
    if (widget == "slider")
        slider.findChild<QSlider*>("slider")->setValue(typed);
    else
        box(slider, qPrintable(widget))->setValue(typed);
    if (value < 0) {
        QCOMPARE(changed.count(), 0);
        QCOMPARE(slider.value(), start);
    } else {
        // One edit must give one signal, although the strip also updates its other views. A view
        // that reported its own refresh would raise this count.
        QCOMPARE(changed.count(), 1);
        // The value is the second signal argument, index 1.
        QCOMPARE(changed.at(0).at(1).toInt(), value);
        QCOMPARE(slider.value(), value);
        QCOMPARE(box(slider, "spinBox24Bit")->value(), value);
        QCOMPARE(slider.findChild<QSlider*>("slider")->value(), value);
    }
    // Checked for the silent rows too: there the boxes must still show the parts of start.
    QCOMPARE(box(slider, "spinBox16Bit")->value(), shown16);
    QCOMPARE(box(slider, "spinBox8Bit")->value(), shown8);
}

void TestChannelItemSlider::boxesByByteIndex_data()
{
    QTest::addColumn<QList<int>>("byteIndexes");
    QTest::addColumn<bool>("shows8");
    QTest::addColumn<bool>("shows16");
    QTest::addColumn<bool>("shows24");
    // The rows grow from byte index 2 downwards: 2 alone needs one box, adding 1 brings up the
    // 16-bit box, and adding 0 the 24-bit box.
    QTest::newRow("8 bit") << QList<int>{2} << true << false << false;
    QTest::newRow("16 bit") << QList<int>{1, 2} << true << true << false;
    QTest::newRow("24 bit") << QList<int>{0, 1, 2} << true << true << true;
}

void TestChannelItemSlider::boxesByByteIndex()
{
    QFETCH(QList<int>, byteIndexes);
    QFETCH(bool, shows8);
    QFETCH(bool, shows16);
    QFETCH(bool, shows24);

    ChannelItemSlider slider;
    // The strip is given raw pointers. Holding the channels through unique_ptr keeps their
    // addresses fixed when the vector grows.
    std::vector<std::unique_ptr<LampPatchChannel>> channels;
    for (int byteIndex : byteIndexes) {
        channels.push_back(
            std::make_unique<LampPatchChannel>(0, quint16(10 + byteIndex), quint32(byteIndex), nullptr));
        slider.addChannel(channels.back().get());
        slider.addChannel(channels.back().get()); // kept once
    }
    // For the 24-bit row, six calls to addChannel() must leave three channels.
    QCOMPARE(slider.channels().size(), byteIndexes.size());
    QCOMPARE(!box(slider, "spinBox8Bit")->isHidden(), shows8);
    QCOMPARE(!box(slider, "spinBox16Bit")->isHidden(), shows16);
    QCOMPARE(!box(slider, "spinBox24Bit")->isHidden(), shows24);
    // isEnabledTo() looks only for explicit disabling below the strip, so the unchecked group box,
    // which disables its children as a whole, does not affect the answer.
    QCOMPARE(box(slider, "spinBox16Bit")->isEnabledTo(&slider), shows16);
}

void TestChannelItemSlider::lockReleaseAndTimeOut()
{
    // A static shared by all strips, shortened so that the unanswered request below runs out well
    // within the waiting time of QTRY_COMPARE.
    ChannelItemSlider::lockWaitMs = 50;
    ChannelItemSlider slider;
    LampPatchChannel channel(0, 1, 2, nullptr);
    slider.addChannel(&channel);
    auto* group = slider.findChild<QGroupBox*>("sliderBox");
    QSignalSpy lock(&slider, &ChannelItemSlider::lockSlider);
    QSignalSpy release(&slider, &ChannelItemSlider::releaseSlider);

    // Checking asks for a lock and shows unchecked until it is confirmed.
    group->setChecked(true);
    // setChecked() emits toggled but not clicked, so the signal of a real mouse click is sent by
    // hand.
    emit group->clicked(true);
    QCOMPARE(lock.count(), 1);
    QVERIFY(!group->isChecked());
    QCOMPARE(slider.cursor().shape(), Qt::BusyCursor);
    // Without an answer the strip stays unlocked.
    QTRY_COMPARE(slider.cursor().shape(), Qt::ArrowCursor);
    QVERIFY(!slider.isLocked());

    emit group->clicked(true);
    // This call is the answer to the request, and it comes before the 50 ms are over.
    slider.sliderLocked(0x00FF00);
    QVERIFY(slider.isLocked());
    QCOMPARE(slider.cursor().shape(), Qt::ArrowCursor);
    group->setChecked(false);
    emit group->clicked(false);
    QCOMPARE(release.count(), 1);
    // Locked again so that the next check depends on sliderReleased() and not on the click above.
    slider.sliderLocked(1);
    slider.sliderReleased();
    QVERIFY(!slider.isLocked());
    // Put back for the tests that run after this one.
    ChannelItemSlider::lockWaitMs = 5000;
}

void TestChannelItemSlider::lastChannelGoneDisablesTheStrip()
{
    ChannelItemSlider slider;
    LampPatchChannel first(0, 1, 2, nullptr);
    LampPatchChannel second(0, 2, 2, nullptr);
    // Both channels have byte index 2, so removing one leaves the strip with the same need for
    // boxes and the lock must hold.
    slider.addChannel(&first);
    slider.addChannel(&second);
    slider.sliderLocked(0x010000);
    slider.removeChannel(&first);
    QVERIFY(slider.isEnabled() && slider.isLocked());
    // Removing the last channel ends the lock without a call to sliderReleased().
    slider.removeChannel(&second);
    QVERIFY(!slider.isEnabled());
    QVERIFY(!slider.isLocked());
    QVERIFY(slider.channels().isEmpty());
}

QTEST_MAIN(TestChannelItemSlider)
#include "tst_channelitemslider.moc"
