#pragma once

#include <QList>
#include <QString>

#include <functional>

class RdmControl;
class RdmDevice;

// What the production tests ask of the operator: set-up forms, prompts,
// questions and notices. The widget library installs real modal dialogs at
// start-up; tests install a scripted stand-in. With none installed every
// dialog counts as cancelled.
class TestLabDialogs
{
public:
    enum Button
    {
        Ok,
        Cancel,
        Yes,
        No
    };

    // One labelled line edit of a set-up form, placed with its label in a grid
    // (the edit stands in the column after the label).
    struct Field
    {
        QString label;
        QString value;
        int row = 0;
        int column = 0;
        // OK is offered only while every address field holds a unicast host.
        bool address = true;
    };
    struct Check
    {
        QString label;
        bool checked = false;
        int row = 0;
        int column = 0;
    };
    struct Form
    {
        QString title;
        QList<Field> fields;
        QList<Check> checks;
    };

    virtual ~TestLabDialogs() = default;

    // A modal set-up form; true for OK with the edited values in form, false
    // for Cancel (form left as it was).
    virtual bool setupForm(Form& form) = 0;
    // An operator prompt with one OK button, with the bench's ready sound
    // first when sound is set; the button that closed it (Cancel when it was
    // closed otherwise).
    virtual Button prompt(const QString& title, const QString& text, bool sound) = 0;
    // A question with Yes and No; Cancel when it was closed otherwise.
    virtual Button question(const QString& title, const QString& text) = 0;
    // The same question with a warning's look; as question() unless the dialogs draw it apart.
    virtual Button warningQuestion(const QString& title, const QString& text)
    {
        return question(title, text);
    }
    // A warning notice with one OK button.
    virtual Button notice(const QString& title, const QString& text) = 0;
    // The splitter firmware upgrade window in automatic mode: a modal window that loads the
    // file, upgrades the one device through the controller and closes itself; each of its
    // messages goes to log. Returns once the window has closed: true when the device went through
    // every phase of the upgrade. Without a window nothing happens (false).
    using Log = std::function<void(const QString&)>;
    virtual bool firmwareUpgrade(RdmDevice* device, RdmControl* control, const QString& firmwareFile,
                                 const Log& log);

    // The dialogs the program installed, or null. Not owned.
    static TestLabDialogs* installed();
    static void install(TestLabDialogs* dialogs);

    // Through the installed dialogs; with none, Cancel.
    static bool runSetupForm(Form& form);
    static Button runPrompt(const QString& title, const QString& text, bool sound = false);
    static Button runQuestion(const QString& title, const QString& text);
    static Button runWarningQuestion(const QString& title, const QString& text);
    static Button runNotice(const QString& title, const QString& text);
    static bool runFirmwareUpgrade(RdmDevice* device, RdmControl* control, const QString& firmwareFile,
                                   const Log& log);
};
