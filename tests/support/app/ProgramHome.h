#pragma once

// The private home of a real program started by a test: a fixture library without fixtures (an
// index that lists no manufacturer) and the settings an earlier run on loopback left behind, so
// that nothing asks at start.

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QtTest>

namespace ProgramHome {

// Fills home; the program's settings go to home/config, so XDG_CONFIG_HOME points there.
// Check QTest::currentTestFailed() afterwards.
inline void seed(const QString& home)
{
    const QString library = home + "/lamplibrary";
    QDir().mkpath(library + "/device_library");
    for (const char* name :
         {"version.txt", "main_device.xsd", "declarations.xsd", "device_description.xsd"}) {
        QFile file(library + '/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?>\n");
    }
    {
        QFile index(library + "/device_library/list.xml");
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("<ManufacturerList/>\n");
    }
    QSettings settings(home + "/config/Korvale/OrviNet Monitor.conf", QSettings::IniFormat);
    settings.setValue("Network/interface", "lo");
    settings.setValue("Network/mac", "02:4b:56:00:00:02");
    settings.setValue("Network/ip", "127.0.0.1");
    settings.setValue("Network/subnet", "255.0.0.0");
    settings.setValue("Network/bcast", "127.255.255.255");
    settings.setValue("Network/limited", false);
    settings.setValue("Environment/widgetSet", 1);
    settings.setValue("Lamp library/library_path_new", library);
    settings.setValue("RdmLogPref/storageLocation", home + "/rdmlogs");
}

} // namespace ProgramHome
