/*
 * Turns devices into "LogDev" XML entries and appends them to one log file per device.
 * logRdmDevice builds the entry with writeLogDev, checks only the head and the tail of an existing
 * file, and then writes the entry over the closing root tag, followed by a new one. A missing
 * file, or one that fails the checks and is renamed, leads to a complete new document instead.
 * writeRdmData uses the same entries for all devices but touches no log file. Failures come back
 * as false with a text for the caller.
 */
#include "RdmDeviceLogs.h"

#include "Preferences.h"
#include "RdmContainer.h"
#include "RdmDevice.h"
#include "RdmPid.h"
#include "RdmSensor.h"
#include "RdmSensorDefinition.h"
#include "RdmStatusMessage.h"
#include "RegularFile.h"
#include "XmlFiles.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

const QString LogDocType = QStringLiteral("RdmDeviceLog");
const QString LogRoot = QStringLiteral("RdmDevLog");
// Searched for as raw bytes in the file, so it has to stay the exact closing tag of LogRoot; a
// change to one needs the same change to the other.
const QByteArray RootEnd = QByteArrayLiteral("</RdmDevLog>");
// The text has a two-digit year and no time zone, so an entry does not show whether it was written
// in UTC or in local time.
const QString DateTimeFormat = QStringLiteral("dd/MM/yy - hh:mm:ss");
// Enough to hold the closing tag with the line breaks and blanks a writer may leave after it.
const qint64 TailSize = 256;

// The texts keep the context they have always been translated in.
QString deviceLogTr(const char* text)
{
    return QCoreApplication::translate("RdmDeviceData", text);
}

QVariant logPref(const char* key)
{
    return Preferences::instance()->getPref(QStringLiteral("Rdm"), QStringLiteral("RdmLogPref"),
                                            QLatin1String(key));
}

// NotYetAnswered and any value outside the enumeration both read "unknown", so a state stored
// unchecked by setOnlineState still gives a valid text.
QString stateText(int state)
{
    switch (state) {
    case RdmDevice::Online:
        return QStringLiteral("online");
    case RdmDevice::Offline:
        return QStringLiteral("offline");
    default:
        return QStringLiteral("unknown");
    }
}

// The caller names the value that means "no limit", because it differs by side: -32768 as a
// minimum gives "NA", while the same number as a maximum is printed as it is.
QString rangeLimit(qint16 value, qint16 notApplicable)
{
    return value == notApplicable ? QStringLiteral("NA") : QString::number(value);
}

// The element grows with what is known. Without a definition it has only the id, the measured
// values and the settings; with a definition but no catalogue, the type, unit and prefix texts are
// left out and the ranges are still written.
QDomElement sensorElement(QDomDocument& document, const RdmContainer* catalogue, quint8 number,
                          const RdmSensor* sensor)
{
    QDomElement element = document.createElement(QStringLiteral("Sensor"));
    element.setAttribute(QStringLiteral("id"), number);
    if (const RdmSensorDefinition* definition = sensor->definition()) {
        if (catalogue) {
            element.setAttribute(QStringLiteral("type"), catalogue->sensorTypeText(definition->type()));
            element.setAttribute(QStringLiteral("unit"), catalogue->unitText(definition->unit()));
            element.setAttribute(QStringLiteral("prefix"), catalogue->prefixText(definition->prefix()));
        }
        element.setAttribute(QStringLiteral("description"), definition->description());
        element.setAttribute(QStringLiteral("rangeMin"), rangeLimit(definition->rangeMin(), qint16(-32768)));
        element.setAttribute(QStringLiteral("rangeMax"), rangeLimit(definition->rangeMax(), qint16(32767)));
        element.setAttribute(QStringLiteral("normalMin"), definition->normalMin());
        element.setAttribute(QStringLiteral("normalMax"), definition->normalMax());
    }
    element.setAttribute(QStringLiteral("value"), sensor->value());
    element.setAttribute(QStringLiteral("minValue"), sensor->minValue());
    element.setAttribute(QStringLiteral("maxValue"), sensor->maxValue());
    element.setAttribute(QStringLiteral("recvalue"), sensor->recordedValue());
    element.setAttribute(QStringLiteral("minAlarm"), sensor->minAlarm());
    element.setAttribute(QStringLiteral("maxAlarm"), sensor->maxAlarm());
    element.setAttribute(QStringLiteral("poll"), sensor->poll());
    element.setAttribute(QStringLiteral("updated"), sensor->updated());
    return element;
}

// A "SensorInfo" element, or a null one when the object has no sensors.
QDomElement sensorInfo(QDomDocument& document, const RdmContainer* catalogue, const RdmSubDevice* object)
{
    if (object->sensorCount() == 0)
        return QDomElement();
    QDomElement info = document.createElement(QStringLiteral("SensorInfo"));
    for (quint8 number = 0; number < object->sensorCount(); ++number) {
        // A missing sensor is skipped without renumbering the others: if sensor 1 of three is
        // null, the ids written are 0 and 2.
        if (const RdmSensor* sensor = object->sensor(number))
            info.appendChild(sensorElement(document, catalogue, number, sensor));
    }
    return info;
}

// Why the head of the file is no device log's (no root, another root, a DTD with declarations, not
// XML before the root); empty when its root element is "RdmDevLog". Reads only up to the root's
// start tag.
QString headProblem(QFile& file)
{
    if (!file.seek(0))
        return file.errorString();
    // The reader works directly on the file, so its position afterwards is undefined for the
    // caller; rootEndOffset and the append both seek before they touch the file.
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // The plain document type that a new log starts with passes. The bracket test also
            // catches a subset that declares neither entities nor notations, such as one with
            // element declarations only.
            if (!reader.entityDeclarations().isEmpty() || !reader.notationDeclarations().isEmpty() ||
                reader.text().contains(QLatin1Char('[')))
                return deviceLogTr("it carries a DTD internal subset");
            break;
        case QXmlStreamReader::StartElement:
            if (reader.name() == LogRoot)
                return QString();
            qDebug().noquote() << QStringLiteral("logRdmDevice: invalid root element: %1").arg(reader.name());
            return deviceLogTr("its root element is %1").arg(reader.name());
        default:
            break;
        }
    }
    // Reached only when no start tag was found, either because parsing failed or because the input
    // ended first.
    return reader.hasError() ? deviceLogTr("it is not XML: %1").arg(reader.errorString())
                             : deviceLogTr("it has no root element");
}

// The offset of the root's closing tag when nothing but white space follows it, else -1.
qint64 rootEndOffset(QFile& file, QByteArray* tail)
{
    // For a file of 1000 bytes the read starts at 744 and takes 256 bytes; a file shorter than
    // TailSize is read from 0.
    const qint64 size = file.size();
    const qint64 start = qMax<qint64>(0, size - TailSize);
    if (!file.seek(start))
        return -1;
    *tail = file.read(size - start);
    // A short read would shift the offsets worked out below, so it counts as no closing tag found.
    if (tail->size() != size - start)
        return -1;
    // The last match is taken, since only the final closing tag can be the place to append.
    const int at = tail->lastIndexOf(RootEnd);
    if (at < 0)
        return -1;
    for (int i = at + RootEnd.size(); i < tail->size(); ++i) {
        // The cast keeps a byte above 127 from becoming a negative char and then a huge code
        // point.
        if (!QChar::isSpace(uchar(tail->at(i))))
            return -1;
    }
    // Turns the position in the tail into one in the file. In the 1000-byte file, a tag found at
    // 243 lies at 744 + 243 = 987; its 12 bytes and one line break end exactly at 1000.
    return start + at;
}

} // namespace

RdmDeviceLogs::RdmDeviceLogs(const QList<RdmDevice*>& devices) : m_devices(devices) {}

// The name depends on the UID alone, so a device keeps its log when it moves to another node or
// port. Each byte becomes two lower-case hex digits: 12 34 00 00 00 AB gives
// "12-34-00-00-00-ab.xml".
QString RdmDeviceLogs::logFileName(const RdmDevice* device)
{
    const quint8* uid = device->uidBytes();
    QStringList parts;
    for (int i = 0; i < 6; ++i)
        parts.append(QStringLiteral("%1").arg(uid[i], 2, 16, QLatin1Char('0')));
    return parts.join(QLatin1Char('-')) + QStringLiteral(".xml");
}

QDomElement RdmDeviceLogs::writeLogDev(QDomDocument& document, RdmDevice* device)
{
    const RdmContainer* catalogue = device->catalogue();
    QDomElement logDev = document.createElement(QStringLiteral("LogDev"));
    logDev.setAttribute(QStringLiteral("uid"), device->uid());
    // The hours are written only when the catalogue lists the parameter for this model. A missing
    // attribute therefore means "not supported or not known", which a written 0 could not express.
    if (catalogue && catalogue->isParamSupported(device->modelKey(), Rdm::PidDeviceHours))
        logDev.setAttribute(QStringLiteral("devHours"), device->devHours());
    if (catalogue && catalogue->isParamSupported(device->modelKey(), Rdm::PidLampHours))
        logDev.setAttribute(QStringLiteral("lampHours"), device->lampHours());
    logDev.setAttribute(QStringLiteral("state"), stateText(device->onlineState()));

    // 0 and every held sub-device, each under its own number.
    QDomElement subDevInfo = document.createElement(QStringLiteral("SubDevInfo"));
    const QList<quint16> numbers = QList<quint16>{0} + device->subDeviceNumbers();
    for (quint16 number : numbers) {
        const RdmSubDevice* object = device->subDevice(number);
        if (!object)
            continue;
        QDomElement subDev = document.createElement(QStringLiteral("SubDev"));
        subDev.setAttribute(QStringLiteral("id"), number);
        // A sub-device without sensors still gets its "SubDev" element, so the entry shows that it
        // exists.
        const QDomElement sensors = sensorInfo(document, catalogue, object);
        if (!sensors.isNull())
            subDev.appendChild(sensors);
        subDevInfo.appendChild(subDev);
    }
    logDev.appendChild(subDevInfo);

    // The device's own sensors appear twice, under "SubDev" 0 and directly under "LogDev". They
    // are built anew here because appending the same DOM node again would move it out of the first
    // place.
    const QDomElement ownSensors = sensorInfo(document, catalogue, device);
    if (!ownSensors.isNull())
        logDev.appendChild(ownSensors);

    // Writing leaves the messages in the device; clearing them after a snapshot is up to the
    // caller, so the same messages can go into several documents.
    const QList<RdmStatusMessage*> messages = device->statusMessages();
    if (!messages.isEmpty()) {
        QDomElement list = document.createElement(QStringLiteral("StatusMessages"));
        for (const RdmStatusMessage* message : messages) {
            QDomElement element = document.createElement(QStringLiteral("StatusMessage"));
            element.setAttribute(QStringLiteral("dateTime"), message->dateTime().toString(DateTimeFormat));
            element.setAttribute(QStringLiteral("id"), message->messageId());
            element.setAttribute(QStringLiteral("subDev"), message->subDevice());
            element.setAttribute(QStringLiteral("type"), message->type());
            element.setAttribute(QStringLiteral("val1"), message->dataValue1());
            element.setAttribute(QStringLiteral("val2"), message->dataValue2());
            element.setAttribute(QStringLiteral("transNo"), message->transactionNumber());
            list.appendChild(element);
        }
        logDev.appendChild(list);
    }
    return logDev;
}

// These entries lack the sequence number, location, time and project name, which logRdmDevice adds
// to its own.
QDomElement RdmDeviceLogs::writeRdmData(QDomDocument& document) const
{
    QDomElement data = document.createElement(QStringLiteral("RdmData"));
    for (RdmDevice* device : qAsConst(m_devices))
        data.appendChild(writeLogDev(document, device));
    return data;
}

// Returns true only once the entry is written. On failure the text goes to the failure argument if
// one was given; on success that argument is left untouched.
bool RdmDeviceLogs::logRdmDevice(RdmDevice* device, QString* failure) const
{
    const auto fail = [failure](const QString& text) {
        if (failure)
            *failure = text;
        return false;
    };
    if (!device)
        return fail(QStringLiteral("logRdmDevice: no device"));

    // The snapshot asks for every device at every interval: an empty location is its caller's
    // to report, once.
    const QString location = QDir::cleanPath(logPref("storageLocation").toString());
    // cleanPath leaves an empty text empty, so an unset preference stops here before any directory
    // is made.
    if (location.isEmpty())
        return fail(deviceLogTr("RDM log path not defined"));
    if (!QDir().mkpath(location)) {
        const QString text = deviceLogTr("The RDM log directory %1 can't be created").arg(location);
        qWarning().noquote() << text;
        return fail(text);
    }
    const bool utc = logPref("logInUTC").toBool();
    // Taken once, so the entry's time and the name of a file set aside in the same call agree.
    const QDateTime now = utc ? QDateTime::currentDateTimeUtc() : QDateTime::currentDateTime();
    const QString path = location + QLatin1Char('/') + logFileName(device);

    // The entry, written as a whole new file would hold it.
    QDomDocument document(LogDocType);
    QDomElement root = document.createElement(LogRoot);
    document.appendChild(root);
    QDomElement entry = writeLogDev(document, device);
    // The sequence number is counted in the store by the snapshot, never by a page.
    entry.setAttribute(QStringLiteral("seqNo"),
                       Preferences::instance()
                           ->getPref(QStringLiteral("RdmLogPref"), QStringLiteral("logSequenceNo"))
                           .toUInt());
    // This is the "placeLocation" preference, not the storage directory held in the local variable
    // of the same name.
    entry.setAttribute(QStringLiteral("location"), logPref("placeLocation").toString());
    entry.setAttribute(QStringLiteral("dateTime"), now.toString(DateTimeFormat));
    entry.setAttribute(QStringLiteral("projectName"),
                       Preferences::instance()
                           ->getPref(QStringLiteral("General"), QStringLiteral("GeneralProjInfoPref"),
                                     QStringLiteral("projectName"))
                           .toString());
    root.appendChild(entry);
    // Uses the same indent of 1 as the save of a new log below, so appended entries look like the
    // first one.
    const QByteArray whole = document.toByteArray(1);

    // The head (document type and root) and the tail (the root's closing tag) are checked at every
    // entry; reading the whole log would make each entry cost as much as the log.
    QFile file;
    bool begin = !QFileInfo::exists(path);
    QByteArray tail;
    qint64 end = -1;
    if (begin) {
        qDebug().noquote() << QStringLiteral("logRdmDevice: invalid root element: %1").arg(QString());
    } else {
        // Through the checked open: a FIFO or device in the log's place is refused, not waited on.
        const RegularFile::Outcome opened = RegularFile::openForUpdate(file, path);
        if (!opened.opened())
            return fail(deviceLogTr("%1 can't be written: %2")
                            .arg(path, opened.reason.isEmpty() ? opened.errorText() : opened.reason));
        QString reason = headProblem(file);
        if (reason.isEmpty()) {
            // Looked for only after the head has passed, so end holds a valid offset whenever
            // begin stays false.
            end = rootEndOffset(file, &tail);
            if (end < 0)
                reason = deviceLogTr("it does not end with its root element");
        }
        if (!reason.isEmpty()) {
            // Closed before the rename, because Windows does not rename a file that is still open.
            file.close();
            // Kept under another name, so nothing of it is lost; a new log begins.
            QString aside = path + now.toString(QStringLiteral("'.unreadable-'yyMMdd_hhmmss"));
            // A name already taken gets "-2", then "-3" and so on. The quotes in the format keep
            // the letters of ".unreadable-" from being read as date fields.
            for (int n = 2; QFileInfo::exists(aside); ++n)
                aside = path + now.toString(QStringLiteral("'.unreadable-'yyMMdd_hhmmss'-'")) +
                        QString::number(n);
            // When the rename fails, the call gives up rather than let the save below replace the
            // old content.
            if (!QFile::rename(path, aside))
                return fail(deviceLogTr("%1 is no device log (%2) and can't be set aside").arg(path, reason));
            qWarning().noquote()
                << QStringLiteral("%1 is no device log (%2): set aside as %3").arg(path, reason, aside);
            begin = true;
        }
    }

    if (begin) {
        if (!XmlFiles::save(path, document, 1))
            return fail(deviceLogTr("%1 can't be written: %2").arg(path, XmlFiles::lastSaveError(path)));
    } else {
        // Only the entry is written, over the closing tag, which follows it again: the cost of a
        // log entry does not grow with the log.
        const int entryStart = whole.indexOf('>', whole.indexOf("<" + LogRoot.toLatin1())) + 2;
        // Ends with the closing tag and a line break, which is what rootEndOffset looks for at the
        // next entry.
        const QByteArray added =
            whole.mid(entryStart, whole.lastIndexOf(RootEnd) - entryStart) + RootEnd + '\n';
        // Keeps the bytes about to be overwritten for the repair below. In the 1000-byte example
        // the cut is at 987 - (1000 - 256) = 243, leaving the 13 bytes of the tag and its line
        // break.
        const QByteArray oldTail = tail.mid(int(end - (file.size() - tail.size())));
        // The flush brings buffered bytes to the file before its length is set, and the resize
        // cuts off whatever of the old tail reaches past the new end.
        if (!file.seek(end) || file.write(added) != added.size() || !file.flush() ||
            !file.resize(end + added.size())) {
            // Read before the repair, whose own file calls could replace the error text.
            const QString cause = file.errorString();
            // Put the end back, so the log stays whole without this entry.
            file.resize(end);
            file.seek(end);
            file.write(oldTail);
            file.flush();
            return fail(deviceLogTr("%1 can't be written: %2").arg(path, cause));
        }
        file.close();
    }
    return true;
}
