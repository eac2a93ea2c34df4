#pragma once

#include <QHash>
#include <QPair>
#include <QString>

// The universe protocols the program knows: the name of each protocol number and the range of
// its universe numbers. Art-Net (protocol 0) is always there.
class UniverseProtocols
{
public:
    UniverseProtocols();

    QHash<int, QString>& names() { return m_names; }
    const QHash<int, QString>& names() const { return m_names; }
    QHash<int, QPair<int, int>>& ranges() { return m_ranges; }
    const QHash<int, QPair<int, int>>& ranges() const { return m_ranges; }

private:
    QHash<int, QString> m_names;
    QHash<int, QPair<int, int>> m_ranges;
};
