#include "RegularFile.h"

#include <QCoreApplication>
#include <QFileInfo>

QString RegularFile::refusal(const QString& path)
{
    // Only metadata is read here: a stat neither opens nor blocks on what it looks at.
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return QString();
    return QCoreApplication::translate("RegularFile", "it is not a regular file");
}
