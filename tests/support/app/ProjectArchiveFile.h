#pragma once

// One file of a saved project archive, unpacked for a test to compare byte for byte.

#include "ZipArchive.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// The bytes of one file of a project archive; null when it holds none of that name.
inline QByteArray projectFile(const QString& archive, const QString& file)
{
    QTemporaryDir unpacked;
    if (!unarchiveFile(archive, unpacked.path()))
        return QByteArray();
    QFile entry(unpacked.filePath("OrviNetData/" + file));
    if (!entry.open(QIODevice::ReadOnly))
        return QByteArray();
    return entry.readAll();
}
