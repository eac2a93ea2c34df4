/*
 * Offers function names in a combo box while the model keeps storing plain numbers.
 */
#pragma once

#include "SizeCachingDelegate.h"
#include <QStringList>

// Combo-box editor of the generator table's Function column; an entry's
// position is its function number.
class GeneratorFunctionDelegate : public SizeCachingDelegate
{
    Q_OBJECT
public:
    explicit GeneratorFunctionDelegate(const QStringList& functionNames, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    // A copy, so the list passed in need not outlive the delegate. Its order carries meaning:
    // moving a name changes the number stored when that name is picked.
    QStringList m_functionNames;
};
