#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class PipvelPatchTabWidget;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class ShowData;
class UniverseProtocols;

// The "Lamp library" dock's choice of fixtures to add and patch: a manufacturer and type chosen
// from the library's indexes, one patch tab per patch group of the type, a first ID and an amount.
// The show places them; the dock shows what could not be patched.
class PipvelPatchWidget : public QWidget
{
    Q_OBJECT
public:
    using NamedLocation = QPair<QString, QString>;

    // The protocol tables are the program's; they must outlive the panel.
    PipvelPatchWidget(ShowData& showData, const UniverseProtocols& protocols, QWidget* parent = nullptr,
                      Qt::WindowFlags flags = Qt::WindowFlags());

    QComboBox* manufacturerComboBox() const { return m_manufacturerBox; }
    QComboBox* typeComboBox() const { return m_typeBox; }
    QTabWidget* deviceTabWidget() const { return m_tabs; }
    QLabel* thumb() const { return m_thumb; }
    QSpinBox* startIdSpinBox() const { return m_startId; }
    QSpinBox* amountSpinBox() const { return m_amount; }
    QString typePath() const { return m_typePath; }
    const QList<NamedLocation>& manufacturers() const { return m_manufacturers; }
    const QList<NamedLocation>& types() const { return m_types; }

public slots:
    void manufacturerSelectionChanged(int index);
    void typeSelectionChanged(int index);
    void addDevices();
    void addPatchDevice();

private:
    void loadManufacturers();
    bool addToSchedule();
    void patchAddedDevices();
    void appendPatchTab(int footprint, bool startsGroup, const QString& name);
    // A page that says why the chosen type offers no patch group.
    void appendNoticePage(const QString& text, const QString& title);

    ShowData& m_show;
    const UniverseProtocols& m_protocols;
    QWidget* m_upperForm;
    QWidget* m_lowerForm;
    QComboBox* m_manufacturerBox;
    QComboBox* m_typeBox;
    QPushButton* m_editButton;
    QPushButton* m_optionsButton;
    QTabWidget* m_tabs;
    QLabel* m_thumb;
    QSpinBox* m_startId;
    QSpinBox* m_amount;
    QPushButton* m_addButton;
    QPushButton* m_addPatchButton;
    QString m_typePath;
    QList<int> m_addedIds;
    QList<NamedLocation> m_manufacturers;
    QList<NamedLocation> m_types;
    int m_selectedManufacturer = -1;
};
