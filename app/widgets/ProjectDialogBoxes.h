#pragma once

#include "ProjectDialogs.h"

// The project operations' questions, file dialogs, error boxes and wait
// cursor as real modal widgets without a parent.
class ProjectDialogBoxes : public ProjectDialogs
{
public:
    bool confirm(const QString& text) override;
    KeptFileChoice keepOrReplace(const QString& text) override;
    QString openFileName(const QString& caption, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& proposedName, const QString& filter) override;
    void warning(const QString& title, const QString& text) override;
    void critical(const QString& title, const QString& text) override;
    void setBusy(bool busy) override;

    // Makes the project operations use these boxes. Called by main once the
    // application object exists.
    static void install();

private:
    int m_busyDepth = 0;
};
