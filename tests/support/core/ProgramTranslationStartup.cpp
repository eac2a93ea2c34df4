// Linked into every test program: the application each test makes installs the program's English
// translation as the program's main does, so a test reads the texts exactly as the operator does.
#include "ProgramTranslation.h"

#include <QCoreApplication>

static void installProgramTranslation()
{
    ProgramTranslation::install();
}
Q_COREAPP_STARTUP_FUNCTION(installProgramTranslation)
