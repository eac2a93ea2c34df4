/*
 * Edits a function number through a combo box filled in the order of the names, so the position is
 * the number itself and needs no item data. The view creates the editor, loads it from the model's
 * edit role and writes the position back on commit.
 */
#include "GeneratorFunctionDelegate.h"

#include <QComboBox>

GeneratorFunctionDelegate::GeneratorFunctionDelegate(const QStringList& functionNames, QObject* parent)
    : SizeCachingDelegate(parent), m_functionNames(functionNames)
{
}

QWidget* GeneratorFunctionDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                 const QModelIndex&) const
{
    auto* editor = new QComboBox(parent);
    editor->addItems(m_functionNames);
    return editor;
}

void GeneratorFunctionDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* comboBox = static_cast<QComboBox*>(editor);
    const int function = index.data(Qt::EditRole).toInt();
    // A function number the list does not have selects nothing, and storing nothing keeps it.
    comboBox->setCurrentIndex(function >= 0 && function < comboBox->count() ? function : -1);
}

// With no entry selected the index is -1 and the model is left untouched, so opening and closing
// the editor cannot overwrite an unlisted number.
void GeneratorFunctionDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                             const QModelIndex& index) const
{
    auto* comboBox = static_cast<QComboBox*>(editor);
    if (comboBox->currentIndex() >= 0)
        model->setData(index, comboBox->currentIndex(), Qt::EditRole);
}

void GeneratorFunctionDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                     const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
