#pragma once

#include <QString>

// One mail address with its display name, copied by value into messages.
class MailAddress
{
public:
    MailAddress() = default;
    MailAddress(const QString& address, const QString& name = QString());

    void setAddress(const QString& address) { m_address = address; }
    void setName(const QString& name) { m_name = name; }
    const QString& getAddress() const { return m_address; }
    const QString& getName() const { return m_name; }

    // The address as it may go into a header or an SMTP command: without line
    // breaks, other control characters or angle brackets, so that a stored
    // address can never end a command or start a header of its own.
    QString cleanAddress() const;

private:
    QString m_address;
    QString m_name;
};
