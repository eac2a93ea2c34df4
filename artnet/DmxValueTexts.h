#pragma once

#include <QStaticText>
#include <QString>
#include <QVector>

// The 768 prepared level texts every channel cell draws from: index display mode × 256 + level,
// mode 0 decimal ("%1"), 1 two upper-case hexadecimal digits ("%02X"), 2 percent ("%1%" of
// level × 100 / 255, truncated). Built once and shared, so drawing a level never formats text.
class DmxValueTexts
{
public:
    enum DisplayMode
    {
        Decimal = 0,
        Hexadecimal = 1,
        Percent = 2
    };

    DmxValueTexts();

    const QStaticText& at(int index) const { return m_texts.at(index); }
    const QStaticText& text(int displayMode, int level) const
    {
        return m_texts.at(displayMode * 256 + level);
    }
    int count() const { return m_texts.size(); }

private:
    QVector<QStaticText> m_texts;
};
