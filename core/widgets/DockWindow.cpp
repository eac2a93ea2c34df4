#include "DockWindow.h"

#include "DockTitleBar.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QPainter>
#include <QSettings>
#include <QSizeGrip>
#include <QStyleOption>
#include <QToolButton>
#include <QWindow>

DockWindow::DockWindow(const QString& title, QWidget* parent, Qt::WindowFlags flags, bool noScreenLayout,
                       bool closeHides)
    : QDockWidget(title, parent, flags), m_noScreenLayout(noScreenLayout)
{
    m_titleBar = new DockTitleBar(this, closeHides);
    setTitleBarWidget(m_titleBar);

    m_sizeGrip = new QSizeGrip(this);
    m_sizeGrip->setFixedSize(15, 15);
    m_sizeGrip->resize(m_sizeGrip->sizeHint());

    m_container = new QWidget(this);
    m_grid = new QGridLayout(m_container);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->addWidget(m_sizeGrip, 1, 0, 1, 1, Qt::AlignRight | Qt::AlignBottom);
    setWidget(m_container);

    connect(this, &QDockWidget::topLevelChanged, this, &DockWindow::updateFloatingState);
    connect(this, &QDockWidget::visibilityChanged, this, &DockWindow::updateFloatingState);
    updateFloatingState();

    // The object name is the dock's identity in the settings and is given by
    // the owner after construction: the stored layout is restored once it is
    // known.
    connect(this, &QObject::objectNameChanged, this, &DockWindow::restoreNamedLayout);
}

DockWindow::~DockWindow()
{
    saveScreenLayout(0);
    // The base class may still report visibility changes while it tears down;
    // they must not reach this already destroyed part.
    disconnect(this, nullptr, this, nullptr);
}

QString DockWindow::layoutGroup(const QString& objectName, int layout)
{
    return QStringLiteral("%1_ScreenLayout_%2").arg(objectName).arg(layout);
}

void DockWindow::setContentWidget(QWidget* widget)
{
    m_grid->addWidget(widget, 0, 0, 1, 1);
    m_contentWidget = widget;
}

void DockWindow::setUnlocked(bool unlocked)
{
    m_titleBar->setLocked(!unlocked);
}

void DockWindow::updateFloatingState()
{
    if (isFloating()) {
        m_sizeGrip->raise();
        m_sizeGrip->show();
    } else {
        m_sizeGrip->hide();
    }
    if (m_titleBar)
        m_titleBar->lockButton()->setEnabled(isFloating());
}

void DockWindow::restoreNamedLayout()
{
    if (!objectName().isEmpty())
        loadScreenLayout(0);
}

void DockWindow::loadScreenLayout(int layout)
{
    if (m_noScreenLayout)
        return;
    QSettings settings;
    settings.beginGroup(layoutGroup(objectName(), layout));
    restoreGeometry(settings.value(QStringLiteral("geometry"), saveGeometry()).toByteArray());
    const QString lockKey = QStringLiteral("%1_lock").arg(objectName());
    if (!settings.contains(lockKey))
        settings.setValue(lockKey, 0);
    m_titleBar->setLocked(settings.value(lockKey, 0).toBool());
    settings.endGroup();
}

void DockWindow::saveScreenLayout(int layout)
{
    if (m_noScreenLayout)
        return;
    QSettings settings;
    settings.beginGroup(layoutGroup(objectName(), layout));
    settings.setValue(QStringLiteral("pos"), pos());
    settings.setValue(QStringLiteral("size"), size());
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("%1_lock").arg(objectName()), m_titleBar->isLocked());
    settings.endGroup();
}

void DockWindow::setVisible(bool visible)
{
    if (visible && isFloating())
        keepAboveOwner();
    QDockWidget::setVisible(visible);
}

// The window manager keeps a tool window above the window named as its owner (X11's
// WM_TRANSIENT_FOR), told each time the dock's own window is shown. Qt names the owner only when
// the owner had a native window when the dock's was made: a layout restored while the main window
// was still being built made a floating dock's window without one.
void DockWindow::keepAboveOwner()
{
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QWindow* ownerWindow = owner ? owner->windowHandle() : nullptr;
    // The dock's window not made yet: Qt names the owner when it makes it.
    QWindow* own = windowHandle();
    if (ownerWindow && own && own->transientParent() != ownerWindow)
        own->setTransientParent(ownerWindow);
}

void DockWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange && m_titleBar)
        m_titleBar->setTitle(windowTitle());
    QDockWidget::changeEvent(event);
}

void DockWindow::closeEvent(QCloseEvent* event)
{
    saveScreenLayout(0);
    event->accept();
}

void DockWindow::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
