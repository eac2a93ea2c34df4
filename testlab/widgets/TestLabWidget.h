#pragma once

#include <QWidget>

class ArtNetEngine;
class CommandLineSwitches;
class QFormLayout;

// The production test bench shown in test mode: the device under test and the
// test settings taken from the command line.
class TestLabWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TestLabWidget(ArtNetEngine* engine, QWidget* parent = nullptr,
                           Qt::WindowFlags flags = Qt::WindowFlags());

    ArtNetEngine* artNetEngine() const { return m_engine; }
    // Shows the device under test and the test settings of the command line.
    void showSettings(const CommandLineSwitches& switches, const QString& interfaceAddress);

private:
    ArtNetEngine* m_engine;
    QFormLayout* m_form;
};
