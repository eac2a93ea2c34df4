/*
 * Works in two phases: unpacking and checking touch only the staging folder, then a loop swaps the
 * entries in one by one. setAside and movedIn record each move that succeeded, and the rollback at
 * the end works from these two lists alone. Both temporary folders delete themselves on return,
 * which after a success also disposes of the replaced entries. On failure cause is written
 * unconditionally, so it must not be null.
 */
#include "LampLibraryInstaller.h"

#include "LampLibrary.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

namespace {
// QFileInfo::exists follows links and is false for a dangling one, which would still occupy the
// name.
bool exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A link to a directory also counts as isDir; it is removed as a link, so that its target keeps
// its contents.
bool removeEntry(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

bool move(const QString& from, const QString& to)
{
    return QDir().rename(from, to);
}
} // namespace

bool LampLibraryInstaller::install(const QString& archivePath, const QString& libraryDirectory,
                                   QString* cause, const Progress& progress)
{
    const QDir library(libraryDirectory);
    // Hidden, so that nothing that lists the library takes them for a part of it.
    QTemporaryDir staging(library.filePath(QStringLiteral(".staging-XXXXXX")));
    if (!staging.isValid()) {
        *cause =
            tr("could not create a staging folder in '%1': %2").arg(libraryDirectory, staging.errorString());
        return false;
    }
    QString error;
    UnarchiveOptions options;
    options.maxEntries = maxEntries;
    options.progress = progress;
    if (!unarchiveFile(archivePath, staging.path(), &error, options)) {
        *cause = error;
        return false;
    }
    const QString problem = lampLibraryProblem(staging.path());
    if (!problem.isEmpty()) {
        *cause = tr("the archive holds no complete Lamp library: %1").arg(problem);
        return false;
    }

    QTemporaryDir aside(library.filePath(QStringLiteral(".previous-XXXXXX")));
    if (!aside.isValid()) {
        *cause = tr("could not create a folder in '%1': %2").arg(libraryDirectory, aside.errorString());
        return false;
    }
    // Hidden and System are included so that no unpacked entry is left behind in the staging
    // folder and deleted with it.
    const QStringList entries =
        QDir(staging.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QStringList setAside;
    QStringList movedIn;
    QString failed;
    for (const QString& name : entries) {
        const QString target = library.filePath(name);
        if (exists(target)) {
            if (!move(target, QDir(aside.path()).filePath(name))) {
                failed = target;
                break;
            }
            // Recorded before the second move, because that one may fail. If "b" of "a" and "b"
            // cannot move in, setAside holds both and movedIn only "a": the new "a" is removed,
            // then the old "a" and "b" return.
            setAside.append(name);
        }
        if (!move(QDir(staging.path()).filePath(name), target)) {
            failed = target;
            break;
        }
        movedIn.append(name);
    }
    if (failed.isEmpty())
        return true;

    // Back to the old library: the new entries go, the old ones return.
    bool restored = true;
    // The new entries go first, since the old ones need their names back. The call stands before
    // "&& restored" so that one failure does not skip the remaining entries.
    for (const QString& name : qAsConst(movedIn))
        restored = removeEntry(library.filePath(name)) && restored;
    for (const QString& name : qAsConst(setAside))
        restored = move(QDir(aside.path()).filePath(name), library.filePath(name)) && restored;
    if (!restored) {
        // What could not be put back must not be deleted with the folder.
        aside.setAutoRemove(false);
        *cause = tr("could not replace '%1'; the old library could not be put back completely, what is "
                    "left of it is in '%2'")
                     .arg(failed, aside.path());
        return false;
    }
    *cause = tr("could not replace '%1'").arg(failed);
    return false;
}
