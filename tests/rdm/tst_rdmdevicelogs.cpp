/*
 * Checks the XML logs of RDM devices: one file per device, named after its UID, and the RdmData
 * section that gathers the LogDev elements of several devices. The tests set preferences through
 * QSettings, let logRdmDevice(), writeLogDev() or writeRdmData() work, and read the result back as
 * a DOM tree. Before each test init() empties the settings and the files of the shared temporary
 * directory, so no entry or sequence number carries over. Some tests put broken, shortened or
 * non-regular files in the writer's way and check that it sets them aside or refuses them.
 */
#include "NonRegularFiles.h"
#include "RdmDeviceLogs.h"
#include "RdmSensor.h"
#include "RdmSensorDefinition.h"
#include "RdmSlotFixture.h"
#include "RdmStatusMessage.h"

#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <ctime>

namespace {

// Filled by collect() while that is installed as message handler, and emptied by init() before
// each test.
QStringList debugLines;

// Keeps the text whatever the message type. qInstallMessageHandler() takes a plain function
// pointer, which cannot carry a list along, so the lines go to a variable at namespace scope.
void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    debugLines.append(message);
}

// Writes below the RdmLogPref group through a short-lived QSettings. Another QSettings made later
// in this process sees the value, which is how it reaches the log writer.
void setLogPref(const QString& key, const QVariant& value)
{
    QSettings().setValue(QStringLiteral("RdmLogPref/") + key, value);
}

// A file that can't be opened and an empty one both give an empty array, so a caller that must
// tell them apart has to check for the file itself.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file as a document, checked to be a device log.
QDomDocument parsed(const QString& path)
{
    // Each failure gives a null document. Its documentElement() is null too, so entries() then
    // returns an empty list and a count check fails cleanly instead of crashing.
    QDomDocument document;
    if (!document.setContent(contents(path)))
        return QDomDocument();
    // The two names differ: the document type is RdmDeviceLog, the root element RdmDevLog. Both
    // must match.
    if (document.doctype().name() != QLatin1String("RdmDeviceLog") ||
        document.documentElement().tagName() != QLatin1String("RdmDevLog"))
        return QDomDocument();
    return document;
}

// Searches all descendants of the root, in document order, so the index of an entry is also its
// place in the file.
QDomNodeList entries(const QString& path)
{
    return parsed(path).documentElement().elementsByTagName(QStringLiteral("LogDev"));
}

// The attribute map has no dependable order, so the names are sorted. Compared with a sorted()
// list this checks the exact set: a missing name fails, and so does an extra one.
QStringList attributeNames(const QDomElement& element)
{
    QStringList names;
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        names.append(attributes.item(i).nodeName());
    names.sort();
    return names;
}

// Takes the list by value, so a braced list can be passed straight in, and sorts it by the same
// rule as attributeNames().
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// The device log files and the project log's RDM section.
class TestRdmDeviceLogs : public QObject
{
    Q_OBJECT

private:
    // One directory for the whole run, deleted with its content when the test object goes.
    QTemporaryDir m_dir;
    // The log of the fixture's device, 7f:f7:00:00:00:01, with the colons of the UID replaced by
    // hyphens for the file name.
    QString logPath() const { return m_dir.filePath(QStringLiteral("7f-f7-00-00-00-01.xml")); }

private slots:
    void initTestCase()
    {
        // A zone far from UTC, so that local and UTC times differ.
        qputenv("TZ", "Pacific/Chatham");
        // Changing the environment variable alone need not reach the C library's time functions;
        // tzset() makes them read it again.
        tzset();
        // Needed before init() makes the first QSettings, which finds its storage by these names.
        // The application name also keeps clear() away from the settings of other programs.
        QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_rdmdevicelogs"));
        // A failure in initTestCase() keeps Qt Test from running the tests, which would otherwise
        // write to an unusable path.
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        // Clearing comes first, since it would also wipe the storage location set on the next
        // line.
        QSettings().clear();
        setLogPref(QStringLiteral("storageLocation"), m_dir.path());
        QDir dir(m_dir.path());
        // Lists files only. A test that makes directories has to remove them itself, as
        // missingDirectoryIsCreated() does.
        for (const QString& name : dir.entryList(QDir::Files))
            dir.remove(name);
        debugLines.clear();
    }

    void firstEntryBeginsTheFile()
    {
        RdmSlotFixture f;
        setLogPref(QStringLiteral("logSequenceNo"), 41);
        // Angle brackets must be escaped in an XML attribute. The parsed value below has to show
        // them unchanged.
        setLogPref(QStringLiteral("placeLocation"), QStringLiteral("Hall <1>"));
        QSettings().setValue(QStringLiteral("GeneralProjInfoPref/projectName"), QStringLiteral("Show"));
        qInstallMessageHandler(collect);
        QString failure;
        const bool written = f.registry.logRdmDevice(f.dev, &failure);
        qInstallMessageHandler(nullptr);
        QVERIFY2(written, qPrintable(failure));
        // There was no file, hence no root element, and the message ends after the colon without a
        // name. The count compares whole lines, so a message that named some element would not
        // match.
        QCOMPARE(debugLines.count(QStringLiteral("logRdmDevice: invalid root element: ")), 1);

        const QByteArray bytes = contents(logPath());
        // The raw bytes are checked because a parser would hide the layout: no XML declaration,
        // one space of indentation per level, and a newline at the very end.
        QVERIFY(bytes.startsWith("<!DOCTYPE RdmDeviceLog>\n<RdmDevLog>\n <LogDev "));
        QVERIFY(bytes.endsWith("</LogDev>\n</RdmDevLog>\n"));
        const QDomNodeList logged = entries(logPath());
        QCOMPARE(logged.count(), 1);
        const QDomElement entry = logged.at(0).toElement();
        // The fixture's model lists device and lamp hours.
        QCOMPARE(attributeNames(entry), sorted({"uid", "devHours", "lampHours", "state", "seqNo", "location",
                                                "dateTime", "projectName"}));
        QCOMPARE(entry.attribute(QStringLiteral("uid")), QStringLiteral("7f:f7:00:00:00:01"));
        // The state of a device that has not answered yet, as in the first row of
        // stateAndHours_data().
        QCOMPARE(entry.attribute(QStringLiteral("state")), QStringLiteral("unknown"));
        QCOMPARE(entry.attribute(QStringLiteral("seqNo")), QStringLiteral("41"));
        QCOMPARE(entry.attribute(QStringLiteral("location")), QStringLiteral("Hall <1>"));
        QCOMPARE(entry.attribute(QStringLiteral("projectName")), QStringLiteral("Show"));
        // The format has a two-digit year, which Qt reads as 19yy: a stamp of 25 becomes 1925, and
        // the hundred years added below bring it back to 2025. Ten seconds are left for the run
        // itself.
        const QDateTime stamp = QDateTime::fromString(entry.attribute(QStringLiteral("dateTime")),
                                                      QStringLiteral("dd/MM/yy - hh:mm:ss"));
        QVERIFY(qAbs(stamp.addYears(100).secsTo(QDateTime::currentDateTime())) < 10);
    }

    void eachCallAppendsOneEntry()
    {
        RdmSlotFixture f;
        for (int i = 0; i < 3; ++i) {
            // The sequence number comes from the settings, so a new value before each call marks
            // the entries 0, 1 and 2 and later proves that each was added at the end.
            setLogPref(QStringLiteral("logSequenceNo"), i);
            QVERIFY(f.registry.logRdmDevice(f.dev));
        }
        const QDomNodeList logged = entries(logPath());
        QCOMPARE(logged.count(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(logged.at(i).toElement().attribute(QStringLiteral("seqNo")), QString::number(i));
        QVERIFY(contents(logPath()).endsWith("</LogDev>\n</RdmDevLog>\n"));

        // A second registry (a new run) checks the file whole and goes on appending.
        RdmSlotFixture other;
        QVERIFY(other.registry.logRdmDevice(other.dev));
        // Three entries from the first registry and one from the second: the existing log is
        // neither replaced nor set aside.
        QCOMPARE(entries(logPath()).count(), 4);
    }

    void stateAndHours_data()
    {
        QTest::addColumn<QList<quint16>>("supported");
        QTest::addColumn<int>("answers"); // 0 none yet, 1 answered, 2 then silent
        QTest::addColumn<QStringList>("attributes");
        QTest::addColumn<QString>("state");
        // The attributes column is the complete set of names, so a row also proves that
        // unsupported hours are left out, not written as 0.
        QTest::newRow("neither hours") << QList<quint16>{} << 0 << QStringList{"uid", "state"} << "unknown";
        QTest::newRow("device hours")
            << QList<quint16>{0x0400} << 1 << QStringList{"uid", "devHours", "state"} << "online";
        QTest::newRow("lamp hours") << QList<quint16>{0x0401} << 2 << QStringList{"uid", "lampHours", "state"}
                                    << "offline";
        QTest::newRow("both") << QList<quint16>{0x0400, 0x0401} << 1
                              << QStringList{"uid", "devHours", "lampHours", "state"} << "online";
    }

    void stateAndHours()
    {
        QFETCH(QList<quint16>, supported);
        QFETCH(int, answers);
        QFETCH(QStringList, attributes);
        QFETCH(QString, state);
        // Declared before the registry and so destroyed after it, since the device refers to the
        // catalogue.
        RdmContainer catalogue;
        RdmDeviceData registry;
        const quint8 uid[6] = {0x7F, 0xF7, 0, 0, 0, 5};
        auto* device =
            new RdmDevice(nullptr, 1, 0, QStringLiteral("7f:f7:00:00:00:05"), uid, nullptr, &catalogue);
        registry.addDevice(device->uid(), device);
        device->setModelId(0x20);
        // The key has to be brought up to date after the model id is set and before modelKey() is
        // used below. Otherwise the parameters could be filed under a key the device no longer
        // has.
        device->updateModelKey();
        for (quint16 pid : supported)
            catalogue.addSupportedParam(device->modelKey(), pid);
        // Both hours are set in each row, so a missing attribute can only come from the parameter
        // not being supported.
        device->setDevHours(1234);
        device->setLampHours(56);
        if (answers >= 1)
            device->replyReceived();
        // The device has answered once above; three missed replies then turn it offline. Without
        // that first reply its state would be unknown.
        if (answers == 2) {
            for (int i = 0; i < 3; ++i)
                device->missedReply();
        }
        QDomDocument document;
        // Called directly, this gives the bare entry. The sequence number, location, time and
        // project name seen in firstEntryBeginsTheFile() are added by logRdmDevice().
        const QDomElement entry = registry.writeLogDev(document, device);
        QCOMPARE(attributeNames(entry), sorted(attributes));
        QCOMPARE(entry.attribute(QStringLiteral("state")), state);
        if (supported.contains(0x0400))
            QCOMPARE(entry.attribute(QStringLiteral("devHours")), QStringLiteral("1234"));
        if (supported.contains(0x0401))
            QCOMPARE(entry.attribute(QStringLiteral("lampHours")), QStringLiteral("56"));
    }

    void sensorsWithAndWithoutDefinition()
    {
        RdmSlotFixture f;
        f.dev->setSensorCount(2);
        RdmSensorDefinition definition(f.dev->modelKey(), 0);
        definition.setType(0x00); // temperature
        definition.setUnit(0x01); // centigrade
        definition.setPrefix(0x00);
        // The lowest 16-bit value marks a limit that does not apply and is logged as NA, while an
        // ordinary limit such as 120 is logged as its number.
        definition.setRangeMin(-32768);
        definition.setRangeMax(120);
        definition.setNormalMin(10);
        definition.setNormalMax(80);
        definition.setDescription(QStringLiteral("Head"));
        f.dev->sensor(0)->setDefinition(&definition);
        // The checks below show where the arguments go: the first, 25, is the present value and
        // the last, 22, the recorded one.
        f.dev->sensor(0)->update(25, 20, 30, 22);
        // Without a definition the sensor is still logged, but only with its number, readings,
        // alarms, poll flag and update mark. Type, unit, prefix, description and ranges are left
        // out.
        f.dev->sensor(1)->setDefinition(nullptr);
        f.dev->sensor(1)->update(-5, -6, 7, 0);
        f.dev->sensor(1)->setPoll(1);

        QDomDocument document;
        const QDomElement entry = f.registry.writeLogDev(document, f.dev);
        // The definition is a local that dies before the fixture. It is detached before the first
        // check, because a failing QCOMPARE returns at once and would leave the sensor pointing at
        // a destroyed object. The entry already holds its own text.
        f.dev->sensor(0)->setDefinition(nullptr);
        const QDomElement info = entry.firstChildElement(QStringLiteral("SensorInfo"));
        const QDomElement defined = info.firstChildElement(QStringLiteral("Sensor"));
        // Sensors follow in index order, so the next sibling is sensor 1, the one without a
        // definition.
        const QDomElement bare = defined.nextSiblingElement(QStringLiteral("Sensor"));
        QCOMPARE(attributeNames(defined),
                 sorted({"id", "type", "unit", "prefix", "description", "rangeMin", "rangeMax", "normalMin",
                         "normalMax", "value", "minValue", "maxValue", "recvalue", "minAlarm", "maxAlarm",
                         "poll", "updated"}));
        QCOMPARE(defined.attribute(QStringLiteral("rangeMin")), QStringLiteral("NA"));
        QCOMPARE(defined.attribute(QStringLiteral("rangeMax")), QStringLiteral("120"));
        QCOMPARE(defined.attribute(QStringLiteral("type")), f.catalogue.sensorTypeText(0));
        QCOMPARE(defined.attribute(QStringLiteral("unit")), f.catalogue.unitText(1));
        QCOMPARE(defined.attribute(QStringLiteral("description")), QStringLiteral("Head"));
        QCOMPARE(defined.attribute(QStringLiteral("recvalue")), QStringLiteral("22"));
        QCOMPARE(attributeNames(bare), sorted({"id", "value", "minValue", "maxValue", "recvalue", "minAlarm",
                                               "maxAlarm", "poll", "updated"}));
        QCOMPARE(bare.attribute(QStringLiteral("id")), QStringLiteral("1"));
        QCOMPARE(bare.attribute(QStringLiteral("value")), QStringLiteral("-5"));
        QCOMPARE(bare.attribute(QStringLiteral("poll")), QStringLiteral("1"));

        // rangeMax 32767 is "not applicable" too.
        definition.setRangeMax(32767);
        f.dev->sensor(0)->setDefinition(&definition);
        const QDomElement again = f.registry.writeLogDev(document, f.dev);
        // Detached again before the check, for the same reason as above.
        f.dev->sensor(0)->setDefinition(nullptr);
        QCOMPARE(again.firstChildElement(QStringLiteral("SensorInfo"))
                     .firstChildElement(QStringLiteral("Sensor"))
                     .attribute(QStringLiteral("rangeMax")),
                 QStringLiteral("NA"));
    }

    // Every held sub-device is listed under its own number, also beyond the count.
    void subDevicesUnderTheirNumbers()
    {
        RdmSlotFixture f;
        // A count of 2 must not cut the list to two entries: numbers 0, 1 and 2 are all expected.
        f.dev->setSubDeviceCount(2);
        f.dev->createSubDevice(1);
        f.dev->createSubDevice(2);
        f.dev->subDevice(2)->setSensorCount(1);
        QDomDocument document;
        const QDomElement entry = f.registry.writeLogDev(document, f.dev);
        const QDomElement info = entry.firstChildElement(QStringLiteral("SubDevInfo"));
        QStringList ids;
        QStringList withSensors;
        for (QDomElement sub = info.firstChildElement(QStringLiteral("SubDev")); !sub.isNull();
             sub = sub.nextSiblingElement(QStringLiteral("SubDev"))) {
            ids.append(sub.attribute(QStringLiteral("id")));
            // SensorInfo is written only for a holder with sensors. Sub-device 1 has none and so
            // must lack the element, not carry an empty one.
            if (!sub.firstChildElement(QStringLiteral("SensorInfo")).isNull())
                withSensors.append(sub.attribute(QStringLiteral("id")));
        }
        QCOMPARE(ids, (QStringList{"0", "1", "2"}));
        // The fixture's device has one sensor of its own.
        QCOMPARE(withSensors, (QStringList{"0", "2"}));
        // Children in order: sub-devices, the device's sensors; no status messages yet.
        QCOMPARE(entry.firstChildElement().tagName(), QStringLiteral("SubDevInfo"));
        // With no status messages the sensors close the entry. Once there are some, StatusMessages
        // takes the last place, as the next test shows.
        QCOMPARE(entry.lastChildElement().tagName(), QStringLiteral("SensorInfo"));
        QVERIFY(entry.firstChildElement(QStringLiteral("StatusMessages")).isNull());
    }

    void statusMessagesInArrivalOrder()
    {
        RdmSlotFixture f;
        // As the checks below show, the arguments are sub-device, type, message id, two values and
        // transaction number: this one is id 1 of type 2 with the values 10 and -20.
        f.dev->addStatusMessage(new RdmStatusMessage(0, 2, 0x0001, 10, -20, 7));
        f.dev->addStatusMessage(new RdmStatusMessage(3, 4, 0x8001, 0, 0, 8));
        QDomDocument document;
        const QDomElement entry = f.registry.writeLogDev(document, f.dev);
        QCOMPARE(entry.lastChildElement().tagName(), QStringLiteral("StatusMessages"));
        const QDomNodeList messages = entry.elementsByTagName(QStringLiteral("StatusMessage"));
        QCOMPARE(messages.count(), 2);
        const QDomElement first = messages.at(0).toElement();
        QCOMPARE(attributeNames(first),
                 sorted({"dateTime", "id", "subDev", "type", "val1", "val2", "transNo"}));
        QCOMPARE(first.attribute(QStringLiteral("id")), QStringLiteral("1"));
        QCOMPARE(first.attribute(QStringLiteral("type")), QStringLiteral("2"));
        // The values are signed and keep their minus sign, unlike the message id.
        QCOMPARE(first.attribute(QStringLiteral("val2")), QStringLiteral("-20"));
        QCOMPARE(first.attribute(QStringLiteral("transNo")), QStringLiteral("7"));
        // 0x8001 has the top bit of 16 set. It must be logged as 32769; passing through a signed
        // 16-bit type would turn it into -32767.
        QCOMPARE(messages.at(1).toElement().attribute(QStringLiteral("id")), QString::number(0x8001));
        QCOMPARE(messages.at(1).toElement().attribute(QStringLiteral("subDev")), QStringLiteral("3"));
    }

    void dateTimeInUtc_data()
    {
        QTest::addColumn<bool>("utc");
        QTest::newRow("local") << false;
        QTest::newRow("UTC") << true;
    }

    void dateTimeInUtc()
    {
        QFETCH(bool, utc);
        // Guards the test itself: with a zero offset local time and UTC would be the same, and
        // neither row could tell a wrong choice. The zone set in initTestCase() provides the
        // difference.
        QVERIFY(QDateTime::currentDateTime().offsetFromUtc() != 0);
        setLogPref(QStringLiteral("logInUTC"), utc);
        RdmSlotFixture f;
        QVERIFY(f.registry.logRdmDevice(f.dev));
        const QString text = entries(logPath()).at(0).toElement().attribute(QStringLiteral("dateTime"));
        const QDateTime now = utc ? QDateTime::currentDateTimeUtc() : QDateTime::currentDateTime();
        const QDateTime stamp =
            QDateTime::fromString(text, QStringLiteral("dd/MM/yy - hh:mm:ss")).addYears(100);
        // Only the time of day is compared. The zone lies more than twelve hours from UTC, so a
        // stamp in the wrong one misses the ten-second limit by far.
        QVERIFY2(qAbs(stamp.time().secsTo(now.time())) < 10, qPrintable(text));
    }

    void brokenFilesAreSetAside_data()
    {
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<QString>("debugLine");
        // Cut off inside a tag, as an interrupted write might leave it.
        QTest::newRow("not XML") << QByteArray("<RdmDevLog><LogDev uid=\"x\"") << QString();
        // An existing file without content is treated as broken, not as a new log, so it is set
        // aside too.
        QTest::newRow("empty") << QByteArray() << QString();
        // Well-formed and of the right document type, but with a foreign root. This is the one row
        // that expects a debug line, which must name the root found.
        QTest::newRow("another root") << QByteArray("<!DOCTYPE RdmDeviceLog>\n<Other/>\n")
                                      << QStringLiteral("logRdmDevice: invalid root element: Other");
        // Well-formed with the right root element; it is nevertheless set aside instead of being
        // appended to.
        QTest::newRow("entity declarations")
            << QByteArray("<!DOCTYPE RdmDevLog [<!ENTITY a \"b\">]>\n<RdmDevLog>&a;</RdmDevLog>\n")
            << QString();
        // XML allows no text after the root element, so a file with a proper log in front still
        // counts as broken.
        QTest::newRow("text after the root") << QByteArray("<RdmDevLog/>\ntrailing") << QString();
    }

    void brokenFilesAreSetAside()
    {
        QFETCH(QByteArray, old);
        QFETCH(QString, debugLine);
        {
            // The inner block closes the file, which flushes it, before the writer looks at it.
            QFile file(logPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        RdmSlotFixture f;
        qInstallMessageHandler(collect);
        const bool written = f.registry.logRdmDevice(f.dev);
        qInstallMessageHandler(nullptr);
        // A broken old file does not make the call fail: the entry goes into a new log.
        QVERIFY(written);
        if (!debugLine.isEmpty())
            QVERIFY(debugLines.contains(debugLine));
        QCOMPARE(entries(logPath()).count(), 1);
        const QStringList aside =
            QDir(m_dir.path()).entryList({QStringLiteral("7f-f7-00-00-00-01.xml.unreadable-*")}, QDir::Files);
        // The name gets a changing suffix, so it is found by pattern. Exactly one such file may
        // appear.
        QCOMPARE(aside.size(), 1);
        // The old content has to survive byte for byte, so that it can still be examined or
        // repaired by hand.
        QCOMPARE(contents(m_dir.filePath(aside.first())), old);
    }

    // A file cut short after this run wrote it is noticed at the next entry.
    void fileChangedBehindTheWriter()
    {
        RdmSlotFixture f;
        QVERIFY(f.registry.logRdmDevice(f.dev));
        QVERIFY(f.registry.logRdmDevice(f.dev));
        const QByteArray whole = contents(logPath());
        {
            QFile file(logPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The closing root tag with its newline is 13 bytes long. Cutting 20 therefore also
            // takes 7 bytes of the last closing LogDev tag and leaves the file ending in "</L".
            file.write(whole.left(whole.size() - 20));
        }
        QVERIFY(f.registry.logRdmDevice(f.dev));
        // The same registry wrote the file before, yet it must not append blindly. The new log
        // holds only the new entry; the two older ones are in the file set aside.
        QCOMPARE(entries(logPath()).count(), 1);
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files).size(), 1);
    }

    void missingDirectoryIsCreated()
    {
        // Two levels are missing, so creating just the last directory would not be enough.
        const QString location = m_dir.filePath(QStringLiteral("logs/deeper"));
        // A trailing slash in the preference must not disturb the path of the file.
        setLogPref(QStringLiteral("storageLocation"), location + QStringLiteral("/"));
        RdmSlotFixture f;
        QVERIFY(f.registry.logRdmDevice(f.dev));
        QCOMPARE(entries(location + QStringLiteral("/7f-f7-00-00-00-01.xml")).count(), 1);
        // init() removes only files, so this tree would otherwise stay for the later tests.
        QDir(m_dir.filePath(QStringLiteral("logs"))).removeRecursively();
    }

    void emptyLocationWritesNothing()
    {
        setLogPref(QStringLiteral("storageLocation"), QString());
        RdmSlotFixture f;
        QString failure;
        // Without a location the call returns false and gives the reason in the caller's string,
        // instead of falling back to some other directory.
        QVERIFY(!f.registry.logRdmDevice(f.dev, &failure));
        QCOMPARE(failure, QStringLiteral("RDM log path not defined"));
        QVERIFY(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
    }

    // The snapshot's report: one level-2 entry per condition, again once it came back.
    void deviceLogFailuresReportedOncePerCondition()
    {
        RdmSlotFixture f;
        QSignalSpy log(&f.control, &RdmControl::sendRdmErrorMsg);
        const QSet<QString> missing{QStringLiteral("RDM log path not defined")};
        // The set holds the conditions that apply at the moment. It is the same in all five calls,
        // so only the first one sends a message.
        for (int i = 0; i < 5; ++i)
            f.control.reportDeviceLogFailures(missing);
        QCOMPARE(log.count(), 1);
        QCOMPARE(log.at(0).at(0).toString(), QStringLiteral("RDM log path not defined"));
        QCOMPARE(log.at(0).at(1).value<uchar>(), uchar(2));
        // An empty set means that the condition has ended. The call sends nothing itself, but the
        // next report counts as a new one, which makes two messages in all.
        f.control.reportDeviceLogFailures({});
        f.control.reportDeviceLogFailures(missing);
        QCOMPARE(log.count(), 2);
    }

    void projectLogSection()
    {
        RdmSlotFixture f;
        const quint8 uid[6] = {0x7F, 0xF7, 0, 0, 0, 2};
        auto* other = new RdmDevice(&f.node, 3, 0x0123, QStringLiteral("7f:f7:00:00:00:02"), uid, nullptr,
                                    &f.catalogue);
        f.registry.addDevice(other->uid(), other);
        QDomDocument document;
        const QDomElement data = f.registry.writeRdmData(document);
        QCOMPARE(data.tagName(), QStringLiteral("RdmData"));
        const QDomNodeList logged = data.elementsByTagName(QStringLiteral("LogDev"));
        // The fixture's own device and the one added here, in the order of their registration.
        QCOMPARE(logged.count(), 2);
        QCOMPARE(logged.at(0).toElement().attribute(QStringLiteral("uid")),
                 QStringLiteral("7f:f7:00:00:00:01"));
        QCOMPARE(logged.at(1).toElement().attribute(QStringLiteral("uid")),
                 QStringLiteral("7f:f7:00:00:00:02"));
        // No hours are listed because none were declared as supported for this device's model, and
        // no sensors or sub-devices play a part in the attributes.
        QCOMPARE(attributeNames(logged.at(1).toElement()), sorted({"uid", "state"}));

        RdmDeviceData empty;
        QDomDocument second;
        // An empty registry gives an RdmData element without children.
        QVERIFY(!empty.writeRdmData(second).hasChildNodes());
    }

    // The logs of a list no registry keeps: the section follows the list's order, and a device
    // of it is logged under its own file name.
    void logsOfAPlainList()
    {
        RdmContainer catalogue;
        const quint8 uids[2][6] = {{0x7F, 0xF7, 0, 0, 0, 0x21}, {0x7F, 0xF7, 0, 0, 0, 0x22}};
        // These devices live on the stack and no registry owns them, so the logs may only read
        // them, never delete them.
        RdmDevice first(nullptr, 1, 0, QStringLiteral("7f:f7:00:00:00:21"), uids[0], nullptr, &catalogue);
        RdmDevice second(nullptr, 1, 0, QStringLiteral("7f:f7:00:00:00:22"), uids[1], nullptr, &catalogue);
        // Deliberately against the order of the UIDs: a section sorted by UID would put 21 first
        // and fail below.
        QList<RdmDevice*> devices{&second, &first};
        // The list is a named variable declared earlier, so it outlives the object built on it.
        const RdmDeviceLogs logs(devices);

        QDomDocument document;
        const QDomElement data = logs.writeRdmData(document);
        QCOMPARE(data.tagName(), QStringLiteral("RdmData"));
        const QDomNodeList listed = data.elementsByTagName(QStringLiteral("LogDev"));
        QCOMPARE(listed.count(), 2);
        QCOMPARE(listed.at(0).toElement().attribute(QStringLiteral("uid")),
                 QStringLiteral("7f:f7:00:00:00:22"));
        QCOMPARE(listed.at(1).toElement().attribute(QStringLiteral("uid")),
                 QStringLiteral("7f:f7:00:00:00:21"));

        // Works for a single device of the list, without the section having been written to a file
        // first.
        QVERIFY(logs.logRdmDevice(&first));
        const QString path = m_dir.filePath(QStringLiteral("7f-f7-00-00-00-21.xml"));
        QCOMPARE(RdmDeviceLogs::logFileName(&first), QStringLiteral("7f-f7-00-00-00-21.xml"));
        const QDomNodeList logged = entries(path);
        QCOMPARE(logged.count(), 1);
        QCOMPARE(logged.at(0).toElement().attribute(QStringLiteral("uid")),
                 QStringLiteral("7f:f7:00:00:00:21"));
        // Neither the section, which only fills the document, nor logging the first device may
        // leave a file for the second.
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("7f-f7-00-00-00-22.xml"))));
    }

    // A log swapped for a FIFO between the look and the open is refused through the checked open,
    // never read: each call returns.
    void logSwappedForAFifoIsRefused()
    {
        RdmSlotFixture f;
        QVERIFY(f.registry.logRdmDevice(f.dev));
        // The genuine bytes are kept before the file is removed, so that the swap can offer a
        // proper log under the same name as the FIFO.
        const QByteArray log = contents(logPath());
        QVERIFY(QFile::remove(logPath()));
        NonRegularFiles::FifoSwap swap(m_dir.path(), QFileInfo(logPath()).fileName(), log);
        QVERIFY(swap.ready());
        // In a child process: a call held reading the FIFO is ended there, and the test fails.
        const std::optional<QByteArray> result = NonRegularFiles::returnedWithin(20000, [&] {
            QElapsedTimer run;
            run.start();
            int refused = 0;
            int other = 0;
            // Whether a call meets the FIFO is a matter of timing, so the calls are repeated for
            // 1500 ms. The loop ends by itself unless one of them blocks.
            while (run.elapsed() < 1500) {
                QString failure;
                // A new log written over the switching name may find the FIFO there afterwards:
                // that failure is the name's, not the open's.
                if (!f.registry.logRdmDevice(f.dev, &failure))
                    ++(failure.endsWith(QStringLiteral("can't be written: it is not a regular file"))
                           ? refused
                           : other);
            }
            // Variables of a child process are not visible to its parent, so both counts travel
            // back as text: 12 refusals and 3 other failures become "12 3".
            return QByteArray::number(refused) + ' ' + QByteArray::number(other);
        });
        // No value means that the function did not return in time.
        QVERIFY2(result, "a call was held reading the FIFO");
        const QList<QByteArray> counts = result->split(' ');
        // At least one refusal is required, otherwise the FIFO was never met and the run proved
        // nothing. "12 3" passes and "0 3" fails; the other failures are allowed, and the message
        // shows both counts.
        QVERIFY2(counts.size() == 2 && counts.at(0).toInt() > 0, result->constData());
    }
};

QTEST_GUILESS_MAIN(TestRdmDeviceLogs)
#include "tst_rdmdevicelogs.moc"
