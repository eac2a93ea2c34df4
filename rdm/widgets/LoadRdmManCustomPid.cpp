/*
 * Shows the file dialog and passes the chosen path to RdmManCustomPid::loadFile(); a cancelled
 * dialog gives an empty path and leaves the catalogue alone.
 */
#include "LoadRdmManCustomPid.h"

#include "RdmManCustomPid.h"

#include <QCoreApplication>
#include <QFileDialog>

void loadRdmManCustomPid(RdmContainer& catalogue)
{
    const QString path = QFileDialog::getOpenFileName(
        nullptr, QCoreApplication::translate("LoadRdmManCustomPid", "Load Custom PIDs"), QString(),
        QCoreApplication::translate("LoadRdmManCustomPid", "Custom PID (*.xml)"));
    if (path.isEmpty())
        return;
    RdmManCustomPid::loadFile(path, catalogue);
}
