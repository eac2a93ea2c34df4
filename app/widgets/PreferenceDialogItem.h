#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QTableWidgetItem>
#include <QVariant>

class PreferenceTabWidget;

// One entry of the preferences dialog: its row in the entry list and its pages.
class PreferenceDialogItem : public QObject
{
    Q_OBJECT
public:
    explicit PreferenceDialogItem(const QString& name);
    ~PreferenceDialogItem() override;

    const QString& name() const { return m_name; }
    QTableWidgetItem* tableItem() { return &m_tableItem; }
    void setText(const QString& text);
    void setIcon(const QIcon& icon);

    // Loads the page, completes it with its defaults, shows it and takes it over.
    void addPage(PreferenceTabWidget* page);
    PreferenceTabWidget* firstPage();
    PreferenceTabWidget* nextPage();
    const QList<PreferenceTabWidget*>& pages() const { return m_pages; }

    QVariant getPref(const QString& group, const QString& key) const;

    void loadAndShowPages();
    void takeAndSavePages();
    void loadAndRestorePages();
    void savePages();
    // A new project: pages with project information are cleared and stored,
    // every other page drops its unapplied edits.
    void clearProjectPages();

private:
    QTableWidgetItem m_tableItem;
    QList<PreferenceTabWidget*> m_pages;
    int m_cursor = 0;
    QString m_name;
};
