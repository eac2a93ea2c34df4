#pragma once

#include <QString>

class QFile;

// The one checked open of every file the program reads: only a regular file (or a link to one) is
// opened. Opening a FIFO holds the calling thread until something writes to it, a device such as
// /dev/zero reads without end, and a directory holds no content.
class RegularFile
{
public:
    enum class Status
    {
        Opened,
        OpenFailed, // missing, not permitted: the open itself failed
        NotRegular,
        TooLarge,
    };
    struct Outcome
    {
        Status status = Status::OpenFailed;
        // The size of what was opened; for TooLarge the size that was refused.
        qint64 size = 0;
        // Why it was refused, for NotRegular; the caller words a size refusal for what it feeds.
        QString reason;
        // The system's error number of a failed open (ENOENT: there is no such file), else 0.
        int error = 0;
        bool opened() const { return status == Status::Opened; }
        // The open failed because nothing of that name is there.
        bool missing() const;
        // The system's words for a failed open ("Permission denied").
        QString errorText() const;
    };
    static constexpr qint64 NoLimit = -1;

    // Opens path for reading with the check in the same step: the descriptor is opened without
    // waiting (a FIFO nobody writes to does not hold the thread), and what it names is looked at
    // through that descriptor, so a path swapped between a look and the open is never read.
    // A regular file of at most maxSize bytes (NoLimit: any size) is left open in file, which
    // must not be open (it then holds the descriptor, not the name: its fileName() is empty);
    // otherwise file stays closed.
    static Outcome openForReading(QFile& file, const QString& path, qint64 maxSize = NoLimit);
    // The same for a file that is read and then written in place (a log an entry is added to).
    static Outcome openForUpdate(QFile& file, const QString& path);
    // Copies the regular file source to target, which must not exist yet; false, with the cause,
    // when source is no regular file or either side fails.
    static bool copy(const QString& source, const QString& target, QString* cause = nullptr);

    // The same check and open for a reader that takes a plain descriptor (a library that reads the
    // file itself): the descriptor of the opened regular file, which the caller closes, or -1 with
    // outcome saying why not.
    static int openDescriptor(const QString& path, qint64 maxSize, Outcome* outcome);

    // The operator's words for a file that was refused as not regular.
    static QString notRegularText();

private:
    // access: O_RDONLY or O_RDWR.
    static int openChecked(const QString& path, int access, qint64 maxSize, Outcome* outcome);
    static Outcome openFile(QFile& file, const QString& path, int access, qint64 maxSize);
};
