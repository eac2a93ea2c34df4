/*
 * Lays out three masked PIN fields, an icon and OK/Cancel buttons, and gives the typed PINs back
 * as numbers. Editing either new-PIN field runs validateNewPin, which compares the two and sets
 * the OK button and icon from the result. The old PIN takes no part in that check. The dialog
 * itself sends nothing: the caller reads oldPin and newPin once it has been accepted.
 */
#include "RdmSetLockPinDialog.h"

#include "RdmUiResources.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
// Strips blanks, then converts. With at most four digits the result cannot pass 9999, so the cast
// to quint16 loses nothing. Leading zeros vanish: "0042" gives 42.
quint16 digits(const QLineEdit* edit)
{
    return quint16(edit->text().remove(QLatin1Char(' ')).toUInt());
}
} // namespace

RdmSetLockPinDialog::RdmSetLockPinDialog(QWidget* parent) : QDialog(parent)
{
    registerRdmUiResources();
    setObjectName(QStringLiteral("RdmSetLockPinDialog"));
    resize(218, 121);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_oldLabel = new QLabel(this);
    m_newLabel = new QLabel(this);
    m_confirmLabel = new QLabel(this);
    m_oldPin = pinEdit("oldPin");
    m_newPin = pinEdit("newPin");
    m_confirmPin = pinEdit("confirmPin");
    m_validateLabel = new QLabel(this);
    m_validateLabel->setObjectName(QStringLiteral("validateLabel"));
    m_validateLabel->setFixedSize(16, 16);
    m_validateLabel->setScaledContents(true);
    grid->addWidget(m_oldLabel, 0, 0);
    grid->addWidget(m_oldPin, 0, 1);
    grid->addWidget(m_newLabel, 1, 0);
    grid->addWidget(m_newPin, 1, 1);
    grid->addWidget(m_confirmLabel, 2, 0);
    grid->addWidget(m_confirmPin, 2, 1);
    grid->addWidget(m_validateLabel, 2, 2);
    layout->addLayout(grid);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Both fields are watched, since a change in either one can make or break the match.
    connect(m_newPin, &QLineEdit::textChanged, this, &RdmSetLockPinDialog::validateNewPin);
    connect(m_confirmPin, &QLineEdit::textChanged, this, &RdmSetLockPinDialog::validateNewPin);
    retranslateUi();
    // Run once by hand, as no textChanged has fired yet and the icon and OK button need a starting
    // state.
    validateNewPin();
}

QLineEdit* RdmSetLockPinDialog::pinEdit(const char* name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setEchoMode(QLineEdit::Password);
    edit->setAlignment(Qt::AlignCenter);
    // Up to four digits. No input mask: its blanks would show as bullets before anything is
    // typed, and the operator could not see how many digits went in.
    edit->setMaxLength(4);
    // Parented to the edit, so the validator is deleted along with it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), edit));
    return edit;
}

quint16 RdmSetLockPinDialog::oldPin() const
{
    return digits(m_oldPin);
}

quint16 RdmSetLockPinDialog::newPin() const
{
    return digits(m_newPin);
}

void RdmSetLockPinDialog::validateNewPin(const QString&)
{
    // Compares the texts, not the numbers: "042" and "42" both convert to 42 but do not match
    // here. Two empty fields do match.
    const bool equal = m_newPin->text() == m_confirmPin->text();
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(equal);
    m_validateLabel->setPixmap(
        QPixmap(equal ? QStringLiteral(":/icons/checkok_ico") : QStringLiteral(":/icons/checkerror_ico")));
    m_validateLabel->setProperty("valid", equal);
}

void RdmSetLockPinDialog::retranslateUi()
{
    // Named as the device list's action that opens it.
    setWindowTitle(tr("Set lock pin"));
    m_oldLabel->setText(tr("Old:"));
    m_newLabel->setText(tr("New:"));
    m_confirmLabel->setText(tr("Confirm:"));
}

void RdmSetLockPinDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}
