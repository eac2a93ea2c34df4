#pragma once

#include "MimeContentEncoder.h"

// Quoted-printable transfer encoding: printable ASCII stays, every other byte
// (and "=") becomes "=" and two upper-case hexadecimal digits.
class MimeQpEncoder : public MimeContentEncoder
{
    Q_OBJECT
public:
    explicit MimeQpEncoder(QObject* parent = nullptr);
    QByteArray encode(const QByteArray& data) override;
};
