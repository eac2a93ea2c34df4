/*
 * Turns the switch's text replies into lists of values and works out where tiles and sensor labels
 * go, keeping no state between calls. The readers split a reply into records and fields, check the
 * counts, and only then index into fields, so a short record is skipped or gives an empty entry.
 * Port numbers arrive counted from 1 and leave as indexes from 0, the same indexes the tile
 * functions take. Product numbers are range-checked before ProductTable is asked.
 */
#include "QuellonRecords.h"

#include "ProductTable.h"

#include <QDebug>

namespace {
const QChar recordSeparator('|');
const QChar fieldSeparator('/');

// Text that is no unsigned 64-bit number, including an empty or negative one, counts as 0.
quint64 counter(const QString& text)
{
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    return ok ? value : 0;
}

// Must hold before a product number is cast to quint16; otherwise 0x10001 would be looked up as
// product 1.
bool isProductId(int number)
{
    return number >= 0 && number <= 0xFFFF;
}
} // namespace

QStringList QuellonRecords::portLinkSpeeds(const QString& body)
{
    const QStringList records = body.split(recordSeparator);
    QStringList speeds;
    // The record after the last "|" is not a port.
    for (int i = 0; i < records.size() - 1; ++i) {
        // A record with fewer than 19 fields still adds an empty entry, so that list positions
        // stay equal to port indexes and the list size to the port count.
        const QStringList fields = records.at(i).split(fieldSeparator);
        speeds.append(fields.size() >= 19 ? fields.at(10) : QString());
    }
    return speeds;
}

bool QuellonRecords::poeFansShown(const QString& body, int portCount, int productId)
{
    const QStringList records = body.split(recordSeparator);
    // This reply also ends in a record that is no port, hence portCount + 1. The range check
    // stands before the lookup because the cast relies on it.
    if (records.size() != portCount + 1 || !isProductId(productId) ||
        !ProductTable::hasPoeFans(quint16(productId)))
        return false;
    for (int i = 0; i < records.size() - 1; ++i) {
        // One port with this text in its sixth field is enough; the rest are then not read.
        const QStringList fields = records.at(i).split(fieldSeparator);
        if (fields.size() > 5 && fields.at(5).contains(QLatin1String("No PD detected")))
            return true;
    }
    return false;
}

bool QuellonRecords::portLegends(const QString& body, int portCount, QStringList* legends)
{
    const QStringList fields = body.split(fieldSeparator);
    // Legends are told apart only by "/", so one that contains the separator changes the count and
    // the reply is refused. The caller's list is then left untouched.
    if (fields.size() != portCount) {
        qDebug() << "processConfigPortLegend - Incorrect port count" << fields.size();
        return false;
    }
    *legends = fields;
    return true;
}

QList<QuellonRecords::SensorValue> QuellonRecords::sensors(const QString& body)
{
    QList<SensorValue> values;
    const QStringList records = body.split(recordSeparator);
    // Fewer than seven records give no values at all, not a partial list.
    if (records.size() <= 6)
        return values;
    for (int p = 0; p < records.size(); ++p) {
        const QStringList fields = records.at(p).split(fieldSeparator);
        if (fields.size() != 2)
            continue;
        const QString& name = fields.at(0);
        bool ok = false;
        // A reading that does not fit a short, such as "40000", is shown as "0", just like text
        // that is no number.
        const short number = fields.at(1).toShort(&ok);
        const QString text = QString::number(ok ? number : 0);
        auto add = [&](Sensor sensor) { values.append({sensor, text}); };
        // Which sensor a position holds depends on the model: some have a second Phy sensor
        // before the fans, some lack the first fan.
        switch (p) {
        case 0:
            if (name == QLatin1String("Tloc"))
                add(Temp1);
            break;
        case 1:
            if (name == QLatin1String("Trem"))
                add(Temp2);
            break;
        case 2:
            if (name == QLatin1String("fan1"))
                add(Fan1);
            else if (name == QLatin1String("Tphy"))
                add(Temp3);
            break;
        case 3:
            if (name == QLatin1String("fan2"))
                add(Fan2);
            else if (name == QLatin1String("fan1"))
                add(Fan1);
            break;
        case 4:
            if (name == QLatin1String("fan2"))
                add(Fan2);
            break;
        case 5:
            if (name == QLatin1String("fan3"))
                add(Fan3);
            break;
        // Position 6 and every later one can hold only the fourth fan.
        default:
            if (name == QLatin1String("fan4"))
                add(Fan4);
            break;
        }
    }
    return values;
}

QList<QuellonRecords::GroupMember> QuellonRecords::groups(const QString& body, int portCount)
{
    QList<GroupMember> members;
    int assigned = 0;
    const QStringList records = body.split(recordSeparator);
    for (const QString& record : records) {
        // Counts the entries added, so a port named in two groups counts twice. It is checked
        // between records; a member list once begun is read to its end.
        if (assigned >= portCount)
            break;
        const QStringList fields = record.split(fieldSeparator);
        if (fields.size() < 10 || fields.at(3).isEmpty())
            continue;
        qDebug() << fields.at(3);
        const QStringList list = fields.at(3).split(QLatin1Char(','));
        for (const QString& member : list) {
            bool ok = false;
            const int port = member.toInt(&ok, 10);
            // With 28 ports, "0", "29" and "x" are passed over, while "28" becomes index 27.
            if (!ok || port < 1 || port > portCount)
                continue;
            members.append({port - 1, fields.at(2), fields.at(5)});
            ++assigned;
        }
    }
    return members;
}

QList<QuellonRecords::PortSample> QuellonRecords::portSamples(const QString& body, int portCount)
{
    QList<PortSample> samples;
    const QStringList records = body.split(recordSeparator);
    // Unlike the link speed and PoE replies, this one must have exactly one record per port, with
    // none left over at the end.
    if (portCount <= 0 || records.size() != portCount)
        return samples;
    for (const QString& record : records) {
        const QStringList fields = record.split(fieldSeparator);
        if (fields.size() < 9)
            continue;
        const quint64 port = counter(fields.at(0));
        // An unreadable port number has become 0 and is dropped here. Comparing as quint64 before
        // the cast keeps huge numbers from wrapping into range.
        if (port < 1 || port > quint64(portCount))
            continue;
        samples.append({int(port) - 1, counter(fields.at(4)), counter(fields.at(5)), counter(fields.at(8)),
                        counter(fields.at(1))});
    }
    return samples;
}

QuellonRecords::TilePosition QuellonRecords::tilePosition(int index, int portCount)
{
    // Above 24 ports, neighbours stand one above the other: index 5 goes to row 1, column 2. From
    // 13 to 24 ports the rows fill one after the other, so index 14 also lands there.
    if (portCount > 24)
        return {index % 2, index / 2};
    if (portCount > 12)
        return {index / 12, index % 12};
    return {0, index};
}

int QuellonRecords::tileColumns(int portCount)
{
    // Rounded up so that the last tile of an odd count has a column: 27 ports need 14.
    if (portCount > 24)
        return (portCount + 1) / 2;
    if (portCount > 12)
        return 12;
    return portCount;
}

QuellonRecords::TilePosition QuellonRecords::tilePosition(int index, int portCount, int maxColumns)
{
    // Keeps the division and remainder below from dividing by zero.
    maxColumns = qMax(1, maxColumns);
    if (tileColumns(portCount) <= maxColumns)
        return tilePosition(index, portCount);
    // With 28 ports and 10 columns the usual 14 do not fit, so index 23 goes to row 2, column 3.
    return {index / maxColumns, index % maxColumns};
}

QList<QuellonRecords::Sensor> QuellonRecords::hiddenSensors(int productId)
{
    QList<Sensor> hidden;
    const quint8 bits = isProductId(productId) ? ProductTable::hiddenSensors(quint16(productId)) : 0;
    // Bit n stands for the Sensor with value n, so the enum's order must match the table's bits:
    // 0x14 hides Temp3 and Fan2. An invalid product number hides nothing.
    for (int sensor = Temp1; sensor <= Fan4; ++sensor) {
        if (bits & (1u << sensor))
            hidden.append(Sensor(sensor));
    }
    return hidden;
}
