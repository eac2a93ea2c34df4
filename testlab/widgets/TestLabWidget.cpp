#include "TestLabWidget.h"

#include "GlobalVar.h"

#include <QFormLayout>
#include <QLabel>

TestLabWidget::TestLabWidget(ArtNetEngine* engine, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_engine(engine)
{
    setObjectName(QStringLiteral("TestLabWidgetClass"));
    const GlobalVar& global = GlobalVar::instance();
    m_form = new QFormLayout(this);
    const auto addRow = [this](const QString& label, const QString& value) {
        auto* field = new QLabel(value.isEmpty() ? tr("(none)") : value, this);
        field->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_form->addRow(label, field);
    };
    addRow(tr("Product:"), QString::number(global.product()));
    addRow(tr("Serial:"), QString::number(global.serial()));
    addRow(tr("First IP:"), global.ip1());
    addRow(tr("Second IP:"), global.ip2());
    addRow(tr("Interface:"), global.interfaceAddress());
    addRow(tr("Time-out:"), tr("%1 s").arg(global.timeout()));
    addRow(tr("Test log:"), global.testLogPath());
}
