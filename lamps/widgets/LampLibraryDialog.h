#pragma once

#include <QDialog>

class QLabel;

// The "Lamp Library Manager": where the fixture library is and which version
// is installed.
class LampLibraryDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LampLibraryDialog(QWidget* parent = nullptr);

private:
    QLabel* m_pathLabel;
    QLabel* m_versionLabel;
};
