#pragma once

#include <QStyledItemDelegate>

class QTreeView;

// Draws a tree column's texts wrapped at word boundaries and makes each row as tall as its
// wrapped text needs, so long texts in a narrow column are shown whole instead of cut off.
class WrappedTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit WrappedTextDelegate(QTreeView* view);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The height the text of index needs at the column's present width.
    int wrappedTextHeight(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The height of text wrapped at word boundaries into lines of the given width.
    static int wrappedLinesHeight(const QString& text, const QFont& font, int width);

private:
    QTreeView* m_view;
};
