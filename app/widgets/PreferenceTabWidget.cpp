/*
 * Holds the values of one settings group in a hash that stands between a page's widgets and
 * QSettings. Defaults fill only keys that are not held yet, while loading overwrites held values,
 * so a stored value wins whichever of the two runs first. Loading takes in the whole group, but
 * saving goes through the owned keys alone.
 */
#include "PreferenceTabWidget.h"

#include "PreferenceDefaults.h"

#include <QSettings>
#include <QSpinBox>

PreferenceTabWidget::PreferenceTabWidget(const QString& title, const QString& group, QWidget* parent)
    : QWidget(parent), m_title(title), m_group(group)
{
}

QVariant PreferenceTabWidget::value(const QString& key) const
{
    // A key that is not held gives an invalid QVariant, which converts to 0, false or an empty
    // string.
    return m_values.value(key);
}

void PreferenceTabWidget::setValue(const QString& key, const QVariant& value)
{
    m_values.insert(key, value);
}

void PreferenceTabWidget::setDefaultValue(const QString& key, const QVariant& value)
{
    // Recorded even when a loaded value is already held; otherwise saveSettings would skip the
    // key.
    if (!m_ownedKeys.contains(key))
        m_ownedKeys.append(key);
    if (!m_values.contains(key))
        m_values.insert(key, value);
}

void PreferenceTabWidget::loadSettings()
{
    QSettings settings;
    settings.beginGroup(m_group);
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys)
        m_values.insert(key, settings.value(key));
    settings.endGroup();
}

void PreferenceTabWidget::saveSettings()
{
    // Only the page's own keys go back: anything else in the group (such as
    // the last project file) belongs to other code and may have changed since
    // the page loaded it.
    QSettings settings;
    settings.beginGroup(m_group);
    for (const QString& key : qAsConst(m_ownedKeys)) {
        if (m_storeWins.contains(key) && settings.contains(key))
            continue;
        settings.setValue(key, m_values.value(key));
    }
    settings.endGroup();
}

void PreferenceTabWidget::restoreSettings()
{
    showSettings();
}

void PreferenceTabWidget::clearProjectSettings() {}

void PreferenceTabWidget::keepStoredValue(const QString& key)
{
    // Has an effect only for a key also registered through setDefaultValue, because saveSettings
    // walks m_ownedKeys.
    m_storeWins.insert(key);
}

void PreferenceTabWidget::setTableDefaults()
{
    const auto rows = PreferenceDefaults::groupRows(m_group);
    for (const PreferenceDefaults::Row* row : rows)
        setDefaultValue(row->key, row->value);
}

void PreferenceTabWidget::setTableRange(QSpinBox* spinBox, const QString& key) const
{
    const auto rows = PreferenceDefaults::groupRows(m_group);
    for (const PreferenceDefaults::Row* row : rows) {
        if (row->key == key && row->hasRange) {
            spinBox->setRange(row->minimum, row->maximum);
            return;
        }
    }
    // Reached for an unknown key or one without a range; with assertions off the spin box keeps
    // the range it had.
    Q_ASSERT_X(false, "setTableRange", "key without a range in the defaults table");
}
