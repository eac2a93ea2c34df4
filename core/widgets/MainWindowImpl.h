/*
 * Declares a QMainWindow subclass that adds nothing but its constructor.
 */
#pragma once

#include <QMainWindow>

// The program's main window.
class MainWindowImpl : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindowImpl(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
};
