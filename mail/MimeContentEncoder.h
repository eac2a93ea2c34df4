#pragma once

#include <QByteArray>
#include <QObject>

// Turns the raw bytes of a body part into one MIME transfer encoding.
class MimeContentEncoder : public QObject
{
    Q_OBJECT
public:
    explicit MimeContentEncoder(QObject* parent = nullptr);
    virtual QByteArray encode(const QByteArray& data) = 0;
};
