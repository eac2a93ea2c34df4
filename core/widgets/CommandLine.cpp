/*
 * Puts a caption and a disabled line edit in one row without margins; both are children of the
 * widget and go with it.
 */
#include "CommandLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

CommandLine::CommandLine(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    m_label = new QLabel(tr("Command:"), this);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_field = new QLineEdit(this);
    m_field->setEnabled(false);
    m_layout->addWidget(m_label);
    m_layout->addWidget(m_field);
}
