#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;

// The labelled command field in the main window's status bar; the field is
// disabled and nothing reads it.
class CommandLine : public QWidget
{
    Q_OBJECT
public:
    explicit CommandLine(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    QLineEdit* field() const { return m_field; }

private:
    QLabel* m_label;
    QHBoxLayout* m_layout;
    QLineEdit* m_field;
};
