#include "ZipArchive.h"

#include "RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

namespace {

QString zipArchiveTr(const char* text)
{
    return QCoreApplication::translate("ZipArchive", text);
}

QString libzipText(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

// libzip's words for a damaged archive do not say what the operator can do
// about it; the usual cause is a file cut short while copying.
QString describeOpenError(zip_error_t* error)
{
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP:
        return zipArchiveTr("didn't find end of central directory signature (not a zip archive)");
    case ZIP_ER_INCONS:
        return zipArchiveTr("bad zip: the archive is damaged or truncated (%1)").arg(libzipText(error));
    default:
        return zipArchiveTr("bad zip: %1").arg(libzipText(error));
    }
}

bool isInside(const QString& canonicalRoot, const QString& canonicalPath)
{
    return canonicalPath == canonicalRoot || canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}

// The end-of-central-directory record of an archive without entries. libzip
// never writes an archive with no entries, but an empty project directory
// still has to give a valid archive that carries the comment.
QByteArray emptyArchiveImage(const QByteArray& comment)
{
    QByteArray image(22, '\0');
    qToLittleEndian<quint32>(0x06054b50, image.data());
    qToLittleEndian<quint16>(quint16(comment.size()), image.data() + 20);
    return image + comment;
}

constexpr qint64 chunkSize = 64 * 1024;

bool reportFailure(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

struct ZipArchive::Private
{
    zip_t* archive = nullptr;
    zip_source_t* buffer = nullptr; // output of a writer, kept after zip_close
};

ZipArchive::ZipArchive() : d(new Private) {}

ZipArchive::~ZipArchive()
{
    release();
}

void ZipArchive::release()
{
    if (d->archive)
        zip_discard(d->archive);
    d->archive = nullptr;
    if (d->buffer)
        zip_source_free(d->buffer);
    d->buffer = nullptr;
    m_pendingData.clear();
    m_pendingSize = 0;
    m_entries.clear();
    m_reservedSeen.clear();
    m_ordinaryEntries = 0;
    m_extractTarget.clear();
    m_extractRoot.clear();
    m_madeDirectories.clear();
    m_mode = Mode::None;
}

void ZipArchive::setReservedNames(const QSet<QString>& names)
{
    m_reservedNames = names;
    // More than the room beside maxEntries would let an archive pass the bound by its names.
    while (quint64(m_reservedNames.size()) > reservedEntries)
        m_reservedNames.erase(m_reservedNames.begin());
}

bool ZipArchive::countEntry(const QString& name)
{
    if (m_reservedNames.contains(name) && !m_reservedSeen.contains(name)) {
        m_reservedSeen.insert(name);
        return true;
    }
    return ++m_ordinaryEntries <= maxEntries;
}

bool ZipArchive::fail(const QString& message)
{
    m_error = message;
    return false;
}

bool ZipArchive::isSafeEntryName(const QString& name, QString* reason)
{
    QString why;
    if (name.isEmpty())
        why = zipArchiveTr("its name is empty");
    else if (name.contains(QLatin1Char('\\')))
        why = zipArchiveTr("its name contains a backslash");
    else if (name.startsWith(QLatin1Char('/')))
        why = zipArchiveTr("its name is an absolute path");
    else if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).unicode() < 128 &&
             name.at(0).isLetter())
        why = zipArchiveTr("its name starts with a drive letter");
    else if (name.contains(QChar(0)))
        why = zipArchiveTr("its name contains a NUL character");
    else if (name.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        why = zipArchiveTr("its name climbs out of the target directory with \"..\"");
    if (reason)
        *reason = why;
    return why.isEmpty();
}

bool ZipArchive::open(const QString& path)
{
    release();
    m_path = path;
    m_comment.clear();

    // Opened through the checked open, and libzip reads that descriptor: the name is looked up
    // once, so a FIFO, device or directory put in the archive's place is refused, never waited on.
    RegularFile::Outcome opened;
    const int fd = RegularFile::openDescriptor(path, RegularFile::NoLimit, &opened);
    switch (opened.status) {
    case RegularFile::Status::Opened:
        break;
    case RegularFile::Status::NotRegular:
    case RegularFile::Status::TooLarge:
        return fail(zipArchiveTr("%1 can't be opened: %2").arg(path, opened.reason));
    case RegularFile::Status::OpenFailed:
        if (opened.missing())
            return fail(zipArchiveTr("Archieve does not exist %1").arg(path));
        return fail(zipArchiveTr("%1 can't be opened: %2").arg(path, opened.errorText()));
    }

    // ZIP_CHECKCONS compares the end record, its comment length and the
    // central directory with the file: a truncated or patched archive fails
    // here instead of being half read.
    int code = 0;
    d->archive = zip_fdopen(fd, ZIP_CHECKCONS, &code);
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    if (!d->archive) {
        // Left to the caller on failure.
        ::close(fd);
        const QString text = describeOpenError(&error);
        zip_error_fini(&error);
        return fail(zipArchiveTr("%1: %2").arg(path, text));
    }
    zip_error_fini(&error);
    m_mode = Mode::Reading;

    const zip_int64_t count = zip_get_num_entries(d->archive, 0);
    if (count < 0) {
        release();
        return fail(zipArchiveTr("%1: bad zip: the entries can't be counted").arg(path));
    }
    const auto tooMany = [this, &path](quint64 entries) {
        release();
        return fail(zipArchiveTr("%1 holds %2 entries, more than the %3 an archive may hold")
                        .arg(path)
                        .arg(entries)
                        .arg(maxEntries));
    };
    // The reserved names are looked at below; more entries than there is room for fail at once.
    if (quint64(count) > maxEntries + quint64(m_reservedNames.size()))
        return tooMany(quint64(count));

    int commentLength = 0;
    if (const char* text = zip_get_archive_comment(d->archive, &commentLength, ZIP_FL_ENC_RAW))
        m_comment = QByteArray(text, commentLength);

    quint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(d->archive, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
            !(stat.valid & ZIP_STAT_SIZE)) {
            const QString text = libzipText(zip_get_error(d->archive));
            release();
            return fail(zipArchiveTr("%1: bad zip: entry %2 can't be read (%3)").arg(path).arg(i).arg(text));
        }
        ZipEntryInfo entry;
        entry.index = zip_uint64_t(i);
        entry.fileName = QString::fromUtf8(stat.name);
        entry.uncompressedSize = stat.size;
        // Checked before anything inflates: an entry that declares less
        // than it holds is caught while it is read.
        if (stat.size > maxUnpackedSize || total + stat.size > maxUnpackedSize) {
            release();
            return fail(zipArchiveTr("%1 would unpack to more than %2 bytes, the most an archive may hold")
                            .arg(path)
                            .arg(maxUnpackedSize));
        }
        total += stat.size;
        countEntry(entry.fileName);
        m_entries.append(entry);
    }
    if (m_ordinaryEntries > maxEntries)
        return tooMany(m_ordinaryEntries);
    return true;
}

bool ZipArchive::streamEntry(const ZipEntryInfo& entry, const std::function<bool(const char*, qint64)>& sink)
{
    if (m_mode != Mode::Reading || !d->archive)
        return fail(zipArchiveTr("%1: the archive is not open for reading").arg(m_path));
    zip_file_t* file = zip_fopen_index(d->archive, entry.index, 0);
    if (!file)
        return fail(zipArchiveTr("%1: file couldn't be read: \"%2\" (%3)")
                        .arg(m_path, entry.fileName, libzipText(zip_get_error(d->archive))));

    QByteArray chunk(int(chunkSize), Qt::Uninitialized);
    quint64 done = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(file, chunk.data(), zip_uint64_t(chunk.size()));
        if (got < 0) {
            ok = fail(zipArchiveTr("%1: file couldn't be read: \"%2\" (%3)")
                          .arg(m_path, entry.fileName, libzipText(zip_file_get_error(file))));
            break;
        }
        if (got == 0)
            break;
        done += quint64(got);
        // libzip inflates the whole stream whatever the directory says; the
        // declared size is what the bounds were checked against.
        if (done > entry.uncompressedSize) {
            ok = fail(zipArchiveTr("%1: the entry \"%2\" inflates to more than the %3 bytes it declares")
                          .arg(m_path, entry.fileName)
                          .arg(entry.uncompressedSize));
            break;
        }
        if (!sink(chunk.constData(), got)) {
            ok = false;
            break;
        }
    }
    zip_fclose(file);
    if (ok && done != entry.uncompressedSize)
        ok = fail(zipArchiveTr("%1: the entry \"%2\" inflates to %3 bytes, not the %4 it declares")
                      .arg(m_path, entry.fileName)
                      .arg(done)
                      .arg(entry.uncompressedSize));
    return ok;
}

bool ZipArchive::makeEntryDirectory(const QString& root, const QString& directory, const QString& entryName)
{
    if (m_madeDirectories.contains(directory))
        return true;
    if (!QDir().mkpath(directory))
        return fail(zipArchiveTr("%1: the directory for \"%2\" can't be created in %3")
                        .arg(m_path, entryName, m_extractTarget));
    // Nothing in a fresh target is a link, but a target that already holds files may: an entry
    // must not be written through one. The unpack itself makes no links, so a directory checked
    // once stays inside.
    if (!isInside(root, QFileInfo(directory).canonicalFilePath()))
        return fail(zipArchiveTr("%1: the entry \"%2\" was refused: it would land outside %3")
                        .arg(m_path, entryName, m_extractTarget));
    m_madeDirectories.insert(directory);
    return true;
}

bool ZipArchive::extract(const ZipEntryInfo& entry, const QString& directory)
{
    QString reason;
    if (!isSafeEntryName(entry.fileName, &reason))
        return fail(zipArchiveTr("%1: the entry \"%2\" was refused: %3").arg(m_path, entry.fileName, reason));

    if (directory != m_extractTarget || m_extractRoot.isEmpty()) {
        m_extractTarget = directory;
        m_extractRoot = QFileInfo(directory).canonicalFilePath();
        m_madeDirectories.clear();
    }
    const QString& root = m_extractRoot;
    if (root.isEmpty())
        return fail(zipArchiveTr("%1: the target directory %2 does not exist").arg(m_path, directory));
    const QString outPath = QDir::cleanPath(root + QLatin1Char('/') + entry.fileName);
    const QString outDir = entry.isDirectory() ? outPath : QFileInfo(outPath).path();
    if (!makeEntryDirectory(root, outDir, entry.fileName))
        return false;
    if (entry.isDirectory())
        return true;

    // A file new to the target is written in place: made here (never through a link), and taken
    // away again when it can't be written whole. Nothing waits for it to reach the disk: the
    // unpacked files are a working copy, and a sync per entry made an archive of many small
    // entries take minutes.
    const QByteArray nativeOut = QFile::encodeName(outPath);
    int fd = -1;
    do
        fd = ::open(nativeOut.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        // Written straight to the descriptor: a file object per entry cost more than the entry.
        const bool ok = streamEntry(entry, [this, fd, &outPath](const char* chunk, qint64 size) {
            for (qint64 done = 0; done < size;) {
                const ssize_t written = ::write(fd, chunk + done, size_t(size - done));
                if (written < 0 && errno == EINTR)
                    continue;
                // A write cut short by a full disk; the rest, tried again, fails with the cause.
                if (written <= 0)
                    return fail(
                        zipArchiveTr("%1: \"%2\" can't be written: %3")
                            .arg(m_path, outPath,
                                 QString::fromLocal8Bit(std::strerror(written < 0 ? errno : ENOSPC))));
                done += written;
            }
            return true;
        });
        const bool closed = ::close(fd) == 0;
        if (ok && !closed)
            fail(zipArchiveTr("%1: \"%2\" can't be written: %3")
                     .arg(m_path, outPath, QString::fromLocal8Bit(std::strerror(errno))));
        if (!ok || !closed)
            ::unlink(nativeOut.constData());
        return ok && closed;
    }
    if (errno != EEXIST)
        return fail(zipArchiveTr("%1: \"%2\" can't be written: %3")
                        .arg(m_path, outPath, QString::fromLocal8Bit(std::strerror(errno))));
    if (QFileInfo(outPath).isSymLink())
        return fail(zipArchiveTr("%1: the entry \"%2\" was refused: it would land outside %3")
                        .arg(m_path, entry.fileName, directory));

    // A file that is replaced is either the old one or the complete new one.
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(zipArchiveTr("%1: \"%2\" can't be written: %3").arg(m_path, outPath, out.errorString()));
    // Unbuffered, so that a full disk fails the write that hit it.
    const bool ok = streamEntry(entry, [this, &out, &outPath](const char* chunk, qint64 size) {
        // A write cut short by a full disk sets no error; the rest, tried
        // again, fails with the system's cause ("No space left on device").
        for (qint64 done = 0; done < size;) {
            const qint64 written = out.write(chunk + done, size - done);
            if (written <= 0)
                return fail(
                    zipArchiveTr("%1: \"%2\" can't be written: %3").arg(m_path, outPath, out.errorString()));
            done += written;
        }
        return true;
    });
    if (!ok) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit())
        return fail(zipArchiveTr("%1: \"%2\" can't be written: %3").arg(m_path, outPath, out.errorString()));
    const qint64 onDisk = QFileInfo(outPath).size();
    if (quint64(onDisk) != entry.uncompressedSize)
        return fail(zipArchiveTr("%1: \"%2\" holds %3 bytes on disk instead of %4 (is the disk full?)")
                        .arg(m_path, outPath)
                        .arg(onDisk)
                        .arg(entry.uncompressedSize));
    return true;
}

bool ZipArchive::verifyEntry(const ZipEntryInfo& entry)
{
    if (entry.isDirectory())
        return true;
    return streamEntry(entry, [](const char*, qint64) { return true; });
}

void ZipArchive::setComment(const QByteArray& comment)
{
    m_comment = comment;
}

bool ZipArchive::startWriting()
{
    if (m_mode == Mode::Writing)
        return true;
    const QByteArray comment = m_comment;
    release();
    m_comment = comment;
    zip_error_t error;
    zip_error_init(&error);
    d->buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (d->buffer)
        d->archive = zip_open_from_source(d->buffer, ZIP_TRUNCATE, &error);
    if (!d->archive) {
        const QString text = libzipText(&error);
        zip_error_fini(&error);
        release();
        return fail(zipArchiveTr("bad zip: a new archive can't be started (%1)").arg(text));
    }
    zip_error_fini(&error);
    // The buffer holds the finished image after zip_close.
    zip_source_keep(d->buffer);
    m_mode = Mode::Writing;
    return true;
}

bool ZipArchive::write(const QString& localFilePath, const QString& entryName)
{
    if (!startWriting())
        return false;
    // Read through the checked open: something other than a regular file in the directory is
    // refused, not waited on or read without end.
    QFile file;
    const RegularFile::Outcome opened = RegularFile::openForReading(file, localFilePath);
    if (!opened.opened())
        return fail(zipArchiveTr("write error: %1 can't be read: %2")
                        .arg(localFilePath, opened.reason.isEmpty() ? opened.errorText() : opened.reason));
    // An archive past the reading bounds could be saved but never opened
    // again: refuse it now, while the old project file still exists. Checked
    // before and after reading, as the file may still grow.
    const auto tooLarge = [this](quint64 size) { return m_pendingSize + size > maxUnpackedSize; };
    const QString tooLargeText =
        zipArchiveTr("write error: the project is larger than an archive may hold (%1 entries, %2 bytes)")
            .arg(maxEntries)
            .arg(maxUnpackedSize);
    if (!countEntry(entryName) || tooLarge(quint64(opened.size)))
        return fail(tooLargeText);
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(zipArchiveTr("write error: %1 can't be read: %2").arg(localFilePath, file.errorString()));
    if (tooLarge(quint64(data.size())))
        return fail(tooLargeText);

    m_pendingData.append(data);
    const QByteArray& kept = m_pendingData.last();
    zip_source_t* source = zip_source_buffer(d->archive, kept.constData(), zip_uint64_t(kept.size()), 0);
    if (!source)
        return fail(
            zipArchiveTr("write error: %1 (%2)").arg(entryName, libzipText(zip_get_error(d->archive))));
    const zip_int64_t index =
        zip_file_add(d->archive, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return fail(
            zipArchiveTr("write error: %1 (%2)").arg(entryName, libzipText(zip_get_error(d->archive))));
    }
    if (zip_set_file_compression(d->archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) != 0 ||
        zip_file_set_mtime(d->archive, zip_uint64_t(index), std::time(nullptr), 0) != 0)
        return fail(
            zipArchiveTr("write error: %1 (%2)").arg(entryName, libzipText(zip_get_error(d->archive))));
    m_pendingSize += quint64(data.size());
    ZipEntryInfo entry;
    entry.fileName = entryName;
    entry.index = quint64(index);
    entry.uncompressedSize = quint64(data.size());
    m_entries.append(entry);
    return true;
}

bool ZipArchive::save(const QString& path)
{
    m_path = path;
    if (!startWriting())
        return false;
    if (m_comment.size() > 0xFFFF)
        return fail(zipArchiveTr("%1: the archive comment is longer than 65535 bytes").arg(path));

    QByteArray image;
    const int entryCount = m_entries.size();
    if (entryCount == 0) {
        image = emptyArchiveImage(m_comment);
    } else {
        if (zip_set_archive_comment(d->archive, m_comment.constData(), zip_uint16_t(m_comment.size())) != 0)
            return fail(
                zipArchiveTr("%1: write error (%2)").arg(path, libzipText(zip_get_error(d->archive))));
        if (zip_close(d->archive) != 0)
            return fail(
                zipArchiveTr("%1: write error (%2)").arg(path, libzipText(zip_get_error(d->archive))));
        d->archive = nullptr;
        m_pendingData.clear();

        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_source_stat(d->buffer, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
            stat.size > quint64(INT_MAX) || zip_source_open(d->buffer) != 0)
            return fail(zipArchiveTr("%1: write error (the finished archive can't be read back)").arg(path));
        image.resize(int(stat.size));
        const zip_int64_t got = zip_source_read(d->buffer, image.data(), stat.size);
        zip_source_close(d->buffer);
        if (got != zip_int64_t(stat.size))
            return fail(zipArchiveTr("%1: write error (the finished archive can't be read back)").arg(path));
    }
    m_mode = Mode::None;

    // Read the image back before it replaces anything: what is written must
    // open again.
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* check =
            zip_source_buffer_create(image.constData(), zip_uint64_t(image.size()), 0, &error);
        zip_t* reader = check ? zip_open_from_source(check, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
        const bool good = reader && zip_get_num_entries(reader, 0) == entryCount;
        const QString text = reader ? QString() : libzipText(&error);
        if (reader)
            zip_discard(reader);
        else if (check)
            zip_source_free(check);
        zip_error_fini(&error);
        if (!good)
            return fail(zipArchiveTr("%1: bad zip: the new archive does not read back (%2)").arg(path, text));
    }

    // Unbuffered, so that a full disk or a size limit shows up at the write
    // that hit it, with the system's words for it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(zipArchiveTr("%1 can't be written: %2").arg(path, file.errorString()));
    // A write that stops part-way (size limit, disk full) reports the cause
    // only when the rest is tried again.
    for (qint64 done = 0; done < image.size();) {
        const qint64 written = file.write(image.constData() + done, image.size() - done);
        if (written <= 0) {
            const QString text = file.errorString();
            file.cancelWriting();
            return fail(zipArchiveTr("%1 can't be written: %2").arg(path, text));
        }
        done += written;
    }
    if (!file.commit())
        return fail(zipArchiveTr("%1 can't be written: %2").arg(path, file.errorString()));
    return true;
}

bool archiveDirectory(const QString& archivePath, const QString& directoryPath, const QString& comment,
                      QString* error, const QSet<QString>& reservedNames)
{
    const QDir directory(directoryPath);
    if (!directory.exists())
        return reportFailure(error, zipArchiveTr("The directory %1 does not exist").arg(directoryPath));

    // Sorted so that the same project always gives the same entry order.
    QStringList files;
    QDirIterator it(directory.path(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << directory.relativeFilePath(it.next());
    std::sort(files.begin(), files.end());

    ZipArchive archive;
    archive.setReservedNames(reservedNames);
    archive.setComment(comment.toUtf8());
    for (const QString& relative : qAsConst(files)) {
        if (!archive.write(directory.filePath(relative), QStringLiteral("OrviNetData/%1").arg(relative)))
            return reportFailure(error, archive.errorString());
    }
    if (!archive.save(archivePath))
        return reportFailure(error, archive.errorString());
    return true;
}

bool unarchiveFile(const QString& archivePath, const QString& targetDirectory, QString* error)
{
    return unarchiveFile(archivePath, targetDirectory, error, UnarchiveOptions());
}

bool unarchiveFile(const QString& archivePath, const QString& targetDirectory, QString* error,
                   const UnarchiveOptions& options)
{
    ZipArchive archive;
    archive.setReservedNames(options.reservedNames);
    if (!archive.open(archivePath))
        return reportFailure(error, archive.errorString());
    const quint64 count = quint64(archive.infolist().size());
    const quint64 counted = archive.countedEntries();
    if (counted > options.maxEntries)
        return reportFailure(error, zipArchiveTr("%1 holds %2 entries, more than the %3 an archive may hold")
                                        .arg(archivePath)
                                        .arg(counted)
                                        .arg(options.maxEntries));
    quint64 done = 0;
    const auto stepped = [&] {
        ++done;
        if (!options.progress || options.progress(done, 2 * count))
            return true;
        return reportFailure(error, zipArchiveTr("%1: the unpacking was cancelled").arg(archivePath));
    };
    // The whole archive is checked (names, then every entry inflated to its
    // declared size with its CRC) before the first byte is written, so a
    // refused or damaged archive leaves the target as it was.
    for (const ZipEntryInfo& entry : archive.infolist()) {
        QString reason;
        if (!ZipArchive::isSafeEntryName(entry.fileName, &reason))
            return reportFailure(error, zipArchiveTr("%1: the entry \"%2\" was refused: %3")
                                            .arg(archivePath, entry.fileName, reason));
    }
    for (const ZipEntryInfo& entry : archive.infolist()) {
        if (!archive.verifyEntry(entry))
            return reportFailure(error, archive.errorString());
        if (!stepped())
            return false;
    }
    for (const ZipEntryInfo& entry : archive.infolist()) {
        if (!archive.extract(entry, targetDirectory))
            return reportFailure(error, archive.errorString());
        if (!stepped())
            return false;
    }
    return true;
}
