#include "QuellonPort.h"

#include "ui_QuellonPort.h"

#include <QColor>
#include <QFontMetrics>
#include <QLabel>

QuellonPort::QuellonPort(QWidget* parent) : QWidget(parent), ui(new Ui::QuellonPort)
{
    ui->setupUi(this);
    // Group names come from the switch: shown as they are, never read as markup.
    for (QLabel* label : {ui->txLoad, ui->rxLoad, ui->dropLabel, ui->groupLabel}) {
        label->setTextFormat(Qt::PlainText);
        // The texts grow with the counters: they never decide the tile's width.
        label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
    }
    ui->dropLabel->setWordWrap(true);
    ui->groupLabel->setWordWrap(true);
    // Wide enough for the widest rate text, and fixed: the monitor keeps its width as numbers grow.
    const QFontMetrics rateMetrics(ui->txLoad->font());
    int rateWidth = 0;
    for (const char* unit : {"bits", "Kb", "Mb", "Gb", "Tb"})
        rateWidth = qMax(
            rateWidth, rateMetrics.horizontalAdvance(QStringLiteral("1023 %1 Rx").arg(QLatin1String(unit))));
    setFixedWidth(qMax(sizeHint().width(), rateWidth + 12));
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
    // A long legend is cut to the tile (and shown whole as the tip) rather than widening it.
    const QString title = QStringLiteral("%1: %2").arg(m_portNumber).arg(m_legend);
    const QFontMetrics metrics(ui->portGroupBox->font());
    ui->portGroupBox->setTitle(metrics.elidedText(title, Qt::ElideRight, width() - 12));
    ui->portGroupBox->setToolTip(title);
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
    // Only a colour goes into the style sheet: anything else the switch sends could restyle the tile.
    if (!QColor::isValidColor(text))
        return;
    setStyleSheet(QStringLiteral("#frame { border: 3px solid %1; }").arg(text));
}
