#include "WebInterfaceSignIn.h"

#include "BasicAuthorization.h"

#include <QSettings>

namespace {
const QString passwordKey = QStringLiteral("password");

// The request sends a URL's password as its Latin-1 bytes; a text whose Latin-1 bytes are the
// password's UTF-8 bytes puts UTF-8 on the wire, as the "Authorization" header does, so "ä" reaches the
// device the same way on every path.
QString basicChallengePassword(const QString& password)
{
    return QString::fromLatin1(password.toUtf8());
}
} // namespace

WebInterfaceSignIn::WebInterfaceSignIn(const QString& host, const QString& settingsGroup, QObject* parent)
    : QObject(parent), m_host(host), m_settingsGroup(settingsGroup), m_user(QStringLiteral("tally"))
{
}

QUrl WebInterfaceSignIn::url(const QString& path) const
{
    QUrl result;
    result.setScheme(QStringLiteral("http"));
    result.setUserName(m_user, QUrl::DecodedMode);
    result.setPassword(basicChallengePassword(m_password), QUrl::DecodedMode);
    result.setHost(m_host);
    result.setPath(path, QUrl::DecodedMode);
    return result;
}

QByteArray WebInterfaceSignIn::authorization() const
{
    return makeBasicAuthorization(m_user, m_password);
}

QString WebInterfaceSignIn::loggable(const QUrl& url)
{
    return url.toString(QUrl::RemoveUserInfo);
}

QString WebInterfaceSignIn::rememberedPassword(const QString& settingsGroup)
{
    QSettings settings;
    const QByteArray stored = settings.value(settingsGroup + QLatin1Char('/') + passwordKey).toByteArray();
    return QString::fromUtf8(QByteArray::fromBase64(stored));
}

void WebInterfaceSignIn::rememberPassword(const QString& settingsGroup, const QString& password)
{
    QSettings settings;
    settings.setValue(settingsGroup + QLatin1Char('/') + passwordKey,
                      QString::fromLatin1(password.toUtf8().toBase64()));
}

bool WebInterfaceSignIn::answerChallenge(const QString& realm)
{
    m_cancelled = false;
    if (!m_storedPasswordTried) {
        const QString stored = rememberedPassword(m_settingsGroup);
        if (!stored.isEmpty()) {
            m_password = stored;
            m_storedPasswordTried = true;
            return true;
        }
    }
    // A challenge while a password is in use (in the URL or given to the last challenge) means the
    // device turned that password down.
    const bool refused = !m_password.isEmpty();
    if (!m_prompt || (m_promptAllowed && !m_promptAllowed())) {
        m_cancelled = true;
        return false;
    }
    const QString deviceInfo = QStringLiteral("%1 at %2").arg(realm, m_host);
    Answer answer;
    if (!m_prompt(deviceInfo, refused, answer)) {
        m_cancelled = true;
        return false;
    }
    m_password = answer.password;
    if (answer.remember)
        rememberPassword(m_settingsGroup, m_password);
    return true;
}
