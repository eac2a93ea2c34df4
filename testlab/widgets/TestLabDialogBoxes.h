#pragma once

#include "TestLabDialogs.h"

#include <memory>

class QSoundLogPlayer;

// The production tests' set-up forms, prompts, questions and notices as real
// modal dialogs without a parent.
class TestLabDialogBoxes : public TestLabDialogs
{
public:
    TestLabDialogBoxes();
    ~TestLabDialogBoxes() override;

    bool setupForm(Form& form) override;
    Button prompt(const QString& title, const QString& text, bool sound) override;
    Button question(const QString& title, const QString& text) override;
    Button warningQuestion(const QString& title, const QString& text) override;
    Button notice(const QString& title, const QString& text) override;
    bool firmwareUpgrade(RdmDevice* device, RdmControl* control, const QString& firmwareFile,
                         const Log& log) override;

    // The upgrade window itself, in its modal dialog, with its waits under the test lab's
    // time scale; scripted stand-ins of the dialogs open the real window through this.
    static bool openUpgradeWindow(RdmDevice* device, RdmControl* control, const QString& firmwareFile,
                                  const Log& log);

    // Makes the production tests use these dialogs. Called by main once the
    // application object exists.
    static void install();

    // The note under each prompt: the prompt is modal, so the bench's Stop waits for the answer.
    static QString stopNote();

private:
    std::unique_ptr<QSoundLogPlayer> m_sound;
};
