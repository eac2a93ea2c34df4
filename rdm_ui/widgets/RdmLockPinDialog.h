#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// Asks for the current lock PIN (four digits, never shown) before a device's lock state changes.
class RdmLockPinDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RdmLockPinDialog(QWidget* parent = nullptr);

    // The digits typed, as a number; 0 when nothing was typed.
    quint16 pin() const;

    QLineEdit* lineEdit() const { return m_lineEdit; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();

    QLabel* m_label;
    QLineEdit* m_lineEdit;
    QDialogButtonBox* m_buttonBox;
};
