/*
 * Holds in memory, by name, the bytes of project files that were not loaded, so that they can be
 * written back unchanged. keep() stores the bytes, or the cause when reading fails, and restore()
 * writes them out later. Null bytes mark a file that was never read, while an empty file has
 * non-null bytes.
 */
#include "KeptProjectFiles.h"

#include "RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

void KeptProjectFiles::keep(const QString& directory, const QString& name, qint64 maxSize)
{
    Kept kept;
    QFile file;
    const RegularFile::Outcome opened =
        RegularFile::openForReading(file, QDir(directory).filePath(name), maxSize);
    switch (opened.status) {
    case RegularFile::Status::Opened:
        kept.bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            // A failed read may have returned part of the file; null makes restore() refuse rather
            // than write a truncated copy.
            kept.bytes = QByteArray();
            kept.cause = file.errorString();
        } else if (kept.bytes.isNull()) {
            kept.bytes = QByteArray(""); // empty, yet read
        }
        break;
    case RegularFile::Status::NotRegular:
        kept.cause = opened.reason;
        break;
    case RegularFile::Status::TooLarge:
        kept.cause =
            QCoreApplication::translate("KeptProjectFiles", "it is larger than %1 bytes").arg(maxSize);
        break;
    case RegularFile::Status::OpenFailed:
        kept.cause = opened.errorText();
        break;
    }
    // A second keep() of the same name replaces the entry, which also resets keepChosen to false.
    m_files.insert(name, kept);
}

void KeptProjectFiles::chooseKeep(const QString& name)
{
    const auto it = m_files.find(name);
    if (it != m_files.end())
        it->keepChosen = true;
}

bool KeptProjectFiles::restore(const QString& directory, const QString& name, QString* cause) const
{
    const auto it = m_files.constFind(name);
    // A name that is not kept gives false with cause left untouched.
    if (it == m_files.constEnd())
        return false;
    if (it->bytes.isNull()) {
        // Never read: there is nothing to put back, and whatever the working directory now holds
        // under the name is not known to be the project's file.
        *cause = QCoreApplication::translate("KeptProjectFiles",
                                             "the file of the opened project, not loaded, could not be read "
                                             "at the open and can't be kept: %1")
                     .arg(it->cause);
        return false;
    }
    QSaveFile file(QDir(directory).filePath(name));
    // QSaveFile replaces the target only in commit(), so a short write leaves the file already
    // there intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(it->bytes) != it->bytes.size() || !file.commit()) {
        *cause = file.errorString();
        return false;
    }
    return true;
}
