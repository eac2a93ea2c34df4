/*
 * Builds an HTML page that counts devices by online state and mails it over SMTP. The page is made
 * anew from the device list for each mail, while the place, recipient and account come from the
 * preferences. Sending runs strictly in sequence: claim the single mail slot, compose, connect,
 * log in if required, send, quit. Each network step is started and then waited for, and the first
 * one that fails ends the attempt through one shared failure path.
 */
#include "RdmStatusMail.h"

#include "MailAddress.h"
#include "MailInProgress.h"
#include "MimeHtml.h"
#include "MimeMessage.h"
#include "Preferences.h"
#include "RdmDevice.h"
#include "SmtpClient.h"

#include <QCoreApplication>

#include <QDebug>

namespace {

// Applies to each wait separately: connecting, logging in and sending can together take up to 90
// seconds, or 60 without a login.
const int StepWaitMs = 30000;

// Read on every call and not kept here, so each report asks for the current settings.
QVariant rdmLogPref(const char* key)
{
    return Preferences::instance()->getPref(QStringLiteral("Rdm"), QStringLiteral("RdmLogPref"),
                                            QLatin1String(key));
}

QVariant mailPref(const char* key)
{
    return Preferences::instance()->getPref(QStringLiteral("Mail"), QStringLiteral("MailAccountPref"),
                                            QLatin1String(key));
}

// The texts keep the context they have always been translated in.
QString statusMailTr(const char* text)
{
    // The context is a different class name from this one; changing it would make the lookup miss
    // the existing translations.
    return QCoreApplication::translate("RdmDeviceData", text);
}

} // namespace

// Binds a reference and copies nothing, so a temporary list must not be passed.
RdmStatusMail::RdmStatusMail(const QList<RdmDevice*>& devices) : m_devices(devices) {}

QString RdmStatusMail::statusReportHtml() const
{
    // Every device lands in exactly one group, so the three counts add up to the total: of five
    // devices with three online and one offline, the last counts as discovering, whatever its
    // other state is. Offline devices are collected rather than counted because the table lists
    // them.
    int online = 0;
    QList<const RdmDevice*> offline;
    int discovering = 0;
    for (const RdmDevice* device : m_devices) {
        if (device->onlineState() == RdmDevice::Online)
            ++online;
        else if (device->onlineState() == RdmDevice::Offline)
            offline.append(device);
        else
            ++discovering;
    }
    // Escaped because it is placed inside markup; a place name holding an ampersand or angle
    // bracket would otherwise alter the page.
    const QString place = rdmLogPref("placeLocation").toString().toHtmlEscaped();

    // The part carrying the report declares utf-8, so the page says so too.
    QString html = QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
                                  "<html>\n"
                                  " <head>\n"
                                  "  <meta http-equiv=\"content-type\" content=\"text/html;       "
                                  "charset=utf-8\">\n"
                                  " </head>\n"
                                  " <body bgcolor=\"#ffffff\" text=\"#000000\">\n"
                                  " <font face=\"Helvetica, Arial, sans-serif\">\n");
    html += statusMailTr("<h2>RDM online status report from %1</h2>").arg(place);
    html +=
        statusMailTr("<h3>Total number of RDM devices: %1</h3>").arg(m_devices.size()) + QLatin1Char('\n');
    html += statusMailTr("<p><font color=\"green\"><b>Devices online: %1</b></font></p>").arg(online) +
            QLatin1Char('\n');
    html += statusMailTr("<p><font color=\"red\">Devices offline: %1</font><br>").arg(offline.size()) +
            QLatin1Char('\n');
    // The style and the table appear only when there is a row to show.
    if (!offline.isEmpty()) {
        html += QStringLiteral("<style type=\"text/css\">\n"
                               "table.uids {\n"
                               " border-width: 1px;\n"
                               " border-spacing: 2px;\n"
                               " border-style: outset;\n"
                               " border-color: red;\n"
                               " border-collapse: collapse;\n"
                               " background-color: white;\n"
                               "}\n"
                               "table.uids th, table.uids td {\n"
                               " border-width: 1px;\n"
                               " padding: 4px;\n"
                               " border-style: inset;\n"
                               " border-color: gray;\n"
                               " background-color: white;\n"
                               " -moz-border-radius: ;\n"
                               "}\n"
                               "</style>");
        html += QStringLiteral(" <table class=\"uids\">\n"
                               " <tr>\n"
                               " <th>Uid</th>\n"
                               " <th>Label</th>\n"
                               " <th>Location</th>\n"
                               " </tr>\n");
        // Each cell is filled by a single arg call on a fresh copy of this pattern, so a label
        // that itself contains %1 is shown as it is and not substituted again.
        const QString cell = QStringLiteral(" <td>%1</td>\n");
        // qAsConst keeps the loop from detaching the implicitly shared list.
        for (const RdmDevice* device : qAsConst(offline)) {
            html += QStringLiteral(" <tr>\n");
            html += cell.arg(device->uid().toHtmlEscaped());
            html += cell.arg(device->label().toHtmlEscaped());
            html += cell.arg(device->location().toHtmlEscaped());
            html += QStringLiteral(" </tr>\n");
        }
        html += QStringLiteral(" </table>");
    }
    // The run of spaces belongs to the translation key; tidying it would lose the translated text.
    html +=
        statusMailTr("</p><p><font color=\"gray\">Devices discovered (not                    complete yet): "
                     "%1</font></p>")
            .arg(discovering) +
        QLatin1Char('\n');
    html += QStringLiteral(" </font>\n"
                           " </body>\n"
                           "</html>\n");
    return html;
}

bool RdmStatusMail::sendDailyOnlineMail(QString* failure) const
{
    // One mail at a time: the mail test of the preferences or another report may be waiting for
    // its server in a nested event loop right now.
    const MailInProgress mailing;
    // A second mail is refused at once, not queued, and the caller learns why through the failure
    // text.
    if (!mailing.acquired()) {
        const QString busy = QStringLiteral("sendDailyOnlineMail: another mail is being sent");
        qDebug().noquote() << busy;
        if (failure)
            *failure = busy;
        return false;
    }
    // Left unescaped here, unlike in the page, because it goes into the subject, which is plain
    // text.
    const QString place = rdmLogPref("placeLocation").toString();
    const QString recipient = rdmLogPref("dailyOnlineEmailToAddress").toString();

    // Declared in this order, they are released client first, message last.
    MimeMessage message(true);
    message.setSubject(statusMailTr("RDM online status report from %1").arg(place));
    message.setSender(
        MailAddress(mailPref("senderEmail").toString(), QStringLiteral("OrviNet Monitor RDM Log")));
    // The address doubles as the display name, since the preferences are asked for no separate
    // one.
    message.addRecipient(MailAddress(recipient, recipient), MimeMessage::To);
    MimeHtml html(statusReportHtml());
    // The part is passed by address, so it has to stay alive until the sending below has finished.
    message.addPart(&html);
    SmtpClient client(mailPref("smtpServer").toString(), mailPref("smtpPort").toInt(),
                      SmtpClient::ConnectionType(mailPref("security").toInt()));

    // Shared exit for the three network steps. It joins the step's text with the client's own
    // error, if there is one, before quitting the connection, and returns false so that a step can
    // simply return its result. The caller's failure pointer may be null; the outcome is logged
    // either way.
    const auto fail = [&client, failure](const char* text) {
        QString outcome = QString::fromLatin1(text);
        if (!client.errorText().isEmpty())
            outcome += QLatin1Char(' ') + client.errorText();
        qDebug().noquote() << outcome;
        client.quit();
        if (failure)
            *failure = outcome;
        return false;
    };

    // The call only starts the connection; the wait below decides whether it succeeded.
    client.connectToHost();
    if (!client.waitForReadyConnected(StepWaitMs))
        return fail("Failed to connect to host!");
    // Servers that need no login skip this step, and the user name and password are then not read.
    if (mailPref("authReq").toBool()) {
        client.login(mailPref("userName").toString(), mailPref("password").toString(),
                     SmtpClient::AuthMethod(mailPref("authMethod").toInt()));
        if (!client.waitForAuthenticated(StepWaitMs))
            return fail("Failed to login!");
    }
    client.sendMail(&message);
    if (!client.waitForMailSent(StepWaitMs))
        return fail("Failed to send mail!");
    // Reached only after the mail was sent; the failure text is left untouched on success.
    client.quit();
    qDebug() << "Sent email message";
    return true;
}
