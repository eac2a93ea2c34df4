/*
 * Builds the library's indexes from the bottom up. For each folder, generate calls
 * indexManufacturer, which reads the main.xml files, writes that folder's own list.xml and hands
 * back the manufacturer's name for the top-level index. The top-level list.xml is written last, so
 * a run that fails midway leaves it as it was, while manufacturer folders already handled keep
 * their new index. generateInBackground runs the same walk on a worker thread, which also writes
 * m_lastError; lastError is therefore to be read only after the call has returned.
 */
#include "LampLibraryGenerator.h"

#include "XmlFiles.h"

#include <QDir>
#include <QDomDocument>
#include <QEventLoop>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <QXmlStreamWriter>

#include <memory>

namespace {
const QString gobos = QStringLiteral("gobos");

// The comparison is exact, so a folder named "Gobos" would be treated as a manufacturer or a type.
// The rule applies on both levels, to device_library and to each manufacturer folder.
bool isSkipped(const QString& name)
{
    return name == QLatin1String(".") || name == QLatin1String("..") || name == gobos;
}

// Directories only, "." and ".." among them, hidden ones left out; by name, so
// that the indexes come out the same on every run.
QStringList listFolders(const QString& path)
{
    return QDir(path).entryList(QDir::Dirs, QDir::Name);
}

// One index: the root element with its optional Name, then one element per
// entry, each with Name and Location. Indent 1, UTF-8, no declaration.
struct Index
{
    QString root;
    // None leaves the attribute out, as in the top-level index; an empty string still writes an
    // empty Name.
    std::optional<QString> name;
    QString element;
    QList<QPair<QString, QString>> entries;

    QByteArray text() const
    {
        QByteArray bytes;
        QXmlStreamWriter writer(&bytes);
        writer.setAutoFormatting(true);
        writer.setAutoFormattingIndent(1);
        writer.writeStartElement(root);
        if (name)
            writer.writeAttribute(QStringLiteral("Name"), *name);
        for (const auto& entry : entries) {
            // The writer keeps this element open until the next one starts or the root ends, so
            // both attributes land on it. It needs no end call of its own; the single
            // writeEndElement after the loop closes the root.
            writer.writeEmptyElement(element);
            writer.writeAttribute(QStringLiteral("Name"), entry.first);
            writer.writeAttribute(QStringLiteral("Location"), entry.second);
        }
        writer.writeEndElement();
        // Without a declaration the writer starts with the line break it puts before every
        // element, and ends without one.
        if (bytes.startsWith('\n'))
            bytes.remove(0, 1);
        bytes.append('\n');
        return bytes;
    }
};

// Replaces the file only when every byte of the index was written.
bool writeIndex(const QString& path, const Index& index)
{
    const QByteArray bytes = index.text();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short count and the -1 of a failed write are both caught here. The bytes go to a temporary
    // file until commit, so cancelling leaves the previous index in place.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The root element of a file read through the guarded reader; null when it
// could not be read.
QDomElement readRoot(const QString& path, QDomDocument& document)
{
    if (!XmlFiles::read(path, document))
        return QDomElement();
    // A document without a root element gives a null element too, so the callers' one isNull check
    // covers both cases.
    return document.documentElement();
}
} // namespace

LampLibraryGenerator::LampLibraryGenerator(QObject* parent) : QObject(parent) {}

bool LampLibraryGenerator::generate(const QString& libraryDirectory)
{
    // Otherwise the cause of an earlier failed run would outlive a successful one.
    m_lastError.reset();
    const QString library = QDir(libraryDirectory).filePath(QStringLiteral("device_library"));
    if (!QFileInfo(library).isDir()) {
        m_lastError =
            tr("could not find the device_library folder in the Lamp library at '%1'").arg(libraryDirectory);
        return false;
    }
    const QStringList entries = listFolders(library);
    const int total = entries.size();
    emit progress(0, total);
    Index index{QStringLiteral("ManufacturerList"), std::nullopt, QStringLiteral("Manufacturer"), {}};
    // Skipped entries are reported as well, so that the progress reaches its total. With the
    // folders "acme" and "gobos" the listing holds 4 names: progress runs from 0 to 4, and the
    // index gets one entry.
    for (int n = 1; n <= total; ++n) {
        const QString& name = entries.at(n - 1);
        if (!isSkipped(name)) {
            const std::optional<QString> manufacturer = indexManufacturer(QDir(library).filePath(name));
            if (!manufacturer)
                return false;
            // Name comes from the manufacturer's main.xml, Location from the folder, relative to
            // this index: folder "acme" gives "acme/".
            index.entries.append({*manufacturer, name + QLatin1Char('/')});
        }
        emit progress(n, total);
    }
    if (!writeIndex(QDir(library).filePath(QStringLiteral("list.xml")), index)) {
        m_lastError = tr("could not write the 'list.xml' file at '%1'").arg(libraryDirectory);
        return false;
    }
    return true;
}

bool LampLibraryGenerator::generateInBackground(const QString& libraryDirectory)
{
    // The worker writes this local through a reference. It is read only after wait has returned,
    // which is also why this function must not return earlier.
    bool generated = false;
    QEventLoop loop;
    const std::unique_ptr<QThread> thread(
        QThread::create([this, &generated, libraryDirectory] { generated = generate(libraryDirectory); }));
    // The signal comes from the worker thread while the loop belongs to the calling one, so quit
    // arrives as a queued event. A worker that finishes before exec starts therefore still ends
    // the loop.
    connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // finished is emitted shortly before the thread has really ended, and a QThread must not be
    // destroyed while it runs.
    thread->wait();
    return generated;
}

std::optional<QString> LampLibraryGenerator::indexManufacturer(const QString& folder)
{
    // This is the one failure that sets no m_lastError, for instance when the folder vanished
    // after it was listed; generate then returns false without a cause.
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    const QDir dir(folder);
    QDomDocument document;
    const QDomElement root = readRoot(dir.filePath(QStringLiteral("main.xml")), document);
    if (root.isNull()) {
        m_lastError = tr("could not read the 'main.xml' in the manufactur directory '%1'").arg(folder);
        return std::nullopt;
    }
    // A folder that is no manufacturer would drop out of the index unseen.
    if (root.tagName() != QLatin1String("Manufacturer")) {
        m_lastError =
            tr("the 'main.xml' in the manufacturer directory '%1' is not a manufacturer file").arg(folder);
        return std::nullopt;
    }
    // A missing Name gives an empty string, which is still a result; only an empty optional means
    // failure.
    const QString name = root.attribute(QStringLiteral("Name"));
    Index index{QStringLiteral("TypeList"), name, QStringLiteral("Type"), {}};
    const QStringList types = listFolders(folder);
    for (const QString& type : types) {
        if (isSkipped(type))
            continue;
        const QString typeFolder = dir.filePath(type);
        QDomDocument typeDocument;
        const QDomElement typeRoot =
            readRoot(QDir(typeFolder).filePath(QStringLiteral("main.xml")), typeDocument);
        if (typeRoot.isNull()) {
            m_lastError = tr("failed to read the 'main.xml' in the device directory '%1'.").arg(typeFolder);
            return std::nullopt;
        }
        // A readable type file with another root element is left out without an error, whereas an
        // unreadable one above ends the whole run.
        if (typeRoot.tagName() == QLatin1String("MainDevice"))
            index.entries.append({typeRoot.attribute(QStringLiteral("Name")), type + QLatin1Char('/')});
    }
    if (!writeIndex(dir.filePath(QStringLiteral("list.xml")), index)) {
        m_lastError =
            tr("could not write the 'list.xml' file in the manufacturer's directory '%1'.").arg(folder);
        return std::nullopt;
    }
    return name;
}
