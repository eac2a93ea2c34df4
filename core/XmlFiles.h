#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QString>
#include <QStringList>

// Reading and writing of the program's XML files. Every XML file the program
// reads (project files, fixture-library files, logs) goes through read() or
// load(): a streaming pass checks it against fixed caps before the DOM sees
// it, so a hostile file can neither overflow the stack with deep nesting,
// exhaust memory with entity expansion or masses of elements, attributes,
// comments or processing instructions, nor stall the reader with masses of
// attributes in one element. Project files are written
// as one document with a known root element, version "1.0", encoding "utf-8".
namespace XmlFiles {

// The caps of the guarded reader. No file the program writes comes near them.
constexpr int maxDepth = 256;
constexpr qint64 maxFileSize = qint64(64) * 1024 * 1024;
// Qt's reader compares every attribute of an element with every other one:
// the work grows with the square of their number. The program's own
// elements carry at most about 30 attributes and a few kilobytes.
constexpr int maxAttributes = 256;
constexpr int maxStartTagBytes = 64 * 1024;
// Each element costs the DOM a few hundred bytes, whatever its size in the
// file; a schedule of 100,000 devices holds well under a million. Comments,
// processing instructions and CDATA sections are nodes of the same cost and
// count toward the same cap.
constexpr qint64 maxElements = 2000000;
// Each attribute costs the DOM about twice what an element does, wherever
// it stands: the same cap holds them (2,000,000 take it close to 1 GB). A
// schedule of 50,000 devices, as the program writes it, carries about one
// and a half million.
constexpr qint64 maxFileAttributes = 2000000;
// The XML files one project open reads, together.
constexpr qint64 maxTotalSize = qint64(128) * 1024 * 1024;

// What became of reading one file. Converts to true only when the file was
// loaded, so a caller may simply test it.
struct LoadResult
{
    enum class Status
    {
        Loaded,
        Missing,    // no file of that name: the owner simply has nothing stored
        Unreadable, // present but could not be opened or read
        NotXml,     // not well-formed XML
        WrongRoot,  // well-formed, but another kind of document
        Refused     // past a cap or carrying a DTD internal subset: hostile
    };

    Status status = Status::Loaded;
    QString path;
    QString cause; // the operator's words for what went wrong; empty when loaded

    explicit operator bool() const { return status == Status::Loaded; }
    // Present but not loaded: the operator must hear of it, or the next save
    // would replace the file by an empty one.
    bool isReportable() const { return status != Status::Loaded && status != Status::Missing; }
    bool isRefused() const { return status == Status::Refused; }
    // "<path>: <cause>", for a box or the debug log.
    QString text() const;
};

// Checks the bytes with a streaming reader (depth, DTD internal subset,
// entity declarations, well-formedness) without building a document. path
// only names the file in the result.
LoadResult check(const QByteArray& bytes, const QString& path);

// Checks a file without building a document (size cap included). The
// result is kept for the file's bytes: a read() of the same bytes takes it
// instead of checking them a second time.
LoadResult check(const QString& path);

// Checks the sizes of the files together against maxTotalSize, then each
// file; missing files are passed over. Returns the first refused result (a
// total past the cap under the first present path), else a loaded one.
LoadResult checkAll(const QStringList& paths);

// Checks only the sizes of the files together against maxTotalSize; missing files are passed
// over. A total past the cap is refused under the first present path.
LoadResult checkTotalSize(const QStringList& paths);

// Counts the children of the root element named name with a streaming reader, building no
// document, and stops once more than limit are seen (then more than limit is returned): a caller
// finds a bound of entries before a document of them costs memory. What can't be read or is not
// well-formed counts as far as it was read.
qint64 countRootChildren(const QString& path, const QString& name, qint64 limit);

// Reads a file of any root element into document, through the checks above.
LoadResult read(const QString& path, QDomDocument& document);

// Reads the file into document and checks its root element. A wrong root is
// also written to the debug log as "<loaderName>: invalid root element: <name>".
LoadResult load(const QString& path, const QString& rootName, const char* loaderName, QDomDocument& document);

// Adds the XML declaration and a root element carrying the project name
// (attribute "projectName") to an empty document, and returns the root.
QDomElement createRoot(QDomDocument& document, const QString& rootName, bool withProjectName = true);

// Writes the document atomically (the old file stays until the new one is
// complete and its size on disk is what was written). Returns false, with the
// cause in the debug log, on any failure.
bool save(const QString& path, const QDomDocument& document, int indent = 1);

// The cause of the last failed save() of path, empty after a good one.
QString lastSaveError(const QString& path);

} // namespace XmlFiles
