/*
 * Holds the start values of one patch group and makes the boxes for them only on demand. Showing
 * the tab or asking for a box runs makeControls, while the value getters never create anything and
 * answer from the constructor's arguments as long as no box exists. A caller can therefore read
 * every tab, opened or not, the same way.
 */
#include "PipvelPatchTabWidget.h"

#include "UniverseSpinBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

PipvelPatchTabWidget::PipvelPatchTabWidget(int footprint, bool startsGroup,
                                           const UniverseProtocols& protocols, QWidget* parent,
                                           Qt::WindowFlags flags)
    : QWidget(parent, flags), m_footprint(footprint), m_startsGroup(startsGroup), m_protocols(protocols)
{
    setObjectName(QStringLiteral("PipvelPatchTabWidget"));
}

void PipvelPatchTabWidget::makeControls()
{
    // The three boxes are made together, so the first one stands for all of them. Later calls
    // return here and keep the values already entered.
    if (m_universe)
        return;
    auto* grid = new QGridLayout(this);
    grid->setSpacing(3);
    m_universe = new UniverseSpinBox(m_protocols, this);
    m_universe->setObjectName(QStringLiteral("universeSpinBox"));
    m_channel = new QSpinBox(this);
    m_channel->setObjectName(QStringLiteral("channelSpinBox"));
    m_channel->setRange(1, 512 - m_footprint);
    m_align = new QSpinBox(this);
    m_align->setObjectName(QStringLiteral("alignSpinBox"));
    // The step can't go below the footprint, or consecutive fixtures would overlap: with a
    // footprint of 16, a step of 16 leaves no gap and 20 leaves four channels.
    m_align->setRange(m_footprint, 512);
    grid->addWidget(new QLabel(tr("Universe:"), this), 0, 0);
    grid->addWidget(m_universe, 1, 0);
    grid->addWidget(new QLabel(tr("Channel:"), this), 2, 0);
    grid->addWidget(new QLabel(tr("Align:"), this), 2, 1);
    grid->addWidget(m_channel, 3, 0);
    grid->addWidget(m_align, 3, 1);
}

void PipvelPatchTabWidget::showEvent(QShowEvent* event)
{
    makeControls();
    QWidget::showEvent(event);
}

UniverseSpinBox* PipvelPatchTabWidget::universeSpinBox()
{
    makeControls();
    return m_universe;
}

QSpinBox* PipvelPatchTabWidget::channelSpinBox()
{
    makeControls();
    return m_channel;
}

QSpinBox* PipvelPatchTabWidget::alignSpinBox()
{
    makeControls();
    return m_align;
}

qint64 PipvelPatchTabWidget::universeKey() const
{
    return m_universe ? m_universe->protocolUniverse()
                      : UniverseSpinBox::initialProtocolUniverse(m_protocols);
}

int PipvelPatchTabWidget::channel() const
{
    // A fresh box holds its minimum; a range whose maximum lies below 1 holds only 1.
    return m_channel ? m_channel->value() : 1;
}

int PipvelPatchTabWidget::align() const
{
    // The footprint is the minimum of the align box and so the value a fresh one shows.
    return m_align ? m_align->value() : m_footprint;
}
