#pragma once

// Archives for the archive and project tests, built with Python's zipfile
// module or written record by record, so that they do not come from the code
// under test; and a look at a saved archive through Python's zipfile.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

namespace ZipTestArchives {

// kind, output path, extra argument (an absolute name for "absolute").
inline const char* builderScript()
{
    return R"PY(
import io, struct, sys, zipfile, zlib

COMMENT = b"This is a OrviNetMonitor project archieve"

def plain(entries, comment=COMMENT):
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            z.writestr(name, data)
        z.comment = comment
    return bytearray(b.getvalue())

def patch_sizes(img, size):
    j = img.find(b"PK\x03\x04")
    struct.pack_into("<I", img, j + 22, size)
    k = img.find(b"PK\x01\x02")
    struct.pack_into("<I", img, k + 24, size)
    return img

# Entries written record by record: (name, stored data, crc, size, method).
def raw(entries):
    out = bytearray()
    central = bytearray()
    for name, data, crc, size, method in entries:
        name = name.encode()
        offset = len(out)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, 0, 0x21, crc, len(data), size,
                           len(name), 0) + name + data
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, method, 0, 0x21, crc, len(data),
                               size, len(name), 0, 0, 0, 0, 0, offset) + name
    cd_offset = len(out)
    out += central
    count = len(entries)
    if count > 0xFFFF:
        # Zip64 end records carry the entry count; the classic one says "see there".
        zip64_offset = len(out)
        out += struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, len(central), cd_offset)
        out += struct.pack("<IIQI", 0x07064B50, 0, zip64_offset, 1)
        count = 0xFFFF
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, len(central), cd_offset, 0)
    return out

def bomb():
    # Honest entries of zeros that together unpack to 1088 MiB.
    zeros = bytes(64 << 20)
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    data = c.compress(zeros) + c.flush()
    crc = zlib.crc32(zeros)
    return raw([("OrviNetData/zero%d.bin" % i, data, crc, len(zeros), 8) for i in range(17)])

def good():
    return plain([("OrviNetData/networkdata.xml", b"<NetworkData/>" * 50)])

def make(kind, extra):
    if kind == "dotdot":
        img = plain([("OrviNetData/a.xml", b"x"), ("../evil", b"evil")])
    elif kind == "nested dotdot":
        img = plain([("OrviNetData/../../evil", b"evil")])
    elif kind == "absolute":
        img = plain([("OrviNetData/a.xml", b"x"), (extra, b"evil")])
    elif kind == "backslash":
        img = plain([("OrviNetData\\a.xml", b"x")])
    elif kind == "drive letter":
        img = plain([("C:x", b"x")])
    elif kind == "directory entry":
        img = plain([("OrviNetData/", b""), ("OrviNetData/dir/", b""), ("OrviNetData/dir/f.xml", b"x")])
    elif kind == "size lies small":
        img = patch_sizes(good(), 10)
    elif kind == "size lies big":
        img = patch_sizes(good(), 100000)
    elif kind == "bad crc":
        img = good()
        j = img.find(b"PK\x03\x04")
        name_len, extra_len = struct.unpack_from("<HH", img, j + 26)
        img[j + 30 + name_len + extra_len + 2] ^= 0x55
    elif kind == "wrong crc":
        img = good()
        j = img.find(b"PK\x03\x04")
        k = img.find(b"PK\x01\x02")
        crc = struct.unpack_from("<I", img, j + 14)[0] ^ 0xFFFF
        struct.pack_into("<I", img, j + 14, crc)
        struct.pack_into("<I", img, k + 16, crc)
    elif kind == "bomb":
        img = bomb()
    elif kind == "too many entries":
        img = raw([("OrviNetData/f%d" % i, b"", 0, 0, 0) for i in range(100001)])
    elif kind == "truncated end record":
        img = good()[:-30]
    elif kind == "truncated half":
        g = good()
        img = g[: len(g) // 2]
    elif kind == "overlong comment length":
        img = good()
        i = img.rfind(b"PK\x05\x06")
        struct.pack_into("<H", img, i + 20, 500)
    elif kind == "not a zip":
        img = b"This is not a zip archive at all, only a text.\n" * 4
    elif kind == "empty file":
        img = b""
    elif kind == "not a project":
        img = plain([("readme.txt", b"hello")])
    else:
        sys.exit("unknown kind " + kind)
    return img

# Arguments: the absolute name for "absolute", then pairs of kind and path.
extra = sys.argv[1]
for kind, out in zip(sys.argv[2::2], sys.argv[3::2]):
    open(out, "wb").write(make(kind, extra))
)PY";
}

inline QStringList kinds()
{
    return QStringList{"dotdot",
                       "nested dotdot",
                       "absolute",
                       "backslash",
                       "drive letter",
                       "directory entry",
                       "size lies small",
                       "size lies big",
                       "bad crc",
                       "wrong crc",
                       "bomb",
                       "too many entries",
                       "truncated end record",
                       "truncated half",
                       "overlong comment length",
                       "not a zip",
                       "empty file",
                       "not a project"};
}

inline const char* inspectScript()
{
    return R"PY(
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    result = {
        "comment": z.comment.decode("latin-1"),
        "testzip": z.testzip(),
        "names": sorted(z.namelist()),
        "deflated": all(i.compress_type == zipfile.ZIP_DEFLATED for i in z.infolist()),
        "settings": z.read("OrviNetData/settings.ini").decode("latin-1")
        if "OrviNetData/settings.ini" in z.namelist() else None,
    }
print(json.dumps(result))
)PY";
}

inline QString python()
{
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

inline bool runScript(const char* script, const QStringList& arguments, QByteArray* output, QString* error)
{
    QProcess process;
    process.start(python(), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

// Writes an archive of each kind to archiveDirectory + "/" + kind + ".zip"
// in one run (Python starts slowly). absoluteName is the entry name of
// "absolute".
inline bool build(const QStringList& kinds, const QString& archiveDirectory, const QString& absoluteName,
                  QString* error)
{
    QStringList arguments{absoluteName};
    for (const QString& kind : kinds)
        arguments << kind << archiveDirectory + QLatin1Char('/') + kind + QStringLiteral(".zip");
    return runScript(builderScript(), arguments, nullptr, error);
}

// What Python's zipfile sees in an archive: comment, testzip(), names,
// whether every entry is deflated, and the text of OrviNetData/settings.ini.
inline QJsonObject inspect(const QString& path, QString* error)
{
    QByteArray output;
    if (!runScript(inspectScript(), QStringList{path}, &output, error))
        return QJsonObject();
    return QJsonDocument::fromJson(output).object();
}

} // namespace ZipTestArchives
