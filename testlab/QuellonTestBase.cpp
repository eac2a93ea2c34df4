#include "QuellonTestBase.h"

#include "TestAddress.h"
#include "TestLabDialogs.h"
#include "TestLabHooks.h"

#include <QAuthenticator>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>

namespace {
const char* const answeredProperty = "credentialOffered";
}

QuellonTestBase::QuellonTestBase(const CommandLineSwitches& switches, int portCount, int totalSteps,
                                 int finishStep)
    : m_switches(switches), m_portCount(portCount),
      m_ports(switches.testPortCount() != 0 ? switches.testPortCount() : portCount), m_totalSteps(totalSteps),
      m_finishStep(finishStep), m_credential(switches.product() == 55 ? QStringLiteral("maintainers:guestpw")
                                                                      : QStringLiteral("tally:")),
      m_waitTimer(new QTimer)
{
    m_waitTimer->setSingleShot(true);
    connect(networkManager(), &QNetworkAccessManager::finished, this, &QuellonTestBase::managerFinished);
    connect(networkManager(), &QNetworkAccessManager::authenticationRequired, this,
            &QuellonTestBase::authenticate);
    connect(this, &QuellonTestBase::stepUp, this, &QuellonTestBase::step);
    connect(m_waitTimer, &QTimer::timeout, this, &QuellonTestBase::waitTimedOut);
}

QuellonTestBase::~QuellonTestBase()
{
    delete m_waitTimer;
}

QNetworkRequest QuellonTestBase::switchRequest(const QString& page) const
{
    const int colon = m_credential.indexOf(QLatin1Char(':'));
    QNetworkRequest request(
        TestAddress::httpUrl(m_dut, page, m_credential.left(colon), m_credential.mid(colon + 1)));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    return request;
}

QNetworkRequest QuellonTestBase::stationRequest(const QHostAddress& station, const QString& page)
{
    QNetworkRequest request(TestAddress::httpUrl(station, page));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    return request;
}

void QuellonTestBase::getPage(const QString& page)
{
    sendRequest("GET", switchRequest(page));
}

void QuellonTestBase::postPage(const QString& page, const QUrlQuery& form)
{
    sendRequest("POST", switchRequest(page), form.toString(QUrl::FullyEncoded).toUtf8());
}

void QuellonTestBase::getStation(const QHostAddress& station, const QString& page)
{
    sendRequest("GET", stationRequest(station, page));
}

void QuellonTestBase::postStation(const QHostAddress& station, const QString& page, const QUrlQuery& form)
{
    sendRequest("POST", stationRequest(station, page), form.toString(QUrl::FullyEncoded).toUtf8());
}

void QuellonTestBase::authenticate(QNetworkReply* reply, QAuthenticator* authenticator)
{
    // Qt may pass over a URL credential with an empty password: offer it once, never again.
    if (reply->property(answeredProperty).toBool())
        return;
    reply->setProperty(answeredProperty, true);
    authenticator->setUser(reply->url().userName());
    authenticator->setPassword(reply->url().password());
}

void QuellonTestBase::startTest()
{
    newGeneration();
    emit stepUp();
}

void QuellonTestBase::stopTest()
{
    newGeneration();
    m_waitTimer->stop();
    emit sendText(QStringLiteral("!!! Test stopped !!!"));
    m_step = m_finishStep;
    clearCounters();
    emit updateStepProgress(0, 1);
    emit stepUp();
}

void QuellonTestBase::step()
{
    m_runningStep = m_step;
    if (m_step >= m_finishStep) {
        m_step = 0;
        clearCounters();
        emit updateStepProgress(0, 1);
        emit updateTotalProgress(m_totalSteps, m_totalSteps);
        emit testFinished();
        return;
    }
    const int recorded = m_step;
    runStep();
    emit updateTotalProgress(recorded, m_totalSteps);
}

void QuellonTestBase::managerFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (!takeReply(reply))
        return;
    m_lastReply = reply->readAll();
    qDebug() << m_lastReply;
    ++m_step;
    emit updateTotalProgress(m_step, m_totalSteps);
    emit stepUp();
}

void QuellonTestBase::waitTimedOut()
{
    ++m_step;
    emit stepUp();
}

void QuellonTestBase::advance(int by)
{
    m_step += by;
    emit stepUp();
}

bool QuellonTestBase::prompt(const QString& title, const QString& text)
{
    emit showMessage(title, 3000);
    const int run = generation();
    TestLabDialogs::runPrompt(title, text, true);
    return run == generation();
}

bool QuellonTestBase::question(const QString& title, const QString& text, const QString& failure)
{
    const int run = generation();
    const TestLabDialogs::Button answer = TestLabDialogs::runQuestion(title, text);
    if (run != generation())
        return false;
    emit sendText(answer == TestLabDialogs::Yes ? QStringLiteral("--> OK") : failure);
    return true;
}

bool QuellonTestBase::notice(const QString& title, const QString& text)
{
    const int run = generation();
    TestLabDialogs::runNotice(title, text);
    return run == generation();
}

void QuellonTestBase::pause(int ms)
{
    QThread::msleep(ulong(TestLabHooks::scaled(ms)));
}

void QuellonTestBase::startWait(int ms)
{
    m_waitTimer->start(TestLabHooks::scaled(ms));
}

QHostAddress QuellonTestBase::takeAddress(const QString& text, const QString& field)
{
    const QHostAddress address = TestAddress::parseHost(text);
    if (address.isNull())
        emit sendText(TestAddress::setupError(text, field));
    return address;
}

void QuellonTestBase::endAtSetup()
{
    newGeneration();
    m_step = 0;
    clearCounters();
    emit updateStepProgress(0, 1);
    emit testFinished();
}

bool QuellonTestBase::checkPorts(int maximum)
{
    if (m_ports >= 1 && m_ports <= maximum)
        return true;
    emit sendText(QStringLiteral("--> ERROR::Setup: ports under test %1 out of range").arg(m_ports));
    return false;
}

void QuellonTestBase::disconnectProgrammerStep()
{
    if (!switches().testDisconnect())
        return advance(1);
    emit updateStepProgress(0, 1);
    if (prompt(QStringLiteral("Disconnecting programmer"), QStringLiteral("Disconnect program cable!")))
        advance(1);
}

void QuellonTestBase::serialConsoleStep()
{
    if (!switches().testSerial())
        return advance(1);
    emit updateStepProgress(0, 1);
    if (prompt(QStringLiteral("Test serial console"),
               QStringLiteral("Wait for serial console to come up and press enter in the serial console")))
        startWait(30000);
}
