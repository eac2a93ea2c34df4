#pragma once

#include <QString>

// What the project operations ask of the operator: a question, the file
// dialogs, the error boxes, the wait cursor and the progress of a long open or
// save. The widget library installs the real boxes; tests install a scripted
// stand-in. With none installed, a question counts as cancelled, a file dialog
// as closed and an error goes to the debug log.
class ProjectDialogs
{
public:
    virtual ~ProjectDialogs() = default;

    // A modal question box with OK (the default) and Cancel; true for OK.
    // Escape counts as Cancel.
    virtual bool confirm(const QString& text) = 0;
    // Modal file dialogs; an empty result means cancelled.
    virtual QString openFileName(const QString& caption, const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& proposedName,
                                 const QString& filter) = 0;
    // What the operator chose for a file of the opened project that was not loaded, once they made
    // content of its kind.
    enum class KeptFileChoice
    {
        Keep,    // the file stays as it was; the rest of the project is saved
        Replace, // the file is replaced by what the operator made
        Cancel   // nothing is saved
    };
    // A modal question with "Keep the file" (the default), "Replace the file" and Cancel; Escape
    // counts as Cancel. A stand-in that does not answer it keeps the file.
    virtual KeptFileChoice keepOrReplace(const QString& text);
    // Modal boxes with one OK button.
    virtual void warning(const QString& title, const QString& text) = 0;
    virtual void critical(const QString& title, const QString& text) = 0;
    // Shows the wait cursor while a project is loaded or saved.
    virtual void setBusy(bool busy) = 0;
    // How far a long project operation has come: done of total, a total of 0 for a step of unknown
    // length. Called often and from the operation's own thread, with the operator's input held
    // back: a window that shows it appears only once the operation takes long, and handles no
    // event itself. The stand-in shows nothing.
    virtual void progress(const QString& text, quint64 done, quint64 total);
    // The operation is over: its progress goes away.
    virtual void endProgress();

    // The implementation the program installed at start-up, or null. Not
    // owned: it has to outlive every project operation.
    static ProjectDialogs* installed();
    static void install(ProjectDialogs* dialogs);
};
