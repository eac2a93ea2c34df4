/*
 * Edits one parameter value as text and converts between that text and raw bytes. The data type
 * given at construction decides the validator's mode, width and sign, and later how bytes and
 * setBytes convert. Typed text passes through the validator, and colour turns it orange while it
 * is not yet acceptable. Multi-byte numbers are written and read with the high byte first.
 */
#include "RdmValueLineEdit.h"

#include "RdmValueValidator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
// The numeric order matters: the constructor compares against SignedByte and SignedWord to choose
// a width, so each signed type must directly follow its unsigned partner, from narrow to wide.
enum DataType
{
    BitField = 1,
    Ascii = 2,
    UnsignedByte = 3,
    SignedByte = 4,
    UnsignedWord = 5,
    SignedWord = 6,
    UnsignedDWord = 7,
    SignedDWord = 8
};
} // namespace

RdmValueLineEdit::RdmValueLineEdit(int dataType, quint16 length, qint64 minimum, qint64 maximum,
                                   quint16 index, QWidget* parent)
    : QWidget(parent), m_dataType(dataType), m_length(length), m_validator(new RdmValueValidator(this))
{
    setObjectName(QStringLiteral("RdmValueLineEdit"));
    resize(299, 21);
    setWindowTitle(tr("Form"));
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setStyleSheet(QStringLiteral("color: rgb(126, 126, 126);"));
    layout->addWidget(m_label);
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("lineEdit"));
    layout->addWidget(m_lineEdit);
    // Index 0 means the value stands alone, so no number is shown beside it.
    if (index != 0)
        m_label->setText(QString::number(index));
    else
        m_label->hide();

    m_validator->setRange(minimum, maximum);
    const QString numberTip = tr("Decimal / 0x for HEX / 0b for BINARY");
    switch (dataType) {
    case BitField:
        m_validator->setMode(RdmValueValidator::NumberMode);
        m_validator->setWidth(1);
        m_lineEdit->setToolTip(tr("0 or 1"));
        break;
    case Ascii:
        m_validator->setMode(RdmValueValidator::TextMode);
        m_validator->setMaxLength(length);
        m_lineEdit->setToolTip(tr("ASCII or UTF-8 text"));
        break;
    case UnsignedByte:
    case SignedByte:
    case UnsignedWord:
    case SignedWord:
    case UnsignedDWord:
    case SignedDWord:
        m_validator->setMode(RdmValueValidator::NumberMode);
        // Types 3 and 4 take 1 byte, 5 and 6 take 2, 7 and 8 take 4.
        m_validator->setWidth(dataType <= SignedByte ? 1 : dataType <= SignedWord ? 2 : 4);
        m_validator->setSigned(dataType == SignedByte || dataType == SignedWord || dataType == SignedDWord);
        m_lineEdit->setToolTip(numberTip);
        break;
    default:
        m_validator->setMode(RdmValueValidator::AnyMode);
        break;
    }
    m_lineEdit->setValidator(m_validator);
    // textEdited fires for the operator's typing but not for setText, which is why takeEntry calls
    // colour itself.
    connect(m_lineEdit, &QLineEdit::textEdited, this, &RdmValueLineEdit::colour);
}

// The validator works on a copy because validate may rewrite its argument; a rewritten text counts
// as refused. An intermediate result is let through, as it would be while typing, and then shows
// in orange.
bool RdmValueLineEdit::takeEntry(const QString& text)
{
    QString entry = text;
    int position = entry.size();
    if (m_validator->validate(entry, position) == QValidator::Invalid || entry != text)
        return false;
    m_lineEdit->setText(text);
    colour();
    return true;
}

void RdmValueLineEdit::colour()
{
    m_lineEdit->setStyleSheet(m_lineEdit->hasAcceptableInput() ? QString()
                                                               : QStringLiteral("color: 'orange';"));
}

bool RdmValueLineEdit::holdsSendableText() const
{
    return m_lineEdit->text().isEmpty() || m_lineEdit->hasAcceptableInput();
}

// Converts to a 32-bit pattern first, then emits as many low bytes as the type has. "300" as an
// unsigned word is 0x012C and gives 01 2C; "-2" as a signed word is 0xFFFFFFFE and gives FF FE.
// ASCII text is returned as UTF-8 with no terminator. A type outside the enum gives an empty
// array.
QByteArray RdmValueLineEdit::bytes() const
{
    const QString text = m_lineEdit->text();
    if (m_dataType == Ascii) {
        m_bytes = text.toUtf8();
        return m_bytes;
    }
    quint32 value = 0;
    bool ok = false;
    // Prefixes are tested before the sign, so hex and binary entries are taken as bit patterns for
    // signed types too: "0xFF" in a signed byte gives FF.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        value = text.mid(2).toUInt(&ok, 16);
    } else if (text.startsWith(QLatin1String("0b"), Qt::CaseInsensitive)) {
        // Shifts in one digit at a time: "0b101" runs through 1, 2 and 5.
        for (int i = 2; i < text.size(); ++i)
            value = value * 2 + quint32(text.at(i).digitValue());
    } else if (m_dataType == SignedByte || m_dataType == SignedWord || m_dataType == SignedDWord) {
        value = quint32(text.toInt(&ok, 10));
    } else {
        value = text.toUInt(&ok, 10);
    }
    m_bytes.clear();
    switch (m_dataType) {
    case BitField:
    case UnsignedByte:
    case SignedByte:
        m_bytes.append(char(value & 0xFF));
        break;
    case UnsignedWord:
    case SignedWord:
        m_bytes.append(char((value >> 8) & 0xFF));
        m_bytes.append(char(value & 0xFF));
        break;
    case UnsignedDWord:
    case SignedDWord:
        for (int shift = 24; shift >= 0; shift -= 8)
            m_bytes.append(char((value >> shift) & 0xFF));
        break;
    default:
        break;
    }
    return m_bytes;
}

void RdmValueLineEdit::setBytes(const QByteArray* bytes)
{
    if (!bytes) {
        m_lineEdit->clear();
        return;
    }
    // Goes through quint8 because char may be signed: FE would otherwise widen to FFFFFFFE and
    // overwrite the higher bytes when the parts are combined.
    const auto at = [bytes](int i) { return quint32(quint8(bytes->at(i))); };
    switch (m_dataType) {
    case BitField:
    case SignedByte:
        if (!bytes->isEmpty())
            m_lineEdit->setText(QString::number(qint8(at(0))));
        break;
    case UnsignedByte:
        if (!bytes->isEmpty())
            m_lineEdit->setText(QString::number(at(0)));
        break;
    case Ascii: {
        // Text ends at the first zero byte, if there is one; what follows it is padding to this
        // editor and is not shown.
        const int end = bytes->indexOf('\0');
        m_lineEdit->setText(QString::fromUtf8(end < 0 ? *bytes : bytes->left(end)));
        break;
    }
    case UnsignedWord:
    case SignedWord:
        // The text stays as it was unless the declared length is 2 and both bytes are there. FF FE
        // combines to 65534, shown as -2 for the signed type.
        if (m_length == 2 && bytes->size() >= 2) {
            const quint16 word = quint16(at(0) << 8 | at(1));
            m_lineEdit->setText(m_dataType == UnsignedWord ? QString::number(word)
                                                           : QString::number(qint16(word)));
        }
        break;
    case UnsignedDWord:
    case SignedDWord:
        if (m_length == 4 && bytes->size() >= 4) {
            const quint32 word = at(0) << 24 | at(1) << 16 | at(2) << 8 | at(3);
            m_lineEdit->setText(m_dataType == UnsignedDWord ? QString::number(word)
                                                            : QString::number(qint32(word)));
        }
        break;
    default:
        break;
    }
}
