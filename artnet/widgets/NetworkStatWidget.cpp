#include "NetworkStatWidget.h"

#include "ArtNetEngine.h"
#include "ui_NetworkStat.h"

#include <QLabel>
#include <QTimer>

#include <algorithm>

namespace {

// Sets a once-a-second value without relaying out the window: a label of fixed size changes only
// its own pixels, while a label that may grow asks every layout up to the main window to be
// computed again. It grows (the one relayout) only when a text no longer fits.
void setSteadyText(QLabel* label, const QString& text)
{
    if (label->text() == text)
        return;
    // Measured only when the text grew: shaping it costs more than the rest of the refresh.
    if (text.size() <= label->text().size()) {
        label->setText(text);
        return;
    }
    const int needed = label->fontMetrics().horizontalAdvance(text) + 2 * label->margin() + 2;
    if (needed > label->maximumWidth())
        label->setFixedWidth(needed);
    label->setText(text);
}

// Room for the usual texts from the start ("1023.99 Mbps", a count of nine digits).
void fixSize(QLabel* label, const QString& widest)
{
    label->setFixedHeight(label->sizeHint().height());
    label->setFixedWidth(label->fontMetrics().horizontalAdvance(widest) + 2 * label->margin() + 2);
}

} // namespace

NetworkStatWidget::NetworkStatWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::NetworkStat), m_refreshTimer(new QTimer(this))
{
    ui->setupUi(this);
    ui->networkSpeedButtonGroup->setId(ui->radioButton10, 0);
    ui->networkSpeedButtonGroup->setId(ui->radioButton100, 1);
    ui->networkSpeedButtonGroup->setId(ui->radioButton1000, 2);
    ui->radioButton10->setChecked(true);
    ui->artnetLoadBar->setRange(0, 10485760);
    // A plain chunk: the night style animates a filled bar's stripes sixty times a second for as
    // long as any traffic (the program's own polls included) shows, which kept the program busy.
    ui->artnetLoadBar->setStyleSheet(
        QStringLiteral("QProgressBar { border: 1px solid palette(mid); background: palette(base); }"
                       "QProgressBar::chunk { background: palette(highlight); }"));
    ui->tabWidget->setTabVisible(ui->tabWidget->indexOf(ui->artnetTab), false);
    fixSize(ui->artnetBitsPerSecond, QStringLiteral("8888.88 Mbps"));
    fixSize(ui->artnetPeakBand, QStringLiteral("8888.88 Mbps"));
    fixSize(ui->artnetPacketCount, QStringLiteral("888888888"));
    connect(ui->networkSpeedButtonGroup, &QButtonGroup::idClicked, this,
            &NetworkStatWidget::networkSpeedChanged);
    connect(ui->artnetResetButton, &QPushButton::clicked, this, &NetworkStatWidget::artnetResetClicked);
    connect(m_refreshTimer, &QTimer::timeout, this, &NetworkStatWidget::refreshTimeOut);
    m_refreshTimer->start(1000);
}

NetworkStatWidget::~NetworkStatWidget() = default;

void NetworkStatWidget::setArtNetEngine(ArtNetEngine* engine)
{
    m_engine = engine;
    ui->tabWidget->setTabVisible(ui->tabWidget->indexOf(ui->artnetTab), engine != nullptr);
}

QString NetworkStatWidget::rateText(double bitsPerSecond)
{
    double value = bitsPerSecond;
    QString unit = QStringLiteral(" bps");
    if (value > 1024) {
        value /= 1024;
        unit = QStringLiteral(" Kbps");
        if (value > 1024) {
            value /= 1024;
            unit = QStringLiteral(" Mbps");
        }
    }
    return QString::number(value, 'f', 2) + unit;
}

void NetworkStatWidget::refreshTimeOut()
{
    m_refreshTimer->stop();
    if (m_engine) {
        // In 64 bits: a byte rate above 512 MB/s would overflow 32-bit bits.
        const double bits = double(quint64(m_engine->receivedByteRate()) * 8u);
        if (bits > m_peak)
            m_peak = bits;
        // A value above the maximum would be ignored by the bar and leave it frozen at the last
        // value in range: traffic above the chosen link speed shows as a full bar.
        ui->artnetLoadBar->setValue(int(std::min(bits, double(ui->artnetLoadBar->maximum()))));
        setSteadyText(ui->artnetBitsPerSecond, rateText(bits));
        setSteadyText(ui->artnetPacketCount, QStringLiteral("%1").arg(m_engine->packetCount()));
        setSteadyText(ui->artnetPeakBand,
                      QString::number(m_peak / 1024 / 1024, 'f', 2) + QStringLiteral(" Mbps"));
    }
    m_refreshTimer->start(1000);
}

void NetworkStatWidget::networkSpeedChanged(int id)
{
    switch (id) {
    case 0:
        ui->artnetLoadBar->setMaximum(10 * 1048576);
        break;
    case 1:
        ui->artnetLoadBar->setMaximum(100 * 1048576);
        break;
    case 2:
        ui->artnetLoadBar->setMaximum(GigabitBarMaximum);
        break;
    default:
        return;
    }
    refreshTimeOut();
}

void NetworkStatWidget::artnetResetClicked()
{
    if (m_engine)
        m_engine->resetPacketCount();
    m_peak = 0.0;
    refreshTimeOut();
}
