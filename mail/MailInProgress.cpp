#include "MailInProgress.h"

namespace {
// Everything that mails runs on the GUI thread: a plain flag is enough.
bool mailInProgress = false;
} // namespace

MailInProgress::MailInProgress() : m_acquired(!mailInProgress)
{
    if (m_acquired)
        mailInProgress = true;
}

MailInProgress::~MailInProgress()
{
    if (m_acquired)
        mailInProgress = false;
}

bool MailInProgress::active()
{
    return mailInProgress;
}
