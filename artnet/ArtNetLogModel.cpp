/*
 * Stores log entries in arrival order and shows them as a four-column table, oldest row first. The
 * store may run ahead of the table: m_shownRows counts the rows announced to the views, and
 * entries past it wait until showGatheredEntries() inserts them as one range. A new message may
 * first trim the oldest rows, then is stamped, stored at once or held back, and voiced whether or
 * not its row is shown yet. The sounds come from the settings and go to the player when one is
 * set.
 */
#include "ArtNetLogModel.h"

#include "LogSoundPlayer.h"

#include <QColor>
#include <QSettings>

namespace {
const QString timeFormat = QStringLiteral("dd/MM/yy - hh:mm:ss");
// Trimming one entry at a time would make every message at the cap shift the whole view.
constexpr int trimChunk = ArtNetLogModel::MaxEntries / 100;
} // namespace

ArtNetLogModel::ArtNetLogModel(QObject* parent)
    : QAbstractTableModel(parent), m_clock([] {
          // UTC is told at once; the local time costs a look at the time zone, which the row pays
          // only when it is shown.
          return QDateTime::currentDateTimeUtc();
      }),
      m_batcher(this, [this] { showGatheredEntries(); })
{
    // Lets the type travel as an argument through queued signal connections.
    qRegisterMetaType<MessageType>("MessageType");
    m_headers << tr("Time") << tr("Message") << tr("Source") << tr("Kind");
    configSounds();
}

ArtNetLogModel::~ArtNetLogModel() = default;

int ArtNetLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shownRows;
}

int ArtNetLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant ArtNetLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 &&
        section < m_headers.size())
        return m_headers.at(section);
    return QVariant();
}

QVariant ArtNetLogModel::data(const QModelIndex& index, int role) const
{
    // Entries still held back lie past rowCount() and give nothing here.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    const ArtNetLogEntry& entry = m_entries[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case SortRole:
        switch (index.column()) {
        case 0:
            return role == SortRole ? QVariant(entry.time)
                                    : QVariant(entry.time.toLocalTime().toString(timeFormat));
        case 1:
            return entry.message;
        case 2:
            return entry.source;
        case 3:
            return entry.kindText;
        default:
            return QVariant();
        }
    case Qt::ForegroundRole:
        switch (entry.kind) {
        case MessageFailed:
            return QColor(Qt::red);
        case MessageRecovered:
            return QColor(Qt::green);
        case MessageNotice:
            return QColor(Qt::blue);
        default:
            return QVariant();
        }
    default:
        return QVariant();
    }
}

void ArtNetLogModel::clear()
{
    beginResetModel();
    m_entries.clear();
    m_shownRows = 0;
    endResetModel();
}

void ArtNetLogModel::setSoundPlayer(std::unique_ptr<LogSoundPlayer> player)
{
    m_player = std::move(player);
    // The constructor ran this without a player, which could only create missing keys; this run
    // hands over the sounds.
    configSounds();
}

void ArtNetLogModel::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

void ArtNetLogModel::processLogMessage(const QString& message, const QString& source, MessageType kind,
                                       const QString& kindText)
{
    // The removal counts in shown rows, so the gathered entries are inserted first. With 100000
    // entries stored, excess is 100000 - 100000 + 1000 = 1000, which leaves 99000 and room for
    // 1000 messages before the next trim.
    if (m_entries.size() >= size_t(MaxEntries)) {
        showGatheredEntries();
        const int excess = int(m_entries.size()) - MaxEntries + trimChunk;
        beginRemoveRows(QModelIndex(), 0, excess - 1);
        m_entries.erase(m_entries.begin(), m_entries.begin() + excess);
        m_shownRows -= excess;
        endRemoveRows();
    }
    const int row = int(m_entries.size());
    ArtNetLogEntry entry{message, source, int(kind), m_clock(), kindText};
    // A row inserted directly must be the one right after the shown rows, so holding back has to
    // go on while earlier entries wait.
    if (m_batcher.holdBack(row)) {
        m_entries.push_back(std::move(entry));
    } else {
        beginInsertRows(QModelIndex(), row, row);
        m_entries.push_back(std::move(entry));
        m_shownRows = row + 1;
        endInsertRows();
    }
    // A kind outside 0..3 has no sound of its own.
    if (m_player && int(kind) >= 0 && int(kind) < MessageTypeCount)
        m_player->play(int(kind));
}

void ArtNetLogModel::showGatheredEntries()
{
    m_batcher.shown();
    const int count = int(m_entries.size());
    // Nothing is left to insert when a trim has already shown the waiting entries or clear() has
    // dropped them.
    if (count <= m_shownRows)
        return;
    // With 500 rows shown and 503 entries stored, rows 500 to 502 go in as one range.
    beginInsertRows(QModelIndex(), m_shownRows, count - 1);
    m_shownRows = count;
    endInsertRows();
}

void ArtNetLogModel::configSounds()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("LogMessages"));
    for (int kind = 0; kind < MessageTypeCount; ++kind) {
        const QString key = QStringLiteral("sound/%1").arg(kind);
        // Every kind gets its key on the first start, so the operator finds where to put a file.
        if (!settings.contains(key))
            settings.setValue(key, QString());
        if (m_player)
            m_player->setSound(kind, settings.value(key, QString()).toString());
    }
    settings.endGroup();
}
