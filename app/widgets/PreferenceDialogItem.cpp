/*
 * Runs the pages of one dialog entry through load, show, take and save in the order each operation
 * needs. takeSettings brings the fields into the values a page holds, and saveSettings stores what
 * is held, so saving alone leaves out edits still in the fields. The entry owns its pages and its
 * table cell. firstPage and nextPage share one cursor, so two walks over the same entry cannot be
 * nested.
 */
#include "PreferenceDialogItem.h"

#include "PreferenceTabWidget.h"

PreferenceDialogItem::PreferenceDialogItem(const QString& name) : m_name(name) {}

PreferenceDialogItem::~PreferenceDialogItem()
{
    qDeleteAll(m_pages);
    m_pages.clear();
}

void PreferenceDialogItem::setText(const QString& text)
{
    m_tableItem.setText(text);
}

void PreferenceDialogItem::setIcon(const QIcon& icon)
{
    m_tableItem.setIcon(icon);
}

void PreferenceDialogItem::addPage(PreferenceTabWidget* page)
{
    page->loadSettings();
    page->setDefaults();
    page->showSettings();
    m_pages.append(page);
}

PreferenceTabWidget* PreferenceDialogItem::firstPage()
{
    m_cursor = 0;
    return m_pages.isEmpty() ? nullptr : m_pages.first();
}

PreferenceTabWidget* PreferenceDialogItem::nextPage()
{
    // With two pages the cursor goes from 0 to 1, then 1 + 1 < 2 fails and the walk ends; further
    // calls keep returning null.
    if (m_cursor + 1 < m_pages.size())
        return m_pages.at(++m_cursor);
    return nullptr;
}

QVariant PreferenceDialogItem::getPref(const QString& group, const QString& key) const
{
    // The first page of the group answers with its held value; an unknown group gives an invalid
    // QVariant.
    for (const PreferenceTabWidget* page : m_pages) {
        if (page->group() == group)
            return page->value(key);
    }
    return QVariant();
}

void PreferenceDialogItem::loadAndShowPages()
{
    for (PreferenceTabWidget* page : qAsConst(m_pages)) {
        page->loadSettings();
        page->showSettings();
    }
}

void PreferenceDialogItem::takeAndSavePages()
{
    for (PreferenceTabWidget* page : qAsConst(m_pages)) {
        page->takeSettings();
        page->saveSettings();
    }
}

void PreferenceDialogItem::loadAndRestorePages()
{
    for (PreferenceTabWidget* page : qAsConst(m_pages)) {
        page->loadSettings();
        page->restoreSettings();
    }
}

void PreferenceDialogItem::savePages()
{
    for (PreferenceTabWidget* page : qAsConst(m_pages))
        page->saveSettings();
}

void PreferenceDialogItem::clearProjectPages()
{
    for (PreferenceTabWidget* page : qAsConst(m_pages)) {
        if (page->holdsProjectSettings()) {
            page->clearProjectSettings();
            page->takeSettings();
            page->saveSettings();
        } else {
            // No load comes first, unlike in loadAndRestorePages: the page goes back to the values
            // it already holds.
            page->restoreSettings();
        }
    }
}
