#pragma once

#include "SizeCachingDelegate.h"

#include <QHash>
#include <QPair>
#include <QString>

// Combo-box editor of the generator table's Protocol column, one entry per
// protocol of the application's protocol table.
class GeneratorProtocolDelegate : public SizeCachingDelegate
{
    Q_OBJECT
public:
    explicit GeneratorProtocolDelegate(const QHash<int, QString>& names, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    const QHash<int, QString>& m_names;
};
