#pragma once

#include <QWidget>

class QTreeWidget;

// The RDM message log: time-stamped RDM problems at or above the level chosen
// with "-rdmerror".
class RdmErrorLog : public QWidget
{
    Q_OBJECT
public:
    // Shows the messages of the minimum level ("-rdmerror") and above.
    explicit RdmErrorLog(int minimumLevel, QWidget* parent = nullptr);

    QTreeWidget* view() const { return m_view; }

public slots:
    void processLogMessage(const QString& message, uchar level);
    void clearLog();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QTreeWidget* m_view;
    int m_minimumLevel;
};
