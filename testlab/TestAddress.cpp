/*
 * Screens typed address text down to one host and builds plain http URLs from the parsed result,
 * so that request code works with a QHostAddress and not with raw text. A null address is the sign
 * of refusal that callers test for.
 */
#include "TestAddress.h"

QHostAddress TestAddress::parseHost(const QString& text)
{
    QHostAddress address;
    if (!address.setAddress(text))
        return QHostAddress();
    if (address.isNull() || address.isMulticast() || address.isBroadcast() ||
        address == QHostAddress(QHostAddress::AnyIPv4) || address == QHostAddress(QHostAddress::AnyIPv6))
        return QHostAddress();
    return address;
}

QUrl TestAddress::httpUrl(const QHostAddress& host, const QString& path)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host.toString());
    url.setPath(path);
    return url;
}

QUrl TestAddress::httpUrl(const QHostAddress& host, const QString& path, const QString& user,
                          const QString& password)
{
    QUrl url = httpUrl(host, path);
    url.setUserName(user);
    // An empty, not a null, password keeps the ":" of "user:@host".
    url.setPassword(password.isNull() ? QStringLiteral("") : password);
    return url;
}

QString TestAddress::setupError(const QString& text, const QString& field)
{
    // The two-argument arg() fills both places in one pass, so a "%2" in the refused text stays as
    // typed. The word ERROR makes TvrDmxTest::noteLine() count the line.
    return QStringLiteral("--> ERROR::Setup: invalid address %1 for %2").arg(text, field);
}
