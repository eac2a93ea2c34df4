/*
 * Shows the state of a running operation as a text over a bar, and paints it without waiting for
 * the event loop.
 */
#include "ProjectProgressWindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// A bar runs over int: counts past it are scaled down to this many steps.
constexpr int barSteps = 1000;
} // namespace

// CustomizeWindowHint with only the title hint added leaves the close button off the title bar.
ProjectProgressWindow::ProjectProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_label(new QLabel(this)),
      m_bar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("projectProgressWindow"));
    setWindowTitle(QApplication::applicationName());
    m_label->setObjectName(QStringLiteral("projectProgressText"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_bar->setObjectName(QStringLiteral("projectProgressBar"));
    m_bar->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    setMinimumWidth(420);
    setMaximumWidth(640);
}

void ProjectProgressWindow::setProgress(const QString& text, quint64 done, quint64 total)
{
    m_label->setText(text);
    if (total == 0) {
        // An empty range is how QProgressBar is told to show its busy indicator.
        m_bar->setRange(0, 0);
    } else {
        m_bar->setRange(0, barSteps);
        // Capping done at total keeps the bar within its range. Multiplying comes before dividing,
        // or the result would be 0 until the end: 512 of 2048 gives 512 * 1000 / 2048 = 250.
        m_bar->setValue(int(std::min<quint64>(done, total) * barSteps / total));
    }
    if (isVisible())
        repaint();
}
