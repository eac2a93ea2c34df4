#pragma once

#include "AppendedRowBatcher.h"
#include "ArtNetLogEntry.h"
#include "MessageType.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

class LogSoundPlayer;

// Table of the Art-Net log: time-stamped network events with their source and kind, coloured by
// kind, each announced by the sound configured for its kind in the settings group "LogMessages".
class ArtNetLogModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Column 0 sorts by the time itself (not by its day-first text), the others by their text.
    enum
    {
        SortRole = Qt::UserRole + 1
    };
    // The log never grows beyond this many entries; the oldest go first.
    static constexpr int MaxEntries = 100000;
    // From this many rows on, new entries wait and are inserted together (AppendedRowBatcher).
    static constexpr int GatherFrom = AppendedRowBatcher::From;
    static constexpr int GatherMs = AppendedRowBatcher::IntervalMs;

    explicit ArtNetLogModel(QObject* parent = nullptr);
    ~ArtNetLogModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void clear();
    const ArtNetLogEntry& entryAt(int row) const { return m_entries[size_t(row)]; }

    // Takes the player that voices the messages and gives it the configured sounds.
    void setSoundPlayer(std::unique_ptr<LogSoundPlayer> player);
    LogSoundPlayer* soundPlayer() const { return m_player.get(); }
    // Where entries get their time from (the wall clock unless a test pins it); shown in local time.
    void setClock(std::function<QDateTime()> clock);

public slots:
    void processLogMessage(const QString& message, const QString& source, MessageType kind,
                           const QString& kindText);
    void configSounds();

private:
    // Inserts the entries gathered since the last insertion.
    void showGatheredEntries();

    std::deque<ArtNetLogEntry> m_entries;
    // The rows the views were told of; later entries wait for the end of the turn.
    int m_shownRows = 0;
    QStringList m_headers;
    std::unique_ptr<LogSoundPlayer> m_player;
    std::function<QDateTime()> m_clock;
    AppendedRowBatcher m_batcher;
};
