// The first start without a fixture library, end to end: the main window runs the first-start
// dialog, which installs the latest library from a web server on loopback (127.0.0.33:80 in the
// test's private network namespace) into the empty default directory; the schema tables are
// filled and a fixture is added and patched through the "Lamp library" dock, without a restart.
#include "DockWindow.h"
#include "GlobalVar.h"
#include "HttpTestServer.h"
#include "LampDevice.h"
#include "LampLibrary.h"
#include "LampLibraryArchives.h"
#include "LampLibraryInitializationDialog.h"
#include "MainWindowImpl.h"
#include "MainWindowTestSupport.h"
#include "OperatorWarning.h"
#include "PipvelPatchWidget.h"
#include "PreferenceDialog.h"
#include "Preferences.h"
#include "ShowData.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <memory>

namespace {
MainWindowTest::ScriptedProjectDialogs& projectDialogs()
{
    static MainWindowTest::ScriptedProjectDialogs dialogs;
    return dialogs;
}
} // namespace

class TestNetLampLibraryFirstStart : public QObject
{
    Q_OBJECT
private slots:
    void installsAndPatchesWithoutRestart();
};

void TestNetLampLibraryFirstStart::installsAndPatchesWithoutRestart()
{
    QTemporaryDir work;
    QVERIFY(LampLibraryArchives::writeSource(work.filePath("source"), "2.1.0"));
    QString error;
    const QByteArray archive =
        LampLibraryArchives::build(work.filePath("source"), {"good"}, work.filePath("x"), work.path(), &error)
            .value("good");
    QVERIFY2(!archive.isEmpty(), qPrintable(error));
    HttpTestServer server;
    QVERIFY2(server.listen(QHostAddress("127.0.0.33")), qPrintable(server.errorString()));
    server.setBody("/lamplibrary/latest_version.txt", "2.1.0\n");
    server.setBody("/lamplibrary/2.1.0/lamplibrary.zip", archive);

    const QString target = Preferences::instance()->getDefaultLampLibraryPath();
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!Preferences::instance()->getLampLibraryPath());

    // Installs as soon as the dialog knows the version; a box (a failure) is noted and closed.
    QStringList dialogs;
    QStringList boxes;
    bool clicked = false;
    QTimer driver;
    connect(&driver, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->accept();
            return;
        }
        auto* dialog = qobject_cast<LampLibraryInitializationDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (dialogs.isEmpty())
            dialogs << dialog->metaObject()->className();
        auto* install = dialog->findChild<QPushButton*>("installButton");
        if (!install->isEnabled())
            return;
        // Enabled again after the click: the install failed.
        if (clicked)
            dialog->reject();
        else
            install->click();
        clicked = true;
    });
    driver.start(20);
    auto window = std::make_unique<MainWindowImpl>();
    driver.stop();
    QCOMPARE(boxes, QStringList());
    QCOMPARE(dialogs, QStringList{"LampLibraryInitializationDialog"});
    QCOMPARE(server.acceptedPaths(),
             (QList<QByteArray>{"/lamplibrary/latest_version.txt", "/lamplibrary/2.1.0/lamplibrary.zip"}));

    // Installed, indexed and stored; the schema tables are read.
    QCOMPARE(Preferences::instance()->getLampLibraryPath().value_or(""), target);
    QVERIFY(isValidLampLibrary(target));
    QVERIFY(QFile::exists(target + "/device_library/list.xml"));
    QVERIFY(!QFile::exists(target + "/library.2.1.0.zip"));
    GlobalVar& global = GlobalVar::instance();
    QCOMPARE(global.lampCategories(), TestLampLibrary::expectedCategories());
    QCOMPARE(global.lampChannelNames(), TestLampLibrary::expectedChannelNames());

    // The dock lists the new library; a mover is added and patched.
    DockWindow* dock = window->managedDock(MainWindowImpl::LampLibraryDock);
    QVERIFY(dock);
    auto* patch = qobject_cast<PipvelPatchWidget*>(dock->contentWidget());
    QVERIFY(patch);
    QCOMPARE(patch->manufacturerComboBox()->count(), 2);
    patch->manufacturerComboBox()->setCurrentIndex(patch->manufacturerComboBox()->findText("Acme"));
    patch->manufacturerSelectionChanged(patch->manufacturerComboBox()->currentIndex());
    QCOMPARE(patch->typeComboBox()->currentText(), QString("Mover"));
    QCOMPARE(patch->typePath(), target + "/device_library/acme/mover/main.xml");
    patch->startIdSpinBox()->setValue(7);
    patch->amountSpinBox()->setValue(1);
    {
        MainWindowTest::ModalAnswerer answerer(QMessageBox::Ok);
        QTest::mouseClick(patch->findChild<QPushButton*>("addPatchButton"), Qt::LeftButton);
        QCOMPARE(answerer.seen, QStringList());
    }
    const LampDevice* mover = global.showData().lampDevice(7);
    QVERIFY(mover);
    bool patched = false;
    for (const auto& sub : mover->subDevices()) {
        if (sub.second->patchChannels()) {
            for (const auto& list : *sub.second->patchChannels())
                patched = patched || !list.second.empty();
        }
    }
    QVERIFY(patched);
    window.reset();
}

int main(int argc, char* argv[])
{
    TestNetLampLibraryFirstStart test;
    return MainWindowTest::runWithSwitches(&test, argc, argv, {"-nohost"}, [] {
        Q_INIT_RESOURCE(resources);
        QSettings settings;
        settings.clear();
        MainWindowTest::seedStartUpSettings(settings, true);
        // Only the library is missing.
        settings.setValue("Environment/widgetSet", 1);
        settings.setValue("EnvAuto/dontAskToSave", true);
        settings.setValue("Lamp library/update_server", "http://127.0.0.33/");
        settings.sync();
        OperatorWarning::setHandler([](QWidget*, const QString&, const QString&) {});
        PreferenceDialog::install();
        GlobalVar::instance().setProjectDialogs(&projectDialogs());
    });
}

#include "tst_net_lamplibraryfirststart.moc"
