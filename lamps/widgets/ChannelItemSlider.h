#pragma once

#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

class LampPatchChannel;

namespace Ui {
class ChannelItemSlider;
}

// The fader strip of one logical fixture channel (a dimmer, a 16-bit pan) of one or more
// fixtures: a checkable box with a slider and 8-, 16- and 24-bit views of one 24-bit value.
// Checking the box asks the panel for a lock; only a locked strip moves, and every move is
// reported as the 24-bit value.
class ChannelItemSlider : public QWidget
{
    Q_OBJECT
public:
    // How long a lock attempt may take before the strip gives up; tests may shorten it.
    static int lockWaitMs;

    explicit ChannelItemSlider(QWidget* parent = nullptr);
    ~ChannelItemSlider() override;

    // Adds a patched slot of the strip's channel, once; shows the boxes its byte index needs.
    void addChannel(LampPatchChannel* channel);
    // Drops a slot that is about to go; a strip left without any is unlocked and disabled.
    void removeChannel(LampPatchChannel* channel);
    QList<LampPatchChannel*> channels() const { return m_channels; }
    QString title() const;
    void setTitle(const QString& title);
    int value() const { return m_value; }
    bool isLocked() const;

signals:
    void valueChanged(ChannelItemSlider* slider, int value);
    void lockSlider(ChannelItemSlider* slider);
    void releaseSlider(ChannelItemSlider* slider);

public slots:
    // The lock is confirmed, with the value the nodes hold.
    void sliderLocked(int value);
    // Shows the strip unlocked.
    void sliderReleased();

private slots:
    void handleSliderChange(int value);
    void handleSpin8Changed(int value);
    void handleSpin16Changed(int value);
    void handleSpin24Changed(int value);
    void sliderBoxClicked(bool checked);
    void lockCheckTimeOut();

private:
    void setValue(int value);
    void showValue();
    void setBusy(bool busy);

    std::unique_ptr<Ui::ChannelItemSlider> m_ui;
    QList<LampPatchChannel*> m_channels;
    int m_value = 0;
    QTimer m_lockTimer;
    bool m_busy = false;
};
