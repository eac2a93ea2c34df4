#include "ProjectDialogs.h"

namespace {
ProjectDialogs*& installedDialogs()
{
    static ProjectDialogs* dialogs = nullptr;
    return dialogs;
}
} // namespace

ProjectDialogs::KeptFileChoice ProjectDialogs::keepOrReplace(const QString&)
{
    return KeptFileChoice::Keep;
}

ProjectDialogs* ProjectDialogs::installed()
{
    return installedDialogs();
}

void ProjectDialogs::install(ProjectDialogs* dialogs)
{
    installedDialogs() = dialogs;
}
