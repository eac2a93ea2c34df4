#pragma once

#include "DeviceMenuPresenter.h"

// The device tree's context menus as a real modal menu at the cursor.
class DeviceMenuBox : public DeviceMenuPresenter
{
public:
    void showMenu(const QList<Entry>& entries) override;

    // Makes the device tree use this menu. Called by main once the application object exists.
    static void install();
};
