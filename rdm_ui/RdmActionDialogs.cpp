/*
 * Keeps one program-wide pointer to the dialogs, null until install() sets it; the pointer is not
 * owned here.
 */
#include "RdmActionDialogs.h"

namespace {
RdmActionDialogs*& installedDialogs()
{
    static RdmActionDialogs* dialogs = nullptr;
    return dialogs;
}
} // namespace

RdmActionDialogs* RdmActionDialogs::installed()
{
    return installedDialogs();
}

void RdmActionDialogs::install(RdmActionDialogs* dialogs)
{
    installedDialogs() = dialogs;
}
