#include "LampTypeParser.h"

#include "LampType.h"
#include "LampXmlReader.h"

#include <QDebug>

namespace {
const char* const separator = "************************\n";

constexpr int maxChannelNo = 512;

// Fills the item that the channel heads; false (logged) when its category or
// name is not in the library's enumerations.
bool fillHeadingItem(ChannelItem& item, const LampXmlReader& reader, int resolution)
{
    item.setSemantic(reader.semantic());
    item.setResolution(resolution);
    const QString category = reader.category();
    const auto categoryIt = item.categories().constFind(category);
    if (categoryIt == item.categories().constEnd()) {
        qDebug().noquote() << "Invalid channel category: " + category;
        return false;
    }
    item.setCategoryIndex(categoryIt.value());
    const QString name = reader.channelName();
    const auto nameIt = item.channelNames().constFind(name);
    if (nameIt == item.channelNames().constEnd()) {
        qDebug().noquote() << "Invalid channel name: " + name;
        return false;
    }
    item.setName(name);
    item.setNameIndex(nameIt.value());
    return true;
}
} // namespace

bool parseLampType(LampType& type, LampXmlReader& reader)
{
    const LampXmlKind kind = reader.kind();
    qDebug() << "XmlFileType" << int(kind);
    if (kind == LampXmlKind::MainDevice) {
        type.setName(reader.mainDeviceName());
        type.setAlignment(0);
        qDebug().noquote() << "Name: " + type.name();
        qDebug().noquote() << separator;
        return false;
    }
    if (kind != LampXmlKind::DeviceDescription) {
        qDebug() << "invalid xml main or device file";
        qDebug().noquote() << separator;
        return true;
    }

    type.setAlignment(reader.channelAlign());
    while (reader.nextChannel() != -1) {
        const int channelNo = reader.channelNo();
        qDebug().noquote() << QStringLiteral("===========================\nChannel: %1").arg(channelNo);
        // Outside 1..512 the channel's address would wrap the 16-bit DMX address.
        if (channelNo < 1 || channelNo > maxChannelNo) {
            qDebug() << "Invalid channel numbr";
            return true;
        }
        int master = reader.masterChannelNo();
        if (master == -1) {
            qDebug() << "No master channel";
            qDebug() << "Master set to channel: " << channelNo;
            master = channelNo;
        }
        bool isInteger = false;
        int byteIndex = reader.byteNo().toInt(&isInteger, 10);
        // A negative byte number would become a huge unsigned byte index.
        if (!isInteger || byteIndex < 0) {
            qDebug() << "Invalid byteNo";
            return true;
        }
        const QString resolutionText = reader.bitRes();
        int resolution = 0;
        if (resolutionText == QLatin1String("8")) {
            byteIndex += 2;
            qDebug().noquote()
                << QStringLiteral("%1: byteNo set for 8 bit: %2").arg(channelNo).arg(byteIndex);
        } else if (resolutionText == QLatin1String("16")) {
            byteIndex += 1;
            resolution = 1;
            qDebug().noquote()
                << QStringLiteral("%1: byteNo set for 16 bit: %2").arg(channelNo).arg(byteIndex);
        } else if (resolutionText == QLatin1String("24")) {
            resolution = 2;
            qDebug().noquote()
                << QStringLiteral("%1: byteNo set for 24 bit: %2").arg(channelNo).arg(byteIndex);
        } else {
            qDebug().noquote() << "Invalid channel resolution: " + resolutionText;
            return true;
        }
        if (byteIndex > 2) {
            qDebug().noquote()
                << QStringLiteral("Invalid bytNo / resolution: %1 / %2").arg(byteIndex).arg(resolutionText);
            return true;
        }
        ChannelItem* item = type.addChannel(master, channelNo, quint32(byteIndex), reader.semantic());
        if (!item) {
            qDebug() << "Invalid channel description";
            return true;
        }
        // A part of more channels than a universe has slots can never be patched whole; reading
        // on would only cost time and memory.
        if (type.dmxChannelCount() > maxChannelNo) {
            qDebug() << "Too many channels";
            return true;
        }
        if (channelNo == master && !fillHeadingItem(*item, reader, resolution))
            return true;
        const int defaultValue = reader.defaultValue();
        if (defaultValue != -1)
            item->setDefaultByte(quint32(defaultValue), quint32(byteIndex));
        const int highlightValue = reader.highlightValue();
        if (highlightValue != -1)
            item->setHighlightByte(quint32(highlightValue), quint32(byteIndex));
    }

    type.setName(reader.modelName());
    qDebug().noquote() << QStringLiteral("************************\nName: %1").arg(type.name());
    type.setManufacturer(reader.modelManufacturer());
    qDebug().noquote()
        << QStringLiteral("************************\nManufacturer: %1").arg(type.manufacturer());
    qDebug().noquote() << separator;
    return false;
}
