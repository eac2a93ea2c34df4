#include "BasicAuthorization.h"

QByteArray makeBasicAuthorization(const QString& user, const QString& password)
{
    // One-step substitution: a "%1" inside the user name is not replaced again. UTF-8 whatever the
    // locale, so the same password gives the same header on every machine.
    const QString credentials = QStringLiteral("%1:%2").arg(user, password);
    return QByteArrayLiteral("Basic ") + credentials.toUtf8().toBase64();
}
