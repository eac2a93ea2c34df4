// The RDM device list model on the real registry, catalogue and controller: rows that follow the
// registry, the cells and their roles, the summary, the edits as queued requests and the counts.
#include "RdmAnswer.h"
#include "RdmDeviceTreeModel.h"
#include "RdmDmxModeInfo.h"
#include "RdmUiHarness.h"

#include <QIcon>
#include <QImage>
#include <QSet>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QtTest>

namespace {

// Only an index in the UID column stands for a device when indexes are turned into devices, so
// every call that should remove a row builds its index here.
QModelIndex uidIndex(const QAbstractItemModel& model, int row)
{
    return model.index(row, RdmDeviceTreeModel::UidColumn);
}

// QIcon has no equality operator, so two icons are compared by rendering both at 16 by 16 pixels
// and comparing the images.
QImage picture(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage();
}

// The state cells() puts its device in before the model reads it. Test data carries it as an int.
// Plain, Start42 and SupportsStates have no case in the switch there: they keep the start address
// 42 and the 1234 lamp hours given to every device.
enum Setup
{
    Plain,
    NoFootprint,
    StartNotSet,
    Start42,
    Unit7,
    SupportsStates,
    StateZero,
    NoGateway,
    MarkPatched,
    MarkConflict,
    MarkWithoutFootprint
};

} // namespace

// Each test function builds its own RdmUiHarness and a model over its controller, so no rows,
// queued requests or device states pass from one test to the next. A change is made on a device,
// in the registry or through an answer fed to the controller, and is then looked for in the
// model's cells and signals. Additions and removals show at once, while value changes are gathered
// and need QTRY_COMPARE to wait for them.
class TestDeviceTreeModel : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the other test functions. Qt derives default settings and data locations from
    // the application name, so it has to be set before a harness is built.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("tst_devicetreemodel")); }

    void rowsFollowTheRegistry()
    {
        RdmUiHarness h;
        // The harness starts with one device of its own. Without this call it would take row 0 and
        // shift every row number below by one.
        h.dropFixtureDevice();
        RdmDeviceTreeModel model(&h.control);
        h.watch(&model);
        QCOMPARE(model.columnCount(), 17);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("RDM UID"));
        // The columns are 0 to 16. Section 17 is one past the last and has no text; section 18
        // must give an invalid variant.
        QCOMPARE(model.headerData(17, Qt::Horizontal).toString(), QString());
        QVERIFY(!model.headerData(18, Qt::Horizontal).isValid());

        QSignalSpy counts(&model, &RdmDeviceTreeModel::devCountChanged);
        RdmDevice* a = h.addDevice(1, 0x0100, {});
        RdmDevice* b = h.addDevice(2, 0x0100, {});
        RdmDevice* c = h.addDevice(3, 0x0100, {});
        QCOMPARE(model.rowCount(), 3);
        // Each added device announces new counts immediately: three additions, three signals.
        QCOMPARE(counts.count(), 3);
        QCOMPARE(model.deviceAt(2), c);
        // The list is flat: a row has no children, and asking for an index below a row gives an
        // invalid one.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QVERIFY(!model.index(0, 0, model.index(0, 0)).isValid());

        // A sub-device's change refreshes its device's whole row and the counts.
        b->setSubDeviceCount(2);
        b->createSubDevice(1);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Drops the three signals of the additions, so that the count of 1 below belongs to the
        // sub-device's change alone.
        counts.clear();
        b->subDevice(1)->setLabel(QStringLiteral("Sub"));
        // The refresh comes a little later than the change, so the test has to let the event loop
        // run until it arrives.
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), model.index(1, 0));
        QCOMPARE(changed.first().at(1).toModelIndex(), model.index(1, 16));
        QCOMPARE(counts.count(), 1);
        a->setLabel(QStringLiteral("Root"));
        QTRY_COMPARE(changed.count(), 2);
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.last().at(1).toModelIndex().row(), 0);

        // Rows 2 and 0 leave with their devices, which the registry deletes later.
        QPointer<RdmDevice> guardA(a), guardC(c);
        // The three indexes name two devices: the one in column 5 is ignored. Row 2 is listed
        // before row 0, and b, which was in row 1, must end up as the only row, whatever order the
        // rows are taken out in.
        model.removeDevices({uidIndex(model, 2), model.index(0, 5), uidIndex(model, 0)});
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.deviceAt(0), b);
        QCOMPARE(h.registry.deviceList(), QList<RdmDevice*>{b});
        // The rows are gone but both objects still live, so code that holds a pointer during the
        // removal does not lose it under its feet.
        QVERIFY(guardA && guardC);
        // Deferred deletions wait for control to return to the event loop, which does not happen
        // inside a test function, so they are delivered by hand. The QPointers turn null once the
        // objects are destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guardA && !guardC);
        // The destruction of a device whose row has already gone must not take out another row.
        QCOMPARE(model.rowCount(), 1);

        // Listed twice: taken once. Indexes of other columns stand for no device.
        RdmDevice* d = h.addDevice(4, 0x0100, {});
        // Columns 0 and 3 of an existing row: neither is the UID column, so the result is empty
        // although the row has a device.
        QCOMPARE(model.devicesFromIndexes({model.index(1, 0), model.index(1, 3)}), QList<RdmDevice*>());
        // Were the second entry acted on as well, b in row 0 could go too; one row has to remain.
        model.removeDevices({uidIndex(model, 1), uidIndex(model, 1)});
        QCOMPARE(model.rowCount(), 1);
        Q_UNUSED(d)

        // A second list over the same registry: the device the first one removed has no row there
        // any more once it is deleted; removing it from the first list (where it has no row) is
        // harmless.
        RdmDevice* e = h.addDevice(5, 0x0100, {});
        RdmDeviceTreeModel other(&h.control);
        h.watch(&other);
        QCOMPARE(other.rowCount(), 2);
        // A plain QModelIndex is not updated when rows change, unlike a persistent one. It keeps
        // row 1 after that row has gone, which is what the removal below needs.
        const QModelIndex stale = uidIndex(model, 1);
        other.removeDevices({uidIndex(other, 1)});
        // The removal went through the other list, so this one still shows e until the object is
        // destroyed.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.deviceAt(1), e);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(model.rowCount(), 1);
        // The index still says row 1, so the last condition decides: asking for a device past the
        // end must give a null pointer.
        QVERIFY(!stale.isValid() || stale.row() != 1 || model.deviceAt(1) == nullptr);
        model.removeDevices({stale});
        QCOMPARE(model.rowCount(), 1);

        // A registry clear leaves no rows and zero counts.
        counts.clear();
        h.registry.clear();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(other.rowCount(), 0);
        QVERIFY(!counts.isEmpty());
        // The order is total, online, offline. A clear has to announce the zeros, or a display of
        // the counts would keep the old numbers.
        QCOMPARE(counts.last(), (QList<QVariant>{0, 0, 0}));
    }

    void builtAfterDevicesExisted()
    {
        RdmUiHarness h;
        // The fixture device stays in this test and was registered first, so it is expected in row
        // 0 and the four new ones in rows 1 to 4.
        QList<RdmDevice*> devices{h.dev};
        for (quint8 n = 1; n <= 4; ++n)
            devices.append(h.addDevice(n, 0x0100, {}));
        RdmDeviceTreeModel model(&h.control);
        h.watch(&model);
        // No addition was announced to this model: it has to take the existing devices from the
        // registry when it is built, in the registry's order.
        QCOMPARE(model.rowCount(), 5);
        for (int row = 0; row < 5; ++row)
            QCOMPARE(model.deviceAt(row), devices.at(row));
        // A device the registry announces again gets no second row.
        model.rdmDeviceAdded(devices.at(2));
        QCOMPARE(model.rowCount(), 5);
    }

    void cells_data()
    {
        // Each row gives the device's state, the column and role to ask for, and the exact variant
        // expected. An invalid QVariant means the model has nothing for that role, which differs
        // from QVariant(QString()), an empty text.
        QTest::addColumn<int>("setup");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("expected");
        const int D = Qt::DisplayRole;
        // 0xFFFF marks a device without a DMX footprint and 0 one whose address is not set. Both
        // are shown as text, while a real address stays a number.
        QTest::newRow("start 0xFFFF") << int(NoFootprint) << 10 << D << QVariant(QStringLiteral("NA"));
        QTest::newRow("start 0") << int(StartNotSet) << 10 << D << QVariant(QStringLiteral("NS"));
        QTest::newRow("start 42") << int(Start42) << 10 << D << QVariant(42u);
        QTest::newRow("unit 0") << int(Plain) << 1 << D << QVariant(QString());
        QTest::newRow("unit 7") << int(Unit7) << 1 << D << QVariant(7u);
        QTest::newRow("universe") << int(Plain) << 9 << D << QVariant(0x0123u);
        QTest::newRow("uid") << int(Plain) << 2 << D << QVariant(QStringLiteral("7f:f7:00:00:01:01"));
        QTest::newRow("source") << int(Plain) << 3 << D << QVariant(QStringLiteral("127.0.0.2"));
        // cells() gives every device 1234 lamp hours, but here the device does not list the
        // parameter as supported, so the cell stays empty. The listed row below shows the same
        // value.
        QTest::newRow("power unlisted") << int(Plain) << 11 << D << QVariant(QString());
        QTest::newRow("lamp state unlisted") << int(Plain) << 12 << D << QVariant(QString());
        QTest::newRow("lamp hours unlisted") << int(Plain) << 13 << D << QVariant(QString());
        QTest::newRow("lamp hours listed") << int(SupportsStates) << 13 << D << QVariant(1234u);
        QTest::newRow("state unanswered") << int(Plain) << 0 << D << QVariant(1);
        QTest::newRow("state 0") << int(StateZero) << 0 << D << QVariant(0);
        // A device can exist without a gateway. The columns that read from the gateway must then
        // give an empty text and not follow the null pointer.
        QTest::newRow("no gateway source") << int(NoGateway) << 3 << D << QVariant(QString());
        QTest::newRow("no gateway short name") << int(NoGateway) << 5 << D << QVariant(QString());
        const int B = Qt::BackgroundRole;
        QTest::newRow("mark 1") << int(MarkPatched) << 10 << B << QVariant(QBrush(QColor(88, 185, 87, 128)));
        QTest::newRow("mark 2") << int(MarkConflict) << 10 << B << QVariant(QBrush(QColor(255, 162, 0, 128)));
        // The patch mark colours only the start address cell. The next row shows that even there a
        // mark is not painted when the device has no footprint.
        QTest::newRow("mark 2, other column") << int(MarkConflict) << 9 << B << QVariant();
        QTest::newRow("mark without footprint") << int(MarkWithoutFootprint) << 10 << B << QVariant();
        const int A = Qt::TextAlignmentRole;
        // The alignment is handed out as a plain int, so the expected value is converted to one
        // too.
        for (int column : {1, 4, 9, 10, 13})
            QTest::addRow("centred %d", column)
                << int(Plain) << column << A << QVariant(int(Qt::AlignHCenter));
        for (int column : {0, 2, 8, 16})
            QTest::addRow("not centred %d", column) << int(Plain) << column << A << QVariant();
        QTest::newRow("decoration elsewhere") << int(Plain) << 1 << int(Qt::DecorationRole) << QVariant();
        QTest::newRow("other role") << int(Plain) << 2 << int(Qt::UserRole) << QVariant();
    }

    void cells()
    {
        QFETCH(int, setup);
        QFETCH(int, column);
        QFETCH(int, role);
        QFETCH(QVariant, expected);
        RdmUiHarness h;
        h.dropFixtureDevice();
        // The RDM parameter IDs for power state, lamp state and lamp hours. The model shows these
        // columns only for devices that list them.
        const QList<quint16> states{0x1010, 0x0403, 0x0401};
        RdmDevice* device = h.addDevice(1, 0x0100, setup == SupportsStates ? states : QList<quint16>());
        if (setup == NoGateway) {
            // The replacement has the same UID, so the first device must leave the registry before
            // the new one is registered under it. The model is built later and finds one device,
            // in row 0.
            h.registry.removeDevice(device);
            const quint8 uid[6] = {0x7F, 0xF7, 0x00, 0x00, 0x01, 0x01};
            device =
                new RdmDevice(nullptr, 0, 0, QStringLiteral("7f:f7:00:00:01:01"), uid, nullptr, &h.catalogue);
            h.registry.addDevice(device->uid(), device);
        }
        // Set before the switch, so that a case can override the address, and an empty cell proves
        // that the value was withheld and not merely missing.
        device->setDmxStartAddress(42);
        device->setLampHours(1234);
        switch (setup) {
        case NoFootprint:
            device->setDmxStartAddress(0xFFFF);
            break;
        case StartNotSet:
            device->setDmxStartAddress(0);
            break;
        case Unit7:
            device->setFixtureId(7);
            break;
        case StateZero:
            device->setOnlineState(0);
            break;
        case MarkPatched:
            device->setPatchMark(1);
            break;
        case MarkConflict:
            device->setPatchMark(2);
            break;
        case MarkWithoutFootprint:
            device->setDmxStartAddress(0xFFFF);
            device->setPatchMark(2);
            break;
        default:
            break;
        }
        // Built only after the device is in its final state, so the cells can be read at once
        // without waiting for a refresh.
        RdmDeviceTreeModel model(&h.control);
        h.watch(&model);
        const QVariant value = model.data(model.index(0, column), role);
        QCOMPARE(value, expected);
        // Numbers reach the view as numbers, so that the proxy sorts them as numbers.
        if (expected.type() == QVariant::UInt || expected.type() == QVariant::Int)
            QCOMPARE(value.type(), expected.type());
    }

    void statesAndPictures()
    {
        RdmUiHarness h;
        h.dropFixtureDevice();
        RdmDevice* device = h.addDevice(1, 0x0100, {0x1010, 0x0403, 0x0401});
        device->setPowerState(0x01);
        device->setLampState(0x01);
        RdmDeviceTreeModel model(&h.control);
        h.watch(&model);
        QCOMPARE(model.data(model.index(0, 11)).toString(), h.catalogue.powerStateText(1));
        QCOMPARE(model.data(model.index(0, 12)).toString(), h.catalogue.lampStateText(1));
        // Guards the two comparisons above: they would also hold if the catalogue and the cell
        // were both empty.
        QVERIFY(!model.data(model.index(0, 11)).toString().isEmpty());
        QCOMPARE(model.data(model.index(0, 4)), QVariant(uint(device->outlet())));

        const struct
        {
            int state;
            const char* icon;
            const char* text;
        } cases[] = {{1, ":/rdm_icon/rdm_xlr5", " (Unknown)"},
                     {2, ":/rdm_icon/rdm_xlr5_green", " (Online)"},
                     {3, ":/rdm_icon/rdm_xlr5_red", " (Offline)"},
                     {0, ":/rdm_icon/rdm_xlr5_yellow", " (Error)"}};
        // One device goes through all the states. Cells read the device directly, so icon and tool
        // tip follow each change without waiting for the gathered refresh.
        for (const auto& c : cases) {
            device->setOnlineState(c.state);
            const QIcon icon = model.data(model.index(0, 0), Qt::DecorationRole).value<QIcon>();
            QVERIFY2(!icon.isNull(), c.icon);
            QCOMPARE(picture(icon), picture(QIcon(QLatin1String(c.icon))));
            QVERIFY(model.data(model.index(0, 0), Qt::ToolTipRole)
                        .toString()
                        .startsWith(QStringLiteral("<b>UID: 7f:f7:00:00:01:01</b>") + QLatin1String(c.text)));
        }
        // The four pictures differ.
        QVERIFY(picture(QIcon(":/rdm_icon/rdm_xlr5_yellow")) != picture(QIcon(":/rdm_icon/rdm_xlr5_green")));
        QVERIFY(picture(QIcon(":/rdm_icon/rdm_xlr5")) != picture(QIcon(":/rdm_icon/rdm_xlr5_red")));
    }

    // The view asks for the icons of every row whenever it measures or paints the list: each is made
    // once, not read from its file at every request.
    void iconsAreMadeOnce()
    {
        RdmUiHarness h;
        // The fixture device is in row 0 and this one in row 1, so that two rows with the same
        // state can be compared.
        RdmDevice* other = h.addDevice(1, 0x0100, {});
        RdmDeviceTreeModel model(&h.control);
        h.watch(&model);
        const auto icon = [&model](int row, int column) {
            return model.data(model.index(row, column), Qt::DecorationRole).value<QIcon>();
        };
        QSet<qint64> kinds;
        for (int state : {1, 2, 3, 0}) {
            h.dev->setOnlineState(state);
            other->setOnlineState(state);
            const QIcon first = icon(0, RdmDeviceTreeModel::StateColumn);
            QVERIFY(!first.isNull());
            // Icons copied from one another share a cache key, while an icon built anew from the
            // same file gets another. Equal keys therefore prove that the icon was kept, both for
            // a repeated request and across rows.
            QCOMPARE(icon(0, RdmDeviceTreeModel::StateColumn).cacheKey(), first.cacheKey());
            QCOMPARE(icon(1, RdmDeviceTreeModel::StateColumn).cacheKey(), first.cacheKey());
            kinds.insert(first.cacheKey());
        }
        // One key per state: a single icon kept for all states would pass the checks in the loop
        // but leave only one key here.
        QCOMPARE(kinds.size(), 4);
        // The mark of a refused SET in the label cell.
        h.control.rdmSetDevLabel(QStringLiteral("Truss"), h.dev);
        // Takes the SET out of the queue as if it had been sent, so that the refusal that follows
        // is the answer to it.
        h.drainRequests();
        // The refusal enters the way a network packet would, from the node's address and the
        // Art-Net port. 0x0082 is the device label parameter, so the mark belongs in the label
        // cell.
        h.control.processArtRdm(RdmAnswer::setRefusal(*h.dev, RdmSlotFixture::ControllerUid, 0x0082, 0x0004),
                                h.node.address(), 6454);
        const QIcon refused = icon(0, RdmDeviceTreeModel::LabelColumn);
        QVERIFY(!refused.isNull());
        QCOMPARE(icon(0, RdmDeviceTreeModel::LabelColumn).cacheKey(), refused.cacheKey());
    }

    void flags()
    {
        RdmUiHarness h;
        RdmDeviceTreeModel model(&h.control);
        h.watch(&model);
        // Columns 1, 8, 15 and 16 can be edited. Column 10 is enabled but not even selectable. The
        // rest can be selected only.
        const Qt::ItemFlags editable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
        const Qt::ItemFlags plain = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        for (int column = 0; column < 17; ++column) {
            Qt::ItemFlags expected = plain;
            if (column == 1 || column == 8 || column == 15 || column == 16)
                expected = editable;
            if (column == 10)
                expected = Qt::ItemIsEnabled;
            QCOMPARE(model.flags(model.index(0, column)), expected);
        }
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    }

    void summary()
    {
        RdmUiHarness h;
        h.dropFixtureDevice();
        RdmDevice* plain = h.addDevice(1, 0x0100, {});
        // The summary has a line for an optional value only if the device lists its parameter, so
        // this device lists the modes, identify timeout, serial number and lock state, while the
        // first lists nothing.
        RdmDevice* modes = h.addDevice(2, 0x0200, {0x0141, 0x0142, 0x1050, 0x00D3, 0x0641});
        plain->setDmxStartAddress(0xFFFF);
        modes->setDmxStartAddress(0);
        auto* fail = new RdmDmxModeInfo;
        // 0xFFFF is a special value: scene "All" and delay "Inf". Times are in tenths of a second
        // and cut to whole seconds, so a hold of 25 is shown as 2.
        fail->setScene(0xFFFF);
        fail->setDelay(0xFFFF);
        fail->setHold(25);
        fail->setLevel(255);
        modes->setDmxFailModeInfo(fail);
        modes->setIdentifyTimeout(30);
        modes->setSerialNumber(QStringLiteral("A<1>"));
        // Names come from outside and the tool tip is rich text. Markup in a name has to be
        // escaped, or it would be rendered instead of shown.
        h.catalogue.addModel(plain->modelKey(), QStringLiteral("<i>Dim & Co</i>"));
        RdmDeviceTreeModel model(&h.control);
        h.watch(&model);

        // Asked in column 3 here and in column 0 for the second device: the summary belongs to the
        // row, not to one cell.
        const QString first = model.data(model.index(0, 3), Qt::ToolTipRole).toString();
        QVERIFY2(first.contains(QStringLiteral("Model: &lt;i&gt;Dim &amp; Co&lt;/i&gt;")), qPrintable(first));
        QVERIFY(!first.contains(QStringLiteral("<i>")));
        QVERIFY(first.contains(QStringLiteral("<br />DMX: NA<br />")));
        QVERIFY(first.contains(QStringLiteral("<br />Identify state: ")));
        // The mode lines are left out for a device that does not list them, while the identify
        // state above is there for both devices.
        QVERIFY(!first.contains(QStringLiteral("DMX fail mode")));
        QVERIFY(first.contains(QStringLiteral("<br /><br />Manufacturer: ")));

        const QString second = model.data(model.index(1, 0), Qt::ToolTipRole).toString();
        QVERIFY2(second.contains(QStringLiteral("<br />DMX fail mode: S: All, D: Infs, H: 2, L: 255")),
                 qPrintable(second));
        // The device lists the start mode but none was ever set, so the line is kept and says so.
        QVERIFY(second.contains(QStringLiteral("<br />DMX start mode: undefined")));
        QVERIFY(second.contains(QStringLiteral("<br />DMX: Not set<br />")));
        QVERIFY(second.contains(QStringLiteral("<br />Identify state: ")));
        QVERIFY(second.contains(QStringLiteral(" (30 sec.)")));
        QVERIFY(second.contains(QStringLiteral("<br />Serial Number: A&lt;1&gt;")));
        QVERIFY(second.contains(QStringLiteral("<br />Lock state: ")));
        // The order of the summary: each fixed part after the one before.
        const QStringList order{
            "<b>UID: ",         "Manufacturer: ", "Model: ",      "Version: ",       "Sensors: ",
            "Subdevices: ",     "DMX: ",          "Pers: ",       "DMX fail mode: ", "DMX start mode: ",
            "Identify state: ", " sec.)",         "Lock state: ", "Serial Number: "};
        int at = -1;
        for (const QString& part : order) {
            // The search starts one past the last match, so a part counts only if it follows the
            // one before. A missing part gives -1, which is never greater than at, not even for
            // the first part.
            const int found = second.indexOf(part, at + 1);
            QVERIFY2(found > at, qPrintable(part));
            at = found;
        }
    }

    // A device whose values were never read: its cells and summary show nothing for them, not 0
    // or a default, until the device tells them.
    void neverReadValuesShowEmpty()
    {
        RdmUiHarness h;
        h.dropFixtureDevice();
        // All six parameters are listed as supported, so an empty value can only mean that it was
        // not read, not that the device lacks it.
        RdmDevice* device = h.addDevice(1, 0x0100, {0x1010, 0x0403, 0x0400, 0x0401, 0x0402, 0x0405});
        RdmDeviceTreeModel model(&h.control);
        h.watch(&model);
        for (int column : {10, 11, 12, 13})
            QCOMPARE(model.data(model.index(0, column)), QVariant(QString()));
        QString summary = model.data(model.index(0, 0), Qt::ToolTipRole).toString();
        QVERIFY2(
            summary.contains(QStringLiteral("<br />Dev hours: <br />Lamp hours: <br />Lamp strikes: <br />"
                                            "Lamp state: <br />Power cycles: <br />Power state: ")),
            qPrintable(summary));
        // A zero the device has told is a value like any other. The hours must now show 0 and the
        // address "NS", which keeps them apart from the empty cells above.
        device->setDevHours(0);
        device->setLampHours(0);
        device->setDmxStartAddress(0);
        QCOMPARE(model.data(model.index(0, 13)), QVariant(0u));
        QCOMPARE(model.data(model.index(0, 10)), QVariant(QStringLiteral("NS")));
        summary = model.data(model.index(0, 0), Qt::ToolTipRole).toString();
        QVERIFY(summary.contains(QStringLiteral("<br />Dev hours: 0<br />Lamp hours: 0<br />")));
    }

    void modeTexts_data()
    {
        QTest::addColumn<int>("scene");
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("hold");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all, infinite") << 0xFFFF << 0xFFFF << 25 << 255 << "S: All, D: Infs, H: 2, L: 255";
        // A delay of 10 tenths is exactly 1 second. The next row shows that the rest is dropped,
        // not rounded: 19 gives 1 and 9 gives 0. Only the delay carries the letter s, so an
        // infinite one reads "Infs".
        QTest::newRow("off") << 0 << 10 << 0xFFFF << 0 << "S: Off, D: 1s, H: Inf, L: 0";
        QTest::newRow("scene 3") << 3 << 19 << 9 << 128 << "S: No 3, D: 1s, H: 0, L: 128";
    }

    void modeTexts()
    {
        QFETCH(int, scene);
        QFETCH(int, delay);
        QFETCH(int, hold);
        QFETCH(int, level);
        QFETCH(QString, expected);
        RdmUiHarness h;
        RdmDeviceTreeModel model(&h.control);
        RdmDmxModeInfo info;
        info.setScene(quint16(scene));
        info.setDelay(quint16(delay));
        info.setHold(quint16(hold));
        info.setLevel(quint16(level));
        QCOMPARE(model.dmxModeText(&info), expected);
        // A device may have no mode information at all; a null pointer gives a text and is not
        // followed.
        QCOMPARE(model.dmxModeText(nullptr), QStringLiteral("undefined"));
    }

    void edits_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("pid");
        QTest::addColumn<QByteArray>("data");
        // The number 12 travels as four bytes, highest first. The explicit length is needed
        // because a plain C string would end at the first zero byte. A pid of 0 in the rows below
        // means that no request may be queued.
        QTest::newRow("ID 12") << 1 << QVariant("12") << 0x0656 << QByteArray("\x00\x00\x00\x0C", 4);
        QTest::newRow("ID abc") << 1 << QVariant("abc") << 0 << QByteArray();
        QTest::newRow("ID -1") << 1 << QVariant("-1") << 0 << QByteArray();
        // The controller ends the label with a zero byte.
        QTest::newRow("Label") << 8 << QVariant("Stage") << 0x0082 << QByteArray("Stage\0", 6);
        // The universe column is not editable, and an edit that reaches the model all the same
        // sends nothing.
        QTest::newRow("Universe") << 9 << QVariant("5") << 0 << QByteArray();
    }

    void edits()
    {
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(int, pid);
        QFETCH(QByteArray, data);
        RdmUiHarness h;
        RdmDeviceTreeModel model(&h.control);
        h.watch(&model);
        h.mark(h.dev);
        // The result is true even for "abc" or "-1": it does not tell whether a request went out.
        // Only the queue shows that, so it is checked next.
        QVERIFY(model.setData(model.index(0, column), value, Qt::EditRole));
        const QList<DrainedRequest> sent = h.drainRequests();
        if (pid == 0) {
            QVERIFY(sent.isEmpty());
            return;
        }
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().is(RdmUiHarness::Set, quint16(pid)));
        // Sub-device 0 is the root device, so the edit addresses the device itself.
        QCOMPARE(sent.first().subDevice, quint16(0));
        QCOMPARE(sent.first().data, data);
        QVERIFY(!sent.first().head);
    }

    void editsStoredAtOnce()
    {
        RdmUiHarness h;
        RdmDeviceTreeModel model(&h.control);
        h.watch(&model);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Edits are taken only in the edit role and for a valid index; both refusals must leave
        // the model unchanged.
        QVERIFY(!model.setData(model.index(0, 15), "Truss 2", Qt::DisplayRole));
        QVERIFY(!model.setData(QModelIndex(), "x", Qt::EditRole));
        QVERIFY(model.setData(model.index(0, 15), "Truss 2", Qt::EditRole));
        QCOMPARE(h.dev->location(), QStringLiteral("Truss 2"));
        QCOMPARE(model.data(model.index(0, 15)).toString(), QStringLiteral("Truss 2"));
        QVERIFY(model.setData(model.index(0, 16), "spare", Qt::EditRole));
        QCOMPARE(h.dev->comment(), QStringLiteral("spare"));
        QCOMPARE(model.data(model.index(0, 16)).toString(), QStringLiteral("spare"));
        // Both edits of the row are refreshed together.
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 0);
        // Location and comment are kept on this side only, so neither edit may queue a request to
        // the device.
        QVERIFY(h.drainRequests().isEmpty());
    }

    // A burst of answers (a full read, a keep-alive round) refreshes the list once: one change over
    // the rows the answers touched and one count, not one of each per answer; a later burst is
    // refreshed again.
    void burstOfAnswersIsOneRefresh()
    {
        RdmUiHarness h;
        h.dropFixtureDevice();
        QList<RdmDevice*> devices;
        for (quint8 n = 1; n <= 30; ++n)
            devices << h.addDevice(n, 0x0100, {});
        RdmDeviceTreeModel model(&h.control);
        h.watch(&model);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy counts(&model, &RdmDeviceTreeModel::devCountChanged);
        // Builds an acknowledged answer (0x21 is the response to a GET) and passes it in like a
        // received packet, so the whole path from controller to device to model is exercised.
        const auto answer = [&h](RdmDevice* device, quint16 pid, const QByteArray& data) {
            h.control.processArtRdm(
                RdmAnswer::build(*device, RdmSlotFixture::ControllerUid, 0x21, pid, RdmAnswer::Ack, data),
                h.node.address(), 6454);
        };
        // 18 devices with three answers each, 54 in all, arrive without the event loop running in
        // between, so they fall into one refresh.
        for (int row = 3; row <= 20; ++row) {
            answer(devices.at(row), 0x0082, QByteArray("Bar ") + QByteArray::number(row));
            answer(devices.at(row), 0x00F0, QByteArray("\x00\x11", 2));
            answer(devices.at(row), 0x1000, QByteArray("\x01", 1));
        }
        QTRY_COMPARE(counts.count(), 1);
        // Waiting only for the first signal would miss later ones. Three more intervals give any
        // extra refresh time to show up before the counts are checked.
        QTest::qWait(3 * RdmDeviceTreeModel::RefreshIntervalMs);
        QCOMPARE(changed.count(), 1);
        // The changed range runs from the first to the last touched row over all columns: rows 3
        // to 20, columns 0 to 16.
        QCOMPARE(changed.first().at(0).toModelIndex(), model.index(3, 0));
        QCOMPARE(changed.first().at(1).toModelIndex(), model.index(20, 16));
        QCOMPARE(counts.count(), 1);
        // Of 30 devices the 18 that answered count as online, and the 12 that stayed silent make
        // up the last number.
        QCOMPARE(counts.last(), (QList<QVariant>{30, 18, 12}));
        QCOMPARE(model.data(model.index(20, RdmDeviceTreeModel::LabelColumn)).toString(),
                 QStringLiteral("Bar 20"));

        // The next burst; its last row leaves the list before the refresh, which then covers the
        // rows that are still there.
        changed.clear();
        answer(devices.at(2), 0x0082, QByteArray("Left"));
        answer(devices.at(29), 0x0082, QByteArray("Gone"));
        // Rows 2 and 29 are waiting for the refresh when row 29 leaves. Of 30 rows 29 remain, so
        // the range must end at row 28; an index for row 29 would be invalid.
        model.removeDevices({model.index(29, RdmDeviceTreeModel::UidColumn)});
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), model.index(2, 0));
        QCOMPARE(changed.first().at(1).toModelIndex(), model.index(28, 16));
        QTest::qWait(3 * RdmDeviceTreeModel::RefreshIntervalMs);
        QCOMPARE(changed.count(), 1);
    }

    void counts()
    {
        RdmUiHarness h;
        RdmDevice* online1 = h.addDevice(1, 0x0100, {});
        RdmDevice* online2 = h.addDevice(2, 0x0100, {});
        RdmDevice* offline = h.addDevice(3, 0x0100, {});
        RdmDeviceTreeModel model(&h.control);
        h.watch(&model);
        QSignalSpy counts(&model, &RdmDeviceTreeModel::devCountChanged);
        online1->setOnlineState(RdmDevice::Online);
        online2->setOnlineState(RdmDevice::Online);
        offline->setOnlineState(RdmDevice::Offline);
        // Three state changes in a row are gathered into one signal with the final numbers: four
        // devices, two online, one offline.
        QTRY_COMPARE(counts.count(), 1);
        QCOMPARE(counts.last(), (QList<QVariant>{4, 2, 1}));
        h.registry.clear();
        // Read without waiting: a clear announces its counts at once and not with the next
        // gathered refresh.
        QCOMPARE(counts.last(), (QList<QVariant>{0, 0, 0}));
        QCOMPARE(model.rowCount(), 0);
    }

    // The devices of an opened schedule come as one reset, not as an insertion each (a sorting
    // proxy and a view redo their mapping for every insertion); the counts follow once, at the end.
    void openedScheduleIsOneReset()
    {
        RdmUiHarness h;
        const int before = h.registry.deviceList().size();
        RdmDeviceTreeModel model(&h.control);
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        // The proxy sorts by UID, so the test also shows that its mapping survives a load whose
        // devices arrive in another order.
        proxy.sort(RdmDeviceTreeModel::UidColumn);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy counts(&model, &RdmDeviceTreeModel::devCountChanged);
        // The two registry signals bracket a load. The test emits them itself; between them the
        // model may announce neither rows nor counts.
        emit h.registry.rdmDevicesLoading();
        h.addDevice(3, 0x0100, {})->setOnlineState(RdmDevice::Online);
        RdmDevice* gone = h.addDevice(2, 0x0100, {});
        h.addDevice(1, 0x0100, {});
        // A device can disappear while the load is still running. The model must not keep its
        // pointer, or the reset at the end would list a destroyed object.
        delete gone;
        QCOMPARE(counts.count(), 0);
        emit h.registry.rdmDevicesLoaded();
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(counts.count(), 1);
        // Three devices were added and one deleted again, so the total grows by two.
        QCOMPARE(counts.last(), (QList<QVariant>{before + 2, h.registry.countDevicesInState(true),
                                                 h.registry.countDevicesInState(false)}));
        QCOMPARE(h.registry.countDevicesInState(true), 1);
        QCOMPARE(model.rowCount(), before + 2);
        QStringList uids;
        for (int row = 0; row < proxy.rowCount(); ++row)
            uids << proxy.index(row, RdmDeviceTreeModel::UidColumn).data().toString();
        // The devices arrived as 3, 2, 1. Finding 01 directly before 03 shows both that the proxy
        // has sorted them and that the deleted 02 left no row.
        QVERIFY2(uids.indexOf("7f:f7:00:00:01:01") >= 0 &&
                     uids.indexOf("7f:f7:00:00:01:01") + 1 == uids.indexOf("7f:f7:00:00:01:03"),
                 qPrintable(uids.join(' ')));

        // Afterwards a found device is one insertion again.
        h.addDevice(4, 0x0100, {});
        // The loaded signal has to end the gathering, or devices found later would never appear
        // one by one.
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(proxy.rowCount(), before + 3);
    }

    void discoveryAndRefresh()
    {
        RdmUiHarness h;
        RdmDeviceTreeModel model(&h.control);
        h.watch(&model);
        QSignalSpy discovery(&h.control, &RdmControl::requestForceDiscovery);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // The model does no discovery itself: it passes the wish on as the controller's signal and
        // resets its list. The known device must still have its row afterwards.
        model.forceDiscovery();
        QCOMPARE(discovery.count(), 1);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 1);
        model.refreshData();
        QCOMPARE(reset.count(), 2);
        QCOMPARE(model.rowCount(), 1);
    }
};

// Makes the application object and runs the test slots. The icon tests need it, since pixmaps
// cannot be used without a GUI application. The include after it is required because a Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestDeviceTreeModel)
#include "tst_devicetreemodel.moc"
