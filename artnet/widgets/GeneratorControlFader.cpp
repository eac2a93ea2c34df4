/*
 * Keeps a slider and a number box on the same level and reports that level through sendValue. The
 * slider is the master: edits in the box move the slider, and only the slider's change leads to a
 * report, so one edit gives one signal. The flash button bypasses both by sending its own value
 * while pressed and the slider's level again on release.
 */
#include "GeneratorControlFader.h"

#include <QGroupBox>
#include <QIcon>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const char* const SliderStyle =
    "QSlider::groove:vertical { border: 1px solid #999999; margin: 2px 10px; }"
    "QSlider::handle:vertical { height: 52px; margin: 0px -12px;"
    " image: url(:/handle_icon/slider_normal); }"
    "QSlider::handle:vertical:disabled { image: url(:/handle_icon/slider_disabled); }";
} // namespace

GeneratorControlFader::GeneratorControlFader(QWidget* parent) : QWidget(parent)
{
    setupUi();
    // The two connections form a loop that ends by itself, as valueChanged is only emitted on a
    // real change: dragging to 200 sets the box to 200, which sets the slider to the 200 it
    // already has.
    connect(m_channelSlider, &QSlider::valueChanged, m_channelSpinBox, &QSpinBox::setValue);
    connect(m_channelSpinBox, qOverload<int>(&QSpinBox::valueChanged), m_channelSlider, &QSlider::setValue);
    // Connected after the box, so the box already shows the new level when listeners get
    // sendValue.
    connect(m_channelSlider, &QSlider::valueChanged, this, &GeneratorControlFader::channelValueChanged);
    connect(m_channelButton, &QToolButton::pressed, this, &GeneratorControlFader::flashButtonPressed);
    connect(m_channelButton, &QToolButton::released, this, &GeneratorControlFader::flashButtonReleased);
}

void GeneratorControlFader::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("GeneratorControlFaderClass"));
    resize(68, 290);
    auto* outerLayout = new QVBoxLayout(this);
    outerLayout->setObjectName(QStringLiteral("verticalLayout"));
    outerLayout->setContentsMargins(0, 0, 0, 0);

    m_channelBox = new QGroupBox(this);
    m_channelBox->setObjectName(QStringLiteral("channelBox"));
    m_channelBox->setAlignment(Qt::AlignHCenter);
    auto* boxLayout = new QVBoxLayout(m_channelBox);
    boxLayout->setObjectName(QStringLiteral("boxLayout"));
    boxLayout->setContentsMargins(3, 3, 3, 3);
    boxLayout->setSpacing(3);

    m_channelSlider = new QSlider(Qt::Vertical, m_channelBox);
    m_channelSlider->setObjectName(QStringLiteral("channelSlider"));
    // Must equal the box's range; otherwise one side would clamp the value and push the clamped
    // one back to the other.
    m_channelSlider->setRange(0, 255);
    m_channelSlider->setStyleSheet(QLatin1String(SliderStyle));
    // Room for the 52 px handle to travel over the 256 levels.
    m_channelSlider->setMinimumHeight(170);
    // The stretch of 1 gives spare height to the slider rather than to the box or button.
    boxLayout->addWidget(m_channelSlider, 1, Qt::AlignHCenter);

    m_channelSpinBox = new QSpinBox(m_channelBox);
    m_channelSpinBox->setObjectName(QStringLiteral("channelSpinBox"));
    m_channelSpinBox->setRange(0, 255);
    m_channelSpinBox->setAlignment(Qt::AlignCenter);
    boxLayout->addWidget(m_channelSpinBox);

    m_channelButton = new QToolButton(m_channelBox);
    m_channelButton->setObjectName(QStringLiteral("channelButton"));
    m_channelButton->setText(QStringLiteral("..."));
    m_channelButton->setIcon(QIcon(QStringLiteral(":/handle_icon/flash")));
    m_channelButton->setIconSize(QSize(30, 41));
    boxLayout->addWidget(m_channelButton, 0, Qt::AlignHCenter);

    outerLayout->addWidget(m_channelBox);
    setWindowTitle(tr("Fader"));
}

// Writes the same group title as setTitle, so the later call wins.
void GeneratorControlFader::setChannel(int channel)
{
    m_channelBox->setTitle(QString::number(channel));
}

void GeneratorControlFader::setTitle(const QString& title)
{
    m_channelBox->setTitle(title);
}

QString GeneratorControlFader::title() const
{
    return m_channelBox->title();
}

// A real change also emits sendValue, just like a user's move; setting the current level emits
// nothing. The slider clamps the value, so 300 becomes 255.
void GeneratorControlFader::setValue(int value)
{
    m_channelSlider->setValue(value);
}

int GeneratorControlFader::value() const
{
    return m_channelSlider->value();
}

void GeneratorControlFader::channelValueChanged(int value)
{
    emit sendValue(value);
}

void GeneratorControlFader::flashButtonPressed()
{
    // Full level while held; the slider stays where it is.
    emit sendValue(255);
    m_channelButton->setIcon(QIcon(QStringLiteral(":/handle_icon/flash_down")));
}

void GeneratorControlFader::flashButtonReleased()
{
    // Reads the slider at release time, so a level set while the button was held is the one that
    // returns.
    emit sendValue(m_channelSlider->value());
    m_channelButton->setIcon(QIcon(QStringLiteral(":/handle_icon/flash")));
}
