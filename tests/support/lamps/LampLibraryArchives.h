#pragma once

// Fixture library archives for the download and install tests, built with Python's zipfile
// module from a library tree (so they do not come from the code under test), and a look at a
// directory tree byte by byte.

#include "HttpTestServer.h"
#include "TestLampLibrary.h"
#include "ZipTestArchives.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

namespace LampLibraryArchives {

// Arguments: the source tree, the absolute name for "absolute", then pairs of kind and path.
inline const char* builderScript()
{
    return R"PY(
import io, os, sys, zipfile

src, absolute = sys.argv[1], sys.argv[2]

def tree():
    out = []
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for f in sorted(files):
            p = os.path.join(root, f)
            out.append((os.path.relpath(p, src).replace(os.sep, "/"), open(p, "rb").read()))
    return out

def build(entries):
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            z.writestr(name, data)
    return b.getvalue()

def make(kind):
    t = tree()
    if kind == "good":
        return build(t)
    if kind == "dotdot":
        return build(t + [("../x", b"evil")])
    if kind == "absolute":
        return build(t + [(absolute, b"evil")])
    if kind == "backslash":
        return build(t + [("device_library\\x.xml", b"evil")])
    if kind == "no declarations":
        return build([e for e in t if e[0] != "declarations.xsd"])
    if kind == "truncated":
        g = build(t)
        return g[: len(g) // 2]
    if kind == "html":
        return b"<html><body><h1>Not here</h1></body></html>\n"
    sys.exit("unknown kind " + kind)

for kind, out in zip(sys.argv[3::2], sys.argv[4::2]):
    open(out, "wb").write(make(kind))
)PY";
}

// The test library of TestLampLibrary with the given version and without its indexes (the
// installer's index run writes them).
inline bool writeSource(const QString& root, const QByteArray& version)
{
    if (!TestLampLibrary::write(root))
        return false;
    for (const char* index :
         {"device_library/list.xml", "device_library/acme/list.xml", "device_library/brightline/list.xml"})
        QFile::remove(root + QLatin1Char('/') + QLatin1String(index));
    return TestLampLibrary::writeFile(root + QStringLiteral("/version.txt"), version + '\n');
}

// Builds one archive of each kind from the tree at source; returns the archives' bytes by kind.
inline QMap<QString, QByteArray> build(const QString& source, const QStringList& kinds,
                                       const QString& absoluteName, const QString& workDirectory,
                                       QString* error)
{
    QStringList arguments{source, absoluteName};
    for (const QString& kind : kinds)
        arguments << kind << workDirectory + QLatin1Char('/') + kind + QStringLiteral(".zip");
    QMap<QString, QByteArray> archives;
    if (!ZipTestArchives::runScript(builderScript(), arguments, nullptr, error))
        return archives;
    for (const QString& kind : kinds) {
        QFile file(workDirectory + QLatin1Char('/') + kind + QStringLiteral(".zip"));
        if (file.open(QIODevice::ReadOnly))
            archives.insert(kind, file.readAll());
    }
    return archives;
}

// The source tree of library 2.1.0 in work and every kind of archive of it (good, "../x",
// absolute, backslash, no "declarations.xsd", truncated, HTML); empty, with error set, on failure.
inline QMap<QString, QByteArray> buildTestArchives(const QTemporaryDir& work, const QString& absoluteName,
                                                   QString* error)
{
    if (!writeSource(work.filePath("source"), "2.1.0")) {
        *error = QStringLiteral("the source tree could not be written");
        return {};
    }
    const QStringList kinds{"good",      "dotdot", "absolute", "backslash", "no declarations",
                            "truncated", "html"};
    QMap<QString, QByteArray> archives =
        build(work.filePath("source"), kinds, absoluteName, work.path(), error);
    if (archives.size() != kinds.size())
        return {};
    return archives;
}

// Every entry below root (hidden ones included) with its bytes; directories as "<dir>".
inline QMap<QString, QByteArray> snapshot(const QString& root)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            entries.insert(relative, QByteArrayLiteral("<dir>"));
        } else {
            QFile file(path);
            entries.insert(relative, file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                    : QByteArrayLiteral("<unreadable>"));
        }
    }
    return entries;
}

// The archives and answers an install must refuse (status, archive kind of build(), a part of
// the cause the refusal names), as a test's data table.
inline void addRefusedInstallRows()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QString>("cause");
    QTest::newRow("entry ../x") << 200 << "dotdot"
                                << "../x";
    QTest::newRow("absolute entry") << 200 << "absolute"
                                    << "absolute.txt";
    QTest::newRow("entry with a backslash") << 200 << "backslash"
                                            << "\\";
    QTest::newRow("HTML body") << 200 << "html"
                               << "library.2.1.0.zip";
    QTest::newRow("truncated zip") << 200 << "truncated"
                                   << "library.2.1.0.zip";
    QTest::newRow("no declarations.xsd") << 200 << "no declarations"
                                         << "the archive holds no complete Lamp library: it has no "
                                            "'declarations.xsd'";
    QTest::newRow("404") << 404 << "good"
                         << "the update server answered with the HTTP status 404 Not Found";
    QTest::newRow("302") << 302 << "good"
                         << "the update server answered with the HTTP status 302 Found";
}

// Answers path with status and body; a 302 points at "/other.zip" on host, which serves good
// and must never be asked.
inline void serveRefusedAnswer(HttpTestServer& server, const QByteArray& path, int status,
                               const QByteArray& body, const QByteArray& host, const QByteArray& good)
{
    const QByteArray location = "Location: http://" + host + "/other.zip\r\n";
    server.setHandler(path, [=](const HttpTestRequest&) {
        return HttpTestReply{status, body, status == 302 ? location : QByteArray()};
    });
    server.setBody("/other.zip", good);
}

} // namespace LampLibraryArchives
