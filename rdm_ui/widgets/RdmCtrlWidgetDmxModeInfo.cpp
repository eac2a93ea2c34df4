/*
 * Puts four spin boxes in one row with Get and Set beside them, and moves values between the boxes
 * and a sub-device's record. The device's values come in through showValue, which fetches the
 * record with the bound getter. The operator's values go out through setValue, which checks all
 * four fields before it calls the bound request once per target device. Callers number the fields
 * from 1 while the arrays count from 0, so each access by field subtracts one.
 */
#include "RdmCtrlWidgetDmxModeInfo.h"

#include "RdmControl.h"
#include "RdmDmxModeInfo.h"
#include "RdmSubDevice.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

RdmCtrlWidgetDmxModeInfo::RdmCtrlWidgetDmxModeInfo(RdmControl* rdmControl, QWidget* parent)
    : RdmCtrlWidget(rdmControl, parent)
{
    setObjectName(QStringLiteral("RdmCtrlWidgetDmxModeInfo"));
    resize(356, 111);
    auto* outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("groupBox"));
    auto* grid = new QGridLayout(m_group);
    const QStringList names{tr("Scene"), tr("Delay"), tr("Hold"), tr("Level")};
    // Starting limits: 16 bits for the first three boxes and 8 bits for the last. configureField
    // may replace them, also with a wider range for the last box, since the request takes four
    // 16-bit values.
    const int maxima[] = {65535, 65535, 65535, 255};
    for (int i = 0; i < 4; ++i) {
        m_names[i] = names.at(i);
        m_labels[i] = new QLabel(names.at(i), m_group);
        grid->addWidget(m_labels[i], 0, i);
        m_spins[i] = new RdmUnreadSpinBox<QSpinBox, int>(m_group);
        m_spins[i]->setMaximum(maxima[i]);
        m_spins[i]->setWrapping(true);
        // Nothing read, nothing entered: no value, not the box's minimum.
        m_spins[i]->clearValue();
        m_spins[i]->setEditedHandler([this] { startEditing(); });
        grid->addWidget(m_spins[i], 1, i);
    }
    auto* get = new QPushButton(tr("Get"), m_group);
    get->setObjectName(QStringLiteral("getButton"));
    auto* set = new QPushButton(tr("Set"), m_group);
    set->setObjectName(QStringLiteral("setButton"));
    grid->addWidget(get, 0, 4);
    grid->addWidget(set, 1, 4);
    outer->addWidget(m_group);
    setButtons(get, set);
}

void RdmCtrlWidgetDmxModeInfo::setSetRequest(SetRequest request)
{
    // Cleared first, so a null request leaves no earlier one bound and setValue then returns at
    // once.
    m_set = nullptr;
    if (request)
        m_set = [request](RdmControl* control, const ushort* values, RdmDevice* device, ushort sub) {
            (control->*request)(values[0], values[1], values[2], values[3], device, sub, true);
        };
}

QSpinBox* RdmCtrlWidgetDmxModeInfo::spinBox(int field) const
{
    // Field 1 is m_spins[0] and field 4 is m_spins[3]; 0, 5 or a negative number gives null.
    return field >= SceneField && field <= LevelField ? m_spins[field - 1] : nullptr;
}

QLabel* RdmCtrlWidgetDmxModeInfo::label(int field) const
{
    return field >= SceneField && field <= LevelField ? m_labels[field - 1] : nullptr;
}

void RdmCtrlWidgetDmxModeInfo::configureField(int field, const QString& name, quint16 minimum,
                                              quint16 maximum, bool wrap)
{
    if (field < SceneField || field > LevelField)
        return;
    auto* spin = m_spins[field - 1];
    // Wrapping is for the operator's steps: a value the new range does not hold would otherwise
    // turn into the other end of it.
    spin->setWrapping(false);
    spin->setRange(minimum, maximum);
    spin->setWrapping(wrap);
    // With 255 to 255 the box is disabled and shows 255; with 0 to 255 it is enabled and a field
    // named Level is labelled "Level [0 - 255]".
    spin->setEnabled(minimum != maximum);
    // A field of one possible value has it, read or not.
    if (minimum == maximum)
        spin->showValue(minimum);
    m_names[field - 1] = name;
    m_labels[field - 1]->setText(
        minimum == maximum ? name : QStringLiteral("%1 [%2 - %3]").arg(name).arg(minimum).arg(maximum));
}

void RdmCtrlWidgetDmxModeInfo::setTitle(const QString& text)
{
    m_group->setTitle(text + m_titleSuffix);
}

void RdmCtrlWidgetDmxModeInfo::setValue()
{
    if (!m_set)
        return;
    // A field never read, emptied or typed outside its range would go out as whatever the box
    // held before: nothing goes, and the operator reads which fields want what.
    QStringList problems;
    // Runs through all fields instead of stopping at the first problem, so one message names every
    // field to correct.
    for (int field = SceneField; field <= LevelField; ++field) {
        const QString problem = fieldProblem(field);
        if (!problem.isEmpty())
            problems << problem;
    }
    if (!problems.isEmpty()) {
        refuseEntries(problems);
        return;
    }
    // The boxes' bounds are 16-bit values, so the casts lose nothing.
    const ushort values[] = {ushort(m_spins[0]->value()), ushort(m_spins[1]->value()),
                             ushort(m_spins[2]->value()), ushort(m_spins[3]->value())};
    const QList<RdmDevice*> devices = targets();
    for (RdmDevice* device : devices) {
        m_set(m_control, values, device, m_subDevice);
    }
}

void RdmCtrlWidgetDmxModeInfo::showValue(RdmSubDevice* subDevice)
{
    if (!subDevice || !m_getter)
        return;
    const RdmDmxModeInfo* info = (subDevice->*m_getter)();
    // No record to show: the boxes keep their contents.
    if (!info)
        return;
    m_spins[0]->showValue(info->scene());
    m_spins[1]->showValue(info->delay());
    m_spins[2]->showValue(info->hold());
    m_spins[3]->showValue(info->level());
}

void RdmCtrlWidgetDmxModeInfo::showUnread()
{
    // A fixed field keeps its value: its box is disabled, so once cleared it could not be filled
    // by hand and Set would refuse for good.
    for (auto* spin : m_spins) {
        if (spin->minimum() == spin->maximum())
            spin->showValue(spin->minimum());
        else
            spin->clearValue();
    }
}

bool RdmCtrlWidgetDmxModeInfo::fieldHasValue(int field) const
{
    return field >= SceneField && field <= LevelField && m_spins[field - 1]->hasValueToSend();
}

QString RdmCtrlWidgetDmxModeInfo::fieldProblem(int field) const
{
    if (fieldHasValue(field))
        return QString();
    // Expects a field from 1 to 4, as setValue passes it, because the index is not checked here.
    const auto* spin = m_spins[field - 1];
    return wantedValue(m_names[field - 1], spin->minimum(), spin->maximum(), spin->refusedEntry());
}
