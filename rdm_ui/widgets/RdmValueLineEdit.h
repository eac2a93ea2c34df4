#pragma once

#include <QByteArray>
#include <QWidget>

class QLabel;
class QLineEdit;
class RdmValueValidator;

// The editor of one raw value of a manufacturer-specific RDM parameter: an index label and a
// line edit that takes the value by its E1.20 data type and turns it into big-endian bytes.
class RdmValueLineEdit : public QWidget
{
    Q_OBJECT
public:
    RdmValueLineEdit(int dataType, quint16 length, qint64 minimum, qint64 maximum, quint16 index,
                     QWidget* parent = nullptr);

    // The value as parameter bytes; text that does not convert gives 0.
    QByteArray bytes() const;
    // Empty, or a value its data type and limits take: what the line edit holds can be sent.
    bool holdsSendableText() const;
    // Shows the bytes as text; none clears the editor.
    void setBytes(const QByteArray* bytes);
    // Takes text the operator typed elsewhere, as typing it here would: false, and the editor
    // unchanged, when its data type or limits refuse it.
    bool takeEntry(const QString& text);

    int dataType() const { return m_dataType; }
    quint16 length() const { return m_length; }
    QLineEdit* lineEdit() const { return m_lineEdit; }
    QLabel* label() const { return m_label; }
    RdmValueValidator* validator() const { return m_validator; }

private:
    void colour();

    int m_dataType;
    quint16 m_length;
    RdmValueValidator* m_validator;
    QLabel* m_label;
    QLineEdit* m_lineEdit;
    mutable QByteArray m_bytes;
};
