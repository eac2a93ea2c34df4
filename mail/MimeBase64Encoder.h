#pragma once

#include "MimeContentEncoder.h"

// Base64 transfer encoding (standard alphabet with "=" fill).
class MimeBase64Encoder : public MimeContentEncoder
{
    Q_OBJECT
public:
    explicit MimeBase64Encoder(QObject* parent = nullptr);
    QByteArray encode(const QByteArray& data) override;
};
