#pragma once

#include <QDialog>

class QDialogButtonBox;
class QGridLayout;
class QLabel;

// The about box: version, build, the maker's notices and the notices of the
// libraries in use.
class VersionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit VersionDialog(QWidget* parent = nullptr);

    // The about text with every placeholder filled.
    static QString aboutText();

private:
    QGridLayout* m_layout;
    QLabel* m_textLabel;
    QLabel* m_iconLabel;
    QDialogButtonBox* m_buttonBox;
};
