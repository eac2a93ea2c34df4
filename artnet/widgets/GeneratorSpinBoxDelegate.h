#pragma once

#include "SizeCachingDelegate.h"

// Spin-box editor of the generator table's Priority, Start, Stop and FPS
// columns, bounded by the row's protocol.
class GeneratorSpinBoxDelegate : public SizeCachingDelegate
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
