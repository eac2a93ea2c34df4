#include "TestLabWidget.h"

#include "CommandLineSwitches.h"

#include <QFormLayout>
#include <QLabel>

TestLabWidget::TestLabWidget(ArtNetEngine* engine, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_engine(engine)
{
    setObjectName(QStringLiteral("TestLabWidgetClass"));
    m_form = new QFormLayout(this);
}

void TestLabWidget::showSettings(const CommandLineSwitches& switches, const QString& interfaceAddress)
{
    const auto addRow = [this](const QString& label, const QString& value) {
        auto* field = new QLabel(value.isEmpty() ? tr("(none)") : value, this);
        field->setTextInteractionFlags(Qt::TextSelectableByMouse);
        field->setTextFormat(Qt::PlainText);
        m_form->addRow(label, field);
    };
    addRow(tr("Product:"), QString::number(switches.product()));
    addRow(tr("Serial:"), QString::number(switches.serial()));
    addRow(tr("First IP:"), switches.ip1());
    addRow(tr("Second IP:"), switches.ip2());
    addRow(tr("Interface:"), interfaceAddress);
    addRow(tr("Time-out:"), tr("%1 s").arg(switches.timeout()));
    addRow(tr("Test log:"), switches.testLogPath());
}
