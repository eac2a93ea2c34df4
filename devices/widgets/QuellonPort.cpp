#include "QuellonPort.h"

#include "ui_QuellonPort.h"

QuellonPort::QuellonPort(QWidget* parent) : QWidget(parent), ui(new Ui::QuellonPort)
{
    ui->setupUi(this);
}

QuellonPort::~QuellonPort() = default;

void QuellonPort::setPortNumber(int number)
{
    m_portNumber = number;
    updateTitle();
}

void QuellonPort::setLegend(const QString& legend)
{
    m_legend = legend;
    updateTitle();
}

void QuellonPort::updateTitle()
{
    ui->portGroupBox->setTitle(QStringLiteral("%1: %2").arg(m_portNumber).arg(m_legend));
}

void QuellonPort::setLinkSpeed(const QString& mode)
{
    const int maximum = mode == QLatin1String("100fdx") ? 100 * 1024 * 1024 : 1024 * 1024 * 1024;
    ui->rxBar->setRange(0, maximum);
    ui->txBar->setRange(0, maximum);
}

void QuellonPort::updateCounters(quint64 rx, quint64 tx, quint64 dropped, quint64 time)
{
    const PortLoadCounter::Update update = m_counter.update(rx, tx, dropped, time);
    if (update.hasRates) {
        if (update.rxRate != ui->rxBar->value()) {
            ui->rxBar->setValue(update.rxRate);
            ui->rxBar->repaint();
        }
        ui->rxLoad->setText(tr("%1 Rx").arg(PortLoadCounter::formatRate(update.rxRate)));
        if (update.txRate != ui->txBar->value()) {
            ui->txBar->setValue(update.txRate);
            ui->txBar->repaint();
        }
        ui->txLoad->setText(tr("%1 Tx").arg(PortLoadCounter::formatRate(update.txRate)));
    }
    if (update.droppedChanged)
        ui->dropLabel->setText(tr("%1 dropped").arg(update.dropped));
}

void QuellonPort::setGroupName(const QString& text)
{
    ui->groupLabel->setText(text);
}

void QuellonPort::setGroupColour(const QString& text)
{
    setStyleSheet(QStringLiteral("#frame { border: 3px solid %1; }").arg(text));
}
