/*
 * Emits clicked() as soon as any mouse button goes down, without waiting for the release, and
 * accepts the event so that the parent widget does not get it.
 */
#include "ClickableLabel.h"

#include <QMouseEvent>

ClickableLabel::ClickableLabel(QWidget* parent, Qt::WindowFlags flags) : QLabel(parent, flags) {}

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    emit clicked();
    event->accept();
}

void ClickableLabel::enterEvent(QEvent*)
{
    setCursor(Qt::PointingHandCursor);
}

void ClickableLabel::leaveEvent(QEvent*)
{
    setCursor(Qt::ArrowCursor);
}
