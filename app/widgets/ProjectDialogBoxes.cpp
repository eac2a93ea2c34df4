#include "ProjectDialogBoxes.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

bool ProjectDialogBoxes::confirm(const QString& text)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

QString ProjectDialogBoxes::openFileName(const QString& caption, const QString& filter)
{
    return QFileDialog::getOpenFileName(nullptr, caption, QString(), filter);
}

QString ProjectDialogBoxes::saveFileName(const QString& caption, const QString& proposedName,
                                         const QString& filter)
{
    return QFileDialog::getSaveFileName(nullptr, caption, proposedName, filter);
}

void ProjectDialogBoxes::warning(const QString& title, const QString& text)
{
    QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
}

void ProjectDialogBoxes::critical(const QString& title, const QString& text)
{
    QMessageBox::critical(nullptr, title, text, QMessageBox::Ok);
}

void ProjectDialogBoxes::setBusy(bool busy)
{
    // Paired calls only: the override cursor is a stack.
    if (busy) {
        ++m_busyDepth;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busyDepth > 0) {
        --m_busyDepth;
        QApplication::restoreOverrideCursor();
    }
}

void ProjectDialogBoxes::install()
{
    static ProjectDialogBoxes boxes;
    ProjectDialogs::install(&boxes);
}
