#pragma once

// Whether the main window with its docks can be used on a 1366 x 768 screen: its smallest size
// fits, and in the client area of a maximised window there (a title bar taken off) every shown
// dock, the status bar and its widgets lie inside the window, and the RDM devices show eight rows.

#include "DockWindow.h"
#include "MainWindowImpl.h"
#include "RdmDeviceTreeWidget.h"

#include <QStatusBar>
#include <QTreeView>
#include <QtTest>

namespace MainWindowFit {

const QSize laptopClientArea(1366, 745);

// A docked dock lies inside the window with room for its content, or behind a tab of its group.
inline void checkDock(MainWindowImpl* window, DockWindow* dock)
{
    const QRect inside(QPoint(0, 0), window->size());
    QVERIFY(!dock->isFloating());
    // A dock behind a tab of its group is moved out of sight; its group's tab bar is in.
    if (!window->tabifiedDockWidgets(dock).isEmpty() && dock->geometry().bottom() < 0)
        return;
    QVERIFY2(inside.contains(dock->geometry()),
             qPrintable(dock->objectName() + QStringLiteral(" at %1,%2 %3x%4")
                                                 .arg(dock->x())
                                                 .arg(dock->y())
                                                 .arg(dock->width())
                                                 .arg(dock->height())));
    QVERIFY2(dock->height() >= dock->minimumSizeHint().height(), qPrintable(dock->objectName()));
}

inline void check(MainWindowImpl* window, const QList<MainWindowImpl::ManagedDock>& expected)
{
    QVERIFY2(window->minimumSizeHint().height() <= 700,
             qPrintable(QStringLiteral("minimum height %1").arg(window->minimumSizeHint().height())));
    QVERIFY2(window->minimumSizeHint().width() <= laptopClientArea.width(),
             qPrintable(QStringLiteral("minimum width %1").arg(window->minimumSizeHint().width())));
    QVERIFY(window->minimumSize().height() <= 700);

    const QRect inside(QPoint(0, 0), window->size());
    QCOMPARE(window->size(), laptopClientArea);
    for (MainWindowImpl::ManagedDock which : expected) {
        DockWindow* dock = window->managedDock(which);
        QVERIFY2(dock, qPrintable(QString::number(which)));
        checkDock(window, dock);
        if (QTest::currentTestFailed())
            return;
    }
    QStatusBar* status = window->statusBar();
    QVERIFY(status->isVisible());
    QVERIFY(inside.contains(status->geometry()));
    for (QWidget* widget : status->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (widget->isVisible())
            QVERIFY(inside.contains(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())));
    }

    auto* devices = qobject_cast<RdmDeviceTreeWidget*>(
        window->managedDock(MainWindowImpl::RdmDeviceDock)->contentWidget());
    QVERIFY(devices);
    QTreeView* tree = devices->treeView();
    const int rowHeight = tree->fontMetrics().height() + 4;
    QVERIFY2(
        tree->viewport()->height() >= 8 * rowHeight,
        qPrintable(QStringLiteral("%1 px for rows of %2 px").arg(tree->viewport()->height()).arg(rowHeight)));
}

} // namespace MainWindowFit
