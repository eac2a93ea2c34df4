// A project whose device network, generators, RDM schedule and RDM catalogue files did not load,
// opened while the program discovers a node and its RDM devices through the real Art-Net engine
// on loopback: what the program fills in by itself and a new project name are no reason to ask,
// and every save writes the four files back as they were. Once the operator adds a generator, the
// save asks through the real question box, naming it, and Enter keeps the file.
#include "ArtNetEngine.h"
#include "GeneratorData.h"
#include "GeneratorTableModel.h"
#include "GlobalVar.h"
#include "NetworkDeviceData.h"
#include "Preferences.h"
#include "ProjectArchiveFile.h"
#include "ProjectDialogBoxes.h"
#include "RdmContainer.h"
#include "RdmControl.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmNetRig.h"
#include "ZipArchive.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Presses Enter on every message box that comes, after keeping its text.
class EnterOnEveryBox : public QObject
{
public:
    EnterOnEveryBox()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == m_last)
                return;
            m_last = box;
            texts << box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        m_timer.start(20);
    }

    QStringList texts;

private:
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
};

} // namespace

class TestNetProjectKeptFiles : public QObject
{
    Q_OBJECT
private slots:
    void discoveryAndANewNameAskNothing();
};

void TestNetProjectKeptFiles::discoveryAndANewNameAskNothing()
{
    if (!prepareFakeNodeTest(QStringLiteral("tst_net_projectkeptfiles")))
        QSKIP("python3 is not installed");
    Preferences::instance()->setPref("RdmGeneralPref", "getTod", true);
    Preferences::instance()->setPref("GeneralProjInfoPref", "projectName", "Hall");
    const QJsonObject model{{"model", 0x10},
                            {"software", 6},
                            {"sensors", 1},
                            {"supported", QJsonArray{0x0080, 0x0082}},
                            {"params", QJsonObject{{"0x0080", QString(QByteArray("Spot 10").toHex())}}}};
    FakeNodeProcess fake;
    QVERIFY2(fake.start(config(
                 {node("127.0.0.2", 0, 0,
                       {port(1, 3, {responder("7ff700000001", model), responder("7ff700000002", model)})})})),
             qPrintable(fake.error()));

    // The project: four files the open can't take.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QMap<QString, QByteArray> damaged{
        {"networkdata.xml",
         "<?xml version=\"1.0\"?>\n<NetworkData projectName=\"Hall\">\n<NetworkDeviceList>"},
        {"generators.xml", QByteArray("<Generators><Gener\x00\xff", 20)},
        {"rdmschedule.xml", "<RdmSchedule projectName=\"Hall\"><RdmDevice uid="},
        {"rdmcontainer.xml", "<RdmContainer projectName=\"Hall\"><Models>"}};
    for (auto it = damaged.cbegin(); it != damaged.cend(); ++it) {
        QFile file(work.filePath("source/" + it.key()));
        QVERIFY(QDir().mkpath(work.filePath("source")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(it.value()), qint64(it.value().size()));
    }
    const QString project = work.filePath("hall.ovx");
    QVERIFY(archiveDirectory(project, work.filePath("source"), "This is a OrviNetMonitor project archieve"));

    // The program as the main window wires it, with the real boxes of the project operations.
    GlobalVar& global = GlobalVar::instance();
    ProjectDialogBoxes boxes;
    global.setProjectDialogs(&boxes);
    NetworkDeviceData& network = global.networkDeviceData();
    network.handleSettingsChanged();
    RdmDeviceData& registry = global.rdmDeviceData();
    ArtNetEngine engine(QHostAddress("127.0.0.1"), 6454, 6, false);
    engine.setBroadcastAddress("127.255.255.255");
    QVERIFY(engine.bindSockets());
    connect(&engine, &ArtNetEngine::receivedArtPollReply, &network, &NetworkDeviceData::processArtPollReply);
    connect(&network, &NetworkDeviceData::requestArtTod, &engine,
            qOverload<const QList<quint8>&, uchar, const QHostAddress&>(&ArtNetEngine::sendArtTodRequest));
    RdmControl control(&network, &registry);
    control.setControllerUid(RdmNetRig::controllerUid);
    connect(&engine, &ArtNetEngine::receivedArtTodData, &control, &RdmControl::processArtTodData);
    connect(&engine, &ArtNetEngine::receivedArtRdm, &control, &RdmControl::processArtRdm);
    connect(&control, &RdmControl::sendArtRdm, &engine, &ArtNetEngine::sendArtRdm);
    connect(&control, &RdmControl::requestArtTod, &engine,
            qOverload<const QList<quint8>&, uchar, const QHostAddress&>(&ArtNetEngine::sendArtTodRequest));
    global.setRdmControl(&control);

    {
        EnterOnEveryBox answerer;
        QVERIFY(global.openDataFile(project));
        // The box after the open names the four files.
        QCOMPARE(answerer.texts.size(), 1);
        for (const QString& name : damaged.keys())
            QVERIFY2(answerer.texts.at(0).contains(name + ": "), qPrintable(answerer.texts.at(0)));
    }

    // Left alone while the program discovers the node, its RDM devices and their model.
    engine.sendArtPoll(QHostAddress("127.255.255.255"), false);
    QTRY_VERIFY_WITH_TIMEOUT(network.findPeer(QHostAddress("127.0.0.2")), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(registry.deviceList().size(), 2, 15000);
    RdmDevice* device = registry.deviceList().first();
    QTRY_COMPARE_WITH_TIMEOUT(global.rdmContainer().modelName(device->modelKey()), QString("Spot 10"), 15000);
    // A new name for the project, which three of the files carry in their root.
    Preferences::instance()->setPref("GeneralProjInfoPref", "projectName", "Hall, renamed");

    {
        EnterOnEveryBox answerer;
        QVERIFY(global.saveData());
        QVERIFY2(answerer.texts.isEmpty(), qPrintable(answerer.texts.join("\n---\n")));
    }
    for (auto it = damaged.cbegin(); it != damaged.cend(); ++it)
        QCOMPARE(projectFile(project, it.key()), it.value());

    // The operator adds a generator, as the generator table's Add does: the save asks about
    // generators.xml alone, naming it, and Enter keeps the file.
    GeneratorTableModel generators(global.generatorData());
    generators.addGenerator();
    {
        EnterOnEveryBox answerer;
        QVERIFY(global.saveData());
        QCOMPARE(answerer.texts.size(), 1);
        const QString question = answerer.texts.at(0);
        QVERIFY2(question.contains("The file generators.xml of this project was not loaded") &&
                     question.contains("\ngenerator \"Generator 1\" added\n"),
                 qPrintable(question));
    }
    for (auto it = damaged.cbegin(); it != damaged.cend(); ++it)
        QCOMPARE(projectFile(project, it.key()), it.value());
    // The answer holds until the next open.
    {
        EnterOnEveryBox answerer;
        QVERIFY(global.saveData());
        QVERIFY(answerer.texts.isEmpty());
    }

    global.setRdmControl(nullptr);
    global.setProjectDialogs(nullptr);
    QVERIFY(fake.stop());
}

QTEST_MAIN(TestNetProjectKeptFiles)
#include "tst_net_projectkeptfiles.moc"
