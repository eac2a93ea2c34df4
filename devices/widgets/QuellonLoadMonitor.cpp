/*
 * Shows what a poller reads from a switch, and closes itself with an explanation when the answers
 * stop. Showing the window starts the poller and a single-shot timer; each good reply restarts the
 * timer, while a failed reply only stores its cause. The window then closes either through the
 * poller's failed signal, which reports that stored cause, or through the timer. Readings travel
 * by signal to tiles kept by 0-based port index, and readings for an index without a tile are
 * dropped.
 */
#include "QuellonLoadMonitor.h"

#include "AuthDialog.h"
#include "BoundedHttpRequest.h"
#include "QuellonLoadPoller.h"
#include "QuellonPort.h"
#include "WebInterfaceSignIn.h"

#include "ui_QuellonLoadMonitor.h"

#include <QMessageBox>
#include <QScreen>

namespace {
// One value shared by all monitors. It is read whenever a timer starts, so a change does not
// affect a wait that is already running.
int answerTimeoutMs = 10000;
} // namespace

QuellonLoadMonitor::QuellonLoadMonitor(const QString& address, int productId, QWidget* parent)
    : QWidget(parent), ui(new Ui::QuellonLoadMonitor), m_host(address),
      m_poller(new QuellonLoadPoller(address, productId, this))
{
    ui->setupUi(this);
    setWindowTitle(address);
    setAttribute(Qt::WA_QuitOnClose, false);
    for (QLabel* label : findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    ui->connectingLabel->setText(tr("Connecting to %1 …").arg(address));
    // The product id decides which sensors start hidden. This is not final for fans 3 and 4:
    // showPoeFans brings them back when the poller detects them.
    const QList<QuellonRecords::Sensor> hidden = QuellonRecords::hiddenSensors(productId);
    for (QuellonRecords::Sensor sensor : hidden)
        sensorLabel(sensor)->hide();
    setConnecting(true);

    m_answerTimer.setSingleShot(true);
    connect(&m_answerTimer, &QTimer::timeout, this, &QuellonLoadMonitor::answerTimedOut);

    m_poller->setShownCheck([this] { return isVisible(); });
    WebInterfaceSignIn* signIn = m_poller->signIn();
    // While the operator types a password the switch is not silent: the wait starts again after.
    const WebInterfaceSignIn::Prompt prompt = AuthDialog::prompt(this, Qt::WindowModal);
    signIn->setPrompt(
        [this, prompt](const QString& deviceInfo, bool refused, WebInterfaceSignIn::Answer& answer) {
            // The prompt blocks here while events are still handled, so the timer could otherwise
            // run out and close the window under the dialog. The window may also be hidden by the
            // time the prompt returns, hence the visibility test before the timer starts again.
            m_answerTimer.stop();
            const bool given = prompt(deviceInfo, refused, answer);
            if (isVisible())
                m_answerTimer.start(answerTimeoutMs);
            return given;
        });
    // A hidden monitor has nobody looking at it: a challenge then simply fails.
    signIn->setPromptAllowed([this] { return isVisible(); });

    connect(m_poller, &QuellonLoadPoller::portCountChanged, this, &QuellonLoadMonitor::buildTiles);
    connect(m_poller, &QuellonLoadPoller::linkSpeedRead, this, &QuellonLoadMonitor::setLinkSpeed);
    connect(m_poller, &QuellonLoadPoller::poeFansDetected, this, &QuellonLoadMonitor::showPoeFans);
    connect(m_poller, &QuellonLoadPoller::legendRead, this, &QuellonLoadMonitor::setLegend);
    connect(m_poller, &QuellonLoadPoller::sensorRead, this, &QuellonLoadMonitor::setSensor);
    connect(m_poller, &QuellonLoadPoller::groupRead, this, &QuellonLoadMonitor::setGroup);
    connect(m_poller, &QuellonLoadPoller::countersRead, this, &QuellonLoadMonitor::updateCounters);
    // This slot reads m_failureCause, which replyFinished fills, so the poller has to report a
    // failed reply before it emits failed.
    connect(m_poller, &QuellonLoadPoller::failed, this, &QuellonLoadMonitor::pollerFailed);
    // Every reply, after the poller has read it: an answer, or the cause of a failure.
    connect(m_poller, &QuellonLoadPoller::requestFinished, this, &QuellonLoadMonitor::replyFinished);
}

QuellonLoadMonitor::~QuellonLoadMonitor() = default;

int QuellonLoadMonitor::answerTimeout()
{
    return answerTimeoutMs;
}

void QuellonLoadMonitor::setAnswerTimeout(int milliseconds)
{
    answerTimeoutMs = milliseconds;
}

QLabel* QuellonLoadMonitor::sensorLabel(QuellonRecords::Sensor sensor) const
{
    switch (sensor) {
    case QuellonRecords::Temp1:
        return ui->temp1;
    case QuellonRecords::Temp2:
        return ui->temp2;
    case QuellonRecords::Temp3:
        return ui->temp3;
    case QuellonRecords::Fan1:
        return ui->fan1;
    case QuellonRecords::Fan2:
        return ui->fan2;
    case QuellonRecords::Fan3:
        return ui->fan3;
    case QuellonRecords::Fan4:
        return ui->fan4;
    }
    return nullptr;
}

// Runs at each show, so a window that closed after a failure connects again when it is reopened.
// The timer starts before the poller, so the wait covers the first request too.
void QuellonLoadMonitor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setConnecting(true);
    m_answerTimer.start(answerTimeoutMs);
    m_poller->start();
}

void QuellonLoadMonitor::hideEvent(QHideEvent* event)
{
    // A hidden window must not time out. The poller is not stopped here; it learns of the hidden
    // state through the shown check set in the constructor.
    m_answerTimer.stop();
    QWidget::hideEvent(event);
}

bool QuellonLoadMonitor::isConnecting() const
{
    // isHidden() tells the label's own state. isVisible() would also be false whenever the whole
    // window is hidden, even if the label is due to appear with it.
    return !ui->connectingLabel->isHidden();
}

void QuellonLoadMonitor::setConnecting(bool connecting)
{
    ui->connectingLabel->setVisible(connecting);
    // Before the first answer the sensors would read "0", as a dead fan would.
    if (!m_answered) {
        // Once a switch has answered, the boxes are left alone, so a reopened window keeps its
        // last readings on display while it connects again.
        ui->tempBox->setVisible(!connecting);
        ui->fanBox->setVisible(!connecting);
    }
}

void QuellonLoadMonitor::replyFinished(const BoundedHttpRequest* reply)
{
    if (reply->error() != BoundedHttpRequest::NoError) {
        // The timer is not restarted here: a failed reply does not count as a sign of life.
        m_failureCause = causeOf(reply);
        return;
    }
    // Must come before m_answered is set. setConnecting leaves the sensor boxes alone once that
    // flag is true, so in the other order they would stay hidden after the first answer.
    setConnecting(false);
    m_answered = true;
    if (isVisible())
        m_answerTimer.start(answerTimeoutMs);
}

void QuellonLoadMonitor::pollerFailed()
{
    // The window closes as before; the operator hears why (the cause was read just before).
    const bool shown = isVisible();
    // close() hides the window, so the visibility had to be saved first. The report waits for the
    // next turn of the event loop, after the poller's signal has returned, and is dropped if this
    // window is deleted before then.
    close();
    if (shown)
        QTimer::singleShot(0, this, [this] { reportLost(m_failureCause); });
}

void QuellonLoadMonitor::answerTimedOut()
{
    if (!isVisible())
        return;
    close();
    // Dividing by 1000.0 keeps fractions: 10000 ms reads as 10 s and 1500 ms as 1.5 s. The box
    // gets its text before the request is aborted, and if the abort leads to a failed signal,
    // pollerFailed finds the window hidden and opens no second box.
    reportLost(tr("its web interface did not answer within %1 s").arg(answerTimeoutMs / 1000.0));
    // The request still out is given up, so that the next show starts afresh.
    m_poller->abortPending();
}

QString QuellonLoadMonitor::causeOf(const BoundedHttpRequest* reply) const
{
    // Never a text that carries the URL: the URL carries the password.
    switch (reply->error()) {
    case BoundedHttpRequest::AuthenticationRequired:
        // Both cases end as AuthenticationRequired; only the sign-in object knows whether the
        // operator gave up or the password was turned down.
        return m_poller->signIn()->signInCancelled() ? tr("the sign-in was cancelled")
                                                     : tr("the switch refused the password");
    case BoundedHttpRequest::HttpStatus:
        return tr("its web interface answered with HTTP status %1").arg(reply->statusCode());
    case BoundedHttpRequest::Stopped:
        return tr("its answer was stopped: %1").arg(reply->cause());
    case BoundedHttpRequest::Malformed:
        return tr("its answer could not be read: %1").arg(reply->cause());
    case BoundedHttpRequest::ConnectionRefused:
        return tr("its web interface refused the connection");
    case BoundedHttpRequest::RemoteClosed:
        return tr("the switch closed the connection");
    case BoundedHttpRequest::HostNotFound:
        return tr("the address was not found");
    case BoundedHttpRequest::Cancelled:
        return tr("its web interface did not answer");
    case BoundedHttpRequest::NetworkError:
    case BoundedHttpRequest::WriteFailed:
    case BoundedHttpRequest::NoError:
        // These have no wording of their own and share the general text below, as would a value
        // outside the enumeration.
        break;
    }
    return tr("network error: %1").arg(reply->cause());
}

void QuellonLoadMonitor::reportLost(const QString& cause)
{
    // At most one box stays open per monitor. The box deletes itself on closing, and the QPointer
    // then becomes null, so neither this test nor lostBox() meets a dangling pointer.
    if (m_lostBox)
        m_lostBox->close();
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Quellon Load Monitor"),
                                tr("The load monitor of the switch at %1 was closed: %2.").arg(m_host, cause),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("loadMonitorLost"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Not modal, and opened with show(), so the caller goes on at once and other windows stay
    // usable.
    box->setModal(false);
    m_lostBox = box;
    box->show();
}

int QuellonLoadMonitor::columnsThatFit() const
{
    int available = m_availableWidth;
    if (available <= 0) {
        const QScreen* screen = this->screen();
        available = screen ? screen->availableGeometry().width() : 1024;
    }
    // Less what stands beside the tiles: the sensor column, the margins and frames, and room for
    // the window frame.
    const QMargins outer = layout()->contentsMargins();
    const QMargins inner = ui->portsColumn->contentsMargins();
    const int besides = outer.left() + outer.right() + qMax(0, ui->horizontalLayout->spacing()) +
                        inner.left() + inner.right() + ui->tempBox->maximumWidth() + 24;
    const QuellonPort* first = tile(0);
    const int tileWidth = (first ? first->width() : 80) + qMax(0, ui->portLayout->horizontalSpacing());
    // With 1024 pixels available, 200 beside the tiles and 100 per tile including spacing, 824 /
    // 100 gives 8 columns. The outer qMax keeps one column even when nothing fits, and the inner
    // one rules out a division by zero.
    return qMax(1, (available - besides) / qMax(1, tileWidth));
}

void QuellonLoadMonitor::buildTiles(int count)
{
    // The old tiles leave the layout before the new ones take their cells.
    qDeleteAll(m_tiles);
    // The hash still holds the deleted pointers until it is cleared, and tile() would hand them
    // out.
    m_tiles.clear();
    for (int i = 0; i < count; ++i)
        m_tiles.insert(i, new QuellonPort(ui->portsBox));
    // In rows that fit the screen, however many ports the switch has.
    const int columns = columnsThatFit();
    // A second loop, because columnsThatFit measures tile 0 and so needs the tiles to exist before
    // any is placed.
    for (int i = 0; i < count; ++i) {
        const QuellonRecords::TilePosition position = QuellonRecords::tilePosition(i, count, columns);
        ui->portLayout->addWidget(m_tiles.value(i), position.row, position.column);
    }
    if (isVisible())
        adjustSize();
}

void QuellonLoadMonitor::setLinkSpeed(int portIndex, const QString& mode)
{
    if (QuellonPort* port = tile(portIndex)) {
        port->setLinkSpeed(mode);
        // The tile gets its number here, not in buildTiles: index 0 becomes port 1. Until then its
        // title shows number 0.
        port->setPortNumber(portIndex + 1);
    }
}

void QuellonLoadMonitor::showPoeFans()
{
    ui->fan3->show();
    ui->fan4->show();
}

void QuellonLoadMonitor::setLegend(int portIndex, const QString& legend)
{
    if (QuellonPort* port = tile(portIndex))
        port->setLegend(legend);
}

void QuellonLoadMonitor::setSensor(QuellonRecords::Sensor sensor, const QString& text)
{
    sensorLabel(sensor)->setText(text);
}

void QuellonLoadMonitor::setGroup(int portIndex, const QString& name, const QString& colour)
{
    if (QuellonPort* port = tile(portIndex)) {
        port->setGroupName(name);
        port->setGroupColour(colour);
    }
}

void QuellonLoadMonitor::updateCounters(int portIndex, quint64 rx, quint64 tx, quint64 dropped, quint64 time)
{
    // The counters are passed on raw; the tile's own PortLoadCounter turns them into rates.
    if (QuellonPort* port = tile(portIndex))
        port->updateCounters(rx, tx, dropped, time);
}
