/*
 * Moves the mail account values between the form and the values the page holds, and tries them out
 * with a real test mail. The port is a free text field, so showing, taking, validating and testing
 * all rely on one check of it. The test uses what the fields contain, stores nothing, and runs as
 * a chain of connect, optional login and send that ends at the first failed step. Its waits
 * process events, so the page can be destroyed in the middle of a test.
 */
#include "PrefTabMail1.h"

#include "ui_PrefTabMail1.h"

#include "MailAddress.h"
#include "MailInProgress.h"
#include "MimeMessage.h"
#include "MimeText.h"
#include "SmtpClient.h"

#include <QPointer>

namespace {
// Names of the values within the group; showing and taking must use the same ones, and a renamed
// key no longer finds what was stored under the old name.
const QString keyServer = QStringLiteral("smtpServer");
const QString keyPort = QStringLiteral("smtpPort");
const QString keySecurity = QStringLiteral("security");
const QString keySender = QStringLiteral("senderEmail");
const QString keyAuthRequired = QStringLiteral("authReq");
const QString keyUser = QStringLiteral("userName");
const QString keyPassword = QStringLiteral("password");
const QString keyAuthMethod = QStringLiteral("authMethod");

// Handed to each wait on its own, so connecting, logging in and sending can together take close to
// 90 seconds.
constexpr int waitMs = 30000;
} // namespace

PrefTabMail1::PrefTabMail1(const QString& title, QWidget* parent)
    : PreferenceTabWidget(title, QStringLiteral("MailAccountPref"), parent), ui(new Ui::PrefTabMail1)
{
    ui->setupUi(this);
    // The page is as wide as the port message also while it is hidden: the dialog opens wide
    // enough to show it whole when a wrong port brings it up.
    QSizePolicy messagePolicy = ui->portMessage->sizePolicy();
    messagePolicy.setRetainSizeWhenHidden(true);
    ui->portMessage->setSizePolicy(messagePolicy);
    connect(ui->testButton, &QPushButton::clicked, this, &PrefTabMail1::handleTest);
    // textChanged also fires when code sets the text, so the message follows showSettings as well
    // as typing.
    connect(ui->portLineEdit, &QLineEdit::textChanged, this, &PrefTabMail1::updatePortMessage);
}

PrefTabMail1::~PrefTabMail1()
{
    delete ui;
}

void PrefTabMail1::setDefaults()
{
    setTableDefaults();
}

void PrefTabMail1::showSettings()
{
    ui->serverLineEdit->setText(value(keyServer).toString());
    ui->portLineEdit->setText(value(keyPort).toString());
    ui->securityCombo->setCurrentIndex(value(keySecurity).toInt());
    ui->senderEmail->setText(value(keySender).toString());
    ui->authenticationRequired->setChecked(value(keyAuthRequired).toBool());
    ui->userLineEdit->setText(value(keyUser).toString());
    ui->passwordLineEdit->setText(value(keyPassword).toString());
    ui->authMethodCombo->setCurrentIndex(value(keyAuthMethod).toInt());
    // Setting a text equal to the present one emits no textChanged, so the message is brought up
    // to date explicitly.
    updatePortMessage();
}

void PrefTabMail1::takeSettings()
{
    setValue(keyServer, ui->serverLineEdit->text());
    // A port outside 1 to 65535 is refused: the page keeps the port it holds
    // and its message under the fields stays up until the field is corrected.
    if (const auto port = portFieldValue())
        setValue(keyPort, *port);
    updatePortMessage();
    setValue(keySecurity, ui->securityCombo->currentIndex());
    setValue(keySender, ui->senderEmail->text());
    setValue(keyAuthRequired, ui->authenticationRequired->isChecked());
    setValue(keyUser, ui->userLineEdit->text());
    setValue(keyPassword, ui->passwordLineEdit->text());
    setValue(keyAuthMethod, ui->authMethodCombo->currentIndex());
}

// Judges the text in the field, not the held port; an empty result lets the dialog go on to take
// the pages.
QString PrefTabMail1::invalidInput() const
{
    if (portFieldValue())
        return QString();
    return tr("The port must be a number from 1 to 65535.");
}

std::optional<int> PrefTabMail1::portFieldValue() const
{
    bool ok = false;
    // Surrounding blanks are dropped and base 10 is fixed: " 587 " gives 587, an empty field or
    // "0x19" fails to convert, and "70000" converts but falls to the range test.
    const int port = ui->portLineEdit->text().trimmed().toInt(&ok, 10);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

void PrefTabMail1::updatePortMessage()
{
    ui->portMessage->setVisible(!portFieldValue().has_value());
}

void PrefTabMail1::appendStep(const QString& text)
{
    ui->testOutput->appendPlainText(text + QLatin1Char('\n'));
}

void PrefTabMail1::handleTest()
{
    ui->testOutput->clear();
    const auto port = portFieldValue();
    if (!port) {
        appendStep(tr("Invalid port \"%1\": the port must be a number from 1 to 65535.")
                       .arg(ui->portLineEdit->text()));
        return;
    }

    // The daily or on-demand status mail may be waiting for its server right now.
    const MailInProgress mailing;
    if (!mailing.acquired()) {
        appendStep(tr("Another mail is being sent: try again when it is done."));
        return;
    }

    // The waits below let clicks through, so the button stays off to keep a second test from
    // starting inside this one.
    ui->testButton->setEnabled(false);
    const QPointer<PrefTabMail1> page(this);

    // The values in the fields now, whether taken into the held values or not.
    const QString sender = ui->senderEmail->text();
    const QString host = ui->serverLineEdit->text();
    const int security = ui->securityCombo->currentIndex();
    const bool authRequired = ui->authenticationRequired->isChecked();
    const QString user = ui->userLineEdit->text();
    const QString password = ui->passwordLineEdit->text();
    const int method = ui->authMethodCombo->currentIndex();

    // Declared in this order, they are released client first, message last.
    MimeMessage message(true);
    const MailAddress senderAddress(sender, QStringLiteral("OrviNet Monitor Test"));
    const MailAddress recipient(sender, sender);
    message.setSender(senderAddress);
    message.addRecipient(recipient, MimeMessage::To);
    message.setSubject(QStringLiteral("Test mail: Orvinet Monitor"));
    MimeText text(QStringLiteral("Dear,\n\nOrvinet Monitor succesfully sent the test email.\n\n"
                                 "http://www.korvale.example"));
    message.addPart(&text);
    // The combo index is cast straight to the enum, so the order of the combo entries must match
    // the enum's values; the same holds for the login method below.
    SmtpClient client(host, *port, SmtpClient::ConnectionType(security));

    ui->testOutput->appendPlainText(tr("Trying to send an test email to: ") + sender);
    ui->testOutput->appendPlainText(tr("Timeout will be in 30seconds"));

    // Each wait runs the event loop; the page may be gone when it returns.
    const auto reportCause = [&client, &page, this]() {
        if (page && !client.errorText().isEmpty())
            appendStep(tr("Reason: %1").arg(client.errorText()));
    };

    client.connectToHost();
    bool ok = client.waitForReadyConnected(waitMs);
    // The pointer turns null when the page is destroyed; from then on no member may be touched, ui
    // included, and just the locals are left to clean up.
    if (!page)
        return;
    if (!ok) {
        appendStep(tr("Failed to connect to host! Try changing the security setting."));
        reportCause();
    } else {
        appendStep(tr("Succesfully to connect to host."));
        if (authRequired) {
            client.login(user, password, SmtpClient::AuthMethod(method));
            ok = client.waitForAuthenticated(waitMs);
            if (!page)
                return;
            if (!ok) {
                appendStep(tr("Failed to login! Try changing the authentication method."));
                reportCause();
            } else {
                appendStep(tr("Succesfully authenticated."));
            }
        }
        // Without required authentication ok still holds the successful connect, so the mail goes
        // out with no login; after a failed login it is false and sending is skipped.
        if (ok) {
            client.sendMail(&message);
            ok = client.waitForMailSent(waitMs);
            if (!page)
                return;
            if (ok) {
                appendStep(tr("Succesfully sent the test email."));
            } else {
                appendStep(tr("Failed to send mail! Please check your authentication settings."));
                reportCause();
            }
        }
    }

    // Every path that switched the button off and still has its page ends here, so the button
    // comes back after a failure too.
    client.quit();
    ui->testButton->setEnabled(true);
}
