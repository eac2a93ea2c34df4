#include "RdmLockPinDialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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
    m_lineEdit->setInputMask(QStringLiteral("0000"));
    m_lineEdit->setText(QString());
    // A mask leaves the cursor behind its blanks, where no digit can be typed.
    m_lineEdit->setCursorPosition(0);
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
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}
