#pragma once

#include "SizeCachingDelegate.h"

#include <QHash>
#include <QPair>
#include <QString>

// Spin-box editor of the generator table's Priority, Start, Stop and FPS
// columns, bounded by the row's protocol.
class GeneratorSpinBoxDelegate : public SizeCachingDelegate
{
    Q_OBJECT
public:
    explicit GeneratorSpinBoxDelegate(const QHash<int, QPair<int, int>>& ranges, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    const QHash<int, QPair<int, int>>& m_ranges;
};
