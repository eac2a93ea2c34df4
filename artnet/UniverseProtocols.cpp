/*
 * Enters key 0 in both tables, with universe numbers 0 to 32767.
 */
#include "UniverseProtocols.h"

UniverseProtocols::UniverseProtocols()
{
    m_names.insert(0, QStringLiteral("ArtNet"));
    m_ranges.insert(0, qMakePair(0, 0x7FFF));
}
