#include "MimeText.h"

MimeText::MimeText(const QString& text)
{
    m_contentType = QStringLiteral("text/plain");
    m_charset = QStringLiteral("utf-8");
    m_encoding = _8Bit;
    setText(text);
}

MimeText::~MimeText() = default;

void MimeText::setText(const QString& text)
{
    m_text = text;
    // The part declares charset utf-8, so the body goes out as UTF-8; a text
    // body's line breaks are CR LF in every transfer encoding.
    m_content = toCrLf(text.toUtf8());
}
