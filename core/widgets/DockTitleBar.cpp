/*
 * Replaces a dock's native title bar and turns its buttons and double clicks into calls on the
 * parent dock. The lock works in two places: toggleLock() takes away the allowed areas, so that a
 * drag cannot dock the window, and toggleFloat() refuses to dock it from the button or a double
 * click. The lock button's checked state is the only record of the lock. The dock is looked up
 * from the parent at each use, and without one these actions do nothing.
 */
#include "DockTitleBar.h"

#include "ui_DockTitleBar.h"

#include <QDockWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

DockTitleBar::DockTitleBar(QWidget* dock, bool closeHides) : QWidget(dock), ui(new Ui::DockTitleBar)
{
    ui->setupUi(this);
    if (dock)
        ui->titleLabel->setText(dock->windowTitle());
    ui->lockButton->setStyleSheet(QStringLiteral("border: none"));
    ui->floatButton->setStyleSheet(QStringLiteral("border: none"));
    ui->closeButton->setStyleSheet(QStringLiteral("border: none"));
    setStyleSheet(QStringLiteral("border-bottom: 1px solid gray"));

    // With closeHides false and no dock, the close button stays unconnected.
    if (closeHides)
        connect(ui->closeButton, &QToolButton::clicked, this, &DockTitleBar::toggleView);
    else if (dock)
        connect(ui->closeButton, &QToolButton::clicked, dock, &QWidget::close);
    connect(ui->floatButton, &QToolButton::clicked, this, &DockTitleBar::toggleFloat);
    connect(ui->lockButton, &QToolButton::clicked, this, &DockTitleBar::toggleLock);

    updateLockEnabled();
    // The parameter hides the method of the same name, hence this->.
    if (QDockWidget* d = this->dock())
        connect(d, &QDockWidget::dockLocationChanged, this, &DockTitleBar::handleDockLocationChanged);
}

DockTitleBar::~DockTitleBar()
{
    delete ui;
}

QDockWidget* DockTitleBar::dock() const
{
    return qobject_cast<QDockWidget*>(parentWidget());
}

// The lock matters only for a floating window, so it can be used only then.
void DockTitleBar::updateLockEnabled()
{
    const QDockWidget* d = dock();
    ui->lockButton->setEnabled(d && d->isFloating());
}

void DockTitleBar::setLocked(bool locked)
{
    // setChecked() does not emit clicked(), so the allowed areas must be set by an explicit call.
    ui->lockButton->setChecked(locked);
    toggleLock(locked);
}

bool DockTitleBar::isLocked() const
{
    return ui->lockButton->isChecked();
}

void DockTitleBar::setTitle(const QString& title)
{
    ui->titleLabel->setText(title);
}

QToolButton* DockTitleBar::lockButton() const
{
    return ui->lockButton;
}

QToolButton* DockTitleBar::floatButton() const
{
    return ui->floatButton;
}

QToolButton* DockTitleBar::closeButton() const
{
    return ui->closeButton;
}

QLabel* DockTitleBar::titleLabel() const
{
    return ui->titleLabel;
}

void DockTitleBar::toggleView()
{
    if (QDockWidget* d = dock())
        d->setVisible(!d->isVisible());
}

void DockTitleBar::toggleFloat()
{
    QDockWidget* d = dock();
    if (!d)
        return;
    // Only the way back is barred: a docked window can still be floated while the lock is checked.
    if (d->isFloating() && ui->lockButton->isChecked())
        return;
    d->setFloating(!d->isFloating());
    updateLockEnabled();
}

void DockTitleBar::toggleLock(bool checked)
{
    // Unlocking allows all areas, whatever was allowed before the lock.
    if (QDockWidget* d = dock())
        d->setAllowedAreas(checked ? Qt::NoDockWidgetArea : Qt::AllDockWidgetAreas);
}

void DockTitleBar::handleDockLocationChanged(Qt::DockWidgetArea)
{
    updateLockEnabled();
}

void DockTitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    toggleFloat();
    // An ignored double click would pass on to the dock, whose own handling toggles floating too
    // and knows nothing of the lock button.
    event->accept();
}

void DockTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    // A drag can float the dock without passing through toggleFloat(), so the button is refreshed
    // here as well.
    updateLockEnabled();
    // The dock widget itself does the dragging.
    event->ignore();
}

// Draws through the style so that the style sheet's bottom border shows.
void DockTitleBar::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
