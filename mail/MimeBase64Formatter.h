#pragma once

#include "MimeContentFormatter.h"

// Writes Base64 text as lines of 76 characters, each ended by CR LF.
class MimeBase64Formatter : public MimeContentFormatter
{
    Q_OBJECT
public:
    explicit MimeBase64Formatter(QIODevice* target, QObject* parent = nullptr);

protected:
    qint64 writeData(const char* data, qint64 size) override;
};
