#pragma once

#include "WebToolRequests.h"

// The OrviNode web-interface client: a ping of the start page and the firmware upload to
// "/api/software/upload" (credentials in the URL and, for the upload, in the "Authorization" header).
class OrvinodeProfileRequests : public WebToolRequests
{
    Q_OBJECT
public:
    // The most a firmware upload sends; a larger file is refused before anything goes out. The
    // documents give no image size: this lies far above any real OrviNode software image.
    static constexpr qint64 MaxFirmwareSize = 1024 * 1024 * 1024;

    explicit OrvinodeProfileRequests(const QString& host, QObject* parent = nullptr);

    void pingWebInterface();
    // false, with the reason through updateLog, when the file cannot be opened or is too large
    // (nothing is sent); otherwise the outcome arrives through updateLog.
    bool uploadFirmware(const QString& path);

protected:
    void handleAnswer(int kind, const QByteArray& body) override;
};
