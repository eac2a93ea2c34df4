#pragma once

#include <QFont>
#include <QHash>
#include <QSize>
#include <QStyledItemDelegate>

class QStyle;

// An item delegate that remembers the sizes the style measured: a view that sizes thousands of
// rows to their contents asks for every cell, each measurement lays the text out, and most cells
// of a column show one of a few texts. A size is kept under everything the style measures by
// (text, font, cell size, features, check state, icon, alignment, the style itself), so it is
// the size the style gives.
class SizeCachingDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    struct Key
    {
        QString text;
        QFont font;
        QSize cell;
        QSize decoration;
        qint64 icon = 0;
        const QStyle* style = nullptr;
        int features = 0;
        int checkState = 0;
        int decorationPosition = 0;
        int alignment = 0;
        int elideMode = 0;
        bool operator==(const Key& other) const;
    };

private:
    mutable QHash<Key, QSize> m_sizes;
};

uint qHash(const SizeCachingDelegate::Key& key, uint seed = 0);
