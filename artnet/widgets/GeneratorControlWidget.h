#pragma once

#include <QModelIndexList>
#include <QWidget>

class DmxSlotLabels;
class GeneratorData;
class GeneratorTableModel;
class QMenu;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

// Content of the "DMX Generator" dock: the generator table with its editors,
// the "Add generator" button and the context menu that removes generators
// and opens their control panels.
class GeneratorControlWidget : public QWidget
{
    Q_OBJECT
public:
    // slotLabels (not owned, may be null) titles the faders of the control panels opened here.
    explicit GeneratorControlWidget(GeneratorData& data, const DmxSlotLabels* slotLabels = nullptr,
                                    QWidget* parent = nullptr);

    GeneratorTableModel* model() const { return m_model; }
    QSortFilterProxyModel* proxy() const { return m_proxy; }
    QTableView* tableView() const { return m_tableView; }
    QPushButton* addButton() const { return m_addButton; }

    // Fills the context menu for the current selection; false (and an empty
    // menu) when nothing is selected.
    bool fillContextMenu(QMenu* menu);

public slots:
    void addButtonPressed();
    void removeGenerator();
    void openControlPanel();

private slots:
    void showContextMenu(const QPoint& position);

private:
    void setupUi();
    QModelIndexList selectedSourceRows() const;

    GeneratorTableModel* m_model = nullptr;
    QSortFilterProxyModel* m_proxy = nullptr;
    QTableView* m_tableView = nullptr;
    QPushButton* m_addButton = nullptr;
};
