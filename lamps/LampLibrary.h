#pragma once

#include <QString>

// True when the directory holds a complete fixture library: the directory and
// its "device_library" exist and are not empty, and the version file and the
// three schemas are in the directory itself.
bool isValidLampLibrary(const QString& path);

// Why the directory is no complete fixture library, in the operator's words
// ("it has no 'version.txt'"); empty when it is one.
QString lampLibraryProblem(const QString& path);
