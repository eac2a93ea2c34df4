#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class ArtNetEngine;
class QTimer;
namespace Ui {
class NetworkStat;
}

// Shows the received Art-Net bit rate against the chosen link speed, its peak and the packet
// count, read from the engine once a second.
class NetworkStatWidget : public QWidget
{
    Q_OBJECT
public:
    // Bar maximum for "1Gbps": 1024 Mbit/s in the same units as the other two choices.
    static constexpr int GigabitBarMaximum = 1024 * 1048576;

    explicit NetworkStatWidget(QWidget* parent = nullptr);
    ~NetworkStatWidget() override;

    void setArtNetEngine(ArtNetEngine* engine);
    double peak() const { return m_peak; }

    // "1.01 Kbps": bits per second in bps, Kbps or Mbps with two decimals.
    static QString rateText(double bitsPerSecond);

public slots:
    void refreshTimeOut();
    void networkSpeedChanged(int id);
    void artnetResetClicked();

private:
    // The generated form (its header stays private to this library).
    std::unique_ptr<Ui::NetworkStat> ui;
    QTimer* m_refreshTimer;
    QPointer<ArtNetEngine> m_engine;
    double m_peak = 0.0;
};
