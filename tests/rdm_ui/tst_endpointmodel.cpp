// The endpoint tree the controller hands to the RDM windows: made by the factory the user
// interface installs, it follows the sub-device's endpoints, the responders behind them and their
// own endpoints, and sends the operator's edits.
#include "RdmAnswer.h"
#include "RdmEndpointTreeModel.h"
#include "RdmEndpointTreeWidget.h"
#include "RdmUiHarness.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QtTest>

namespace {

using Model = RdmEndpointTreeModel;

// Makes an endpoint and enters it at the device under the same number. The device is passed twice
// because here it is both the root device and the owner; for an endpoint of a sub-device the two
// differ, as testerThroughChanges() shows. The pointer is returned so that a test can change the
// endpoint later.
RdmEndpointInfo* addEndpoint(RdmDevice* device, quint16 id)
{
    auto* endpoint = new RdmEndpointInfo(id, device, device);
    device->addEndpoint(id, endpoint);
    return endpoint;
}

} // namespace

// Covers the endpoint tree in two layers: the model by itself, and the widget with its proxy, view
// and editors. The controller makes models through an installed factory, so tests that ask it for
// one, directly or through the widget, set the factory first. Changes come from calls on the
// devices and endpoints or from answers fed to the controller. What an edit sends is read with
// drainRequests(), which is also called before an edit where opening the widget has filled the
// queue.
class TestEndpointModel : public QObject
{
    Q_OBJECT
private slots:
    void followsEndpointUpdates()
    {
        RdmSlotFixture f;
        f.control.setEndpointModelFactory(&RdmEndpointTreeModel::create);
        // The number picks the part of the device the model is for: 0 is the device itself, and
        // sub-devices count from 1.
        QAbstractItemModel* root = f.control.getRdmEndpointTreeModel(f.dev, quint16(0));
        QVERIFY(qobject_cast<RdmEndpointTreeModel*>(root));
        // The fixture's device comes with endpoint 1, so the tree starts with one row.
        QCOMPARE(root->rowCount(), 1);
        QCOMPARE(root->data(root->index(0, 0)).toInt(), 1);

        // A new endpoint changes the tree: the model is read again.
        QSignalSpy reset(root, &QAbstractItemModel::modelReset);
        f.dev->addEndpoint(2, new RdmEndpointInfo(2, f.dev, f.dev));
        // The model follows the added endpoint within the call, with one reset and without the
        // event loop.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(root->rowCount(), 2);
        QCOMPARE(root->data(root->index(1, 0)).toInt(), 2);
        // A changed responder list asks for the endpoints again and reads the tree again.
        emit f.dev->rdmUpdateEndDevices(f.dev);
        // The signal alone causes the second reset; no list has changed, so the two rows stay.
        QCOMPARE(reset.count(), 2);
        QCOMPARE(root->rowCount(), 2);
    }

    // Takes one model through growing, shrinking, replaced and removed devices. The steps build on
    // each other: each one expects the rows that the steps before it have left.
    void testerThroughChanges()
    {
        RdmUiHarness h;
        h.control.setEndpointModelFactory(&RdmEndpointTreeModel::create);
        RdmDevice* a = h.addDevice(1, 0x0100, {});
        RdmDevice* b = h.addDevice(2, 0x0100, {});
        auto* model = qobject_cast<Model*>(h.control.getRdmEndpointTreeModel(h.dev, quint16(0)));
        QVERIFY(model);
        h.watch(model);
        RdmEndpointInfo* first = h.dev->endpoint(1);

        // Three UIDs, one unknown: two responder rows.
        first->addDevice(a->uid());
        first->addDevice(QStringLiteral("7f:f7:00:00:09:99"));
        first->addDevice(b->uid());
        const QModelIndex top = model->index(0, 0);
        QCOMPARE(model->rowCount(top), 2);
        // Responder rows have two columns, where endpoint rows have seven. The column count thus
        // depends on the parent that is asked about.
        QCOMPARE(model->columnCount(top), 2);
        // Rows are counted without the unknown UID: b is third in the endpoint's list but stands
        // in row 1.
        QCOMPARE(model->responderAt(model->index(0, 0, top)), a);
        QCOMPARE(model->responderAt(model->index(1, 0, top)), b);

        // A late endpoint listing a responder of the first: the responder shows under both, and
        // each row names its own endpoint as parent.
        RdmEndpointInfo* late = addEndpoint(h.dev, 5);
        late->addDevice(a->uid());
        QCOMPARE(model->rowCount(), 2);
        // The children are taken from column 1, yet their parents must come back in column 0, as
        // Qt expects of a tree model.
        const QModelIndex under1 = model->index(0, 1, model->index(0, 0));
        const QModelIndex under5 = model->index(0, 1, model->index(1, 0));
        // The same device pointer stands under two endpoints. The parent can therefore not be
        // found from the device alone; the row has to know which endpoint it belongs to.
        QCOMPARE(model->responderAt(under5), a);
        QCOMPARE(model->parent(under1), model->index(0, 0));
        QCOMPARE(model->parent(under5), model->index(1, 0));

        // A responder with endpoints of its own: a third level with seven columns.
        RdmEndpointInfo* own = addEndpoint(a, 7);
        // Reads the tree again now that the responder has an endpoint. A reset makes earlier
        // indexes invalid, so those used from here on are fetched anew.
        model->modelReset();
        const QModelIndex responder = model->index(0, 0, model->index(0, 0));
        QCOMPARE(model->rowCount(responder), 1);
        QCOMPARE(model->columnCount(responder), 7);
        const QModelIndex third = model->index(0, 0, responder);
        QCOMPARE(model->endpointAt(third), own);
        QCOMPARE(model->parent(third), responder);
        // The tree ends at the third level, so an endpoint below a responder has no children.
        QCOMPARE(model->rowCount(third), 0);
        // Only column 0 carries children; the same endpoint asked through column 1 has none.
        QCOMPARE(model->rowCount(model->index(0, 1)), 0);
        // An update of the responder's own endpoint refreshes its row.
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        own->setLabel(QStringLiteral("Out"));
        QVERIFY(!changed.isEmpty());
        QCOMPARE(model->data(model->index(0, 1, responder)).toString(), QStringLiteral("Out"));

        // Changing responder lists.
        first->clearDevices();
        // The index is asked for again at each check and not kept, since the changes to the list
        // may have reset the model.
        QCOMPARE(model->rowCount(model->index(0, 0)), 0);
        first->addDevice(b->uid());
        QCOMPARE(model->rowCount(model->index(0, 0)), 1);
        // A responder that goes takes its rows.
        h.registry.removeDevice(b);
        // processEvents() alone does not carry out deletions asked for with deleteLater(), so they
        // are sent first. Only then is the removed device really gone and the tree can be checked
        // without it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCOMPARE(model->rowCount(model->index(0, 0)), 0);

        // Replaced sub-devices: their models go with them.
        h.dev->setSubDeviceCount(1);
        h.dev->createSubDevice(1);
        // This endpoint goes to the device itself, which now has 1, 5 and 9. The single row
        // checked below therefore shows that the other model reads the sub-device's endpoint and
        // not these.
        addEndpoint(h.dev, 9);
        RdmSubDevice* sub = h.dev->subDevice(1);
        sub->addEndpoint(1, new RdmEndpointInfo(1, h.dev, sub));
        // The pointer turns null when the model is destroyed, so its end can be checked without
        // touching a deleted object.
        QPointer<QAbstractItemModel> subModel = h.control.getRdmEndpointTreeModel(h.dev, quint16(1));
        QVERIFY(subModel);
        h.watch(subModel);
        QCOMPARE(subModel->rowCount(), 1);
        // A new count replaces the sub-devices. Their model is gone when the call returns, as the
        // next line checks without running the event loop.
        h.dev->setSubDeviceCount(3);
        QVERIFY(!subModel);

        // A model made apart from the controller follows a clear of the registry as well.
        Model own0(a, a, &h.control);
        h.watch(&own0);
        // The one row is endpoint 7, given to this device further up.
        QCOMPARE(own0.rowCount(), 1);
        QPointer<Model> kept(model);
        // The two models end differently: the controller's own is deleted with the devices, while
        // the one on the stack has to live on with no rows.
        h.registry.clear();
        QVERIFY(!kept);
        QCOMPARE(own0.rowCount(), 0);
        // Works off whatever the clear has left in the event queue. The tree must still be empty
        // afterwards, so no late update brings back rows of devices that are gone.
        QCoreApplication::processEvents();
        QCOMPARE(own0.rowCount(), 0);
    }

    void responderRows_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dmx");
        // Cell and tool tip write the same address differently: 7 is padded to "007" in the cell
        // but stays "7" in the tip. The values 0xFFFF and 0 are not shown as numbers; they become
        // NA in both places, and NS in the cell with "Not set" in the tip.
        QTest::newRow("7") << 7 << "007 (Dimmer)"
                           << "DMX: 7<br />";
        QTest::newRow("0xFFFF") << 0xFFFF << "NA (Dimmer)"
                                << "DMX: NA<br />";
        QTest::newRow("0") << 0 << "NS (Dimmer)"
                           << "DMX: Not set<br />";
    }

    void responderRows()
    {
        QFETCH(int, address);
        QFETCH(QString, text);
        QFETCH(QString, dmx);
        RdmUiHarness h;
        RdmDevice* a = h.addDevice(1, 0x0100, {});
        // The name in brackets comes from the catalogue, looked up by the model key, and not from
        // the device.
        h.catalogue.addModel(a->modelKey(), QStringLiteral("Dimmer"));
        a->setDmxStartAddress(quint16(address));
        h.dev->endpoint(1)->addDevice(a->uid());
        Model model(h.dev, h.dev, &h.control);
        h.watch(&model);
        const QModelIndex row = model.index(0, 1, model.index(0, 0));
        QCOMPARE(model.data(row).toString(), text);
        // Column 0 of a responder stays blank, but it carries the same tool tip as column 1, as
        // checked further down.
        QCOMPARE(model.data(model.index(0, 0, model.index(0, 0))).toString(), QString());
        const QString tip = model.data(row, Qt::ToolTipRole).toString();
        QVERIFY2(tip.startsWith(QStringLiteral("<b>UID: 7f:f7:00:00:01:01</b><br /><br />Manufacturer: ")),
                 qPrintable(tip));
        QVERIFY2(tip.contains(QStringLiteral("<br />Model: Dimmer<br />") + dmx), qPrintable(tip));
        // Universe and port belong to the harness's setup of the device; nothing in this test sets
        // them.
        QVERIFY(tip.endsWith(QStringLiteral("<br />Universe: 291<br />Port: 2")));
        QCOMPARE(model.data(model.index(0, 0, model.index(0, 0)), Qt::ToolTipRole).toString(), tip);
        // Compared as a whole and not bit by bit, so a responder row that became editable or
        // checkable would fail.
        QCOMPARE(model.flags(row), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }

    void escapesResponderTexts()
    {
        RdmUiHarness h;
        RdmDevice* a = h.addDevice(1, 0x0100, {});
        // The name holds all three characters that matter: <, > and &. Qt shows the tip as rich
        // text, so unescaped they would be taken for tags and the operator would not see the name
        // as it is.
        h.catalogue.addModel(a->modelKey(), QStringLiteral("<b>Dim & Co</b>"));
        h.dev->endpoint(1)->addDevice(a->uid());
        Model model(h.dev, h.dev, &h.control);
        const QString tip = model.data(model.index(0, 1, model.index(0, 0)), Qt::ToolTipRole).toString();
        QVERIFY(tip.contains(QStringLiteral("Model: &lt;b&gt;Dim &amp; Co&lt;/b&gt;")));
    }

    void endpointCells()
    {
        RdmUiHarness h;
        RdmEndpointInfo* endpoint = h.dev->endpoint(1);
        endpoint->setLabel(QStringLiteral("Out A"));
        endpoint->setUniverse(12);
        Model model(h.dev, h.dev, &h.control);
        h.watch(&model);
        QCOMPARE(model.columnCount(), 7);
        QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Timing"));
        QCOMPARE(model.data(model.index(0, 0)), QVariant(1u));
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("Out A"));
        QCOMPARE(model.data(model.index(0, 3)), QVariant(12u));
        // Timing 0: unsupported and not editable.
        QCOMPARE(model.data(model.index(0, 4)).toString(), QStringLiteral("Unsupported"));
        // The edit role gives the position in the list of choices and not a text. An unsupported
        // timing gives 0, the same as the first choice, so the flags have to tell the two apart.
        QCOMPARE(model.data(model.index(0, 4), Qt::EditRole).toInt(), 0);
        QVERIFY(!(model.flags(model.index(0, 4)) & Qt::ItemIsEditable));
        // The name of a timing is looked up by the device's model key and the timing's number,
        // here 2, so it has to be entered before the cell can show it.
        h.catalogue.addEndpointTimingDescription(h.dev->modelKey(), 0, 2, QStringLiteral("Slow"));
        endpoint->setActiveTiming(2);
        QCOMPARE(model.data(model.index(0, 4)).toString(), QStringLiteral("Slow"));
        // Timings count from 1 and positions from 0, so timing 2 is position 1. An edit goes the
        // other way: position 2 is sent as timing 3.
        QCOMPARE(model.data(model.index(0, 4), Qt::EditRole).toInt(), 1);
        QVERIFY(model.flags(model.index(0, 4)) & Qt::ItemIsEditable);
        // Identify and filter are check boxes. Their value is read through the check state role,
        // and they are changed by ticking instead of through an editor.
        QCOMPARE(model.data(model.index(0, 5), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(model.flags(model.index(0, 6)) & Qt::ItemIsUserCheckable);
        // The label editor opens with the label; the universe editor takes the text as entered.
        QCOMPARE(model.data(model.index(0, 1), Qt::EditRole).toString(), QStringLiteral("Out A"));
        QVERIFY(!model.data(model.index(0, 3), Qt::EditRole).isValid());
        QCOMPARE(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignHCenter));
        QVERIFY(!model.data(model.index(0, 1), Qt::TextAlignmentRole).isValid());
    }

    // The pid column has three meanings: 0 expects no request, a positive number exactly that
    // parameter, and -1 one from the draft range 0x7FD0 to 0x7FEF. "accepted" is what setData()
    // returns, and "head" is compared with the same mark on the request. Each "data" starts with
    // the endpoint's number in two bytes, 00 01.
    void edits_data()
    {
        QTest::addColumn<bool>("draft");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("pid");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("head");
        const int E = Qt::EditRole;
        const int C = Qt::CheckStateRole;
        const QString label32(32, QLatin1Char('L'));
        // 32 characters are the longest label taken. One more is refused as a whole, not cut to
        // fit, and an empty label is refused too.
        QTest::newRow("label 32") << false << 1 << E << QVariant(label32) << true << 0x0905
                                  << (QByteArray("\x00\x01", 2) + label32.toLatin1()) << true;
        QTest::newRow("label empty") << false << 1 << E << QVariant(QString()) << false << 0 << QByteArray()
                                     << false;
        QTest::newRow("label 33") << false << 1 << E << QVariant(label32 + "L") << false << 0 << QByteArray()
                                  << false;
        // The highest universe taken: 63999 is 0xF9FF and goes out as F9 FF, most significant byte
        // first. 64000 is already refused.
        QTest::newRow("universe 63999") << false << 3 << E << QVariant("63999") << true << 0x0903
                                        << QByteArray("\x00\x01\xF9\xFF", 4) << true;
        QTest::newRow("universe 64000")
            << false << 3 << E << QVariant("64000") << false << 0 << QByteArray() << false;
        QTest::newRow("universe x") << false << 3 << E << QVariant("x") << false << 0 << QByteArray()
                                    << false;
        // The value is the position in the list of choices, so position 2 leaves as timing 3, the
        // last byte.
        QTest::newRow("timing index 2")
            << false << 4 << E << QVariant(2) << true << 0x0909 << QByteArray("\x00\x01\x03", 3) << true;
        QTest::newRow("identify") << false << 5 << C << QVariant(int(Qt::Checked)) << true << 0x0902
                                  << QByteArray("\x00\x01\x01", 3) << true;
        QTest::newRow("filter") << false << 6 << C << QVariant(int(Qt::Checked)) << true << 0x0906
                                << QByteArray("\x00\x01\x01", 3) << true;
        QTest::newRow("identify, draft") << true << 5 << C << QVariant(int(Qt::Checked)) << true << -1
                                         << QByteArray("\x00\x01\x01", 3) << true;
        QTest::newRow("filter, draft") << true << 6 << C << QVariant(int(Qt::Checked)) << true << -1
                                       << QByteArray("\x00\x01\x01", 3) << true;
        // The one accepted edit that sends nothing, which is why "accepted" and "pid" are separate
        // columns.
        QTest::newRow("mode") << false << 2 << E << QVariant(1) << true << 0 << QByteArray() << false;
        QTest::newRow("other role") << false << 1 << int(Qt::DisplayRole) << QVariant("x") << false << 0
                                    << QByteArray() << false;
    }

    void edits()
    {
        QFETCH(bool, draft);
        QFETCH(int, column);
        QFETCH(int, role);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(int, pid);
        QFETCH(QByteArray, data);
        QFETCH(bool, head);
        // The maker's splitters before software 6 use the draft endpoint parameters.
        RdmUiHarness h(draft ? 0x002B : 0x0010, draft ? 5 : 6);
        // Checks the premise of the draft rows first. If the harness made a device of the other
        // kind, the parameter checks below would mean little.
        QCOMPARE(h.dev->usesFinalEndpointPids(), !draft);
        // The model is given the whole draft range in the catalogue, in the other rows as well.
        // Those still have to use the 0x09 parameters, so it is the device and not the catalogue
        // that decides.
        for (quint16 draftPid = 0x7FD0; draftPid <= 0x7FEF; ++draftPid)
            h.catalogue.addSupportedParam(h.dev->modelKey(), draftPid);
        Model model(h.dev, h.dev, &h.control);
        h.watch(&model);
        h.mark(h.dev);
        QCOMPARE(model.setData(model.index(0, column), value, role), accepted);
        const QList<DrainedRequest> sent = h.drainRequests();
        // Ends the test for refused edits and for the mode, once it is certain that nothing was
        // sent.
        if (pid == 0) {
            QVERIFY(sent.isEmpty());
            return;
        }
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().commandClass, RdmUiHarness::Set);
        if (pid > 0)
            QCOMPARE(sent.first().pid, quint16(pid));
        else
            QVERIFY2(sent.first().pid >= 0x7FD0 && sent.first().pid <= 0x7FEF,
                     qPrintable(QString::number(sent.first().pid, 16)));
        QCOMPARE(sent.first().data, data);
        QCOMPARE(sent.first().head, head);
        // The value shows at once.
        if (column == 1)
            QCOMPARE(model.data(model.index(0, 1)), value);
        // The edit came in as text and the cell holds a number, so both are compared as numbers.
        if (column == 3)
            QCOMPARE(model.data(model.index(0, 3)).toUInt(), value.toUInt());
        // The endpoint stores the timing itself, 3, and not the position 2 that was handed in.
        if (column == 4)
            QCOMPARE(h.dev->endpoint(1)->getActiveTiming(), quint8(3));
        // The endpoint has the new state although no answer has arrived.
        if (column == 5)
            QVERIFY(h.dev->endpoint(1)->getIdentify());
    }

    // Each text is tried with both ways out of an editor, as they take different paths: a click on
    // Refresh moves the focus away, while Return commits with the focus still in the editor.
    void leavingTheLabelEditorKeepsTheLabel_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byFocus");
        QTest::newRow("emptied, Refresh") << QString() << true;
        QTest::newRow("emptied, Return") << QString() << false;
        QTest::newRow("untouched, Refresh") << QStringLiteral("Out") << true;
        QTest::newRow("untouched, Return") << QStringLiteral("Out") << false;
    }

    // The operator's path: the view's own editor, emptied or left as it opened, then left.
    void leavingTheLabelEditorKeepsTheLabel()
    {
        QFETCH(QString, typed);
        QFETCH(bool, byFocus);
        RdmUiHarness h;
        h.control.setEndpointModelFactory(&RdmEndpointTreeModel::create);
        h.dev->endpoint(1)->setLabel(QStringLiteral("Out"));
        RdmEndpointTreeWidget widget(h.dev, h.dev, &h.control);
        widget.show();
        QApplication::setActiveWindow(&widget);
        QVERIFY(QTest::qWaitForWindowActive(&widget));
        // Drops the requests made on opening, so the loop at the end sees what leaving the editor
        // has caused.
        h.drainRequests();
        // The view works on the proxy, so the cell to edit has to be an index of the proxy and not
        // of the model.
        const QModelIndex cell = widget.proxy()->index(0, 1);
        widget.view()->setCurrentIndex(cell);
        widget.view()->edit(cell);
        auto* editor = widget.view()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("Out"));
        editor->setText(typed);
        // The click below ends the edit by taking the focus. An editor without it would be left in
        // some other way than the one to be tested.
        QVERIFY(editor->hasFocus());
        if (byFocus)
            QTest::mouseClick(widget.findChild<QPushButton*>(QStringLiteral("refreshButton")),
                              Qt::LeftButton);
        else
            QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        // A closed editor may still exist until its deferred deletion, so a hidden one counts as
        // closed as well.
        QVERIFY(!widget.view()->findChild<QLineEdit*>() ||
                !widget.view()->findChild<QLineEdit*>()->isVisible());
        // Refresh itself asks for endpoints, so Get requests are allowed here. A Set request would
        // mean that the label was sent although it was empty or unchanged.
        for (const DrainedRequest& request : h.drainRequests())
            QCOMPARE(request.commandClass, RdmUiHarness::Get);
        QCOMPARE(h.dev->endpoint(1)->getLabel(), QStringLiteral("Out"));
        QCOMPARE(widget.proxy()->data(cell).toString(), QStringLiteral("Out"));
    }

    void openLabelEditorOutlastsUpdates_data()
    {
        QTest::addColumn<bool>("refusal");
        QTest::newRow("refusal of another parameter") << true;
        QTest::newRow("answer of another parameter") << false;
    }

    // The device's answers go on while the operator types an endpoint's label: the editor stays
    // open with what was typed, and Return sends it.
    void openLabelEditorOutlastsUpdates()
    {
        QFETCH(bool, refusal);
        RdmUiHarness h;
        h.control.setEndpointModelFactory(&RdmEndpointTreeModel::create);
        h.dev->endpoint(1)->setLabel(QStringLiteral("Out"));
        RdmEndpointTreeWidget widget(h.dev, h.dev, &h.control);
        widget.show();
        QApplication::setActiveWindow(&widget);
        QVERIFY(QTest::qWaitForWindowActive(&widget));
        h.drainRequests();
        const QModelIndex cell = widget.proxy()->index(0, 1);
        widget.view()->setCurrentIndex(cell);
        widget.view()->edit(cell);
        // If an update made the view drop its editor, this pointer would turn null, and the check
        // after the answer would fail cleanly instead of using a deleted object.
        QPointer<QLineEdit> editor = widget.view()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("Stage"));
        // Neither message is about 0x0905, the parameter of the label being typed, so neither has
        // a reason to disturb the edit.
        if (refusal)
            h.control.processArtRdm(RdmAnswer::build(*h.dev, RdmSlotFixture::ControllerUid, 0x21, 0x0020,
                                                     RdmAnswer::NackReason, QByteArray("\x00\x00", 2)),
                                    h.node.address(), 0);
        else
            h.control.processArtRdm(RdmAnswer::build(*h.dev, RdmSlotFixture::ControllerUid, 0x21, 0x0082,
                                                     RdmAnswer::Ack, QByteArray("Balcony")),
                                    h.node.address(), 0);
        QCoreApplication::processEvents();
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->text(), QStringLiteral("Stage"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        const QList<DrainedRequest> sent = h.drainRequests();
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().is(RdmUiHarness::Set, 0x0905));
        // The request carries the endpoint's number and the label filled up with zero bytes to 32:
        // two bytes, five for "Stage" and 27 zeros.
        QCOMPARE(sent.first().data, QByteArray("\x00\x01", 2) + QByteArray("Stage").leftJustified(32, '\0'));
    }

    void answeredLabelChange_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << true << "Out";
        QTest::newRow("acknowledged") << false << "Stage";
    }

    // A label typed in the view shows at once; refused, the cell shows the device's label again
    // beside the refusal, acknowledged it stays as the device's.
    void answeredLabelChange()
    {
        QFETCH(bool, refused);
        QFETCH(QString, shown);
        RdmUiHarness h;
        h.control.setEndpointModelFactory(&RdmEndpointTreeModel::create);
        h.dev->endpoint(1)->setLabel(QStringLiteral("Out"));
        RdmEndpointTreeWidget widget(h.dev, h.dev, &h.control);
        h.watch(widget.model());
        widget.show();
        QApplication::setActiveWindow(&widget);
        QVERIFY(QTest::qWaitForWindowActive(&widget));
        h.drainRequests();
        const QModelIndex cell = widget.proxy()->index(0, 1);
        widget.view()->setCurrentIndex(cell);
        widget.view()->edit(cell);
        auto* editor = widget.view()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("Stage"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        // Exactly one request has gone out for the edit. It counts as unanswered until the message
        // built below is processed.
        QCOMPARE(h.drainRequests().size(), 1);
        // No answer has arrived yet, so the cell shows what was typed. That is why a refusal later
        // has something to take back.
        QCOMPARE(widget.proxy()->data(cell).toString(), QStringLiteral("Stage"));

        // Both answers are for 0x0905. The acknowledgement carries just the endpoint's number, 00
        // 01, and not the label, so "Stage" has to be kept from the edit. For the refusal the
        // label from before the edit must still be known.
        if (refused)
            h.control.processArtRdm(
                RdmAnswer::setRefusal(*h.dev, RdmSlotFixture::ControllerUid, 0x0905, 0x0004),
                h.node.address(), 0);
        else
            h.control.processArtRdm(RdmAnswer::build(*h.dev, RdmSlotFixture::ControllerUid, 0x31, 0x0905,
                                                     RdmAnswer::Ack, QByteArray("\x00\x01", 2)),
                                    h.node.address(), 0);
        QCOMPARE(widget.proxy()->data(cell).toString(), shown);
        // The cell and the endpoint have to agree. A cell put right by itself would show the
        // refused label again at the next reading of the tree.
        QCOMPARE(h.dev->endpoint(1)->getLabel(), shown);
        // This works because the widget is on screen; a label inside a window that was never shown
        // is not visible in any case.
        QCOMPARE(widget.refusalLabel()->isVisible(), refused);
        // The editor opens with what the cell shows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The first editor has been deleted by the line above, so the search below can find none
        // but the new one.
        widget.view()->edit(cell);
        editor = widget.view()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), shown);
    }

    // A refused endpoint change shows its reason under the tree until the parameter is asked for
    // again (Refresh).
    void refusedChangeShowsUnderTheTree()
    {
        RdmUiHarness h;
        h.control.setEndpointModelFactory(&RdmEndpointTreeModel::create);
        RdmEndpointTreeWidget widget(h.dev, h.dev, &h.control);
        // The widget is never shown in this test, and isVisible() would be false throughout.
        // isHidden() tells whether the label itself has been put away.
        QVERIFY(widget.refusalLabel()->isHidden());
        // The edit goes straight to the model, without view or editor, as only the answer to it
        // matters here.
        QVERIFY(widget.model()->setData(widget.model()->index(0, 1), QStringLiteral("Out"), Qt::EditRole));
        h.drainRequests();
        h.control.processArtRdm(RdmAnswer::setRefusal(*h.dev, RdmSlotFixture::ControllerUid, 0x0905, 0x0004),
                                h.node.address(), 0);
        QVERIFY(!widget.refusalLabel()->isHidden());
        // The text is put together from the parameter's name in the catalogue and the reason: code
        // 0x0004 reads "Write protect".
        QCOMPARE(
            widget.refusalLabel()->text(),
            QStringLiteral("Set refused by the device: %1: Write protect").arg(h.catalogue.pidName(0x0905)));
        widget.findChild<QPushButton*>(QStringLiteral("refreshButton"))->click();
        QVERIFY(widget.refusalLabel()->isHidden());
    }

    void refreshWithoutSelectionAsksForEveryTopEndpoint()
    {
        RdmUiHarness h;
        h.control.setEndpointModelFactory(&RdmEndpointTreeModel::create);
        RdmDevice* a = h.addDevice(1, 0x0100, {});
        addEndpoint(h.dev, 4);
        h.dev->endpoint(1)->addDevice(a->uid());
        addEndpoint(a, 9);
        RdmEndpointTreeWidget widget(h.dev, h.dev, &h.control);
        QVERIFY(widget.model());
        QCOMPARE(widget.proxy()->rowCount(), 2);
        // With everything open, the responder and its endpoint 9 are rows of the view like the
        // others. They must still not be asked for, so being visible is not what counts.
        widget.view()->expandAll();
        h.drainRequests();
        widget.findChild<QPushButton*>(QStringLiteral("refreshButton"))->click();
        QSet<quint16> asked;
        for (const DrainedRequest& request : h.drainRequests()) {
            QCOMPARE(request.commandClass, RdmUiHarness::Get);
            // Every request goes to the device at the root. The responder has a UID of its own, so
            // asking it for endpoint 9 would fail here.
            QCOMPARE(request.destination, QStringLiteral("7ff700000001"));
            QVERIFY(request.data.size() >= 2);
            // The first two bytes are the endpoint's number, most significant first: 00 04 gives
            // 4. The casts keep a byte above 0x7F from turning negative. As a set, the result does
            // not tell how many requests each endpoint got.
            asked.insert(quint16(quint8(request.data.at(0)) << 8 | quint8(request.data.at(1))));
        }
        QCOMPARE(asked, (QSet<quint16>{1, 4}));
        // Asking for all endpoints must not leave rows selected, or the next refresh would be
        // limited to them.
        QVERIFY(!widget.view()->selectionModel()->hasSelection());

        // With a selection only the selected endpoint is asked for.
        widget.view()->selectionModel()->select(widget.proxy()->index(1, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Row 1 of the proxy is endpoint 4. The function is called directly here, where the first
        // half went through the button.
        widget.refreshEndpoints();
        // Forgets the numbers of the first round, as 1 would otherwise still be in the set.
        asked.clear();
        for (const DrainedRequest& request : h.drainRequests())
            asked.insert(quint16(quint8(request.data.at(0)) << 8 | quint8(request.data.at(1))));
        QCOMPARE(asked, QSet<quint16>{4});
    }

    void widgetShowsNothingOnceTheModelIsGone()
    {
        RdmUiHarness h;
        h.control.setEndpointModelFactory(&RdmEndpointTreeModel::create);
        RdmEndpointTreeWidget widget(h.dev, h.dev, &h.control);
        QCOMPARE(widget.proxy()->rowCount(), 1);
        // Clearing the registry destroys the model under the open widget. The widget must then
        // report none, and its proxy must have no rows left.
        h.registry.clear();
        QVERIFY(!widget.model());
        QCOMPARE(widget.proxy()->rowCount(), 0);
        // Nothing is checked afterwards: with no model the call just has to return without using
        // one.
        widget.refreshEndpoints();
    }
};

QTEST_MAIN(TestEndpointModel)
#include "tst_endpointmodel.moc"
