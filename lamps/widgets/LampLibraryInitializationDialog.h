#pragma once

#include <QDialog>

class QLabel;

// Shown at start-up when the fixture library is missing or incomplete: tells
// the operator where the program looks for it.
class LampLibraryInitializationDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LampLibraryInitializationDialog(QWidget* parent = nullptr);

private:
    QLabel* m_text;
};
