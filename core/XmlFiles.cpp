#include "XmlFiles.h"

#include "Preferences.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QXmlStreamReader>

namespace XmlFiles {

namespace {

QString tr(const char* text)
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
    return tr("it is not well-formed XML (line %1, column %2: %3)").arg(line).arg(column).arg(message);
}

// Reads the whole file, or says why not. A file that grows while it is read
// is still held to the cap.
LoadResult readBytes(const QString& path, QByteArray& bytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        return failure(LoadResult::Status::Missing, path, tr("the file does not exist"));
    if (!info.isFile())
        return failure(LoadResult::Status::Unreadable, path, tr("it is not a regular file"));
    const QString sizeCause =
        tr("refused: it is larger than the cap of %1 MB for an XML file").arg(maxFileSize / (1024 * 1024));
    if (info.size() > maxFileSize)
        return failure(LoadResult::Status::Refused, path, sizeCause);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(LoadResult::Status::Unreadable, path,
                       tr("it can't be read: %1").arg(file.errorString()));
    bytes = file.read(maxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return failure(LoadResult::Status::Unreadable, path,
                       tr("it can't be read: %1").arg(file.errorString()));
    if (bytes.size() > maxFileSize)
        return failure(LoadResult::Status::Refused, path, sizeCause);
    return loaded(path);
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
                       tr("refused: it is larger than the cap of %1 MB for an XML file")
                           .arg(maxFileSize / (1024 * 1024)));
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
                    tr("refused: its elements are nested deeper than the cap of %1 levels (line %2)")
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
                return failure(LoadResult::Status::Refused, path,
                               tr("refused: it carries a DTD internal subset (entity declarations are not "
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
    return check(bytes, path);
}

LoadResult read(const QString& path, QDomDocument& document)
{
    QByteArray bytes;
    LoadResult result = readBytes(path, bytes);
    if (!result)
        return result;
    result = check(bytes, path);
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
                       tr("its root element is \"%1\", not \"%2\"").arg(root, rootName));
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
        return saveFailed(path,
                          tr("%1 bytes are on disk instead of the %2 written").arg(onDisk).arg(bytes.size()));
    return true;
}

QString lastSaveError(const QString& path)
{
    return saveErrors().value(QDir::cleanPath(path));
}

} // namespace XmlFiles
