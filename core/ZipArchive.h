#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

// One entry of an archive as the listing gives it, in archive order.
struct ZipEntryInfo
{
    QString fileName; // UTF-8 name with "/" between levels; ends in "/" for a directory
    quint64 index = 0;
    quint64 uncompressedSize = 0;

    bool isDirectory() const { return fileName.endsWith(QLatin1Char('/')); }
};

// A zip archive on top of libzip. Either an existing archive opened for
// reading, checked against fixed bounds before anything is unpacked, or a new
// archive that collects files and is written out as a whole, atomically.
class ZipArchive
{
public:
    // Bounds of what an archive may unpack to: more would fill the disk or
    // memory of the operator's machine, and no project comes near them.
    static constexpr quint64 maxUnpackedSize = quint64(1) << 30;
    static constexpr quint64 maxEntries = 100000;
    // Room beside maxEntries for the files a program writes into every archive of its own (see
    // setReservedNames): an archive that opened with maxEntries entries of its own is saved again
    // with the program's files beside them, and opens again.
    static constexpr quint64 reservedEntries = 16;

    ZipArchive();
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The entry names of the files the program writes into each of its archives, at most
    // reservedEntries of them: one entry of each name is not counted toward maxEntries, when
    // reading or writing. Set before open() or the first write().
    void setReservedNames(const QSet<QString>& names);

    // Opens an archive file for reading and reads its listing. Refuses a file
    // that is not a zip, a damaged or truncated one, one with more than
    // maxEntries entries (the reserved names aside) or one whose entries
    // declare more than maxUnpackedSize bytes in total.
    bool open(const QString& path);
    const QList<ZipEntryInfo>& infolist() const { return m_entries; }
    // The entries counted toward maxEntries: all but one of each reserved name.
    quint64 countedEntries() const { return m_ordinaryEntries; }
    // The archive comment: what open() read, or what setComment() set.
    const QByteArray& comment() const { return m_comment; }
    // Writes one entry under directory (a directory entry makes the
    // directory). Refuses unsafe names and anything that would land outside
    // the directory.
    bool extract(const ZipEntryInfo& entry, const QString& directory);
    // Inflates an entry without keeping it: checks its data, CRC and size.
    bool verifyEntry(const ZipEntryInfo& entry);

    void setComment(const QByteArray& comment);
    // Reads the local file completely and adds it as entryName, deflated at
    // level 9.
    bool write(const QString& localFilePath, const QString& entryName);
    // Finishes the archive, checks the result and replaces the file at path
    // only when everything was written; on failure the old file stays as it
    // was.
    bool save(const QString& path);

    // The cause of the last failure, naming the archive.
    QString errorString() const { return m_error; }

    // True when an entry name may be unpacked: not empty, not absolute, no
    // backslash, no drive letter and no ".." level. Otherwise reason says why.
    static bool isSafeEntryName(const QString& name, QString* reason);

private:
    enum class Mode
    {
        None,
        Reading,
        Writing
    };

    bool fail(const QString& message);
    bool startWriting();
    // Counts an entry of the name toward the bounds; false when it passes maxEntries.
    bool countEntry(const QString& name);
    // Makes the directory of an entry under the target root and checks that it lies inside it;
    // each directory once per target.
    bool makeEntryDirectory(const QString& root, const QString& directory, const QString& entryName);
    bool streamEntry(const ZipEntryInfo& entry, const std::function<bool(const char*, qint64)>& sink);
    void release();

    struct Private;
    std::unique_ptr<Private> d;
    Mode m_mode = Mode::None;
    QString m_path;
    QByteArray m_comment;
    QList<ZipEntryInfo> m_entries;
    QList<QByteArray> m_pendingData; // file contents libzip reads when the archive is finished
    quint64 m_pendingSize = 0;
    QSet<QString> m_reservedNames;
    QSet<QString> m_reservedSeen;  // reserved names counted once already
    quint64 m_ordinaryEntries = 0; // entries counted toward maxEntries
    // The target of the last extract(), its canonical path and the directories made in it and
    // checked to lie inside it.
    QString m_extractTarget;
    QString m_extractRoot;
    QSet<QString> m_madeDirectories;
    QString m_error;
};

// Packs every regular file under directoryPath (hidden files skipped) into a
// new archive at archivePath, each as "OrviNetData/" plus its relative path,
// with the given comment. An existing archive is replaced only when the new
// one is complete; on failure it stays byte for byte as it was, and error
// names the cause.
// reservedNames: the entry names of the program's own files (see ZipArchive::setReservedNames).
bool archiveDirectory(const QString& archivePath, const QString& directoryPath, const QString& comment,
                      QString* error = nullptr, const QSet<QString>& reservedNames = QSet<QString>());

// Unpacks every entry of the archive under targetDirectory after checking the
// whole listing (names, entry count, total size). Returns false, with error
// naming the archive and the cause, when the file is missing, unreadable,
// damaged or refused; shows nothing itself.
bool unarchiveFile(const QString& archivePath, const QString& targetDirectory, QString* error = nullptr);

// What an unpack may be held to beyond the fixed bounds: fewer entries, and a report after every
// entry checked and every entry written (done, total; total is twice the entries). A report that
// returns false stops the unpack.
struct UnarchiveOptions
{
    quint64 maxEntries = ZipArchive::maxEntries;
    // The entry names of the program's own files (see ZipArchive::setReservedNames).
    QSet<QString> reservedNames;
    std::function<bool(quint64 done, quint64 total)> progress;
};

// unarchiveFile with options; may run on any thread.
bool unarchiveFile(const QString& archivePath, const QString& targetDirectory, QString* error,
                   const UnarchiveOptions& options);
