#pragma once

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTreeView;
class RdmContainer;
class RdmDevice;
class RdmStatusMessage;
class RdmStatusMsgFilterModel;

// The status messages one RDM device reported, newest on top, with their catalogue texts.
class RdmStatusMsgWidget : public QWidget
{
    Q_OBJECT
public:
    explicit RdmStatusMsgWidget(RdmDevice* device, QWidget* parent = nullptr);
    ~RdmStatusMsgWidget() override;

    QTreeView* view() const { return m_view; }
    QStandardItemModel* model() const { return m_model; }
    RdmStatusMsgFilterModel* proxy() const { return m_proxy; }
    QComboBox* filterBox() const { return m_filter; }

    // One placeholder ("%d", "%x" or "%L") of the text replaced by the value.
    static QString expandStatusText(const QString& text, qint16 value);

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void parseAddMessage(RdmStatusMessage* message);
    void updateMessageWidget(qulonglong modelKey);

private:
    // What a row shows, copied when the message arrives: the device may delete its messages.
    struct Entry
    {
        QDateTime time;
        int type;
        quint16 messageId;
        qint16 value1;
        qint16 value2;
    };
    void retranslate();
    void setHeaders();
    void addRow(const Entry& entry);

    QPointer<RdmDevice> m_device;
    QString m_uid;
    quint64 m_modelKey;
    QPointer<RdmContainer> m_catalogue;
    QList<Entry> m_entries;
    QStandardItemModel* m_model;
    RdmStatusMsgFilterModel* m_proxy;
    QLabel* m_label;
    QComboBox* m_filter;
    QPushButton* m_saveButton;
    QPushButton* m_printButton;
    QTreeView* m_view;
};
