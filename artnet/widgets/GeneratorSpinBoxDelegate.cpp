/*
 * Edits four numeric columns with one kind of spin box. The limits are not set at creation but
 * when the view loads the value, since they depend on the column and on the protocol in the same
 * row.
 */
#include "GeneratorSpinBoxDelegate.h"

#include "GeneratorControls.h"
#include "GeneratorData.h"
#include "GeneratorTableModel.h"

#include <QSpinBox>

namespace {
constexpr int MaxPriority = 200;
} // namespace

// m_ranges is a reference, so the hash passed in must outlive the delegate.
GeneratorSpinBoxDelegate::GeneratorSpinBoxDelegate(const QHash<int, QPair<int, int>>& ranges, QObject* parent)
    : SizeCachingDelegate(parent), m_ranges(ranges)
{
}

QWidget* GeneratorSpinBoxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                const QModelIndex&) const
{
    auto* editor = new QSpinBox(parent);
    editor->setFrame(false);
    return editor;
}

void GeneratorSpinBoxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* spinBox = static_cast<QSpinBox*>(editor);
    int value = index.data(Qt::EditRole).toInt();
    const int protocol =
        index.sibling(index.row(), GeneratorTableModel::ProtocolColumn).data(Qt::EditRole).toInt();
    int minimum = 0;
    int maximum = 0;
    switch (index.column()) {
    case GeneratorTableModel::StartColumn:
    case GeneratorTableModel::StopColumn:
        if (protocol == GeneratorControls::ArtNet || protocol == GeneratorControls::SAcn) {
            // A protocol without an entry gets the range 0 to 0, which pins the editor to 0.
            const QPair<int, int> range = m_ranges.value(protocol, qMakePair(0, 0));
            minimum = range.first;
            maximum = range.second;
        } else {
            maximum = 2;
        }
        break;
    case GeneratorTableModel::PriorityColumn:
        // Only sACN carries a priority.
        if (protocol == GeneratorControls::SAcn) {
            maximum = MaxPriority;
        } else {
            // The range stays 0 to 0 as well, so the disabled box shows 0 whatever the generator
            // holds.
            value = 0;
            spinBox->setEnabled(false);
        }
        break;
    case GeneratorTableModel::FpsColumn:
        minimum = 1;
        maximum = GeneratorData::MaxRate;
        break;
    default:
        break;
    }
    // Limits go before the value: a new QSpinBox spans 0 to 99, so universe 500 set first would be
    // cut to 99.
    spinBox->setMinimum(minimum);
    spinBox->setMaximum(maximum);
    spinBox->setValue(value);
}

void GeneratorSpinBoxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                            const QModelIndex& index) const
{
    auto* spinBox = static_cast<QSpinBox*>(editor);
    // Takes in text still being typed, so that value() does not return the number from before it.
    spinBox->interpretText();
    model->setData(index, spinBox->value(), Qt::EditRole);
}

void GeneratorSpinBoxDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                    const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
