#pragma once

#include "PortLoadCounter.h"

#include <QWidget>
#include <memory>

namespace Ui {
class QuellonPort;
}

// One switch port on the load monitor: receive and transmit bars and rates, dropped frames, legend
// and group.
class QuellonPort : public QWidget
{
    Q_OBJECT
public:
    explicit QuellonPort(QWidget* parent = nullptr);
    ~QuellonPort() override;

    int portNumber() const { return m_portNumber; }
    const QString& legend() const { return m_legend; }

    void setPortNumber(int number);
    void setLegend(const QString& legend);
    // "100fdx" scales the bars to 100 Mbit/s, anything else to 1 Gbit/s.
    void setLinkSpeed(const QString& mode);
    void updateCounters(quint64 rx, quint64 tx, quint64 dropped, quint64 time);
    void setGroupName(const QString& text);
    void setGroupColour(const QString& text);

private:
    void updateTitle();

    std::unique_ptr<Ui::QuellonPort> ui;
    QString m_legend;
    int m_portNumber = 0;
    PortLoadCounter m_counter;
};
