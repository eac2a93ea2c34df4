#pragma once

#include <QString>

// True when the directory holds a complete fixture library.
bool isValidLampLibrary(const QString& path);
