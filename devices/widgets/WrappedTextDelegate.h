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

    // A text without blanks (a MAC address) stays on one line, elided where it does not fit: a
    // line break inside it would read as two values.
    static bool wraps(const QString& text);

    // The height the text of index needs at the column's present width.
    int wrappedTextHeight(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The height of text wrapped at word boundaries into lines of the given width.
    static int wrappedLinesHeight(const QString& text, const QFont& font, int width);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QTreeView* m_view;
};
