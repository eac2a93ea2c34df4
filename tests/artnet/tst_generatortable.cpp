// The generator table: model cells and edits, the three column editors, the
// dock widget with its sorting and context menu, and the control-panel window
// that goes with its generator.
#include "GeneratorControlWidget.h"
#include "GeneratorControls.h"
#include "GeneratorData.h"
#include "GeneratorFunctionDelegate.h"
#include "GeneratorProtocolDelegate.h"
#include "GeneratorSpinBoxDelegate.h"
#include "GeneratorTableModel.h"
#include "SizeCachingDelegate.h"

#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {
using Cells = QSet<QPair<int, int>>; // announced (row, column)

// Expands the rectangle of every dataChanged signal in the spy into single cells. The set makes
// the result independent of how the model groups its signals: one signal over columns 4 to 5 of
// row 0 and two signals of one cell both give {(0, 4), (0, 5)}. Order and repeats are lost, so
// comparing sets checks which cells were announced, not how often.
Cells announcedCells(const QSignalSpy& spy)
{
    Cells cells;
    for (const QList<QVariant>& arguments : spy) {
        // The first two arguments of dataChanged are the corners, both inclusive, hence the <= in
        // the loops. An invalid index has row and column -1, so a signal with two invalid corners
        // would add (-1, -1) and fail an exact comparison.
        const QModelIndex topLeft = arguments.at(0).toModelIndex();
        const QModelIndex bottomRight = arguments.at(1).toModelIndex();
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            for (int column = topLeft.column(); column <= bottomRight.column(); ++column)
                cells.insert(qMakePair(row, column));
        }
    }
    return cells;
}

// Keeps the menu order. A separator is an action too and would appear as an empty string, so
// comparing the whole list also rules out stray entries.
QStringList actionTexts(const QMenu& menu)
{
    QStringList texts;
    const QList<QAction*> actions = menu.actions();
    for (const QAction* action : actions)
        texts.append(action->text());
    return texts;
}

// Keeps the index order, which matters in functionEditor(), where the index of an entry has to
// match the function number.
QStringList comboTexts(const QComboBox& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts.append(combo.itemText(i));
    return texts;
}
} // namespace

// The tests share nothing but m_data: init() makes new data before each test function and each of
// its data rows, and cleanup() drops it. Models, widgets and delegates are locals built on this
// data, so they are gone before cleanup() runs, also when a failed check leaves a test early. A
// slot ending in _data fills the table from which the slot of the same name fetches its values.
class TestGeneratorTable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addGeneratorDefaults();
    void namesCountGenerators();
    void cells();
    void flags_data();
    void flags();
    void rangeEditsKeepOrderAndAnnounce_data();
    void rangeEditsKeepOrderAndAnnounce();
    void protocolChangeLimitsRange_data();
    void protocolChangeLimitsRange();
    void otherEdits();
    void checkStates();
    void invalidIndexes();
    void spinBoxEditor_data();
    void spinBoxEditor();
    void protocolEditorOffersOnlyArtNet();
    void functionEditor();
    void removeGenerators();
    void clearedDataEmptiesTheTable();
    void headerClickSorts();
    void contextMenuFollowsTheSortedView();
    void controlPanelWindow();
    void panelGoesWithItsGenerator_data();
    void panelGoesWithItsGenerator();
    void keptSizesAreTheStylesSizes_data();
    void keptSizesAreTheStylesSizes();

private:
    // The tests dereference this without a check; it is set from init() until cleanup().
    std::unique_ptr<GeneratorData> m_data;
};

void TestGeneratorTable::initTestCase()
{
    // Resources linked in from a static library are not registered by themselves. The macro must
    // be used outside any namespace, which a member of a global class satisfies.
    Q_INIT_RESOURCE(resources);
    // The two names select the store a default-constructed QSettings opens, so they are set before
    // the first widget exists.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor"));
}

void TestGeneratorTable::init()
{
    m_data = std::make_unique<GeneratorData>();
}

void TestGeneratorTable::cleanup()
{
    m_data.reset();
}

void TestGeneratorTable::addGeneratorDefaults()
{
    GeneratorControlWidget widget(*m_data, nullptr);
    widget.show();
    // Clicking the real button covers its connection to the model as well as the defaults of a new
    // row.
    QTest::mouseClick(widget.addButton(), Qt::LeftButton);
    GeneratorTableModel* model = widget.model();
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, GeneratorTableModel::NameColumn).data().toString(),
             QStringLiteral("Generator 1"));
    QCOMPARE(model->index(0, GeneratorTableModel::StateColumn).data(Qt::CheckStateRole).toInt(),
             int(Qt::Unchecked));
    QCOMPARE(model->index(0, GeneratorTableModel::ProtocolColumn).data().toString(),
             QStringLiteral("ArtNet"));
    QCOMPARE(model->index(0, GeneratorTableModel::PriorityColumn).data().toInt(), 100);
    QCOMPARE(model->index(0, GeneratorTableModel::StartColumn).data().toInt(), 0);
    QCOMPARE(model->index(0, GeneratorTableModel::StopColumn).data().toInt(), 0);
    QCOMPARE(model->index(0, GeneratorTableModel::FunctionColumn).data().toString(), QStringLiteral("Ramp"));
    QCOMPARE(model->index(0, GeneratorTableModel::FpsColumn).data().toInt(), 36);
    QCOMPARE(model->index(0, GeneratorTableModel::SyncColumn).data(Qt::CheckStateRole).toInt(),
             int(Qt::Unchecked));
    QVERIFY(!m_data->generatorAt(0)->isEnabled());

    // The view works on the proxy's indexes. An index of the source model has to be mapped first,
    // or the view would not recognise it as one of its own.
    const QModelIndex start =
        widget.proxy()->mapFromSource(model->index(0, GeneratorTableModel::StartColumn));
    QVERIFY(widget.tableView()->isPersistentEditorOpen(start));
    // An open persistent editor is the index widget of its cell. Its maximum of 32767 is the limit
    // for Art-Net, the protocol of a new generator, and the same value that range edits are
    // clamped to.
    auto* editor = qobject_cast<QSpinBox*>(widget.tableView()->indexWidget(start));
    QVERIFY(editor);
    QCOMPARE(editor->maximum(), 32767);
}

// A new name takes its number from the count of rows, not from a running counter. After three
// additions, removing the first leaves Generator 2 and Generator 3; with two rows present, the
// next one is number 3 again. Names can therefore repeat and must not serve as keys.
void TestGeneratorTable::namesCountGenerators()
{
    GeneratorTableModel model(*m_data);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 3; ++i)
        model.addGenerator();
    QCOMPARE(inserted.count(), 3);
    model.removeGenerators({model.index(0, 0)});
    model.addGenerator();
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.index(row, GeneratorTableModel::NameColumn).data().toString());
    QCOMPARE(names, (QStringList{QStringLiteral("Generator 2"), QStringLiteral("Generator 3"),
                                 QStringLiteral("Generator 3")}));
}

void TestGeneratorTable::cells()
{
    GeneratorTableModel model(*m_data);
    // Created through the data and not through the model, so the model has to show a generator it
    // did not add itself.
    GeneratorControls* generator = m_data->createGenerator();
    generator->setName(QStringLiteral("Wash"));
    generator->setUniverseRange(4, 9);
    generator->setFunction(GeneratorControls::Sine);
    generator->setEnabled(true);
    generator->setSync(true);
    // The rate is set through the data by row number, because the data also holds the timer that
    // belongs to a rate, as otherEdits() checks.
    m_data->setGeneratorRate(0, 40);

    QCOMPARE(model.columnCount(), 9);
    // For protocol and function, the edit role gives the number and the display role the name. The
    // editors rely on the number: Sine is 3 here, and functionEditor() expects entry 3 to be
    // selected for it.
    QCOMPARE(model.index(0, GeneratorTableModel::ProtocolColumn).data(Qt::EditRole).toInt(), 0);
    QCOMPARE(model.index(0, GeneratorTableModel::FunctionColumn).data(Qt::EditRole).toInt(), 3);
    QCOMPARE(model.index(0, GeneratorTableModel::FunctionColumn).data().toString(), QStringLiteral("Sine"));
    QCOMPARE(model.index(0, GeneratorTableModel::StartColumn).data().toInt(), 4);
    QCOMPARE(model.index(0, GeneratorTableModel::StopColumn).data().toInt(), 9);
    QCOMPARE(model.index(0, GeneratorTableModel::FpsColumn).data().toInt(), 40);
    QCOMPARE(model.index(0, GeneratorTableModel::StateColumn).data(Qt::CheckStateRole).toInt(),
             int(Qt::Checked));
    QCOMPARE(model.index(0, GeneratorTableModel::SyncColumn).data(Qt::CheckStateRole).toInt(),
             int(Qt::Checked));
    // The invalid values matter to the view. The standard delegate draws a check box wherever the
    // check state is valid, so a name cell must not return one, not even Unchecked.
    QVERIFY(!model.index(0, GeneratorTableModel::StateColumn).data().isValid());
    QVERIFY(!model.index(0, GeneratorTableModel::NameColumn).data(Qt::CheckStateRole).isValid());

    for (int column = 0; column < 9; ++column) {
        const QVariant alignment = model.index(0, column).data(Qt::TextAlignmentRole);
        // Name and function return no alignment at all, which leaves them to the view's default;
        // the other seven columns are centred.
        if (column == GeneratorTableModel::NameColumn || column == GeneratorTableModel::FunctionColumn)
            QVERIFY(!alignment.isValid());
        else
            QCOMPARE(alignment.toInt(), int(Qt::AlignCenter));
    }
    const QStringList titles{QStringLiteral("State"),    QStringLiteral("Name"),  QStringLiteral("Protocol"),
                             QStringLiteral("Priority"), QStringLiteral("Start"), QStringLiteral("Stop"),
                             QStringLiteral("Function"), QStringLiteral("FPS"),   QStringLiteral("Sync")};
    for (int column = 0; column < 9; ++column)
        QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), titles.at(column));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());

    // A protocol or function the tables do not know shows no name.
    generator->setProtocol(5);
    generator->setFunction(9);
    // An invalid value and an empty text both read as an empty string here, so the check accepts
    // either.
    QCOMPARE(model.index(0, GeneratorTableModel::ProtocolColumn).data().toString(), QString());
    QCOMPARE(model.index(0, GeneratorTableModel::FunctionColumn).data().toString(), QString());
    m_data->clear();
}

void TestGeneratorTable::flags_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("expected");

    // Check box columns lack ItemIsEditable, so no text editor opens on them; the user toggles
    // them through ItemIsUserCheckable.
    const int checkable = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    const int editable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    QTest::newRow("state") << 0 << int(GeneratorTableModel::StateColumn) << checkable;
    QTest::newRow("sync") << 0 << int(GeneratorTableModel::SyncColumn) << checkable;
    QTest::newRow("name") << 0 << int(GeneratorTableModel::NameColumn) << editable;
    QTest::newRow("start") << 0 << int(GeneratorTableModel::StartColumn) << editable;
    QTest::newRow("fps") << 0 << int(GeneratorTableModel::FpsColumn) << editable;
    // Without ItemIsEnabled the cell is drawn greyed and the view starts no editing. The same
    // column under protocol 1 has the full editable set in the next row, so the flags have to be
    // worked out from the generator's protocol.
    QTest::newRow("art-net priority greyed")
        << 0 << int(GeneratorTableModel::PriorityColumn) << int(Qt::ItemIsSelectable);
    QTest::newRow("sacn priority editable") << 1 << int(GeneratorTableModel::PriorityColumn) << editable;
}

void TestGeneratorTable::flags()
{
    QFETCH(int, protocol);
    QFETCH(int, column);
    QFETCH(int, expected);

    GeneratorTableModel model(*m_data);
    m_data->createGenerator()->setProtocol(protocol);
    // The flags are compared as whole numbers, so a flag too many fails just like a missing one.
    QCOMPARE(int(model.flags(model.index(0, column))), expected);
}

void TestGeneratorTable::rangeEditsKeepOrderAndAnnounce_data()
{
    QTest::addColumn<quint32>("first");
    QTest::addColumn<quint32>("last");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<quint32>("expectedFirst");
    QTest::addColumn<quint32>("expectedLast");
    // Sets and pairs of known types are metatypes in Qt without a declaration, so the expected
    // cells can be a column of their own.
    QTest::addColumn<Cells>("announced");

    const int start = GeneratorTableModel::StartColumn;
    const int stop = GeneratorTableModel::StopColumn;
    // The edited end wins and the other end follows, so first never exceeds last: with 0 to 5,
    // entering 10 as start gives 10 to 10. Both cells are expected in the signals, because a view
    // that hears about one of them would go on showing the old value in the other.
    QTest::newRow("start above stop moves stop")
        << 0u << 5u << start << QVariant(10) << 10u << 10u << Cells{{0, start}, {0, stop}};
    QTest::newRow("stop below start moves start")
        << 10u << 20u << stop << QVariant(3) << 3u << 3u << Cells{{0, start}, {0, stop}};
    QTest::newRow("start inside the range")
        << 0u << 5u << start << QVariant(2) << 2u << 5u << Cells{{0, start}};
    QTest::newRow("stop inside the range") << 2u << 5u << stop << QVariant(8) << 2u << 8u << Cells{{0, stop}};
    // Clamping comes before ordering: 40000 becomes 32767, which is above the stop of 5, so stop
    // moves to 32767 as well.
    QTest::newRow("start clamped") << 0u << 5u << start << QVariant(40000) << 32767u << 32767u
                                   << Cells{{0, start}, {0, stop}};
    // The largest 32-bit unsigned number has to be read as unsigned. Taken as a signed int it
    // would be -1 and could not end up at the upper limit. Start stays at 1, so just the stop cell
    // is announced.
    QTest::newRow("stop clamped") << 1u << 5u << stop << QVariant(4294967295u) << 1u << 32767u
                                  << Cells{{0, stop}};
}

void TestGeneratorTable::rangeEditsKeepOrderAndAnnounce()
{
    QFETCH(quint32, first);
    QFETCH(quint32, last);
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(quint32, expectedFirst);
    QFETCH(quint32, expectedLast);
    QFETCH(Cells, announced);

    GeneratorTableModel model(*m_data);
    GeneratorControls* generator = m_data->createGenerator();
    generator->setUniverseRange(first, last);
    // The spy starts after the range is set up, so it records nothing but the edit under test.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(model.setData(model.index(0, column), value));
    QCOMPARE(generator->firstUniverse(), expectedFirst);
    QCOMPARE(generator->lastUniverse(), expectedLast);
    // An exact comparison also fails when an end that did not move is announced.
    QCOMPARE(announcedCells(changed), announced);
}

void TestGeneratorTable::protocolChangeLimitsRange_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<quint32>("first");
    QTest::addColumn<quint32>("last");
    QTest::addColumn<quint32>("expectedFirst");
    QTest::addColumn<quint32>("expectedLast");

    QTest::newRow("art-net keeps a sound range") << 0 << 3u << 7u << 3u << 7u;
    // Universe 0 is below the lowest one for protocol 1. Start is raised from 0 to 1, and stop,
    // also 0, has to rise with it to keep the range in order.
    QTest::newRow("sacn starts at 1") << 1 << 0u << 0u << 1u << 1u;
    QTest::newRow("sacn keeps a sound range") << 1 << 5u << 9u << 5u << 9u;
    QTest::newRow("other protocol untouched") << 4 << 0u << 0u << 0u << 0u;
}

void TestGeneratorTable::protocolChangeLimitsRange()
{
    QFETCH(int, protocol);
    QFETCH(quint32, first);
    QFETCH(quint32, last);
    QFETCH(quint32, expectedFirst);
    QFETCH(quint32, expectedLast);

    GeneratorTableModel model(*m_data);
    GeneratorControls* generator = m_data->createGenerator();
    generator->setUniverseRange(first, last);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(model.setData(model.index(0, GeneratorTableModel::ProtocolColumn), protocol));
    QCOMPARE(generator->protocol(), protocol);
    QCOMPARE(generator->firstUniverse(), expectedFirst);
    QCOMPARE(generator->lastUniverse(), expectedLast);
    // The checks below ask for single cells instead of the exact set, so the model may announce
    // further cells on a protocol change.
    const Cells cells = announcedCells(changed);
    QVERIFY(cells.contains({0, GeneratorTableModel::ProtocolColumn}));
    // The priority cell's flags depend on the protocol.
    QVERIFY(cells.contains({0, GeneratorTableModel::PriorityColumn}));
    // An end is announced exactly when it moved: 0 to 0 under protocol 1 becomes 1 to 1 and
    // announces both ends, while 5 to 9 stays and announces neither.
    QCOMPARE(cells.contains({0, GeneratorTableModel::StartColumn}), expectedFirst != first);
    QCOMPARE(cells.contains({0, GeneratorTableModel::StopColumn}), expectedLast != last);
}

void TestGeneratorTable::otherEdits()
{
    GeneratorTableModel model(*m_data);
    GeneratorControls* generator = m_data->createGenerator();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    QVERIFY(model.setData(model.index(0, GeneratorTableModel::NameColumn), QStringLiteral("Spots")));
    QCOMPARE(generator->name(), QStringLiteral("Spots"));
    // The priority is stored in eight bits and wraps instead of being clamped: 300 - 256 = 44. The
    // range of the editor is what keeps a user below that, with a maximum of 200 in
    // spinBoxEditor_data().
    QVERIFY(model.setData(model.index(0, GeneratorTableModel::PriorityColumn), 300));
    QCOMPARE(generator->priority(), quint8(44));
    QVERIFY(model.setData(model.index(0, GeneratorTableModel::FunctionColumn), 2));
    QCOMPARE(generator->function(), 2);
    // Changing the function has to rebuild the pattern at once; its first byte is 255 right after
    // the edit, with no tick in between.
    QCOMPARE(generator->pattern().at(0), char(255));
    QVERIFY(model.setData(model.index(0, GeneratorTableModel::FpsColumn), 10));
    QCOMPARE(generator->fps(), 10);
    // Storing the number is not enough. The generator must also move to the timer the data keeps
    // for rate 10, or it would go on running at its former speed.
    QCOMPARE(generator->timer(), m_data->rateTimer(10));
    // One set covers the four accepted edits, so an edit that also announced a neighbouring cell
    // would show up here.
    QCOMPARE(announcedCells(changed), (Cells{{0, GeneratorTableModel::NameColumn},
                                             {0, GeneratorTableModel::PriorityColumn},
                                             {0, GeneratorTableModel::FunctionColumn},
                                             {0, GeneratorTableModel::FpsColumn}}));
    // Roles the table does not edit are refused.
    QVERIFY(!model.setData(model.index(0, GeneratorTableModel::NameColumn), QStringLiteral("x"),
                           Qt::ToolTipRole));
    QCOMPARE(generator->name(), QStringLiteral("Spots"));
}

void TestGeneratorTable::checkStates()
{
    GeneratorTableModel model(*m_data);
    GeneratorControls* generator = m_data->createGenerator();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Check boxes are written with the check state role, while the other columns use the default
    // edit role.
    QVERIFY(model.setData(model.index(0, GeneratorTableModel::StateColumn), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(generator->isEnabled());
    QVERIFY(model.setData(model.index(0, GeneratorTableModel::SyncColumn), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(generator->isSync());
    QCOMPARE(announcedCells(changed),
             (Cells{{0, GeneratorTableModel::StateColumn}, {0, GeneratorTableModel::SyncColumn}}));
    QVERIFY(
        model.setData(model.index(0, GeneratorTableModel::StateColumn), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!generator->isEnabled());
    QVERIFY(
        model.setData(model.index(0, GeneratorTableModel::SyncColumn), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!generator->isSync());
}

// Qt's views and proxies may pass an invalid index to a model, so each entry point has to answer
// with an empty result instead of looking up a generator. One generator exists here, which keeps
// the zero counts below from being true merely because the table is empty.
void TestGeneratorTable::invalidIndexes()
{
    GeneratorTableModel model(*m_data);
    m_data->createGenerator();
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    QVERIFY(!model.setData(QModelIndex(), 1));
    QVERIFY(!model.data(QModelIndex()).isValid());
    // In a flat table a valid cell has no children. Returning the normal counts for it would make
    // every cell look like the parent of another table.
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    QCOMPARE(model.columnCount(model.index(0, 0)), 0);
    QVERIFY(!model.isControlGenerator(QModelIndex()));
    // Showing the panel of nothing does nothing.
    model.showControlPanel({});
    QVERIFY(!m_data->generatorAt(0)->panelWindow());
}

// The expected values come from the generator in spinBoxEditor(), which has universes 7 to 9 and
// priority 150. The spin box limits them to its own range, so the value shown can differ from the
// one stored.
void TestGeneratorTable::spinBoxEditor_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("art-net start") << 0 << int(GeneratorTableModel::StartColumn) << 0 << 32767 << 7 << true;
    QTest::newRow("art-net stop") << 0 << int(GeneratorTableModel::StopColumn) << 0 << 32767 << 9 << true;
    // sACN has no range in the table, so only 0 can be entered.
    QTest::newRow("sacn start") << 1 << int(GeneratorTableModel::StartColumn) << 0 << 0 << 0 << true;
    // The maximum is 2 for this protocol number, so the stored start of 7 appears as 2.
    QTest::newRow("other protocol start")
        << 3 << int(GeneratorTableModel::StartColumn) << 0 << 2 << 2 << true;
    // With minimum and maximum both 0 the priority of 150 appears as 0. The editor is disabled
    // too, in line with the flags of this cell.
    QTest::newRow("art-net priority")
        << 0 << int(GeneratorTableModel::PriorityColumn) << 0 << 0 << 0 << false;
    QTest::newRow("sacn priority") << 1 << int(GeneratorTableModel::PriorityColumn) << 0 << 200 << 150
                                   << true;
    // The 36 is the rate a new generator starts with; the test does not set one.
    QTest::newRow("fps") << 0 << int(GeneratorTableModel::FpsColumn) << 1 << 40 << 36 << true;
}

void TestGeneratorTable::spinBoxEditor()
{
    QFETCH(int, protocol);
    QFETCH(int, column);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(bool, enabled);

    GeneratorTableModel model(*m_data);
    GeneratorControls* generator = m_data->createGenerator();
    generator->setUniverseRange(7, 9);
    generator->setPriority(150);
    generator->setProtocol(protocol);
    GeneratorSpinBoxDelegate delegate(m_data->protocols().ranges());
    // Declared before the editor on purpose. Locals are destroyed in reverse order, so the editor
    // goes first and leaves its parent; the other way round the parent would delete it and the
    // unique_ptr would delete it again.
    QWidget parent;
    const QModelIndex index = model.index(0, column);
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), index));
    auto* spinBox = qobject_cast<QSpinBox*>(editor.get());
    QVERIFY(spinBox);
    delegate.setEditorData(spinBox, index);
    QCOMPARE(spinBox->minimum(), minimum);
    QCOMPARE(spinBox->maximum(), maximum);
    QCOMPARE(spinBox->value(), value);
    QCOMPARE(spinBox->isEnabled(), enabled);

    // Storing takes typed text that was not yet interpreted.
    if (enabled && maximum > minimum) {
        // The text goes into the line edit inside the spin box, as typing would put it there. For
        // the Art-Net start, 32767 replaces 7 and must reach the model. Rows that are disabled or
        // have a single possible value are left out, since they have nothing different to store.
        spinBox->findChild<QLineEdit*>()->setText(QString::number(maximum));
        delegate.setModelData(spinBox, &model, index);
        QCOMPARE(model.data(index, Qt::EditRole).toInt(), maximum);
    }
}

void TestGeneratorTable::protocolEditorOffersOnlyArtNet()
{
    GeneratorTableModel model(*m_data);
    m_data->createGenerator();
    GeneratorProtocolDelegate delegate(m_data->protocols().names());
    QWidget parent;
    const QModelIndex index = model.index(0, GeneratorTableModel::ProtocolColumn);
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), index));
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    QVERIFY(combo);
    QCOMPARE(comboTexts(*combo), QStringList{QStringLiteral("ArtNet")});
    // The entry carries its protocol number as item data, which ties the name in the list to the
    // number the model's edit role uses.
    QCOMPARE(combo->itemData(0).toInt(), 0);
    delegate.setEditorData(combo, index);
    QCOMPARE(combo->currentIndex(), 0);
    delegate.setModelData(combo, &model, index);
    QCOMPARE(m_data->generatorAt(0)->protocol(), 0);
}

// Takes one combo box through load, choice and store. The list has the order of functionNames(),
// so the index stands for the function number: Sine loads as 3, and choosing entry 4 stores 4.
void TestGeneratorTable::functionEditor()
{
    GeneratorTableModel model(*m_data);
    GeneratorControls* generator = m_data->createGenerator();
    generator->setFunction(GeneratorControls::Sine);
    GeneratorFunctionDelegate delegate(m_data->functionNames());
    QWidget parent;
    const QModelIndex index = model.index(0, GeneratorTableModel::FunctionColumn);
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), index));
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    QVERIFY(combo);
    QCOMPARE(comboTexts(*combo), m_data->functionNames());
    delegate.setEditorData(combo, index);
    QCOMPARE(combo->currentIndex(), 3);
    combo->setCurrentIndex(4);
    delegate.setModelData(combo, &model, index);
    QCOMPARE(generator->function(), 4);

    // An unknown function selects nothing and storing keeps it.
    generator->setFunction(9);
    // The combo box still has entry 4 selected from the step above, so loading has to clear the
    // selection actively. Storing must then skip index -1; writing it would replace the unknown 9.
    delegate.setEditorData(combo, index);
    QCOMPARE(combo->currentIndex(), -1);
    delegate.setModelData(combo, &model, index);
    QCOMPARE(generator->function(), 9);
}

// The four indexes name the rows 3, 1, 3 and 4, which have to be reduced to three different ones
// and removed from the highest down. Removing row 1 first would shift the others up, so that row 3
// would then be the former row 4.
void TestGeneratorTable::removeGenerators()
{
    GeneratorTableModel model(*m_data);
    for (int i = 0; i < 5; ++i)
        model.addGenerator();
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Unordered, with several cells of one row.
    model.removeGenerators({model.index(3, 0), model.index(1, 0), model.index(3, 4), model.index(4, 2)});
    // Three signals for four indexes: the two cells of row 3 count once, since a second removal
    // would hit another generator.
    QCOMPARE(removed.count(), 3);
    // Highest row first.
    QCOMPARE(removed.at(0).at(1).toInt(), 4);
    // Argument 1 of rowsRemoved is the first removed row, counted as the table stood just before
    // that removal.
    QCOMPARE(removed.at(1).at(1).toInt(), 3);
    QCOMPARE(removed.at(2).at(1).toInt(), 1);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0, GeneratorTableModel::NameColumn).data().toString(),
             QStringLiteral("Generator 1"));
    QCOMPARE(model.index(1, GeneratorTableModel::NameColumn).data().toString(),
             QStringLiteral("Generator 3"));
}

void TestGeneratorTable::clearedDataEmptiesTheTable()
{
    GeneratorTableModel model(*m_data);
    model.addGenerator();
    model.addGenerator();
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Clearing goes straight to the data, so the model has to notice it by itself. It reports one
    // reset rather than a removal for each row.
    m_data->clear();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 0);
}

void TestGeneratorTable::headerClickSorts()
{
    GeneratorControlWidget widget(*m_data, nullptr);
    widget.resize(800, 300);
    widget.show();
    // The clicks below are aimed at section positions, so the window has to be on screen and laid
    // out first.
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // Neither ascending nor descending, so an unsorted view cannot match either expected list.
    const int rates[] = {20, 5, 40};
    for (int rate : rates) {
        widget.model()->addGenerator();
        // addGenerator() appends, so the new generator is in the last row of the source model,
        // wherever the proxy shows it.
        m_data->setGeneratorRate(widget.model()->rowCount() - 1, rate);
    }
    QTableView* view = widget.tableView();
    QHeaderView* header = view->horizontalHeader();
    // The arrow in the header and the order of the proxy are separate settings, so the starting
    // state of each is checked.
    QCOMPARE(header->sortIndicatorSection(), int(GeneratorTableModel::NameColumn));
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // The proxy starts sorted by name, descending.
    QCOMPARE(widget.proxy()->index(0, GeneratorTableModel::NameColumn).data().toString(),
             QStringLiteral("Generator 3"));

    // Aims at the middle of a section, because a press near its edge would start resizing the
    // column. The click goes to the viewport, which is the part of the header that receives mouse
    // events.
    const auto clickSection = [header](int section) {
        const QPoint centre(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    };
    clickSection(GeneratorTableModel::FpsColumn);
    QCOMPARE(header->sortIndicatorSection(), int(GeneratorTableModel::FpsColumn));
    QList<int> shown;
    for (int row = 0; row < 3; ++row)
        shown.append(widget.proxy()->index(row, GeneratorTableModel::FpsColumn).data().toInt());
    // The rates must compare as numbers; compared as text, 5 would come after 20 and 40.
    const QList<int> ascending{5, 20, 40};
    const QList<int> descending{40, 20, 5};
    // The expected order is taken from the arrow, so the test does not depend on which direction
    // Qt picks for the first click on a new column. It requires that rows and arrow agree.
    QCOMPARE(shown, header->sortIndicatorOrder() == Qt::AscendingOrder ? ascending : descending);
    // Clicking the same section again turns the arrow round, so the two clicks together cover both
    // orders.
    clickSection(GeneratorTableModel::FpsColumn);
    shown.clear();
    for (int row = 0; row < 3; ++row)
        shown.append(widget.proxy()->index(row, GeneratorTableModel::FpsColumn).data().toInt());
    QCOMPARE(shown, header->sortIndicatorOrder() == Qt::AscendingOrder ? ascending : descending);
}

void TestGeneratorTable::contextMenuFollowsTheSortedView()
{
    GeneratorControlWidget widget(*m_data, nullptr);
    widget.model()->addGenerator(); // Generator 1, Ramp
    widget.model()->addGenerator(); // Generator 2, Control
    m_data->generatorAt(1)->setFunction(GeneratorControls::Control);
    QTableView* view = widget.tableView();

    {
        QMenu menu;
        // With nothing selected the menu stays empty and the result is false, which lets a caller
        // avoid popping up an empty menu.
        QVERIFY(!widget.fillContextMenu(&menu));
        QVERIFY(menu.actions().isEmpty());
    }
    // Sorted by name descending: the first row shown is Generator 2.
    view->selectRow(0);
    {
        QMenu menu;
        QVERIFY(widget.fillContextMenu(&menu));
        // The panel entry needs exactly one selected row whose generator has the Control function.
        // View row 0 is source row 1 here, so this also proves that the selection is mapped back
        // through the proxy.
        QCOMPARE(actionTexts(menu), (QStringList{QStringLiteral("Remove"), QStringLiteral("Control panel")}));
    }
    view->selectRow(1);
    {
        QMenu menu;
        QVERIFY(widget.fillContextMenu(&menu));
        QCOMPARE(actionTexts(menu), QStringList{QStringLiteral("Remove")});
    }
    // Both rows are selected now. One of them is a Control generator, but the panel entry still
    // has to go.
    view->selectAll();
    {
        QMenu menu;
        QVERIFY(widget.fillContextMenu(&menu));
        QCOMPARE(actionTexts(menu), QStringList{QStringLiteral("Remove")});
    }
    // "Remove" acts on the generator shown in the selected row.
    view->clearSelection();
    view->selectRow(0);
    widget.removeGenerator();
    // View row 0 stands for source row 1, Generator 2. Taking the view's row number for a source
    // row would have removed Generator 1 instead.
    QCOMPARE(m_data->count(), 1);
    QCOMPARE(m_data->generatorAt(0)->name(), QStringLiteral("Generator 1"));
}

void TestGeneratorTable::controlPanelWindow()
{
    GeneratorTableModel model(*m_data);
    model.addGenerator();
    model.addGenerator();
    GeneratorControls* generator = m_data->generatorAt(1);
    generator->setUniverseRange(3, 5);

    // Not a Control generator: nothing opens.
    model.showControlPanel({model.index(1, 0)});
    QVERIFY(!generator->panelWindow());
    generator->setFunction(GeneratorControls::Control);
    m_data->generatorAt(0)->setFunction(GeneratorControls::Control);
    // Several rows: nothing opens.
    model.showControlPanel({model.index(0, 0), model.index(1, 0)});
    QVERIFY(!generator->panelWindow());

    // Has to come before the call that logs. It swallows the expected message and also makes the
    // test fail if the message does not appear, so it doubles as a check that the opening was
    // reached.
    QTest::ignoreMessage(QtDebugMsg, "Open generator control panel");
    // Two cells of the same row count as one selected generator, unlike the two rows above.
    model.showControlPanel({model.index(1, 0), model.index(1, 3)});
    auto* window = qobject_cast<QDialog*>(generator->panelWindow());
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // Not modal, so the main window stays usable while the panel is open. Without a parent, no
    // other object deletes the panel, and its end has to come from the generator, as
    // panelGoesWithItsGenerator() checks.
    QVERIFY(!window->isModal());
    QVERIFY(!window->parent());
    QCOMPARE(window->windowTitle(), QStringLiteral("Generator 2 / 3 - 5"));

    // Closing only hides; the next opening shows the same panel.
    window->close();
    QVERIFY(!window->isVisible());
    generator->setName(QStringLiteral("renamed"));
    QTest::ignoreMessage(QtDebugMsg, "Open generator control panel");
    model.showControlPanel({model.index(1, 0)});
    QCOMPARE(generator->panelWindow(), window);
    QVERIFY(window->isVisible());
    // The title is composed when the panel is created, from the name and the universes 3 to 5 of
    // that moment. Showing the kept panel again does not renew it, so the new name does not
    // appear.
    QCOMPARE(window->windowTitle(), QStringLiteral("Generator 2 / 3 - 5"));
}

void TestGeneratorTable::panelGoesWithItsGenerator_data()
{
    QTest::addColumn<bool>("clearAll");
    QTest::newRow("remove") << false;
    QTest::newRow("new project") << true;
}

void TestGeneratorTable::panelGoesWithItsGenerator()
{
    QFETCH(bool, clearAll);

    GeneratorTableModel model(*m_data);
    model.addGenerator();
    GeneratorControls* generator = m_data->generatorAt(0);
    generator->setFunction(GeneratorControls::Control);
    // Enabled and at a high rate, so the generator is at work when it is removed.
    generator->setEnabled(true);
    m_data->setGeneratorRate(0, 40);
    QTest::ignoreMessage(QtDebugMsg, "Open generator control panel");
    model.showControlPanel({model.index(0, 0)});
    // A QPointer turns null when its object is deleted. No event loop runs between the removal and
    // the check, so the panel has to be deleted directly; deleteLater() would leave the pointer
    // set.
    QPointer<QObject> window = generator->panelWindow();
    QVERIFY(window);
    if (clearAll)
        m_data->clear();
    else
        model.removeGenerators({model.index(0, 0)});
    QVERIFY(!window);
    QCOMPARE(model.rowCount(), 0);
    // Let the worker release the generator; nothing may touch the panel afterwards.
    QTest::qWait(100);
}

// Each row gives a cell a first text and width and then a changed pair. The rows differ in which
// part changes, so a size remembered for the wrong text or width is found out.
void TestGeneratorTable::keptSizesAreTheStylesSizes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<QString>("changedText");
    QTest::addColumn<int>("changedWidth");

    QTest::newRow("short text") << "100" << 50 << false << "100" << 50;
    // The text stays and the width drops from 200 to 30, so a size looked up by text alone would
    // be wrong.
    QTest::newRow("same text, other width") << "Generator 12" << 200 << false << "Generator 12" << 30;
    QTest::newRow("text that wraps, then longer")
        << "Generator with a long name" << 40 << false << "Generator with a much longer name than that" << 40;
    // With no text, the size depends on the check box, which the delegate must not miss when it
    // keeps sizes.
    QTest::newRow("check box") << "" << 40 << true << "" << 40;
    QTest::newRow("empty, then text") << "" << 60 << false << "Art-Net" << 60;
}

// A kept size is the one the style gives for that cell, also when the text or the width changes.
void TestGeneratorTable::keptSizesAreTheStylesSizes()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, checkable);
    QFETCH(QString, changedText);
    QFETCH(int, changedWidth);

    QStandardItemModel model(1, 1);
    auto* item = new QStandardItem(text);
    item->setCheckable(checkable);
    // The model takes ownership of the item, so it is not deleted here.
    model.setItem(0, 0, item);
    QTableView view;
    view.setModel(&model);
    SizeCachingDelegate kept;
    QStyledItemDelegate plain;
    // Builds the option as a view would. With WrapText set the height depends on the width of the
    // rectangle, and passing the view as the widget makes both delegates ask the same style.
    const auto option = [&view](int cellWidth) {
        QStyleOptionViewItem result;
        result.initFrom(&view);
        result.widget = &view;
        result.font = view.font();
        result.rect = QRect(0, 0, cellWidth, 20);
        result.features |= QStyleOptionViewItem::WrapText;
        return result;
    };
    const QModelIndex cell = model.index(0, 0);
    QCOMPARE(kept.sizeHint(option(width), cell), plain.sizeHint(option(width), cell));
    QCOMPARE(kept.sizeHint(option(width), cell), plain.sizeHint(option(width), cell)); // now kept
    item->setText(changedText);
    QCOMPARE(kept.sizeHint(option(changedWidth), cell), plain.sizeHint(option(changedWidth), cell));
    item->setText(text);
    // Back to the first text and width, after another size was asked for in between. Whether the
    // first size is still kept or worked out anew, it has to be the same.
    QCOMPARE(kept.sizeHint(option(width), cell), plain.sizeHint(option(width), cell));
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestGeneratorTable)
#include "tst_generatortable.moc"
