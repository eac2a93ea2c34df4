#include "LampDevice.h"

#include "LampPatchChannel.h"
#include "LampType.h"

LampDevice::LampDevice(LampType* type, LampDevice* parent, bool patchFlag)
    : m_type(type), m_patchFlag(patchFlag), m_parent(parent)
{
}

LampDevice::~LampDevice()
{
    m_subDevices.clear();
}

LampDevice* LampDevice::addSubDevice(int number, std::unique_ptr<LampDevice> device)
{
    std::unique_ptr<LampDevice>& slot = m_subDevices[number];
    slot = std::move(device);
    return slot.get();
}

int LampDevice::rootId() const
{
    const LampDevice* device = this;
    while (device->m_parent)
        device = device->m_parent;
    return device->m_id;
}
