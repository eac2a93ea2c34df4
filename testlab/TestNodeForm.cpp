/*
 * Builds the pieces of the HTTP request that sets up one four-port bench node: the form fields,
 * their encoded body, the POST target and a status text. TvrDmxHub210Test::setupTestNode() puts
 * them together and sends them through TvrDmxTest::sendRequest(). Ports are passed in counted from
 * 0 across the nodes, while the legends count from 1.
 */
#include "TestNodeForm.h"

#include "TestAddress.h"

QUrlQuery TestNodeForm::query(int first, int end, int drivingPort, bool allSensing,
                              const QString& nodeAddress)
{
    QUrlQuery query;
    for (int i = first; i < end; ++i) {
        // Field names carry the port's place on its own node, the universe its bench-wide number:
        // port 5 writes inout1 and universe1=5, with a legend ending in 6.
        const QString k = QString::number(i % 4);
        // With drivingPort outside first to end - 1, or with allSensing set, the whole form is
        // sensing.
        const bool driving = i == drivingPort && !allSensing;
        query.addQueryItem(QStringLiteral("inout") + k, driving ? QStringLiteral("1") : QStringLiteral("0"));
        query.addQueryItem(QStringLiteral("protocol") + k, QStringLiteral("0"));
        query.addQueryItem(QStringLiteral("universe") + k, QString::number(i));
        query.addQueryItem(QStringLiteral("mode") + k, driving ? QStringLiteral("12") : QStringLiteral("1"));
        query.addQueryItem(QStringLiteral("merge") + k, QStringLiteral("-1"));
        query.addQueryItem(QStringLiteral("legend") + k,
                           (driving ? QStringLiteral("output+%1") : QStringLiteral("input+%1")).arg(i + 1));
    }
    const QString name = QStringLiteral("Port+%1+--+%2").arg(first + 1).arg(end + 1);
    query.addQueryItem(QStringLiteral("submitted"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("save"), QStringLiteral("Submit+Changes"));
    query.addQueryItem(QStringLiteral("mask"), QStringLiteral("255.0.0.0"));
    query.addQueryItem(QStringLiteral("port"), QStringLiteral("1936"));
    query.addQueryItem(QStringLiteral("short_name"), name);
    query.addQueryItem(QStringLiteral("long_name"), name);
    query.addQueryItem(QStringLiteral("rdmip"), QStringLiteral("0.0.0.0"));
    // Alternates from node to node: first = 0, 4, 8, 12 gives 1, 2, 1, 2.
    query.addQueryItem(QStringLiteral("node"), QString::number((first / 4) % 2 + 1));
    query.addQueryItem(QStringLiteral("ip"), nodeAddress);
    return query;
}

QByteArray TestNodeForm::body(const QUrlQuery& query)
{
    return query.toString(QUrl::FullyEncoded).toUtf8();
}

QNetworkRequest TestNodeForm::request(const QHostAddress& node)
{
    QNetworkRequest request(TestAddress::httpUrl(node, QStringLiteral("/cgi-bin/setup_node.cgi")));
    // sendRequest() copies this header to the request that goes out; another header set here would
    // not be carried over.
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    return request;
}

QString TestNodeForm::message(int first, int end)
{
    return QStringLiteral("Setting node for port %1 -- %2").arg(first + 1).arg(end + 1);
}
