/*
 * Hands each dialog request of the production tests to the one installed TestLabDialogs object, or
 * answers as cancelled when there is none. The static run functions share one process-wide
 * pointer, which install() replaces without deleting the old object. An installed object must
 * therefore outlive its use, or be taken out first with install(nullptr).
 */
#include "TestLabDialogs.h"

namespace {
// Returns the pointer by reference so that install() can assign through it. It starts out null, so
// a run function called before any install() takes the cancelled path.
TestLabDialogs*& installedDialogs()
{
    static TestLabDialogs* dialogs = nullptr;
    return dialogs;
}
} // namespace

TestLabDialogs* TestLabDialogs::installed()
{
    return installedDialogs();
}

void TestLabDialogs::install(TestLabDialogs* dialogs)
{
    installedDialogs() = dialogs;
}

bool TestLabDialogs::runSetupForm(Form& form)
{
    TestLabDialogs* dialogs = installed();
    return dialogs ? dialogs->setupForm(form) : false;
}

TestLabDialogs::Button TestLabDialogs::runPrompt(const QString& title, const QString& text, bool sound)
{
    TestLabDialogs* dialogs = installed();
    return dialogs ? dialogs->prompt(title, text, sound) : Cancel;
}

TestLabDialogs::Button TestLabDialogs::runQuestion(const QString& title, const QString& text)
{
    TestLabDialogs* dialogs = installed();
    return dialogs ? dialogs->question(title, text) : Cancel;
}

TestLabDialogs::Button TestLabDialogs::runWarningQuestion(const QString& title, const QString& text)
{
    TestLabDialogs* dialogs = installed();
    return dialogs ? dialogs->warningQuestion(title, text) : Cancel;
}

TestLabDialogs::Button TestLabDialogs::runNotice(const QString& title, const QString& text)
{
    TestLabDialogs* dialogs = installed();
    return dialogs ? dialogs->notice(title, text) : Cancel;
}

// Default for dialogs without an upgrade window: such a class need not override it, and the caller
// reads false as a device not upgraded.
bool TestLabDialogs::firmwareUpgrade(RdmDevice*, RdmControl*, const QString&, const Log&)
{
    return false;
}

bool TestLabDialogs::runFirmwareUpgrade(RdmDevice* device, RdmControl* control, const QString& firmwareFile,
                                        const Log& log)
{
    TestLabDialogs* dialogs = installed();
    return dialogs ? dialogs->firmwareUpgrade(device, control, firmwareFile, log) : false;
}
