/*
 * Holds one presenter pointer for the whole program in a function-local static, null until
 * install() sets it, and passes menu requests on to it.
 */
#include "DeviceMenuPresenter.h"

namespace {
DeviceMenuPresenter*& installedPresenter()
{
    static DeviceMenuPresenter* presenter = nullptr;
    return presenter;
}
} // namespace

DeviceMenuPresenter* DeviceMenuPresenter::installed()
{
    return installedPresenter();
}

void DeviceMenuPresenter::install(DeviceMenuPresenter* presenter)
{
    installedPresenter() = presenter;
}

void DeviceMenuPresenter::present(const QList<Entry>& entries)
{
    if (DeviceMenuPresenter* presenter = installedPresenter())
        presenter->showMenu(entries);
}
