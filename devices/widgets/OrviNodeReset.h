#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

// The node reset window: the operator enters the MAC address of a node to
// reset.
class OrviNodeReset : public QWidget
{
    Q_OBJECT
public:
    explicit OrviNodeReset(const QString& mac, QWidget* parent = nullptr);

    QLineEdit* macEdit() const { return m_macEdit; }
    QPushButton* resetButton() const { return m_resetButton; }

signals:
    // A reset of the node with this MAC address (six colon-separated groups).
    void resetRequested(const QString& mac);

private slots:
    void macChanged(const QString& text);
    void requestReset();

private:
    QLineEdit* m_macEdit;
    QPushButton* m_resetButton;
};
