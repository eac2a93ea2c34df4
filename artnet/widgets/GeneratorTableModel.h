#pragma once

#include <QAbstractTableModel>
#include <QModelIndexList>
#include <QStringList>

class QWidget;

class DmxSlotLabels;
class GeneratorData;
class GeneratorControls;

// Table of the DMX generators, one row per generator in GeneratorData's
// order; edits go straight to the generators, no copy is kept here.
class GeneratorTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        StateColumn = 0,
        NameColumn,
        ProtocolColumn,
        PriorityColumn,
        StartColumn,
        StopColumn,
        FunctionColumn,
        FpsColumn,
        SyncColumn,
        ColumnCount
    };

    // slotLabels (not owned, may be null) titles the faders of the control panels it opens.
    explicit GeneratorTableModel(GeneratorData& data, const DmxSlotLabels* slotLabels = nullptr,
                                 QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    bool isControlGenerator(const QModelIndex& index) const;
    // Opens (or shows again) the control panel of the one Control generator among the indexes;
    // a new panel is a window of owner (it stays above it), when one is given.
    void showControlPanel(const QModelIndexList& indexes, QWidget* owner = nullptr);
    void removeGenerators(const QModelIndexList& indexes);

    GeneratorData& generatorData() const { return m_data; }

public slots:
    void addGenerator();
    void generatorAdded(int index);
    void generatorDataCleared();

private:
    GeneratorControls* generatorOf(const QModelIndex& index) const;
    void setRange(int row, quint32 first, quint32 last);
    void limitRange(int row);
    void announce(int row, int column);

    GeneratorData& m_data;
    const DmxSlotLabels* m_slotLabels;
    QStringList m_titles;
};
