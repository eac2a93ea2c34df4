/*
 * Forwards pings and firmware uploads to a request object that this widget owns as its QObject
 * child, and passes that object's log texts on through its own updateLog signal.
 */
#include "OrvinodeProfileList.h"

#include "AuthDialog.h"
#include "WebInterfaceSignIn.h"

#include "ui_ProfileList.h"

#include <QHBoxLayout>
#include <QListWidget>

OrvinodeProfileList::OrvinodeProfileList(const QString& address, QWidget* parent)
    : QWidget(parent), ui(new Ui::ProfileList), m_requests(new OrvinodeProfileRequests(address, this))
{
    ui->setupUi(this);
    setWindowTitle(address);
    // Qt leaves this widget out when it decides whether the last window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* contentLayout = new QHBoxLayout(ui->scrollAreaWidgetContents);
    contentLayout->addWidget(new QListWidget);
    m_requests->signIn()->setPrompt(AuthDialog::prompt(this, Qt::ApplicationModal));
    connect(m_requests, &OrvinodeProfileRequests::updateLog, this, &OrvinodeProfileList::updateLog);
}

// Defined here because the unique_ptr can delete Ui::ProfileList only where that type is complete.
OrvinodeProfileList::~OrvinodeProfileList() = default;

void OrvinodeProfileList::pingWebInterface()
{
    m_requests->pingWebInterface();
}

bool OrvinodeProfileList::uploadFirmware(const QString& path)
{
    return m_requests->uploadFirmware(path);
}
