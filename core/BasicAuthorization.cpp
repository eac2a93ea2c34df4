#include "BasicAuthorization.h"

QByteArray makeBasicAuthorization(const QString& user, const QString& password)
{
    // One-step substitution: a "%1" inside the user name is not replaced again.
    const QString credentials = QStringLiteral("%1:%2").arg(user, password);
    return QByteArrayLiteral("Basic ") + credentials.toLocal8Bit().toBase64();
}
