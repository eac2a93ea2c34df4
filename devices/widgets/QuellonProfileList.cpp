/*
 * Connects the profile list window to the requests that do the work on the switch. A show or
 * reload starts a read, whose rows come back through profileListRead. Each row carries its slot
 * name as item data, and deleting, replacing and the lock check all work from those names, not
 * from the displayed text. Log texts go both to the outside and, if marked for showing, to the
 * message line.
 */
#include "QuellonProfileList.h"

#include "AuthDialog.h"
#include "WebInterfaceSignIn.h"

#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>

namespace {
// Item data role that holds a row's slot name, apart from the text the operator sees.
const int slotRole = Qt::UserRole;
}

QuellonProfileList::QuellonProfileList(const QString& address, QWidget* parent)
    : ProfileListWindow(address, parent), m_requests(new QuellonProfileRequests(address, this))
{
    m_requests->signIn()->setPrompt(AuthDialog::prompt(this, Qt::ApplicationModal));
    connect(list(), &QListWidget::itemSelectionChanged, this, &QuellonProfileList::handleSelectionChanged);
    connect(m_requests, &QuellonProfileRequests::profileListRead, this, &QuellonProfileList::showRows);
    connect(m_requests, &QuellonProfileRequests::updateLog, this, &QuellonProfileList::updateLog);
    connect(m_requests, &QuellonProfileRequests::updateLog, this, &QuellonProfileList::showAnswer);
}

void QuellonProfileList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reload();
}

void QuellonProfileList::reload()
{
    // The read begins with the protect state, which handleSelectionChanged later consults through
    // firstSlotLocked().
    m_requests->loadProtectState();
}

void QuellonProfileList::pingWebInterface()
{
    m_requests->pingWebInterface();
}

bool QuellonProfileList::uploadFirmware(const QString& path)
{
    return m_requests->uploadFirmware(path);
}

bool QuellonProfileList::uploadProfile(const QString& path, const QString& slotName)
{
    return m_requests->uploadProfile(path, slotName);
}

void QuellonProfileList::showRows(const QList<QuellonProfileRequests::SlotRow>& rows)
{
    list()->clear();
    for (const QuellonProfileRequests::SlotRow& row : rows) {
        // Passing the list as parent appends the item, so the rows keep the order in which they
        // were delivered.
        auto* item = new QListWidgetItem(row.text, list());
        item->setData(slotRole, row.slotName);
    }
    clearErrorMessage();
}

void QuellonProfileList::showAnswer(const QByteArray& text, bool show)
{
    if (show)
        showMessage(text);
}

QStringList QuellonProfileList::selectedSlots() const
{
    QStringList slotList;
    const QList<QListWidgetItem*> items = list()->selectedItems();
    for (const QListWidgetItem* item : items) {
        const QString slotName = item->data(slotRole).toString();
        // A row whose stored name is not a known slot is skipped, so no request is ever made for
        // it from the selection.
        if (QuellonProfileRequests::slotNames().contains(slotName))
            slotList.append(slotName);
    }
    return slotList;
}

void QuellonProfileList::handleSelectionChanged()
{
    // A locked first slot blocks the whole selection: Slot1 with Slot3 disables both buttons,
    // Slot3 alone leaves them enabled. An empty selection also leaves them enabled, and the two
    // actions then do nothing.
    const bool protectedSlot =
        m_requests->firstSlotLocked() && selectedSlots().contains(QLatin1String("Slot1"));
    deleteButton()->setEnabled(!protectedSlot);
    replaceButton()->setEnabled(!protectedSlot);
}

void QuellonProfileList::processDelete()
{
    const QStringList slotList = selectedSlots();
    for (const QString& slotName : slotList)
        m_requests->deleteProfile(slotName);
}

void QuellonProfileList::processReplace()
{
    // The slots are taken before the file dialog opens, so a selection that changes while it is
    // open has no effect on where the profile goes.
    const QStringList slotList = selectedSlots();
    if (slotList.isEmpty())
        return;
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Select a profile"), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (path.isEmpty())
        return;
    // The one chosen file is sent to each selected slot, as a separate request per slot.
    for (const QString& slotName : slotList)
        m_requests->uploadProfile(path, slotName);
}
