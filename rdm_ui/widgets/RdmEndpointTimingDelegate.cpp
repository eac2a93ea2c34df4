/*
 * Offers an endpoint's timing as a combo box filled with the descriptions that the sub-device's
 * catalogue holds for its model. createEditor fills the box, setEditorData selects the row's
 * present value and setModelData writes the choice back; the last two exchange the combo's
 * position, not its text. A property on the editor records that the operator has chosen, so that
 * later model updates leave the selection alone.
 */
#include "RdmEndpointTimingDelegate.h"

#include "RdmContainer.h"
#include "RdmDevice.h"
#include "RdmSubDevice.h"

#include <QComboBox>

namespace {
// Set on an editor once the operator chose an entry in it.
const char* const ChosenProperty = "rdmChosen";
} // namespace

RdmEndpointTimingDelegate::RdmEndpointTimingDelegate(RdmDevice* device, RdmSubDevice* subDevice,
                                                     QObject* parent)
    : QItemDelegate(parent), m_device(device), m_subDevice(subDevice)
{
}

QWidget* RdmEndpointTimingDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                 const QModelIndex& index) const
{
    auto* combo = new QComboBox(parent);
    // The operator's choice stands until the editor closes, whatever the rows show meanwhile.
    connect(combo, qOverload<int>(&QComboBox::activated), combo,
            [combo] { combo->setProperty(ChosenProperty, true); });
    // The combo is returned empty here; its current index is then -1, so setModelData writes
    // nothing.
    if (!index.isValid() || !m_device || !m_subDevice)
        return combo;
    const RdmContainer* catalogue = m_subDevice->catalogue();
    const QMap<quint8, QString>* timings =
        catalogue ? catalogue->endpointTimingDescriptions(m_subDevice->modelKey(),
                                                          m_device->subDeviceNumber(m_subDevice))
                  : nullptr;
    if (timings) {
        // A QMap runs in ascending key order, so positions follow the sorted keys: keys 1, 2 and 3
        // fill positions 0, 1 and 2.
        for (auto it = timings->cbegin(); it != timings->cend(); ++it)
            combo->addItem(it.value());
    }
    return combo;
}

void RdmEndpointTimingDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    // Selecting from code does not emit activated, so this leaves the operator's mark unset.
    if (combo && !combo->property(ChosenProperty).toBool())
        combo->setCurrentIndex(index.data(Qt::EditRole).toInt());
}

void RdmEndpointTimingDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                             const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // An empty combo has no choice to send.
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentIndex(), Qt::EditRole);
    }
}

void RdmEndpointTimingDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                     const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
