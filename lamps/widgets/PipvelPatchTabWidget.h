#pragma once

#include <QWidget>

class QSpinBox;
class UniverseProtocols;
class UniverseSpinBox;

// The start of one patch group of a fixture type: universe, first channel and the step between
// consecutive fixtures, limited by the group's footprint. Its controls are made when the tab is
// first shown or asked for (a type can bring thousands of groups); until then it gives the values
// its fresh controls would show.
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

    UniverseSpinBox* universeSpinBox();
    QSpinBox* channelSpinBox();
    QSpinBox* alignSpinBox();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void makeControls();

    int m_footprint;
    bool m_startsGroup;
    const UniverseProtocols& m_protocols;
    UniverseSpinBox* m_universe = nullptr;
    QSpinBox* m_channel = nullptr;
    QSpinBox* m_align = nullptr;
};
