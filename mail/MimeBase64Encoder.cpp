/*
 * Encodes a whole body as one unbroken Base64 line.
 */
#include "MimeBase64Encoder.h"

MimeBase64Encoder::MimeBase64Encoder(QObject* parent) : MimeContentEncoder(parent) {}

QByteArray MimeBase64Encoder::encode(const QByteArray& data)
{
    return data.toBase64();
}
