/*
 * Shows the registry's universes to item views through a row count of its own, which after
 * construction changes only inside the model's reset, insert or remove brackets. The registry
 * reports additions to artNetUniverseAdded and removal goes through clearAll, while data() reads
 * each cell straight from the registry. A timer drives updateFps, which compares each universe's
 * previous and current frame rate, logs recoveries and failures, and then tells the views once.
 * The timer starts with the first row and stops itself at a tick that finds none.
 */
#include "ArtNetUniverseModel.h"

#include "ArtNetUniverseItem.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"

#include <QBrush>
#include <QTimer>

ArtNetUniverseModel::ArtNetUniverseModel(NetworkDeviceData* registry, QObject* parent)
    : QAbstractTableModel(parent), m_registry(registry), m_timer(new QTimer)
{
    // Queued connections look argument types up by name at run time, so sendArtNetLogMessage needs
    // MessageType registered to cross threads.
    qRegisterMetaType<MessageType>("MessageType");
    m_headers << tr("Source") << tr("Universe") << tr("FPS") << tr("Channels");
    m_rowCount = m_registry ? m_registry->universeCount() : 0;
    // The frame-rate window is measured exactly, but a coarse timer would stretch it by up to
    // 5 % and make the shown rate wobble.
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(HealthInterval);
    connect(m_timer, &QTimer::timeout, this, &ArtNetUniverseModel::updateFps);
    // Without universes there is no health to watch: the timer runs from the first one on.
    if (m_rowCount > 0)
        m_timer->start();
}

ArtNetUniverseModel::~ArtNetUniverseModel()
{
    // The timer was created without a parent, so it has to be deleted here.
    m_timer->stop();
    delete m_timer;
}

int ArtNetUniverseModel::rowCount(const QModelIndex& parent) const
{
    // Cells of a table have no children, so a valid parent gets 0 rows.
    return parent.isValid() ? 0 : m_rowCount;
}

int ArtNetUniverseModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant ArtNetUniverseModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 &&
        section < m_headers.size())
        return m_headers.at(section);
    return QVariant();
}

QString ArtNetUniverseModel::universeText(quint16 portAddress)
{
    // Hexadecimal is padded with zeros to four digits, so 300 gives 0x012c (300).
    return QStringLiteral("0x%1 (%2)").arg(portAddress, 4, 16, QLatin1Char('0')).arg(portAddress);
}

QVariant ArtNetUniverseModel::data(const QModelIndex& index, int role) const
{
    // Checked against the count the views know, as the registry may already hold a universe that
    // has not been announced yet.
    if (!index.isValid() || index.row() >= m_rowCount)
        return QVariant();
    const ArtNetUniverseItem* item = m_registry->universeAt(index.row());
    if (!item)
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case 0:
            return item->sourceAddress().toString();
        case 1:
            return universeText(item->universe());
        case 2:
            // Two significant digits: 43.6 shows as 44 and 0.667 as 0.67.
            return QStringLiteral("%1").arg(item->lastFrameRate(), 0, 'g', 2);
        case 3:
            return item->channelCount();
        default:
            return QVariant();
        }
    case SortRole:
        switch (column) {
        // IPv4 sources sort by their 32-bit number, which puts a host ending in .9 before one
        // ending in .10, where text would reverse them. An address without an IPv4 form sorts by
        // its text.
        case 0: {
            bool isIpv4 = false;
            const quint32 ipv4 = item->sourceAddress().toIPv4Address(&isIpv4);
            return isIpv4 ? QVariant(ipv4) : QVariant(item->sourceAddress().toString());
        }
        case 1:
            return int(item->universe());
        case 2:
            return item->lastFrameRate();
        case 3:
            return item->channelCount();
        default:
            return QVariant();
        }
    case Qt::ToolTipRole: {
        const NetworkPeer* peer = m_registry->findPeer(item->sourceAddress());
        return (peer ? peer->artNetShortNames() : QString()) + tr("\nPacket count: ") +
               QString::number(item->packetCount());
    }
    case Qt::TextAlignmentRole:
        return column >= 0 && column < 4 ? QVariant(int(Qt::AlignCenter)) : QVariant();
    case Qt::ForegroundRole:
        if (item->lastFrameRate() == 0)
            return QBrush(Qt::red);
        return QVariant();
    default:
        return QVariant();
    }
}

void ArtNetUniverseModel::artNetUniverseAdded(int row)
{
    const int total = m_registry->universeCount();
    // Only rows the registry really holds can be announced, at a place the views know.
    if (row < 0 || row > m_rowCount || m_rowCount >= total) {
        // With 3 known rows and 4 in the registry, rows 0 to 3 are inserted singly. With only 3 in
        // the registry nothing is left to insert, so the views read everything anew, at the price
        // of their selection.
        beginResetModel();
        m_rowCount = total;
        endResetModel();
    } else {
        beginInsertRows(QModelIndex(), row, row);
        ++m_rowCount;
        endInsertRows();
    }
    if (m_rowCount > 0 && !m_timer->isActive())
        m_timer->start();
    emit universeCountChanged(m_registry->universeCount());
}

bool ArtNetUniverseModel::isWatchingHealth() const
{
    return m_timer->isActive();
}

void ArtNetUniverseModel::clearAll()
{
    // Qt does not allow a removal from row 0 to row -1, so an empty model clears the registry
    // without announcing one.
    if (m_rowCount > 0) {
        beginRemoveRows(QModelIndex(), 0, m_rowCount - 1);
        m_registry->clearUniverses();
        m_rowCount = 0;
        endRemoveRows();
    } else {
        m_registry->clearUniverses();
    }
    emit universeCountChanged(m_registry->universeCount());
}

ArtNetUniverseItem* ArtNetUniverseModel::universeAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_rowCount)
        return nullptr;
    return m_registry->universeAt(index.row());
}

QString ArtNetUniverseModel::kindText(quint16 portAddress)
{
    return tr("Universe %1").arg(universeText(portAddress));
}

void ArtNetUniverseModel::updateFps()
{
    const int rows = m_rowCount;
    if (rows == 0) {
        // clearAll leaves the timer running. The next tick ends it here, and artNetUniverseAdded
        // starts it again.
        m_timer->stop();
        return;
    }
    for (int i = 0; i < rows; ++i) {
        ArtNetUniverseItem* item = m_registry->universeAt(i);
        if (!item)
            continue;
        // Both rates are read before settleFrameRate is called below. A rate that has just dropped
        // (previous 40, now 0) matches neither branch, so that tick is not counted as idle; only
        // silence following silence is. Five idle ticks in a row span four intervals, 6 seconds
        // from the first to the fifth.
        const double previous = item->previousFrameRate();
        const double now = item->frameRate();
        if (now != 0 && previous == 0) {
            emit sendArtNetLogMessage(tr("recovered"), item->sourceAddress().toString(), MessageRecovered,
                                      kindText(item->universe()));
        } else if (now == 0 && previous == 0) {
            item->addIdleTicks(1);
            // Once per silence: the count only comes back to this value after 65,536 more ticks.
            if (item->idleTicks() == FailedAfterIdleTicks)
                emit sendArtNetLogMessage(tr("failed"), item->sourceAddress().toString(), MessageFailed,
                                          kindText(item->universe()));
        }
        item->settleFrameRate();
    }
    // One notification for the whole table (thousands of single-row ones would each make a
    // sorted view re-sort), and only for the columns that can change: a view sorted by source
    // or universe then need not sort again.
    if (rows > 0)
        emit dataChanged(index(0, 2), index(rows - 1, 3));
}
