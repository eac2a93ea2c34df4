#pragma once

#include <QMessageBox>

// A message box for texts that list what the program found: names too long to read are shortened
// in their middle, the text is shown as it is (never read as markup), and a text taller than the
// screen scrolls inside the box, so that the box and its buttons always lie on the screen.
class ScreenMessageBox : public QMessageBox
{
    Q_OBJECT
public:
    ScreenMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons = NoButton,
                     QWidget* parent = nullptr);

    // A modal box with one OK button, as QMessageBox::critical and ::warning show them.
    static void critical(QWidget* parent, const QString& title, const QString& text);
    static void warning(QWidget* parent, const QString& title, const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Moves the text into a scroll area when the box is taller than the screen's free height.
    void fitScreen();
};
