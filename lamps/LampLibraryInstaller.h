#pragma once

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <functional>

// Puts a downloaded library archive in place of the installed library, and
// only when the archive holds a complete one: it is unpacked into a staging
// folder inside the library directory and checked there; then its top-level
// entries are moved over the old ones, which are set aside first and put back
// when a move fails. Other files of the library directory stay.
// It may run on any thread.
class LampLibraryInstaller
{
    Q_DECLARE_TR_FUNCTIONS(LampLibraryInstaller)
public:
    // The most entries a library archive may hold: a library of some ten thousand fixture types
    // stays well below; an archive of more is refused before anything is unpacked.
    static constexpr quint64 maxEntries = 50000;

    // Entries unpacked so far (checked, then written) and their total; false stops the install.
    using Progress = std::function<bool(quint64 done, quint64 total)>;

    // True when the new library is in place. Otherwise the old library is as
    // it was and cause says why. progress, when given, is called on the installing thread.
    static bool install(const QString& archivePath, const QString& libraryDirectory, QString* cause,
                        const Progress& progress = Progress());
};
