#include "RdmErrorLog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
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
    // A plain-text layout keeps the cost of a line and of dropping the oldest one independent of
    // the log's length; a rich-text list relays out every line on each append.
    m_textEdit = new QPlainTextEdit(this);
    m_textEdit->setObjectName(QStringLiteral("textEdit"));
    m_textEdit->setReadOnly(true);
    m_textEdit->setMaximumBlockCount(MaxLines);
    layout->addWidget(m_textEdit);
    m_frame.setSingleShot(true);
    m_frame.setInterval(FrameMs);
    connect(&m_frame, &QTimer::timeout, this, &RdmErrorLog::showWaitingLines);
    connect(m_clearButton, &QPushButton::clicked, this, &RdmErrorLog::clearLog);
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
    if (!m_waiting.isEmpty() && m_waiting.last().repeats(message, level)) {
        ++m_waiting.last().count;
    } else if (m_waiting.isEmpty() && m_lastShown.count > 0 && m_lastShown.repeats(message, level)) {
        ++m_lastShown.count;
        m_lastShownCounted = true;
    } else {
        m_waiting.append({message, level, 1});
        // Of a burst larger than the log only the lines it keeps are laid out.
        if (m_waiting.size() > MaxLines)
            m_waiting.erase(m_waiting.begin(), m_waiting.begin() + (m_waiting.size() - MaxLines));
    }
    if (!m_frame.isActive())
        m_frame.start();
}

QString RdmErrorLog::lineHtml(const Line& line) const
{
    // The engine's texts are HTML already (device texts in them are escaped where they arise).
    // Each line is a paragraph of its own that opens with a bullet in the level's colour.
    QString html = QStringLiteral("<font color=\"%1\">").arg(levelColour(line.level)) + QChar(0x2022) +
                   QLatin1Char(' ') + line.message;
    if (line.count > 1)
        html += QLatin1Char(' ') + tr("(%n times)", nullptr, line.count);
    return html + QStringLiteral("</font>");
}

void RdmErrorLog::showWaitingLines()
{
    if (m_waiting.isEmpty() && !m_lastShownCounted)
        return;
    QScrollBar* bar = m_textEdit->verticalScrollBar();
    const bool atBottom = bar->value() == bar->maximum();
    const int keptValue = bar->value();
    if (m_lastShownCounted) {
        // The last line takes its new count in place.
        QTextCursor cursor(m_textEdit->document()->lastBlock());
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertHtml(lineHtml(m_lastShown));
        m_lastShownCounted = false;
    }
    for (const Line& line : qAsConst(m_waiting))
        m_textEdit->appendHtml(lineHtml(line));
    if (!m_waiting.isEmpty())
        m_lastShown = m_waiting.last();
    m_waiting.clear();
    // An operator who scrolled back keeps his place; otherwise the newest line stays in view.
    bar->setValue(atBottom ? bar->maximum() : keptValue);
}

void RdmErrorLog::clearLog()
{
    m_waiting.clear();
    m_lastShown = Line{QString(), 0, 0};
    m_lastShownCounted = false;
    m_frame.stop();
    m_textEdit->clear();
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
