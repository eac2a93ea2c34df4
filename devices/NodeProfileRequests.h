#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QFile;
class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;
class WebInterfaceSignIn;

// The DMX node profile list's requests to a node's web interface: the forty profiles, deleting and
// importing profiles, uploading firmware. Credentials travel in the URL only, never in an
// "Authorization" header; progress and answers go out through updateLog.
class NodeProfileRequests : public QObject
{
    Q_OBJECT
public:
    static constexpr int profileCount = 40;

    explicit NodeProfileRequests(const QString& host, QObject* parent = nullptr);

    WebInterfaceSignIn* signIn() const { return m_signIn; }
    QNetworkAccessManager* manager() const { return m_manager; }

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
    // false when the file cannot be opened (nothing is sent); the outcome arrives through updateLog.
    bool uploadProfile(const QString& path, int number);
    bool uploadFirmware(const QString& path);

signals:
    void updateLog(const QByteArray& text, bool show = true);
    void profileListRead(const QStringList& texts);

private slots:
    void managerFinished(QNetworkReply* reply);

private:
    enum Kind
    {
        ProfileList,
        Delete,
        ProfileUpload,
        FirmwareUpload,
        Ping
    };
    void get(Kind kind);
    QHttpMultiPart* openUpload(const QString& path, QFile** file);
    void post(Kind kind, const QUrl& url, QHttpMultiPart* body);

    QNetworkAccessManager* m_manager;
    WebInterfaceSignIn* m_signIn;
};
