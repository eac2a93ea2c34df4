#pragma once

#include <QWidget>

class QPushButton;
class QTextEdit;

// The RDM message log: the RDM engine's problem reports as coloured bullet lines, those below the
// threshold ("-rdmerror", 1 unless given) left out.
class RdmErrorLog : public QWidget
{
    Q_OBJECT
public:
    // Shows the reports of level 1 and above.
    explicit RdmErrorLog(QWidget* parent = nullptr);
    // Shows the reports of the given level and above.
    RdmErrorLog(int minimumLevel, QWidget* parent);

    void setMinimumLevel(int level) { m_minimumLevel = level; }
    int minimumLevel() const { return m_minimumLevel; }

    // The colour of a level's lines: blue for 1, red for 2, the foreground colour otherwise; on a
    // dark log the blue and red are lighter, so that they stand out from it.
    QString levelColour(uchar level) const;

    QTextEdit* textEdit() const { return m_textEdit; }
    QPushButton* clearButton() const { return m_clearButton; }

public slots:
    void processLogMessage(const QString& message, uchar level);
    // A report of level 0.
    void processLogMessage(const QString& message);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();

    QPushButton* m_clearButton;
    QTextEdit* m_textEdit;
    int m_minimumLevel = 1;
};
