#pragma once

#include "WebToolRequests.h"

// The OrviNode web-interface client: a ping of the start page and the firmware upload to
// "/api/software/upload" (credentials in the URL and, for the upload, in the "Authorization" header).
class OrvinodeProfileRequests : public WebToolRequests
{
    Q_OBJECT
public:
    explicit OrvinodeProfileRequests(const QString& host, QObject* parent = nullptr);

    void pingWebInterface();
    // false when the file cannot be opened (nothing is sent); the outcome arrives through updateLog.
    bool uploadFirmware(const QString& path);

protected:
    void handleAnswer(int kind, const QByteArray& body) override;
};
