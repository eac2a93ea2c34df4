/*
 * Keeps the settings of one node address and reads and writes them as XML attributes, with one
 * child element for each parameter pair. Both directions use the same attribute names, so a name
 * changed on one side alone loses that value on the next load.
 */
#include "ProfileMapItem.h"

#include <QDomDocument>

bool ProfileMapItem::addParam(const QString& param, const QString& value)
{
    const Param pair(param, value);
    // Name and value both count: the same name with another value is a pair of its own.
    if (m_params.contains(pair))
        return false;
    m_params.append(pair);
    return true;
}

void ProfileMapItem::readXml(const QDomElement& element)
{
    // Numbers wider than 16 bits are cut to their low 16 bits, as the file has always been read.
    m_profileId = quint16(element.attribute(QStringLiteral("profileId")).toLongLong());
    // 65541 reads as 5, for example, and -1 as 65535.
    m_waitSecs = quint16(element.attribute(QStringLiteral("waitSecs")).toLongLong());
    m_user = element.attribute(QStringLiteral("user"));
    m_passwd = element.attribute(QStringLiteral("passwd"));
    m_url = element.attribute(QStringLiteral("url"));
    m_netRecall = element.attribute(QStringLiteral("netRecall")).toLongLong() != 0;
    // Pairs already held stay, so reading a second element into this item adds to them, while the
    // attributes above are replaced.
    for (QDomElement param = element.firstChildElement(QStringLiteral("Param")); !param.isNull();
         param = param.nextSiblingElement(QStringLiteral("Param")))
        addParam(param.attribute(QStringLiteral("param")), param.attribute(QStringLiteral("value")));
}

QDomElement ProfileMapItem::saveXml(QDomDocument& document) const
{
    QDomElement element = document.createElement(QStringLiteral("ProfileMapItem"));
    element.setAttribute(QStringLiteral("ip"), m_ip);
    element.setAttribute(QStringLiteral("profileId"), m_profileId);
    element.setAttribute(QStringLiteral("user"), m_user);
    element.setAttribute(QStringLiteral("passwd"), m_passwd);
    // Written as a number because readXml parses one; the word "true" would read back as off.
    element.setAttribute(QStringLiteral("netRecall"), m_netRecall ? 1 : 0);
    element.setAttribute(QStringLiteral("url"), m_url);
    element.setAttribute(QStringLiteral("waitSecs"), m_waitSecs);
    for (const Param& pair : m_params) {
        QDomElement param = document.createElement(QStringLiteral("Param"));
        param.setAttribute(QStringLiteral("param"), pair.first);
        param.setAttribute(QStringLiteral("value"), pair.second);
        element.appendChild(param);
    }
    return element;
}
