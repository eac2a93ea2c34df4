/*
 * Checks that a directory has the layout of a complete fixture library and words the first problem
 * found. The checks run from the directory inwards, so an outer fault is named before one that
 * follows from it; the validity test is the same check with an empty answer.
 */
#include "LampLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("LampLibrary", text);
}

// "." and ".." are never counted; hidden entries are.
bool isEmptyDirectory(const QString& path)
{
    return QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
} // namespace

QString lampLibraryProblem(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return tr("the directory does not exist");
    if (isEmptyDirectory(path))
        return tr("the directory is empty");
    const QDir dir(path);
    const QString library = dir.filePath(QStringLiteral("device_library"));
    if (!QFileInfo(library).isDir())
        return tr("it has no 'device_library' folder");
    if (isEmptyDirectory(library))
        return tr("its 'device_library' folder is empty");
    const char* const required[] = {"version.txt", "main_device.xsd", "declarations.xsd",
                                    "device_description.xsd"};
    // Names are tested in the order listed, and the first one that is not a regular file is
    // reported; a folder of that name doesn't count.
    for (const char* name : required) {
        if (!QFileInfo(dir.filePath(QLatin1String(name))).isFile())
            return tr("it has no '%1'").arg(QLatin1String(name));
    }
    return QString();
}

bool isValidLampLibrary(const QString& path)
{
    return lampLibraryProblem(path).isEmpty();
}
