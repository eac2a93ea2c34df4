/*
 * Builds the frame around a profile list and leaves the reading, deleting and replacing to a
 * subclass. Button clicks go to pure virtual slots, so the subclass's versions run. The message
 * line remembers whether its text is an error, which lets a later successful load remove an old
 * failure without wiping an answer.
 */
#include "ProfileListWindow.h"

#include "WebFormParts.h"
#include "WebToolRequests.h"

#include "ui_ProfileList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>

ProfileListWindow::ProfileListWindow(const QString& address, QWidget* parent)
    : QWidget(parent), ui(new Ui::ProfileList), m_list(new QListWidget), m_message(new QLabel)
{
    ui->setupUi(this);
    setWindowTitle(address);
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* contentLayout = new QHBoxLayout(ui->scrollAreaWidgetContents);
    contentLayout->addWidget(m_list);
    m_message->setObjectName(QStringLiteral("messageLine"));
    m_message->setWordWrap(true);
    // Answers of the device are shown as they are, never read as markup.
    m_message->setTextFormat(Qt::PlainText);
    ui->verticalLayout->insertWidget(1, m_message);
    connect(ui->deleteButton, &QPushButton::clicked, this, &ProfileListWindow::processDelete);
    connect(ui->replaceButton, &QPushButton::clicked, this, &ProfileListWindow::processReplace);
}

ProfileListWindow::~ProfileListWindow() = default;

QPushButton* ProfileListWindow::deleteButton() const
{
    return ui->deleteButton;
}

QPushButton* ProfileListWindow::replaceButton() const
{
    return ui->replaceButton;
}

void ProfileListWindow::showMessage(const QByteArray& text)
{
    // Only these two exact texts count as errors, so the comparison uses the text before its line
    // breaks are replaced. Any other text resets the flag and survives clearErrorMessage.
    m_messageIsError = text == WebFormParts::noReplyText() || text == WebToolRequests::signInCancelledText();
    m_message->setText(QString::fromUtf8(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

void ProfileListWindow::clearErrorMessage()
{
    if (!m_messageIsError)
        return;
    m_messageIsError = false;
    m_message->clear();
}
