#pragma once

// A new project over a fresh copy of the patch tests' fixture library, as the patch and fixture
// tests start each test function.

#include "GlobalVar.h"
#include "PatchTestLibrary.h"
#include "Preferences.h"

#include <QDir>
#include <QString>

// Empties libraryPath, writes the library there, makes it the program's and starts a new project.
inline bool newProjectOverPatchTestLibrary(const QString& libraryPath)
{
    QDir(libraryPath).removeRecursively();
    if (!QDir().mkpath(libraryPath) || !PatchTestLibrary::write(libraryPath))
        return false;
    Preferences::instance()->setLampLibraryPath(libraryPath);
    GlobalVar::instance().loadLampEnumerations();
    return GlobalVar::instance().newProject();
}
