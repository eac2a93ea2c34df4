/*
 * Supplies colours, a style sheet and style names as plain values; nothing is applied to the
 * application here. The night look comes in parts that a caller combines: the palette colours
 * ordinary widgets, while the style sheet covers tooltips and check indicators. No state is kept,
 * so the functions can be called in any order.
 */
#include "DisplayStyle.h"

#include <QColor>

namespace DisplayStyle {

QPalette nightPalette()
{
    const QColor window(52, 54, 64);
    const QColor base(42, 43, 49);
    const QColor text(204, 209, 205);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, Qt::white);
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Link, text);
    palette.setColor(QPalette::Highlight, QColor(74, 92, 134));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // The calls above name no colour group and so write all three, Disabled included. These must
    // stay after them or the grey would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::gray);
    palette.setColor(QPalette::Disabled, QPalette::Text, Qt::gray);
    palette.setColor(QPalette::Disabled, QPalette::BrightText, Qt::gray);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::gray);
    // darker(150) divides the brightness by 1.5, so (52, 54, 64) becomes about (35, 36, 43).
    palette.setColor(QPalette::Disabled, QPalette::Button, window.darker(150));
    return palette;
}

QString nightStyleSheet()
{
    // A checked but disabled box matches two of these rules; the one with :disabled is more
    // specific and wins.
    return QStringLiteral(
        "QToolTip {color: #ffffff; background-color: #507251;border: 1px solid white;}"
        "QCheckBox::indicator:checked, QTreeView::indicator:checked, QTableView::indicator:checked "
        "{image: url(:/icons/checkbox_checked);}"
        "QCheckBox::indicator:unchecked, QTreeView::indicator:unchecked, QTableView::indicator:unchecked "
        "{image: url(:/icons/checkbox_unchecked);}"
        "QCheckBox::indicator:checked:disabled, QTreeView::indicator:checked:disabled, "
        "QTableView::indicator:checked:disabled {image: url(:/icons/checkbox_checked_disabled);}"
        "QCheckBox::indicator:unchecked:disabled, QTreeView::indicator:unchecked:disabled, "
        "QTableView::indicator:unchecked:disabled {image: url(:/icons/checkbox_unchecked_disabled);}");
}

QString nightStyleName()
{
    // Fusion is drawn by Qt itself and follows the palette, which native styles may partly ignore.
    return QStringLiteral("Fusion");
}

QString preferredDayStyleName()
{
    // Qt has this style only on Windows; QStyleFactory::create() returns null for an unknown name,
    // so a caller needs a fallback.
    return QStringLiteral("windowsvista");
}

} // namespace DisplayStyle
