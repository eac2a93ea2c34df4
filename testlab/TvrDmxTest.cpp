#include "TvrDmxTest.h"

#include "TestLabHooks.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

TvrDmxTest::TvrDmxTest() : m_manager(TestLabHooks::createNetworkAccessManager(this)) {}

TvrDmxTest::~TvrDmxTest()
{
    // The derived slots are gone: nothing may reach them while the reply aborts.
    QObject::disconnect(m_manager, nullptr, this, nullptr);
    abortReply();
}

void TvrDmxTest::newGeneration()
{
    ++m_generation;
    abortReply();
}

QNetworkReply* TvrDmxTest::sendRequest(const QByteArray& method, const QNetworkRequest& request,
                                       const QByteArray& body)
{
    abortReply();
    QNetworkReply* reply = nullptr;
    if (method == "GET")
        reply = m_manager->get(request);
    else if (method == "POST")
        reply = m_manager->post(request, body);
    else
        reply = m_manager->sendCustomRequest(request, method, body);
    m_reply = reply;
    return reply;
}

bool TvrDmxTest::takeReply(QNetworkReply* reply)
{
    if (!reply || reply != m_reply)
        return false;
    m_reply = nullptr;
    const QString error = httpErrorLine(reply);
    if (!error.isEmpty())
        emit sendText(error);
    return true;
}

void TvrDmxTest::abortReply()
{
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (reply && reply->isRunning())
        reply->abort();
}

QString TvrDmxTest::httpErrorLine(QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    QString what;
    if (status.isValid() && status.toInt() >= 400)
        what = QString::number(status.toInt());
    else if (!status.isValid() && reply->error() != QNetworkReply::NoError)
        what = reply->errorString();
    if (what.isEmpty())
        return QString();
    QByteArray method;
    switch (reply->operation()) {
    case QNetworkAccessManager::GetOperation:
        method = "GET";
        break;
    case QNetworkAccessManager::PostOperation:
        method = "POST";
        break;
    case QNetworkAccessManager::CustomOperation:
        method = reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
        break;
    default:
        method = "?";
        break;
    }
    return QStringLiteral("--> ERROR::Http: %1 %2: %3")
        .arg(QString::fromLatin1(method), reply->url().toString(QUrl::RemoveUserInfo), what);
}
