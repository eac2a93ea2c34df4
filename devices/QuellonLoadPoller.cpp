#include "QuellonLoadPoller.h"

#include "WebInterfaceSignIn.h"
#include "WebReplyLimits.h"

#include <QAuthenticator>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

QuellonLoadPoller::QuellonLoadPoller(const QString& host, int productId, QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)),
      m_signIn(new WebInterfaceSignIn(host, QStringLiteral("QuellonLM"), this)), m_productId(productId)
{
    m_manager->setAutoDeleteReplies(true);
    m_pollTimer.setSingleShot(true);
    m_pollTimer.setTimerType(Qt::PreciseTimer);
    m_pollTimer.setInterval(pollInterval);
    connect(m_manager, &QNetworkAccessManager::finished, this, &QuellonLoadPoller::managerFinished);
    connect(m_manager, &QNetworkAccessManager::authenticationRequired, m_signIn,
            &WebInterfaceSignIn::handleAuthenticationRequired);
    connect(&m_pollTimer, &QTimer::timeout, this, &QuellonLoadPoller::refreshStats);
}

void QuellonLoadPoller::start()
{
    // A window shown again while a request is still out (hidden and shown quickly, or restored from
    // the task bar) restarts the chain when that answer is in: a second chain beside it would poll
    // twice as often.
    if (m_pending) {
        m_restartPending = true;
        return;
    }
    m_pollTimer.stop();
    requestConfigPorts();
}

void QuellonLoadPoller::refreshStats()
{
    if (m_shown && !m_shown())
        return;
    requestStatPorts();
}

void QuellonLoadPoller::request(RequestKind kind, const QString& path)
{
    m_kind = kind;
    m_lastFailure.clear();
    QNetworkRequest request(m_signIn->url(path));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    m_pending = m_manager->get(request);
    WebReplyLimits::guard(m_pending);
}

void QuellonLoadPoller::requestConfigPorts()
{
    request(ConfigPorts, QStringLiteral("/config/ports"));
}

void QuellonLoadPoller::requestStatPorts()
{
    request(StatPorts, QStringLiteral("/stat/qzv_ports"));
}

void QuellonLoadPoller::requestPoeStatus()
{
    request(PoeStatus, QStringLiteral("/stat/poe_status"));
}

void QuellonLoadPoller::requestPortLegend()
{
    request(PortLegend, QStringLiteral("/config/portlegend"));
}

void QuellonLoadPoller::requestSensors()
{
    request(Sensors, QStringLiteral("/config/qzv"));
}

void QuellonLoadPoller::requestGroups()
{
    request(Groups, QStringLiteral("/config/groups"));
}

void QuellonLoadPoller::managerFinished(QNetworkReply* reply)
{
    if (reply != m_pending)
        return;
    m_pending = nullptr;
    const RequestKind kind = m_kind;
    m_kind = None;
    if (reply->error() != QNetworkReply::NoError) {
        m_restartPending = false;
        qDebug() << "managerFinished:: Error reply";
        m_lastFailure = WebReplyLimits::abortCause(reply);
        emit failed();
        return;
    }
    const QString body = QString::fromUtf8(reply->readAll());
    const bool restart = m_restartPending;
    m_restartPending = false;
    switch (kind) {
    case ConfigPorts:
        processConfigPorts(body);
        break;
    case PoeStatus:
        processPoeStatus(body);
        break;
    case PortLegend:
        processConfigPortLegend(body);
        break;
    case Sensors:
        processSensors(body);
        break;
    case Groups:
        processGroups(body);
        break;
    case StatPorts:
        processStatPorts(body);
        break;
    case None:
        break;
    }
    if (restart) {
        requestConfigPorts();
        return;
    }
    switch (kind) {
    case ConfigPorts:
        requestPoeStatus();
        break;
    case PoeStatus:
        requestPortLegend();
        break;
    case PortLegend:
        requestSensors();
        break;
    case Sensors:
        requestGroups();
        break;
    case Groups:
        m_pollTimer.start();
        break;
    case StatPorts:
        if (++m_statPollCount > 4) {
            m_statPollCount = 0;
            requestConfigPorts();
        } else {
            m_pollTimer.start();
        }
        break;
    case None:
        break;
    }
}

void QuellonLoadPoller::processConfigPorts(const QString& body)
{
    const QStringList speeds = QuellonRecords::portLinkSpeeds(body);
    if (speeds.size() > QuellonRecords::maxPorts) {
        // No switch has more ports: a tile per record of such an answer would freeze the window.
        qDebug() << "processConfigPorts - port count refused" << speeds.size();
        return;
    }
    if (speeds.size() != m_portCount) {
        m_portCount = speeds.size();
        emit portCountChanged(m_portCount);
        qDebug() << "processConfigPorts - number of ports" << m_portCount;
    }
    for (int i = 0; i < m_portCount; ++i)
        emit linkSpeedRead(i, speeds.at(i));
}

void QuellonLoadPoller::processPoeStatus(const QString& body)
{
    if (QuellonRecords::poeFansShown(body, m_portCount, m_productId))
        emit poeFansDetected();
}

void QuellonLoadPoller::processConfigPortLegend(const QString& body)
{
    QStringList legends;
    if (!QuellonRecords::portLegends(body, m_portCount, &legends))
        return;
    for (int i = 0; i < legends.size(); ++i)
        emit legendRead(i, legends.at(i));
}

void QuellonLoadPoller::processSensors(const QString& body)
{
    const QList<QuellonRecords::SensorValue> values = QuellonRecords::sensors(body);
    for (const QuellonRecords::SensorValue& value : values)
        emit sensorRead(value.sensor, value.text);
}

void QuellonLoadPoller::processGroups(const QString& body)
{
    const QList<QuellonRecords::GroupMember> members = QuellonRecords::groups(body, m_portCount);
    for (const QuellonRecords::GroupMember& member : members)
        emit groupRead(member.portIndex, member.name, member.colour);
}

void QuellonLoadPoller::processStatPorts(const QString& body)
{
    const QList<QuellonRecords::PortSample> samples = QuellonRecords::portSamples(body, m_portCount);
    for (const QuellonRecords::PortSample& sample : samples)
        emit countersRead(sample.portIndex, sample.rx, sample.tx, sample.dropped, sample.time);
}
