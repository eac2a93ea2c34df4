#pragma once

#include "MimePart.h"

#include <QString>

// A plain-text body part ("text/plain", UTF-8, 8bit).
class MimeText : public MimePart
{
public:
    explicit MimeText(const QString& text = QString());
    ~MimeText() override;

    void setText(const QString& text);
    const QString& getText() const { return m_text; }

protected:
    QString m_text;
};
