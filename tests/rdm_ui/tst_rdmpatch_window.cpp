// The RDM patch window with its requests taken from the registry's queues: moves, identify,
// patching with both increments, "All", the remembered settings and the opening sequence.
#include "RdmPatchWidget.h"
#include "RdmSlotFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

namespace {

// Turns the raw RDM packets that the patch window queues into small records that the tests can
// compare. A test builds a rig, constructs the widget on its devices, clicks a button, empties the
// queues through the rig and filters the result by parameter ID. Emptying them consumes the
// packets, so a test does it once before the action to drop what the constructor sent and once
// afterwards. Form state is checked separately, by looking up child widgets by object name.
struct Sent
{
    QString uid;
    quint16 pid;
    QByteArray data;
};

// Reads fixed offsets of an RDM message stored without its start code, as Art-Net carries it:
// destination UID at byte 2, parameter ID at 20 and 21, data length at 22, data from 23. The
// command class at byte 19 is not kept, so a get and a set of one parameter differ here only in
// their data.
QList<Sent> decode(const QList<ArtRdm>& packets)
{
    QList<Sent> sent;
    for (const ArtRdm& packet : packets) {
        const quint8* m = packet.RdmPacket;
        // The parameter ID is big-endian: bytes 00 and F0 give 0x00F0. The UID becomes lower-case
        // hex without colons, such as 7ff700000001, unlike the colon form in the window title. The
        // length byte bounds the data, so the checksum after it stays out.
        sent.append({QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(m + 2), 6).toHex()),
                     quint16(m[20] << 8 | m[21]), QByteArray(reinterpret_cast<const char*>(m + 23), m[22])});
    }
    return sent;
}

// Keeps queue order, which the identify tests depend on when they compare entries by position.
QList<Sent> only(const QList<Sent>& sent, quint16 pid)
{
    QList<Sent> found;
    for (const Sent& s : sent) {
        if (s.pid == pid)
            found.append(s);
    }
    return found;
}

// Devices of one node port with a DMX footprint each.
struct PatchRig : RdmSlotFixture
{
    // Gives the fixture's own device, UID 7f:f7:00:00:00:01, a footprint of 16. Several expected
    // addresses below are sums with this number.
    PatchRig() { dev->setDmxFootprint(16); }

    // Registers a further device on the same node. The last byte must be unique in the rig and
    // must not be 1, which the fixture's device already uses.
    RdmDevice* add(quint8 last, quint16 footprint, quint16 start = 1)
    {
        const quint8 bytes[6] = {0x7F, 0xF7, 0, 0, 0, last};
        // The registry key has to name the same UID as the byte array. The last byte is padded to
        // two hex digits, so 2 gives 7f:f7:00:00:00:02.
        const QString text = QStringLiteral("7f:f7:00:00:00:%1").arg(last, 2, 16, QLatin1Char('0'));
        auto* device = new RdmDevice(&node, 2, 0x0123, text, bytes, nullptr, &catalogue);
        registry.addDevice(text, device);
        device->setModelId(0x0010);
        device->setSoftwareVersionId(6);
        // Called once the model and software version IDs are both set, so that the key is
        // refreshed with these values in place.
        device->updateModelKey();
        device->setDmxFootprint(footprint);
        device->setDmxStartAddress(start);
        return device;
    }

    QList<Sent> sent() { return decode(drain()); }
};

// Finds a descendant by object name and type together, and returns null if either does not match.
// The names in the tests must therefore follow the names set in the form.
template <typename T> T* part(const QWidget& widget, const char* name)
{
    return widget.findChild<T*>(QLatin1String(name));
}

} // namespace

class TestRdmPatchWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // These names select the store that a default-constructed QSettings uses. They must stay
        // specific to this test, because the store is wiped before every test function.
        QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
        QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_rdmpatch_window"));
    }

    // Runs before each test function and each data row, so every widget starts from its defaults
    // unless the test writes settings first.
    void init() { QSettings().clear(); }

    void formAndDefaults()
    {
        PatchRig rig;
        QList<RdmDevice*> devices{rig.dev};
        RdmPatchWidget widget(devices, &rig.control);
        QCOMPARE(widget.objectName(), QStringLiteral("RdmPatchWidget"));
        QCOMPARE(widget.size(), QSize(477, 205));
        QCOMPARE(part<QGroupBox>(widget, "levelBox")->toolTip(),
                 QStringLiteral("Lock output level for visual commisioning"));
        QCOMPARE(part<QLabel>(widget, "label_2")->text(), QStringLiteral("Actual DMX address:"));
        QCOMPARE(part<QLabel>(widget, "label")->text(), QStringLiteral("DMX start address"));
        QCOMPARE(part<QCheckBox>(widget, "autoIncrCheckBox")->text(), QStringLiteral("Auto increment"));
        QCOMPARE(part<QCheckBox>(widget, "fixtureIdCheckBox")->text(), QStringLiteral("Fixture ID"));
        QCOMPARE(part<QCheckBox>(widget, "fixtureIdIncrCheckBox")->text(),
                 QStringLiteral("Fixture ID increment"));
        QCOMPARE(part<QCheckBox>(widget, "autoIdentifyCheckBox")->text(), QStringLiteral("Auto identify"));
        QCOMPARE(part<QCheckBox>(widget, "allCheckBox")->text(), QStringLiteral("All"));
        QCOMPARE(part<QCheckBox>(widget, "exPatchedCheckBox")->text(), QStringLiteral("Ex."));
        QCOMPARE(part<QPushButton>(widget, "patchButton")->text(), QStringLiteral("Patch"));
        QCOMPARE(part<QPushButton>(widget, "closeButton")->text(), QStringLiteral("Close"));
        QCOMPARE(part<QGroupBox>(widget, "groupBox")->title(),
                 QStringLiteral("RDM device : 7f:f7:00:00:00:01"));
        QCOMPARE(part<QSlider>(widget, "levelSlider")->value(), 25);
        QCOMPARE(part<QSpinBox>(widget, "fixtureIdSpinBox")->value(), 1);
        // With fixture IDs running from 1 to 99999, 99998 is the largest step that can still be
        // used in full.
        QCOMPARE(part<QSpinBox>(widget, "fixtureIdIncrSpinBox")->maximum(), 99998);
        QVERIFY(!part<QGroupBox>(widget, "levelBox")->isChecked());
        QCOMPARE(widget.currentDevice(), rig.dev);
    }

    // Auto increment from 1 with footprint 16: start addresses 1 and 17, fixture IDs 1 and 2.
    void autoIncrement()
    {
        PatchRig rig;
        RdmDevice* second = rig.add(2, 16);
        QList<RdmDevice*> devices{rig.dev, second};
        RdmPatchWidget widget(devices, &rig.control);
        // Discards the requests made during construction, so that the lists below hold only what
        // the two clicks caused.
        rig.sent();
        part<QPushButton>(widget, "patchButton")->click();
        // Patching also moves on to the next device, so the second click needs no press of the
        // next button.
        QCOMPARE(widget.currentDevice(), second);
        part<QPushButton>(widget, "patchButton")->click();
        const QList<Sent> sent = rig.sent();
        const QList<Sent> starts = only(sent, 0x00F0);
        QCOMPARE(starts.size(), 2);
        QCOMPARE(starts.at(0).uid, QStringLiteral("7ff700000001"));
        QCOMPARE(starts.at(0).data, QByteArray::fromHex("0001"));
        QCOMPARE(starts.at(1).uid, QStringLiteral("7ff700000002"));
        QCOMPARE(starts.at(1).data, QByteArray::fromHex("0011"));
        const QList<Sent> ids = only(sent, 0x0656);
        QCOMPARE(ids.size(), 2);
        QCOMPARE(ids.at(0).data, QByteArray::fromHex("00000001"));
        QCOMPARE(ids.at(1).data, QByteArray::fromHex("00000002"));
        // The last device stays current and identified: its last identify request is "on".
        QCOMPARE(widget.currentDevice(), second);
        const QList<Sent> identifies = only(sent, 0x1000);
        // Identify requests for both devices are mixed in the queue. Only the final state of the
        // second one matters, so its requests are picked out first.
        QList<Sent> toSecond;
        for (const Sent& s : identifies) {
            if (s.uid == QStringLiteral("7ff700000002"))
                toSecond.append(s);
        }
        QVERIFY(!toSecond.isEmpty());
        QCOMPARE(toSecond.last().data, QByteArray::fromHex("01"));
        // The fields advance after the last device too: 1 + 16 + 16 = 33, and the fixture ID goes
        // from 1 through 2 to 3.
        QCOMPARE(part<QSpinBox>(widget, "dmxStartSpinBox")->value(), 33);
        QCOMPARE(part<QSpinBox>(widget, "fixtureIdSpinBox")->value(), 3);
    }

    void allDevices()
    {
        PatchRig rig;
        QList<RdmDevice*> devices{rig.dev, rig.add(2, 8), rig.add(3, 4)};
        // Must be written before the widget exists, because the constructor reads the remembered
        // state.
        QSettings().setValue(QStringLiteral("RdmPatchWidget/all"), true);
        RdmPatchWidget widget(devices, &rig.control);
        QCOMPARE(part<QGroupBox>(widget, "groupBox")->title(), QStringLiteral("RDM device : All"));
        QVERIFY(!part<QPushButton>(widget, "nextButton")->isEnabled());
        QVERIFY(!part<QPushButton>(widget, "previousButton")->isEnabled());
        QVERIFY(!part<QSpinBox>(widget, "dmxIncrSpinBox")->isEnabled());
        rig.sent();
        part<QSpinBox>(widget, "dmxStartSpinBox")->setValue(100);
        part<QPushButton>(widget, "patchButton")->click();
        const QList<Sent> sent = rig.sent();
        const QList<Sent> starts = only(sent, 0x00F0);
        QCOMPARE(starts.size(), 3);
        // All three devices get the same address, 100 or 0x0064, despite their different
        // footprints.
        for (const Sent& s : starts)
            QCOMPARE(s.data, QByteArray::fromHex("0064"));
        // In this mode no fixture ID is sent, although the fixture ID field still counts on.
        QVERIFY(only(sent, 0x0656).isEmpty());
        // Both increments still apply.
        QCOMPARE(part<QSpinBox>(widget, "fixtureIdSpinBox")->value(), 2);
        // 100 + 16 = 116, so the step is the first device's footprint and not the 8 or 4 of the
        // others.
        QCOMPARE(part<QSpinBox>(widget, "dmxStartSpinBox")->value(), 116);
    }

    void incrementsStopAtTheirLimits()
    {
        PatchRig rig;
        QList<RdmDevice*> devices{rig.dev};
        RdmPatchWidget widget(devices, &rig.control);
        part<QSpinBox>(widget, "dmxStartSpinBox")->setValue(510);
        part<QSpinBox>(widget, "fixtureIdSpinBox")->setValue(99998);
        part<QSpinBox>(widget, "fixtureIdIncrSpinBox")->setValue(5);
        part<QPushButton>(widget, "patchButton")->click();
        // 510 + 16 would be 526, which is held at the last DMX slot, 512.
        QCOMPARE(part<QSpinBox>(widget, "dmxStartSpinBox")->value(), 512);
        // 99998 + 5 would be 100003, which is held at 99999.
        QCOMPARE(part<QSpinBox>(widget, "fixtureIdSpinBox")->value(), 99999);
    }

    // The step follows the footprint but stays within 1 to 511: 0 is raised to 1, 600 is lowered
    // to 511 and 4 passes unchanged. A start address of 0xFFFF means that the device has none, so
    // the label shows NA and patching is disabled.
    void footprintAndAddress_data()
    {
        QTest::addColumn<int>("footprint");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("increment");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("patchable");
        QTest::newRow("footprint 0") << 0 << 5 << 1 << "5" << true;
        QTest::newRow("footprint 600") << 600 << 1 << 511 << "1" << true;
        QTest::newRow("no address") << 4 << 0xFFFF << 4 << "NA" << false;
    }

    void footprintAndAddress()
    {
        QFETCH(int, footprint);
        QFETCH(int, start);
        QFETCH(int, increment);
        QFETCH(QString, shown);
        QFETCH(bool, patchable);
        PatchRig rig;
        // The columns are int while the device takes 16-bit values. 0xFFFF still fits, so the cast
        // loses nothing.
        rig.dev->setDmxFootprint(quint16(footprint));
        rig.dev->setDmxStartAddress(quint16(start));
        QList<RdmDevice*> devices{rig.dev};
        RdmPatchWidget widget(devices, &rig.control);
        QCOMPARE(part<QSpinBox>(widget, "dmxIncrSpinBox")->value(), increment);
        QCOMPARE(part<QLabel>(widget, "actDmxStart")->text(), shown);
        QCOMPARE(part<QPushButton>(widget, "patchButton")->isEnabled(), patchable);
        // The label follows the device's answers.
        if (patchable) {
            // The macro on the next line runs the event loop while it waits, so the label may be
            // updated by a signal or a timer, as long as it happens within 2.5 seconds.
            rig.dev->setDmxStartAddress(77);
            QTRY_COMPARE_WITH_TIMEOUT(part<QLabel>(widget, "actDmxStart")->text(), QStringLiteral("77"),
                                      2500);
        }
    }

    // Moving on identifies the new device and sends the previous one identify off.
    void movesIdentify()
    {
        PatchRig rig;
        RdmDevice* second = rig.add(2, 4);
        QList<RdmDevice*> devices{rig.dev, second};
        RdmPatchWidget widget(devices, &rig.control);
        // Opening the window identifies the first device with a single request. Reading it here
        // also empties the queue for the next step.
        QCOMPARE(only(rig.sent(), 0x1000).size(), 1);
        part<QPushButton>(widget, "nextButton")->click();
        QList<Sent> identifies = only(rig.sent(), 0x1000);
        QCOMPARE(identifies.size(), 2);
        // The order is part of the check: the new device is switched on before the old one is
        // switched off.
        QCOMPARE(identifies.at(0).uid, QStringLiteral("7ff700000002"));
        QCOMPARE(identifies.at(0).data, QByteArray::fromHex("01"));
        QCOMPARE(identifies.at(1).uid, QStringLiteral("7ff700000001"));
        QCOMPARE(identifies.at(1).data, QByteArray::fromHex("00"));
        // The second device is the last in the list, so only the way back remains open.
        QVERIFY(!part<QPushButton>(widget, "nextButton")->isEnabled());
        QVERIFY(part<QPushButton>(widget, "previousButton")->isEnabled());
        part<QPushButton>(widget, "previousButton")->click();
        QCOMPARE(widget.currentDevice(), rig.dev);
        QCOMPARE(part<QGroupBox>(widget, "groupBox")->title(),
                 QStringLiteral("RDM device : 7f:f7:00:00:00:01"));
    }

    // Saves changed values from one widget and expects a second one to show them. Level 200 and
    // fixture ID 42 differ from the defaults 25 and 1, so they can only have come from the store.
    void settingsRoundTrip()
    {
        PatchRig rig;
        // The inner block destroys the first widget before the second is built, leaving the
        // settings as the only link between them.
        QList<RdmDevice*> devices{rig.dev};
        {
            RdmPatchWidget widget(devices, &rig.control);
            part<QCheckBox>(widget, "autoIdentifyCheckBox")->setChecked(false);
            part<QCheckBox>(widget, "autoIncrCheckBox")->setChecked(false);
            part<QCheckBox>(widget, "allCheckBox")->setChecked(true);
            part<QGroupBox>(widget, "levelBox")->setChecked(true);
            part<QSlider>(widget, "levelSlider")->setValue(200);
            part<QCheckBox>(widget, "exPatchedCheckBox")->setChecked(true);
            part<QCheckBox>(widget, "fixtureIdCheckBox")->setChecked(false);
            part<QSpinBox>(widget, "fixtureIdSpinBox")->setValue(42);
            part<QCheckBox>(widget, "fixtureIdIncrCheckBox")->setChecked(false);
            part<QSpinBox>(widget, "fixtureIdIncrSpinBox")->setValue(7);
            widget.saveSettings();
        }
        QSettings settings;
        settings.beginGroup(QStringLiteral("RdmPatchWidget"));
        // One key for each of the ten controls changed above. A newly remembered control changes
        // this count.
        QCOMPARE(settings.childKeys().size(), 10);
        QCOMPARE(settings.value(QStringLiteral("OverRuleLevel")).toInt(), 200);
        QCOMPARE(settings.value(QStringLiteral("fixtureIdNo")).toInt(), 42);
        settings.endGroup();
        RdmPatchWidget widget(devices, &rig.control);
        QVERIFY(!part<QCheckBox>(widget, "autoIdentifyCheckBox")->isChecked());
        QVERIFY(!part<QCheckBox>(widget, "autoIncrCheckBox")->isChecked());
        QVERIFY(part<QCheckBox>(widget, "allCheckBox")->isChecked());
        QVERIFY(part<QGroupBox>(widget, "levelBox")->isChecked());
        QCOMPARE(part<QSlider>(widget, "levelSlider")->value(), 200);
        QVERIFY(part<QCheckBox>(widget, "exPatchedCheckBox")->isChecked());
        QVERIFY(!part<QCheckBox>(widget, "fixtureIdCheckBox")->isChecked());
        QCOMPARE(part<QSpinBox>(widget, "fixtureIdSpinBox")->value(), 42);
        QVERIFY(!part<QCheckBox>(widget, "fixtureIdIncrCheckBox")->isChecked());
        QCOMPARE(part<QSpinBox>(widget, "fixtureIdIncrSpinBox")->value(), 7);
    }

    // The opening sequence: a modal tool dialog; afterwards identify off to every device, settings
    // saved.
    void openingSequence()
    {
        PatchRig rig;
        QList<RdmDevice*> devices{rig.dev, rig.add(2, 4)};
        QString title;
        bool tool = false;
        bool grip = false;
        // Armed before the window opens, because the opening call blocks in the dialog's own event
        // loop. The timer fires inside that loop, and its click on the close button is what lets
        // the call return.
        QTimer::singleShot(300, this, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                tool = dialog->windowFlags().testFlag(Qt::Tool);
                grip = dialog->isSizeGripEnabled();
                auto* widget = dialog->findChild<RdmPatchWidget*>();
                if (widget)
                    part<QSlider>(*widget, "levelSlider")->setValue(99);
                if (widget)
                    part<QPushButton>(*widget, "closeButton")->click();
            }
        });
        RdmPatchWidget::openPatchWindow(devices, &rig.control);
        // Both flags start as false and are set only inside the callback, so these checks also
        // prove that a modal dialog was found.
        QVERIFY(tool);
        QVERIFY(grip);
        Q_UNUSED(title)
        const QList<Sent> identifies = only(rig.sent(), 0x1000);
        // Opening the window sends identify requests as well, so the total is left open and only
        // the last two are compared: off for each device, in list order.
        QVERIFY(identifies.size() >= 2);
        QCOMPARE(identifies.at(identifies.size() - 2).uid, QStringLiteral("7ff700000001"));
        QCOMPARE(identifies.at(identifies.size() - 2).data, QByteArray::fromHex("00"));
        QCOMPARE(identifies.last().uid, QStringLiteral("7ff700000002"));
        QCOMPARE(identifies.last().data, QByteArray::fromHex("00"));
        QCOMPARE(QSettings().value(QStringLiteral("RdmPatchWidget/OverRuleLevel")).toInt(), 99);
        // An empty list opens nothing.
        QList<RdmDevice*> none;
        // No timer is armed this time. A dialog opened here would block the test, so returning at
        // all is the check.
        RdmPatchWidget::openPatchWindow(none, &rig.control);
    }
};

// Creates the QApplication that widgets need and runs the private slots. The moc output is
// included below because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestRdmPatchWindow)
#include "tst_rdmpatch_window.moc"
