#pragma once

#include <QString>

// The check made before a file that the operator named is opened for reading: only a regular file
// (or a link to one) is opened. Opening a FIFO holds the calling thread until something writes to
// it, a device such as /dev/zero reads without end, and a directory holds no content.
class RegularFile
{
public:
    // Why path must not be opened for reading, or empty when it may be: it names a regular file,
    // or nothing at all (its open then fails and says so itself).
    static QString refusal(const QString& path);
};
