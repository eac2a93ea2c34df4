#include "PipvelPatchTabWidget.h"

#include "UniverseSpinBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

PipvelPatchTabWidget::PipvelPatchTabWidget(int footprint, bool startsGroup,
                                           const UniverseProtocols& protocols, QWidget* parent,
                                           Qt::WindowFlags flags)
    : QWidget(parent, flags), m_footprint(footprint), m_startsGroup(startsGroup)
{
    setObjectName(QStringLiteral("PipvelPatchTabWidget"));
    auto* grid = new QGridLayout(this);
    grid->setSpacing(3);
    m_universe = new UniverseSpinBox(protocols, this);
    m_universe->setObjectName(QStringLiteral("universeSpinBox"));
    m_channel = new QSpinBox(this);
    m_channel->setObjectName(QStringLiteral("channelSpinBox"));
    m_channel->setRange(1, 512 - footprint);
    m_align = new QSpinBox(this);
    m_align->setObjectName(QStringLiteral("alignSpinBox"));
    m_align->setRange(footprint, 512);
    grid->addWidget(new QLabel(tr("Universe:"), this), 0, 0);
    grid->addWidget(m_universe, 1, 0);
    grid->addWidget(new QLabel(tr("Channel:"), this), 2, 0);
    grid->addWidget(new QLabel(tr("Align:"), this), 2, 1);
    grid->addWidget(m_channel, 3, 0);
    grid->addWidget(m_align, 3, 1);
}

qint64 PipvelPatchTabWidget::universeKey() const
{
    return m_universe->protocolUniverse();
}

int PipvelPatchTabWidget::channel() const
{
    return m_channel->value();
}

int PipvelPatchTabWidget::align() const
{
    return m_align->value();
}
