#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class WebInterfaceSignIn;

// The OrviNode web-interface client: a ping of the start page and the firmware upload to
// "/api/software/upload" (credentials in the URL and, for the upload, in the "Authorization" header).
class OrvinodeProfileRequests : public QObject
{
    Q_OBJECT
public:
    explicit OrvinodeProfileRequests(const QString& host, QObject* parent = nullptr);

    WebInterfaceSignIn* signIn() const { return m_signIn; }

    void pingWebInterface();
    // false when the file cannot be opened (nothing is sent); the outcome arrives through updateLog.
    bool uploadFirmware(const QString& path);

signals:
    void updateLog(const QByteArray& text, bool show = true);

private slots:
    void managerFinished(QNetworkReply* reply);

private:
    QNetworkAccessManager* m_manager;
    WebInterfaceSignIn* m_signIn;
};
