// A project whose device network, generators, RDM schedule and RDM catalogue files did not load,
// opened while the program discovers a node and its RDM devices through the real Art-Net engine
// on loopback: what the program fills in by itself and a new project name are no reason to ask,
// and every save writes the four files back as they were. Once the operator adds a generator, the
// save asks through the real question box, naming it, and Enter keeps the file. Patch marks set in
// the RDM device list or by a patch of the RDM patch window are the operator's content of the RDM
// schedule in the same way.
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
#include "RdmDeviceTreeModel.h"
#include "RdmDeviceTreeWidget.h"
#include "RdmNetRig.h"
#include "RdmPatchWidget.h"
#include "ZipArchive.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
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

// Answers the first message box with the button of the given text (Escape when there is none),
// after keeping its text.
class ButtonOnFirstBox : public QObject
{
public:
    explicit ButtonOnFirstBox(const QString& button) : m_button(button)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == m_last)
                return;
            m_last = box;
            texts << box->text();
            for (QAbstractButton* candidate : box->buttons()) {
                if (candidate->text() == m_button) {
                    candidate->click();
                    return;
                }
            }
            QTest::keyClick(box, Qt::Key_Escape);
        });
        m_timer.start(20);
    }

    QStringList texts;

private:
    QString m_button;
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
};

// The menu entry of the given path ("Patch", "Set mark") in a menu.
QAction* menuEntry(QMenu* menu, const QStringList& path)
{
    for (QAction* action : menu->actions()) {
        if (action->text() != path.first())
            continue;
        if (path.size() == 1)
            return action;
        return action->menu() ? menuEntry(action->menu(), path.mid(1)) : nullptr;
    }
    return nullptr;
}

// The program's Art-Net engine and RDM controller on loopback, wired to the device network and
// registry of the application state as the main window wires them, and the real boxes of the
// project operations; the controller and the boxes are the application's until this ends.
struct WiredProgram
{
    WiredProgram()
    {
        GlobalVar& global = GlobalVar::instance();
        NetworkDeviceData& network = global.networkDeviceData();
        network.handleSettingsChanged();
        engine.setBroadcastAddress("127.255.255.255");
        QObject::connect(&engine, &ArtNetEngine::receivedArtPollReply, &network,
                         &NetworkDeviceData::processArtPollReply);
        QObject::connect(
            &network, &NetworkDeviceData::requestArtTod, &engine,
            qOverload<const QList<quint8>&, uchar, const QHostAddress&>(&ArtNetEngine::sendArtTodRequest));
        control.setControllerUid(RdmNetRig::controllerUid);
        QObject::connect(&engine, &ArtNetEngine::receivedArtTodData, &control,
                         &RdmControl::processArtTodData);
        QObject::connect(&engine, &ArtNetEngine::receivedArtRdm, &control, &RdmControl::processArtRdm);
        QObject::connect(&control, &RdmControl::sendArtRdm, &engine, &ArtNetEngine::sendArtRdm);
        QObject::connect(
            &control, &RdmControl::requestArtTod, &engine,
            qOverload<const QList<quint8>&, uchar, const QHostAddress&>(&ArtNetEngine::sendArtTodRequest));
        global.setRdmControl(&control);
        global.setProjectDialogs(&boxes);
    }
    ~WiredProgram()
    {
        GlobalVar::instance().setRdmControl(nullptr);
        GlobalVar::instance().setProjectDialogs(nullptr);
    }

    ProjectDialogBoxes boxes;
    ArtNetEngine engine{QHostAddress("127.0.0.1"), 6454, 6, false};
    RdmControl control{&GlobalVar::instance().networkDeviceData(), &GlobalVar::instance().rdmDeviceData()};
};

} // namespace

class TestNetProjectKeptFiles : public QObject
{
    Q_OBJECT
private slots:
    void discoveryAndANewNameAskNothing();
    void patchMarksAskBeforeTheScheduleIsReplaced();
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
    WiredProgram program;
    QVERIFY(program.engine.bindSockets());
    GlobalVar& global = GlobalVar::instance();
    NetworkDeviceData& network = global.networkDeviceData();
    RdmDeviceData& registry = global.rdmDeviceData();
    ArtNetEngine& engine = program.engine;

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

// A project whose RDM schedule did not load: a mark set with "Set mark" in the RDM device list and
// one a patch of the RDM patch window leaves are the operator's, so the save asks before it writes
// the old schedule back; replaced, the schedule holds both marks when the project opens again.
void TestNetProjectKeptFiles::patchMarksAskBeforeTheScheduleIsReplaced()
{
    if (!prepareFakeNodeTest(QStringLiteral("tst_net_projectkeptfiles_marks")))
        QSKIP("python3 is not installed");
    Preferences::instance()->setPref("RdmGeneralPref", "getTod", true);
    FakeNodeProcess fake;
    QVERIFY2(fake.start(config({node("127.0.0.2", 0, 0,
                                     {port(1, 3, {responder("7ff700000011"), responder("7ff700000012")})})})),
             qPrintable(fake.error()));

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QByteArray damaged = "<RdmSchedule projectName=\"Hall\"><RdmDevice uid=";
    QVERIFY(QDir().mkpath(work.filePath("source")));
    {
        QFile file(work.filePath("source/rdmschedule.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(damaged), qint64(damaged.size()));
    }
    const QString project = work.filePath("marks.ovx");
    QVERIFY(archiveDirectory(project, work.filePath("source"), "This is a OrviNetMonitor project archieve"));

    WiredProgram program;
    QVERIFY(program.engine.bindSockets());
    GlobalVar& global = GlobalVar::instance();
    NetworkDeviceData& network = global.networkDeviceData();
    RdmDeviceData& registry = global.rdmDeviceData();
    ArtNetEngine& engine = program.engine;
    RdmControl& control = program.control;
    {
        EnterOnEveryBox answerer;
        QVERIFY(global.openDataFile(project));
        QCOMPARE(answerer.texts.size(), 1);
    }

    engine.sendArtPoll(QHostAddress("127.255.255.255"), false);
    QTRY_VERIFY_WITH_TIMEOUT(network.findPeer(QHostAddress("127.0.0.2")), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(registry.deviceList().size(), 2, 15000);
    RdmDevice* first = registry.device(QStringLiteral("7f:f7:00:00:00:11"));
    RdmDevice* second = registry.device(QStringLiteral("7f:f7:00:00:00:12"));
    QVERIFY(first && second);
    // Marks need a start address the device reported.
    QTRY_VERIFY_WITH_TIMEOUT(first->dmxStartAddress() == 1 && second->dmxStartAddress() == 1, 15000);
    QCOMPARE(first->patchMark(), 0);
    QCOMPARE(second->patchMark(), 0);

    // "Set mark" on the first device, from its menu in the RDM device list.
    RdmDeviceTreeWidget list(&control);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QTreeView* view = list.treeView();
    QModelIndex row;
    for (int r = 0; r < list.proxy()->rowCount(); ++r) {
        const QModelIndex uid = list.proxy()->index(r, RdmDeviceTreeModel::UidColumn);
        if (list.model()->devicesFromIndexes({list.proxy()->mapToSource(uid)}).value(0) == first)
            row = uid;
    }
    QVERIFY(row.isValid());
    view->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    {
        std::unique_ptr<QMenu> menu(list.buildContextMenu());
        QAction* setMark = menuEntry(menu.get(), {"Patch", "Set mark"});
        QVERIFY(setMark);
        setMark->trigger();
    }
    QCOMPARE(first->patchMark(), 1);
    // The save asks; cancelled, it writes nothing.
    {
        ButtonOnFirstBox answerer("Cancel");
        QVERIFY(!global.saveData());
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY2(answerer.texts.at(0).contains("The file rdmschedule.xml of this project was not loaded") &&
                     answerer.texts.at(0).contains(
                         QStringLiteral("\nthe patch mark of RDM device %1 set\n").arg(first->uid())),
                 qPrintable(answerer.texts.at(0)));
    }
    QCOMPARE(projectFile(project, "rdmschedule.xml"), damaged);

    // The second device patched through the RDM patch window: the device takes the address and
    // the mark follows its answer.
    {
        QList<RdmDevice*> devices{second};
        QDialog dialog;
        auto* patch = new RdmPatchWidget(devices, &control, &dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* start = patch->findChild<QSpinBox*>("dmxStartSpinBox");
        auto* button = patch->findChild<QPushButton*>("patchButton");
        QVERIFY(start && button);
        start->setValue(101);
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 5000);
        button->click();
        QTRY_COMPARE_WITH_TIMEOUT(second->patchMark(), 1, 15000);
        QCOMPARE(second->dmxStartAddress(), 101);
    }
    {
        ButtonOnFirstBox answerer("Replace the file");
        QVERIFY(global.saveData());
        QCOMPARE(answerer.texts.size(), 1);
        const QString question = answerer.texts.at(0);
        QVERIFY2(
            question.contains(QStringLiteral("\nthe patch mark of RDM device %1 set\n").arg(first->uid())) &&
                question.contains(
                    QStringLiteral("\nRDM device %1 patched at DMX address 101\n").arg(second->uid())),
            qPrintable(question));
    }
    QVERIFY(projectFile(project, "rdmschedule.xml") != damaged);

    // The saved schedule holds both marks, and opens again without a word about it.
    QDomDocument schedule;
    QVERIFY(schedule.setContent(projectFile(project, "rdmschedule.xml")));
    QMap<QString, QString> marks;
    for (QDomElement device = schedule.documentElement().firstChildElement("RdmDevice"); !device.isNull();
         device = device.nextSiblingElement("RdmDevice"))
        marks.insert(device.attribute("uid"),
                     device.attribute("patchMark") + "@" + device.attribute("dmxStart"));
    QCOMPARE(marks.value(first->uid()), QStringLiteral("1@1"));
    QCOMPARE(marks.value(second->uid()), QStringLiteral("1@101"));
    global.setRdmControl(nullptr);
    {
        EnterOnEveryBox answerer;
        QVERIFY(global.openDataFile(project));
        QVERIFY2(!answerer.texts.join('\n').contains("rdmschedule.xml"),
                 qPrintable(answerer.texts.join("\n---\n")));
    }

    global.setProjectDialogs(nullptr);
    QVERIFY(fake.stop());
}

QTEST_MAIN(TestNetProjectKeptFiles)
#include "tst_net_projectkeptfiles.moc"
