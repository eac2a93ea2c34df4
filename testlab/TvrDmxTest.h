#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The base of every production test: the signals the bench shows, the start
// and stop slots, and the requests of one run. Each run has a generation
// number; a reply that belongs to an older run or was aborted by a stop is
// not taken, so late completions change nothing.
class TvrDmxTest : public QObject
{
    Q_OBJECT
public:
    ~TvrDmxTest() override;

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

    QNetworkAccessManager* networkManager() const { return m_manager; }
    int generation() const { return m_generation; }
    // A new run (or the end of one by stop): outstanding replies are aborted
    // and will not be taken.
    void newGeneration();

    // Sends a request of this run; an outstanding one is aborted first.
    QNetworkReply* sendRequest(const QByteArray& method, const QNetworkRequest& request,
                               const QByteArray& body = QByteArray());
    // True when the reply is this run's outstanding one; it is then no longer
    // outstanding, and a transport error or an HTTP status of 400 and above
    // has been logged. The caller releases the reply in any case.
    bool takeReply(QNetworkReply* reply);
    // Aborts the outstanding reply, which will not be taken.
    void abortReply();

    // The log line of a failed request, or an empty text when it did not fail.
    static QString httpErrorLine(QNetworkReply* reply);

private:
    QNetworkAccessManager* m_manager;
    QPointer<QNetworkReply> m_reply;
    int m_generation = 0;
};
