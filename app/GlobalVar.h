#pragma once

#include "CommandLineSwitches.h"
#include "GeneratorData.h"
#include "KeptProjectFiles.h"
#include "NetworkDeviceData.h"
#include "NodePatchMapper.h"
#include "OperatorEdits.h"
#include "ProfileMapData.h"
#include "RdmContainer.h"
#include "RdmDeviceData.h"
#include "ShowData.h"
#include "ShowSlotLabels.h"
#include "XmlFiles.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ProjectDialogs;
class QTemporaryDir;
class RdmControl;

// The one application-wide state object: owns every data model of the open
// project, the command-line switches, the protocol tables, the chosen
// interface and the day/night flag, and carries the project operations.
class GlobalVar : public QObject
{
    Q_OBJECT
public:
    static GlobalVar& instance();

    // Stops the generator thread and the node threads and releases what needs the application
    // object while it still exists. Safe to call more than once.
    static void tearDown();

    RdmDeviceData& rdmDeviceData() { return m_rdmDeviceData; }
    RdmContainer& rdmContainer() { return m_rdmContainer; }
    ShowData& showData() { return m_showData; }
    NetworkDeviceData& networkDeviceData() { return m_networkDeviceData; }
    NodePatchMapper& nodePatchMapper() { return m_nodePatchMapper; }
    GeneratorData& generatorData() { return m_generatorData; }
    ProfileMapData& profileMapData() { return m_profileMapData; }
    // The show's labels of patched DMX slots, for the generator panels.
    const DmxSlotLabels& slotLabels() const { return m_slotLabels; }
    QHash<QString, int>& lampCategories() { return m_lampCategories; }
    QHash<QString, int>& lampChannelNames() { return m_lampChannelNames; }
    // Fills each empty enumeration table from the fixture library's schema; a filled table
    // never changes. Runs at construction, when the library path changes and after a library
    // install. A schema that is present but not read is named to the operator.
    void loadLampEnumerations();
    QHash<int, QString>& protocolNames() { return m_generatorData.protocols().names(); }
    QHash<int, QPair<int, int>>& protocolRanges() { return m_generatorData.protocols().ranges(); }

    RdmControl* rdmControl() const { return m_rdmControl; }
    // The controller of the RDM devices: it follows the project's saves, writes the project
    // log of its snapshots and makes the endpoint tables the RDM windows show.
    void setRdmControl(RdmControl* control);
    QString interfaceAddress() const { return m_interfaceAddress; }
    void setInterfaceAddress(const QString& address) { m_interfaceAddress = address; }
    quint32 interfaceIpv4() const;
    bool isDayStyle() const { return m_dayStyle; }
    void setDayStyle(bool day);

    // The working directory of the open project: "OrviNetData" inside a
    // private directory of this process. Opening a project replaces it.
    QString projectDataDirectory() const { return m_projectDataDirectory; }
    QString projectFileName() const { return m_projectFileName; }

    // The questions, file dialogs and error boxes of the project operations:
    // the one set here, else the one the program installed, else none.
    ProjectDialogs* projectDialogs() const;
    void setProjectDialogs(ProjectDialogs* dialogs) { m_projectDialogs = dialogs; }

    // Command-line switches.
    const CommandLineSwitches& switches() const { return m_switches; }
    bool rdmErrorLogEnabled() const { return m_switches.rdmErrorLogEnabled(); }
    int rdmErrorValue() const { return m_switches.rdmErrorValue(); }
    bool rdmForceDiscovery() const { return m_switches.rdmForceDiscovery(); }
    bool isTestMode() const { return m_switches.isTestMode(); }
    int timeout() const { return m_switches.timeout(); }

    // Opens the project of the preference "lastProjectFile"; true when one was
    // opened.
    bool openLastProject();
    // Appends the RDM devices and the device network to this second's
    // project log; true when the log was written.
    bool saveProjectLog();

    // The project operations return true when they did what was asked: a
    // cancelled dialog or a failure (already shown to the operator) gives
    // false.
public slots:
    bool saveData();
    bool saveDataAs();
    bool saveDataAs(const QString& fileName);
    bool openData();
    bool openDataFile(const QString& fileName);
    bool newData();
    // newData without its question, for a caller that has asked already.
    bool newProject();

signals:
    // The project's file name was set, or emptied by New.
    void projectFileNameChanged();
    void savingData(bool saving);

private:
    GlobalVar();
    ~GlobalVar() override;

    void clearProject();
    bool loadProject(const QString& fileName);
    XmlFiles::LoadResult firstRefusedXmlFile(const QString& directory) const;
    // The archive entry names of the files every save writes: they are not counted toward the
    // archive's bound of entries.
    QSet<QString> ownArchiveEntries() const;
    void reportLoadFailures(const QString& fileName, const QString& directory,
                            const QList<XmlFiles::LoadResult>& results);
    bool saveProject(const QString& fileName);
    // One data owner's project file: its name, the owner's save into a directory, why a save of it
    // failed when the file itself was written (none: only the file's own cause), and what the
    // operator made of its kind since the project was opened.
    struct OwnerFile
    {
        QString name;
        std::function<bool(const QString& directory)> save;
        std::function<QString()> saveProblem;
        std::function<OperatorEdits()> made;
    };
    // The owner file of a name relative to the project data directory, or null.
    const OwnerFile* ownerFile(const QString& name) const;
    // Asks before a kept file is replaced by content the operator made since the open: the names
    // to replace, or nothing when the operator cancelled the save.
    std::optional<QStringList> filesToReplace();
    // The question for a kept file of which the operator made what.
    static QString keptFileQuestion(const QString& name, const OperatorEdits& made);
    // Forgets what the operator made: a project was opened or started.
    void forgetOperatorEdits();
    void setProjectFileName(const QString& name);
    bool createDataDirectory();
    bool emptyDataDirectory();
    bool writeProjectSettings(const QString& directory, QString* cause);
    void readProjectSettings(const QString& directory);
    void showError(bool critical, const QString& title, const QString& text);
    void setBusy(bool busy);

    RdmDeviceData m_rdmDeviceData;
    RdmContainer m_rdmContainer;
    ShowData m_showData;
    QHash<QString, int> m_lampCategories;
    QHash<QString, int> m_lampChannelNames;
    QString m_projectDataDirectory;
    QString m_projectFileName;
    NetworkDeviceData m_networkDeviceData;
    CommandLineSwitches m_switches;
    RdmControl* m_rdmControl = nullptr;
    // Destroyed before the show (members go in reverse order); tearDown() and the destructor
    // clear the show first, so no patch channel outlives it.
    NodePatchMapper m_nodePatchMapper;
    GeneratorData m_generatorData;
    QString m_interfaceAddress;
    bool m_dayStyle = true;
    ProfileMapData m_profileMapData;
    ShowSlotLabels m_slotLabels{m_showData};

    std::unique_ptr<QTemporaryDir> m_stagingDirectory; // holds the project data directory
    KeptProjectFiles m_keptFiles;                      // the opened project's files that were not loaded
    QList<OwnerFile> m_ownerFiles;                     // in the order the saves write them
    ProjectDialogs* m_projectDialogs = nullptr;
    bool m_logPathMissingReported = false;
    // An open or a save is under way: the program answers meanwhile, but starts no second one.
    bool m_projectOperationRunning = false;
};
