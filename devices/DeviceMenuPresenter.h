#pragma once

#include <QList>
#include <QString>
#include <functional>

// What the device tree's rows ask of the operator when right-clicked: a modal menu at the
// cursor. The rows (peers) are made per received datagram deep in the registry and are asked
// through showContextMenu() alone, so they read an installed presenter rather than one handed
// down: the widget library installs the real menu; tests install a recorder. With none
// installed no menu is shown.
class DeviceMenuPresenter
{
public:
    struct Entry
    {
        QString text;
        std::function<void()> callback;
    };

    virtual ~DeviceMenuPresenter() = default;

    // Shows the entries as a modal menu at the cursor and runs the callback of the chosen one.
    virtual void showMenu(const QList<Entry>& entries) = 0;

    // The implementation installed at start-up, or null. Not owned.
    static DeviceMenuPresenter* installed();
    static void install(DeviceMenuPresenter* presenter);
    // Shows the menu through the installed presenter; nothing without one.
    static void present(const QList<Entry>& entries);
};
