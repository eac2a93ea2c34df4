#pragma once

#include "QuellonRecords.h"

#include <QHash>
#include <QWidget>
#include <memory>

class QLabel;
class QuellonLoadPoller;
class QuellonPort;
namespace Ui {
class QuellonLoadMonitor;
}

// The window of a switch's live port load, temperatures and fans, read from its web interface while
// the window is shown.
class QuellonLoadMonitor : public QWidget
{
    Q_OBJECT
public:
    QuellonLoadMonitor(const QString& address, int productId, QWidget* parent = nullptr);
    ~QuellonLoadMonitor() override;

    QuellonLoadPoller* poller() const { return m_poller; }
    // The tile of a 0-based port index, or null.
    QuellonPort* tile(int index) const { return m_tiles.value(index); }
    int tileCount() const { return m_tiles.size(); }
    QLabel* sensorLabel(QuellonRecords::Sensor sensor) const;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void buildTiles(int count);
    void setLinkSpeed(int portIndex, const QString& mode);
    void showPoeFans();
    void setLegend(int portIndex, const QString& legend);
    void setSensor(QuellonRecords::Sensor sensor, const QString& text);
    void setGroup(int portIndex, const QString& name, const QString& colour);
    void updateCounters(int portIndex, quint64 rx, quint64 tx, quint64 dropped, quint64 time);

private:
    std::unique_ptr<Ui::QuellonLoadMonitor> ui;
    QuellonLoadPoller* m_poller;
    QHash<int, QuellonPort*> m_tiles;
};
