/*
 * Holds one program-wide labels pointer, null until install() sets it; the object is not deleted
 * here.
 */
#include "DmxSlotLabels.h"

namespace {
const DmxSlotLabels*& installedLabels()
{
    static const DmxSlotLabels* labels = nullptr;
    return labels;
}
} // namespace

void DmxSlotLabels::install(const DmxSlotLabels* labels)
{
    installedLabels() = labels;
}

const DmxSlotLabels* DmxSlotLabels::installed()
{
    return installedLabels();
}
