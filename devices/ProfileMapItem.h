#pragma once

#include <QDomElement>
#include <QList>
#include <QPair>
#include <QString>

class QDomDocument;

// What a profile map assigns to one node address: profile number, web log-in, network recall,
// URL, waiting time and free parameter pairs (no two equal).
class ProfileMapItem
{
public:
    using Param = QPair<QString, QString>;

    explicit ProfileMapItem(const QString& ip) : m_ip(ip) {}

    // The address text as read or given at creation.
    const QString& ip() const { return m_ip; }
    quint16 profileId() const { return m_profileId; }
    void setProfileId(quint16 id) { m_profileId = id; }
    const QString& user() const { return m_user; }
    void setUser(const QString& user) { m_user = user; }
    // Kept in plain text, as the project file stores it; never written to the debug log.
    const QString& passwd() const { return m_passwd; }
    void setPasswd(const QString& passwd) { m_passwd = passwd; }
    bool netRecall() const { return m_netRecall; }
    void setNetRecall(bool netRecall) { m_netRecall = netRecall; }
    const QString& url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }
    quint16 waitSecs() const { return m_waitSecs; }
    void setWaitSecs(quint16 seconds) { m_waitSecs = seconds; }
    const QList<Param>& params() const { return m_params; }
    // Appends the pair unless an equal one is there; false when it was.
    bool addParam(const QString& param, const QString& value);

    // Takes the attributes and "Param" children of a "ProfileMapItem" element; missing or
    // non-numeric numbers read as 0, missing texts as empty.
    void readXml(const QDomElement& element);
    QDomElement saveXml(QDomDocument& document) const;

private:
    QString m_ip;
    quint16 m_profileId = 0;
    QString m_user;
    QString m_passwd;
    bool m_netRecall = false;
    QString m_url;
    quint16 m_waitSecs = 0;
    QList<Param> m_params;
};
