/*
 * Builds the program-wide object on the first instance() call, out of the command line, the lamp
 * schema and a folder for temporary data, and holds the project's data until clearProject()
 * empties it. That first call must come after the QCoreApplication is created, because the
 * constructor reads its arguments. The constructor also registers tearDown(), which Qt runs while
 * the application object is being destroyed.
 */
#include "GlobalVar.h"

#include "LampXmlReader.h"
#include "Preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>

namespace {
bool globalTornDown = false;
}

GlobalVar& GlobalVar::instance()
{
    static GlobalVar globalVar;
    return globalVar;
}

void GlobalVar::tearDown()
{
    if (globalTornDown)
        return;
    // Set before the shutdown, so that a repeated call returns at once.
    globalTornDown = true;
    instance().m_generatorData.shutdown();
}

GlobalVar::GlobalVar()
{
    m_switches = CommandLineSwitches::parse(QCoreApplication::arguments());
    m_protocolNames.insert(0, QStringLiteral("ArtNet"));
    m_protocolRanges.insert(0, qMakePair(0, 0x7FFF));
    m_rdmControl = nullptr;
    readLampSchema();
    m_dayStyle = true;
    createDataDirectory();
    // The generator thread must be joined while the application object exists.
    qAddPostRoutine([] { GlobalVar::tearDown(); });
}

GlobalVar::~GlobalVar()
{
    m_lampCategories.clear();
    m_lampChannelNames.clear();
    // Normally tearDown() has run by now, so the generator data's shutdown() has to accept a
    // second call.
    m_generatorData.shutdown();
}

void GlobalVar::readLampSchema()
{
    LampXmlReader reader;
    // Without a path nothing is loaded, and the two enumerations are then asked of a reader that
    // holds no schema.
    if (const auto path = Preferences::instance()->getLampLibraryPath(QStringLiteral("declarations.xsd")))
        reader.load(*path);
    reader.readEnumeration(QStringLiteral("Category"), &m_lampCategories);
    reader.readEnumeration(QStringLiteral("ChanNameType"), &m_lampChannelNames);
}

quint32 GlobalVar::interfaceIpv4() const
{
    QHostAddress address;
    if (!address.setAddress(m_interfaceAddress) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return 0;
    return address.toIPv4Address();
}

void GlobalVar::createDataDirectory()
{
    QDir temp = QDir::temp();
    // A folder left by an earlier run is kept with its contents.
    temp.mkpath(QStringLiteral("OrviNetData"));
    m_projectDataDirectory = temp.absoluteFilePath(QStringLiteral("OrviNetData"));
}

void GlobalVar::setProjectFileName(const QString& name)
{
    m_projectFileName = name;
    // Stored before the signal, so that a slot reading the preference already finds the new name.
    Preferences::instance()->setPref(QStringLiteral("EnvAuto"), QStringLiteral("lastProjectFile"), name);
    emit projectFileNameChanged();
}

void GlobalVar::clearProject()
{
    m_showData.clear();
    m_rdmDeviceData.clear();
    m_generatorData.clear();
    // Cleared directly rather than through setProjectFileName(): the stored last project stays,
    // and no signal is sent.
    m_projectFileName.clear();
}

void GlobalVar::loadProject() {}

bool GlobalVar::saveProject()
{
    return false;
}

void GlobalVar::openLastProject() {}

void GlobalVar::saveProjectLog() {}

void GlobalVar::saveData() {}

void GlobalVar::saveDataAs() {}

void GlobalVar::saveDataAs(const QString&) {}

void GlobalVar::openData()
{
    openDataFile(QString());
}

void GlobalVar::openDataFile(const QString&) {}

void GlobalVar::newData()
{
    clearProject();
}
