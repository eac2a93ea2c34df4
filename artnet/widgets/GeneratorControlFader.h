#pragma once

#include <QWidget>

class QGroupBox;
class QSlider;
class QSpinBox;
class QToolButton;

// One fader of a generator's control panel: a level slider with its spin box
// and a flash button that sends full level while held.
class GeneratorControlFader : public QWidget
{
    Q_OBJECT
public:
    explicit GeneratorControlFader(QWidget* parent = nullptr);

    void setChannel(int channel);
    // The group box title: the channel number, with the patched channel name when there is one.
    void setTitle(const QString& title);
    QString title() const;
    void setValue(int value);
    int value() const;

    QGroupBox* channelBox() const { return m_channelBox; }
    QSlider* channelSlider() const { return m_channelSlider; }
    QSpinBox* channelSpinBox() const { return m_channelSpinBox; }
    QToolButton* channelButton() const { return m_channelButton; }

public slots:
    void flashButtonPressed();
    void flashButtonReleased();
    void channelValueChanged(int value);

signals:
    void sendValue(int value);

private:
    void setupUi();

    QGroupBox* m_channelBox = nullptr;
    QSlider* m_channelSlider = nullptr;
    QSpinBox* m_channelSpinBox = nullptr;
    QToolButton* m_channelButton = nullptr;
};
