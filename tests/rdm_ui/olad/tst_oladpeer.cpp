// The RDM windows against OLA's olad, a real Art-Net node of another maker with its dummy
// responders: discovery, every value the device list and the control panel show compared with what
// olad itself answers (ola_rdm_get), Sets read back, and an entry kept while the keep-alive's
// QUEUED_MESSAGE is refused. run-with-olad.sh starts olad and runs this test beside it.
#include "ArtRdm.h"
#include "RdmCtrlWidget.h"
#include "RdmCtrlWidgetDmxModeInfo.h"
#include "RdmCtrlWidgetSelect.h"
#include "RdmCtrlWidgetSpinBox.h"
#include "RdmCtrlWidgetText.h"
#include "RdmDevice.h"
#include "RdmDeviceControlWidget.h"
#include "RdmDeviceTreeModel.h"
#include "RdmDmxModeInfo.h"
#include "RdmNetRig.h"
#include "RdmSensor.h"
#include "RdmSensorDefinition.h"
#include "RdmSensorWidget.h"
#include "RdmSubDevice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QHash>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const quint16 PidQueuedMessage = 0x0020;
const quint16 PidDeviceModelDescription = 0x0080;
const quint16 PidManufacturerLabel = 0x0081;
const quint16 PidDeviceLabel = 0x0082;
const quint16 PidSoftwareVersionLabel = 0x00C0;
const quint16 PidDmxPersonality = 0x00E0;
const quint16 PidDmxStartAddress = 0x00F0;
const quint16 PidDmxFailMode = 0x0141;
const quint16 PidDmxStartupMode = 0x0142;
const quint16 PidDeviceHours = 0x0400;
const quint16 PidLampHours = 0x0401;
const quint16 PidLampStrikes = 0x0402;
const quint16 PidDevicePowerCycles = 0x0405;

// What one OLA client printed: its lines, and the "Key: value" pairs among them.
struct OlaAnswer
{
    bool ok = false;
    QString text;
    QStringList lines;
    QMap<QString, QString> fields;

    QString field(const QString& key) const { return fields.value(key); }
    // The number of a field; "Undefined" stands for the end of the signed 16-bit range.
    int number(const QString& key, int undefined = 0) const
    {
        const QString value = field(key);
        if (value == QStringLiteral("Undefined"))
            return undefined;
        return value.section(QLatin1Char(' '), 0, 0).toInt();
    }
};

// Runs an OLA client beside olad (through the command run-with-olad.sh hands over).
OlaAnswer ola(const QStringList& arguments)
{
    OlaAnswer answer;
    QProcess process;
    process.start(qEnvironmentVariable("ORVINET_OLAD_CLIENT"), arguments);
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished();
        answer.text = QStringLiteral("no answer from ") + arguments.join(QLatin1Char(' '));
        return answer;
    }
    answer.text = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    answer.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!answer.ok)
        answer.text += QString::fromUtf8(process.readAllStandardError());
    for (const QString& line : answer.text.split(QLatin1Char('\n'))) {
        answer.lines.append(line.trimmed());
        const int colon = line.indexOf(QStringLiteral(": "));
        if (colon > 0 && !answer.fields.contains(line.left(colon).trimmed()))
            answer.fields.insert(line.left(colon).trimmed(), line.mid(colon + 2).trimmed());
    }
    return answer;
}

// "7a70:ffffff03" for a device of the program.
QString olaUid(const RdmDevice* device)
{
    const quint8* b = device->uidBytes();
    return QString::asprintf("%02x%02x:%02x%02x%02x%02x", b[0], b[1], b[2], b[3], b[4], b[5]);
}

// ola_rdm_get of one parameter of a device or sub-device.
OlaAnswer rdmGet(const QString& uid, quint16 subDevice, const QString& pid, const QStringList& arguments = {})
{
    QStringList all{QStringLiteral("ola_rdm_get"), QStringLiteral("-u"), QStringLiteral("1"),
                    QStringLiteral("--uid"), uid};
    if (subDevice != 0)
        all << QStringLiteral("-d") << QString::number(subDevice);
    return ola(all << pid << arguments);
}

// The PIDs a device or sub-device lists in SUPPORTED_PARAMETERS (and the two every one has).
QSet<quint16> supportedPids(const QString& uid, quint16 subDevice)
{
    QSet<quint16> pids{0x0060, PidDmxStartAddress};
    for (const QString& line : rdmGet(uid, subDevice, QStringLiteral("supported_parameters")).lines) {
        if (line.startsWith(QStringLiteral("0x")))
            pids.insert(quint16(line.section(QLatin1Char(' '), 0, 0).toUInt(nullptr, 16)));
    }
    return pids;
}

// The panel's widgets of one parameter on every tab.
QList<RdmCtrlWidget*> widgetsOf(RdmDeviceControlWidget* panel, quint16 pid)
{
    QList<RdmCtrlWidget*> found;
    for (int tab = 0; tab < RdmDeviceControlWidget::TabCount; ++tab) {
        QWidget* page = panel->page(tab);
        if (!page)
            continue;
        for (RdmCtrlWidget* widget : page->findChildren<RdmCtrlWidget*>()) {
            if (widget->pid() == pid)
                found.append(widget);
        }
    }
    return found;
}

template <typename W> W* widgetOf(RdmDeviceControlWidget* panel, quint16 pid)
{
    for (RdmCtrlWidget* widget : widgetsOf(panel, pid)) {
        if (auto* typed = qobject_cast<W*>(widget))
            return typed;
    }
    return nullptr;
}

// One RDM request the program sent: to whom, and what.
struct SentRequest
{
    QByteArray uid;
    quint16 subDevice;
    quint8 commandClass;
    quint16 pid;
};

// The engine, registry and controller against olad, the device list and a control panel window.
struct Peer
{
    RdmNetRig rig;
    std::unique_ptr<RdmDeviceTreeModel> list;
    QString error;
    // Every request sent, in order, and those olad has not answered yet, by UID and transaction
    // number. olad answers every request to a responder of its table.
    QList<SentRequest> sent;
    QHash<QByteArray, int> unanswered;

    static QByteArray key(const quint8* uid, quint8 transaction)
    {
        return QByteArray(reinterpret_cast<const char*>(uid), 6) + char(transaction);
    }

    // The program is idle: nothing waits in its queues, and every request sent was answered (the
    // answers are decoded before this hears them, so what they file is waiting already).
    bool quiet() const { return rig.registry.pendingRequestCount() == 0 && unanswered.isEmpty(); }

    // How many requests of a command class and PID went to a device's sub-device since the
    // sent request of index from.
    int sentSince(int from, const RdmDevice* device, quint8 commandClass, quint16 pid,
                  quint16 subDevice) const
    {
        const QByteArray uid(reinterpret_cast<const char*>(device->uidBytes()), 6);
        int count = 0;
        for (int i = from; i < sent.size(); ++i) {
            const SentRequest& r = sent.at(i);
            if (r.uid == uid && r.commandClass == commandClass && r.pid == pid && r.subDevice == subDevice)
                ++count;
        }
        return count;
    }

    bool start()
    {
        const QString node = qEnvironmentVariable("ORVINET_OLAD_NODE");
        if (!rig.start()) {
            error = QStringLiteral("the Art-Net port is taken");
            return false;
        }
        // [2..7] destination, [8..13] source, [14] transaction number, [17..18] sub-device,
        // [19] command class, [20..21] PID of the RDM message.
        QObject::connect(
            rig.control.get(), &RdmControl::sendArtRdm, [this](const ArtRdm& packet, const QHostAddress&) {
                const quint8* m = packet.RdmPacket;
                sent.append({QByteArray(reinterpret_cast<const char*>(m + 2), 6),
                             quint16((m[17] << 8) | m[18]), m[19], quint16((m[20] << 8) | m[21])});
                ++unanswered[key(m + 2, m[14])];
            });
        QObject::connect(&rig.engine, &ArtNetEngine::receivedArtRdm,
                         [this](const ArtRdm& packet, const QHostAddress&, ushort) {
                             const quint8* m = packet.RdmPacket;
                             if (m[19] != 0x21 && m[19] != 0x31)
                                 return;
                             const auto found = unanswered.find(key(m + 8, m[14]));
                             if (found != unanswered.end() && --found.value() == 0)
                                 unanswered.erase(found);
                         });
        // olad answers polls and TOD requests to the directed broadcast of its network.
        const QHostAddress address(node);
        rig.engine.setBroadcastAddress(QHostAddress(address.toIPv4Address() | 0xFFu).toString());
        if (!rig.discover({node})) {
            error = QStringLiteral("olad's node did not answer the poll");
            return false;
        }
        list = std::make_unique<RdmDeviceTreeModel>(rig.control.get());
        rig.control->requestDefaultInfoAll();
        return true;
    }

    RdmDevice* device(const QString& uid) const
    {
        for (RdmDevice* d : rig.registry.deviceList()) {
            if (olaUid(d) == uid)
                return d;
        }
        return nullptr;
    }
};

Peer* peer = nullptr;

// A control panel of one device in a window of its own, active, as the operator has it.
struct PanelWindow
{
    explicit PanelWindow(RdmDevice* device) : devices{device}
    {
        auto* layout = new QVBoxLayout(&host);
        panel = new RdmDeviceControlWidget(&devices, peer->rig.control.get(), &host);
        layout->addWidget(panel);
        host.resize(900, 560);
        host.show();
        QApplication::setActiveWindow(&host);
    }

    // Shows a sub-device (0: the device itself).
    bool showSubDevice(quint16 number)
    {
        QComboBox* box = panel->subDeviceBox();
        const int index = box->findData(uint(number));
        if (index < 0)
            return false;
        box->setCurrentIndex(index);
        return QTest::qWaitFor([&] { return panel->currentSubDeviceNumber() == number; }, 2000);
    }

    QList<RdmDevice*> devices;
    QDialog host;
    RdmDeviceControlWidget* panel = nullptr;
};

// The text shown for a personality: its description's name and slots, as olad describes it.
QString personalityText(const QString& uid, quint16 subDevice, int personality)
{
    const OlaAnswer description =
        rdmGet(uid, subDevice, QStringLiteral("dmx_personality_description"), {QString::number(personality)});
    return description.field(QStringLiteral("Name")) + QStringLiteral(" (") +
           description.field(QStringLiteral("Slots Required")) + QLatin1Char(')');
}

// Asks the device for the widget's value (the operator's Get) and waits until olad's answer to
// it is decoded and nothing more is under way.
bool getAndWait(RdmCtrlWidget* widget)
{
    const int from = peer->sent.size();
    const RdmDevice* device = widget->devices().value(0);
    if (!device)
        return false;
    QTest::mouseClick(widget->getButton(), Qt::LeftButton);
    return QTest::qWaitFor(
        [&] {
            return peer->sentSince(from, device, 0x20, widget->pid(), widget->subDevice()) > 0 &&
                   peer->quiet();
        },
        10000);
}

} // namespace

// A comparison that names the device, sub-device and value it is about.
#define COMPARE_AT(what, actual, expected)                                                                   \
    QVERIFY2((actual) == (expected), qPrintable(QStringLiteral("%1%2: shows \"%3\", olad answers \"%4\"")    \
                                                    .arg(where, what)                                        \
                                                    .arg(actual)                                             \
                                                    .arg(expected)))

class TestOladPeer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("ORVINET_OLAD_CLIENT"),
                 "no olad beside the test: run it through tests/rdm_ui/olad/run-with-olad.sh");
        QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
        QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_oladpeer"));
        registerArtNetMetaTypes();
        QSettings().setValue(QStringLiteral("RdmTimingPref/outletTrafficTime"), 20);
        QSettings().setValue(QStringLiteral("RdmTimingPref/keepAlive"), false);
        peer = new Peer;
        QVERIFY2(peer->start(), qPrintable(peer->error));
    }

    void cleanupTestCase()
    {
        delete peer;
        peer = nullptr;
    }

    // The program registers every UID olad's node lists, and reads each device whole.
    void discoveryFindsEveryUid()
    {
        const OlaAnswer discovered =
            ola({QStringLiteral("ola_rdm_discover"), QStringLiteral("-u"), QStringLiteral("1")});
        QVERIFY2(discovered.ok, qPrintable(discovered.text));
        QStringList expected = discovered.lines;
        expected.removeAll(QString());
        expected.sort();
        QCOMPARE(expected.size(), 6);
        QTRY_COMPARE_WITH_TIMEOUT(peer->rig.registry.deviceList().size(), expected.size(), 10000);
        QStringList found;
        for (const RdmDevice* device : peer->rig.registry.deviceList())
            found.append(olaUid(device));
        found.sort();
        QCOMPARE(found, expected);
        // The full read of every device is over: nothing waits, nothing is unanswered.
        QTRY_VERIFY_WITH_TIMEOUT(peer->quiet(), 60000);
    }

    void deviceListShowsWhatOladAnswers()
    {
        RdmDeviceTreeModel* list = peer->list.get();
        // The list shows what the read found at its next refresh.
        QTRY_COMPARE(list->rowCount(), 6);
        const auto cell = [list](int row, int column) { return list->index(row, column).data().toString(); };
        for (int row = 0; row < list->rowCount(); ++row) {
            RdmDevice* device = nullptr;
            for (RdmDevice* d : peer->rig.registry.deviceList()) {
                if (d->uid() == cell(row, RdmDeviceTreeModel::UidColumn))
                    device = d;
            }
            QVERIFY(device);
            const QString uid = olaUid(device);
            const OlaAnswer info = rdmGet(uid, 0, QStringLiteral("device_info"));
            QVERIFY2(info.ok, qPrintable(info.text));
            const QString label = rdmGet(uid, 0, QStringLiteral("device_label")).text;
            QTRY_COMPARE(cell(row, RdmDeviceTreeModel::LabelColumn), label);
            const QString model = rdmGet(uid, 0, QStringLiteral("device_model_description")).text;
            QTRY_COMPARE(cell(row, RdmDeviceTreeModel::ModelColumn), model);
            const QString manufacturer = rdmGet(uid, 0, QStringLiteral("manufacturer_label")).text;
            QTRY_COMPARE(cell(row, RdmDeviceTreeModel::ManufacturerColumn), manufacturer);
            const int address = info.number(QStringLiteral("DMX Start Address"));
            QTRY_COMPARE(cell(row, RdmDeviceTreeModel::DmxColumn),
                         address == 0xFFFF ? QStringLiteral("NA") : QString::number(address));
            QTRY_COMPARE(cell(row, RdmDeviceTreeModel::SourceColumn),
                         qEnvironmentVariable("ORVINET_OLAD_NODE"));
        }
    }

    void controlPanelShowsWhatOladAnswers_data()
    {
        QTest::addColumn<QString>("uid");
        for (int n = 0; n < 6; ++n) {
            const QString uid = QStringLiteral("7a70:ffffff0%1").arg(n);
            QTest::newRow(qPrintable(uid)) << uid;
        }
    }

    // Every tab of the panel, for the device and each of its sub-devices.
    void controlPanelShowsWhatOladAnswers()
    {
        QFETCH(QString, uid);
        RdmDevice* device = peer->device(uid);
        QVERIFY(device);
        const OlaAnswer rootInfo = rdmGet(uid, 0, QStringLiteral("device_info"));
        QVERIFY2(rootInfo.ok, qPrintable(rootInfo.text));
        const int subDevices = rootInfo.number(QStringLiteral("Sub Device Count"));
        QCOMPARE(int(device->subDeviceCount()), subDevices);

        PanelWindow window(device);
        QVERIFY(QTest::qWaitForWindowExposed(&window.host));
        int checked = 0;
        for (quint16 sub = 0; sub <= subDevices; ++sub) {
            QVERIFY2(window.showSubDevice(sub), qPrintable(QStringLiteral("sub-device %1").arg(sub)));
            RdmDeviceControlWidget* panel = window.panel;
            const QSet<quint16> pids = supportedPids(uid, sub);
            const QString where = QStringLiteral("%1 sub-device %2: ").arg(uid).arg(sub);
            const OlaAnswer info = rdmGet(uid, sub, QStringLiteral("device_info"));
            QVERIFY2(info.ok, qPrintable(where + info.text));

            // The texts of the Info tab.
            for (const auto& text :
                 {qMakePair(PidDeviceModelDescription, QStringLiteral("device_model_description")),
                  qMakePair(PidManufacturerLabel, QStringLiteral("manufacturer_label")),
                  qMakePair(PidDeviceLabel, QStringLiteral("device_label")),
                  qMakePair(PidSoftwareVersionLabel, QStringLiteral("software_version_label"))}) {
                if (!pids.contains(text.first))
                    continue;
                auto* widget = widgetOf<RdmCtrlWidgetText>(panel, text.first);
                QVERIFY2(widget, qPrintable(where + text.second));
                // The whole read of a device asks for its own texts; a sub-device's show once the
                // operator asks (Get).
                if (sub != 0 && widget->lineEdit()->text().isEmpty())
                    QVERIFY(getAndWait(widget));
                COMPARE_AT(text.second, widget->lineEdit()->text(), rdmGet(uid, sub, text.second).text);
                ++checked;
            }

            // The DMX tab: start address and personality with its description.
            {
                auto* address = widgetOf<RdmCtrlWidgetSpinBox>(panel, PidDmxStartAddress);
                QVERIFY2(address, qPrintable(where + QStringLiteral("start address")));
                const int expected = info.number(QStringLiteral("DMX Start Address"));
                QCOMPARE(address->spinBox()->text(),
                         expected == 0xFFFF ? QStringLiteral("NA: 65535") : QString::number(expected));
                ++checked;
            }
            if (pids.contains(PidDmxPersonality)) {
                auto* personality = widgetOf<RdmCtrlWidgetSelect>(panel, PidDmxPersonality);
                QVERIFY2(personality, qPrintable(where + QStringLiteral("personality")));
                const OlaAnswer current = rdmGet(uid, sub, QStringLiteral("dmx_personality"));
                const int count = current.number(QStringLiteral("Personality Count"));
                QComboBox* box = personality->selectBox();
                QCOMPARE(box->count(), count);
                for (int n = 1; n <= count; ++n)
                    QCOMPARE(box->itemText(n - 1), personalityText(uid, sub, n));
                QCOMPARE(box->currentData().toInt(), current.number(QStringLiteral("Current Personality")));
                ++checked;
            }

            // Fail and start-up modes, field by field.
            for (const auto& mode : {qMakePair(PidDmxFailMode, QStringLiteral("dmx_fail_mode")),
                                     qMakePair(PidDmxStartupMode, QStringLiteral("dmx_startup_mode"))}) {
                if (!pids.contains(mode.first))
                    continue;
                auto* widget = widgetOf<RdmCtrlWidgetDmxModeInfo>(panel, mode.first);
                QVERIFY2(widget, qPrintable(where + mode.second));
                const OlaAnswer answer = rdmGet(uid, sub, mode.second);
                QVERIFY2(answer.ok, qPrintable(answer.text));
                const QStringList delayKeys{QStringLiteral("Loss Of Signal Delay"),
                                            QStringLiteral("Startup Delay")};
                const int delay =
                    answer.number(answer.fields.contains(delayKeys[0]) ? delayKeys[0] : delayKeys[1]);
                const int expected[] = {answer.number(QStringLiteral("Scene Number")), delay,
                                        answer.number(QStringLiteral("Hold Time")),
                                        answer.number(QStringLiteral("Level"))};
                for (int field = RdmCtrlWidgetDmxModeInfo::SceneField;
                     field <= RdmCtrlWidgetDmxModeInfo::LevelField; ++field) {
                    QVERIFY2(widget->fieldHasValue(field),
                             qPrintable(where + mode.second + QStringLiteral(" field %1 empty").arg(field)));
                    COMPARE_AT(mode.second + QStringLiteral(" field %1").arg(field),
                               widget->spinBox(field)->value(), expected[field - 1]);
                }
                ++checked;
            }

            // The counters of the Power/Lamp tab.
            for (const auto& counter :
                 {qMakePair(PidDeviceHours, QStringLiteral("device_hours")),
                  qMakePair(PidLampHours, QStringLiteral("lamp_hours")),
                  qMakePair(PidLampStrikes, QStringLiteral("lamp_strikes")),
                  qMakePair(PidDevicePowerCycles, QStringLiteral("device_power_cycles"))}) {
                if (!pids.contains(counter.first))
                    continue;
                auto* widget = widgetOf<RdmCtrlWidgetSpinBox>(panel, counter.first);
                QVERIFY2(widget, qPrintable(where + counter.second));
                QVERIFY2(widget->hasValue(), qPrintable(where + counter.second));
                // olad's dummy moving light counts its hours up on every read: the value the
                // program read during its whole read is at most olad's answer now, and the value
                // it reads (Get) lies between olad's answers just before and just after. A counter
                // that does not count shows exactly what olad answers.
                const qint64 shownFirst = qint64(widget->spinBox()->value());
                const OlaAnswer before = rdmGet(uid, sub, counter.second);
                QVERIFY2(before.ok, qPrintable(before.text));
                const qint64 first = before.fields.last().toLongLong();
                QVERIFY2(shownFirst <= first,
                         qPrintable(QStringLiteral("%1%2: shows %3, olad answers %4 after it")
                                        .arg(where, counter.second)
                                        .arg(shownFirst)
                                        .arg(first)));
                QVERIFY(getAndWait(widget));
                const qint64 last = rdmGet(uid, sub, counter.second).fields.last().toLongLong();
                const qint64 value = qint64(widget->spinBox()->value());
                QVERIFY2(first <= value && value <= last && (first != last || value == first),
                         qPrintable(QStringLiteral("%1%2: shows %3, olad answers %4 before and %5 after")
                                        .arg(where, counter.second)
                                        .arg(value)
                                        .arg(first)
                                        .arg(last)));
                if (first == last)
                    COMPARE_AT(counter.second, shownFirst, first);
                ++checked;
            }

            // The Sensor tab: each sensor's definition and the value read when the tab showed.
            const int sensors = info.number(QStringLiteral("Sensor Count"));
            panel->tabs()->setCurrentIndex(RdmDeviceControlWidget::SensorTab);
            QList<RdmSensorWidget*> shown;
            QWidget* sensorPage = panel->page(RdmDeviceControlWidget::SensorTab);
            if (sensorPage)
                shown = sensorPage->findChildren<RdmSensorWidget*>();
            QCOMPARE(shown.size(), sensors);
            if (sensors > 0) {
                QTRY_VERIFY_WITH_TIMEOUT(peer->quiet(), 10000);
                QVERIFY(panel->tabs()->isTabEnabled(RdmDeviceControlWidget::SensorTab));
            }
            for (int n = 0; n < sensors; ++n) {
                const OlaAnswer definition =
                    rdmGet(uid, sub, QStringLiteral("sensor_definition"), {QString::number(n)});
                QVERIFY2(definition.ok, qPrintable(definition.text));
                RdmSensorWidget* widget = shown.at(n);
                QVERIFY2(widget->title().startsWith(definition.field(QStringLiteral("Name")) +
                                                    QStringLiteral(" (")),
                         qPrintable(widget->title()));
                RdmSensor* sensor = device->subDevice(sub)->sensor(quint8(n));
                QVERIFY(sensor && sensor->definition());
                QCOMPARE(int(sensor->definition()->rangeMin()),
                         definition.number(QStringLiteral("Range Min"), -32768));
                QCOMPARE(int(sensor->definition()->rangeMax()),
                         definition.number(QStringLiteral("Range Max"), 32767));
                const RdmSensorWidget::MarkTexts marks = widget->markTexts();
                QCOMPARE(marks.normalMin,
                         QString::number(definition.number(QStringLiteral("Normal Min"), -32768)));
                QCOMPARE(marks.normalMax,
                         QString::number(definition.number(QStringLiteral("Normal Max"), 32767)));
                // The readings of olad's sensors move; the value shown was read before this one, so
                // it lies between the lowest and the highest olad has detected since it started.
                const OlaAnswer value =
                    rdmGet(uid, sub, QStringLiteral("sensor_value"), {QString::number(n)});
                QVERIFY2(value.ok, qPrintable(value.text));
                QCOMPARE(marks.value, QString::number(sensor->value()));
                QVERIFY2(sensor->value() >= value.number(QStringLiteral("Lowest")) &&
                             sensor->value() <= value.number(QStringLiteral("Highest")),
                         qPrintable(where + QStringLiteral("sensor %1 shows %2, olad: %3")
                                                .arg(n)
                                                .arg(sensor->value())
                                                .arg(value.text)));
                ++checked;
            }
            panel->tabs()->setCurrentIndex(RdmDeviceControlWidget::InfoTab);
        }
        QVERIFY(checked > 0);
        qInfo("%s: %d values compared", qPrintable(uid), checked);
    }

    void setIsSentAndReadBack_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("pid");
        QTest::newRow("device label") << QStringLiteral("7a70:ffffff02") << int(PidDeviceLabel);
        QTest::newRow("DMX start address") << QStringLiteral("7a70:ffffff02") << int(PidDmxStartAddress);
        QTest::newRow("personality") << QStringLiteral("7a70:ffffff02") << int(PidDmxPersonality);
        QTest::newRow("fail mode scene") << QStringLiteral("7a70:ffffff03") << int(PidDmxFailMode);
    }

    // A value typed into the form goes out on Set: olad then answers it, and the form shows it
    // after the program read it again.
    void setIsSentAndReadBack()
    {
        QFETCH(QString, uid);
        QFETCH(int, pid);
        RdmDevice* device = peer->device(uid);
        QVERIFY(device);
        PanelWindow window(device);
        QVERIFY(QTest::qWaitForWindowActive(&window.host));
        RdmDeviceControlWidget* panel = window.panel;
        QList<RdmCtrlWidget*> widgets = widgetsOf(panel, quint16(pid));
        QVERIFY(!widgets.isEmpty());
        RdmCtrlWidget* widget = widgets.first();
        for (int tab = 0; tab < RdmDeviceControlWidget::TabCount; ++tab) {
            if (panel->page(tab) && panel->page(tab)->isAncestorOf(widget))
                panel->tabs()->setCurrentIndex(tab);
        }
        QTRY_VERIFY(widget->isVisible());

        // What the form shows now, what olad answers, what the program holds of the device; each
        // as text.
        std::function<QString()> shown;
        std::function<QString()> answered;
        std::function<QString()> stored;
        QString typed;
        if (pid == PidDeviceLabel) {
            auto* text = qobject_cast<RdmCtrlWidgetText*>(widget);
            QVERIFY(text);
            typed = QStringLiteral("Balcony left");
            text->lineEdit()->setFocus();
            QTest::keyClick(text->lineEdit(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(text->lineEdit(), typed);
            shown = [text] { return text->lineEdit()->text(); };
            answered = [uid] { return rdmGet(uid, 0, QStringLiteral("device_label")).text; };
            stored = [device] { return device->label(); };
        } else if (pid == PidDmxStartAddress) {
            auto* spin = qobject_cast<RdmCtrlWidgetSpinBox*>(widget);
            QVERIFY(spin);
            answered = [uid] {
                return rdmGet(uid, 0, QStringLiteral("device_info"))
                    .field(QStringLiteral("DMX Start Address"));
            };
            typed = answered() == QStringLiteral("123") ? QStringLiteral("124") : QStringLiteral("123");
            spin->spinBox()->setFocus();
            QTest::keyClick(spin->spinBox(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(spin->spinBox(), typed);
            shown = [spin] { return spin->spinBox()->text(); };
            stored = [device] { return QString::number(device->dmxStartAddress()); };
        } else if (pid == PidDmxPersonality) {
            auto* select = qobject_cast<RdmCtrlWidgetSelect*>(widget);
            QVERIFY(select);
            QComboBox* box = select->selectBox();
            const int current = rdmGet(uid, 0, QStringLiteral("dmx_personality"))
                                    .number(QStringLiteral("Current Personality"));
            QCOMPARE(box->currentData().toInt(), current);
            // The next personality that has slots.
            const int wanted = current == 1 ? 2 : 1;
            box->setFocus();
            QTest::keyClick(box, wanted > current ? Qt::Key_Down : Qt::Key_Up);
            QCOMPARE(box->currentData().toInt(), wanted);
            typed = QString::number(wanted);
            shown = [box] { return box->currentData().toString(); };
            answered = [uid] {
                return rdmGet(uid, 0, QStringLiteral("dmx_personality"))
                    .field(QStringLiteral("Current Personality"));
            };
            stored = [device] { return QString::number(device->dmxPersonality()); };
        } else {
            auto* mode = qobject_cast<RdmCtrlWidgetDmxModeInfo*>(widget);
            QVERIFY(mode);
            QSpinBox* scene = mode->spinBox(RdmCtrlWidgetDmxModeInfo::SceneField);
            // The whole record as "scene delay hold level": Set sends the scene typed and the
            // other fields as they were read.
            answered = [uid] {
                const OlaAnswer record = rdmGet(uid, 0, QStringLiteral("dmx_fail_mode"));
                return QStringList{QString::number(record.number(QStringLiteral("Scene Number"))),
                                   QString::number(record.number(QStringLiteral("Loss Of Signal Delay"))),
                                   QString::number(record.number(QStringLiteral("Hold Time"))),
                                   QString::number(record.number(QStringLiteral("Level")))}
                    .join(QLatin1Char(' '));
            };
            shown = [mode] {
                QStringList fields;
                for (int field = RdmCtrlWidgetDmxModeInfo::SceneField;
                     field <= RdmCtrlWidgetDmxModeInfo::LevelField; ++field)
                    fields.append(mode->spinBox(field)->text());
                return fields.join(QLatin1Char(' '));
            };
            stored = [device] {
                const RdmDmxModeInfo* record = device->dmxFailModeInfo();
                return record
                           ? QStringList{QString::number(record->scene()), QString::number(record->delay()),
                                         QString::number(record->hold()), QString::number(record->level())}
                                 .join(QLatin1Char(' '))
                           : QString();
            };
            QStringList record = answered().split(QLatin1Char(' '));
            QCOMPARE(shown(), record.join(QLatin1Char(' ')));
            record[0] = record[0] == QStringLiteral("2") ? QStringLiteral("3") : QStringLiteral("2");
            scene->setFocus();
            QTest::keyClick(scene, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(scene, record[0]);
            QCOMPARE(scene->text(), record[0]);
            typed = record.join(QLatin1Char(' '));
        }
        QCOMPARE(shown(), typed);
        QVERIFY(answered() != typed);
        QVERIFY(stored() != typed);

        const int from = peer->sent.size();
        QTest::mouseClick(widget->setButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(answered(), typed, 10000);
        // What the device took is what the program holds of it before any Get: an acknowledged
        // label, address or personality as it was sent; the fail mode, whose answer tells nothing
        // of it, read from the device again after the Set.
        QTRY_COMPARE_WITH_TIMEOUT(stored(), typed, 10000);
        if (pid == PidDmxFailMode)
            QVERIFY2(peer->sentSince(from, device, 0x20, PidDmxFailMode, 0) > 0,
                     "the fail mode was not read again");
        QTRY_VERIFY_WITH_TIMEOUT(peer->quiet(), 10000);
        QCOMPARE(shown(), typed);
        // A Get of its own reads the same.
        QVERIFY(getAndWait(widget));
        QCOMPARE(stored(), typed);
        QCOMPARE(shown(), typed);
        QCOMPARE(answered(), typed);
    }

    // A start address typed while the keep-alive polls olad every 2 s for queued messages, which
    // olad's responders refuse, stays in the form until Set, and Set sends it.
    void typedValueOutlastsRefusedKeepAlive()
    {
        const QString uid = QStringLiteral("7a70:ffffff02");
        RdmDevice* device = peer->device(uid);
        QVERIFY(device);
        int polls = 0;
        int refusals = 0;
        QMetaObject::Connection sent =
            QObject::connect(peer->rig.control.get(), &RdmControl::sendArtRdm,
                             [&polls](const ArtRdm& packet, const QHostAddress&) {
                                 // [19] command class, [20..21] PID
                                 if (packet.RdmPacket[19] == 0x20 &&
                                     ((packet.RdmPacket[20] << 8) | packet.RdmPacket[21]) == PidQueuedMessage)
                                     ++polls;
                             });
        QMetaObject::Connection answered =
            QObject::connect(&peer->rig.engine, &ArtNetEngine::receivedArtRdm,
                             [&refusals](const ArtRdm& packet, const QHostAddress&, ushort) {
                                 // [15] response type (2: NACK), [19] command class, [20..21] PID
                                 if (packet.RdmPacket[15] == 0x02 && packet.RdmPacket[19] == 0x21 &&
                                     ((packet.RdmPacket[20] << 8) | packet.RdmPacket[21]) == PidQueuedMessage)
                                     ++refusals;
                             });
        const auto restore = qScopeGuard([&] {
            QObject::disconnect(sent);
            QObject::disconnect(answered);
            QSettings().setValue(QStringLiteral("RdmTimingPref/keepAlive"), false);
            peer->rig.control->handleSettingsChanged();
        });
        QSettings().setValue(QStringLiteral("RdmTimingPref/keepAlive"), true);
        peer->rig.control->handleSettingsChanged();

        PanelWindow window(device);
        QVERIFY(QTest::qWaitForWindowActive(&window.host));
        window.panel->tabs()->setCurrentIndex(RdmDeviceControlWidget::DmxTab);
        auto* address = widgetOf<RdmCtrlWidgetSpinBox>(window.panel, PidDmxStartAddress);
        QVERIFY(address);
        QTRY_VERIFY(address->isVisible());
        QDoubleSpinBox* box = address->spinBox();
        const QString before =
            rdmGet(uid, 0, QStringLiteral("device_info")).field(QStringLiteral("DMX Start Address"));
        QCOMPARE(box->text(), before);
        const QString typed = before == QStringLiteral("77") ? QStringLiteral("78") : QStringLiteral("77");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, typed);
        QCOMPARE(box->text(), typed);

        // Four refused polls: about 8 s at the keep-alive's 2 s.
        QTRY_VERIFY2_WITH_TIMEOUT(refusals >= 4,
                                  qPrintable(QStringLiteral("%1 polls, %2 refused").arg(polls).arg(refusals)),
                                  20000);
        QCOMPARE(box->text(), typed);

        QTest::mouseClick(address->setButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(
            rdmGet(uid, 0, QStringLiteral("device_info")).field(QStringLiteral("DMX Start Address")), typed,
            10000);
        QTRY_COMPARE_WITH_TIMEOUT(QString::number(device->dmxStartAddress()), typed, 10000);
        QCOMPARE(box->text(), typed);
    }
};

QTEST_MAIN(TestOladPeer)
#include "tst_oladpeer.moc"
