/*
 * Makes the rows of a tree view tall enough for word-wrapped text. The width left for the text is
 * worked out from the column, less indentation, margins and icon; the text is laid out at that
 * width and its height raises the base class's size hint. Since heights follow from widths, a
 * column resize triggers a new layout through a timer.
 */
#include "WrappedTextDelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>
#include <QtMath>

WrappedTextDelegate::WrappedTextDelegate(QTreeView* view) : QStyledItemDelegate(view), m_view(view)
{
    view->setWordWrap(true);
    view->setUniformRowHeights(false);
    // Row heights depend on the column width: lay the rows out again once a resize settles.
    auto* relayout = new QTimer(this);
    relayout->setSingleShot(true);
    // Zero delay with a single shot: further resize signals restart the timer, so a burst of them
    // leads to one layout.
    relayout->setInterval(0);
    connect(relayout, &QTimer::timeout, view, &QTreeView::doItemsLayout);
    connect(view->header(), &QHeaderView::sectionResized, relayout, qOverload<>(&QTimer::start));
}

bool WrappedTextDelegate::wraps(const QString& text)
{
    return text.contains(QLatin1Char(' '));
}

void WrappedTextDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Without a blank the text stays on one line, matching the single line height that
    // wrappedTextHeight reports for it.
    if (!wraps(option->text))
        option->features &= ~QStyleOptionViewItem::WrapText;
}

int WrappedTextDelegate::wrappedTextHeight(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (opt.text.isEmpty())
        return 0;
    if (!wraps(opt.text))
        return opt.fontMetrics.height();
    int width = m_view->columnWidth(index.column());
    // Columns can be moved, so the visual position counts, not the logical index. The depth starts
    // at 1 for the item's own branch area: a child of a top-level item with an indentation of 20
    // loses 2 * 20 = 40 pixels.
    if (m_view->header()->visualIndex(index.column()) == 0) {
        // The first visual column also holds the branch indentation.
        int depth = 1;
        for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
            ++depth;
        width -= m_view->indentation() * depth;
    }
    const QWidget* widget = opt.widget ? opt.widget : m_view;
    const int margin = widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    width -= 2 * margin;
    // An icon takes its own width plus a margin on both of its sides.
    if (opt.features & QStyleOptionViewItem::HasDecoration)
        width -= opt.decorationSize.width() + 2 * margin;
    return wrappedLinesHeight(opt.text, opt.font, width);
}

int WrappedTextDelegate::wrappedLinesHeight(const QString& text, const QFont& font, int width)
{
    // With no room left there is nothing to lay out; 0 lets the base height stand in sizeHint.
    if (width <= 0 || text.isEmpty())
        return 0;
    // Laid out line by line as the style lays out the text it paints; a text taller than its
    // cell would be cut after the last whole line.
    QTextLayout layout(text, font);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(textOption);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    // Rounded up, since a fraction lost would cut the last line: three lines of 14.4 make 43.2 and
    // need 44 pixels.
    return qCeil(height);
}

QSize WrappedTextDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int textHeight = wrappedTextHeight(option, index);
    const QWidget* widget = option.widget ? option.widget : m_view;
    const int margin = widget->style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, widget);
    // The row only ever grows: a base height of 24 stays for a text of 16 with margins of 2, while
    // a text of 44 gives 48.
    size.setHeight(qMax(size.height(), textHeight + 2 * margin));
    return size;
}
