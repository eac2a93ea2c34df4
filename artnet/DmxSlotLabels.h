#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The show's labels of patched DMX slots, asked by the universe views and the generator faders:
// which fixture a slot belongs to and which of its channels it carries. The generator panels get
// them through their constructors. The universe rows are made per received datagram, far from
// where the program is put together, so they read the labels the fixture side installed; without
// any, no slot is labelled.
class DmxSlotLabels
{
public:
    struct Label
    {
        int deviceId = 0;                // the fixture's root device ID, 0 for none
        std::optional<QString> function; // the channel's name, when the fixture's type is known
    };

    virtual ~DmxSlotLabels() = default;

    // False when nothing is patched in the universe. A universe key is the protocol number
    // shifted up by 32 bits, with the universe number below.
    virtual bool hasPatch(quint64 universeKey) const = 0;
    // The label of slot 0..511 of the universe; none when the slot is free.
    virtual std::optional<Label> label(quint64 universeKey, int slot) const = 0;

    static void install(const DmxSlotLabels* labels);
    static const DmxSlotLabels* installed();
};
