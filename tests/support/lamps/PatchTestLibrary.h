/*
 * Writes a small fixture library below a given root, so that tests can load manufacturers, types
 * and parts from real files. write() lays down the schema and the list files, then calls
 * writeType() for nearly every listed type of "B"; that function splits each part string, has
 * part() build the part's XML and ends with the type's main.xml. One success flag runs through it
 * all: after the first failure nothing more is written, but files already on disk stay there.
 */
#pragma once

// A fixture library for the add-and-patch dock and the schedule: manufacturers "B" and "a", and
// below "B" fixture types built from parts "Name|flag|align|channels" (align "-" for none).

#include "TestLampLibrary.h"

#include <QImage>
#include <QStringList>

namespace PatchTestLibrary {

// The channels differ only in their number and semantic: two channels give numbers 1 and 2 with
// semantics "c1" and "c2".
inline QByteArray part(const QString& align, int channels)
{
    QByteArray text = "<?xml version=\"1.0\"?>\n<DeviceDescription>\n"
                      " <ManufacturerInfo Manufacturer=\"B\" Model=\"Part\"/>\n <ChannelDefinition";
    // Only "-" leaves the attribute out; "0" still writes Align="0", as the type "Zero" needs.
    if (align != "-")
        text += " Align=\"" + align.toUtf8() + "\"";
    text += ">\n";
    for (int c = 1; c <= channels; ++c)
        text += QStringLiteral("  <Channel ChannelNo=\"%1\" Category=\"Intensity\" Name=\"Dimmer\" "
                               "Semantic=\"c%1\"/>\n")
                    .arg(c)
                    .toUtf8();
    return text + " </ChannelDefinition>\n</DeviceDescription>\n";
}

// Writes a type "name" in folder location/ of manufacturer "B"; false when a file failed.
inline bool writeType(const QString& root, const QString& name, const QString& location,
                      const QStringList& parts)
{
    // The manufacturer's folder is fixed here, so the location must match the one that write()
    // puts into b/list.xml, less its slash.
    const QString folder = root + "/device_library/b/" + location;
    QByteArray main = "<?xml version=\"1.0\"?>\n<MainDevice Name=\"" + name.toUtf8() + "\">\n";
    bool ok = true;
    for (int i = 0; i < parts.size(); ++i) {
        // All four fields must be there, as they are read by position. "Left|true|8|2" becomes a
        // part file with Align 8 and two channels, and a SubDevice named Left with Patch="true".
        // Names go into the XML unescaped, so they must not hold markup characters or quotes.
        const QStringList fields = parts.at(i).split('|');
        const QString file = QStringLiteral("part%1.xml").arg(i + 1);
        ok = ok && TestLampLibrary::writeFile(folder + "/" + file, part(fields.at(2), fields.at(3).toInt()));
        // The file name stands without a folder, because the part lies beside main.xml.
        main += QStringLiteral(" <SubDevice Name=\"%1\" XmlFile=\"%2\" Patch=\"%3\"/>\n")
                    .arg(fields.at(0), file, fields.at(1))
                    .toUtf8();
    }
    main += "</MainDevice>\n";
    return ok && TestLampLibrary::writeFile(folder + "/main.xml", main);
}

// The library; "Block" has a real thumb.
inline bool write(const QString& root)
{
    bool ok =
        TestLampLibrary::writeFile(root + "/declarations.xsd", TestLampLibrary::declarations()) &&
        TestLampLibrary::writeFile(root + "/device_library/list.xml",
                                   "<ManufacturerList>\n"
                                   " <Manufacturer Name=\"a\" Location=\"a/\"/>\n"
                                   " <Manufacturer Name=\"B\" Location=\"b/\"/>\n"
                                   "</ManufacturerList>\n") &&
        TestLampLibrary::writeFile(root + "/device_library/a/list.xml",
                                   "<TypeList Name=\"a\">\n <Type Name=\"Alpha\" Location=\"alpha/\"/>\n"
                                   "</TypeList>\n") &&
        TestLampLibrary::writeFile(root + "/device_library/b/list.xml",
                                   "<TypeList Name=\"B\">\n"
                                   " <Type Name=\"Block\" Location=\"block/\"/>\n"
                                   " <Type Name=\"Bar\" Location=\"bar/\"/>\n"
                                   " <Type Name=\"Lead\" Location=\"lead/\"/>\n"
                                   " <Type Name=\"Octo\" Location=\"octo/\"/>\n"
                                   " <Type Name=\"Zero\" Location=\"zero/\"/>\n"
                                   " <Type Name=\"Broken\" Location=\"broken/\"/>\n"
                                   " <Type Name=\"Duo\" Location=\"duo/\"/>\n"
                                   " <Type Name=\"Wide\" Location=\"wide/\"/>\n"
                                   "</TypeList>\n");
    ok = ok && writeType(root, "Block", "block", {"Body|true|16|16"});
    // The unflagged part sits between two flagged ones here, while in "Lead" it comes first.
    ok = ok && writeType(root, "Bar", "bar", {"Left|true|8|2", "Middle|false|8|2", "Right|true|4|2"});
    ok = ok && writeType(root, "Lead", "lead", {"Front|false|4|2", "G1|true|4|2", "G2|true|4|2"});
    ok = ok && writeType(root, "Octo", "octo", {"Body|true|8|8"});
    ok = ok && writeType(root, "Zero", "zero", {"One|true|0|2", "Two|false|0|2"});
    // A schedule row with parts: two flagged parts of 16 channels each.
    ok = ok && writeType(root, "Duo", "duo", {"Cell 1|true|16|4", "Cell 2|true|16|4"});
    // A part whose Align (4) is smaller than its channel count (8).
    ok = ok && writeType(root, "Wide", "wide", {"Body|true|4|8"});
    // A part file outside the type's folder: the type can't be read.
    ok = ok && TestLampLibrary::writeFile(root + "/device_library/b/broken/main.xml",
                                          "<MainDevice Name=\"Broken\">\n"
                                          " <SubDevice Name=\"X\" XmlFile=\"../block/part1.xml\" "
                                          "Patch=\"true\"/>\n</MainDevice>\n");
    // The thumb must come after "Block" is written: QImage::save() creates no folders, and
    // writeType() has made b/block by then.
    QImage thumb(40, 30, QImage::Format_RGB32);
    thumb.fill(Qt::darkCyan);
    return ok && thumb.save(root + "/device_library/b/block/thumb.png");
}

} // namespace PatchTestLibrary
