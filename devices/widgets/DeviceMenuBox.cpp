/*
 * Builds a temporary QMenu for each request; exec blocks until it closes, and each callback is
 * copied into its action. The installed presenter is one function-local static.
 */
#include "DeviceMenuBox.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

void DeviceMenuBox::showMenu(const QList<Entry>& entries)
{
    QMenu menu;
    for (const Entry& entry : entries) {
        QAction* action = menu.addAction(entry.text);
        const auto callback = entry.callback;
        QObject::connect(action, &QAction::triggered, action, [callback] {
            if (callback)
                callback();
        });
    }
    menu.exec(QCursor::pos());
}

void DeviceMenuBox::install()
{
    static DeviceMenuBox box;
    DeviceMenuPresenter::install(&box);
}
