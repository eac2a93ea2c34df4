#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class BoundedHttpRequest;
class QUrlQuery;
class WebFormParts;
class WebInterfaceSignIn;

// What the requests to a device's web interface share: bounded requests whose sign-in answers the
// device's challenges with the credentials of its settings group; requests tagged with their kind
// for the answer handler; upload bodies; and the progress texts that go out through updateLog.
// The requests are children of this object and go with it, so no answer is handled once the
// window that owns it is gone.
class WebToolRequests : public QObject
{
    Q_OBJECT
public:
    // The time a profile list may take as a whole: a few kilobytes, which a device that trickles
    // them would otherwise keep coming for hours.
    static constexpr int ListDeadlineMs = 30000;

    WebInterfaceSignIn* signIn() const { return m_signIn; }
    void setListDeadline(int milliseconds) { m_listDeadlineMs = milliseconds; }
    int listDeadline() const { return m_listDeadlineMs; }
    // What the operator is told when a reply was stopped by one of its limits.
    static QByteArray stoppedText(const BoundedHttpRequest* request);

    // What the operator reads when a request ended because the sign-in was cancelled.
    static QByteArray signInCancelledText();

signals:
    void updateLog(const QByteArray& text, bool show = true);
    // Every request as it finishes, before its answer is handled (the URL may carry the password).
    void requestFinished(const QUrl& url);

protected:
    // group: the settings group of the remembered credentials; failureText: the debug line's start
    // when a request fails.
    WebToolRequests(const QString& host, const QString& group, const char* failureText, QObject* parent);

    // Called with the answer of every successful tagged request.
    virtual void handleAnswer(int kind, const QByteArray& body) = 0;

    // A GET with the form content type; kind -1: the answer is dropped. deadlineMs: the time the
    // whole request may take (0: none).
    void getForm(int kind, const QUrl& url, const QByteArray& authorization = QByteArray(),
                 int deadlineMs = 0);
    // A POST of the URL-encoded form.
    void postForm(int kind, const QUrl& url, const QUrlQuery& form,
                  const QByteArray& authorization = QByteArray());
    // The form-data body of an upload with the file at path opened; null, and the operator told,
    // when the file cannot be opened or is larger than maxSize bytes, the most the device takes.
    std::unique_ptr<WebFormParts> openUpload(const QString& path, qint64 maxSize);
    void postUpload(int kind, const QUrl& url, const WebFormParts& form,
                    const QByteArray& authorization = QByteArray());

    void reportUploadingFirmware();
    void reportUpdatingFirmware();

private:
    BoundedHttpRequest* send(int kind, const QByteArray& method, const QUrl& url,
                             const QByteArray& authorization);
    void requestDone(BoundedHttpRequest* request, int kind);
    // True, with a debug line (what, the URL without credentials, the error) and the no-reply
    // text for the operator, when the request failed.
    bool reportIfFailed(const BoundedHttpRequest* request);

    WebInterfaceSignIn* m_signIn;
    const char* m_failureText;
    int m_listDeadlineMs = ListDeadlineMs;
};
