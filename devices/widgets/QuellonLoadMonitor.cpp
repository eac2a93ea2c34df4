#include "QuellonLoadMonitor.h"

#include "AuthDialog.h"
#include "QuellonLoadPoller.h"
#include "QuellonPort.h"
#include "WebInterfaceSignIn.h"

#include "ui_QuellonLoadMonitor.h"

QuellonLoadMonitor::QuellonLoadMonitor(const QString& address, int productId, QWidget* parent)
    : QWidget(parent), ui(new Ui::QuellonLoadMonitor),
      m_poller(new QuellonLoadPoller(address, productId, this))
{
    ui->setupUi(this);
    setWindowTitle(address);
    setAttribute(Qt::WA_QuitOnClose, false);
    const QList<QuellonRecords::Sensor> hidden = QuellonRecords::hiddenSensors(productId);
    for (QuellonRecords::Sensor sensor : hidden)
        sensorLabel(sensor)->hide();

    m_poller->setShownCheck([this] { return isVisible(); });
    WebInterfaceSignIn* signIn = m_poller->signIn();
    signIn->setPrompt(AuthDialog::prompt(this, Qt::WindowModal));
    // A hidden monitor has nobody looking at it: a challenge then simply fails.
    signIn->setPromptAllowed([this] { return isVisible(); });

    connect(m_poller, &QuellonLoadPoller::portCountChanged, this, &QuellonLoadMonitor::buildTiles);
    connect(m_poller, &QuellonLoadPoller::linkSpeedRead, this, &QuellonLoadMonitor::setLinkSpeed);
    connect(m_poller, &QuellonLoadPoller::poeFansDetected, this, &QuellonLoadMonitor::showPoeFans);
    connect(m_poller, &QuellonLoadPoller::legendRead, this, &QuellonLoadMonitor::setLegend);
    connect(m_poller, &QuellonLoadPoller::sensorRead, this, &QuellonLoadMonitor::setSensor);
    connect(m_poller, &QuellonLoadPoller::groupRead, this, &QuellonLoadMonitor::setGroup);
    connect(m_poller, &QuellonLoadPoller::countersRead, this, &QuellonLoadMonitor::updateCounters);
    connect(m_poller, &QuellonLoadPoller::failed, this, &QWidget::close);
}

QuellonLoadMonitor::~QuellonLoadMonitor() = default;

QLabel* QuellonLoadMonitor::sensorLabel(QuellonRecords::Sensor sensor) const
{
    switch (sensor) {
    case QuellonRecords::Temp1:
        return ui->temp1;
    case QuellonRecords::Temp2:
        return ui->temp2;
    case QuellonRecords::Temp3:
        return ui->temp3;
    case QuellonRecords::Fan1:
        return ui->fan1;
    case QuellonRecords::Fan2:
        return ui->fan2;
    case QuellonRecords::Fan3:
        return ui->fan3;
    case QuellonRecords::Fan4:
        return ui->fan4;
    }
    return nullptr;
}

void QuellonLoadMonitor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_poller->start();
}

void QuellonLoadMonitor::buildTiles(int count)
{
    // The old tiles leave the layout before the new ones take their cells.
    qDeleteAll(m_tiles);
    m_tiles.clear();
    for (int i = 0; i < count; ++i) {
        auto* port = new QuellonPort(ui->portsBox);
        m_tiles.insert(i, port);
        const QuellonRecords::TilePosition position = QuellonRecords::tilePosition(i, count);
        ui->portLayout->addWidget(port, position.row, position.column);
    }
}

void QuellonLoadMonitor::setLinkSpeed(int portIndex, const QString& mode)
{
    if (QuellonPort* port = tile(portIndex)) {
        port->setLinkSpeed(mode);
        port->setPortNumber(portIndex + 1);
    }
}

void QuellonLoadMonitor::showPoeFans()
{
    ui->fan3->show();
    ui->fan4->show();
}

void QuellonLoadMonitor::setLegend(int portIndex, const QString& legend)
{
    if (QuellonPort* port = tile(portIndex))
        port->setLegend(legend);
}

void QuellonLoadMonitor::setSensor(QuellonRecords::Sensor sensor, const QString& text)
{
    sensorLabel(sensor)->setText(text);
}

void QuellonLoadMonitor::setGroup(int portIndex, const QString& name, const QString& colour)
{
    if (QuellonPort* port = tile(portIndex)) {
        port->setGroupName(name);
        port->setGroupColour(colour);
    }
}

void QuellonLoadMonitor::updateCounters(int portIndex, quint64 rx, quint64 tx, quint64 dropped, quint64 time)
{
    if (QuellonPort* port = tile(portIndex))
        port->updateCounters(rx, tx, dropped, time);
}
