#include "QuellonProfileList.h"

#include "AuthDialog.h"
#include "WebInterfaceSignIn.h"

#include "ui_ProfileList.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStandardPaths>

namespace {
const int slotRole = Qt::UserRole;
}

QuellonProfileList::QuellonProfileList(const QString& address, QWidget* parent)
    : QWidget(parent), ui(new Ui::ProfileList), m_requests(new QuellonProfileRequests(address, this)),
      m_list(new QListWidget), m_message(new QLabel)
{
    ui->setupUi(this);
    setWindowTitle(address);
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* contentLayout = new QHBoxLayout(ui->scrollAreaWidgetContents);
    contentLayout->addWidget(m_list);
    // The operator sees errors and answers in one line under the list.
    m_message->setObjectName(QStringLiteral("messageLine"));
    m_message->setWordWrap(true);
    ui->verticalLayout->insertWidget(1, m_message);

    m_requests->signIn()->setPrompt(AuthDialog::prompt(this, Qt::ApplicationModal));
    connect(m_list, &QListWidget::itemSelectionChanged, this, &QuellonProfileList::handleSelectionChanged);
    connect(ui->deleteButton, &QPushButton::clicked, this, &QuellonProfileList::processDelete);
    connect(ui->replaceButton, &QPushButton::clicked, this, &QuellonProfileList::processReplace);
    connect(m_requests, &QuellonProfileRequests::profileListRead, this, &QuellonProfileList::showRows);
    connect(m_requests, &QuellonProfileRequests::updateLog, this, &QuellonProfileList::updateLog);
    connect(m_requests, &QuellonProfileRequests::updateLog, this, &QuellonProfileList::showMessage);
}

QuellonProfileList::~QuellonProfileList() = default;

void QuellonProfileList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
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
    m_list->clear();
    for (const QuellonProfileRequests::SlotRow& row : rows) {
        auto* item = new QListWidgetItem(row.text, m_list);
        item->setData(slotRole, row.slotName);
    }
}

void QuellonProfileList::showMessage(const QByteArray& text, bool show)
{
    if (show)
        m_message->setText(QString::fromUtf8(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

QStringList QuellonProfileList::selectedSlots() const
{
    QStringList slotList;
    const QList<QListWidgetItem*> items = m_list->selectedItems();
    for (const QListWidgetItem* item : items) {
        const QString slotName = item->data(slotRole).toString();
        if (QuellonProfileRequests::slotNames().contains(slotName))
            slotList.append(slotName);
    }
    return slotList;
}

void QuellonProfileList::handleSelectionChanged()
{
    const bool protectedSlot =
        m_requests->firstSlotLocked() && selectedSlots().contains(QLatin1String("Slot1"));
    ui->deleteButton->setEnabled(!protectedSlot);
    ui->replaceButton->setEnabled(!protectedSlot);
}

void QuellonProfileList::processDelete()
{
    const QStringList slotList = selectedSlots();
    for (const QString& slotName : slotList)
        m_requests->deleteProfile(slotName);
}

void QuellonProfileList::processReplace()
{
    const QStringList slotList = selectedSlots();
    if (slotList.isEmpty())
        return;
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Select a profile"), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (path.isEmpty())
        return;
    for (const QString& slotName : slotList)
        m_requests->uploadProfile(path, slotName);
}
