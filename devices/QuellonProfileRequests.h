#pragma once

#include "WebToolRequests.h"

#include <QList>
#include <QStringList>

// The switch profile list's requests to a switch's web interface: protection state, the ten profile
// slots, deleting and uploading profiles, uploading firmware. Every request carries the credentials in
// the URL and in the "Authorization" header; progress and answers go out through updateLog.
class QuellonProfileRequests : public WebToolRequests
{
    Q_OBJECT
public:
    // One row of the list: the slot it stands for (empty when the entry names no known slot) and its text.
    struct SlotRow
    {
        QString slotName;
        QString text;
    };

    // The most an upload sends; a larger file is refused before anything goes out. The switch's
    // documents give no image size: both lie far above any real firmware image or profile.
    static constexpr qint64 MaxFirmwareSize = 256 * 1024 * 1024;
    static constexpr qint64 MaxProfileSize = 16 * 1024 * 1024;

    explicit QuellonProfileRequests(const QString& host, QObject* parent = nullptr);

    bool firstSlotLocked() const { return m_firstSlotLocked; }

    // "Slot1" … "Slot9", "SlotA".
    static const QStringList& slotNames();
    // The rows of a "/config/icfg_profile_list" reply: at most ten, "SlotN: name", "(empty)" for a bare
    // slot, "%20" as blanks, " [Locked]" behind Slot1 when it is protected.
    static QList<SlotRow> profileRows(const QString& body, bool firstSlotLocked);

    void loadProtectState();
    void deleteProfile(const QString& slotName);
    // false, with the reason through updateLog, when the file cannot be opened or is too large
    // (nothing is sent); otherwise the outcome arrives through updateLog.
    bool uploadProfile(const QString& path, const QString& slotName);
    bool uploadFirmware(const QString& path);
    void pingWebInterface();

signals:
    void profileListRead(const QList<QuellonProfileRequests::SlotRow>& rows);

protected:
    void handleAnswer(int kind, const QByteArray& body) override;

private:
    enum Kind
    {
        ProtectState,
        ProfileList,
        Delete,
        ProfileUpload,
        FirmwareUpload
    };
    // The URL of the path with the credentials; they go in the "Authorization" header as well.
    QUrl url(const QString& path) const;
    QByteArray authorization() const;
    void loadProfileList();

    bool m_firstSlotLocked = false;
};
