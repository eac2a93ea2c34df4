/*
 * Reads a switch's configuration and port counters over HTTP, one request after another, and emits
 * what the answers hold. The chain runs ports, PoE status, port legends, sensors, groups and then
 * the timed counter polls; requestDone parses each answer and alone decides what is sent next. The
 * port count taken from the first answer bounds the parsing of the later ones, so the ports have
 * to be read first. The chain ends when a request fails or a poll falls due while the window is
 * hidden, and start sets it going again.
 */
#include "QuellonLoadPoller.h"

#include "BoundedHttpRequest.h"
#include "WebInterfaceSignIn.h"

#include <QDebug>

QuellonLoadPoller::QuellonLoadPoller(const QString& host, int productId, QObject* parent)
    : QObject(parent), m_signIn(new WebInterfaceSignIn(host, QStringLiteral("QuellonLM"), this)),
      m_productId(productId)
{
    // Each poll is armed by the answer before it, so a slow switch delays the polls instead of
    // piling them up.
    m_pollTimer.setSingleShot(true);
    m_pollTimer.setTimerType(Qt::PreciseTimer);
    m_pollTimer.setInterval(pollInterval);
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
    // A poll may still be waiting on the timer; left running, it would send its request beside the
    // new chain.
    m_pollTimer.stop();
    requestConfigPorts();
}

void QuellonLoadPoller::refreshStats()
{
    // Returning without arming the timer ends the polling. Without a check set, the window counts
    // as shown.
    if (m_shown && !m_shown())
        return;
    requestStatPorts();
}

void QuellonLoadPoller::request(RequestKind kind, const QString& path)
{
    m_kind = kind;
    m_lastFailure.clear();
    auto* pending = new BoundedHttpRequest("GET", m_signIn->url(path), this);
    pending->setSignIn(m_signIn);
    pending->setHeader("Content-Type", "application/x-www-form-urlencoded");
    connect(pending, &BoundedHttpRequest::finished, this, [this, pending] { requestDone(pending); });
    // Set before the request starts, because requestDone takes an answer only from the request
    // held here.
    m_pending = pending;
    pending->start();
}

void QuellonLoadPoller::abortPending()
{
    if (m_pending)
        m_pending->abort();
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

void QuellonLoadPoller::requestDone(BoundedHttpRequest* reply)
{
    // Deleted later because this runs inside the request's own finished signal, and the listeners
    // below still use it.
    reply->deleteLater();
    if (reply != m_pending)
        return;
    m_pending = nullptr;
    // Kept in a local, since m_kind is reset here and set again by the next request.
    const RequestKind kind = m_kind;
    m_kind = None;
    if (reply->error() != BoundedHttpRequest::NoError) {
        // A restart asked for meanwhile is dropped with the failure; the timer is not armed
        // either, so nothing more is sent from here.
        m_restartPending = false;
        qDebug() << "managerFinished:: Error reply";
        if (reply->error() == BoundedHttpRequest::Stopped)
            m_lastFailure = reply->cause();
        emit requestFinished(reply);
        emit failed();
        return;
    }
    emit requestFinished(reply);
    const QString body = QString::fromUtf8(reply->body());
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
    // The answer just in has been used; the restart replaces the step that would have followed it,
    // so one chain goes on.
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
        // Four polls bring the count to 4 and arm the timer again; the fifth makes it 5, sets it
        // back to 0 and reads the configuration instead. A start in between does not reset the
        // count.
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
    // A refused answer leaves the earlier port count and its tiles in place, and the chain still
    // goes on to the PoE status.
    if (speeds.size() > QuellonRecords::maxPorts) {
        // No switch has more ports: a tile per record of such an answer would freeze the window.
        qDebug() << "processConfigPorts - port count refused" << speeds.size();
        return;
    }
    // The new count is announced before the speeds, so that a listener has its tiles ready when
    // values for them arrive.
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
    // An answer that does not parse emits nothing, so the legends read before stay as they are.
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
