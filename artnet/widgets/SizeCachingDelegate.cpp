/*
 * Answers size hints from a hash of earlier measurements. sizeHint() fills a Key from the
 * initialised style option and looks it up; only on a miss does QStyledItemDelegate measure the
 * cell, and its result is stored.
 */
#include "SizeCachingDelegate.h"

#include <QStyle>
#include <QWidget>

namespace {
// More distinct cells than this: start again rather than grow without end.
constexpr int MaxKeptSizes = 100000;
} // namespace

bool SizeCachingDelegate::Key::operator==(const Key& other) const
{
    return text == other.text && font == other.font && cell == other.cell && decoration == other.decoration &&
           icon == other.icon && style == other.style && features == other.features &&
           checkState == other.checkState && decorationPosition == other.decorationPosition &&
           alignment == other.alignment && elideMode == other.elideMode;
}

// Leaves out some compared fields, such as alignment and elide mode: keys differing only there
// collide, and operator== tells them apart. A field hashed here must also be compared there, or
// equal keys could hash differently.
uint qHash(const SizeCachingDelegate::Key& key, uint seed)
{
    seed = qHash(key.text, seed);
    seed = qHash(key.font, seed);
    seed = qHash(qMakePair(key.cell.width(), key.cell.height()), seed);
    seed = qHash(key.icon, seed);
    return qHash(qMakePair(key.features, key.checkState), seed);
}

QSize SizeCachingDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A size given by the model bypasses the cache, so a changed one counts at once.
    const QVariant given = index.data(Qt::SizeHintRole);
    if (given.isValid())
        return given.toSize();
    QStyleOptionViewItem measured = option;
    initStyleOption(&measured, index);
    Key key;
    key.text = measured.text;
    key.font = measured.font;
    key.cell = measured.rect.size();
    key.decoration = measured.decorationSize;
    key.icon = measured.icon.isNull() ? 0 : measured.icon.cacheKey();
    key.style = measured.widget ? measured.widget->style() : nullptr;
    key.features = int(measured.features);
    key.checkState = int(measured.checkState);
    key.decorationPosition = int(measured.decorationPosition);
    key.alignment = int(measured.displayAlignment);
    key.elideMode = int(measured.textElideMode);
    const auto it = m_sizes.constFind(key);
    if (it != m_sizes.constEnd())
        return *it;
    // Gets the untouched option, because the base class runs initStyleOption() on its own copy.
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (m_sizes.size() >= MaxKeptSizes)
        m_sizes.clear();
    m_sizes.insert(key, size);
    return size;
}
