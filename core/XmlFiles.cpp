#include "XmlFiles.h"

#include "Preferences.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QTextCodec>
#include <QXmlStreamReader>

namespace XmlFiles {

namespace {

QString xmlFilesTr(const char* text)
{
    return QCoreApplication::translate("XmlFiles", text);
}

LoadResult failure(LoadResult::Status status, const QString& path, const QString& cause)
{
    LoadResult result;
    result.status = status;
    result.path = path;
    result.cause = cause;
    return result;
}

LoadResult loaded(const QString& path)
{
    LoadResult result;
    result.path = path;
    return result;
}

QString notXmlCause(qint64 line, qint64 column, const QString& message)
{
    return xmlFilesTr("it is not well-formed XML (line %1, column %2: %3)")
        .arg(line)
        .arg(column)
        .arg(message);
}

// Reads the whole file, or says why not. The file is opened through the checked open: a FIFO, a
// device or a directory put in its place is refused, and the open never waits. A file that grows
// while it is read is still held to the cap.
LoadResult readBytes(const QString& path, QByteArray& bytes)
{
    const QString sizeCause = xmlFilesTr("refused: it is larger than the cap of %1 MB for an XML file")
                                  .arg(maxFileSize / (1024 * 1024));
    QFile file;
    const RegularFile::Outcome opened = RegularFile::openForReading(file, path, maxFileSize);
    switch (opened.status) {
    case RegularFile::Status::Opened:
        break;
    case RegularFile::Status::NotRegular:
        return failure(LoadResult::Status::Unreadable, path, opened.reason);
    case RegularFile::Status::TooLarge:
        return failure(LoadResult::Status::Refused, path, sizeCause);
    case RegularFile::Status::OpenFailed:
        if (opened.missing())
            return failure(LoadResult::Status::Missing, path, xmlFilesTr("the file does not exist"));
        return failure(LoadResult::Status::Unreadable, path,
                       xmlFilesTr("it can't be read: %1").arg(opened.errorText()));
    }
    // Read in chunks into a buffer of the file's own size: asking QFile for the cap at once
    // would reserve the whole cap for every small file. A file that grows while it is read is
    // still stopped one byte past the cap.
    bytes.clear();
    bytes.reserve(int(qMin(opened.size, maxFileSize)) + 1);
    char chunk[64 * 1024];
    while (bytes.size() <= maxFileSize) {
        const qint64 wanted = qMin<qint64>(qint64(sizeof chunk), maxFileSize + 1 - bytes.size());
        const qint64 got = file.read(chunk, wanted);
        if (got < 0)
            return failure(LoadResult::Status::Unreadable, path,
                           xmlFilesTr("it can't be read: %1").arg(file.errorString()));
        if (got == 0)
            break;
        bytes.append(chunk, int(got));
    }
    if (bytes.size() > maxFileSize)
        return failure(LoadResult::Status::Refused, path, sizeCause);
    return loaded(path);
}

// What check() found for the bytes of a file, by clean path: the loader's
// read() of the same bytes takes it instead of checking them again.
struct CheckedFile
{
    qint64 size = 0;
    quint64 digest = 0;
    LoadResult result;
};

// Reads may come from more than one thread.
QMutex checkedFilesLock;

QHash<QString, CheckedFile>& checkedFiles()
{
    static QHash<QString, CheckedFile> files;
    return files;
}

quint64 digestOf(const QByteArray& bytes)
{
    return quint64(qHashBits(bytes.constData(), size_t(bytes.size()), 0x9e3779b9u)) << 32 |
           qHashBits(bytes.constData(), size_t(bytes.size()), 0x85ebca6bu);
}

// The pass over the raw markup that runs before Qt's reader sees a start tag:
// it counts the nodes the DOM would build for the markup (elements,
// comments, processing instructions and CDATA sections), the attributes of
// each start tag and of the whole file (one "=" outside the quoted values per
// attribute) and the tag's length. The XML declaration and the document type
// declaration are stepped over; what is malformed is left to the reader to
// name.
template <typename Char> class MarkupScanner
{
public:
    MarkupScanner(const Char* begin, const Char* end) : m_p(begin), m_end(end) {}

    // The operator's words for the first cap passed; empty when none is.
    QString run()
    {
        while (m_p < m_end) {
            const Char c = *m_p;
            if (c == '\n')
                ++m_line;
            if (c != '<') {
                ++m_p;
                continue;
            }
            // A node without an element costs the DOM as much as an empty
            // element: a file of nothing else must not pass the cap.
            if (at(1, "!--")) {
                if (!countOtherNode())
                    return m_refusal;
                skipPast(4, "-->");
            } else if (at(1, "![CDATA[")) {
                if (!countOtherNode())
                    return m_refusal;
                skipPast(9, "]]>");
            } else if (at(1, "?")) {
                if (!isXmlDeclaration() && !countOtherNode())
                    return m_refusal;
                skipPast(2, "?>");
            } else if (at(1, "!") || at(1, "/"))
                skipTag();
            else if (!startTag())
                return m_refusal;
        }
        return QString();
    }

private:
    // True when the text at offset from m_p starts with the ASCII literal.
    bool at(int offset, const char* literal) const
    {
        const Char* p = m_p + offset;
        for (; *literal; ++literal, ++p) {
            if (p >= m_end || *p != Char(uchar(*literal)))
                return false;
        }
        return true;
    }

    // "<?xml" and a space: the declaration. The reader refuses it anywhere
    // but at the start, so it never becomes a node of its own.
    bool isXmlDeclaration() const
    {
        if (!at(1, "?xml") || m_end - m_p <= 5)
            return false;
        const Char next = m_p[5];
        return next == ' ' || next == '\t' || next == '\r' || next == '\n';
    }

    // A comment, processing instruction or CDATA section: counted with the
    // elements. The cause keeps naming elements alone while the file holds
    // nothing else.
    bool countOtherNode()
    {
        ++m_otherNodes;
        return countNode(m_line);
    }

    bool countNode(qint64 line)
    {
        if (++m_nodes <= maxElements)
            return true;
        if (m_otherNodes == 0)
            return refuse(xmlFilesTr("refused: it holds more than the cap of %1 elements (line %2)")
                              .arg(maxElements)
                              .arg(line));
        return refuse(xmlFilesTr("refused: it holds more than the cap of %1 elements, comments, processing "
                                 "instructions and CDATA sections together (line %2)")
                          .arg(maxElements)
                          .arg(line));
    }

    void skipPast(int offset, const char* terminator)
    {
        m_p += offset;
        while (m_p < m_end && !at(0, terminator)) {
            if (*m_p == '\n')
                ++m_line;
            ++m_p;
        }
        m_p = qMin(m_end, m_p + qstrlen(terminator));
    }

    // An end tag or a declaration (its quoted parts and an internal subset
    // may hold ">").
    void skipTag()
    {
        Char quote = 0;
        int brackets = 0;
        for (++m_p; m_p < m_end; ++m_p) {
            const Char c = *m_p;
            if (c == '\n')
                ++m_line;
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                ++m_p;
                return;
            }
        }
    }

    bool startTag()
    {
        const qint64 line = m_line;
        if (!countNode(line))
            return false;
        const Char* start = m_p;
        const Char* last = m_end - start > maxStartTagBytes ? start + maxStartTagBytes : m_end;
        Char quote = 0;
        int attributes = 0;
        for (++m_p; m_p < last; ++m_p) {
            const Char c = *m_p;
            if (c == '\n')
                ++m_line;
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                if (++attributes > maxAttributes)
                    return refuse(
                        xmlFilesTr("refused: an element carries more than the cap of %1 attributes (line %2)")
                            .arg(maxAttributes)
                            .arg(line));
                // Spread over many elements, each under the cap above.
                if (++m_attributes > maxFileAttributes)
                    return refuse(xmlFilesTr("refused: it holds more than the cap of %1 attributes (line %2)")
                                      .arg(maxFileAttributes)
                                      .arg(line));
            } else if (c == '>' || c == '<') {
                if (c == '>')
                    ++m_p;
                return true;
            }
        }
        if (last < m_end)
            return refuse(xmlFilesTr("refused: a start tag is longer than the cap of %1 bytes (line %2)")
                              .arg(maxStartTagBytes)
                              .arg(line));
        return true;
    }

    bool refuse(const QString& cause)
    {
        m_refusal = cause;
        return false;
    }

    const Char* m_p;
    const Char* m_end;
    qint64 m_line = 1;
    qint64 m_nodes = 0;
    qint64 m_otherNodes = 0;
    qint64 m_attributes = 0;
    QString m_refusal;
};

// The encoding the reader will read the bytes in, when the markup is not
// ASCII bytes there (UTF-16 or UTF-32, or a declared encoding that is no
// ASCII superset); null when the bytes can be scanned as they are.
QTextCodec* markupCodec(const QByteArray& bytes)
{
    if (QTextCodec* codec = QTextCodec::codecForUtfText(bytes, nullptr)) {
        if (codec->mibEnum() != 106) // UTF-8
            return codec;
    } else if (bytes.size() >= 2 && (bytes.at(0) == 0) != (bytes.at(1) == 0)) {
        return QTextCodec::codecForMib(bytes.at(0) == 0 ? 1013 : 1014); // UTF-16BE, UTF-16LE
    }
    const int declarationStart = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (bytes.mid(declarationStart, 5) != "<?xml")
        return nullptr;
    const int declarationEnd = bytes.indexOf("?>");
    const QByteArray declaration = bytes.left(declarationEnd < 0 ? 0 : declarationEnd);
    const int key = declaration.indexOf("encoding");
    if (key < 0)
        return nullptr;
    int open = key + 8;
    while (open < declaration.size() && declaration.at(open) != '"' && declaration.at(open) != '\'')
        ++open;
    const int close = open < declaration.size() ? declaration.indexOf(declaration.at(open), open + 1) : -1;
    if (close < 0)
        return nullptr;
    QTextCodec* codec = QTextCodec::codecForName(declaration.mid(open + 1, close - open - 1));
    // Unknown encodings are refused by the reader itself.
    if (!codec)
        return nullptr;
    // UTF-8, ASCII and Latin-1 are scanned as bytes; any other encoding as
    // the reader will decode it, so that no markup hides in it.
    const int mib = codec->mibEnum();
    return mib == 106 || mib == 3 || mib == 4 ? nullptr : codec;
}

QString scanMarkup(const QByteArray& bytes)
{
    if (QTextCodec* codec = markupCodec(bytes)) {
        const QString text = codec->toUnicode(bytes);
        const auto* begin = reinterpret_cast<const char16_t*>(text.utf16());
        return MarkupScanner<char16_t>(begin, begin + text.size()).run();
    }
    const auto* begin = reinterpret_cast<const uchar*>(bytes.constData());
    return MarkupScanner<uchar>(begin, begin + bytes.size()).run();
}

// Causes of the last failed save per path, for the save's report.
QHash<QString, QString>& saveErrors()
{
    static QHash<QString, QString> errors;
    return errors;
}

bool saveFailed(const QString& path, const QString& cause)
{
    saveErrors().insert(QDir::cleanPath(path), cause);
    qWarning().noquote() << QStringLiteral("cannot write %1: %2").arg(path, cause);
    return false;
}

} // namespace

QString LoadResult::text() const
{
    return cause.isEmpty() ? path : QStringLiteral("%1: %2").arg(path, cause);
}

LoadResult check(const QByteArray& bytes, const QString& path)
{
    if (bytes.size() > maxFileSize)
        return failure(LoadResult::Status::Refused, path,
                       xmlFilesTr("refused: it is larger than the cap of %1 MB for an XML file")
                           .arg(maxFileSize / (1024 * 1024)));
    // Before Qt's reader: it checks the attributes of a start tag against
    // each other before it hands the tag over.
    const QString refusal = scanMarkup(bytes);
    if (!refusal.isEmpty())
        return failure(LoadResult::Status::Refused, path, refusal);
    QXmlStreamReader reader(bytes);
    // As the DOM reads the program's files: without namespace processing, so
    // an undeclared prefix is no reason to refuse a file the DOM accepts.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // The DOM builds and tears down its tree recursively: depth is
            // what overflows the stack.
            if (++depth > maxDepth)
                return failure(
                    LoadResult::Status::Refused, path,
                    xmlFilesTr("refused: its elements are nested deeper than the cap of %1 levels (line %2)")
                        .arg(maxDepth)
                        .arg(reader.lineNumber()));
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::DTD:
            // Entities are expanded by the DOM without bound; the program's
            // own files carry at most a bare <!DOCTYPE Name>.
            if (!reader.entityDeclarations().isEmpty() || !reader.notationDeclarations().isEmpty() ||
                reader.text().contains(QLatin1Char('[')))
                return failure(
                    LoadResult::Status::Refused, path,
                    xmlFilesTr("refused: it carries a DTD internal subset (entity declarations are not "
                               "accepted) (line %1)")
                        .arg(reader.lineNumber()));
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return failure(LoadResult::Status::NotXml, path,
                       notXmlCause(reader.lineNumber(), reader.columnNumber(), reader.errorString()));
    return loaded(path);
}

LoadResult check(const QString& path)
{
    QByteArray bytes;
    const LoadResult result = readBytes(path, bytes);
    if (!result)
        return result;
    CheckedFile checked;
    checked.size = bytes.size();
    checked.digest = digestOf(bytes);
    checked.result = check(bytes, path);
    const QMutexLocker locker(&checkedFilesLock);
    checkedFiles().insert(QDir::cleanPath(QFileInfo(path).absoluteFilePath()), checked);
    return checked.result;
}

LoadResult checkAll(const QStringList& paths)
{
    // What an earlier open checked and no loader read is of no use any more.
    {
        const QMutexLocker locker(&checkedFilesLock);
        checkedFiles().clear();
    }
    // The sizes first: a project past the total is refused before a byte is read.
    const LoadResult total = checkTotalSize(paths);
    if (total.isRefused())
        return total;
    for (const QString& path : paths) {
        const LoadResult result = check(path);
        if (result.isRefused())
            return result;
    }
    return total;
}

LoadResult checkTotalSize(const QStringList& paths)
{
    qint64 total = 0;
    QString first;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.isFile())
            continue;
        if (first.isEmpty())
            first = path;
        total += info.size();
    }
    if (total > maxTotalSize)
        return failure(LoadResult::Status::Refused, first,
                       xmlFilesTr("refused: the project's XML files hold %1 MB together, more than the cap of %2 MB")
                           .arg((total + 1024 * 1024 - 1) / (1024 * 1024))
                           .arg(maxTotalSize / (1024 * 1024)));
    return loaded(first);
}

qint64 countRootChildren(const QString& path, const QString& name, qint64 limit)
{
    QByteArray bytes;
    if (!readBytes(path, bytes))
        return 0;
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    qint64 count = 0;
    int depth = 0;
    while (!reader.atEnd() && count <= limit) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth == 2 && reader.name() == name)
                ++count;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return count;
}

LoadResult read(const QString& path, QDomDocument& document)
{
    QByteArray bytes;
    LoadResult result = readBytes(path, bytes);
    if (!result)
        return result;
    // Checked already (at the start of a project open): the same bytes are
    // not checked twice. The record serves one read.
    CheckedFile checked;
    {
        const QMutexLocker locker(&checkedFilesLock);
        checked = checkedFiles().take(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    }
    if (!checked.result.path.isEmpty() && checked.size == bytes.size() && checked.digest == digestOf(bytes)) {
        result = checked.result;
        result.path = path;
    } else {
        result = check(bytes, path);
    }
    if (!result)
        return result;
    QString message;
    int line = 0;
    int column = 0;
    QDomDocument parsed;
    if (!parsed.setContent(bytes, false, &message, &line, &column))
        return failure(LoadResult::Status::NotXml, path, notXmlCause(line, column, message));
    document = parsed;
    return result;
}

LoadResult load(const QString& path, const QString& rootName, const char* loaderName, QDomDocument& document)
{
    const LoadResult result = read(path, document);
    if (!result)
        return result;
    const QString root = document.documentElement().tagName();
    if (root != rootName) {
        qWarning().noquote()
            << QStringLiteral("%1: invalid root element: %2").arg(QLatin1String(loaderName), root);
        return failure(LoadResult::Status::WrongRoot, path,
                       xmlFilesTr("its root element is \"%1\", not \"%2\"").arg(root, rootName));
    }
    return result;
}

QDomElement createRoot(QDomDocument& document, const QString& rootName, bool withProjectName)
{
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    QDomElement root = document.createElement(rootName);
    if (withProjectName) {
        const QVariant name = Preferences::instance()->getPref(
            QStringLiteral("General"), QStringLiteral("GeneralProjInfoPref"), QStringLiteral("projectName"));
        root.setAttribute(QStringLiteral("projectName"), name.toString());
    }
    document.appendChild(root);
    return root;
}

bool save(const QString& path, const QDomDocument& document, int indent)
{
    saveErrors().remove(QDir::cleanPath(path));
    // Unbuffered: a full disk or a size limit fails the write that hit it,
    // instead of a flush inside commit() whose failure would go unseen.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return saveFailed(path, file.errorString());
    const QByteArray bytes = document.toByteArray(indent);
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const QString cause = file.errorString();
            file.cancelWriting();
            return saveFailed(path, cause);
        }
        done += written;
    }
    if (!file.commit())
        return saveFailed(path, file.errorString());
    // What the file system holds now is what the archive will pack.
    const qint64 onDisk = QFileInfo(path).size();
    if (onDisk != bytes.size())
        return saveFailed(
            path, xmlFilesTr("%1 bytes are on disk instead of the %2 written").arg(onDisk).arg(bytes.size()));
    return true;
}

QString lastSaveError(const QString& path)
{
    return saveErrors().value(QDir::cleanPath(path));
}

} // namespace XmlFiles
