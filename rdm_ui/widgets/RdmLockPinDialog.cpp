/*
 * Asks for a PIN of up to four digits with hidden input and gives it back as a number. The caller
 * reads pin() after the dialog has been accepted; the buttons do no checking of their own, so OK
 * also closes it on an empty or short entry.
 */
#include "RdmLockPinDialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

RdmLockPinDialog::RdmLockPinDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RdmLockPinDialog"));
    resize(198, 76);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("lineEdit"));
    m_lineEdit->setEchoMode(QLineEdit::Password);
    m_lineEdit->setAlignment(Qt::AlignCenter);
    // Up to four digits. No input mask: its blanks would show as bullets before anything is
    // typed, and the operator could not see how many digits went in.
    m_lineEdit->setMaxLength(4);
    // Zero digits match as well, so an empty field is acceptable input and can be cleared freely.
    m_lineEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), m_lineEdit));
    row->addWidget(m_label);
    row->addWidget(m_lineEdit);
    layout->addLayout(row);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    retranslateUi();
}

quint16 RdmLockPinDialog::pin() const
{
    // Leading zeros are lost, so "0042" gives 42 and cannot be told from "42". Four digits reach
    // 9999 at most, which fits in 16 bits.
    return quint16(m_lineEdit->text().remove(QLatin1Char(' ')).toUInt());
}

void RdmLockPinDialog::retranslateUi()
{
    setWindowTitle(tr("Dialog"));
    m_label->setText(tr("PIN:"));
}

void RdmLockPinDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Window title and label are set in code, so they have to be translated again here.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}
