/*
 * Appends three runs of 256 texts, in the order of the DisplayMode values that text() multiplies
 * by 256.
 */
#include "DmxValueTexts.h"

DmxValueTexts::DmxValueTexts()
{
    m_texts.reserve(3 * 256);
    const auto add = [this](const QString& text) {
        QStaticText staticText(text);
        staticText.setTextFormat(Qt::PlainText);
        m_texts.append(staticText);
    };
    for (int level = 0; level < 256; ++level)
        add(QString::number(level));
    for (int level = 0; level < 256; ++level)
        add(QStringLiteral("%1").arg(level, 2, 16, QLatin1Char('0')).toUpper());
    // Level 128 gives 12800 / 255 = 50; only 255 reaches 100.
    for (int level = 0; level < 256; ++level)
        add(QStringLiteral("%1%").arg(level * 100 / 255));
}
