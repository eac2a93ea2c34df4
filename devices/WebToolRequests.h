#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QFile;
class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QUrlQuery;
class WebInterfaceSignIn;

// What the requests to a device's web interface share: the access manager, whose sign-in answers
// the device's challenges with the credentials of its settings group; requests tagged with their
// kind for the answer handler; upload bodies; and the progress texts that go out through updateLog.
class WebToolRequests : public QObject
{
    Q_OBJECT
public:
    WebInterfaceSignIn* signIn() const { return m_signIn; }
    QNetworkAccessManager* manager() const { return m_manager; }
    // What the operator is told when a reply was stopped by its size or time limit.
    static QByteArray stoppedText(const QNetworkReply* reply, const QString& cause);

    // What the operator reads when a request ended because the sign-in was cancelled.
    static QByteArray signInCancelledText();

signals:
    void updateLog(const QByteArray& text, bool show = true);

protected:
    // group: the settings group of the remembered credentials.
    WebToolRequests(const QString& host, const QString& group, QObject* parent);

    // Called with every finished reply; the reply is released afterwards.
    virtual void handleReply(QNetworkReply* reply) = 0;
    // The kind a request was sent with, or -1 for an untagged one.
    static int kindOf(const QNetworkReply* reply);

    // A GET with the form content type.
    void getForm(int kind, QNetworkRequest request);
    // A POST of the URL-encoded form.
    void postForm(int kind, QNetworkRequest request, const QUrlQuery& form);
    // The form-data body of an upload owning the opened file (*file points to it); null, and the
    // operator told, when the file cannot be opened.
    QHttpMultiPart* openUpload(const QString& path, QFile** file);
    void postUpload(int kind, QNetworkRequest request, QHttpMultiPart* body);

    void reportUploadingFirmware();
    void reportUpdatingFirmware();
    void reportNoReply();
    // True, with a debug line (what, the URL without credentials, the error) and the no-reply
    // text for the operator, when the reply failed.
    bool reportIfFailed(QNetworkReply* reply, const char* what);

private:
    void managerFinished(QNetworkReply* reply);

    QNetworkAccessManager* m_manager;
    WebInterfaceSignIn* m_signIn;
};
