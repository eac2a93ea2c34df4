// The RDM device list's menu against the scripted fake node on loopback, in the test's own network
// namespace: "Identify" "On" and a confirmed "Factory defaults" arrive at the node as SETs.
#include "ArtNetMetaTypes.h"
#include "FakeNodeProcess.h"
#include "RdmActionRecorder.h"
#include "RdmDeviceTreeModel.h"
#include "RdmDeviceTreeWidget.h"
#include "RdmNetRig.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {

// Matches the exact text among the menu's direct actions and does not descend into submenus.
// Returns null when nothing matches, so callers verify the result before using it.
QAction* entry(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class TestNetDeviceTreeActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip raised in initTestCase makes Qt Test skip the test functions as well, so no fake
        // node is started without the interpreter.
        if (!prepareFakeNodeTest(QStringLiteral("tst_net_devicetreeactions")))
            QSKIP("python3 is not installed");
    }

    void identifyAndFactoryDefaultsReachTheNode()
    {
        const QJsonArray supported{0x0090, 0x1000};
        FakeNodeProcess fake;
        QVERIFY2(fake.start(config(
                     {node("127.0.0.2", 0, 0,
                           {port(1, 3,
                                 {responder("7ff700000001", {{"start", 1}, {"supported", supported}}),
                                  responder("7ff700000002", {{"start", 9}, {"supported", supported}})})})})),
                 qPrintable(fake.error()));
        RdmNetRig rig;
        QVERIFY(rig.start());
        // Declared before the window, which is given its address, so that it is destroyed after
        // the window.
        RdmActionRecorder dialogs;
        RdmDeviceTreeWidget window(rig.control.get(), &dialogs);
        QVERIFY(rig.registerDevices(QStringLiteral("127.0.0.2"), 2));
        QCOMPARE(window.model()->rowCount(), 2);
        // Supported parameters known for both models before the menu is built.
        QTRY_VERIFY_WITH_TIMEOUT(
            window.model()->allSupport({window.model()->deviceAt(0), window.model()->deviceAt(1)}, 0x0090),
            10000);
        dialogs.yes = true;
        // The selection has to cover both rows before the menu is built, because each action is
        // triggered once yet a SET is expected from both responders.
        window.treeView()->selectAll();
        std::unique_ptr<QMenu> menu(window.buildContextMenu());
        QAction* identify = entry(menu.get(), QStringLiteral("Identify"));
        QVERIFY(identify && identify->menu());
        // Relies on "On" being the first submenu entry; the 01 data byte expected below confirms
        // it.
        identify->menu()->actions().first()->trigger();
        QAction* defaults = entry(menu.get(), QStringLiteral("Factory defaults"));
        QVERIFY(defaults);
        defaults->trigger();

        // Collects the logged requests for one parameter that are SET commands (class 0x30) and
        // carry no errors, each as "dest:data". Sorting makes the result independent of which
        // responder was addressed first.
        const auto sets = [&fake](int pid) {
            QStringList found;
            for (const QJsonObject& e : fake.entries(QStringLiteral("rdm"))) {
                if (e["pid"].toInt() == pid && e["cc"].toInt() == 0x30 && e["errors"].toArray().isEmpty())
                    found.append(e["dest"].toString() + QLatin1Char(':') + e["data"].toString());
            }
            found.sort();
            return found;
        };
        // The macro calls sets() again until the lists match or 10 seconds pass, since the
        // requests arrive asynchronously.
        QTRY_COMPARE_WITH_TIMEOUT(sets(0x1000), QStringList({"7ff700000001:01", "7ff700000002:01"}), 10000);
        // Factory defaults carries no parameter data, so nothing follows the colon.
        QTRY_COMPARE_WITH_TIMEOUT(sets(0x0090), QStringList({"7ff700000001:", "7ff700000002:"}), 10000);
        QVERIFY(fake.stop());
    }
};

QTEST_MAIN(TestNetDeviceTreeActions)
#include "tst_net_devicetreeactions.moc"
