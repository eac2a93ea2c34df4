#pragma once

#include "MimeText.h"

// An HTML body part ("text/html"), otherwise a text part.
class MimeHtml : public MimeText
{
public:
    explicit MimeHtml(const QString& html = QString());
    ~MimeHtml() override;

    void setHtml(const QString& html) { setText(html); }
    const QString& getHtml() const { return m_text; }
};
