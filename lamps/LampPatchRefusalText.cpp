/*
 * Turns a list of refusals into the text of a message. One pass sorts the fixtures into seven
 * lists of finished lines, one for each section; a second step joins the lists that are not empty
 * under their headings. Six reasons make seven sections because StartsMissing is split by its
 * counts. Fixtures keep the order of the refusals within their section, while the order of the
 * sections is fixed by the calls at the end.
 */
#include "LampPatchRefusalText.h"

#include "ListText.h"

QString LampPatchRefusalText::sections(const QList<LampPatchRefusal>& refusals)
{
    QStringList taken;
    QStringList overflow;
    QStringList startsMissing;
    QStringList startsUnmatched;
    QStringList noPatch;
    QStringList noPatchGroup;
    QStringList leadStart;
    for (const LampPatchRefusal& refusal : refusals) {
        // The plain line, for refusals with nothing to add; the other cases build their own line
        // with the details.
        const QString device = tr("Device %1: %2").arg(refusal.id).arg(refusal.typeName);
        // There is no default branch: a Reason added later needs a case here, or its fixtures
        // would be missing from the text altogether.
        switch (refusal.reason) {
        // The address is tested first, because an address of 0 means that no details are known,
        // and owner 0 may then not be read as two channels of this patch colliding. The universe
        // shown is the low 32 bits of the key, so a key of 0x100000002 appears as universe 2.
        case LampPatchRefusal::Reason::SlotsTaken:
            // Where the fixture met a taken slot, and whose it is; a fixture the open could not
            // take holds the address in no universe view, so that is said.
            if (refusal.address == 0)
                taken << device;
            else if (refusal.owner == 0)
                taken << tr("Device %1: %2, two of its channels would share DMX address %3 of universe %4")
                             .arg(refusal.id)
                             .arg(refusal.typeName)
                             .arg(refusal.address)
                             .arg(quint32(refusal.universeKey));
            else if (refusal.ownerNotLoaded)
                taken << tr("Device %1: %2, DMX address %3 of universe %4 is held by fixture %5, which was "
                            "not loaded")
                             .arg(refusal.id)
                             .arg(refusal.typeName)
                             .arg(refusal.address)
                             .arg(quint32(refusal.universeKey))
                             .arg(refusal.owner);
            else
                taken << tr("Device %1: %2, DMX address %3 of universe %4 is held by fixture %5")
                             .arg(refusal.id)
                             .arg(refusal.typeName)
                             .arg(refusal.address)
                             .arg(quint32(refusal.universeKey))
                             .arg(refusal.owner);
            break;
        // The address is the one the channel would have needed, so it lies beyond the last slot,
        // as in "part 2 channel 5 would lie at DMX address 514".
        case LampPatchRefusal::Reason::PastLastSlot:
            overflow << tr("Device %1: %2, part %3 channel %4 would lie at DMX address %5")
                            .arg(refusal.id)
                            .arg(refusal.typeName)
                            .arg(refusal.part)
                            .arg(refusal.channel)
                            .arg(refusal.address);
            break;
        // With 2 flagged parts, 1 start goes to startsMissing and 3 starts go to startsUnmatched.
        case LampPatchRefusal::Reason::StartsMissing:
            // More starts than groups, in a count that can't be matched to them, are no fewer.
            if (refusal.startCount > refusal.partCount)
                startsUnmatched << device;
            else
                startsMissing << device;
            break;
        case LampPatchRefusal::Reason::NoPatch:
            noPatch << device;
            break;
        case LampPatchRefusal::Reason::NoPatchGroup:
            noPatchGroup << device;
            break;
        case LampPatchRefusal::Reason::LeadStartUnreadable:
            // The type name and the stored text go in through one arg call, so that a "%3" within
            // the name stays text instead of being replaced by the leadstart.
            leadStart << tr("Device %1: %2, leadstart \"%3\"")
                             .arg(refusal.id)
                             .arg(refusal.typeName, refusal.leadStart);
            break;
        }
    }
    QString text;
    // Each section lists its first fixtures and counts the rest, so that the box fits the screen.
    const auto section = [&text](const QString& heading, const QStringList& lines) {
        // Without lines there is no heading either, so the calls below need no checks of their
        // own.
        if (lines.isEmpty())
            return;
        // Each section ends with a line break, so this second one makes an empty line between two
        // sections; the first section gets none before it.
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        // The headings bring their own line break at the end, which a translation has to keep, or
        // the first fixture would run on in the heading's line.
        text += heading + ListText::cut(lines).join(QLatin1Char('\n')) + QLatin1Char('\n');
    };
    // The order of these calls is the order in the message. A new list needs its call here as well
    // as its case above.
    section(tr("Unable to patch following devices some patch channels are already in use:\n"), taken);
    section(tr("Unable to patch following devices, their channels would lie past DMX address 512:\n"),
            overflow);
    section(tr("Unable to patch following devices, their patch gives fewer start addresses than they have "
               "patch groups:\n"),
            startsMissing);
    section(tr("Unable to patch following devices, their patch gives more start addresses than they have "
               "patch groups, and which group each is for is not known:\n"),
            startsUnmatched);
    section(tr("Unable to patch following devices, they have no patch to be placed at (they were added "
               "without one, or unpatched):\n"),
            noPatch);
    section(tr("Unable to patch following devices, their type has no patch group (its parts hold no DMX "
               "channel or step over no DMX address):\n"),
            noPatchGroup);
    section(
        tr("Unable to patch following devices, the stored start of their parts before the first patch group "
           "is not a protocol/universe/channel in range:\n"),
        leadStart);
    // Empty when there were no refusals; otherwise it ends with a line break.
    return text;
}
