#pragma once

#include <QValidator>

// Decides while the operator types whether a raw RDM parameter value is acceptable, still
// incomplete or invalid: free text, text of a maximum length, or a number (decimal, "0x"
// hexadecimal or "0b" binary) of a byte width and signedness within a minimum and maximum. Text
// is counted in the UTF-8 bytes it is sent as; a number outside its width and signedness is
// refused whatever the minimum and maximum allow.
class RdmValueValidator : public QValidator
{
    Q_OBJECT
public:
    enum Mode
    {
        AnyMode = 0,
        TextMode = 1,
        NumberMode = 2
    };

    explicit RdmValueValidator(QObject* parent = nullptr);

    void setMode(int mode) { m_mode = mode; }
    void setMaxLength(quint16 length) { m_maxLength = length; }
    void setWidth(quint8 bytes) { m_width = bytes; }
    void setRange(qint64 bottom, qint64 top)
    {
        m_bottom = bottom;
        m_top = top;
    }
    void setSigned(bool on) { m_signed = on; }
    int mode() const { return m_mode; }
    quint16 maxLength() const { return m_maxLength; }
    quint8 width() const { return m_width; }
    qint64 bottom() const { return m_bottom; }
    qint64 top() const { return m_top; }
    bool isSigned() const { return m_signed; }

    State validate(QString& input, int& pos) const override;
    State validateNumber(const QString& text) const;
    State checkRange(qint64 value) const;
    // The numbers the width and signedness can carry.
    qint64 typeMinimum() const;
    qint64 typeMaximum() const;

private:
    int m_mode = AnyMode;
    quint16 m_maxLength = 0;
    quint8 m_width = 1;
    qint64 m_bottom = 0;
    qint64 m_top = 0;
    bool m_signed = false;
};
