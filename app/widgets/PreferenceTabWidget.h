#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class QSpinBox;

// One page of the preferences dialog: edits the keys of one settings group and
// holds the values of that group currently in force.
class PreferenceTabWidget : public QWidget
{
    Q_OBJECT
public:
    PreferenceTabWidget(const QString& title, const QString& group, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const QString& group() const { return m_group; }

    QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    // Adds the value only when the key is not held; also marks the key as one
    // this page owns and writes back.
    void setDefaultValue(const QString& key, const QVariant& value);
    // The keys this page owns and writes back, in the order it added them.
    const QStringList& ownedKeys() const { return m_ownedKeys; }

    // Reads every key of the group from the settings store into the held values.
    void loadSettings();
    // Writes the keys this page owns into the settings store.
    void saveSettings();

    // Whether the page holds project information that a new project clears.
    virtual bool holdsProjectSettings() const { return false; }
    // Why the fields cannot be taken as they are (empty when they can); the page
    // shows the cause itself.
    virtual QString invalidInput() const { return QString(); }

public slots:
    virtual void showSettings() = 0;
    virtual void setDefaults() = 0;
    virtual void takeSettings() = 0;
    // Drops edits not taken yet: the page shows its held values again.
    virtual void restoreSettings();
    virtual void clearProjectSettings();

protected:
    // Marks an owned key without a widget: other code updates it in the store
    // while the program runs, so a held copy from an earlier load must never
    // overwrite it. It is written only while the store lacks it.
    void keepStoredValue(const QString& key);
    // Adds the default of every key of the page's group from the defaults table.
    void setTableDefaults();
    // Gives a spin box the range of its key in the defaults table.
    void setTableRange(QSpinBox* spinBox, const QString& key) const;

private:
    QString m_title;
    QString m_group;
    QHash<QString, QVariant> m_values;
    QStringList m_ownedKeys;
    QSet<QString> m_storeWins;
};
