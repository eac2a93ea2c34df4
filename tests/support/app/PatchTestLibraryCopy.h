#pragma once

// A fresh copy of the patch tests' fixture library, made the program's library, as the patch and
// fixture tests start each test function (they then load its enumerations and start a project).

#include "PatchTestLibrary.h"
#include "Preferences.h"

#include <QDir>
#include <QString>

// Empties libraryPath, writes the library there and makes it the program's.
inline bool freshPatchTestLibrary(const QString& libraryPath)
{
    QDir(libraryPath).removeRecursively();
    if (!QDir().mkpath(libraryPath) || !PatchTestLibrary::write(libraryPath))
        return false;
    Preferences::instance()->setLampLibraryPath(libraryPath);
    return true;
}
