/*
 * Keeps the first 64 different notes; repeating a kept one does not raise the count.
 */
#include "OperatorEdits.h"

void OperatorEdits::note(const QString& what)
{
    if (m_notes.contains(what))
        return;
    ++m_count;
    if (m_notes.size() < maxNotes)
        m_notes << what;
}

void OperatorEdits::clear()
{
    m_notes.clear();
    m_count = 0;
}
