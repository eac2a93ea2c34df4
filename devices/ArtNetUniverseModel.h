#pragma once

#include "MessageType.h"

#include <QAbstractTableModel>
#include <QStringList>

class ArtNetUniverseItem;
class NetworkDeviceData;
class QTimer;

// Table of the received universes (source, universe, frame rate, channel count) over the
// registry's flat rows. Every 1500 ms it settles the frame rates and reports universes that fall
// silent ("failed", on the fifth idle tick) or come back ("recovered") to the Art-Net log.
class ArtNetUniverseModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Numbers for the numeric columns, so that sorting is numeric.
    enum
    {
        SortRole = Qt::UserRole + 1
    };
    static constexpr int HealthInterval = 1500;
    static constexpr int FailedAfterIdleTicks = 5;

    ArtNetUniverseModel(NetworkDeviceData* registry, QObject* parent = nullptr);
    ~ArtNetUniverseModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Removes every universe (the registry deletes them).
    void clearAll();
    ArtNetUniverseItem* universeAt(const QModelIndex& index) const;
    NetworkDeviceData* registry() const { return m_registry; }
    // Whether the health watch (frame rates, failed and recovered universes) is running.
    bool isWatchingHealth() const;

    // "0x000a (10)": the port-address in hexadecimal and decimal.
    static QString universeText(quint16 portAddress);
    // "Universe 0x000a (10)": the kind text of the health messages.
    static QString kindText(quint16 portAddress);

public slots:
    // The registry added a universe at this flat row.
    void artNetUniverseAdded(int row);

signals:
    void sendArtNetLogMessage(QString message, QString source, MessageType kind, QString kindText);
    void universeCountChanged(int count);

private slots:
    void updateFps();

private:
    NetworkDeviceData* m_registry;
    QStringList m_headers;
    QTimer* m_timer;
    // The rows the attached views know of; follows the registry through artNetUniverseAdded and
    // clearAll, so insertions are announced the way item views expect.
    int m_rowCount = 0;
};
