#include "PreferenceDialog.h"

#include "PreferenceDialogItem.h"
#include "PreferenceItemDmxView.h"
#include "PreferenceItemEnv.h"
#include "PreferenceItemGeneral.h"
#include "PreferenceItemMail.h"
#include "PreferenceItemRdm.h"
#include "PreferenceTabWidget.h"
#include "Preferences.h"

#include <QAbstractButton>
#include <QIcon>

PreferenceDialog::PreferenceDialog(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setWindowTitle(tr("Preferences"));
    setWindowIcon(QIcon(QStringLiteral(":/action_icon/settings_icon")));
    setSizeGripEnabled(true);
    connect(buttonBox, &QDialogButtonBox::clicked, this, &PreferenceDialog::buttonClicked);
    connect(itemTable, &QTableWidget::itemSelectionChanged, this, &PreferenceDialog::itemSelectionChanged);
}

PreferenceDialog::~PreferenceDialog()
{
    // The entries own the pages and their table cells: they go while the
    // table and the tab widget still exist.
    qDeleteAll(m_items);
    m_items.clear();
}

PreferenceDialog* PreferenceDialog::createWithEntries()
{
    auto* dialog = new PreferenceDialog;
    dialog->addItem(new PreferenceItemEnv);
    dialog->addItem(new PreferenceItemDmxView);
    dialog->addItem(new PreferenceItemRdm);
    dialog->addItem(new PreferenceItemMail);
    dialog->addItem(new PreferenceItemGeneral);
    return dialog;
}

void PreferenceDialog::install()
{
    Preferences::setPagesFactory([]() -> PreferencePages* { return createWithEntries(); });
}

void PreferenceDialog::addItem(PreferenceDialogItem* item)
{
    m_items.append(item);
    const int row = itemTable->rowCount();
    itemTable->setRowCount(row + 1);
    itemTable->setItem(row, 0, item->tableItem());
    itemTable->selectRow(0);
}

QVariant PreferenceDialog::getPref(const QString& item, const QString& group, const QString& key) const
{
    for (const PreferenceDialogItem* entry : m_items) {
        if (entry->name() == item)
            return entry->getPref(group, key);
    }
    return QVariant();
}

void PreferenceDialog::saveAllSettings()
{
    for (PreferenceDialogItem* item : qAsConst(m_items))
        item->savePages();
}

void PreferenceDialog::reloadSettings()
{
    for (PreferenceDialogItem* item : qAsConst(m_items))
        item->loadAndShowPages();
    emit settingChanged();
}

void PreferenceDialog::clearProjectSettings()
{
    // Only the project's own information is cleared and stored; the other
    // pages keep what is applied and drop edits nobody confirmed.
    for (PreferenceDialogItem* item : qAsConst(m_items))
        item->clearProjectPages();
    emit settingChanged();
}

void PreferenceDialog::buttonClicked(QAbstractButton* button)
{
    switch (buttonBox->standardButton(button)) {
    case QDialogButtonBox::Ok:
    case QDialogButtonBox::Apply:
        // Nothing is taken while a page refuses its fields: the operator corrects
        // them on that page (and Ok keeps the dialog open, see accept).
        if (showInvalidPage())
            break;
        for (PreferenceDialogItem* item : qAsConst(m_items))
            item->takeAndSavePages();
        emit settingChanged();
        break;
    case QDialogButtonBox::Cancel:
        for (PreferenceDialogItem* item : qAsConst(m_items))
            item->loadAndRestorePages();
        break;
    default:
        break;
    }
}

void PreferenceDialog::accept()
{
    if (showInvalidPage())
        return;
    QDialog::accept();
}

bool PreferenceDialog::showInvalidPage()
{
    for (int row = 0; row < m_items.size(); ++row) {
        for (PreferenceTabWidget* page : m_items.at(row)->pages()) {
            if (page->invalidInput().isEmpty())
                continue;
            itemTable->selectRow(row);
            // The page shows the cause under its fields.
            tabWidget->setCurrentWidget(page);
            page->setFocus();
            return true;
        }
    }
    return false;
}

void PreferenceDialog::itemSelectionChanged()
{
    const QList<QTableWidgetItem*> selected = itemTable->selectedItems();
    if (selected.isEmpty())
        return;
    tabWidget->clear();
    const int row = selected.first()->row();
    if (row < 0 || row >= m_items.size())
        return;
    PreferenceDialogItem* item = m_items.at(row);
    for (PreferenceTabWidget* page = item->firstPage(); page; page = item->nextPage())
        tabWidget->addTab(page, page->title());
    // The tab area may shrink to a narrow minimum; grow the dialog so that the
    // pages shown are not clipped (it never shrinks under the operator's hand).
    horizontalLayout->invalidate();
    resize(size().expandedTo(sizeHint()));
}
