#pragma once

#include "QuellonRecords.h"

#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

class QLabel;

class BoundedHttpRequest;
class QuellonLoadPoller;
class QuellonPort;
namespace Ui {
class QuellonLoadMonitor;
}

// The window of a switch's live port load, temperatures and fans, read from its web interface while
// the window is shown. It says it is connecting until the switch answers, and when it closes because
// the switch stopped answering or the sign-in failed it tells the operator why.
class QuellonLoadMonitor : public QWidget
{
    Q_OBJECT
public:
    QuellonLoadMonitor(const QString& address, int productId, QWidget* parent = nullptr);
    ~QuellonLoadMonitor() override;

    // How long the shown window waits for the switch's next answer before it closes (ms).
    static int answerTimeout();
    // For tests, which cannot wait the full time.
    static void setAnswerTimeout(int milliseconds);

    QuellonLoadPoller* poller() const { return m_poller; }
    // The tile of a 0-based port index, or null.
    QuellonPort* tile(int index) const { return m_tiles.value(index); }
    int tileCount() const { return m_tiles.size(); }
    QLabel* sensorLabel(QuellonRecords::Sensor sensor) const;
    // Shown since the last show and no answer from the switch yet.
    bool isConnecting() const;
    // The box that said why the window closed, while it is open.
    QMessageBox* lostBox() const { return m_lostBox; }
    // The width tiles and sensors must fit in; 0 (the default): the screen's available width.
    void setAvailableWidth(int width) { m_availableWidth = width; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void buildTiles(int count);
    void setLinkSpeed(int portIndex, const QString& mode);
    void showPoeFans();
    void setLegend(int portIndex, const QString& legend);
    void setSensor(QuellonRecords::Sensor sensor, const QString& text);
    void setGroup(int portIndex, const QString& name, const QString& colour);
    void updateCounters(int portIndex, quint64 rx, quint64 tx, quint64 dropped, quint64 time);
    void replyFinished(const BoundedHttpRequest* reply);
    void pollerFailed();
    void answerTimedOut();

private:
    void setConnecting(bool connecting);
    QString causeOf(const BoundedHttpRequest* reply) const;
    void reportLost(const QString& cause);
    int columnsThatFit() const;

    std::unique_ptr<Ui::QuellonLoadMonitor> ui;
    QString m_host;
    QuellonLoadPoller* m_poller;
    QHash<int, QuellonPort*> m_tiles;
    QTimer m_answerTimer;
    QString m_failureCause;
    QPointer<QMessageBox> m_lostBox;
    int m_availableWidth = 0;
    bool m_answered = false;
};
