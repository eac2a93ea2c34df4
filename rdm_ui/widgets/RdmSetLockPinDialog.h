#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// Asks for the current lock PIN and a new one typed twice; OK only while both new entries agree.
class RdmSetLockPinDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RdmSetLockPinDialog(QWidget* parent = nullptr);

    // The digits typed, as numbers; 0 when nothing was typed.
    quint16 oldPin() const;
    quint16 newPin() const;

    QLineEdit* oldPinEdit() const { return m_oldPin; }
    QLineEdit* newPinEdit() const { return m_newPin; }
    QLineEdit* confirmPinEdit() const { return m_confirmPin; }
    QLabel* validateLabel() const { return m_validateLabel; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }

public slots:
    // Enables OK and shows the check mark when the new PIN and its confirmation are equal.
    void validateNewPin(const QString& text = QString());

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    QLineEdit* pinEdit(const char* name);

    QLabel* m_oldLabel;
    QLabel* m_newLabel;
    QLabel* m_confirmLabel;
    QLineEdit* m_oldPin;
    QLineEdit* m_newPin;
    QLineEdit* m_confirmPin;
    QLabel* m_validateLabel;
    QDialogButtonBox* m_buttonBox;
};
