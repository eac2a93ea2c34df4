/*
 * Edits a protocol number through a combo box that shows names. The number travels as item data,
 * because protocol numbers need not match the positions in the list.
 */
#include "GeneratorProtocolDelegate.h"

#include <QComboBox>

#include <algorithm>

// m_names is a reference, so the hash passed in must outlive the delegate.
GeneratorProtocolDelegate::GeneratorProtocolDelegate(const QHash<int, QString>& names, QObject* parent)
    : SizeCachingDelegate(parent), m_names(names)
{
}

QWidget* GeneratorProtocolDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                 const QModelIndex&) const
{
    auto* editor = new QComboBox(parent);
    const QHash<int, QString>& names = m_names;
    // QHash gives its keys in no fixed order; sorting them keeps the entries in the same order
    // each time.
    QList<int> protocols = names.keys();
    std::sort(protocols.begin(), protocols.end());
    for (int protocol : qAsConst(protocols))
        editor->addItem(names.value(protocol), protocol);
    return editor;
}

void GeneratorProtocolDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* comboBox = static_cast<QComboBox*>(editor);
    const int position = comboBox->findData(index.data(Qt::EditRole).toInt());
    if (position >= 0)
        comboBox->setCurrentIndex(position);
}

void GeneratorProtocolDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                             const QModelIndex& index) const
{
    auto* comboBox = static_cast<QComboBox*>(editor);
    // An empty protocol table leaves the index at -1, and then nothing is written.
    if (comboBox->currentIndex() >= 0)
        model->setData(index, comboBox->currentData(), Qt::EditRole);
}

void GeneratorProtocolDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                     const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
