#pragma once

#include <QWidget>

class QSpinBox;
class UniverseProtocols;
class UniverseSpinBox;

// The start of one patch group of a fixture type: universe, first channel and the step between
// consecutive fixtures, limited by the group's footprint.
class PipvelPatchTabWidget : public QWidget
{
    Q_OBJECT
public:
    // startsGroup: the group begins with a flagged part, so its start is handed to the patch as
    // one of the starts; otherwise it places the unflagged parts before the first group.
    PipvelPatchTabWidget(int footprint, bool startsGroup, const UniverseProtocols& protocols,
                         QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    qint64 universeKey() const;
    int channel() const;
    int align() const;
    int footprint() const { return m_footprint; }
    bool startsGroup() const { return m_startsGroup; }

    UniverseSpinBox* universeSpinBox() const { return m_universe; }
    QSpinBox* channelSpinBox() const { return m_channel; }
    QSpinBox* alignSpinBox() const { return m_align; }

private:
    int m_footprint;
    bool m_startsGroup;
    UniverseSpinBox* m_universe;
    QSpinBox* m_channel;
    QSpinBox* m_align;
};
