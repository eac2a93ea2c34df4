#pragma once

#include "RdmCtrlWidget.h"
#include "RdmParamDescription.h"

#include <QByteArray>
#include <QList>

#include <functional>

class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class RdmValueLineEdit;

// A manufacturer-specific parameter described by the device: one raw value editor per value of
// its data type, Get, Set and Clear. Nothing is sent with a parameter data length that the data
// built from the editors cannot carry; the refused length is shown beside the buttons.
class RdmCtrlWidgetCustomPid : public RdmCtrlWidget
{
    Q_OBJECT
public:
    using Request = void (RdmControl::*)(ushort, const QByteArray&, ushort, RdmDevice*, ushort, bool);

    RdmCtrlWidgetCustomPid(RdmControl* rdmControl, const RdmParamDescription& description,
                           QWidget* parent = nullptr);

    void setGetRequest(Request request) { m_get = wrap(request); }
    void setSetRequest(Request request) { m_set = wrap(request); }

    // What the widget was made for: the description as it was then.
    const RdmParamDescription& description() const { return m_description; }
    QList<RdmValueLineEdit*> editors() const { return m_editors; }
    // The message in place of the editors ("Incorrect PDL", "Unsupported custom PID"), or null.
    QLabel* messageLabel() const { return m_message; }
    // What the last click refused (a length, or an editor's text), shown until the next click,
    // the next entry or the device's value in the editors.
    QLabel* refusedLabel() const { return m_refused; }
    int expectedLength() const { return m_expectedLength; }
    QString title() const;

    // Takes over what the operator is entering in the widget this one replaces (the parameter
    // was described anew): each editor keeps the text typed at its place where its new type and
    // limits take it, and the one typed in keeps the focus.
    void takeEntry(const RdmCtrlWidgetCustomPid& replaced);

    void setTitle(const QString& text) override;
    void getValue() override;
    void setValue() override;
    void showValue(RdmSubDevice* subDevice) override;

public slots:
    void clearClicked();

private:
    QByteArray editorData() const;
    // False, with the length shown, when the length is more than the data or a message can carry.
    bool lengthFits(int pdl, const QByteArray& data);
    void refuse(int pdl);
    // False, with the text shown, when an editor holds text its type or limits do not take.
    bool editorsSendable();

    RdmParamDescription m_description;
    QGroupBox* m_group;
    QGridLayout* m_grid;
    QList<RdmValueLineEdit*> m_editors;
    QLabel* m_message = nullptr;
    QLabel* m_refused;
    QPushButton* m_clear;
    using Call = std::function<void(RdmControl*, ushort, const QByteArray&, ushort, RdmDevice*, ushort)>;
    static Call wrap(Request request);
    Call m_get;
    Call m_set;
    int m_expectedLength;
};
