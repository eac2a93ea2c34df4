#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// A small window over the program that shows how far a long project open or save has come: what
// it does, and a bar (one that moves to and fro while the length is unknown). It has no buttons:
// the operation runs to its end.
class ProjectProgressWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ProjectProgressWindow(QWidget* parent = nullptr);

    // Shows text and done of total (a total of 0: length unknown), painting at once, since the
    // thread that calls it may be busy until the next call.
    void setProgress(const QString& text, quint64 done, quint64 total);

private:
    QLabel* m_label;
    QProgressBar* m_bar;
};
