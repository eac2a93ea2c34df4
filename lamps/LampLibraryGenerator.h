#pragma once

#include <QObject>
#include <QString>
#include <optional>

// Walks an installed fixture library and writes the "list.xml" indexes of
// "device_library" and of every manufacturer folder, through which the patch
// dock finds manufacturers and fixture types.
class LampLibraryGenerator : public QObject
{
    Q_OBJECT
public:
    explicit LampLibraryGenerator(QObject* parent = nullptr);

    // Writes every index; false at the first manufacturer that fails, with
    // lastError saying why (when there is anything to say).
    bool generate(const QString& libraryDirectory);
    // generate on a thread of its own, while the calling thread goes on with its events other
    // than the operator's input (a window repaints and shows the progress, which arrives queued;
    // clicks wait until the run is over). Returns when the run has ended.
    bool generateInBackground(const QString& libraryDirectory);
    // Empty after a successful run.
    const std::optional<QString>& lastError() const { return m_lastError; }

signals:
    // Entries of "device_library" handled so far, and their total ("." and ".." included).
    void progress(int done, int total);

private:
    // The manufacturer's name, or none when the folder could not be indexed.
    std::optional<QString> indexManufacturer(const QString& folder);

    std::optional<QString> m_lastError;
};
