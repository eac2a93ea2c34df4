/*
 * Lists, deletes and uploads a switch's configuration profiles and uploads its firmware through
 * the switch's web forms. Each request goes out under a kind, and handleAnswer uses that kind to
 * choose what follows. Loading the list takes two steps: the protect state first, then the profile
 * names, whose rows are marked with the lock just read. Deleting or uploading a profile runs both
 * steps again, so the rows show what the switch then holds.
 */
#include "QuellonProfileRequests.h"

#include "WebFormParts.h"
#include "WebInterfaceSignIn.h"

#include <QUrlQuery>

QuellonProfileRequests::QuellonProfileRequests(const QString& host, QObject* parent)
    : WebToolRequests(host, QStringLiteral("QuellonLM"), "QuellonProfileList: request failed", parent)
{
}

const QStringList& QuellonProfileRequests::slotNames()
{
    static const QStringList names{"Slot1", "Slot2", "Slot3", "Slot4", "Slot5",
                                   "Slot6", "Slot7", "Slot8", "Slot9", "SlotA"};
    return names;
}

// Turns the "*"-separated answer into rows of slot name and display text. "Slot2My%20Show" becomes
// "Slot2: My Show", and a bare "Slot1" becomes "Slot1: (empty)", with " [Locked]" added when the
// first slot is locked.
QList<QuellonProfileRequests::SlotRow> QuellonProfileRequests::profileRows(const QString& body,
                                                                           bool firstSlotLocked)
{
    QStringList entries = body.split(QLatin1Char('*'));
    // A list of ten slots that ends in "*" splits into eleven entries; the empty last one is
    // dropped here.
    while (entries.size() > 10)
        entries.removeLast();
    QList<SlotRow> rows;
    const int nameLength = 5; // "SlotX"
    for (QString entry : qAsConst(entries)) {
        // The row acts on the slot it shows, wherever the switch lists it.
        const QString slotName = entry.left(nameLength);
        // Has to be tested before the colon goes in, which makes even a bare name longer than five
        // characters.
        if (entry.size() == nameLength)
            entry.append(QLatin1String("(empty)"));
        if (entry.size() >= nameLength)
            entry.insert(nameLength, QLatin1String(": "));
        entry.replace(QLatin1String("%20"), QLatin1String(" "));
        if (firstSlotLocked && slotName == QLatin1String("Slot1"))
            entry.append(QLatin1String(" [Locked]"));
        // An entry that starts with no known slot name is still shown, but with an empty slot,
        // which deleteProfile turns away.
        rows.append({slotNames().contains(slotName) ? slotName : QString(), entry});
    }
    return rows;
}

QUrl QuellonProfileRequests::url(const QString& path) const
{
    return signIn()->url(path);
}

QByteArray QuellonProfileRequests::authorization() const
{
    return signIn()->authorization();
}

void QuellonProfileRequests::loadProtectState()
{
    getForm(ProtectState, url(QStringLiteral("/config/icfg_protect_reset")), authorization());
}

void QuellonProfileRequests::loadProfileList()
{
    // Called on its own, this marks the rows with the lock state read last.
    getForm(ProfileList, url(QStringLiteral("/config/icfg_profile_list")), authorization(), listDeadline());
}

void QuellonProfileRequests::pingWebInterface()
{
    getForm(-1, url(QStringLiteral("/")), authorization());
}

void QuellonProfileRequests::deleteProfile(const QString& slotName)
{
    if (!slotNames().contains(slotName))
        return;
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("slot_name"), slotName);
    postForm(Delete, url(QStringLiteral("/config/icfg_profile_delete")), form, authorization());
}

bool QuellonProfileRequests::uploadProfile(const QString& path, const QString& slotName)
{
    // Without a form nothing is sent and the caller gets false; true says that the upload was
    // handed on, not that the switch accepted it.
    const std::unique_ptr<WebFormParts> form = openUpload(path, MaxProfileSize);
    if (!form)
        return false;
    form->addText("slot_name", slotName.toLatin1());
    form->addFile("source_file");
    postUpload(ProfileUpload, url(QStringLiteral("/config/icfg_profile_upload")), *form, authorization());
    return true;
}

bool QuellonProfileRequests::uploadFirmware(const QString& path)
{
    const std::unique_ptr<WebFormParts> form = openUpload(path, MaxFirmwareSize);
    if (!form)
        return false;
    form->addFile("firmware");
    reportUploadingFirmware();
    postUpload(FirmwareUpload, url(QStringLiteral("/config/qzv_firmware")), *form, authorization());
    return true;
}

void QuellonProfileRequests::handleAnswer(int kindValue, const QByteArray& body)
{
    const auto kind = static_cast<Kind>(kindValue);
    switch (kind) {
    case ProtectState: {
        const QStringList fields = QString::fromUtf8(body).split(QLatin1Char('|'));
        // The lock is the second field, so "0|1" means locked; an answer with fewer than two
        // fields counts as unlocked.
        m_firstSlotLocked = fields.size() >= 2 && fields.at(1) == QLatin1String("1");
        // Asked for only now, because the rows need the lock state set above.
        loadProfileList();
        break;
    }
    case ProfileList:
        emit profileListRead(profileRows(QString::fromUtf8(body), m_firstSlotLocked));
        break;
    case Delete:
        loadProtectState();
        break;
    case ProfileUpload:
        emit updateLog(body, false);
        loadProtectState();
        break;
    case FirmwareUpload:
        reportUpdatingFirmware();
        emit updateLog(body, false);
        break;
    }
}
