#pragma once

#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// The RDM message log: the RDM engine's problem reports as coloured bullet lines, those below the
// threshold ("-rdmerror", 1 unless given) left out. Reports that come in a burst are shown
// together once per frame, and only the last MaxLines lines are kept, so that a line costs the
// same however long the log has grown. A report the same as the line before it (text and level)
// adds to that line's count instead of a line, so that a flood leaves the earlier lines in view.
class RdmErrorLog : public QWidget
{
    Q_OBJECT
public:
    // The lines the log keeps; older ones give way.
    static constexpr int MaxLines = 2000;
    // The least time between two showings of waiting lines (about one frame).
    static constexpr int FrameMs = 16;

    // Shows the reports of level 1 and above.
    explicit RdmErrorLog(QWidget* parent = nullptr);
    // Shows the reports of the given level and above.
    RdmErrorLog(int minimumLevel, QWidget* parent);

    void setMinimumLevel(int level) { m_minimumLevel = level; }
    int minimumLevel() const { return m_minimumLevel; }

    // The colour of a level's lines: blue for 1, red for 2, the foreground colour otherwise; on a
    // dark log the blue and red are lighter, so that they stand out from it.
    QString levelColour(uchar level) const;

    QPlainTextEdit* textEdit() const { return m_textEdit; }
    // Lines received but not shown yet (they are shown at the next frame).
    int waitingLines() const { return int(m_waiting.size()) + (m_lastShownCounted ? 1 : 0); }
    QPushButton* clearButton() const { return m_clearButton; }

public slots:
    void processLogMessage(const QString& message, uchar level);
    // A report of level 0.
    void processLogMessage(const QString& message);

protected:
    void changeEvent(QEvent* event) override;

private:
    // One line of the log: a report and how many times in a row it came.
    struct Line
    {
        QString message;
        uchar level;
        int count;
        bool repeats(const QString& text, uchar otherLevel) const
        {
            return level == otherLevel && message == text;
        }
    };

    void retranslateUi();
    QString lineHtml(const Line& line) const;
    void showWaitingLines();
    void clearLog();

    QPushButton* m_clearButton;
    QPlainTextEdit* m_textEdit;
    QList<Line> m_waiting;
    // The last line shown, and whether repeats have come since it was shown.
    Line m_lastShown{QString(), 0, 0};
    bool m_lastShownCounted = false;
    QTimer m_frame;
    int m_minimumLevel = 1;
};
