#pragma once

#include <QByteArray>
#include <QString>

// The value of an HTTP "Authorization" header for basic authentication:
// "Basic " followed by the Base64 of the UTF-8 of "user:password".
QByteArray makeBasicAuthorization(const QString& user, const QString& password);
