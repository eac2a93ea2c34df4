#pragma once

// The one mail the program sends at a time. The daily status mail, the status mail on demand and
// the mail test of the preferences wait for the SMTP server in nested event loops, from which the
// operator or a timer could start another; each holds this guard while it sends.
class MailInProgress
{
public:
    // Takes the process-wide flag when no other mail holds it.
    MailInProgress();
    // Gives the flag back when this guard took it.
    ~MailInProgress();
    MailInProgress(const MailInProgress&) = delete;
    MailInProgress& operator=(const MailInProgress&) = delete;

    // False when another mail was already being sent: the caller must not start.
    bool acquired() const { return m_acquired; }
    // A mail is being sent now.
    static bool active();

private:
    bool m_acquired;
};
