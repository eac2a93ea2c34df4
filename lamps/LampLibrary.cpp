#include "LampLibrary.h"

#include <QDir>
#include <QFileInfo>

bool isValidLampLibrary(const QString& path)
{
    const QDir dir(path);
    if (path.isEmpty() || !dir.exists())
        return false;
    const char* const required[] = {"version.txt", "main_device.xsd", "declarations.xsd",
                                    "device_description.xsd"};
    for (const char* name : required) {
        if (!QFileInfo(dir.filePath(QLatin1String(name))).isFile())
            return false;
    }
    return QFileInfo(dir.filePath(QStringLiteral("device_library"))).isDir();
}
