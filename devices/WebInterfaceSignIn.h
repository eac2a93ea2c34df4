#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

// The sign-in of one web-interface window: device address, user "tally", the password in use, and the
// answer to the device's authentication challenge (the remembered password once, then the operator).
class WebInterfaceSignIn : public QObject
{
    Q_OBJECT
public:
    // What the operator typed in the prompt.
    struct Answer
    {
        QString password;
        bool remember = false;
    };
    // Asks the operator for the password of deviceInfo ("<realm> at <host>"); refused: the device
    // turned down the password tried before. False when cancelled.
    using Prompt = std::function<bool(const QString& deviceInfo, bool refused, Answer& answer)>;
    // Whether the prompt may be shown at this moment.
    using PromptAllowed = std::function<bool()>;

    // settingsGroup names the remembered password shared by every device of that kind.
    WebInterfaceSignIn(const QString& host, const QString& settingsGroup, QObject* parent = nullptr);

    const QString& host() const { return m_host; }
    const QString& user() const { return m_user; }
    const QString& password() const { return m_password; }
    bool storedPasswordTried() const { return m_storedPasswordTried; }
    // The last challenge was left without a password: the operator cancelled, or no prompt could
    // be shown. A request that then fails was not lost on the network.
    bool signInCancelled() const { return m_cancelled; }

    void setPrompt(Prompt prompt) { m_prompt = std::move(prompt); }
    void setPromptAllowed(PromptAllowed allowed) { m_promptAllowed = std::move(allowed); }

    // "http://<user>:<password>@<host><path>". User and password go in through QUrl's setters, so
    // characters such as "@", "/", "#" or ":" in them never change where the request goes.
    QUrl url(const QString& path) const;
    // The basic "Authorization" header value for the user and the password in use.
    QByteArray authorization() const;
    // A URL as it may be logged: without user and password.
    static QString loggable(const QUrl& url);

    // The remembered password of a settings group (decoded), and storing one.
    static QString rememberedPassword(const QString& settingsGroup);
    static void rememberPassword(const QString& settingsGroup, const QString& password);

    // Answers the device's challenge for realm: the remembered password the first time, afterwards
    // the operator's prompt when it is allowed. True when a password is now in use for a new try;
    // false (cancelled) when none was given and the request fails.
    bool answerChallenge(const QString& realm);

private:
    QString m_host;
    QString m_settingsGroup;
    QString m_user;
    QString m_password;
    bool m_storedPasswordTried = false;
    bool m_cancelled = false;
    Prompt m_prompt;
    PromptAllowed m_promptAllowed;
};
