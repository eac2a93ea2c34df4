#pragma once

#include "LampPatchRefusal.h"
#include "ShowData.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QModelIndexList>
#include <QStringList>

#include <cstddef>

class LampDevice;

// The show's fixtures as a tree for the schedule: one top-level row per fixture in schedule order,
// its parts below, then one row per fixture the open of the project could not take (its ID, stored
// maker and type folder, and why it is not loaded); the columns give ID, maker, type, legend,
// patch and lock.
class PipvelDeviceScheduleModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column
    {
        IdColumn = 0,
        ManufacturerColumn = 1,
        TypeColumn = 2,
        LegendColumn = 3,
        PatchedColumn = 4,
        LockColumn = 5
    };

    explicit PipvelDeviceScheduleModel(ShowData& show, QObject* parent = nullptr);

    // The role of a row's key, which outlasts a reset of the model, for a view to find its rows
    // again: a fixture's ID on a top-level row (loaded or not), a part's number below it; none for
    // a fixture the open could not take whose entry holds no usable ID.
    static constexpr int KeyRole = Qt::UserRole;

    // The protocol names the "Patched" cells are written with; none until set.
    void setProtocolNames(const QHash<int, QString>* names) { m_protocolNames = names; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The fixtures of the top-level rows among indexes (column 0 only; parts never count).
    QList<LampDevice*> selectedLampDevices(const QModelIndexList& indexes) const;
    QList<int> selectedRootIds(const QModelIndexList& indexes) const;
    // "Device %1: %2" with ID and why it is not loaded, one line for each row among indexes of a
    // fixture the open could not take, by ID, the first ones named and the rest counted; empty when
    // there is none.
    QString notLoadedText(const QModelIndexList& indexes) const;
    // Removes the fixtures of the top-level rows among indexes, loaded or not, each run of rows at
    // once; more runs than maxRunsRemovedOneByOne go in one reset.
    void removeLampDevices(const QModelIndexList& indexes);
    static constexpr std::size_t maxRunsRemovedOneByOne = 16;
    // Unpatched fixtures keep no pending patch either: the operator wants them unpatched.
    void unpatchLampDevices(const QModelIndexList& indexes);
    // Places each selected unpatched fixture at its pending patch (ShowData::patchPendingLampDevices);
    // returns the fixtures left unpatched.
    QList<LampPatchRefusal> patchLampDevices(const QModelIndexList& indexes);

    // Where the device's flagged parts start, e.g. "ArtNet 0-1 / ArtNet 0-17"; empty when
    // nothing is patched.
    QString patchText(const LampDevice* device, bool nested = false) const;
    QVariant deviceData(const QModelIndex& index, const LampDevice* device, int role) const;

private slots:
    void lampDeviceItemAdded(int row);
    void lampDeviceItemChanged(int row);
    void lampDeviceDataAboutToBeCleared();
    void lampDeviceDataCleared();
    void lampDevicesAboutToBeLoaded();
    void lampDevicesLoaded();

private:
    LampDevice* deviceOf(const QModelIndex& index) const;
    // The kept fixture of a top-level row, or null for a fixture's row.
    const KeptLampDevices::Device* keptAt(int row) const;
    QVariant keptData(const QModelIndex& index, const KeptLampDevices::Device& kept, int role) const;
    static int subDeviceNumber(const LampDevice* parent, const LampDevice* device);
    static LampDevice* subDeviceAt(const LampDevice* parent, int number);

    ShowData& m_show;
    const QStringList m_headerLabels;
    const QHash<int, QString>* m_protocolNames = nullptr;
    // The loaded fixtures' rows the views know of (the show files a new fixture before it says so);
    // the kept fixtures' rows follow.
    int m_loadedRows;
    // While an open adds fixtures, the model is being reset: no row is announced one by one.
    bool m_loading = false;
};
