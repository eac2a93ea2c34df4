#pragma once

#include "ProjectDialogs.h"

#include <QElapsedTimer>
#include <QPointer>

class ProjectProgressWindow;

// The project operations' questions, file dialogs, error boxes and wait
// cursor as real modal widgets without a parent, and a window with the progress of a long one.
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
    void progress(const QString& text, quint64 done, quint64 total) override;
    void endProgress() override;

    // How long an operation runs before its progress window appears: a quick open or save shows
    // none.
    static constexpr qint64 progressDelayMs = 400;

    // Makes the project operations use these boxes. Called by main once the
    // application object exists.
    static void install();

private:
    int m_busyDepth = 0;
    QElapsedTimer m_operation; // since the first progress of the running operation
    QPointer<ProjectProgressWindow> m_progressWindow;
};
