#pragma once

#include "WebToolRequests.h"

#include <QStringList>

// The DMX node profile list's requests to a node's web interface: the forty profiles, deleting and
// importing profiles, uploading firmware. Credentials travel in the URL only (sent once a password
// is in use), never in a header of the window's own; progress and answers go out through updateLog.
class NodeProfileRequests : public WebToolRequests
{
    Q_OBJECT
public:
    static constexpr int profileCount = 40;
    // The most an upload sends; a larger file is refused before anything goes out. The node's
    // documents give no image size: both lie far above any real firmware image or profile.
    static constexpr qint64 MaxFirmwareSize = 64 * 1024 * 1024;
    static constexpr qint64 MaxProfileSize = 16 * 1024 * 1024;

    explicit NodeProfileRequests(const QString& host, QObject* parent = nullptr);

    // The texts of the option elements of a profile page, in page order; empty unless there are
    // exactly forty.
    static QStringList profileTexts(const QByteArray& page);
    // The message of an upload answer page: what follows an opening span tag and a line break, up to
    // "</span>" on that line; empty when there is none.
    static QByteArray answerMessage(const QByteArray& page);

    void loadProfileList();
    void pingWebInterface();
    // number: 1 … 40.
    void deleteProfile(int number);
    // false, with the reason through updateLog, when the file cannot be opened or is too large
    // (nothing is sent); otherwise the outcome arrives through updateLog.
    bool uploadProfile(const QString& path, int number);
    bool uploadFirmware(const QString& path);

signals:
    void profileListRead(const QStringList& texts);

protected:
    void handleAnswer(int kind, const QByteArray& body) override;

private:
    enum Kind
    {
        ProfileList,
        Delete,
        ProfileUpload,
        FirmwareUpload
    };
};
