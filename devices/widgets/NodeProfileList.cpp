#include "NodeProfileList.h"

#include "AuthDialog.h"
#include "WebInterfaceSignIn.h"

#include "ui_ProfileList.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStandardPaths>

NodeProfileList::NodeProfileList(const QString& address, QWidget* parent)
    : QWidget(parent), ui(new Ui::ProfileList), m_requests(new NodeProfileRequests(address, this)),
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
    connect(ui->deleteButton, &QPushButton::clicked, this, &NodeProfileList::processDelete);
    connect(ui->replaceButton, &QPushButton::clicked, this, &NodeProfileList::processReplace);
    connect(m_requests, &NodeProfileRequests::profileListRead, this, &NodeProfileList::showRows);
    connect(m_requests, &NodeProfileRequests::updateLog, this, &NodeProfileList::updateLog);
    connect(m_requests, &NodeProfileRequests::updateLog, this, &NodeProfileList::showMessage);
}

NodeProfileList::~NodeProfileList() = default;

void NodeProfileList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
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
    m_list->clear();
    m_list->addItems(texts);
}

void NodeProfileList::showMessage(const QByteArray& text, bool show)
{
    // An import answer without a message leaves the last one standing.
    if (show && !text.isEmpty())
        m_message->setText(QString::fromUtf8(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

QList<int> NodeProfileList::selectedProfiles() const
{
    QList<int> numbers;
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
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
    const QList<int> numbers = selectedProfiles();
    if (numbers.isEmpty())
        return;
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Select a profile"), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        tr("Profiles (*.prf)"));
    if (path.isEmpty())
        return;
    for (const int number : numbers)
        m_requests->uploadProfile(path, number);
}
