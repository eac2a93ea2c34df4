/*
 * Turns a fixture file already loaded in the reader into a filled LampType. The root element picks
 * the path: a main device gives its name and alignment 0, a device description has its channels
 * stepped through, checked and handed to LampType::addChannel, and other documents fail. Model
 * name and manufacturer are read after the last channel, so a part that fails midway does not get
 * them. parseLampType returns true for failure, while its helper fillHeadingItem returns true for
 * success.
 */
#include "LampTypeParser.h"

#include "LampType.h"
#include "LampXmlReader.h"

#include <QCoreApplication>
#include <QDebug>

namespace {
const char* const separator = "************************\n";

constexpr int maxChannelNo = 512;

QString parserTr(const char* text)
{
    return QCoreApplication::translate("LampTypeParser", text);
}

// Sets the cause, when one is asked for, and gives the failure.
bool fail(QString* cause, const QString& text)
{
    // The constant true lets parseLampType set the cause and leave in one return statement;
    // fillHeadingItem ignores it, because its own failure value is false.
    if (cause)
        *cause = text;
    return true;
}

// "Name "value" at line n" of the current channel.
QString attributeAt(const LampXmlReader& reader, const char* name)
{
    return QStringLiteral("%1 \"%2\" ")
               .arg(QLatin1String(name), reader.channelAttribute(name).value_or(QString())) +
           parserTr("at line %1").arg(reader.channelLine());
}

// Fills the item that the channel heads; false (logged, and said in cause) when its category or
// name is not in the library's enumerations.
bool fillHeadingItem(ChannelItem& item, const LampXmlReader& reader, int resolution, QString* cause)
{
    // Semantic and resolution are stored before the two lookups, so an item whose category or name
    // is refused stays partly filled; parseLampType then fails the whole type.
    item.setSemantic(reader.semantic());
    item.setResolution(resolution);
    const QString category = reader.category();
    // An absent Category reads as an empty string and goes through the same lookup as a written
    // one, as does an absent Name below.
    const auto categoryIt = item.categories().constFind(category);
    if (categoryIt == item.categories().constEnd()) {
        qDebug().noquote() << "Invalid channel category: " + category;
        fail(cause,
             parserTr("%1 is not one of the library's categories").arg(attributeAt(reader, "Category")));
        return false;
    }
    item.setCategoryIndex(categoryIt.value());
    const QString name = reader.channelName();
    const auto nameIt = item.channelNames().constFind(name);
    if (nameIt == item.channelNames().constEnd()) {
        qDebug().noquote() << "Invalid channel name: " + name;
        fail(cause,
             parserTr("%1 is not one of the library's channel names").arg(attributeAt(reader, "Name")));
        return false;
    }
    item.setName(name);
    item.setNameIndex(nameIt.value());
    return true;
}
} // namespace

bool parseLampType(LampType& type, LampXmlReader& reader, QString* cause)
{
    const LampXmlKind kind = reader.kind();
    qDebug() << "XmlFileType" << int(kind);
    if (kind == LampXmlKind::MainDevice) {
        // The SubDevice entries are not read here, and the type does not yet count as a main
        // device: that flag is set by LampType::setParts.
        type.setName(reader.mainDeviceName());
        type.setAlignment(0);
        qDebug().noquote() << "Name: " + type.name();
        qDebug().noquote() << separator;
        return false;
    }
    if (kind != LampXmlKind::DeviceDescription) {
        qDebug() << "invalid xml main or device file";
        qDebug().noquote() << separator;
        return fail(cause, parserTr("it is neither a fixture type (MainDevice) nor a part description "
                                    "(DeviceDescription)"));
    }

    // Without an Align attribute this is -1, which makes LampType::advance() use the highest
    // channel number instead.
    type.setAlignment(reader.channelAlign());
    while (reader.nextChannel() != -1) {
        const int channelNo = reader.channelNo();
        qDebug().noquote() << QStringLiteral("===========================\nChannel: %1").arg(channelNo);
        // Outside 1..512 the channel's address would wrap the 16-bit DMX address.
        if (channelNo < 1 || channelNo > maxChannelNo) {
            qDebug() << "Invalid channel numbr";
            // An absent ChannelNo reads as -1 and one that is no integer as 0, so both end up
            // here; the absent one gets its own message, since there is no value to quote.
            if (!reader.channelAttribute("ChannelNo"))
                return fail(cause,
                            parserTr("the Channel at line %1 gives no ChannelNo").arg(reader.channelLine()));
            return fail(
                cause,
                parserTr("%1 is outside 1 to %2").arg(attributeAt(reader, "ChannelNo")).arg(maxChannelNo));
        }
        int master = reader.masterChannelNo();
        if (master == -1) {
            qDebug() << "No master channel";
            qDebug() << "Master set to channel: " << channelNo;
            // The channel becomes its own master, so it also passes the heading test further down
            // and supplies the item's category and name.
            master = channelNo;
        }
        bool isInteger = false;
        int byteIndex = reader.byteNo().toInt(&isInteger, 10);
        // A negative byte number would become a huge unsigned byte index.
        if (!isInteger || byteIndex < 0) {
            qDebug() << "Invalid byteNo";
            return fail(cause, parserTr("%1 is not a number from 0 to 2").arg(attributeAt(reader, "ByteNo")));
        }
        // ByteNo counts within the channel's own resolution, byteIndex within three byte places
        // that end at 2. An 8-bit byte 0 becomes 2, 16-bit bytes 0 and 1 become 1 and 2, and
        // 24-bit bytes stay 0 to 2.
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
            return fail(cause, parserTr("%1 is not 8, 16 or 24").arg(attributeAt(reader, "BitRes")));
        }
        // After the shift one test serves the three resolutions: ByteNo 1 with BitRes 8 gives 3
        // and is refused. The resolution code 0, 1 or 2 equals the largest ByteNo allowed for it,
        // which is why the message prints it as the limit.
        if (byteIndex > 2) {
            qDebug().noquote()
                << QStringLiteral("Invalid bytNo / resolution: %1 / %2").arg(byteIndex).arg(resolutionText);
            return fail(cause, parserTr("%1 is outside 0 to %2 for BitRes \"%3\"")
                                   .arg(attributeAt(reader, "ByteNo"))
                                   .arg(resolution)
                                   .arg(resolutionText));
        }
        ChannelItem* item = type.addChannel(master, channelNo, quint32(byteIndex), reader.semantic());
        if (!item) {
            qDebug() << "Invalid channel description";
            return fail(
                cause,
                parserTr("the Channel at line %1 gives a byte of master channel %2 that another Channel "
                         "gives already")
                    .arg(reader.channelLine())
                    .arg(master));
        }
        // A part of more channels than a universe has slots can never be patched whole; reading
        // on would only cost time and memory.
        if (type.dmxChannelCount() > maxChannelNo) {
            // Reached at the 513th channel, because the count already includes the one just added;
            // a part of exactly 512 passes.
            qDebug() << "Too many channels";
            return fail(cause, parserTr("it has more than %1 channels").arg(maxChannelNo));
        }
        // The channel whose number equals its master describes the item as a whole. It may come
        // after the channels that follow it, since addChannel makes the item for whichever is read
        // first. The cause is already set by fillHeadingItem, hence the plain return.
        if (channelNo == master && !fillHeadingItem(*item, reader, resolution, cause))
            return true;
        // -1 stands for an absent attribute and leaves the item's byte untouched. The value is
        // stored under the shifted byteIndex, the same one addChannel was given.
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
