#include "WebReplyLimits.h"

#include <QDebug>
#include <QNetworkReply>
#include <QVariant>

namespace {
const char* const causeProperty = "webReplyAbortCause";
}

void WebReplyLimits::guard(QNetworkReply* reply, qint64 cap, int timeoutMs)
{
    if (reply && !reply->isFinished())
        new WebReplyLimits(reply, cap, timeoutMs);
}

QString WebReplyLimits::abortCause(const QNetworkReply* reply)
{
    return reply ? reply->property(causeProperty).toString() : QString();
}

WebReplyLimits::WebReplyLimits(QNetworkReply* reply, qint64 cap, int timeoutMs)
    : QObject(reply), m_reply(reply), m_cap(cap)
{
    // Qt stops reading once this much waits unread, so a reply racing ahead of the checks below
    // still cannot take more; they abort it as soon as more than the cap arrived.
    reply->setReadBufferSize(2 * cap);
    m_timer.setSingleShot(true);
    m_timer.setInterval(timeoutMs);
    connect(&m_timer, &QTimer::timeout, this, &WebReplyLimits::timedOut);
    connect(reply, &QNetworkReply::downloadProgress, this, &WebReplyLimits::checkSize);
    // Progress signals come at most every so often; every arrival is checked here, so that a
    // reply that fills Qt's buffer between two of them is still stopped at once. Nobody reads a
    // reply before it has finished, so what waits unread is what came.
    connect(reply, &QNetworkReply::readyRead, this, [this] { checkSize(m_reply->bytesAvailable(), 0); });
    connect(reply, &QNetworkReply::readyRead, this, &WebReplyLimits::progressed);
    connect(reply, &QNetworkReply::downloadProgress, this, &WebReplyLimits::progressed);
    connect(reply, &QNetworkReply::uploadProgress, this, &WebReplyLimits::progressed);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            checkSize(0, length.toLongLong());
    });
    connect(reply, &QNetworkReply::finished, &m_timer, &QTimer::stop);
    m_timer.start();
}

void WebReplyLimits::checkSize(qint64 received, qint64 total)
{
    if (received > m_cap || total > m_cap)
        abortWith(QStringLiteral("reply larger than %1 bytes").arg(m_cap));
}

void WebReplyLimits::progressed()
{
    if (!m_reply->isFinished())
        m_timer.start();
}

void WebReplyLimits::timedOut()
{
    abortWith(QStringLiteral("no transfer for %1 s").arg(m_timer.interval() / 1000.0));
}

void WebReplyLimits::abortWith(const QString& cause)
{
    if (m_reply->isFinished() || m_reply->property(causeProperty).isValid())
        return;
    m_timer.stop();
    m_reply->setProperty(causeProperty, cause);
    qDebug().noquote() << QStringLiteral("Web request to %1 aborted: %2")
                              .arg(m_reply->url().toString(QUrl::RemoveUserInfo), cause);
    m_reply->abort();
}
