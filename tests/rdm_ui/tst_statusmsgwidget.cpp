// The status message view of one RDM device: rows newest first with their catalogue texts, the
// placeholder expansion, rebuilds on description updates and the severity filter.
#include "RdmStatusMessage.h"
#include "RdmStatusMsgFilterModel.h"
#include "RdmStatusMsgWidget.h"
#include "RdmUiHarness.h"

#include <QComboBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

namespace {

// Reads the display text of one column from the top row down, so a comparison covers the order of
// the rows as well as their content. An empty model gives an empty list, and a cell without data
// gives an empty string.
QStringList column(const QAbstractItemModel* model, int column)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

} // namespace

// Each test builds its own harness, so no device, catalogue entry or message carries over from one
// test, or one table row, to the next.
class TestStatusMsgWidget : public QObject
{
    Q_OBJECT

private slots:
    void expansion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value1");
        QTest::addColumn<int>("value2");
        QTest::addColumn<QString>("expected");
        // One pass fills one placeholder: -1 turns the text into "-1 %d", then 2 turns that into
        // "-1 2".
        QTest::newRow("two decimals") << "%d %d" << -1 << 2 << "-1 2";
        QTest::newRow("hexadecimal") << "value %x" << 255 << 0 << "value ffx";
        QTest::newRow("slot label") << "%L failed calibration" << 5 << 6 << "SLOTLABEL failed calibration";
        // The label takes up the pass of the first value without printing it, so 5 is lost and %d
        // receives 6.
        QTest::newRow("label uses the first value") << "%L at %d" << 5 << 6 << "SLOTLABEL at 6";
        QTest::newRow("third stays") << "%d/%d/%d" << 1 << 2 << "1/2/%d";
        QTest::newRow("none") << "Lamp failed" << 1 << 2 << "Lamp failed";
        QTest::newRow("upper case is no placeholder") << "%D %X %l" << 1 << 2 << "%D %X %l";
        // A negative number is written as sign and magnitude, not as ffff. The x stays behind the
        // digits as a suffix, as in ffx for 255.
        QTest::newRow("negative hexadecimal") << "%x" << -1 << 0 << "-1x";
    }

    void expansion()
    {
        // The inner call takes the first value and the outer call works on its result, so swapping
        // them would swap the numbers in the text. The table holds int, hence the casts to the
        // 16-bit argument.
        QFETCH(QString, text);
        QFETCH(int, value1);
        QFETCH(int, value2);
        QFETCH(QString, expected);
        QCOMPARE(RdmStatusMsgWidget::expandStatusText(
                     RdmStatusMsgWidget::expandStatusText(text, qint16(value1)), qint16(value2)),
                 expected);
    }

    void rowsNewestFirstAndRebuilt()
    {
        RdmUiHarness h;
        const quint64 key = h.dev->modelKey();
        h.catalogue.addStatusIdDescription(key, 0x8001, QStringLiteral("Fan %d at %d rpm"));
        RdmStatusMsgWidget empty(h.dev);
        QCOMPARE(empty.model()->rowCount(), 0);
        QCOMPARE(empty.model()->columnCount(), 4);

        // The second argument is the status type, the third the status id, and the next two are
        // the values for the placeholders.
        h.dev->addStatusMessage(new RdmStatusMessage(0, 0x02, 0x8001, 1, 1200, 0));
        // The catalogue has no description for 0x8002 yet, so this row starts with an empty
        // message text.
        h.dev->addStatusMessage(new RdmStatusMessage(0, 0x04, 0x8002, 3, 4, 0));
        RdmStatusMsgWidget widget(h.dev);
        QCOMPARE(widget.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Date / Time"));
        QCOMPARE(widget.model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Message"));
        QCOMPARE(column(widget.model(), 3), (QStringList{QString(), QStringLiteral("Fan 1 at 1200 rpm")}));
        QCOMPARE(column(widget.model(), 2),
                 (QStringList{QStringLiteral("7f:f7:00:00:00:01"), QStringLiteral("7f:f7:00:00:00:01")}));
        // The expected texts come from the catalogue, so rewording a type there does not break
        // this comparison.
        QCOMPARE(column(widget.model(), 1),
                 (QStringList{h.catalogue.statusTypeText(4), h.catalogue.statusTypeText(2)}));
        const QString time = widget.model()->index(0, 0).data().toString();
        QVERIFY(QDateTime::fromString(time, QStringLiteral("yyyy/MM/dd - hh:mm:ss")).isValid());

        // A new message goes on top.
        h.dev->addStatusMessage(new RdmStatusMessage(0, 0x03, 0x8001, 2, 900, 0));
        QCOMPARE(column(widget.model(), 3).first(), QStringLiteral("Fan 2 at 900 rpm"));
        QCOMPARE(widget.model()->rowCount(), 3);

        // Another model's description changes nothing.
        h.catalogue.addStatusIdDescription(key + 1, 0x8002, QStringLiteral("Other"));
        // 0x8002 is the id of the row without a text. A lookup that ignored the model key would
        // put "Other" in the middle row.
        QCOMPARE(column(widget.model(), 3), (QStringList{QStringLiteral("Fan 2 at 900 rpm"), QString(),
                                                         QStringLiteral("Fan 1 at 1200 rpm")}));

        // A snapshot deletes the device's messages; a late description still shows every row, in
        // the same order, with its text.
        const QStringList times = column(widget.model(), 0);
        h.dev->clearStatusMessages();
        // The rows must be rebuilt from what the widget kept itself. The kept values 3 and 4 give
        // "Door 3 open (4x)".
        h.catalogue.addStatusIdDescription(key, 0x8002, QStringLiteral("Door %d open (%x)"));
        QCOMPARE(column(widget.model(), 3),
                 (QStringList{QStringLiteral("Fan 2 at 900 rpm"), QStringLiteral("Door 3 open (4x)"),
                              QStringLiteral("Fan 1 at 1200 rpm")}));
        QCOMPARE(column(widget.model(), 0), times);
        // The headers are read again because clearing a QStandardItemModel drops them along with
        // the rows.
        QCOMPARE(widget.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Type"));
    }

    void viewHoldsItsDeviceByGuard()
    {
        RdmUiHarness h;
        h.dev->addStatusMessage(new RdmStatusMessage(0, 0x02, 0x0001, 0, 0, 0));
        RdmStatusMsgWidget widget(h.dev);
        // The key is fetched before the registry is cleared, because h.dev is not to be used after
        // that.
        const quint64 key = h.dev->modelKey();
        h.registry.clear();
        // No message has the id 0x8009, so this only announces a catalogue change; the existing
        // row has to outlast it.
        h.catalogue.addStatusIdDescription(key, 0x8009, QStringLiteral("late"));
        QCOMPARE(widget.model()->rowCount(), 1);
    }

    void filterTable_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QList<int>>("shown");
        const QList<int> types{0x00, 0x01, 0x02, 0x03, 0x04, 0x12, 0x13, 0x14};
        QTest::newRow("None") << int(RdmStatusMsgFilterModel::NoFilter) << types;
        // The low hexadecimal digit decides: 0x12 counts as 2, so it passes here and drops out at
        // Warning, although 0x12 as a whole is greater than 0x04.
        QTest::newRow("Advisory") << int(RdmStatusMsgFilterModel::AdvisoryLevel)
                                  << QList<int>{0x02, 0x03, 0x04, 0x12, 0x13, 0x14};
        QTest::newRow("Warning") << int(RdmStatusMsgFilterModel::WarningLevel)
                                 << QList<int>{0x03, 0x04, 0x13, 0x14};
        QTest::newRow("Error") << int(RdmStatusMsgFilterModel::ErrorLevel) << QList<int>{0x04, 0x14};
    }

    void filterTable()
    {
        QFETCH(int, level);
        QFETCH(QList<int>, shown);
        RdmUiHarness h;
        // This list must match the one in filterTable_data, where the level without a filter
        // expects every type back.
        const QList<int> types{0x00, 0x01, 0x02, 0x03, 0x04, 0x12, 0x13, 0x14};
        for (int type : types)
            h.dev->addStatusMessage(new RdmStatusMessage(0, type, 0x0001, 0, 0, 0));
        RdmStatusMsgWidget widget(h.dev);
        // The enum value serves as the combo box index, so the entries must keep the order of the
        // enum.
        widget.filterBox()->setCurrentIndex(level);
        QAbstractItemModel* view = widget.view()->model();
        QList<int> seen;
        // The view lists the newest row first; prepending restores the order in which the messages
        // were added, which is the order of the expected list.
        for (int row = 0; row < view->rowCount(); ++row)
            seen.prepend(view->index(row, 1).data(RdmStatusMsgFilterModel::StatusTypeRole).toInt());
        QCOMPARE(seen, shown);
        QCOMPARE(widget.filterBox()->itemText(level),
                 (QStringList{"None", "Advisory", "Warning", "Error"}).at(level));
        // Save and print stay visible but cannot be used.
        const auto* save = widget.findChild<QPushButton*>(QStringLiteral("saveButton"));
        // The widget is not shown in this test, so isVisible() would be false in any case;
        // isHidden() tells whether the button itself was hidden.
        QVERIFY(save && !save->isEnabled() && !save->isHidden());
        QCOMPARE(save->text(), QStringLiteral("&Save"));
        QVERIFY(!widget.findChild<QPushButton*>(QStringLiteral("printButton"))->isEnabled());
    }
};

// The macro supplies main() with the application object that widgets need. The moc file is
// included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestStatusMsgWidget)
#include "tst_statusmsgwidget.moc"
