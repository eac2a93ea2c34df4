/*
 * Runs each question or message as a modal box and turns the button clicked into the caller's
 * result. Progress works across calls: the first report starts a clock, a later one opens the
 * window once the operation has lasted long enough, and endProgress closes it and resets the
 * clock. One static instance is handed to ProjectDialogs, so the busy depth and the progress state
 * are shared by the operations that use it.
 */
#include "ProjectDialogBoxes.h"

#include "ProjectProgressWindow.h"
#include "ScreenMessageBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
// The texts name files, their causes and devices: shown as they are, never read as markup, and
// within the screen however many they name.
void showBox(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    ScreenMessageBox box(icon, title, text, QMessageBox::Ok);
    box.exec();
}
} // namespace

bool ProjectDialogBoxes::confirm(const QString& text)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    // Escape and closing the box count as Cancel, so only OK, which Enter also presses, returns
    // true.
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

ProjectDialogBoxes::KeptFileChoice ProjectDialogBoxes::keepOrReplace(const QString& text)
{
    ScreenMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, QMessageBox::Cancel);
    // Keeping loses nothing, so it is what Enter does; replacing has to be chosen.
    QPushButton* keep = box.addButton(QApplication::translate("ProjectDialogBoxes", "Keep the file"),
                                      QMessageBox::AcceptRole);
    QPushButton* replace = box.addButton(QApplication::translate("ProjectDialogBoxes", "Replace the file"),
                                         QMessageBox::DestructiveRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    // For buttons added with their own text exec() returns an opaque value, so the clicked button
    // is compared by pointer. Whatever is neither of the two, Escape included, ends as Cancel.
    if (box.clickedButton() == keep)
        return KeptFileChoice::Keep;
    if (box.clickedButton() == replace)
        return KeptFileChoice::Replace;
    return KeptFileChoice::Cancel;
}

QString ProjectDialogBoxes::openFileName(const QString& caption, const QString& filter)
{
    // Cancelling the file dialog gives an empty string.
    return QFileDialog::getOpenFileName(nullptr, caption, QString(), filter);
}

QString ProjectDialogBoxes::saveFileName(const QString& caption, const QString& proposedName,
                                         const QString& filter)
{
    return QFileDialog::getSaveFileName(nullptr, caption, proposedName, filter);
}

void ProjectDialogBoxes::warning(const QString& title, const QString& text)
{
    showBox(QMessageBox::Warning, title, text);
}

void ProjectDialogBoxes::critical(const QString& title, const QString& text)
{
    showBox(QMessageBox::Critical, title, text);
}

void ProjectDialogBoxes::setBusy(bool busy)
{
    // Paired calls only: the override cursor is a stack.
    if (busy) {
        ++m_busyDepth;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busyDepth > 0) {
        // Two calls with true and one with false leave a depth of 1 and the wait cursor showing. A
        // call with false at depth 0 is ignored, so it cannot pop a cursor set by other code.
        --m_busyDepth;
        QApplication::restoreOverrideCursor();
    }
}

void ProjectDialogBoxes::progress(const QString& text, quint64 done, quint64 total)
{
    if (!m_operation.isValid())
        m_operation.start();
    if (!m_progressWindow) {
        // Reports at 0 and 300 ms show nothing; one at 450 ms opens the window. The check runs
        // only when a report comes in, not on a timer.
        if (m_operation.elapsed() < progressDelayMs)
            return;
        // Over the program's window, so that it is seen where the operation was asked for.
        m_progressWindow = new ProjectProgressWindow(QApplication::activeWindow());
        // Closing deletes the window, which sets the QPointer to null, so the next long operation
        // creates a new one.
        m_progressWindow->setAttribute(Qt::WA_DeleteOnClose);
        m_progressWindow->setProgress(text, done, total);
        m_progressWindow->show();
        return;
    }
    m_progressWindow->setProgress(text, done, total);
}

void ProjectDialogBoxes::endProgress()
{
    // Done even when no window was opened, so that the next operation gets its full delay.
    m_operation.invalidate();
    if (m_progressWindow)
        m_progressWindow->close();
}

void ProjectDialogBoxes::install()
{
    // Lives until the program ends, since ProjectDialogs is given its address.
    static ProjectDialogBoxes boxes;
    ProjectDialogs::install(&boxes);
}
