/*
 * Builds the requests to a node's web pages and reads the HTML that comes back. Each request
 * carries a Kind, by which handleAnswer picks the way to read the body: option texts for the list,
 * a span message for uploads. Deleting or importing a profile is followed by a fresh load of the
 * list, so the displayed texts come from the node and not from a local guess.
 */
#include "NodeProfileRequests.h"

#include "WebFormParts.h"
#include "WebInterfaceSignIn.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace {
const QString profilePage = QStringLiteral("/cgi-bin/toolbox_profile.cgi");
const QString firmwarePage = QStringLiteral("/cgi-bin/toolbox_firmware.cgi");
} // namespace

NodeProfileRequests::NodeProfileRequests(const QString& host, QObject* parent)
    : WebToolRequests(host, QStringLiteral("NodeLM"), "NodeProfileList: request failed", parent)
{
}

// The match is lazy, so each option ends at its own closing tag, and the dot does not match a line
// break, so a text running over two lines is not found. A page with 39 matches gives an empty
// list, never a partial one, because a missing text would shift the numbers of those after it.
QStringList NodeProfileRequests::profileTexts(const QByteArray& page)
{
    static const QRegularExpression option(QStringLiteral("<option[^>]*>(.*?)</option>"));
    QStringList texts;
    QRegularExpressionMatchIterator matches = option.globalMatch(QString::fromUtf8(page));
    while (matches.hasNext())
        texts.append(matches.next().captured(1));
    if (texts.size() != profileCount)
        return QStringList();
    return texts;
}

QByteArray NodeProfileRequests::answerMessage(const QByteArray& page)
{
    static const QRegularExpression span(QStringLiteral("<span[^>]*>\n(.*?)</span>"));
    return span.match(QString::fromUtf8(page)).captured(1).toUtf8();
}

void NodeProfileRequests::loadProfileList()
{
    getForm(ProfileList, signIn()->url(profilePage), QByteArray(), listDeadline());
}

// Fetches the same page as the list, but -1 is no Kind value, so no case in handleAnswer reads the
// body.
void NodeProfileRequests::pingWebInterface()
{
    getForm(-1, signIn()->url(profilePage));
}

// A number outside 1 to 40 is dropped silently: no request and no log line.
void NodeProfileRequests::deleteProfile(int number)
{
    if (number < 1 || number > profileCount)
        return;
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("pr_submitted"), QStringLiteral("1"));
    form.addQueryItem(QStringLiteral("profile"), QString::number(number));
    form.addQueryItem(QStringLiteral("delete_profile"), QStringLiteral("Delete"));
    postForm(Delete, signIn()->url(profilePage), form);
}

bool NodeProfileRequests::uploadProfile(const QString& path, int number)
{
    const std::unique_ptr<WebFormParts> form = openUpload(path, MaxProfileSize);
    if (!form)
        return false;
    form->addFile("profile_file");
    form->addText("profile", QByteArray::number(number));
    form->addText("import_profile", "Import");
    postUpload(ProfileUpload, signIn()->url(profilePage), *form);
    return true;
}

bool NodeProfileRequests::uploadFirmware(const QString& path)
{
    const std::unique_ptr<WebFormParts> form = openUpload(path, MaxFirmwareSize);
    if (!form)
        return false;
    form->addFile("upgrade_file");
    form->addText("upgrade", "Upgrade");
    reportUploadingFirmware();
    QUrl url = signIn()->url(firmwarePage);
    // Without a password the node takes the upload from the host alone.
    if (signIn()->password().isEmpty())
        url.setUserInfo(QString());
    postUpload(FirmwareUpload, url, *form);
    return true;
}

void NodeProfileRequests::handleAnswer(int kindValue, const QByteArray& body)
{
    const auto kind = static_cast<Kind>(kindValue);
    switch (kind) {
    case ProfileList: {
        const QStringList texts = profileTexts(body);
        // An empty list means the page was not a full profile page; nothing is emitted, so
        // listeners keep the texts they have.
        if (!texts.isEmpty())
            emit profileListRead(texts);
        break;
    }
    case Delete:
        emit updateLog(body, false);
        loadProfileList();
        break;
    case ProfileUpload:
        emit updateLog(answerMessage(body), true);
        loadProfileList();
        break;
    case FirmwareUpload: {
        const QByteArray message = answerMessage(body);
        // An answer page without a message is taken as the update having started; a message is
        // passed on to the log instead.
        if (message.isEmpty())
            reportUpdatingFirmware();
        else
            emit updateLog(message, true);
        break;
    }
    }
}
