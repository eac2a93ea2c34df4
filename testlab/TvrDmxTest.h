#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class BoundedHttpRequest;
class QNetworkRequest;

// The base of every production test: the signals the bench shows, the start
// and stop slots, the requests of one run and the verdict of the last run.
// Each run has a generation number; a reply that belongs to an older run or
// was given up by a stop is not taken, so late completions change nothing.
// Replies are read through the bounded HTTP client: a test node or a device
// under test that answers without end, with an endless head or not at all
// ends the step with an error line that names the cause.
class TvrDmxTest : public QObject
{
    Q_OBJECT
public:
    // How a run ended: passed only when a test step ran, nothing failed and
    // nobody stopped it.
    enum class Outcome
    {
        Passed,
        Stopped,
        Failed,
        NothingTested
    };

    // What a reply may hold, and how long its transfer may stand still: the
    // pages and forms of the bench are a few kilobytes and answer at once.
    static constexpr qint64 ReplyCap = 1024 * 1024;
    static constexpr int ReplyTimeoutMs = 10000;

    ~TvrDmxTest() override;

    // The stall time-out under the test lab's time scale, never below half a second: a shortened
    // run still gives a peer on a loaded machine time to answer.
    static int replyTimeout();

    Outcome outcome() const;
    // The error lines the last run logged.
    int errorCount() const { return m_errors; }

public slots:
    // Begins (or begins again) a run from the current step.
    virtual void startTest() = 0;
    // Ends a run early; the run still ends with testFinished.
    virtual void stopTest() = 0;

signals:
    void sendText(const QString& text);
    void updateStepProgress(int value, int maximum);
    void updateTotalProgress(int value, int maximum);
    void showMessage(const QString& text, int milliseconds);
    void testFinished();

protected:
    TvrDmxTest();

    int generation() const { return m_generation; }
    // A new run (or the end of one by stop): the outstanding request is given
    // up and will not be taken.
    void newGeneration();

    // The verdict of a run: beginRun clears it when a run starts; a step that
    // checks the unit marks that something was tested, a stop marks the run
    // stopped. Lines with "ERROR" count as errors by themselves; a test whose
    // failure lines lack that word counts them with countError.
    void beginRun();
    void markTested() { m_tested = true; }
    void markStopped() { m_stopped = true; }
    void countError() { ++m_errors; }

    // Sends a request of this run (URL, user information and Content-Type of
    // the request); an outstanding one is given up first. Its end reaches
    // managerFinished once.
    void sendRequest(const QByteArray& method, const QNetworkRequest& request,
                     const QByteArray& body = QByteArray());
    // Gives the outstanding request up; it will not be taken.
    void abortReply();
    // This run's request has ended: body is what it brought (empty when it
    // failed, after its error line was logged).
    virtual void managerFinished(const QByteArray& body) = 0;

    // The log line of a failed request, or an empty text when it did not fail.
    static QString httpErrorLine(const BoundedHttpRequest& request);

private:
    void requestEnded(BoundedHttpRequest* request);
    void noteLine(const QString& text);

    QPointer<BoundedHttpRequest> m_request;
    int m_generation = 0;
    bool m_tested = false;
    bool m_stopped = false;
    int m_errors = 0;
};
