#pragma once

#include <QHostAddress>
#include <QString>
#include <QUrl>

// The addresses the production tests send to: only a text that parses as one
// unicast host is taken, so that no bad text turns into a broadcast, and URLs
// are built from the parsed address.
class TestAddress
{
public:
    // The host of the text, or a null address when the text is no address or
    // names no single host (null, 0.0.0.0, ::, broadcast, multicast).
    static QHostAddress parseHost(const QString& text);
    static bool isUnicastHost(const QString& text) { return !parseHost(text).isNull(); }

    // "http://<host><path>" with the host set through QUrl (an IPv6 address in
    // brackets).
    static QUrl httpUrl(const QHostAddress& host, const QString& path);
    // The same with a user name and a password (which may be empty) in the user info.
    static QUrl httpUrl(const QHostAddress& host, const QString& path, const QString& user,
                        const QString& password);

    // The log line of a refused address: its text and the field it came from.
    static QString setupError(const QString& text, const QString& field);
};
