#include "KeptProjectFiles.h"

#include "RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {
QByteArray readRegularFile(const QString& path)
{
    if (!RegularFile::refusal(path).isEmpty())
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.readAll();
    if (bytes.isNull())
        bytes = QByteArray(""); // empty, yet read
    return bytes;
}
} // namespace

void KeptProjectFiles::keep(const QString& directory, const QString& name, const Writer& owner)
{
    Kept kept;
    kept.bytes = readRegularFile(QDir(directory).filePath(name));
    kept.ownerAtOpen = ownerOutput(name, owner);
    m_files.insert(name, kept);
}

bool KeptProjectFiles::hasNewContent(const QString& name, const Writer& owner) const
{
    const auto it = m_files.constFind(name);
    if (it == m_files.constEnd())
        return false;
    return ownerOutput(name, owner) != it->ownerAtOpen;
}

bool KeptProjectFiles::restore(const QString& directory, const QString& name, QString* cause) const
{
    const auto it = m_files.constFind(name);
    if (it == m_files.constEnd())
        return false;
    const QString path = QDir(directory).filePath(name);
    if (it->bytes.isNull()) {
        // Never read: what the open left in the working directory is all there is.
        if (QFileInfo::exists(path))
            return true;
        *cause = QCoreApplication::translate(
            "KeptProjectFiles", "the file of the opened project, not loaded, is gone and can't be kept");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(it->bytes) != it->bytes.size() || !file.commit()) {
        *cause = file.errorString();
        return false;
    }
    return true;
}

QByteArray KeptProjectFiles::ownerOutput(const QString& name, const Writer& owner)
{
    QTemporaryDir scratch;
    if (!scratch.isValid() || !owner || !owner(scratch.path()))
        return QByteArray();
    return readRegularFile(QDir(scratch.path()).filePath(name));
}
