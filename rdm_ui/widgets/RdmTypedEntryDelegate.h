#pragma once

#include <QStyledItemDelegate>

// The RDM item views' delegate: an open text editor keeps what the operator typed when the row's
// values are shown anew (a view sets every open editor of a changed range from the model).
class RdmTypedEntryDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit RdmTypedEntryDelegate(QObject* parent = nullptr);

    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
};
