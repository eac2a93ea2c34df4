#include "GlobalVar.h"

#include "DmxPort.h"

#include "GeneratorControls.h"
#include "LampDevice.h"
#include "LampType.h"
#include "LampXmlReader.h"
#include "ListText.h"
#include "OperatorWarning.h"
#include "Preferences.h"
#include "ProjectDialogs.h"
#include "ProjectProgress.h"
#include "RdmControl.h"
#include "RdmEndpointTreeModel.h"
#include "ZipArchive.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QSettings>
#include <QTemporaryDir>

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
    globalTornDown = true;
    // No fixture may outlive the patch mapper or the nodes its channels are linked to.
    instance().m_showData.clear();
    instance().m_generatorData.shutdown();
    instance().m_networkDeviceData.shutdown();
}

GlobalVar::GlobalVar()
{
    m_switches = CommandLineSwitches::parse(QCoreApplication::arguments());
    m_rdmControl = nullptr;
    connect(&m_networkDeviceData, &NetworkDeviceData::dmxNodePortsChanged, &m_nodePatchMapper,
            &NodePatchMapper::nodeChanged);
    connect(&m_networkDeviceData, &NetworkDeviceData::dmxNodeRetired, &m_nodePatchMapper,
            &NodePatchMapper::removeNode);
    m_showData.setLampEnumerations(&m_lampCategories, &m_lampChannelNames);
    m_showData.setProtocolNames(&protocolNames());
    m_showData.setProtocolRanges(&protocolRanges());
    m_showData.setNodePatchMapper(&m_nodePatchMapper);
    m_rdmDeviceData.setNetworkDeviceData(&m_networkDeviceData);
    m_rdmDeviceData.setCatalogue(&m_rdmContainer);
    // The universe rows, made per received datagram inside the device registry, label patched
    // slots from the show; the generator panels get the labels from the main window instead.
    DmxSlotLabels::install(&m_slotLabels);
    loadLampEnumerations();
    // A library chosen or installed after the start works at once.
    connect(Preferences::instance(), &Preferences::lampLibraryPathChanged, this,
            &GlobalVar::loadLampEnumerations);
    m_dayStyle = true;
    // Every file a project keeps is named here once. What the operator made of a kind counts
    // only for a file the open kept; content the program fills in by itself never does.
    const auto each = [](QStringList notes) {
        OperatorEdits made;
        for (const QString& note : qAsConst(notes))
            made.note(note);
        return made;
    };
    m_ownerFiles = {
        {QStringLiteral("networkdata.xml"),
         [this](const QString& directory) { return m_networkDeviceData.saveNetworkDeviceData(directory); },
         {},
         // Every device and address of the device network is one the program heard: the operator
         // makes nothing there.
         [] { return OperatorEdits(); }},
        {QStringLiteral("lampschedule.xml"),
         [this](const QString& directory) { return m_showData.SaveLampScheduleData(directory); },
         [this] { return m_showData.lastSaveProblem(); },
         // The open loaded no fixture from a kept file: each one in the show was added since.
         [this, each] {
             QStringList notes;
             for (int id : m_showData.lampDeviceIds()) {
                 const LampDevice* device = m_showData.lampDevice(id);
                 const QString type = device && device->type() ? device->type()->name() : QString();
                 notes << tr("fixture %1 (%2) added").arg(id).arg(type);
             }
             return each(notes);
         }},
        {QStringLiteral("rdmschedule.xml"),
         [this](const QString& directory) { return m_rdmDeviceData.saveRdmScheduleData(directory); },
         {},
         [this] { return m_rdmDeviceData.operatorEdits(); }},
        {QStringLiteral("generators.xml"),
         [this](const QString& directory) { return m_generatorData.SaveGeneratorData(directory); },
         {},
         // The open loaded no generator from a kept file: each one was added since.
         [this, each] {
             QStringList notes;
             for (int index = 0; index < m_generatorData.count(); ++index) {
                 const QString name = m_generatorData.generatorAt(index)->name();
                 notes << (name.isEmpty() ? tr("generator %1 added").arg(index + 1)
                                          : tr("generator \"%1\" added").arg(name));
             }
             return each(notes);
         }},
        {QStringLiteral("rdmcontainer.xml"),
         [this](const QString& directory) { return m_rdmContainer.saveRdmContainerData(directory); },
         {},
         [this] { return m_rdmContainer.operatorEdits(); }},
        {QStringLiteral("profilemap.xml"),
         [this](const QString& directory) { return m_profileMapData.saveProfileMapData(directory); },
         {},
         // The program itself never changes the maps, and an open starts without any.
         [this, each] {
             QStringList notes;
             for (int id : m_profileMapData.mapIds())
                 notes << tr("profile map %1 added").arg(id);
             return each(notes);
         }},
    };
    createDataDirectory();
    // The generator thread must be joined while the application object exists.
    qAddPostRoutine([] { GlobalVar::tearDown(); });
}

void GlobalVar::setRdmControl(RdmControl* control)
{
    if (m_rdmControl)
        disconnect(this, &GlobalVar::savingData, m_rdmControl, &RdmControl::savingData);
    m_rdmControl = control;
    m_rdmDeviceData.setRdmControl(control);
    if (!control)
        return;
    connect(this, &GlobalVar::savingData, control, &RdmControl::savingData);
    control->setProjectLogWriter([this] { return saveProjectLog(); });
    control->setEndpointModelFactory(&RdmEndpointTreeModel::create);
}

void GlobalVar::setDayStyle(bool day)
{
    m_dayStyle = day;
    DmxPort::setDayStyle(day);
}

GlobalVar::~GlobalVar()
{
    if (DmxSlotLabels::installed() == &m_slotLabels)
        DmxSlotLabels::install(nullptr);
    m_showData.clear();
    m_lampCategories.clear();
    m_lampChannelNames.clear();
    m_generatorData.shutdown();
    m_networkDeviceData.shutdown();
}

void GlobalVar::loadLampEnumerations()
{
    // Types already read keep the positions they were checked against.
    if (!m_lampCategories.isEmpty() && !m_lampChannelNames.isEmpty())
        return;
    LampXmlReader reader;
    if (const auto path = Preferences::instance()->getLampLibraryPath(QStringLiteral("declarations.xsd"))) {
        reader.load(*path);
        // The program starts without the tables, but the operator learns why.
        const XmlFiles::LoadResult& result = reader.loadResult();
        if (result.isReportable())
            OperatorWarning::show(
                nullptr, tr("Lamp library"),
                tr("The fixture library file %1 was not read: %2").arg(*path, result.cause));
    }
    if (m_lampCategories.isEmpty())
        reader.readEnumeration(QStringLiteral("Category"), &m_lampCategories);
    if (m_lampChannelNames.isEmpty())
        reader.readEnumeration(QStringLiteral("ChanNameType"), &m_lampChannelNames);
}

quint32 GlobalVar::interfaceIpv4() const
{
    QHostAddress address;
    if (!address.setAddress(m_interfaceAddress) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return 0;
    return address.toIPv4Address();
}

ProjectDialogs* GlobalVar::projectDialogs() const
{
    return m_projectDialogs ? m_projectDialogs : ProjectDialogs::installed();
}

void GlobalVar::showError(bool critical, const QString& title, const QString& text)
{
    ProjectDialogs* dialogs = projectDialogs();
    if (!dialogs) {
        qWarning().noquote() << title << ":" << text;
        return;
    }
    if (critical)
        dialogs->critical(title, text);
    else
        dialogs->warning(title, text);
}

void GlobalVar::setBusy(bool busy)
{
    if (ProjectDialogs* dialogs = projectDialogs())
        dialogs->setBusy(busy);
}

namespace {

const QString dataDirectoryName = QStringLiteral("OrviNetData");
const QString archiveComment = QStringLiteral("This is a OrviNetMonitor project archieve");

// A directory of this process only (mode 0700): another user on the machine
// can neither read the project nor plant files that a later save would pack.
std::unique_ptr<QTemporaryDir> makeStagingDirectory()
{
    auto directory =
        std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("OrviNetMonitor-XXXXXX")));
    if (!directory->isValid()) {
        qWarning().noquote() << QStringLiteral("cannot create a working directory in %1: %2")
                                    .arg(QDir::tempPath(), directory->errorString());
        return nullptr;
    }
    return directory;
}

} // namespace

bool GlobalVar::createDataDirectory()
{
    // The private directory lives as long as the program; it is made again
    // only when something removed it.
    if (!m_stagingDirectory || !QFileInfo(m_stagingDirectory->path()).isDir()) {
        auto staging = makeStagingDirectory();
        if (!staging)
            return false;
        m_stagingDirectory = std::move(staging);
    }
    const QDir staging(m_stagingDirectory->path());
    m_projectDataDirectory = staging.absoluteFilePath(dataDirectoryName);
    return staging.mkpath(dataDirectoryName);
}

bool GlobalVar::emptyDataDirectory()
{
    if (!m_projectDataDirectory.isEmpty()) {
        // Tens of thousands of files take seconds to remove: the program goes on meanwhile.
        ProjectProgress progress(projectDialogs(), tr("Removing the working files of the previous project"));
        const QString directory = m_projectDataDirectory;
        progress.run([directory] { QDir(directory).removeRecursively(); });
    }
    return createDataDirectory();
}

void GlobalVar::setProjectFileName(const QString& name)
{
    m_projectFileName = name;
    Preferences::instance()->setPref(QStringLiteral("EnvAuto"), QStringLiteral("lastProjectFile"), name);
    emit projectFileNameChanged();
}

void GlobalVar::clearProject()
{
    m_showData.clear();
    m_rdmDeviceData.clear();
    if (m_rdmControl)
        m_rdmControl->requestDefaultInfoAll();
    m_generatorData.clear();
    // Maps carry node passwords: a project never inherits another project's maps.
    m_profileMapData.clear();
    m_keptFiles.clear();
    forgetOperatorEdits();
    m_projectFileName.clear();
    if (PreferencePages* pages = Preferences::instance()->pages())
        pages->clearProjectSettings();
}

bool GlobalVar::newData()
{
    ProjectDialogs* dialogs = projectDialogs();
    if (!dialogs || !dialogs->confirm(tr("This will clear your complete project")))
        return false;
    return newProject();
}

bool GlobalVar::newProject()
{
    if (m_projectOperationRunning) {
        qWarning().noquote() << QStringLiteral(
            "No new project was started: another project operation is running");
        return false;
    }
    const QScopedValueRollback<bool> running(m_projectOperationRunning, true);
    clearProject();
    // The new project has no file yet: the window no longer names the old one.
    emit projectFileNameChanged();
    // No file of the old project may be loaded or packed again.
    if (!emptyDataDirectory()) {
        showError(
            true, tr("New Project"),
            tr("The working directory of the project can't be emptied: %1").arg(m_projectDataDirectory));
        return false;
    }
    return true;
}

bool GlobalVar::openData()
{
    return openDataFile(QString());
}

bool GlobalVar::openDataFile(const QString& fileName)
{
    QString name = fileName;
    if (name.isEmpty()) {
        if (ProjectDialogs* dialogs = projectDialogs())
            name = dialogs->openFileName(tr("Open Project"), tr("OrviNet Project (*.ovx)"));
        if (name.isEmpty())
            return false;
    }
    return loadProject(name);
}

bool GlobalVar::openLastProject()
{
    const QString name = Preferences::instance()->getLastProjectFile();
    if (name.isEmpty())
        return false;
    return loadProject(name);
}

bool GlobalVar::loadProject(const QString& fileName)
{
    if (m_projectOperationRunning) {
        qWarning().noquote()
            << QStringLiteral("%1 was not opened: another project operation is running").arg(fileName);
        return false;
    }
    const QScopedValueRollback<bool> running(m_projectOperationRunning, true);
    setBusy(true);
    std::optional<ProjectProgress> progress(
        std::in_place, projectDialogs(),
        tr("Opening the project %1").arg(ListText::shortened(QFileInfo(fileName).fileName())));
    // Unpacked into a fresh private directory first: the open project is
    // cleared only once the new one is known to be complete.
    QString error;
    std::unique_ptr<QTemporaryDir> staging = makeStagingDirectory();
    bool ok = staging != nullptr;
    QString dataDirectory;
    if (!ok) {
        error = tr("No working directory can be made in %1.").arg(QDir::tempPath());
    } else {
        UnarchiveOptions options;
        options.reservedNames = ownArchiveEntries();
        options.progress = [&progress](quint64 done, quint64 total) { return progress->report(done, total); };
        const QString stagingPath = staging->path();
        // Only files of the private directory are touched here, so the program goes on meanwhile.
        progress->run([&] {
            ok = unarchiveFile(fileName, stagingPath, &error, options);
            dataDirectory = ok ? QDir(stagingPath).absoluteFilePath(dataDirectoryName) : QString();
            if (ok && !QFileInfo(dataDirectory).isDir()) {
                ok = false;
                error = tr("%1 is not an OrviNet Monitor project: it holds no %2 entries.")
                            .arg(fileName, dataDirectoryName);
            }
            // A hostile XML file (past a cap of the guarded reader) stops the open
            // before anything of the open project is touched.
            if (ok) {
                const XmlFiles::LoadResult refused = firstRefusedXmlFile(dataDirectory);
                if (refused.isRefused()) {
                    ok = false;
                    error =
                        tr("%1 was not opened: its file %2 was refused.\n%3")
                            .arg(fileName, QDir(dataDirectory).relativeFilePath(refused.path), refused.cause);
                }
            }
        });
    }
    if (!ok) {
        progress.reset();
        setBusy(false);
        const bool missing = !QFileInfo::exists(fileName);
        showError(false, missing ? tr("Unarchive file") : tr("Open Project"), error);
        return false;
    }

    // The models are filled on this thread: nothing else may meet them half loaded.
    progress->step(tr("Reading the project %1").arg(ListText::shortened(QFileInfo(fileName).fileName())));
    clearProject();
    std::unique_ptr<QTemporaryDir> previous = std::move(m_stagingDirectory);
    m_stagingDirectory = std::move(staging);
    m_projectDataDirectory = dataDirectory;

    const QList<XmlFiles::LoadResult> results{m_networkDeviceData.loadNetworkDeviceData(dataDirectory),
                                              m_showData.LoadLampScheduleData(dataDirectory),
                                              m_rdmContainer.loadRdmContainerData(dataDirectory),
                                              m_rdmDeviceData.LoadRdmScheduleData(dataDirectory),
                                              m_generatorData.LoadGeneratorData(dataDirectory),
                                              m_profileMapData.loadProfileMapData(dataDirectory)};
    readProjectSettings(dataDirectory);
    // A file present but not loaded goes back into the project as it was, so that no save
    // replaces it with an empty one or with what the program fills in by itself.
    for (const XmlFiles::LoadResult& result : results) {
        const QString name = QDir(dataDirectory).relativeFilePath(result.path);
        if (result.isReportable() && ownerFile(name))
            m_keptFiles.keep(dataDirectory, name, XmlFiles::maxFileSize);
    }
    // Whatever the loaders set is the project's, not the operator's.
    forgetOperatorEdits();
    // Recorded as the project to load at the next start only now: a project
    // that brought the program down while loading is not loaded again.
    setProjectFileName(fileName);
    // Removed once the new project is loaded, so that nothing the program does meanwhile meets it
    // half loaded; tens of thousands of files take seconds.
    if (previous) {
        progress->step(tr("Removing the working files of the previous project"));
        progress->run([&previous] { previous.reset(); });
    }
    progress.reset();
    setBusy(false);
    reportLoadFailures(fileName, dataDirectory, results);
    const QStringList unplaced = ListText::cut(m_rdmDeviceData.unplacedDevices());
    if (!unplaced.isEmpty())
        showError(false, tr("Open Project"),
                  tr("The project %1 was opened, but no single node answers from the address of these RDM "
                     "devices. They are kept under no node and saved with the project until a node at "
                     "their address finds them:\n%2")
                      .arg(fileName, unplaced.join(QLatin1Char('\n'))));
    return true;
}

QSet<QString> GlobalVar::ownArchiveEntries() const
{
    // A project that opened with as many files of its own as an archive may hold is saved with
    // these beside them, and opens again.
    QSet<QString> names{QStringLiteral("%1/settings.ini").arg(dataDirectoryName)};
    for (const OwnerFile& file : m_ownerFiles)
        names.insert(QStringLiteral("%1/%2").arg(dataDirectoryName, file.name));
    return names;
}

XmlFiles::LoadResult GlobalVar::firstRefusedXmlFile(const QString& directory) const
{
    // The files the loaders read: the owners' files, and the main files of the fixture folders
    // the show brings along, which count toward the project's total. Whatever else an archive
    // holds is never parsed, and so not checked either. A fixture file the reader refuses is the
    // show's to name: it keeps the fixtures of that type and loads the rest, as it does for a
    // refused part file.
    const QDir data(directory);
    QStringList paths;
    for (const OwnerFile& file : m_ownerFiles)
        paths << data.filePath(file.name);
    const XmlFiles::LoadResult owners = XmlFiles::checkAll(paths);
    if (owners.isRefused())
        return owners;
    QDirIterator it(directory, QStringList{QStringLiteral("main.xml")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    const XmlFiles::LoadResult total = XmlFiles::checkTotalSize(paths);
    return total.isRefused() ? total : XmlFiles::LoadResult();
}

void GlobalVar::reportLoadFailures(const QString& fileName, const QString& directory,
                                   const QList<XmlFiles::LoadResult>& results)
{
    // A file that is present but was not loaded is kept as it was by the
    // saves, until content of its kind replaces it: the operator hears of it
    // once, after the open. A missing file simply means nothing of that kind
    // was stored.
    QStringList lines;
    for (const XmlFiles::LoadResult& result : results) {
        if (result.isReportable())
            lines << QStringLiteral("%1: %2").arg(QDir(directory).relativeFilePath(result.path),
                                                  result.cause);
    }
    // Every list shows its first lines and counts the rest: the box stays on the screen.
    lines = ListText::cut(lines);
    // A fixture whose stored patch can't be placed is kept unpatched; its patch is not lost.
    const QStringList unplaced = ListText::cut(m_showData.unplacedLampDevices());
    // A fixture the show could not take, or an entry it could not read as one, is kept in the
    // project as it is stored.
    const QStringList kept = m_showData.keptLampDevices();
    if (lines.isEmpty() && unplaced.isEmpty() && kept.isEmpty())
        return;
    QString text;
    if (!lines.isEmpty())
        text = tr("The project %1 was opened, but these of its files were not loaded; saving the project "
                  "keeps them as they are until content of their kind is made, and then asks before it "
                  "replaces them:\n%2")
                   .arg(fileName, lines.join(QLatin1Char('\n')));
    // Each further section follows the first as "Also ...".
    const auto addSection = [&](const QStringList& entries, const QString& heading) {
        if (entries.isEmpty())
            return;
        const QString section = heading.arg(entries.join(QLatin1Char('\n')));
        text += text.isEmpty() ? tr("The project %1 was opened, but %2").arg(fileName, section)
                               : QStringLiteral("\n\n") + tr("Also %1").arg(section);
    };
    addSection(unplaced, tr("these fixtures were left unpatched, as their stored patch can't be placed; "
                            "saving the project keeps their stored patch until they are patched again:\n%1"));
    addSection(kept, tr("these fixtures were not loaded; saving the project keeps them as they are stored, "
                        "with their patch and type folder:\n%1"));
    showError(false, tr("Open Project"), text);
}

void GlobalVar::readProjectSettings(const QString& directory)
{
    const QString path = directory + QStringLiteral("/settings.ini");
    // Only looked at: the import opens it through the checked open, which refuses what is no file.
    if (!QFileInfo::exists(path))
        return;
    Preferences* preferences = Preferences::instance();
    if (!preferences->importProjectSettings(path)) {
        qWarning().noquote() << QStringLiteral("%1 can't be read; the settings stay as they are").arg(path);
        return;
    }
    if (PreferencePages* pages = preferences->pages())
        pages->reloadSettings();
    preferences->changesApplied();
}

bool GlobalVar::writeProjectSettings(const QString& directory, QString* cause)
{
    // Written afresh, so keys of an earlier or foreign project file (a password among them) do
    // not travel on; the whole text is on disk, or the save fails.
    return Preferences::instance()->exportProjectSettings(directory + QStringLiteral("/settings.ini"), cause);
}

bool GlobalVar::saveData()
{
    if (m_projectFileName.isEmpty())
        return saveDataAs();
    return saveProject(m_projectFileName);
}

bool GlobalVar::saveDataAs()
{
    return saveDataAs(QString());
}

bool GlobalVar::saveDataAs(const QString& fileName)
{
    QString name = fileName;
    if (name.isEmpty()) {
        const QString proposed =
            m_projectFileName.isEmpty() ? QStringLiteral("untitled.ovx") : m_projectFileName;
        if (ProjectDialogs* dialogs = projectDialogs())
            name = dialogs->saveFileName(tr("Save File As"), proposed, tr("OrviNet Project (*.ovx)"));
        // Cancelled: the project keeps its name.
        if (name.isEmpty())
            return false;
    }
    // A name typed without extension gets the project's, or Open Project's filter would hide
    // the file; an extension of the operator's own is kept as typed.
    if (QFileInfo(name).suffix().isEmpty() && !name.endsWith(QLatin1Char('/')))
        name += QStringLiteral(".ovx");
    // The new name is taken only once the project is really there.
    if (!saveProject(name))
        return false;
    setProjectFileName(name);
    return true;
}

const GlobalVar::OwnerFile* GlobalVar::ownerFile(const QString& name) const
{
    for (const OwnerFile& file : m_ownerFiles) {
        if (file.name == name)
            return &file;
    }
    return nullptr;
}

void GlobalVar::forgetOperatorEdits()
{
    m_rdmDeviceData.operatorEdits().clear();
    m_rdmContainer.operatorEdits().clear();
}

QString GlobalVar::keptFileQuestion(const QString& name, const OperatorEdits& made)
{
    // The box stays within the screen: the first few are named, the rest counted.
    const QStringList lines = ListText::cut(made.notes(), made.count());
    return tr("The file %1 of this project was not loaded when the project was opened. Since then you made "
              "content of its kind:\n%2\n\nKeep the file saves the project with %1 as it was, without that "
              "content. Replace the file saves that content in its place; what the file held is lost. Cancel "
              "saves nothing.")
        .arg(name, lines.join(QLatin1Char('\n')));
}

std::optional<QStringList> GlobalVar::filesToReplace()
{
    QStringList replace;
    for (const OwnerFile& file : qAsConst(m_ownerFiles)) {
        if (!m_keptFiles.contains(file.name) || m_keptFiles.isKeepChosen(file.name))
            continue;
        const OperatorEdits made = file.made();
        if (made.isEmpty())
            continue;
        // Without anyone to ask, the file stays as it was: nothing is lost.
        ProjectDialogs* dialogs = projectDialogs();
        const ProjectDialogs::KeptFileChoice choice =
            dialogs ? dialogs->keepOrReplace(keptFileQuestion(file.name, made))
                    : ProjectDialogs::KeptFileChoice::Keep;
        switch (choice) {
        case ProjectDialogs::KeptFileChoice::Keep:
            // Asked once: the answer holds until the next open.
            m_keptFiles.chooseKeep(file.name);
            break;
        case ProjectDialogs::KeptFileChoice::Replace:
            replace << file.name;
            break;
        case ProjectDialogs::KeptFileChoice::Cancel:
            return std::nullopt;
        }
    }
    return replace;
}

bool GlobalVar::saveProject(const QString& fileName)
{
    // Asked before anything is written: a cancelled save leaves every file as it was.
    const std::optional<QStringList> replace = filesToReplace();
    if (!replace)
        return false;

    if (m_projectOperationRunning) {
        qWarning().noquote()
            << QStringLiteral("%1 was not saved: another project operation is running").arg(fileName);
        return false;
    }
    const QScopedValueRollback<bool> running(m_projectOperationRunning, true);
    emit savingData(true);
    setBusy(true);
    std::optional<ProjectProgress> progress(
        std::in_place, projectDialogs(),
        tr("Saving the project %1").arg(ListText::shortened(QFileInfo(fileName).fileName())));

    QString error;
    bool ok = createDataDirectory();
    if (!ok) {
        error = tr("No working directory can be made in %1.").arg(QDir::tempPath());
    } else {
        const QString directory = m_projectDataDirectory;
        // Every owner saves even when an earlier one failed, so that the
        // message lists all files that could not be written.
        QStringList unwritten;
        // Each file with the cause its save gave.
        const auto failed = [&unwritten, &directory](const QString& file) {
            const QString cause =
                XmlFiles::lastSaveError(QDir::cleanPath(directory + QLatin1Char('/') + file));
            unwritten << (cause.isEmpty() ? file : QStringLiteral("%1 (%2)").arg(file, cause));
        };
        // A file kept from the open goes back as it was instead of its owner's content.
        const auto save = [&](const OwnerFile& file) {
            if (m_keptFiles.contains(file.name) && !replace->contains(file.name)) {
                QString cause;
                if (!m_keptFiles.restore(directory, file.name, &cause))
                    unwritten << QStringLiteral("%1 (%2)").arg(file.name, cause);
                return;
            }
            if (file.save(directory))
                return;
            const QString problem = file.saveProblem ? file.saveProblem() : QString();
            if (problem.isEmpty())
                failed(file.name);
            else
                unwritten << QStringLiteral("%1 (%2)").arg(file.name, problem);
        };
        for (const OwnerFile& file : qAsConst(m_ownerFiles))
            save(file);
        QString settingsCause;
        if (!writeProjectSettings(directory, &settingsCause))
            unwritten << QStringLiteral("settings.ini (%1)").arg(settingsCause);
        if (!unwritten.isEmpty()) {
            ok = false;
            error = tr("%1 could not be written in the working directory %2.")
                        .arg(unwritten.join(QStringLiteral(", ")), directory);
        } else {
            // Packing reads only the working directory's files, which nothing else writes.
            const QSet<QString> ownEntries = ownArchiveEntries();
            progress->run(
                [&] { ok = archiveDirectory(fileName, directory, archiveComment, &error, ownEntries); });
        }
    }
    if (ok) {
        Preferences::instance()->setPref(QStringLiteral("EnvAuto"), QStringLiteral("lastProjectFile"),
                                         fileName);
        // Replaced in the project on disk: from now on the owner's content is the project's.
        for (const QString& file : *replace)
            m_keptFiles.release(file);
    }

    progress.reset();
    setBusy(false);
    emit savingData(false);
    if (!ok)
        showError(true, tr("Save Project"),
                  tr("The project was not saved to %1.\n%2\nAn existing file of that name is unchanged.")
                      .arg(fileName, error));
    return ok;
}

bool GlobalVar::saveProjectLog()
{
    Preferences* preferences = Preferences::instance();
    const QString rdm = QStringLiteral("Rdm");
    const QString logGroup = QStringLiteral("RdmLogPref");
    const QString location =
        QDir::cleanPath(preferences->getPref(rdm, logGroup, QStringLiteral("storageLocation")).toString());
    if (location.isEmpty()) {
        // The snapshot timer calls this again and again: one box per
        // condition, not one per call.
        if (!m_logPathMissingReported) {
            m_logPathMissingReported = true;
            showError(true, tr("Critical Error"), tr("RDM log path not defined"));
        }
        return false;
    }
    m_logPathMissingReported = false;

    const bool utc = preferences->getPref(rdm, logGroup, QStringLiteral("logInUTC")).toBool();
    const QDateTime now = utc ? QDateTime::currentDateTimeUtc() : QDateTime::currentDateTime();
    const QString path = location + QLatin1Char('/') + now.toString(QStringLiteral("yyMMdd_hhmmss")) +
                         QStringLiteral("_projectlog.xml");

    QDomDocument document(QStringLiteral("ProjectLog"));
    {
        const XmlFiles::LoadResult existing = XmlFiles::read(path, document);
        if (existing.status != XmlFiles::LoadResult::Status::Missing && !existing) {
            qWarning().noquote() << QStringLiteral("%1 does not parse (%2); the project log is not written")
                                        .arg(path, existing.cause);
            return false;
        }
    }
    QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("ProjLog")) {
        if (!root.isNull()) {
            qWarning().noquote() << QStringLiteral("%1 is not a project log (root %2); it is left as it is")
                                        .arg(path, root.tagName());
            return false;
        }
        root = document.createElement(QStringLiteral("ProjLog"));
        // The snapshot writer counts the sequence in the store itself; a page's
        // copy would be the number of the last time the pages were loaded.
        const uint sequence = QSettings().value(logGroup + QStringLiteral("/logSequenceNo"), 0).toUInt();
        root.setAttribute(QStringLiteral("seqNo"), QString::number(sequence));
        root.setAttribute(QStringLiteral("dateTime"), now.toString(QStringLiteral("dd/MM/yy - hh:mm:ss")));
        root.setAttribute(QStringLiteral("projectName"),
                          preferences
                              ->getPref(QStringLiteral("General"), QStringLiteral("GeneralProjInfoPref"),
                                        QStringLiteral("projectName"))
                              .toString());
        document.appendChild(root);
    }
    root.appendChild(m_rdmDeviceData.writeRdmData(document));
    root.appendChild(m_networkDeviceData.toXml(document));

    // The first snapshot may come before anything made the storage folder.
    if (!QDir().mkpath(location)) {
        qWarning().noquote()
            << QStringLiteral("%1 can't be written: the folder %2 can't be made").arg(path, location);
        return false;
    }
    // Replaced as a whole: a failed write keeps the sections already there.
    QSaveFile file(path);
    const QByteArray bytes = document.toString(1).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qWarning().noquote() << QStringLiteral("%1 can't be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
