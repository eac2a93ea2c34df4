#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// The files of the opened project that were present but not loaded: each is written back as it
// was by every save, until its owner holds content of its own and the operator agrees to replace
// the file with it.
class KeptProjectFiles
{
public:
    // An owner's save of its file into a directory.
    using Writer = std::function<bool(const QString& directory)>;

    void clear() { m_files.clear(); }
    bool isEmpty() const { return m_files.isEmpty(); }
    bool contains(const QString& name) const { return m_files.contains(name); }
    QStringList names() const { return m_files.keys(); }

    // Keeps the file name of directory as it is now, and what its owner writes in its place right
    // after the open (nothing of that kind made yet).
    void keep(const QString& directory, const QString& name, const Writer& owner);
    // Whether the owner now writes something other than it did right after the open: content of
    // that kind was made since.
    bool hasNewContent(const QString& name, const Writer& owner) const;
    // Puts the kept file back into directory byte for byte; false, with the cause, when it can't.
    bool restore(const QString& directory, const QString& name, QString* cause) const;
    // The file was replaced by its owner's content: it is no longer kept.
    void release(const QString& name) { m_files.remove(name); }

private:
    // What the owner writes into a scratch directory under name; null when it writes nothing.
    static QByteArray ownerOutput(const QString& name, const Writer& owner);

    struct Kept
    {
        QByteArray bytes; // null when the file could not be read at the open
        QByteArray ownerAtOpen;
    };
    QMap<QString, Kept> m_files;
};
