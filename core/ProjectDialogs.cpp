/*
 * Keeps one process-wide pointer to the dialogs in use, null until install() sets it, and gives
 * the optional questions and progress calls harmless default answers.
 */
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

void ProjectDialogs::progress(const QString&, quint64, quint64) {}

void ProjectDialogs::endProgress() {}

ProjectDialogs* ProjectDialogs::installed()
{
    return installedDialogs();
}

void ProjectDialogs::install(ProjectDialogs* dialogs)
{
    installedDialogs() = dialogs;
}
