#include "RdmTypedEntryDelegate.h"

#include <QLineEdit>

RdmTypedEntryDelegate::RdmTypedEntryDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void RdmTypedEntryDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Modified only by the operator's typing: the editor's first text is set without it.
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && line->isModified())
        return;
    QStyledItemDelegate::setEditorData(editor, index);
}
