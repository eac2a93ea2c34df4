#pragma once

#include "DmxSlotLabels.h"

class ShowData;

// The labels of patched DMX slots as the show's patch tables give them: the fixture's root
// device ID and the name of the fixture channel in the slot.
class ShowSlotLabels : public DmxSlotLabels
{
public:
    explicit ShowSlotLabels(const ShowData& show) : m_show(show) {}

    bool hasPatch(quint64 universeKey) const override;
    std::optional<Label> label(quint64 universeKey, int slot) const override;

private:
    const ShowData& m_show;
};
