/*
 * Reads scripted responders through the real engine and compares the device model, the catalogue
 * and the node's own log with what the script holds. A test describes responders as JSON,
 * registers some of them, files the first requests and pumps: each answer passes from the engine
 * to the controller, which may file further requests in the registry, until nothing is waiting or
 * unanswered. The node's log is read only once the node has stopped, so checks of what was asked
 * come last. The tests of late answers compare the distinct requests with those of a read answered
 * in time.
 */
#include "ArtNetEngine.h"
#include "NetworkPeer.h"
#include "RdmContainer.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmDimmerInfo.h"
#include "RdmDmxModeInfo.h"
#include "RdmEndpointInfo.h"
#include "RdmNetworkInterface.h"
#include "RdmParamDescription.h"
#include "RdmPresetInfo.h"
#include "RdmRequest.h"
#include "RdmSensor.h"
#include "RdmSensorDefinition.h"
#include "RdmSlotInfo.h"
#include "RdmStatusMessage.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace {

// The same UID as "controller_uid" in the node's configuration, as bytes. The two must be changed
// together, because the node checks the source UID of each request.
const quint8 ControllerUid[6] = {0x7F, 0xF7, 0xFE, 0x00, 0x00, 0x01};

// A device text as the fake node's hex data.
QString t(const char* text)
{
    // There is no terminator and no length: "Dim4" becomes "44696d34". That is why a text can be
    // appended directly to the hex of the fields before it, as in "01" + t("Linear").
    return QString::fromLatin1(QByteArray(text).toHex());
}

// Twelve hex digits give the six bytes of a UID, in the order they are written.
QByteArray uidBytes(const QString& hex)
{
    return QByteArray::fromHex(hex.toLatin1());
}

// Turns "123400000010" into "12:34:00:00:00:10", the form under which the registry is searched for
// a device. The loop takes exactly twelve digits, two at a time.
QString uidText(const QString& hex)
{
    QStringList parts;
    for (int i = 0; i < 12; i += 2)
        parts.append(hex.mid(i, 2));
    return parts.join(QLatin1Char(':'));
}

// The program's side: engine, registry on the real clock, catalogue and controller, and the
// scripted fake node on 127.0.0.2 (by default port 2, universe 3). pump() does what the
// request-pool tick does, once per tick, and runs until the read is over: nothing waits in the
// queues and every request sent has had its answer, however fast the build runs.
class FullRead
{
public:
    // The node's RDM port 2 of universe 3 with these responders, each answer leaving
    // answerDelayMs after its request came.
    bool start(const QJsonArray& responders, int answerDelayMs, QString* error)
    {
        const QJsonObject port{{"port", 2}, {"universe", 3}, {"responders", responders}};
        return start(QJsonObject{{"ports", QJsonArray{port}}, {"answer_delay_ms", answerDelayMs}}, error);
    }
    bool start(const QJsonArray& responders, QString* error) { return start(responders, 0, error); }

    // A node of the given description (its address is set here).
    bool start(const QJsonObject& node, QString* error) { return startNodes(QJsonArray{node}, error); }

    // Nodes of the given descriptions on 127.0.0.2, 127.0.0.3 and so on (nodeAddress(i)).
    bool startNodes(QJsonArray nodes, QString* error)
    {
        // Python missing is the one failure that fills in error. The other failures return false
        // with error untouched, which lets the START macro tell a test to skip from a test that
        // has failed.
        const QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty()) {
            *error = QStringLiteral("python3 is not installed");
            return false;
        }
        // QJsonArray::at gives a copy, so the node with its address added has to be stored back
        // into the array. An address already in the description is replaced.
        for (int i = 0; i < nodes.size(); ++i) {
            QJsonObject node = nodes.at(i).toObject();
            node.insert("address", nodeAddress(i).toString());
            nodes[i] = node;
        }
        const QJsonObject config{{"controller_uid", "7ff7fe000001"}, {"nodes", nodes}};
        QFile file(dir.filePath("node.json"));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QJsonDocument(config).toJson());
        // Closing the file writes out what is still buffered, before the child process opens it by
        // name.
        file.close();
        fake.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fake.start(python, {QStringLiteral(ORVINET_TEST_DIR "/fake_artnet_node.py"), "--config",
                            file.fileName(), "--log", dir.filePath("node.jsonl"), "--seconds", "600"});
        // Nothing may be sent before the node has printed READY. The checks run from left to
        // right, so the line is read only after output has arrived.
        if (!fake.waitForStarted(10000) || !fake.waitForReadyRead(20000) ||
            fake.readLine().trimmed() != QByteArray("READY"))
            return false;
        engine.setBroadcastAddress("127.255.255.255");
        if (!engine.bindSockets())
            return false;
        // pump() takes the requests itself: the controller's own timers stay stopped.
        control.enableRdmTraffic(false);
        control.setControllerUid(ControllerUid);
        // Connected before the counter on purpose: Qt calls slots in the order they were
        // connected, so when an answer is counted the controller has already processed it and
        // filed what follows from it. pump() relies on both numbers to decide that a read is over.
        QObject::connect(&engine, &ArtNetEngine::receivedArtRdm, &control, &RdmControl::processArtRdm);
        QObject::connect(&engine, &ArtNetEngine::receivedArtRdm, [this] { ++answers; });
        return true;
    }

    static QHostAddress nodeAddress(int index)
    {
        return QHostAddress(QHostAddress("127.0.0.2").toIPv4Address() + quint32(index));
    }

    // A device behind the node of that index.
    RdmDevice* add(const QString& uidHex, quint8 port = 2, quint16 universe = 3, int nodeIndex = 0)
    {
        // Index 0 uses the fixed peer. For a higher index the peer is made at first use and shared
        // by all devices added for that node afterwards, so that one node is one NetworkPeer, as
        // it is one address.
        NetworkPeer* peer = &node;
        if (nodeIndex > 0) {
            std::unique_ptr<NetworkPeer>& extra = moreNodes[nodeIndex];
            if (!extra)
                extra.reset(new NetworkPeer(nullptr, nodeAddress(nodeIndex)));
            peer = extra.get();
        }
        const QByteArray bytes = uidBytes(uidHex);
        auto* device = new RdmDevice(peer, port, universe, uidText(uidHex),
                                     reinterpret_cast<const quint8*>(bytes.constData()), nullptr, &catalogue);
        registry.addDevice(device->uid(), device);
        return device;
    }

    // tickMs: the request-pool interval, the pace of each port. False when the read has not
    // ended within the given time (a bound against a hang, far beyond any read here). The
    // requests that unanswered names are those the node was told never to answer.
    bool pump(int tickMs = 10, int boundMs = 240000,
              const std::function<bool(const RdmRequest&)>& unanswered = nullptr)
    {
        QElapsedTimer total;
        total.start();
        // The node answers every request to one of its responders once (the tests send no
        // broadcast): the read is over when every answer is in and nothing more was filed.
        while (registry.pendingRequestCount() > 0 || answers + silent < sent) {
            // Reached only when an answer is lost or a request stays queued. The four numbers tell
            // which: requests waiting point at the queues, while answers plus silent below sent
            // points at the wire.
            if (total.elapsed() > boundMs) {
                qWarning("read not over: %d requests waiting, %d sent, %d answers, %d never answered",
                         registry.pendingRequestCount(), sent, answers, silent);
                return false;
            }
            for (RdmRequest* request : registry.takeDueRequests()) {
                RdmRequest::writeChecksum(request->packet());
                engine.sendArtRdm(request->packet(), request->address());
                // Counted over the whole life of the fixture, not per call, so a second pump()
                // starts from a balanced sum. The predicate reads the request and therefore has to
                // run before the delete below.
                ++sent;
                if (unanswered && unanswered(*request))
                    ++silent;
                delete request;
            }
            // Sets the pace and also runs the event loop. The answers are received and processed
            // in here, so the loop condition sees their follow-up requests at its next check.
            QTest::qWait(tickMs);
        }
        return true;
    }

    // The node's log of requests, once it has stopped.
    QList<QJsonObject> stop()
    {
        // End of input makes the node finish, and waiting for its exit comes before the log is
        // opened. A log that can't be opened gives an empty list, so a caller that needs certain
        // requests must check that they are there.
        fake.closeWriteChannel();
        fake.waitForFinished(20000);
        QList<QJsonObject> entries;
        QFile log(dir.filePath("node.jsonl"));
        if (log.open(QIODevice::ReadOnly)) {
            while (!log.atEnd())
                entries.append(QJsonDocument::fromJson(log.readLine()).object());
        }
        return entries;
    }

    ~FullRead()
    {
        // A failed check returns from the test before stop() was called, and this ends the node in
        // that case. After stop() the process is no longer running and nothing is done. The
        // temporary directory is the first member and so is destroyed last, when the node has let
        // go of its files.
        if (fake.state() != QProcess::NotRunning) {
            fake.closeWriteChannel();
            fake.waitForFinished(20000);
        }
    }

    QTemporaryDir dir;
    QProcess fake;
    ArtNetEngine engine{QHostAddress("127.0.0.1"), 6454, 6, false};
    RdmContainer catalogue;
    RdmDeviceData registry;
    // As in the program: the controller takes the devices' catalogue from the registry.
    const bool catalogueShared = (registry.setCatalogue(&catalogue), true);
    // Members are initialised in the order of their declaration. This one has to stay below the
    // registry and catalogueShared, otherwise the controller would be built before the registry
    // had its catalogue.
    RdmControl control{nullptr, &registry};
    NetworkPeer node{nullptr, QHostAddress("127.0.0.2")};
    // Peers of the nodes from index 1 on. Each is held by pointer, so its address stays the same
    // for the devices that were given it.
    std::map<int, std::unique_ptr<NetworkPeer>> moreNodes;
    // A read is balanced when answers plus silent equals sent: with 10 requests sent, one of them
    // to a responder told to ignore it, 9 answers end the read.
    int sent = 0;
    int silent = 0;
    int answers = 0;
};

// A macro because QSKIP and QFAIL return from the function they stand in. Inside a helper they
// leave only the helper, so its caller has to check for itself how it went. The address of error
// is added as the last argument, where each start() overload expects it.
#define START(run, ...)                                                                                      \
    do {                                                                                                     \
        QString error;                                                                                       \
        if (!(run).start(__VA_ARGS__, &error)) {                                                             \
            if (!error.isEmpty())                                                                            \
                QSKIP(qPrintable(error));                                                                    \
            QFAIL("the fake node did not start");                                                            \
        }                                                                                                    \
    } while (false)

// Parameters whose answers fill the catalogue's record of a model: asked once per model.
bool describesTheModel(int pid)
{
    // SUPPORTED_PARAMETERS, 0x0050, is left out because it belongs to the model only when asked of
    // the device itself. Sub-devices are asked for their own list, so the callers test that PID
    // together with the sub-device number.
    static const QList<int> pids{0x0031, 0x0051, 0x00E1, 0x0120, 0x0121, 0x0122,
                                 0x0200, 0x0344, 0x0642, 0x090A, 0x7FE7};
    return pids.contains(pid);
}

// The ids enter the JSON as plain numbers, not as hex text.
QJsonArray hexList(std::initializer_list<int> pids)
{
    QJsonArray list;
    for (int pid : pids)
        list.append(pid);
    return list;
}

// One node of a read: responders of the "full" profile over its first ports, of a model of their
// own, answering that late. reference: the group of the same read whose requests theirs must
// match, one that answers in time.
struct Group
{
    int responders;
    int ports;
    // Milliseconds the node waits before it answers. With a tick shorter than this, later requests
    // leave before the answer to an earlier one is in.
    int answerDelayMs;
    // What the responders do with SUPPORTED_PARAMETERS of the device itself: "" answer,
    // "refuse" or "ignore".
    QString supportedList;
    // Index into the groups of the same row. A group that names itself is compared with its own
    // requests and can't miss any; it serves as the measure for the others.
    int reference;
};

} // namespace

// Needed to carry a QList<Group> in a test data column. The macro specialises a Qt template and
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Group)

// Full reads against the scripted fake node: every answer that DEVICE_INFO fans out, and what it
// asks for in turn, lands in the device model and the catalogue.
class TestNetRdmFullRead : public QObject
{
    Q_OBJECT

private slots:
    // The read holds whatever the node's speed: answers in time, and answers that come after the
    // device's next request has left (the node slower than the pace).
    void dimmerWithSubDevices_data()
    {
        // With answers 35 ms late and a tick of 10 ms, about three ticks pass before an answer
        // arrives, so the controller has to match answers to requests that are no longer the
        // latest.
        QTest::addColumn<int>("answerDelayMs");
        QTest::addColumn<int>("tickMs");
        QTest::newRow("answers in time") << 0 << 10;
        QTest::newRow("answers later than the pace") << 35 << 10;
    }

    void dimmerWithSubDevices()
    {
        QFETCH(int, answerDelayMs);
        QFETCH(int, tickMs);
        // Keys are a PID, or a PID and the request data that selects one answer: "0x0344:02"
        // answers a request for curve 2. Values are the answer's data in hex, split by field. In
        // "0x0340" the fields 0000, 0100, 0200, ffff, 03, 10 and 01 become the level limits, the
        // curve count, the resolution and the split flag that are checked further down. Changing a
        // value here means changing its check too.
        QJsonObject params{
            {"0x0080", t("Dim4")},
            {"0x0082", t("Dimmer A")},
            {"0x0340", "0000"
                       "0100"
                       "0200"
                       "ffff"
                       "03"
                       "10"
                       "01"},
            {"0x0341", "0010"
                       "0020"
                       "01"},
            {"0x0342", "fff0"},
            {"0x0343", "0103"},
            {"0x0344:01", "01" + t("Linear")},
            {"0x0344:02", "02" + t("Square")},
            {"0x0344:03", "03" + t("S-curve")},
            {"0x0641", "0102"},
            {"0x0642:01", "01" + t("Locked")},
            {"0x0642:02", "02" + t("Part")},
            {"0x0141", "0001"
                       "000a"
                       "0014"
                       "ff"},
            {"0x0142", "0002"
                       "0005"
                       "0006"
                       "80"},
            {"0x1041", "010001000100"
                       "0010"
                       "0001"
                       "0002"
                       "0003"
                       "0004"
                       "0005"
                       "0006"
                       "0007"
                       "0008"
                       "0009"
                       "000a"
                       "000b"
                       "000c"},
            {"0x00e1:01", "01"
                          "0004" +
                              t("Four ch")},
            {"0x00e1:02", "02"
                          "0002" +
                              t("Two ch")},
            {"0x0120", "0000"
                       "00"
                       "0001"
                       "0001"
                       "00"
                       "0001"
                       "0002"
                       "00"
                       "0001"
                       "0003"
                       "01"
                       "0001"},
            {"0x0121:0000", "0000" + t("Dimmer 1")},
            {"0x0121:0001", "0001" + t("Dimmer 2")},
            {"0x0121:0002", "0002" + t("Dimmer 3")},
            {"0x0121:0003", "0003" + t("Fine 3")},
            {"0x0122", "0000"
                       "ff"
                       "0001"
                       "00"
                       "0002"
                       "80"
                       "0003"
                       "00"},
            {"0x0200:00", "00"
                          "00"
                          "01"
                          "00"
                          "ffce"
                          "0064"
                          "0000"
                          "0032"
                          "01" +
                              t("Temp")},
            {"0x0201:00", "00"
                          "0019"
                          "0010"
                          "0030"
                          "0000"},
            {"0x8001", "0102"},
            {"0x0051:8001", "8001"
                            "02"
                            "03"
                            "03"
                            "00"
                            "01"
                            "00"
                            "00000000"
                            "0000ffff"
                            "00000001" +
                                t("Fan speed")},
            {"0x0700", "00000001"
                       "0006"},
            {"0x0701:00000001", "00000001" + t("eth0")},
            {"0x0031:8005", t("Fan stalled")},
            {"0x0031:0006", t("Six")},
        };
        // Four sub-devices with a footprint of 1 and no sensors stand under a device with a
        // footprint of 4, so a mix-up of the two shows in the checks. The three status entries
        // give the three addMessage signals counted later, and the ids 0x8005 and 0x0006 have
        // their texts in params under 0x0031.
        const QJsonObject dimmer{
            {"uid", "123400000010"},
            {"model", 0x0100},
            {"software", 3},
            {"footprint", 4},
            {"personalities", 2},
            {"sub_devices", 4},
            {"sensors", 1},
            {"sub_info", QJsonObject{{"1", QJsonObject{{"footprint", 1}, {"sensors", 0}}},
                                     {"2", QJsonObject{{"footprint", 1}, {"sensors", 0}}},
                                     {"3", QJsonObject{{"footprint", 1}, {"sensors", 0}}},
                                     {"4", QJsonObject{{"footprint", 1}, {"sensors", 0}}}}},
            {"supported", hexList({0x0080, 0x0082, 0x00E0, 0x00E1, 0x0120, 0x0121, 0x0122, 0x0200,
                                   0x0201, 0x0340, 0x0341, 0x0342, 0x0343, 0x0344, 0x0641, 0x0642,
                                   0x0141, 0x0142, 0x1041, 0x8001, 0x0700, 0x0701, 0x0031})},
            {"status", QJsonArray{QJsonArray{0, 4, 0x0041, 0, 0}, QJsonArray{0, 2, 0x8005, 7, 0},
                                  QJsonArray{1, 3, 0x0006, 1, 2}}},
            {"params", params},
        };
        FullRead run;
        START(run, QJsonArray{dimmer}, answerDelayMs);
        RdmDevice* dev = run.add("123400000010");
        // The spy has to exist before the read starts, because the status messages arrive in the
        // course of the first pump.
        QSignalSpy messages(dev, &RdmDevice::addMessage);
        run.control.rdmGetDeviceInfo(dev);
        QVERIFY(run.pump(tickMs));
        // Filed by hand once the first read is over. The second pump fetches the answers, which
        // are checked below as the custom value 0102, hardware type 6 and the label eth0.
        run.control.rdmGetCustomPid(0x8001, {}, 0, dev);
        run.control.rdmGetListInterfaces(dev);
        run.control.rdmGetInterfaceLabel(1, dev);
        QVERIFY(run.pump(tickMs));

        const quint64 key = dev->modelKey();
        // The key joins three numbers: the manufacturer 0x1234 from the first two bytes of the
        // UID, the model 0x0100 in 16 bits and the software version 3 in 32 bits.
        QCOMPARE(key, 0x1234010000000003ULL);
        QCOMPARE(dev->label(), QStringLiteral("Dimmer A"));
        QCOMPARE(dev->modelDescr(), QStringLiteral("Dim4"));
        QCOMPARE(dev->subDeviceNumbers(), (QList<quint16>{1, 2, 3, 4}));
        QCOMPARE(dev->pendingSubDeviceCount(), quint16(0));
        QCOMPARE(dev->onlineState(), int(RdmDevice::Online));
        // Number 0 is the device itself, 1 to 4 are its sub-devices. The node is given one set of
        // parameter answers for all five, so only the footprint differs between them.
        for (quint16 n : {0, 1, 2, 3, 4}) {
            RdmSubDevice* sub = dev->subDevice(n);
            QVERIFY(sub);
            QCOMPARE(sub->modelKey(), key);
            QCOMPARE(sub->dmxFootprint(), quint16(n == 0 ? 4 : 1));
            RdmDimmerInfo* dimmer = sub->dimmerInfo();
            QVERIFY2(dimmer, qPrintable(QString::number(n)));
            QCOMPARE(dimmer->minLvlUpLim(), quint16(0x0100));
            QCOMPARE(dimmer->maxLvlLowLim(), quint16(0x0200));
            QCOMPARE(dimmer->levelResolution(), quint8(0x10));
            QCOMPARE(dimmer->minLvlSplitSup(), quint8(1));
            QCOMPARE(dimmer->minLevelIncreasing(), quint16(0x10));
            QCOMPARE(dimmer->minLevelDecreasing(), quint16(0x20));
            QCOMPARE(dimmer->onBelowMin(), quint8(1));
            QCOMPARE(dimmer->maxLevel(), quint16(0xFFF0));
            QCOMPARE(dimmer->curveId(), quint8(1));
            QCOMPARE(sub->lockState(), quint8(1));
            QVERIFY(sub->dmxFailModeInfo() && sub->dmxStartupModeInfo() && sub->presetInfo());
            // From the answer 0001 000a 0014 ff: the second field is the delay of 10, and the last
            // byte is the level of 255. The startup answer begins with scene 2, so swapping the
            // two modes would be noticed.
            QCOMPARE(sub->dmxFailModeInfo()->delay(), quint16(10));
            QCOMPARE(sub->dmxFailModeInfo()->level(), quint16(255));
            QCOMPARE(sub->dmxStartupModeInfo()->scene(), quint16(2));
            // The first two bytes of the 0x1041 answer are the flags 01 and 00, which explains one
            // true and one false. The first word after the flags is the highest scene, 0x10, and
            // the last word is the longest startup hold time, 0x0C.
            QVERIFY(sub->presetInfo()->levelFieldSupported());
            QVERIFY(!sub->presetInfo()->presetSequenceSupported());
            QCOMPARE(sub->presetInfo()->maxSceneNumber(), quint16(0x10));
            QCOMPARE(sub->presetInfo()->maxStartupHoldTime(), quint16(0x0C));
        }
        QCOMPARE(run.catalogue.dimmerCurveDescription(key, 1, 2), QStringLiteral("Square"));
        // The count of 3 agrees with the answer 0103 to 0x0343, current curve 1 of 3, and each of
        // the three descriptions has its own entry in params.
        QCOMPARE(run.catalogue.dimmerCurveDescriptionCount(key, 1), quint8(3));
        QCOMPARE(run.catalogue.lockStateDescription(key, 1), QStringLiteral("Locked"));
        QCOMPARE(run.catalogue.lockStateDescription(key, 2), QStringLiteral("Part"));
        QCOMPARE(run.catalogue.personalityDescription(key, 2), QStringLiteral("Two ch"));
        QCOMPARE(run.catalogue.personalityFootprint(key, 1), quint16(4));
        // Slot 3 is the last five-byte entry of the 0x0120 answer, 0003 01 0001, hence type 1. Its
        // text comes from a separate answer, the one for 0x0121:0003.
        RdmSlotInfo* slot = run.catalogue.slotInfo(key, 0, 1, 3);
        QVERIFY(slot);
        QCOMPARE(slot->slotType(), 1);
        QCOMPARE(slot->description(), QStringLiteral("Fine 3"));
        // The 0x0122 answer is a list of three-byte entries, slot number and value: 0000 ff and
        // 0002 80 give these two defaults.
        QCOMPARE(run.catalogue.slotInfo(key, 0, 1, 0)->defaultValue(), quint8(0xFF));
        QCOMPARE(run.catalogue.slotInfo(key, 0, 1, 2)->defaultValue(), quint8(0x80));
        QCOMPARE(dev->sensorCount(), quint8(1));
        RdmSensor* sensor = dev->sensor(0);
        QVERIFY(sensor->definition());
        QCOMPARE(sensor->definition()->description(), QStringLiteral("Temp"));
        // The field ffce has to be read as a signed 16-bit number: 65486 - 65536 = -50. An
        // unsigned reading would give a range that starts far above its end of 100.
        QCOMPARE(sensor->definition()->rangeMin(), qint16(-50));
        QCOMPARE(sensor->definition()->unit(), 1);
        QCOMPARE(sensor->value(), qint16(0x19));
        // The sensor's answer is 0019 0010 0030 after its number. The present value is 0x19, and
        // the highest one recorded is the third of these fields, 0x30.
        QCOMPARE(sensor->maxValue(), qint16(0x30));
        RdmParamDescription* custom = run.catalogue.paramDescription(key, 0x8001);
        QVERIFY(custom);
        QCOMPARE(custom->descr(), QStringLiteral("Fan speed"));
        QCOMPARE(custom->max(), 0xFFFF);
        QVERIFY(dev->customPidValue(0x8001));
        QCOMPARE(*dev->customPidValue(0x8001), QByteArray::fromHex("0102"));
        QVERIFY(dev->networkInterface(1));
        QCOMPARE(dev->networkInterface(1)->label(), QStringLiteral("eth0"));
        QCOMPARE(dev->networkInterface(1)->hardwareType(), quint16(6));
        QCOMPARE(messages.count(), 3);
        QCOMPARE(run.catalogue.statusMessageText(key, 0x8005), QStringLiteral("Fan stalled"));
        QCOMPARE(run.catalogue.statusMessageText(key, 0x0006), QStringLiteral("Six"));

        // SET acknowledgements commit, MINIMUM_LEVEL on two dimmers at once.
        QString newLabel = QStringLiteral("Hall");
        // Each SET changes the model only through its acknowledgement, so the new values are
        // checked after another pump. The two dimmer calls change different halves of the same
        // parameter on different sub-devices.
        run.control.rdmSetDmxStartAddr(5, dev);
        run.control.rdmSetDevLabel(newLabel, dev);
        run.control.rdmSetDimmerMinLevelInc(0x30, dev, 1);
        run.control.rdmSetDimmerMinLevelDec(0x40, dev, 2);
        QVERIFY(run.pump(tickMs));
        QCOMPARE(dev->dmxStartAddress(), quint16(5));
        QCOMPARE(dev->patchMark(), 1);
        QCOMPARE(dev->label(), newLabel);
        // MINIMUM_LEVEL carries both levels in one message, so a SET of one has to keep the other.
        // Sub-device 1 goes from 0x10 and 0x20 to 0x30 and 0x20, sub-device 2 to 0x10 and 0x40.
        QCOMPARE(dev->subDevice(1)->dimmerInfo()->minLevelIncreasing(), quint16(0x30));
        QCOMPARE(dev->subDevice(1)->dimmerInfo()->minLevelDecreasing(), quint16(0x20));
        QCOMPARE(dev->subDevice(2)->dimmerInfo()->minLevelIncreasing(), quint16(0x10));
        QCOMPARE(dev->subDevice(2)->dimmerInfo()->minLevelDecreasing(), quint16(0x40));

        // Every request the node saw was well formed; no port sent twice in one tick's gap.
        for (const QJsonObject& entry : run.stop()) {
            if (entry.value("kind").toString() == "rdm")
                QVERIFY2(entry.value("errors").toArray().isEmpty(),
                         QJsonDocument(entry).toJson().constData());
        }
    }

    // Six responders with two sub-devices each, read while the node answers later than the pace:
    // each answer comes after the device's next request has left. Every responder and sub-device
    // is asked what it is asked when the node answers in time (all six on one port at a fast
    // pace), and is read in full. At the pace of 200 ms the six share three ports, so that the
    // read takes half a minute rather than a minute and a half; at 50 ms they share one.
    void lateAnswersReadEveryResponder_data()
    {
        QTest::addColumn<int>("answerDelayMs");
        QTest::addColumn<int>("tickMs");
        QTest::addColumn<int>("ports");
        // In both rows the delay is longer than the pace, 250 against 200 and 80 against 50, so
        // the port has a turn for another request before an answer is in.
        QTest::newRow("250 ms late at 200 ms pace") << 250 << 200 << 3;
        QTest::newRow("80 ms late at 50 ms pace") << 80 << 50 << 1;
    }

    void lateAnswersReadEveryResponder()
    {
        QFETCH(int, answerDelayMs);
        QFETCH(int, tickMs);
        QFETCH(int, ports);
        // Checked here as well, although START would skip: a skip inside readSixResponders returns
        // only from that helper, and this test would go on with an empty list.
        if (QStandardPaths::findExecutable("python3").isEmpty())
            QSKIP("python3 is not installed");
        // Filled by whichever row runs first and kept for the next, since Qt Test runs all rows on
        // the same object. The helper assigns its result at its very end, so a failed read leaves
        // the list empty and the next row reads again.
        if (m_askedInTime.isEmpty()) {
            readSixResponders(0, 10, 1, m_askedInTime);
            if (QTest::currentTestFailed())
                return;
        }
        QStringList late;
        readSixResponders(answerDelayMs, tickMs, ports, late);
        if (QTest::currentTestFailed())
            return;
        // Only requests missing from the late read count. Additional ones are accepted, because
        // late answers may lead the controller to ask something that an answer in time would have
        // made needless.
        QStringList missing;
        for (const QString& request : qAsConst(m_askedInTime)) {
            if (!late.contains(request))
                missing << request;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 of %2 requests never asked: %3")
                                                   .arg(missing.size())
                                                   .arg(m_askedInTime.size())
                                                   .arg(missing.mid(0, 40).join(QStringLiteral(", ")))));
    }

    // A responder's filtered requests wait for its model's supported list however late the node
    // answers: alone on its port (nothing else takes the port's turns meanwhile) or sharing it,
    // every responder and sub-device is asked what the same responders answering in time are
    // asked. When the list is refused or never comes, the rest goes out as for a refusal in time.
    // The groups of a row are read at once, each behind a node of its own.
    void lateAnswersReadEveryModel_data()
    {
        // Each group is {responders, ports, delay, supported list, reference}. In the first row
        // groups 0 to 4 are measured against group 0, groups 5 to 8 against the refusal in time at
        // index 5, and groups 9 to 12, with six responders on three ports, against index 9.
        // Inserting a group shifts these indices, so the references have to be adjusted with it.
        QTest::addColumn<int>("tickMs");
        QTest::addColumn<QList<Group>>("groups");
        const QString refuse = QStringLiteral("refuse");
        const QString ignore = QStringLiteral("ignore");
        // At the pace of 200 ms the responders alone and the six sharing three ports are read at
        // once, so that the row takes the six's time, not both.
        QTest::newRow("alone or first of six, up to 1.5 s late at 200 ms pace")
            << 200 << QList<Group>{{1, 1, 0, {}, 0},       {1, 1, 250, {}, 0},     {1, 1, 450, {}, 0},
                                   {1, 1, 900, {}, 0},     {1, 1, 1500, {}, 0},    {1, 1, 0, refuse, 5},
                                   {1, 1, 450, refuse, 5}, {1, 1, 450, ignore, 5}, {1, 1, 1500, ignore, 5},
                                   {6, 3, 0, {}, 9},       {6, 3, 450, {}, 9},     {6, 3, 900, {}, 9},
                                   {6, 3, 1500, {}, 9}};
        QTest::newRow("alone, up to 1.5 s late at 50 ms pace")
            << 50 << QList<Group>{{1, 1, 0, {}, 0},       {1, 1, 80, {}, 0},     {1, 1, 250, {}, 0},
                                  {1, 1, 900, {}, 0},     {1, 1, 1500, {}, 0},   {1, 1, 0, refuse, 5},
                                  {1, 1, 900, refuse, 5}, {1, 1, 250, ignore, 5}};
    }

    void lateAnswersReadEveryModel()
    {
        QFETCH(int, tickMs);
        QFETCH(QList<Group>, groups);
        FullRead run;
        QJsonArray nodes;
        for (int g = 0; g < groups.size(); ++g) {
            const Group& group = groups.at(g);
            // The software version 10 + g gives each group a model key of its own. With a shared
            // key, descriptions fetched by one group would already be in the catalogue for the
            // others, and these would never ask for them. The UIDs differ in the fifth byte: group
            // 0 starts at 7ff700000100, group 9 at 7ff700000a00.
            QJsonObject generate{
                {"responders", group.responders},
                {"ports", group.ports},
                {"profile", "full"},
                {"software", 10 + g},
                {"first_uid", QStringLiteral("7ff70000%1").arg(g + 1, 2, 16, QLatin1Char('0')) + "00"}};
            // The script key is PID/sub-device, so only the list of the device itself is refused
            // or ignored. The sub-devices still answer theirs, which is why they are expected to
            // be read in full in these groups too.
            if (group.supportedList == "refuse")
                generate.insert("script", QJsonObject{{"0x0050/0", QJsonObject{{"nack", 0}}}});
            else if (group.supportedList == "ignore")
                generate.insert("script", QJsonObject{{"0x0050/0", QJsonObject{{"silence", true}}}});
            nodes.append(QJsonObject{{"generate", generate}, {"answer_delay_ms", group.answerDelayMs}});
        }
        // Written out because START calls start(), while several nodes need startNodes(). The
        // meaning is the same: a filled error skips the test, an empty one fails it.
        QString error;
        if (!run.startNodes(nodes, &error)) {
            if (!error.isEmpty())
                QSKIP(qPrintable(error));
            QFAIL("the fake node did not start");
        }
        QList<QList<RdmDevice*>> devices;
        // Rebuilds the UIDs, ports and universes that the node generates, and has to follow the
        // same rule. Responder 4 of group 9 is 7ff700000a04 on port 2 with universe 1, since 4 % 3
        // = 1.
        for (int g = 0; g < groups.size(); ++g) {
            devices.append(QList<RdmDevice*>());
            // The node deals the responders out over its ports: port n + 1 carries universe n.
            for (int i = 0; i < groups.at(g).responders; ++i)
                devices[g] << run.add(QStringLiteral("7ff70000%1%2")
                                          .arg(g + 1, 2, 16, QLatin1Char('0'))
                                          .arg(i, 2, 16, QLatin1Char('0')),
                                      quint8(i % groups.at(g).ports + 1), quint16(i % groups.at(g).ports), g);
        }
        for (const QList<RdmDevice*>& group : qAsConst(devices)) {
            for (RdmDevice* device : group)
                run.control.rdmGetDeviceInfo(device);
        }
        // Has to match the "silence" script exactly. If it named too few requests, pump() would
        // wait for answers until its bound; if it named too many, pump() could stop while answers
        // were still on their way.
        const auto ignored = [&](const RdmRequest& request) {
            for (int i = 0; i < groups.size(); ++i) {
                if (groups.at(i).supportedList == "ignore" && devices.at(i).contains(request.device()))
                    return request.pid() == 0x0050 && request.subDevice() == 0;
            }
            return false;
        };
        // One pump serves all groups, so its time is set by the slowest group and not by the sum
        // of them.
        QVERIFY(run.pump(tickMs, 240000, ignored));

        for (int g = 0; g < groups.size(); ++g) {
            // True when the device's own supported list was answered. Without it the device itself
            // is not asked for its filtered parameters, so only its sub-devices are checked for
            // dimmer values.
            const bool listed = groups.at(g).supportedList.isEmpty();
            for (RdmDevice* device : devices.at(g)) {
                const QString name = device->uid();
                QCOMPARE(device->subDeviceNumbers(), (QList<quint16>{1, 2}));
                for (quint16 n : {0, 1, 2}) {
                    if (n == 0 && !listed)
                        continue;
                    RdmSubDevice* sub = device->subDevice(n);
                    QVERIFY2(sub->dimmerInfo(), qPrintable(QStringLiteral("%1/%2").arg(name).arg(n)));
                    QCOMPARE(sub->dimmerInfo()->minLevelIncreasing(), quint16(0x0010));
                    QCOMPARE(sub->dimmerInfo()->maxLevel(), quint16(0xFFF0));
                    QCOMPARE(sub->dimmerInfo()->curveId(), quint8(1));
                }
                if (!listed) {
                    // The reverse check: without a list, nothing may have filled in the dimmer
                    // record of the device itself.
                    QVERIFY2(!device->dimmerInfo(), qPrintable(name));
                    continue;
                }
                QCOMPARE(device->label(), QStringLiteral("Generated"));
                QCOMPARE(device->endpointCount(), 1);
                QCOMPARE(device->sensorCount(), quint8(2));
                RdmSensor* sensor = device->sensor(0);
                QVERIFY2(sensor->definition(), qPrintable(name));
                QCOMPARE(sensor->definition()->description(), QStringLiteral("Temp"));
                QCOMPARE(sensor->value(), qint16(0x19));
            }
        }

        // Every distinct request each group's node saw, as "responder/sub-device command-class
        // PID data"; the descriptions of a group's model are asked of whichever responder the
        // catalogue first lacks them for, which depends on when the answers come: those requests
        // are named without the responder.
        QList<QSet<QString>> asked;
        for (int g = 0; g < groups.size(); ++g)
            asked.append(QSet<QString>());
        for (const QJsonObject& entry : run.stop()) {
            if (entry.value("kind").toString() != "rdm")
                continue;
            QVERIFY2(entry.value("errors").toArray().isEmpty(), QJsonDocument(entry).toJson().constData());
            const int g = int(QHostAddress(entry.value("node").toString()).toIPv4Address() -
                              FullRead::nodeAddress(0).toIPv4Address());
            QVERIFY(g >= 0 && g < groups.size());
            const int pid = entry.value("pid").toInt();
            const bool ofTheModel =
                describesTheModel(pid) || (pid == 0x0050 && entry.value("sub").toInt() == 0);
            // Only the last two digits of the UID are kept. They number the responder within its
            // group, so the same request reads alike in every group: GET 0x0341 to sub-device 1 of
            // responder 4 gives "04/1 20 0341 ", whichever node it went to.
            asked[g].insert(
                QStringLiteral("%1/%2 %3 %4 %5")
                    .arg(ofTheModel ? QStringLiteral("model") : entry.value("dest").toString().right(2))
                    .arg(entry.value("sub").toInt())
                    .arg(entry.value("cc").toInt(), 2, 16, QLatin1Char('0'))
                    .arg(pid, 4, 16, QLatin1Char('0'))
                    .arg(entry.value("data").toString()));
        }
        for (int g = 0; g < groups.size(); ++g) {
            const Group& group = groups.at(g);
            // What the reference group asked and this one did not. Being sets, they ignore repeats
            // and order, both of which depend on timing; more requests than the reference has are
            // accepted.
            QStringList missing = (asked.at(group.reference) - asked.at(g)).values();
            std::sort(missing.begin(), missing.end());
            qInfo("group %d (%d responders, %d ms late): %d distinct requests", g, group.responders,
                  group.answerDelayMs, int(asked.at(g).size()));
            QVERIFY2(
                missing.isEmpty(),
                qPrintable(QStringLiteral("group %1 (%2 responders, %3 ms late): %4 of %5 requests never "
                                          "asked: %6")
                               .arg(g)
                               .arg(group.responders)
                               .arg(group.answerDelayMs)
                               .arg(missing.size())
                               .arg(asked.at(group.reference).size())
                               .arg(missing.mid(0, 40).join(QStringLiteral(", ")))));
        }
    }

    void gatewayWithEndpoints()
    {
        // The 0x0900 answer starts with a change number and then lists endpoint 1 with type 01 and
        // endpoint 2 with type 00, which the checks expect as physical and not physical. Only
        // endpoint 1 has details here. Its 0x090b answer names the two responders behind it after
        // the change number 5.
        const QJsonObject params{
            {"0x0900", "00000001"
                       "0001"
                       "01"
                       "0002"
                       "00"},
            {"0x0902:0001", "0001"
                            "01"},
            {"0x0903:0001", "0001"
                            "0003"},
            {"0x0904:0001", "0001"
                            "02"},
            {"0x0905:0001", "0001" + t("Out A")},
            {"0x0906:0001", "0001"
                            "01"},
            {"0x0907:0001", "0001"
                            "0002"
                            "02"},
            {"0x0908:0001", "0001"
                            "01"},
            {"0x0909:0001", "0001"
                            "01"
                            "02"},
            {"0x090a:01", "01" + t("Fast")},
            {"0x090a:02", "02" + t("Slow")},
            {"0x090c:0001", "0001"
                            "00000005"},
            {"0x090b:0001", "0001"
                            "00000005"
                            "123400000031"
                            "123400000032"},
        };
        const QJsonArray endpointPids = hexList({0x0900, 0x0901, 0x0902, 0x0903, 0x0904, 0x0905, 0x0906,
                                                 0x0907, 0x0908, 0x0909, 0x090A, 0x090B, 0x090C});
        const QJsonObject gateway{{"uid", "123400000020"},
                                  {"model", 0x0200},
                                  {"software", 1},
                                  {"supported", endpointPids},
                                  {"params", params}};
        // These two exist at the node but are never added by the test. The program can learn of
        // them only from the gateway's list of devices on endpoint 1.
        const QJsonObject behind1{{"uid", "123400000031"}, {"model", 0x0300}, {"software", 2}};
        const QJsonObject behind2{{"uid", "123400000032"}, {"model", 0x0301}, {"software", 2}};
        FullRead run;
        START(run, (QJsonArray{gateway, behind1, behind2}));
        RdmDevice* dev = run.add("123400000020");
        run.control.rdmGetDeviceInfo(dev);
        QVERIFY(run.pump());
        QCOMPARE(dev->endpointCount(), 2);
        RdmEndpointInfo* one = dev->endpoint(1);
        QVERIFY(one->getPhysical());
        QVERIFY(!dev->endpoint(2)->getPhysical());
        QCOMPARE(one->getLabel(), QStringLiteral("Out A"));
        QCOMPARE(one->getUniverse(), quint16(3));
        QCOMPARE(one->getMode(), 2);
        QVERIFY(one->getIdentify());
        QVERIFY(one->getFilterEnabled());
        QCOMPARE(one->getDiscoveryState(), 2);
        QVERIFY(one->getBackgroundDisc());
        QCOMPARE(one->getActiveTiming(), quint8(1));
        // Timing 1 is the active one, yet the text of timing 2 is checked: the descriptions are
        // read for both timings that the answer 01 02 announces.
        QCOMPARE(run.catalogue.endpointTimingDescription(dev->modelKey(), 0, 2), QStringLiteral("Slow"));
        QCOMPARE(one->getDevices(), (QStringList{"12:34:00:00:00:31", "12:34:00:00:00:32"}));
        QCOMPARE(one->listChangeNumber(), quint32(5));
        // Found through the endpoint, both are registered behind the gateway's own node, port 2
        // and universe 3. Software version 2 and the online state show that their DEVICE_INFO was
        // asked for and answered as well.
        for (const char* uid : {"12:34:00:00:00:31", "12:34:00:00:00:32"}) {
            RdmDevice* behind = run.registry.device(QString::fromLatin1(uid));
            QVERIFY(behind);
            QCOMPARE(behind->nodeAddress(), QHostAddress("127.0.0.2"));
            QCOMPARE(behind->universe(), quint16(3));
            QCOMPARE(behind->portNo(), quint8(2));
            QCOMPARE(behind->softwareVersionId(), quint32(2));
            QCOMPARE(behind->onlineState(), int(RdmDevice::Online));
        }
        QCOMPARE(run.registry.device("12:34:00:00:00:32")->modelId(), quint16(0x0301));
        // The gateway and the two responders behind it, with no duplicate made in the course of
        // the read.
        QCOMPARE(run.registry.deviceList().size(), 3);
    }

    void splitterOnDraftPids()
    {
        // The endpoint parameters under their draft numbers in the 0x7fxx range, laid out
        // differently from the final ones: 0x7fe1 carries endpoint 1, universe 5 and a flag in one
        // answer, and 0x7fec has an age time of 0x10 between the change number and the UIDs.
        const QJsonObject params{
            {"0x7fd3", "00000002"
                       "0001"
                       "0002"},
            {"0x7fe1:0001", "0001"
                            "0005"
                            "01"},
            {"0x7fe4:0001", "0001" + t("Port 1")},
            {"0x7fd4:0001", "0001"
                            "ff00000000000000000000000000000000000000000000000000000000000080"},
            {"0x7feb:0001", "0001"
                            "00000001"},
            {"0x7fec:0001", "0001"
                            "00000001"
                            "00000010"
                            "7ff700000041"},
            {"0xdff7", "0003"},
        };
        // The supported list names draft numbers only. This is what the device has to be
        // recognised by, and usesFinalEndpointPids() is expected to be false.
        const QJsonObject splitter{{"uid", "7ff700000040"},
                                   {"model", 0x2B},
                                   {"software", 5},
                                   {"supported", hexList({0x7FD3, 0x7FE1, 0x7FE4, 0x7FD4, 0x7FEC, 0x7FEB})},
                                   {"params", params}};
        const QJsonObject behind{{"uid", "7ff700000041"}, {"model", 0x0010}, {"software", 1}};
        // A responder of another manufacturer that has an answer ready for 0xdff7, the value 4.
        // Should the program ask it and report the answer, the test would see a second signal.
        const QJsonObject other{{"uid", "123400000050"}, {"params", QJsonObject{{"0xdff7", "0004"}}}};
        FullRead run;
        START(run, (QJsonArray{splitter, behind, other}));
        RdmDevice* dev = run.add("7ff700000040");
        RdmDevice* foreign = run.add("123400000050");
        run.control.rdmGetDeviceInfo(dev);
        QVERIFY(run.pump());
        QVERIFY(!dev->usesFinalEndpointPids());
        QCOMPARE(dev->endpointCount(), 2);
        RdmEndpointInfo* one = dev->endpoint(1);
        QCOMPARE(one->getUniverse(), quint16(5));
        QVERIFY(one->getPhysical());
        QCOMPARE(one->getLabel(), QStringLiteral("Port 1"));
        // The filter is 32 bytes long with zeros between its first and last byte. Checking both
        // ends shows that the endpoint number in front was removed and nothing was cut off behind.
        QCOMPARE(one->getStartCodeFilterDescr().at(0), char(0xFF));
        QCOMPARE(one->getStartCodeFilterDescr().at(31), char(0x80));
        QCOMPARE(one->listAgeTime(), quint32(0x10));
        QCOMPARE(one->getDevices(), QStringList{"7f:f7:00:00:00:41"});
        QVERIFY(run.registry.device("7f:f7:00:00:00:41"));

        // Both devices are requested but one signal is expected, carrying the value 3 and the
        // device with the manufacturer id 0x7ff7.
        QSignalSpy pushed(&run.control, &RdmControl::rideRororPushedButtonAck);
        run.control.rdmGetRideRororPushedButton(dev);
        run.control.rdmGetRideRororPushedButton(foreign);
        QVERIFY(run.pump());
        QCOMPARE(pushed.count(), 1);
        QCOMPARE(pushed.at(0).at(0).value<quint16>(), quint16(3));
        QCOMPARE(pushed.at(0).at(1).value<RdmDevice*>(), dev);
    }

    // A responder of a model the full catalogue has no room for: it is read for its own values
    // (its label among them, by the supported parameters still kept), and SET works, but no
    // description of its model is kept or asked for, and the catalogue says so once in the RDM
    // log.
    void modelBeyondTheCatalogueCap()
    {
        const QJsonObject params{
            {"0x0082", t("Beyond")},
            {"0x00e1:01", "01"
                          "0004" +
                              t("Four ch")},
            {"0x0120", "0000"
                       "00"
                       "0001"},
            {"0x0121:0000", "0000" + t("Dimmer")},
            {"0x0200:00", "00"
                          "00"
                          "01"
                          "00"
                          "ffce"
                          "0064"
                          "0000"
                          "0032"
                          "01" +
                              t("Temp")},
            {"0x0343", "0103"},
            {"0x0641", "0102"},
            {"0x8001", "0102"},
        };
        // Everything a description could be asked for is there: personalities, slots, a sensor, a
        // custom parameter and a status id without a standard text. The absence of those requests
        // is therefore due to the full catalogue and not to a lack of occasion.
        const QJsonObject responder{
            {"uid", "123400000070"},
            {"model", 0x0500},
            {"software", 9},
            {"footprint", 4},
            {"personalities", 2},
            {"start", 17},
            {"sensors", 1},
            {"status", QJsonArray{QJsonArray{0, 2, 0x8005, 7, 0}}},
            {"supported", hexList({0x0082, 0x00E0, 0x00E1, 0x0120, 0x0121, 0x0200, 0x0201, 0x0343, 0x0344,
                                   0x0641, 0x0642, 0x8001})},
            {"params", params},
        };
        FullRead run;
        START(run, QJsonArray{responder});
        // Fills the catalogue to its limit before the device appears. The keys have model 0x0001
        // and software 0, 1, 2 and so on, so none of them equals the device's key
        // 0x1234050000000009.
        for (int i = 0; i < RdmContainer::MaxModels; ++i)
            run.catalogue.addModel(0x1234000100000000ULL + quint64(i), QStringLiteral("Kept"));
        QSignalSpy log(&run.control, &RdmControl::sendRdmErrorMsg);
        // Announced before the read that causes it. Qt Test fails the test if the message never
        // comes, so this also checks that the warning is written.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^RDM catalogue holds 1024 models: manufacturer "
                                                "0x1234, model 0x0500, software 0x00000009 "));
        RdmDevice* dev = run.add("123400000070");
        run.control.rdmGetDeviceInfo(dev);
        QVERIFY(run.pump());
        QCOMPARE(dev->modelKey(), 0x1234050000000009ULL);
        QCOMPARE(dev->dmxFootprint(), quint16(4));
        QCOMPARE(dev->dmxStartAddress(), quint16(17));
        QCOMPARE(dev->dmxPersTot(), quint8(2));
        QCOMPARE(dev->sensorCount(), quint8(1));
        QCOMPARE(dev->onlineState(), int(RdmDevice::Online));
        // The start address was 17 from DEVICE_INFO; the change to 30 shows that SET does not
        // depend on a catalogue record.
        run.control.rdmSetDmxStartAddr(30, dev);
        QVERIFY(run.pump());
        QCOMPARE(dev->dmxStartAddress(), quint16(30));

        QCOMPARE(run.catalogue.modelCount(), RdmContainer::MaxModels);
        // The supported parameters are kept although the model isn't counted, and through them the
        // label could be read.
        QVERIFY(run.catalogue.isParamSupported(dev->modelKey(), 0x0082));
        QCOMPARE(dev->label(), QStringLiteral("Beyond"));
        QCOMPARE(run.catalogue.personalityName(dev->modelKey(), 0, 1), QString());
        QCOMPARE(run.catalogue.sensorDefinition(dev->modelKey(), 0, 0), nullptr);
        QStringList limits;
        // Each entry of the spy is the argument list of one signal, with the text first. Other
        // messages in the log are allowed; only the one about the limit must appear exactly once.
        for (const QList<QVariant>& entry : qAsConst(log)) {
            if (entry.at(0).toString().startsWith(QLatin1String("RDM catalogue holds")))
                limits << entry.at(0).toString();
        }
        QCOMPARE(limits.size(), 1);

        // What fills the catalogue is never asked for beyond the supported parameters:
        // descriptions of parameters, personalities, slots, sensors, curves, lock states and
        // status ids.
        const QList<int> catalogueRequests{0x0051, 0x00E1, 0x0120, 0x0121, 0x0122,
                                           0x0200, 0x0344, 0x0642, 0x0031};
        QList<int> asked;
        for (const QJsonObject& entry : run.stop()) {
            if (entry.value("kind").toString() == "rdm")
                asked << entry.value("pid").toInt();
        }
        // These come first to prove that the log was read and that the device was really asked. An
        // empty log would pass the loop below without showing anything.
        QVERIFY(asked.contains(0x0060));
        QVERIFY(asked.contains(0x00F0));
        QVERIFY(asked.contains(0x0050));
        QVERIFY(asked.contains(0x0082));
        for (int pid : catalogueRequests)
            QVERIFY2(!asked.contains(pid), qPrintable(QString::number(pid, 16)));
    }

    // The port is held back for the estimated time, then GET QUEUED_MESSAGE fetches the answer;
    // a URL split by ACK_OVERFLOW arrives whole.
    void ackTimerAndOverflow()
    {
        // The estimate of 5 is in tenths of a second, so the answer is ready after 500 ms. The
        // text of 0x00d1 is cut in the middle of a word, between "prod" and "ucts", so a lost or
        // swapped part can't go unnoticed.
        const QJsonObject script{
            {"0x0081", QJsonObject{{"timer", 5}, {"ack", t("Maker")}}},
            {"0x00d1",
             QJsonObject{{"overflow", QJsonArray{t("https://example.org/prod"), t("ucts/a.html")}}}},
        };
        const QJsonObject responder{{"uid", "123400000060"}, {"script", script}};
        FullRead run;
        START(run, QJsonArray{responder});
        RdmDevice* dev = run.add("123400000060");
        // Marked as supported by hand, because this test sends no DEVICE_INFO and the device's
        // supported list is never read.
        for (quint32 pid : {0x0081, 0x0400, 0x00D1})
            run.catalogue.addSupportedParam(dev->modelKey(), pid);
        run.control.rdmGetManLabel(dev);
        // Filed behind the request that gets the timer, on the same port. Its place in the log
        // shows that it had to wait for the hold-off and for the queued message.
        run.control.rdmGetDevHours(dev);
        // The timer reply counts as the answer to the first request, and the GET QUEUED_MESSAGE
        // that follows from it is what keeps the pump going until the label is in.
        QVERIFY(run.pump(100));
        run.control.rdmGetProductUrl(dev);
        QVERIFY(run.pump());
        QCOMPARE(dev->manufacturer(), QStringLiteral("Maker"));
        QCOMPARE(dev->prodUrl(), QStringLiteral("https://example.org/products/a.html"));

        QList<QJsonObject> requests;
        for (const QJsonObject& entry : run.stop()) {
            if (entry.value("kind").toString() == "rdm")
                requests.append(entry);
        }
        QVERIFY(requests.size() >= 3);
        QCOMPARE(requests.at(0).value("pid").toInt(), 0x0081);
        QCOMPARE(requests.at(1).value("pid").toInt(), 0x0020);
        // The node's times are in seconds. The hold-off is 0.5 s, and 10 ms are allowed for
        // rounding and for the way to the node.
        QVERIFY2(requests.at(1).value("t").toDouble() - requests.at(0).value("t").toDouble() >= 0.49,
                 qPrintable(QString::number(requests.at(1).value("t").toDouble() -
                                            requests.at(0).value("t").toDouble())));
        QCOMPARE(requests.at(2).value("pid").toInt(), 0x0400);
        int urlRequests = 0;
        for (const QJsonObject& entry : requests)
            urlRequests += entry.value("pid").toInt() == 0x00D1 ? 1 : 0;
        // One request for each part: the first gets the overflow, the second the rest. A third
        // would mean that the end of the text was not recognised.
        QCOMPARE(urlRequests, 2);
    }

private:
    // Reads six generated responders (two sub-devices, sensors, slots, dimmer parameters and an
    // endpoint each) over the node's first ports from DEVICE_INFO on; asked gets every distinct request the
    // node saw, as "UID/sub-device command-class PID data", sorted. The descriptions of the responders' one
    // model are asked of whichever responder the catalogue first lacks them for, which depends on
    // when the answers come: those requests are named without the UID.
    void readSixResponders(int answerDelayMs, int tickMs, int ports, QStringList& asked)
    {
        // A fresh fixture for each read, so the catalogue starts empty and the descriptions have
        // to be asked for again. A catalogue kept from an earlier read would shorten the list.
        FullRead run;
        const QJsonObject generate{
            {"responders", 6}, {"ports", ports}, {"profile", "full"}, {"first_uid", "7ff700000100"}};
        START(run, QJsonObject{{"generate", generate}, {"answer_delay_ms", answerDelayMs}});
        QList<RdmDevice*> devices;
        // The node deals the responders out over its ports: port n + 1 carries universe n.
        for (int i = 0; i < 6; ++i)
            devices << run.add(QStringLiteral("7ff7000001%1").arg(i, 2, 10, QLatin1Char('0')),
                               quint8(i % ports + 1), quint16(i % ports));
        // All six are filed before the first tick, so that they compete for the turns of their
        // ports from the start.
        for (RdmDevice* device : qAsConst(devices))
            run.control.rdmGetDeviceInfo(device);
        QVERIFY(run.pump(tickMs));
        for (RdmDevice* device : qAsConst(devices)) {
            QCOMPARE(device->subDeviceNumbers(), (QList<quint16>{1, 2}));
            QCOMPARE(device->label(), QStringLiteral("Generated"));
            QCOMPARE(device->endpointCount(), 1);
            for (quint16 n : {0, 1, 2}) {
                RdmSubDevice* sub = device->subDevice(n);
                QVERIFY2(sub->dimmerInfo(), qPrintable(QStringLiteral("%1/%2").arg(device->uid()).arg(n)));
                QCOMPARE(sub->dimmerInfo()->maxLevel(), quint16(0xFFF0));
                QCOMPARE(sub->dimmerInfo()->curveId(), quint8(1));
            }
        }
        // A set, because a request may be repeated and the order of arrival depends on the delay.
        // Only whether something was asked is compared.
        QSet<QString> seen;
        for (const QJsonObject& entry : run.stop()) {
            if (entry.value("kind").toString() != "rdm")
                continue;
            QVERIFY2(entry.value("errors").toArray().isEmpty(), QJsonDocument(entry).toJson().constData());
            const int pid = entry.value("pid").toInt();
            const bool ofTheModel =
                describesTheModel(pid) || (pid == 0x0050 && entry.value("sub").toInt() == 0);
            // There is one group here, so the whole UID names the responder: GET 0x0341 to
            // sub-device 1 of the third one reads "7ff700000102/1 20 0341 ".
            seen.insert(QStringLiteral("%1/%2 %3 %4 %5")
                            .arg(ofTheModel ? QStringLiteral("model") : entry.value("dest").toString())
                            .arg(entry.value("sub").toInt())
                            .arg(entry.value("cc").toInt(), 2, 16, QLatin1Char('0'))
                            .arg(entry.value("pid").toInt(), 4, 16, QLatin1Char('0'))
                            .arg(entry.value("data").toString()));
        }
        // Assigned only after all checks have passed. The caller depends on this, since it takes
        // an empty list as not read yet.
        asked = seen.values();
        std::sort(asked.begin(), asked.end());
        qInfo("%d distinct requests, %d sent, answers %d ms late at %d ms pace", int(asked.size()), run.sent,
              answerDelayMs, tickMs);
    }

    // What the six are asked when the node answers in time, read once for every row.
    QStringList m_askedInTime;
};

QTEST_GUILESS_MAIN(TestNetRdmFullRead)
#include "tst_net_rdmfullread.moc"
