/*
 * Connects a profile list window to its NodeProfileRequests object, which does the talking to the
 * device. User actions and the device tree's uploads go in as requests; results come back as
 * signals that fill the list or show a message. Row and profile number differ by one throughout.
 */
#include "NodeProfileList.h"

#include "AuthDialog.h"
#include "WebInterfaceSignIn.h"

#include <QFileDialog>
#include <QListWidget>
#include <QStandardPaths>

NodeProfileList::NodeProfileList(const QString& address, QWidget* parent)
    : ProfileListWindow(address, parent), m_requests(new NodeProfileRequests(address, this))
{
    // Sign-in questions appear over this window and block the whole application until answered.
    m_requests->signIn()->setPrompt(AuthDialog::prompt(this, Qt::ApplicationModal));
    connect(m_requests, &NodeProfileRequests::profileListRead, this, &NodeProfileList::showRows);
    // Passed on as this window's own signal, so that the device tree can log answers without
    // knowing the requests object.
    connect(m_requests, &NodeProfileRequests::updateLog, this, &NodeProfileList::updateLog);
    connect(m_requests, &NodeProfileRequests::updateLog, this, &NodeProfileList::showAnswer);
}

// Reads the list anew each time the window is shown, so it does not rely on what an earlier
// showing read.
void NodeProfileList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reload();
}

void NodeProfileList::reload()
{
    m_requests->loadProfileList();
}

void NodeProfileList::pingWebInterface()
{
    m_requests->pingWebInterface();
}

bool NodeProfileList::uploadFirmware(const QString& path)
{
    return m_requests->uploadFirmware(path);
}

bool NodeProfileList::uploadProfile(const QString& path, int number)
{
    return m_requests->uploadProfile(path, number);
}

void NodeProfileList::showRows(const QStringList& texts)
{
    list()->clear();
    list()->addItems(texts);
    clearErrorMessage();
}

void NodeProfileList::showAnswer(const QByteArray& text, bool show)
{
    // An import answer without a message leaves the last one standing.
    if (show && !text.isEmpty())
        showMessage(text);
}

// Row 0 is profile 1, so selected rows 0 and 4 give 1 and 5. Rows from profileCount on stand for
// no profile and are skipped.
QList<int> NodeProfileList::selectedProfiles() const
{
    QList<int> numbers;
    const QModelIndexList rows = list()->selectionModel()->selectedRows();
    for (const QModelIndex& index : rows) {
        if (index.row() < NodeProfileRequests::profileCount)
            numbers.append(index.row() + 1);
    }
    return numbers;
}

void NodeProfileList::processDelete()
{
    const QList<int> numbers = selectedProfiles();
    for (const int number : numbers)
        m_requests->deleteProfile(number);
}

void NodeProfileList::processReplace()
{
    // Taken before the file dialog opens, so a list refresh during it cannot change which profiles
    // are replaced.
    const QList<int> numbers = selectedProfiles();
    if (numbers.isEmpty())
        return;
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Select a profile"), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        tr("Profiles (*.prf)"));
    if (path.isEmpty())
        return;
    // The same file goes into every selected profile, one request each.
    for (const int number : numbers)
        m_requests->uploadProfile(path, number);
}
