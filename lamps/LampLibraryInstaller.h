#pragma once

#include <QString>

// Puts a downloaded library archive in place of the installed library, and
// only when the archive holds a complete one: it is unpacked into a staging
// folder inside the library directory and checked there; then its top-level
// entries are moved over the old ones, which are set aside first and put back
// when a move fails. Other files of the library directory stay.
class LampLibraryInstaller
{
public:
    // True when the new library is in place. Otherwise the old library is as
    // it was and cause says why.
    static bool install(const QString& archivePath, const QString& libraryDirectory, QString* cause);
};
