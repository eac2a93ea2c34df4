/*
 * Makes test archives and reads archives back, mostly by handing Python scripts held as raw
 * strings to python3 -c. build, inspect and listing go through runScript, which starts one process
 * per call, waits for it and turns a bad end into false plus the script's error text. writeStored
 * takes another path: it assembles the whole archive in memory in C++ and writes it at once, which
 * needs no Python. The functions share no state, so they can be called in any order. The error
 * pointer is written on failure only, and must not be null then.
 */
#pragma once

// Archives for the archive and project tests, built with Python's zipfile
// module or written record by record, so that they do not come from the code
// under test; and a look at a saved archive through Python's zipfile.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QtEndian>

namespace ZipTestArchives {

// kind, output path, extra argument (an absolute name for "absolute").
inline const char* builderScript()
{
    // The damaged kinds start from good(), whose one entry unpacks to 50 * 14 = 700 bytes.
    // patch_sizes changes the size in the local header and in the central record alike, so "size
    // lies small" says 10 in both places. "bad crc" flips bits in the packed data and leaves the
    // CRC, while "wrong crc" leaves the data and changes both copies of the CRC. "truncated end
    // record" cuts 30 of the 41 comment bytes, so the comment length in the record promises more
    // than is left.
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

// Each name here has its branch in make() of the builder script, so a new kind needs both. A name
// without a branch ends the script with "unknown kind", and build returns false; the archives made
// earlier in that run stay on disk.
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
    // testzip() gives the name of the first damaged entry, or None, which arrives as a JSON null;
    // a missing settings.ini gives null as well. latin-1 has a character for every byte value, so
    // decoding can't fail on odd bytes. A file that zipfile can't open raises an exception, and
    // the run then counts as failed.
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
    // Empty when there is no python3 on the PATH; runScript then has nothing to start and returns
    // false.
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// output may be null when the caller wants only success or failure, as build does.
inline bool runScript(const char* script, const QStringList& arguments, QByteArray* output, QString* error)
{
    QProcess process;
    process.start(python(), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
    // The wait also returns false when the process could not start. The exit code means something
    // only after a normal exit, hence the order of the checks. The two minutes cover a whole run,
    // in which build may make every kind, including the bomb and the archive of 100001 entries.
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
    // With -c Python puts "-c" itself into sys.argv[0], so absoluteName arrives as sys.argv[1],
    // the kinds at 2, 4, 6 and their paths at 3, 5, 7. absoluteName has to be passed even when
    // "absolute" is not among the kinds, or the pairs would shift by one.
    QStringList arguments{absoluteName};
    // The arguments go as a list without a shell, so the spaces in a kind such as "size lies
    // small" need no quotes and end up in the file name. The directory must exist already, as the
    // script does not create it.
    for (const QString& kind : kinds)
        arguments << kind << archiveDirectory + QLatin1Char('/') + kind + QStringLiteral(".zip");
    return runScript(builderScript(), arguments, nullptr, error);
}

// What Python's zipfile sees in an archive: comment, testzip(), names,
// whether every entry is deflated, and the text of OrviNetData/settings.ini.
inline QJsonObject inspect(const QString& path, QString* error)
{
    QByteArray output;
    // An empty object stands for a failed run; the script's own result has its five keys even for
    // an archive without entries.
    if (!runScript(inspectScript(), QStringList{path}, &output, error))
        return QJsonObject();
    return QJsonDocument::fromJson(output).object();
}

// The CRC-32 of a zip entry's data.
inline quint32 crc32(const QByteArray& data)
{
    // Starts with all bits set and inverts at the end, so empty data gives 0, the same CRC that
    // the builder script writes for its empty entries.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        // The cast keeps a byte above 0x7F from being sign-extended into the upper 24 bits.
        crc ^= quint8(byte);
        // 0u - 1 is a mask of all ones and 0u - 0 is zero, so the polynomial is mixed in just when
        // the bit shifted out was set.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes an archive of the entries (name, data), stored without compression, record by record as
// the raw() of the Python builder does, with the project comment: fast enough for archives of a
// hundred thousand entries, and independent of the code under test.
inline bool writeStored(const QString& path, const QList<QPair<QByteArray, QByteArray>>& entries)
{
    // Local headers and data collect in out, the matching central records in central. One pass
    // over the entries fills both, and central is appended once its place in the file is known.
    QByteArray out;
    QByteArray central;
    // The three helpers append low byte first whatever the byte order of the machine, as the zip
    // format wants it.
    const auto u16 = [](QByteArray& to, quint16 value) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        to.append(bytes, 2);
    };
    const auto u32 = [](QByteArray& to, quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        to.append(bytes, 4);
    };
    const auto u64 = [](QByteArray& to, quint64 value) {
        char bytes[8];
        qToLittleEndian(value, bytes);
        to.append(bytes, 8);
    };
    for (const auto& entry : entries) {
        // Taken before anything of this entry is appended, since the central record must point at
        // the start of the local header. It has 32 bits, so the archive has to stay below 4 GiB;
        // only the entry count has a Zip64 form here.
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32(entry.second);
        const quint32 size = quint32(entry.second.size());
        u32(out, 0x04034B50);
        for (const quint16 value : {quint16(20), quint16(0), quint16(0), quint16(0), quint16(0x21)})
            u16(out, value);
        u32(out, crc);
        // Packed and unpacked size are the same number, because the data is stored as it is
        // (method 0).
        u32(out, size);
        u32(out, size);
        u16(out, quint16(entry.first.size()));
        // No extra field, so the data follows the name directly.
        u16(out, 0);
        out += entry.first + entry.second;
        u32(central, 0x02014B50);
        for (const quint16 value :
             {quint16(20), quint16(20), quint16(0), quint16(0), quint16(0), quint16(0x21)})
            u16(central, value);
        u32(central, crc);
        u32(central, size);
        u32(central, size);
        u16(central, quint16(entry.first.size()));
        // Four empty 16-bit fields and a 32-bit one lie between the name length and the offset, as
        // in the HHHHHII of raw().
        for (int i = 0; i < 4; ++i)
            u16(central, 0);
        u32(central, 0);
        u32(central, offset);
        central += entry.first;
    }
    // Must be read before central is appended: it is where the central directory begins.
    const quint32 centralOffset = quint32(out.size());
    out += central;
    quint64 count = quint64(entries.size());
    // The classic record has 16 bits for the count. 65535 entries still go without Zip64; with
    // 100000 the Zip64 record holds 100000 and the classic one 65535.
    if (count > 0xFFFF) {
        // Zip64 end records carry the entry count; the classic one says "see there".
        const quint64 zip64Offset = quint64(out.size());
        u32(out, 0x06064B50);
        // The bytes of this record after the length field itself: 2 + 2 + 4 + 4 + 4 * 8 = 44. A
        // field added below changes it.
        u64(out, 44);
        u16(out, 45);
        u16(out, 45);
        u32(out, 0);
        u32(out, 0);
        u64(out, count);
        u64(out, count);
        u64(out, quint64(central.size()));
        u64(out, centralOffset);
        // The locator leads readers from the classic end record back to the Zip64 one, so it has
        // to stand directly before the classic record.
        u32(out, 0x07064B50);
        u32(out, 0);
        u64(out, zip64Offset);
        u32(out, 1);
        count = 0xFFFF;
    }
    const QByteArray comment("This is a OrviNetMonitor project archieve");
    u32(out, 0x06054B50);
    u16(out, 0);
    u16(out, 0);
    u16(out, quint16(count));
    u16(out, quint16(count));
    u32(out, quint32(central.size()));
    u32(out, centralOffset);
    // The comment must be the last thing in the file and exactly this long, as readers find the
    // end record from the back.
    u16(out, quint16(comment.size()));
    out += comment;
    QFile file(path);
    // True only when the file opens and takes the whole archive; an existing file is replaced.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(out) == out.size();
}

// Every entry of an archive as Python's zipfile reads it: "name size crc" a line, sorted.
inline QStringList listing(const QString& path, QString* error)
{
    QByteArray output;
    // Sizes and CRCs come from the central directory and no data is unpacked, so damaged data does
    // not show here. An empty entry "a" from writeStored gives "a 0 0".
    const char* script = R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in sorted(z.infolist(), key=lambda i: i.filename):
        print("%s %d %d" % (i.filename, i.file_size, i.CRC))
)PY";
    // An archive without entries gives an empty list too; error tells the two apart if it was
    // empty before the call.
    if (!runScript(script, QStringList{path}, &output, error))
        return QStringList();
    // Skipping empty parts drops the piece after the last line break.
    return QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace ZipTestArchives
