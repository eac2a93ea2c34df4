#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// The files of the opened project that were present but not loaded: each is written back as it
// was by every save, until the operator chooses to replace it with content of its kind that they
// made. Once the operator chose to keep a file, that holds until the next open.
class KeptProjectFiles
{
public:
    void clear() { m_files.clear(); }
    bool isEmpty() const { return m_files.isEmpty(); }
    bool contains(const QString& name) const { return m_files.contains(name); }
    QStringList names() const { return m_files.keys(); }

    // Keeps the file name of directory as it is now. It is read through the checked open, at most
    // maxSize bytes: a file that can't be read so is kept with the cause, and restore() gives it.
    void keep(const QString& directory, const QString& name, qint64 maxSize);
    // The cause that kept the file from being read at the open; empty when it was read.
    QString unreadCause(const QString& name) const { return m_files.value(name).cause; }
    // Puts the kept file back into directory byte for byte; false, with the cause, when it can't.
    bool restore(const QString& directory, const QString& name, QString* cause) const;

    // The operator chose to keep the file as it was, whatever they made of its kind.
    void chooseKeep(const QString& name);
    bool isKeepChosen(const QString& name) const { return m_files.value(name).keepChosen; }
    // The file was replaced by its owner's content: it is no longer kept.
    void release(const QString& name) { m_files.remove(name); }

private:
    struct Kept
    {
        QByteArray bytes; // null when the file could not be read at the open
        QString cause;    // why it could not be read
        bool keepChosen = false;
    };
    QMap<QString, Kept> m_files;
};
