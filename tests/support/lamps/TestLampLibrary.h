#pragma once

// A small fixture library that tests write into a temporary directory: the version file, the
// three schemas (the enumerations "Category" and "ChanNameType", with a comment among the
// values) and "device_library" with two manufacturers, a "gobos" folder, a single-part mover
// with a 16-bit pan and a three-part bar (Left, Middle, Right; Right's description has no
// Align).

#include "ShowData.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>

#include <memory>

namespace TestLampLibrary {

// Positions in the enumerations ("Category" has a comment after Intensity).
inline const QHash<QString, int>& expectedCategories()
{
    static const QHash<QString, int> table{{"Intensity", 0}, {"Position", 2}, {"Colour", 3},
                                           {"Beam", 4},      {"Control", 5},  {"Macro", 6}};
    return table;
}

inline const QHash<QString, int>& expectedChannelNames()
{
    static const QHash<QString, int> table{{"Dimmer", 0}, {"Pan", 1},   {"Tilt", 2},
                                           {"Red", 3},    {"Green", 4}, {"Blue", 5}};
    return table;
}

// Folders below the library, as "type" names them.
inline QString moverFolder()
{
    return QStringLiteral("device_library/acme/mover");
}
inline QString barFolder()
{
    return QStringLiteral("device_library/brightline/tribar");
}
inline QString moverMain(const QString& library)
{
    return library + QLatin1Char('/') + moverFolder() + QStringLiteral("/main.xml");
}
inline QString barMain(const QString& library)
{
    return library + QLatin1Char('/') + barFolder() + QStringLiteral("/main.xml");
}

// A "LampId" entry of "lampschedule.xml" whose one "PatchInfo" starts at the channel of the
// Art-Net universe.
inline QByteArray scheduleEntry(int id, const QByteArray& manufacturer, const QByteArray& type, int universe,
                                int channel)
{
    return " <LampId id=\"" + QByteArray::number(id) + "\" manufacturer=\"" + manufacturer + "\" type=\"" +
           type + "\" legend=\"\">\n  <PatchInfo protocol=\"ArtNet\" universe=\"" +
           QByteArray::number(universe) + "\" channel=\"" + QByteArray::number(channel) +
           "\"/>\n </LampId>\n";
}

inline bool writeFile(const QString& path, const QByteArray& content)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

inline QByteArray declarations()
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
 <xs:simpleType name="Category">
  <xs:restriction base="xs:string">
   <xs:enumeration value="Intensity"/>
   <!-- position counts comments -->
   <xs:enumeration value="Position"/>
   <xs:enumeration value="Colour"/>
   <xs:enumeration value="Beam"/>
   <xs:enumeration value="Control"/>
   <xs:enumeration value="Macro"/>
  </xs:restriction>
 </xs:simpleType>
 <xs:simpleType name="ChanNameType">
  <xs:restriction base="xs:string">
   <xs:enumeration value="Dimmer"/>
   <xs:enumeration value="Pan"/>
   <xs:enumeration value="Tilt"/>
   <xs:enumeration value="Red"/>
   <xs:enumeration value="Green"/>
   <xs:enumeration value="Blue"/>
  </xs:restriction>
 </xs:simpleType>
</xs:schema>
)";
}

// A bar part of three colour channels.
inline QByteArray barPart(const char* model, const char* align)
{
    QByteArray text = R"(<?xml version="1.0" encoding="utf-8"?>
<DeviceDescription>
 <ManufacturerInfo Manufacturer="Brightline" Model="MODEL"/>
 <ChannelDefinition ALIGN>
  <Channel ChannelNo="1" Category="Colour" Name="Red" Semantic="Red"/>
  <Channel ChannelNo="2" Category="Colour" Name="Green" Semantic="Green"/>
  <Channel ChannelNo="3" Category="Colour" Name="Blue" Semantic="Blue"/>
 </ChannelDefinition>
</DeviceDescription>
)";
    text.replace("MODEL", model);
    text.replace("ALIGN", align);
    return text;
}

// A part of channels one-byte DMX channels, each heading a logical channel of its own; past 512
// the channel numbers start again at 1.
inline QByteArray partOfChannels(int channels)
{
    QByteArray text =
        "<?xml version=\"1.0\"?>\n<DeviceDescription>\n"
        " <ManufacturerInfo Manufacturer=\"M\" Model=\"Cell\"/>\n <ChannelDefinition Align=\"1\">\n";
    for (int i = 0; i < channels; ++i)
        text += "  <Channel ChannelNo=\"" + QByteArray::number(1 + i % 512) + "\" MasterChannelNo=\"" +
                QByteArray::number(1000 + i) + "\"/>\n";
    return text + " </ChannelDefinition>\n</DeviceDescription>\n";
}

// A fixture type in folder whose levels each name the next one fanOut times as parts, the last
// naming "part.xml" (a part of channels channels): a few small files, while a fixture of the type
// holds fanOut to the power of levels parts. Level l ("Level l") lies in folder followed by "/n"
// l - 1 times; the parts of the first level are flagged. false when a file could not be written.
inline bool writeMultiplyingType(const QString& folder, int fanOut, int levels, int channels)
{
    QString level = folder;
    bool ok = true;
    for (int depth = 1; depth <= levels; ++depth) {
        const bool last = depth == levels;
        QByteArray main =
            "<?xml version=\"1.0\"?>\n<MainDevice Name=\"Level " + QByteArray::number(depth) + "\">\n";
        for (int i = 1; i <= fanOut; ++i)
            main += " <SubDevice Name=\"P" + QByteArray::number(i) + "\" XmlFile=\"" +
                    (last ? "part.xml" : "n/main.xml") + "\" Patch=\"" + (depth == 1 ? "true" : "false") +
                    "\"/>\n";
        ok = ok && writeFile(level + QStringLiteral("/main.xml"), main + "</MainDevice>\n");
        if (last)
            ok = ok && writeFile(level + QStringLiteral("/part.xml"), partOfChannels(channels));
        level += QStringLiteral("/n");
    }
    return ok;
}

// Writes the library into root; false when a file could not be written.
inline bool write(const QString& root)
{
    const QString lib = root + QStringLiteral("/device_library");
    bool ok = writeFile(root + QStringLiteral("/version.txt"), "2.1.0\n") &&
              writeFile(root + QStringLiteral("/declarations.xsd"), declarations()) &&
              writeFile(root + QStringLiteral("/main_device.xsd"),
                        "<?xml version=\"1.0\"?>\n<xs:schema "
                        "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/>\n") &&
              writeFile(root + QStringLiteral("/device_description.xsd"),
                        "<?xml version=\"1.0\"?>\n<xs:schema "
                        "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/>\n");
    ok = ok && writeFile(lib + QStringLiteral("/list.xml"), R"(<?xml version="1.0" encoding="utf-8"?>
<ManufacturerList>
 <Manufacturer Name="Acme" Location="acme/"/>
 <Manufacturer Name="Brightline" Location="brightline/"/>
</ManufacturerList>
)");
    ok = ok && writeFile(lib + QStringLiteral("/gobos/star.png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
    ok = ok && writeFile(lib + QStringLiteral("/acme/main.xml"),
                         "<?xml version=\"1.0\"?>\n<Manufacturer Name=\"Acme\"/>\n");
    ok = ok && writeFile(lib + QStringLiteral("/acme/list.xml"), R"(<?xml version="1.0" encoding="utf-8"?>
<TypeList Name="Acme">
 <Type Name="Mover" Location="mover/"/>
</TypeList>
)");
    ok = ok &&
         writeFile(lib + QStringLiteral("/acme/mover/main.xml"), R"(<?xml version="1.0" encoding="utf-8"?>
<MainDevice Name="Mover">
 <SubDevice Name="Body" XmlFile="mover.xml" Patch="true"/>
</MainDevice>
)");
    ok = ok &&
         writeFile(lib + QStringLiteral("/acme/mover/mover.xml"), R"(<?xml version="1.0" encoding="utf-8"?>
<DeviceDescription>
 <ManufacturerInfo Manufacturer="Acme" Model="Mover"/>
 <ChannelDefinition Align="4">
  <Channel ChannelNo="1" Category="Intensity" Name="Dimmer" Semantic="Dimmer" DefaultValue="0" HighlightValue="255"/>
  <Channel ChannelNo="2" ByteNo="0" BitRes="16" Category="Position" Name="Pan" Semantic="Pan"/>
  <Channel ChannelNo="3" ByteNo="1" BitRes="16" MasterChannelNo="2" Semantic="Pan fine"/>
  <Channel ChannelNo="4" Category="Position" Name="Tilt" Semantic="Tilt"/>
 </ChannelDefinition>
</DeviceDescription>
)");
    ok = ok && writeFile(lib + QStringLiteral("/acme/mover/thumb.png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
    ok = ok && writeFile(lib + QStringLiteral("/brightline/main.xml"),
                         "<?xml version=\"1.0\"?>\n<Manufacturer Name=\"Brightline\"/>\n");
    ok = ok &&
         writeFile(lib + QStringLiteral("/brightline/list.xml"), R"(<?xml version="1.0" encoding="utf-8"?>
<TypeList Name="Brightline">
 <Type Name="Tri Bar" Location="tribar/"/>
</TypeList>
)");
    ok = ok && writeFile(lib + QStringLiteral("/brightline/tribar/main.xml"),
                         R"(<?xml version="1.0" encoding="utf-8"?>
<MainDevice Name="Tri Bar">
 <SubDevice Name="Left" XmlFile="left.xml" Patch="true"/>
 <SubDevice Name="Middle" XmlFile="middle.xml" Patch="false"/>
 <SubDevice Name="Right" XmlFile="right.xml" Patch="true"/>
</MainDevice>
)");
    ok = ok && writeFile(lib + QStringLiteral("/brightline/tribar/left.xml"),
                         barPart("Tri Bar Left", "Align=\"8\""));
    ok = ok && writeFile(lib + QStringLiteral("/brightline/tribar/middle.xml"),
                         barPart("Tri Bar Middle", "Align=\"8\""));
    ok = ok && writeFile(lib + QStringLiteral("/brightline/tribar/right.xml"), barPart("Tri Bar Right", ""));
    return ok;
}

// A show that knows the library's categories and channel names, as the application sets it up.
inline std::unique_ptr<ShowData> makeShow()
{
    auto show = std::make_unique<ShowData>();
    show->setLampEnumerations(&expectedCategories(), &expectedChannelNames());
    return show;
}

} // namespace TestLampLibrary
