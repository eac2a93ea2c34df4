#pragma once

#include <QString>
#include <QStringList>

// What the operator made in one kind of project content (an edit, an add, a removal) since the
// project was opened, in words that name it. Only the operator's own commands note here; what the
// program fills in by itself (discovery, answers of devices, the project's name) never does. The
// save asks before such content replaces a project file the open could not load.
class OperatorEdits
{
public:
    // More notes are counted, not kept: the question names the first ones.
    static constexpr int maxNotes = 64;

    // Notes what the operator made; a note equal to one kept is not kept twice.
    void note(const QString& what);
    bool isEmpty() const { return m_count == 0; }
    // The notes kept, in the order they came.
    const QStringList& notes() const { return m_notes; }
    // Every note made, also those not kept.
    int count() const { return m_count; }
    void clear();

private:
    QStringList m_notes;
    int m_count = 0;
};
