#pragma once

#include <QWidget>

class ArtNetLogModel;
class ArtNetLogProxy;
class QContextMenuEvent;
class QHBoxLayout;
class QMenu;
class QTreeView;

// Content of the "ArtNet Log" dock: the log table, newest first, with "Clear" on its context menu.
class ArtNetLogWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ArtNetLogWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // The model the main window connects the log producers to (processLogMessage).
    ArtNetLogModel* model() const { return m_model; }
    QTreeView* treeView() const { return m_treeView; }
    // The context menu, built fresh for each request; the caller deletes it.
    QMenu* createContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private slots:
    void clearLog();

private:
    void setupUi();

    QHBoxLayout* m_hboxLayout = nullptr;
    QTreeView* m_treeView = nullptr;
    ArtNetLogModel* m_model = nullptr;
    ArtNetLogProxy* m_proxy = nullptr;
};
