#pragma once

#include "SizeCachingDelegate.h"

// Combo-box editor of the generator table's Protocol column, one entry per
// protocol of the application's protocol table.
class GeneratorProtocolDelegate : public SizeCachingDelegate
{
    Q_OBJECT
public:
    using SizeCachingDelegate::SizeCachingDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};
