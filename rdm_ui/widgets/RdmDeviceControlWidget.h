#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class RdmControl;
class RdmCtrlWidget;
class RdmCtrlWidgetCustomPid;
class RdmDevice;
class RdmParamDescription;
class RdmSensor;
class RdmSubDevice;

// The control panel of the chosen RDM devices: for one device and sub-device at a time, one control
// widget per supported parameter on ten tabs, the sensors, the endpoints and the custom parameters.
class RdmDeviceControlWidget : public QWidget
{
    Q_OBJECT
public:
    enum Tab
    {
        InfoTab,
        DmxTab,
        SensorTab,
        DimmerTab,
        PowerLampTab,
        DisplayTab,
        ConfigTab,
        ControlTab,
        EndpointTab,
        CustomTab,
        TabCount
    };

    RdmDeviceControlWidget(const QList<RdmDevice*>* devices, RdmControl* rdmControl,
                           QWidget* parent = nullptr);

    // The widgets of one parameter for the shown device and sub-device; none for an unknown PID.
    QList<RdmCtrlWidget*> createParamWidgets(quint16 pid);

    QTabWidget* tabs() const { return m_tabs; }
    QWidget* page(int tab) const;
    RdmDevice* currentDevice() const;
    quint16 currentSubDeviceNumber() const { return m_subDeviceNumber; }
    QComboBox* deviceBox() const { return m_deviceBox; }
    QComboBox* subDeviceBox() const { return m_subDeviceBox; }
    // The size the panel opens at: its own, wider where all its tab titles need it.
    QSize openingSize() const;

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void devSelectionChanged(int index);
    void subDevSelectionChanged(int index);
    void prevButtonPressed();
    void nextButtonPressed();
    void allDevCheckChanged();

private:
    void retranslateUi();
    void buildRangeTab(int tab, quint16 first, quint16 last);
    void buildSensorTab();
    void buildEndpointTab();
    void buildCustomTab();
    RdmCtrlWidgetCustomPid* createCustomWidget(const RdmParamDescription& description);
    // The device told what one of its own parameters is: its widget on the Custom tab follows.
    void customDescriptionChanged(quint64 modelKey, quint16 pid);
    void setPage(int tab, QWidget* page, bool enabled);
    void updateNavigation();
    // A shown object is going: build anew once the current event is over.
    void scheduleRebuild();
    void rebuild();
    void deviceDestroyed(QObject* device);
    // Lists the sub-devices the shown device holds now (they are found while the window is open),
    // keeping the one shown where it is still there.
    void updateSubDeviceBox();
    // Asks each sensor on the Sensor tab for its present value, once per showing of the tab.
    void readShownSensors();
    // The window title names the shown device: its label, else its UID.
    void updateWindowTitle();

    RdmControl* m_control;
    QList<QPointer<RdmDevice>> m_devices;
    int m_index = 0;
    QPointer<RdmDevice> m_device;
    quint16 m_subDeviceNumber = 0;
    QPointer<RdmSubDevice> m_subDevice;
    QList<QPointer<RdmSensor>> m_sensors;
    QList<QPointer<QWidget>> m_pages;
    QList<QScrollArea*> m_scrolls;
    bool m_rebuildQueued = false;

    QCheckBox* m_allBox;
    QLabel* m_deviceLabel;
    QComboBox* m_deviceBox;
    QLabel* m_subDeviceLabel;
    QComboBox* m_subDeviceBox;
    QLabel* m_manufacturerTitle;
    QLabel* m_modelTitle;
    QLabel* m_firmwareTitle;
    QLabel* m_manufacturer;
    QLabel* m_model;
    QLabel* m_firmware;
    QTabWidget* m_tabs;
    QPushButton* m_closeButton;
    QPushButton* m_prevButton;
    QPushButton* m_nextButton;
};
