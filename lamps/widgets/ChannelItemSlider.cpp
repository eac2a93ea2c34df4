/*
 * Holds one 24-bit value for a group of patch channels and shows it in a slider and in spin boxes
 * of 8, 16 and 24 bits, each of which can change it. An edit goes through its handler to setValue,
 * which stores the value, refreshes the views and emits valueChanged. Ticking the box only asks
 * for a lock: the control stays busy until sliderLocked brings the value or the timer runs out.
 */
#include "ChannelItemSlider.h"

#include "ui_ChannelItemSlider.h"

#include "LampPatchChannel.h"

#include <QSignalBlocker>

// Milliseconds a lock request may stay unanswered; read at each request, so a change applies from
// the next one.
int ChannelItemSlider::lockWaitMs = 5000;

namespace {
constexpr int maxValue = 0xFFFFFF;
}

ChannelItemSlider::ChannelItemSlider(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ChannelItemSlider>())
{
    m_ui->setupUi(this);
    m_lockTimer.setSingleShot(true);
    connect(m_ui->slider, &QSlider::valueChanged, this, &ChannelItemSlider::handleSliderChange);
    connect(m_ui->spinBox8Bit, qOverload<int>(&QSpinBox::valueChanged), this,
            &ChannelItemSlider::handleSpin8Changed);
    connect(m_ui->spinBox16Bit, qOverload<int>(&QSpinBox::valueChanged), this,
            &ChannelItemSlider::handleSpin16Changed);
    connect(m_ui->spinBox24Bit, qOverload<int>(&QSpinBox::valueChanged), this,
            &ChannelItemSlider::handleSpin24Changed);
    connect(m_ui->sliderBox, &QGroupBox::clicked, this, &ChannelItemSlider::sliderBoxClicked);
}

ChannelItemSlider::~ChannelItemSlider()
{
    setBusy(false);
}

void ChannelItemSlider::addChannel(LampPatchChannel* channel)
{
    if (!channel)
        return;
    if (!m_channels.contains(channel))
        m_channels.append(channel);
    setEnabled(true);
    // Byte index 0 shows all three boxes, 1 the 16-bit and 8-bit ones, any other just the 8-bit
    // one. Nothing is hidden here, so the widest channel added decides.
    switch (channel->byteIndex()) {
    case 0:
        m_ui->spinBox24Bit->setEnabled(true);
        m_ui->spinBox24Bit->show();
        m_ui->spinBox16Bit->setEnabled(true);
        m_ui->spinBox16Bit->show();
        break;
    case 1:
        m_ui->spinBox16Bit->setEnabled(true);
        m_ui->spinBox16Bit->show();
        break;
    default:
        break;
    }
    m_ui->spinBox8Bit->setEnabled(true);
    m_ui->spinBox8Bit->show();
}

void ChannelItemSlider::removeChannel(LampPatchChannel* channel)
{
    // A channel not held changes nothing; the lock and a pending request are dropped only with the
    // last channel.
    if (!m_channels.removeAll(channel) || !m_channels.isEmpty())
        return;
    m_lockTimer.stop();
    m_lockTimer.disconnect(this);
    setBusy(false);
    m_ui->sliderBox->setChecked(false);
    setEnabled(false);
}

QString ChannelItemSlider::title() const
{
    return m_ui->sliderBox->title();
}

void ChannelItemSlider::setTitle(const QString& title)
{
    m_ui->sliderBox->setTitle(title);
}

bool ChannelItemSlider::isLocked() const
{
    return m_ui->sliderBox->isChecked();
}

void ChannelItemSlider::showValue()
{
    // The views' own change signals find the value unchanged and do nothing.
    m_ui->slider->setValue(m_value);
    m_ui->spinBox24Bit->setValue(m_value);
    m_ui->spinBox16Bit->setValue(m_value >> 8);
    m_ui->spinBox8Bit->setValue(m_value >> 16);
}

void ChannelItemSlider::setValue(int value)
{
    // Stored before the views are refreshed, so that their handlers compare equal and do not call
    // back here.
    m_value = value & maxValue;
    showValue();
    emit valueChanged(this, m_value);
}

void ChannelItemSlider::handleSliderChange(int value)
{
    if (value != m_value)
        setValue(value);
}

void ChannelItemSlider::handleSpin24Changed(int value)
{
    if (value != m_value)
        setValue(value);
}

void ChannelItemSlider::handleSpin16Changed(int value)
{
    // Replaces the upper 16 bits and keeps the low byte: with 0x123456 the box holds 0x1234, and
    // entering 0x1235 gives 0x123556.
    if (value != (m_value >> 8))
        setValue((value << 8) | (m_value & 0xFF));
}

void ChannelItemSlider::handleSpin8Changed(int value)
{
    if (value != (m_value >> 16))
        setValue((value << 16) | (m_value & 0xFFFF));
}

void ChannelItemSlider::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void ChannelItemSlider::sliderBoxClicked(bool checked)
{
    if (!checked) {
        emit releaseSlider(this);
        return;
    }
    // The box shows checked only once the nodes confirm the lock.
    setBusy(true);
    m_ui->sliderBox->setChecked(false);
    m_lockTimer.stop();
    // Each request connects the timeout anew, so an earlier connection has to go first or the slot
    // would run once for each.
    m_lockTimer.disconnect(this);
    connect(&m_lockTimer, &QTimer::timeout, this, &ChannelItemSlider::lockCheckTimeOut);
    emit lockSlider(this);
    m_lockTimer.start(lockWaitMs);
}

void ChannelItemSlider::sliderLocked(int value)
{
    m_lockTimer.stop();
    m_lockTimer.disconnect(this);
    {
        // Blocked so that taking over the confirmed value emits no valueChanged.
        const QSignalBlocker blockSlider(m_ui->slider);
        const QSignalBlocker block8(m_ui->spinBox8Bit);
        const QSignalBlocker block16(m_ui->spinBox16Bit);
        const QSignalBlocker block24(m_ui->spinBox24Bit);
        m_value = value & maxValue;
        showValue();
    }
    // setChecked emits no clicked signal, so this does not start another lock request.
    m_ui->sliderBox->setChecked(true);
    setBusy(false);
}

void ChannelItemSlider::sliderReleased()
{
    m_ui->sliderBox->setChecked(false);
}

void ChannelItemSlider::lockCheckTimeOut()
{
    // The box was already unticked at the request, so only the busy state is left to end.
    m_lockTimer.stop();
    m_lockTimer.disconnect(this);
    setBusy(false);
}
