#pragma once

#include <QList>
#include <QString>

class RdmDevice;

// The RDM online status report: the HTML page of the devices' states and the mail that carries it.
class RdmStatusMail
{
public:
    // The devices reported are those in the list at the time of the report; the list is the
    // caller's and must outlive this object.
    explicit RdmStatusMail(const QList<RdmDevice*>& devices);

    // The online status report as HTML.
    QString statusReportHtml() const;
    // Mails the status report now (each step waits up to 30 s in a nested event loop). False,
    // with the failure text, when the mail was not delivered.
    bool sendDailyOnlineMail(QString* failure = nullptr) const;

private:
    const QList<RdmDevice*>& m_devices;
};
