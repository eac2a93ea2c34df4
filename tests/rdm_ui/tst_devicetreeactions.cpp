// The device actions of the RDM device list on the real registry, catalogue and controller, with a
// recorder for the confirmations, PIN dialogs and tool windows: what each action queues, for which
// devices and in which order, and what it asks first.
#include "RdmActionRecorder.h"
#include "RdmDeviceTreeModel.h"
#include "RdmDimmerInfo.h"
#include "RdmDmxModeInfo.h"
#include "RdmPresetInfo.h"
#include "RdmUiHarness.h"

#include <QtTest>

#include <functional>

namespace {

// Model ids handed to addDevice. Two devices added with the same id share a model key, which the
// list, lock and personality tests below depend on.
const quint16 Splitter = 0x2B;
const quint16 Dimmer = 0x0100;

// The UID indexes of the rows, in the order given (a selection in that order).
QModelIndexList rows(const RdmDeviceTreeModel& model, const QList<int>& order)
{
    // Each row contributes ColumnCount indexes, so an action has to collapse them to one device
    // per row. The tests expect exactly one request per device, and that would fail if repeated
    // cells were counted.
    QModelIndexList list;
    for (int row : order) {
        // Every column of the row, as a selection of whole rows gives it.
        for (int column = 0; column < RdmDeviceTreeModel::ColumnCount; ++column)
            list.append(model.index(row, column));
    }
    return list;
}

QStringList destinations(const QList<DrainedRequest>& requests)
{
    // The last two characters of the destination text carry the device number given to addDevice,
    // so device 3 shows as "03". Comparing the whole list checks targets, count and order at once.
    QStringList list;
    for (const DrainedRequest& request : requests)
        list.append(request.destination.right(2));
    return list;
}

RdmDmxModeInfo* mode(quint16 scene, quint16 delay, quint16 hold, quint16 level)
{
    // Returns a newly allocated record. The scene given here is a placeholder in the mode tests:
    // the action replaces it, while delay, hold and level travel on unchanged.
    auto* info = new RdmDmxModeInfo;
    info->setScene(scene);
    info->setDelay(delay);
    info->setHold(hold);
    info->setLevel(level);
    return info;
}

using Action = std::function<void(RdmDeviceTreeModel&, const QModelIndexList&)>;

} // namespace

// QtTest keeps column values as Qt meta types, so a std::function needs this declaration before
// addColumn and QFETCH can use it. It stands outside the namespace because the macro specialises a
// Qt template at global scope.
Q_DECLARE_METATYPE(Action)

class TestDeviceTreeActions : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this slot once before the first test function, so the name is already set when
    // the first harness is built.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("tst_devicetreeactions")); }

    void confirmedActions_data()
    {
        // Columns have to be declared before the first row, and each row must stream its values in
        // this order and with these types. The PID is an int because that is the type of the
        // literals; the test casts it to quint16.
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("pid");
        QTest::addColumn<QByteArray>("data");
        const auto factory = [](RdmDeviceTreeModel& m, const QModelIndexList& l) { m.setFactoryDefaults(l); };
        // The lambda is wrapped in Action explicitly, since a streamed value must have the
        // column's type and a bare lambda has a type of its own.
        QTest::newRow("factory defaults")
            << Action(factory) << "Set factory defaults" << 0x0090 << QByteArray();
        QTest::newRow("reset warm") << Action([](RdmDeviceTreeModel& m, const QModelIndexList& l) {
            m.resetDevices(l, 1);
        }) << "Reset device" << 0x1001
                                    << QByteArray("\x01", 1);
        QTest::newRow("reset cold") << Action([](RdmDeviceTreeModel& m, const QModelIndexList& l) {
            m.resetDevices(l, 255);
        }) << "Reset device" << 0x1001
                                    << QByteArray("\xFF", 1);
        // The state is captured by value because the action runs long after this loop has ended.
        // It is sent as a single byte, so 255 becomes FF.
        for (int state : {0, 1, 2, 255})
            QTest::addRow("power state %d", state)
                << Action([state](RdmDeviceTreeModel& m, const QModelIndexList& l) {
                       m.setPowerState(l, state);
                   })
                << "Power state" << 0x1010 << QByteArray(1, char(state));
    }

    void confirmedActions()
    {
        QFETCH(Action, action);
        QFETCH(QString, title);
        QFETCH(int, pid);
        QFETCH(QByteArray, data);
        RdmUiHarness h;
        // With the fixture device gone, rows 0, 1 and 2 are devices 1, 2 and 3. The expected
        // destinations rely on that mapping.
        h.dropFixtureDevice();
        RdmActionRecorder dialogs;
        // The recorder is declared before the model that holds a pointer to it, so it is destroyed
        // after the model.
        RdmDeviceTreeModel model(&h.control, &dialogs);
        const QList<quint16> pids{0x0090, 0x1001, 0x1010};
        RdmDevice* a = h.addDevice(1, Dimmer, pids);
        h.addDevice(2, Dimmer, pids);
        h.addDevice(3, Dimmer, pids);

        // No: asked once, nothing sent.
        h.mark(a);
        action(model, rows(model, {2, 0, 1}));
        // Three devices are selected, yet the question comes once for the whole selection. The
        // recorder's answer is still no here, as nothing has set its yes flag.
        QCOMPARE(dialogs.questions.size(), 1);
        // A question is recorded as title, bar, text. Including the bar in the prefix makes the
        // whole title match, not just the start of a longer one.
        QVERIFY(dialogs.questions.first().startsWith(title + QLatin1Char('|')));
        QVERIFY(dialogs.questions.first().contains(QStringLiteral("Are you sure")));
        QCOMPARE(h.drainRequests().size(), 0);

        // Yes: one SET per device, in selection order, sub-device 0, at the tail of the queue.
        dialogs.yes = true;
        h.mark(a);
        action(model, rows(model, {2, 0, 1}));
        const QList<DrainedRequest> sent = h.drainRequests();
        // Rows 2, 0, 1 give devices 3, 1, 2: the order of the selection decides, not the order in
        // the list.
        QCOMPARE(destinations(sent), QStringList({"03", "01", "02"}));
        for (const DrainedRequest& request : sent) {
            QVERIFY(request.is(RdmUiHarness::Set, quint16(pid)));
            QCOMPARE(request.data, data);
            QCOMPARE(request.subDevice, quint16(0));
            QVERIFY(!request.head);
        }
    }

    void noDialogsInstalledMeansNo()
    {
        RdmUiHarness h;
        h.dropFixtureDevice();
        // No dialogs object is passed, so the model has nobody to ask. The three calls below cover
        // a confirmation, a PIN dialog and a tool window, and each has to end without a request.
        RdmDeviceTreeModel model(&h.control);
        h.addDevice(1, Dimmer, {0x0090, 0x0641, 0x0640});
        model.setFactoryDefaults(rows(model, {0}));
        model.setLockPin(rows(model, {0}));
        model.openPatchWindow(rows(model, {0}));
        QCOMPARE(h.drainRequests().size(), 0);
    }

    void personalityAndCurveWithinTheirLists()
    {
        RdmUiHarness h;
        h.dropFixtureDevice();
        RdmDeviceTreeModel model(&h.control);
        RdmDevice* a = h.addDevice(1, Dimmer, {0x00E0, 0x0343});
        RdmDevice* b = h.addDevice(2, Dimmer, {0x00E0, 0x0343});
        RdmDevice* other = h.addDevice(3, 0x0200, {0x00E0, 0x0343});
        // Catalogue entries are filed under the model key, so what is added for the first device
        // also serves the second, which has the same model id. The third has another id and
        // therefore another key.
        const quint64 key = a->modelKey();
        h.catalogue.addPersonality(key, 1, 4, QStringLiteral("4 channel"));
        h.catalogue.addPersonality(key, 2, 1, QStringLiteral("1 channel"));
        // The second argument is the personality the curve belongs to, the third the curve number.
        // Both curves are filed under personality 2, so a device in another personality has no
        // curves to offer.
        h.catalogue.addDimmerCurveDescription(key, 2, 1, QStringLiteral("Linear"));
        h.catalogue.addDimmerCurveDescription(key, 2, 2, QStringLiteral("Square"));
        a->setDmxPersTot(2);
        b->setDmxPersTot(2);
        // The engine files a curve only for a device whose dimmer record it has.
        a->setDimmerInfo(new RdmDimmerInfo);
        b->setDimmerInfo(new RdmDimmerInfo);
        // Only this device is put into personality 2. That is why the curve list is filled when it
        // comes last in the selection and empty when the other one does.
        b->setDmxPersonality(2);
        // A total of 5 leaves personality 1 in range for this device, so the refusal of the mixed
        // selection below comes from the differing models and not from the number.
        other->setDmxPersTot(5);

        // The last device gives the values.
        QCOMPARE(model.personalityList(rows(model, {0, 1})), QStringList({"4 channel (4)", "1 channel (1)"}));
        QCOMPARE(model.curveList(rows(model, {0, 1})), QStringList({"Linear", "Square"}));
        QCOMPARE(model.curveList(rows(model, {1, 0})), QStringList());
        QCOMPARE(model.displayInvertList(rows(model, {0})).size(), 3);
        // Two models: no list.
        QVERIFY(model.personalityList(rows(model, {0, 2})).isEmpty());
        QVERIFY(model.displayInvertList(rows(model, {0, 2})).isEmpty());

        h.mark(a);
        // Personalities count from 1 and the total is 2, so 3 is too high and 0 too low. The third
        // call has a valid number but two models, and curve 3 lies beyond the two curves known.
        // None of the four calls may queue anything.
        model.setPersonality(rows(model, {0, 1}), 3);
        model.setPersonality(rows(model, {0, 1}), 0);
        model.setPersonality(rows(model, {0, 2}), 1);
        model.setDimmerCurve(rows(model, {0, 1}), 3);
        QCOMPARE(h.drainRequests().size(), 0);

        h.mark(a);
        // The upper bound itself is accepted. This call queues devices 2 and 1, the next one
        // devices 1 and 2, so entry 0 is the personality for device 2 and entry 3 the last curve
        // request.
        model.setPersonality(rows(model, {1, 0}), 2);
        model.setDimmerCurve(rows(model, {0, 1}), 2);
        const QList<DrainedRequest> sent = h.drainRequests();
        QCOMPARE(sent.size(), 4);
        QVERIFY(sent.at(0).is(RdmUiHarness::Set, 0x00E0));
        QCOMPARE(sent.at(0).destination.right(2), QStringLiteral("02"));
        QCOMPARE(sent.at(0).data, QByteArray("\x02", 1));
        QVERIFY(sent.at(3).is(RdmUiHarness::Set, 0x0343));
        QCOMPARE(sent.at(3).data, QByteArray("\x02", 1));
    }

    void splitterModes_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<int>("pid");
        QTest::addColumn<QByteArray>("data");
        // The seven bytes are scene, delay, hold and level, the first three as big-endian words:
        // 0000, 0032 (50), 0019 (25), ff (255). Only the scene comes from the chosen mode; the
        // rest is taken from the device's fail mode record.
        QTest::newRow("fail mode: do nothing") << Action([](RdmDeviceTreeModel& m, const QModelIndexList& l) {
            m.setDmxFailMode(l, Rdm::FailModeDoNothing);
        }) << 0x0141 << QByteArray::fromHex("000000320019ff");
        QTest::newRow("fail mode: resend last frame")
            << Action([](RdmDeviceTreeModel& m, const QModelIndexList& l) {
                   m.setDmxFailMode(l, Rdm::FailModeResendLastFrame);
               })
            << 0x0141 << QByteArray::fromHex("000100320019ff");
        QTest::newRow("fail mode: send snapshot")
            << Action([](RdmDeviceTreeModel& m, const QModelIndexList& l) {
                   m.setDmxFailMode(l, Rdm::FailModeSendSnapshot);
               })
            << 0x0141 << QByteArray::fromHex("000200320019ff");
        // The startup mode reads its own record, so the tail differs from the fail mode rows:
        // delay ffff, hold 000a (10) and level 80 (128).
        QTest::newRow("startup mode: do nothing")
            << Action([](RdmDeviceTreeModel& m, const QModelIndexList& l) {
                   m.setDmxStartupMode(l, Rdm::StartupModeDoNothing);
               })
            << 0x0142 << QByteArray::fromHex("0000ffff000a80");
        QTest::newRow("startup mode: send snapshot")
            << Action([](RdmDeviceTreeModel& m, const QModelIndexList& l) {
                   m.setDmxStartupMode(l, Rdm::StartupModeSendSnapshot);
               })
            << 0x0142 << QByteArray::fromHex("0002ffff000a80");
        // Four big-endian words: scene 2, then the maximum fade time 100 (0064) for both the up
        // and the down fade, then the maximum wait time 500 (01f4).
        QTest::newRow("capture snapshot")
            << Action([](RdmDeviceTreeModel& m, const QModelIndexList& l) { m.captureSnapshot(l); }) << 0x1030
            << QByteArray::fromHex("00020064006401f4");
    }

    void splitterModes()
    {
        QFETCH(Action, action);
        QFETCH(int, pid);
        QFETCH(QByteArray, data);
        RdmUiHarness h;
        h.dropFixtureDevice();
        RdmDeviceTreeModel model(&h.control);
        const QList<quint16> pids{0x0141, 0x0142, 0x1030};
        // Builds one candidate device. Without records the model has no delay, hold, level or
        // preset times to send back, so such a device must be skipped.
        const auto splitter = [&](quint8 number, quint16 modelId, quint32 software, bool records) {
            RdmDevice* device = h.addDevice(number, modelId, pids, software);
            if (records) {
                // Scene 7 matches none of the expected payloads, so a request that echoed the
                // stored scene instead of the chosen mode would fail the comparison.
                device->setDmxFailModeInfo(mode(7, 50, 25, 255));
                device->setDmxStartupModeInfo(mode(7, 0xFFFF, 10, 128));
                auto* preset = new RdmPresetInfo;
                preset->setMaxFadeTime(100);
                preset->setMaxWaitTime(500);
                device->setPresetInfo(preset);
            }
            return device;
        };
        // Software 5 is accepted and 4 below is not, which puts the limit between them. A change
        // to that limit has to keep both devices on their sides.
        RdmDevice* first = splitter(1, Splitter, 5, true);
        splitter(2, Dimmer, 6, true);    // not a splitter
        splitter(3, Splitter, 4, true);  // too old
        splitter(4, Splitter, 6, false); // without records
        // A second model id that also counts as a splitter, next to 0x2B.
        splitter(5, 0x40, 9, true);
        h.mark(first);
        // All five devices are selected, and unsuitable ones are left out one by one rather than
        // blocking the action. Rows 4 and 0 remain, hence devices 5 and 1.
        action(model, rows(model, {4, 1, 2, 3, 0}));
        const QList<DrainedRequest> sent = h.drainRequests();
        QCOMPARE(destinations(sent), QStringList({"05", "01"}));
        for (const DrainedRequest& request : sent) {
            QVERIFY(request.is(RdmUiHarness::Set, quint16(pid)));
            QCOMPARE(request.data, data);
            QCOMPARE(request.subDevice, quint16(0));
        }
    }

    void lockStateAsksForThePin()
    {
        RdmUiHarness h;
        h.dropFixtureDevice();
        RdmActionRecorder dialogs;
        RdmDeviceTreeModel model(&h.control, &dialogs);
        RdmDevice* a = h.addDevice(1, Dimmer, {0x0641, 0x0640});
        h.addDevice(2, Dimmer, {0x0641, 0x0640});
        const quint64 key = a->modelKey();
        h.catalogue.addLockStateDescription(key, 0, QStringLiteral("Unlocked"));
        h.catalogue.addLockStateDescription(key, 1, QStringLiteral("Locked"));
        // The count is read from the catalogue instead of being written as a number, so the bound
        // checked below follows whatever the catalogue holds for this model.
        const int count = h.catalogue.lockStateDescriptionCount(key);
        QCOMPARE(model.lockStateList(rows(model, {0, 1})).size(), count);
        QCOMPARE(model.lockStateList(rows(model, {0})).value(1), QStringLiteral("Locked"));
        // The first field is whether the dialog was accepted, the second the PIN entered.
        dialogs.lockPin = {true, 1234};

        // An index equal to the count (or below 0) asks nothing.
        model.setLockState(rows(model, {0, 1}), count);
        model.setLockState(rows(model, {0, 1}), -1);
        model.setLockState({}, 1);
        QCOMPARE(dialogs.questions, QStringList());

        h.mark(a);
        model.setLockState(rows(model, {1, 0}), 1);
        // One PIN entry serves both devices. The list also proves that the three calls above left
        // no question behind.
        QCOMPARE(dialogs.questions, QStringList({"Enter PIN..."}));
        const QList<DrainedRequest> sent = h.drainRequests();
        QCOMPARE(destinations(sent), QStringList({"02", "01"}));
        QVERIFY(sent.at(0).is(RdmUiHarness::Set, 0x0641));
        // The PIN goes first as a big-endian word, then the state as one byte: 1234 is 04d2,
        // followed by 01.
        QCOMPARE(sent.at(0).data, QByteArray::fromHex("04d201"));

        // Cancelled: nothing.
        dialogs.lockPin = {false, 1234};
        h.mark(a);
        model.setLockState(rows(model, {0}), 0);
        QCOMPARE(h.drainRequests().size(), 0);
    }

    void lockPinChangeSendsTheNewPinFirst()
    {
        RdmUiHarness h;
        h.dropFixtureDevice();
        RdmActionRecorder dialogs;
        RdmDeviceTreeModel model(&h.control, &dialogs);
        RdmDevice* a = h.addDevice(1, Dimmer, {0x0640});
        // Fields are accepted, current PIN, new PIN. The two PINs differ so that swapping them in
        // the payload would show.
        dialogs.lockPinChange = {false, 1111, 2222};
        h.mark(a);
        model.setLockPin({});
        model.setLockPin(rows(model, {0}));
        // Two calls but one question: the empty selection returns before the dialog is shown.
        QCOMPARE(dialogs.questions, QStringList({"change PIN"}));
        QCOMPARE(h.drainRequests().size(), 0);

        dialogs.lockPinChange.accepted = true;
        h.mark(a);
        model.setLockPin(rows(model, {0}));
        const QList<DrainedRequest> sent = h.drainRequests();
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().is(RdmUiHarness::Set, 0x0640));
        // Both PINs are big-endian words, the new one first: 2222 is 08ae and 1111 is 0457.
        QCOMPARE(sent.first().data, QByteArray::fromHex("08ae0457"));
    }

    void plainActionsOnePerDevice_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<int>("commandClass");
        QTest::addColumn<int>("pid");
        QTest::addColumn<QByteArray>("data");
        // Taking the action as an Action parameter converts each lambda on the call, so the rows
        // below need no explicit wrapping.
        const auto row = [](const char* name, Action action, int cc, int pid, QByteArray data) {
            QTest::newRow(name) << action << cc << pid << data;
        };
        using M = RdmDeviceTreeModel;
        using L = QModelIndexList;
        row(
            "identify on", [](M& m, const L& l) { m.setIdentify(l, true); }, 0x30, 0x1000,
            QByteArray("\x01", 1));
        // Builds an array of one zero byte. Off is sent as a value, which differs from the empty
        // data of a request without parameters.
        row(
            "identify off", [](M& m, const L& l) { m.setIdentify(l, false); }, 0x30, 0x1000,
            QByteArray(1, 0));
        row(
            "identify loud", [](M& m, const L& l) { m.setIdentifyMode(l, 255); }, 0x30, 0x1040,
            QByteArray("\xFF", 1));
        // The one GET (0x20) among these rows; the others are SETs (0x30). It asks for the device
        // info and carries no data.
        row(
            "refresh", [](M& m, const L& l) { m.refreshDevices(l); }, 0x20, 0x0060, QByteArray());
        row(
            "lamp on", [](M& m, const L& l) { m.setLampState(l, 1); }, 0x30, 0x0403, QByteArray("\x01", 1));
        row(
            "display invert auto", [](M& m, const L& l) { m.setDisplayInvert(l, 2); }, 0x30, 0x0500,
            QByteArray("\x02", 1));
        row(
            "display level", [](M& m, const L& l) { m.setDisplayLevel(l, 200); }, 0x30, 0x0501,
            QByteArray("\xC8", 1));
        row(
            "pan invert", [](M& m, const L& l) { m.setPanInvert(l, true); }, 0x30, 0x0600,
            QByteArray("\x01", 1));
        row(
            "tilt invert off", [](M& m, const L& l) { m.setTiltInvert(l, false); }, 0x30, 0x0601,
            QByteArray(1, 0));
        row(
            "pan/tilt swap", [](M& m, const L& l) { m.setPanTiltSwap(l, true); }, 0x30, 0x0602,
            QByteArray("\x01", 1));
    }

    void plainActionsOnePerDevice()
    {
        QFETCH(Action, action);
        QFETCH(int, commandClass);
        QFETCH(int, pid);
        QFETCH(QByteArray, data);
        RdmUiHarness h;
        h.dropFixtureDevice();
        RdmDeviceTreeModel model(&h.control);
        const QList<quint16> pids{0x1000, 0x1040, 0x0060, 0x0403, 0x0500, 0x0501, 0x0600, 0x0601, 0x0602};
        RdmDevice* a = h.addDevice(1, Dimmer, pids);
        h.addDevice(2, Dimmer, pids);
        h.mark(a);
        action(model, rows(model, {1, 0}));
        const QList<DrainedRequest> sent = h.drainRequests();
        QCOMPARE(destinations(sent), QStringList({"02", "01"}));
        for (const DrainedRequest& request : sent) {
            // The command class is compared as well, so a refresh sent as a SET, or a setting sent
            // as a GET, fails here.
            QVERIFY(request.is(quint8(commandClass), quint16(pid)));
            QCOMPARE(request.data, data);
            QVERIFY(!request.head);
        }
    }

    void marksAndToolWindows()
    {
        RdmUiHarness h;
        h.dropFixtureDevice();
        RdmActionRecorder dialogs;
        RdmDeviceTreeModel model(&h.control, &dialogs);
        RdmDevice* a = h.addDevice(1, Dimmer, {});
        RdmDevice* b = h.addDevice(2, Dimmer, {});
        RdmDevice* c = h.addDevice(3, Splitter, {});
        a->setDmxStartAddress(1);
        b->setDmxStartAddress(10);
        c->setDmxStartAddress(20);

        // No selection marks every device; a value other than 0 marks 1.
        model.setPatchMark({}, 7);
        QCOMPARE(QList<int>({a->patchMark(), b->patchMark(), c->patchMark()}), QList<int>({1, 1, 1}));
        model.setPatchMark(rows(model, {1}), 0);
        QCOMPARE(QList<int>({a->patchMark(), b->patchMark(), c->patchMark()}), QList<int>({1, 0, 1}));

        model.openStatusMessages(rows(model, {2, 0, 1}));
        model.openControlPanel(rows(model, {1, 0}));
        model.openPatchWindow(rows(model, {0, 2}));
        model.openSplitterUpgrade(rows(model, {2}));
        model.openPatchWindow({});
        // A lone cell of the label column does not select its device, so no window opens. Callers
        // have to pass whole rows, as the rows helper does.
        model.openControlPanel({model.index(0, RdmDeviceTreeModel::LabelColumn)});
        // Six calls, four windows: the empty selection and the lone label cell add none.
        QCOMPARE(dialogs.windows.size(), 4);
        QCOMPARE(dialogs.windows.at(0).kind, RdmActionDialogs::ToolWindow::StatusMessages);
        // Three rows were selected, but status messages open for a single device, the first in the
        // selection.
        QCOMPARE(dialogs.windows.at(0).devices, QList<RdmDevice*>({c}));
        QCOMPARE(dialogs.windows.at(1).kind, RdmActionDialogs::ToolWindow::ControlPanel);
        // The windows that take several devices receive them in selection order, so row 1 comes
        // before row 0.
        QCOMPARE(dialogs.windows.at(1).devices, QList<RdmDevice*>({b, a}));
        QCOMPARE(dialogs.windows.at(2).kind, RdmActionDialogs::ToolWindow::Patch);
        QCOMPARE(dialogs.windows.at(2).devices, QList<RdmDevice*>({a, c}));
        QCOMPARE(dialogs.windows.at(3).kind, RdmActionDialogs::ToolWindow::SplitterUpgrade);
        QCOMPARE(dialogs.windows.at(3).control, &h.control);
    }

    void menuConditions()
    {
        RdmUiHarness h;
        h.dropFixtureDevice();
        RdmDeviceTreeModel model(&h.control);
        RdmDevice* a = h.addDevice(1, Dimmer, {0x0640, 0x1010});
        RdmDevice* b = h.addDevice(2, Dimmer, {});
        RdmDevice* c = h.addDevice(3, 0x0200, {0x0640, 0x1010});
        // An empty list gives false, so an action is not offered when nothing is selected.
        QVERIFY(!model.allSupport({}, 0x0640));
        RdmDevice* d = h.addDevice(5, 0x0300, {0x0640});
        // The second device was added with no PIDs and still passes, because it shares its model
        // with the first, which lists 0x0640. Support counts per model here, not per device.
        QVERIFY(model.allSupport({a, b, c, d}, 0x0640));
        QVERIFY(model.allSupport({a, c}, 0x1010));
        QVERIFY(!model.allSupport({a, d}, 0x1010));
        QVERIFY(model.canSetLockPin({a, b}));
        // Both devices support 0x0640, so the differing models are what rules out a common PIN
        // change.
        QVERIFY(!model.canSetLockPin({a, c}));
        b->setLockState(1);
        // The same pair passed three lines up; the lock state of the second device is the only
        // thing changed since.
        QVERIFY(!model.canSetLockPin({a, b}));
        QVERIFY(!RdmDeviceTreeModel::isOwnSplitter(a));
        RdmDevice* splitter = h.addDevice(4, Splitter, {}, 4);
        QVERIFY(RdmDeviceTreeModel::isOwnSplitter(splitter));
        // Being an own splitter depends on the model, having the modes on the software as well:
        // version 4 is a splitter without them, in line with the device skipped as too old in
        // splitterModes.
        QVERIFY(!RdmDeviceTreeModel::hasSplitterModes(splitter));
    }
};

// Supplies main with an application object and runs every test slot. The class is declared in a
// .cpp file, so its moc output has to be included below for the slots to be found.
QTEST_MAIN(TestDeviceTreeActions)
#include "tst_devicetreeactions.moc"
