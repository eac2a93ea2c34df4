#pragma once

#include "MimeContentFormatter.h"

// Writes quoted-printable text in lines of at most 76 characters with soft
// line breaks ("=" CR LF), never splitting an "=XX" escape.
class MimeQPFormatter : public MimeContentFormatter
{
    Q_OBJECT
public:
    explicit MimeQPFormatter(QIODevice* target, QObject* parent = nullptr);

protected:
    qint64 writeData(const char* data, qint64 size) override;

private:
    int m_column = 0;
};
