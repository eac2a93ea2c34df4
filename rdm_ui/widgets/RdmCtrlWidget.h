#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QGroupBox;
class QLabel;

class QAbstractButton;
class RdmControl;
class RdmDevice;
class RdmSubDevice;

// The base of the per-parameter RDM control widgets: the target devices and sub-device, the Get
// and Set buttons, and the GET request bound by pointer to member. The subclasses add the editor,
// the SET request and the value getter.
class RdmCtrlWidget : public QWidget
{
    Q_OBJECT
public:
    using GetRequest = void (RdmControl::*)(RdmDevice*, ushort, bool);

    explicit RdmCtrlWidget(RdmControl* rdmControl, QWidget* parent = nullptr);
    ~RdmCtrlWidget() override;

    // With more than one target, Get is disabled and no longer bound.
    void addDevice(RdmDevice* device);
    void setGetEnabled(bool enabled);
    void setSetEnabled(bool enabled);
    // With exactly one target, the widget shows that device's sub-device after each update.
    void setSubDevice(quint16 number);
    void setGetRequest(GetRequest request);
    // The parameter the widget edits: a refusal of it by the shown device is shown beside the
    // buttons until the next request to it.
    void setPid(quint16 pid);
    quint16 pid() const { return m_pid; }
    // The parameter whose answer the shown value follows: until the device has told it the
    // editor shows nothing (showUnread), and updates of other values leave the editor alone.
    void setReadPid(quint16 pid) { m_readPid = pid; }
    quint16 readPid() const { return m_readPid; }
    // Set sends nothing while the parameter was never read: the request carries fields of it
    // that this widget does not edit.
    void setSetNeedsRead(bool needed) { m_setNeedsRead = needed; }
    // The device's refusal of the parameter; null until one is shown.
    QLabel* refusalLabel() const { return m_refusalLabel; }
    void setTitleSuffix(const QString& suffix) { m_titleSuffix = suffix; }
    QString titleSuffix() const { return m_titleSuffix; }

    QList<RdmDevice*> devices() const;
    quint16 subDevice() const { return m_subDevice; }
    QAbstractButton* getButton() const { return m_getButton; }
    QAbstractButton* setButton() const { return m_setButton; }

    // The operator changed the entry and has neither sent it (Set), asked for the device's value
    // (Get) nor left the widget, or Set refused it: no update of the device takes the entry away
    // meanwhile.
    bool isEditing() const { return m_editing; }

    virtual void setTitle(const QString& text) = 0;
    virtual void getValue();
    virtual void setValue() = 0;
    virtual void showValue(RdmSubDevice* subDevice) = 0;
    // Shows that no value was read: the editor stays empty.
    virtual void showUnread() {}
    // Shows what the shown sub-device holds, or nothing where the device never told it. The panel
    // calls it once a widget is bound: a form shows the stored value from the start, not only
    // after the next answer.
    void showCurrentValue();

protected slots:
    void getClicked();
    void setClicked();
    void rdmDeviceUpdated(RdmSubDevice* subDevice);
    void refusalChanged(RdmSubDevice* subDevice, quint16 pid);

protected:
    // The subclass's form owns the buttons; the base binds them.
    void setButtons(QAbstractButton* getButton, QAbstractButton* setButton);
    // The common form of the one-value widgets: a group box "groupBox" holding the editor
    // (stretched) and the "getButton" and "setButton", bound to the base. Returns the group box.
    QGroupBox* buildValueForm(QWidget* editor);
    // The targets a request goes to, in list order; none without a controller.
    QList<RdmDevice*> targets() const;
    // Shows, or takes away, the shown sub-device's refusal of the parameter.
    void showRefusal();
    // The subclasses call it when the operator changes the entry (typed, stepped, chosen, cleared):
    // the field shows another entry than the one a line below the form spoke of, so that line goes.
    void startEditing();
    // Shows below the buttons why Set sent nothing ("entryProblemLabel"), until the field shows
    // another value: the operator changes the entry, leaves it for the device's value, or presses
    // Get or Set again.
    void showEntryProblem(const QString& text);
    // Set or Get sent nothing for what the form holds: an entry the operator was at stays in its
    // field, as while it was typed. showEntryProblem calls it; a form with a line of its own calls
    // it itself.
    void entryRefused() { m_entryRefused = true; }
    // Says that Set sent nothing because of the named fields' entries (wantedValue).
    void refuseEntries(const QStringList& problems);
    // What a field wants: a value of its range; entry is the operator's text it does not take,
    // empty where the field is empty.
    static QString wantedValue(const QString& name, qint64 minimum, qint64 maximum, const QString& entry);

    RdmControl* m_control;
    QList<QPointer<RdmDevice>> m_devices;
    quint16 m_subDevice = 0;
    QString m_titleSuffix;
    std::function<void(RdmControl*, RdmDevice*, ushort)> m_getRequest;

private:
    // Get or Set clicked: sends, or refuses what the form holds.
    void sendClicked(void (RdmCtrlWidget::*send)());
    // Keeps the entry from the device's updates until the operator leaves the widget.
    void holdEntry();
    void endEditing();
    void hideEntryProblem();
    // Focus went elsewhere in the application: leaving the widget gives up the entry.
    void focusMoved(QWidget* previous, QWidget* current);
    // Shows the shown sub-device's value, unless the device never told it.
    void showStoredValue();
    // A line below the buttons, where it moves neither the editor nor the buttons.
    QLabel* addNoteLine(const QString& name);

    QAbstractButton* m_getButton = nullptr;
    QAbstractButton* m_setButton = nullptr;
    QMetaObject::Connection m_getBinding;
    QMetaObject::Connection m_setBinding;
    QMetaObject::Connection m_updateBinding;
    QMetaObject::Connection m_refusalBinding;
    QMetaObject::Connection m_focusBinding;
    bool m_editing = false;
    bool m_entryRefused = false;
    QPointer<RdmSubDevice> m_shown;
    quint16 m_pid = 0;
    quint16 m_readPid = 0;
    bool m_setNeedsRead = false;
    QLabel* m_refusalLabel = nullptr;
    QLabel* m_entryProblemLabel = nullptr;
};
