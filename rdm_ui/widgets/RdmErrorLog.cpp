#include "RdmErrorLog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

RdmErrorLog::RdmErrorLog(QWidget* parent) : RdmErrorLog(1, parent) {}

RdmErrorLog::RdmErrorLog(int minimumLevel, QWidget* parent) : QWidget(parent), m_minimumLevel(minimumLevel)
{
    setObjectName(QStringLiteral("RdmErrorLog"));
    resize(400, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_clearButton = new QPushButton(this);
    m_clearButton->setObjectName(QStringLiteral("pushButton"));
    m_clearButton->setIcon(QIcon(QStringLiteral(":/action_icon/clear_icon")));
    row->addWidget(m_clearButton);
    layout->addLayout(row);
    m_textEdit = new QTextEdit(this);
    m_textEdit->setObjectName(QStringLiteral("textEdit"));
    layout->addWidget(m_textEdit);
    connect(m_clearButton, &QPushButton::clicked, m_textEdit, &QTextEdit::clear);
    retranslateUi();
}

void RdmErrorLog::processLogMessage(const QString& message)
{
    processLogMessage(message, 0);
}

void RdmErrorLog::processLogMessage(const QString& message, uchar level)
{
    if (int(level) < m_minimumLevel)
        return;
    // The engine's texts are HTML already (device texts in them are escaped where they arise).
    m_textEdit->append(QStringLiteral("<font color=\"%1\"><ul><li>").arg(levelColour(level)) + message +
                       QStringLiteral("</li></ul></font>"));
}

QString RdmErrorLog::levelColour(uchar level) const
{
    const bool dark = m_textEdit->palette().color(QPalette::Base).lightness() < 128;
    if (level == 1)
        return dark ? QStringLiteral("#7fb2ff") : QStringLiteral("blue");
    if (level == 2)
        return dark ? QStringLiteral("#ff6b6b") : QStringLiteral("red");
    return palette().color(QPalette::WindowText).name();
}

void RdmErrorLog::retranslateUi()
{
    m_clearButton->setText(tr("Clear"));
}

void RdmErrorLog::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}
