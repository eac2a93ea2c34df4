/*
 * Presents GeneratorData's generators as table rows and turns cell edits into calls on them. Reads
 * and writes look the generator up by row each time, and each change is announced so that views
 * and the proxy refresh. Edits of the universe range pass through one helper that updates both
 * ends together. Added and cleared generators are reported by GeneratorData's signals, while
 * removal is announced here around the deletion itself. Control panels are opened from here too,
 * and each window is remembered by its generator.
 */
#include "GeneratorTableModel.h"

#include "GeneratorControlPanel.h"
#include "GeneratorControls.h"
#include "GeneratorData.h"

#include <QDebug>
#include <QDialog>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr quint32 SacnFirstUniverse = 1;
constexpr quint32 SacnLastUniverse = 63999;

// Reduces indexes to distinct rows in ascending order: cells (4,0), (2,1) and (4,3) give 2, 4.
// Invalid indexes are dropped.
QList<int> rowsOf(const QModelIndexList& indexes)
{
    QSet<int> rows;
    for (const QModelIndex& index : indexes) {
        if (index.isValid())
            rows.insert(index.row());
    }
    QList<int> sorted = rows.values();
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}
} // namespace

GeneratorTableModel::GeneratorTableModel(GeneratorData& data, const DmxSlotLabels* slotLabels,
                                         QObject* parent)
    : QAbstractTableModel(parent), m_data(data), m_slotLabels(slotLabels)
{
    // Titles are looked up by column number, so their order has to match the Column enum.
    m_titles << tr("State") << tr("Name") << tr("Protocol") << tr("Priority") << tr("Start") << tr("Stop")
             << tr("Function") << tr("FPS") << tr("Sync");
    // Additions reach the views through this signal, whoever causes them. Deletions have no such
    // connection and should go through removeGenerators().
    connect(&m_data, &GeneratorData::generatorAdded, this, &GeneratorTableModel::generatorAdded);
    connect(&m_data, &GeneratorData::generatorDataCleared, this, &GeneratorTableModel::generatorDataCleared);
}

int GeneratorTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_data.count();
}

int GeneratorTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

GeneratorControls* GeneratorTableModel::generatorOf(const QModelIndex& index) const
{
    return index.isValid() ? m_data.generatorAt(index.row()) : nullptr;
}

// The edit role returns the raw protocol and function numbers that the combo delegates load, the
// display role their names; a number without a name shows as empty text. State and Sync have no
// text, only a check box. Universes and priority stay numeric, so the proxy sorts 9 before 10.
QVariant GeneratorTableModel::data(const QModelIndex& index, int role) const
{
    GeneratorControls* generator = generatorOf(index);
    if (!generator)
        return QVariant();
    const int column = index.column();

    if (role == Qt::TextAlignmentRole) {
        if (column == NameColumn || column == FunctionColumn || column >= ColumnCount)
            return QVariant();
        return int(Qt::AlignCenter);
    }
    if (role == Qt::CheckStateRole) {
        if (column == StateColumn)
            return generator->isEnabled() ? Qt::Checked : Qt::Unchecked;
        if (column == SyncColumn)
            return generator->isSync() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();

    const bool display = role == Qt::DisplayRole;
    switch (column) {
    case NameColumn:
        return generator->name();
    case ProtocolColumn:
        if (display)
            return m_data.protocols().names().value(generator->protocol());
        return generator->protocol();
    case PriorityColumn:
        return uint(generator->priority());
    case StartColumn:
        return generator->firstUniverse();
    case StopColumn:
        return generator->lastUniverse();
    case FunctionColumn:
        if (display)
            return m_data.functionNames().value(generator->function());
        return generator->function();
    case FpsColumn:
        return generator->fps();
    default:
        return QVariant();
    }
}

void GeneratorTableModel::announce(int row, int column)
{
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell);
}

// Announces only the ends that changed, judged by reading the generator back after the update. The
// row must exist, as the generator is used without a test.
void GeneratorTableModel::setRange(int row, quint32 first, quint32 last)
{
    GeneratorControls* generator = m_data.generatorAt(row);
    const quint32 oldFirst = generator->firstUniverse();
    const quint32 oldLast = generator->lastUniverse();
    // Both ends at once: a frame never goes to a half-updated range.
    generator->setUniverseRange(first, last);
    if (generator->firstUniverse() != oldFirst)
        announce(row, StartColumn);
    if (generator->lastUniverse() != oldLast)
        announce(row, StopColumn);
}

// Returns true for any check-state or edit request on an existing generator, even when nothing
// changed or the column ignores it.
bool GeneratorTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    GeneratorControls* generator = generatorOf(index);
    if (!generator)
        return false;
    const int row = index.row();
    const int column = index.column();

    if (role == Qt::CheckStateRole) {
        // Only Qt::Checked counts as on; a partially checked value switches off.
        const bool checked = value.toInt() == Qt::Checked;
        if (column == StateColumn && generator->isEnabled() != checked) {
            generator->setEnabled(checked);
            announce(row, column);
        } else if (column == SyncColumn && generator->isSync() != checked) {
            generator->setSync(checked);
            announce(row, column);
        }
        return true;
    }
    if (role != Qt::EditRole)
        return false;

    switch (column) {
    case NameColumn:
        generator->setName(value.toString());
        announce(row, column);
        break;
    case ProtocolColumn:
        generator->setProtocol(value.toInt());
        announce(row, column);
        // The priority cell's flags follow the protocol.
        announce(row, PriorityColumn);
        // Has to follow setProtocol(), because the limits are chosen by the generator's new
        // protocol.
        limitRange(row);
        break;
    case PriorityColumn:
        generator->setPriority(quint8(value.toUInt() & 0xFF));
        announce(row, column);
        break;
    case StartColumn: {
        // Keep first <= last by moving the last universe along.
        const quint32 first = qMin(value.toUInt(), GeneratorControls::MaxUniverse);
        // With the range 5 to 8, a start of 10 gives 10 to 10, while a start of 6 gives 6 to 8.
        setRange(row, first, qMax(first, generator->lastUniverse()));
        break;
    }
    case StopColumn: {
        const quint32 last = qMin(value.toUInt(), GeneratorControls::MaxUniverse);
        // The mirror case pulls the first universe down: with 5 to 8, a stop of 3 gives 3 to 3.
        setRange(row, qMin(last, generator->firstUniverse()), last);
        break;
    }
    case FunctionColumn:
        generator->setFunction(value.toInt());
        announce(row, column);
        break;
    case FpsColumn:
        // Set through GeneratorData by row, unlike the other columns, which call the generator
        // directly.
        m_data.setGeneratorRate(row, value.toInt());
        announce(row, column);
        break;
    default:
        break;
    }
    return true;
}

// Fits the current range to the protocol just chosen, keeping first <= last. Protocols other than
// Art-Net and sACN leave it as it is.
void GeneratorTableModel::limitRange(int row)
{
    GeneratorControls* generator = m_data.generatorAt(row);
    quint32 first = generator->firstUniverse();
    quint32 last = generator->lastUniverse();
    switch (generator->protocol()) {
    case GeneratorControls::ArtNet:
        first = qMin(first, GeneratorControls::MaxUniverse);
        last = qMin(last, GeneratorControls::MaxUniverse);
        last = qMax(last, first);
        break;
    case GeneratorControls::SAcn:
        // Universe 0 is outside the sACN limits, so 0 to 0 becomes 1 to 1 and 0 to 5 becomes 1 to
        // 5. As first is at most 63999, capping last cannot push it below first.
        first = qBound(SacnFirstUniverse, first, SacnLastUniverse);
        last = qMin(qMax(last, first), SacnLastUniverse);
        break;
    default:
        return;
    }
    setRange(row, first, last);
}

Qt::ItemFlags GeneratorTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    switch (index.column()) {
    case StateColumn:
    case SyncColumn:
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    // Without sACN the cell is neither enabled nor editable, so the view greys it and opens no
    // editor. The answer depends on the protocol cell, which is why a protocol edit announces this
    // cell too.
    case PriorityColumn: {
        GeneratorControls* generator = generatorOf(index);
        if (generator && generator->protocol() == GeneratorControls::SAcn)
            return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
        return Qt::ItemIsSelectable;
    }
    case NameColumn:
    case ProtocolColumn:
    case StartColumn:
    case StopColumn:
    case FunctionColumn:
    case FpsColumn:
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    default:
        return Qt::ItemIsEnabled;
    }
}

QVariant GeneratorTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_titles.value(section);
    return QVariant();
}

bool GeneratorTableModel::isControlGenerator(const QModelIndex& index) const
{
    GeneratorControls* generator = generatorOf(index);
    return generator && generator->function() == GeneratorControls::Control;
}

void GeneratorTableModel::showControlPanel(const QModelIndexList& indexes, QWidget* owner)
{
    const QList<int> rows = rowsOf(indexes);
    // Several cells of the same row count as one; an empty or multi-row selection opens nothing.
    if (rows.size() != 1)
        return;
    GeneratorControls* generator = m_data.generatorAt(rows.first());
    if (!generator || generator->function() != GeneratorControls::Control)
        return;

    // The cast yields null when the generator has no window yet, and one is then built; otherwise
    // the existing window is shown again with its panel as it was left.
    auto* window = qobject_cast<QDialog*>(generator->panelWindow());
    if (!window) {
        // Kept hidden between openings; GeneratorData deletes it before the generator goes.
        window = new QDialog(owner, Qt::Tool);
        window->setModal(false);
        window->setObjectName(QStringLiteral("GeneratorControlPanelWindow"));
        auto* layout = new QVBoxLayout(window);
        layout->setSpacing(3);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new GeneratorControlPanel(generator, m_slotLabels, window));
        window->setWindowTitle(QStringLiteral("%1 / %2 - %3")
                                   .arg(generator->name())
                                   .arg(generator->firstUniverse())
                                   .arg(generator->lastUniverse()));
        // Remembered on the generator, so the next opening finds this window instead of building a
        // second one.
        generator->setPanelWindow(window);
    }
    window->show();
    window->raise();
    window->activateWindow();
    qDebug() << "Open generator control panel";
}

void GeneratorTableModel::removeGenerators(const QModelIndexList& indexes)
{
    const QList<int> rows = rowsOf(indexes);
    // Goes from the highest row down, so a deletion does not shift the rows still to come:
    // removing 2 before 5 would turn 5 into 4.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const int row = *it;
        if (row >= m_data.count())
            continue;
        // Qt requires the removal to be announced before the data changes and closed afterwards,
        // so the deletion sits between the two calls.
        beginRemoveRows(QModelIndex(), row, row);
        m_data.deleteGenerator(row);
        endRemoveRows();
    }
}

void GeneratorTableModel::addGenerator()
{
    GeneratorControls* generator = m_data.createGenerator();
    // The count already includes the new generator: with three present, the next is "Generator 4".
    // The name bypasses setData(), so the cell is announced by hand.
    generator->setName(tr("Generator %1").arg(m_data.count()));
    announce(m_data.count() - 1, NameColumn);
}

void GeneratorTableModel::generatorAdded(int index)
{
    beginInsertRows(QModelIndex(), index, index);
    endInsertRows();
}

// A reset makes the views discard their indexes, selection and open editors and read the table
// anew.
void GeneratorTableModel::generatorDataCleared()
{
    beginResetModel();
    endResetModel();
}
