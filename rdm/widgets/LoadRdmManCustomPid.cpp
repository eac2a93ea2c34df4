#include "LoadRdmManCustomPid.h"

#include "RdmManCustomPid.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

void loadRdmManCustomPid(QWidget* parent)
{
    const QString path = QFileDialog::getOpenFileName(
        parent, QCoreApplication::translate("LoadRdmManCustomPid", "Load Custom PIDs"), QString(),
        QCoreApplication::translate("LoadRdmManCustomPid", "Custom PID (*.xml)"));
    if (path.isEmpty())
        return;
    const QString problem = checkRdmManCustomPidFile(path);
    if (!problem.isEmpty())
        QMessageBox::warning(parent, QCoreApplication::translate("LoadRdmManCustomPid", "Load Custom PIDs"),
                             problem);
}
