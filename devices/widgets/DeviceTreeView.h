#pragma once

#include <QList>
#include <QMetaObject>
#include <QTreeView>

class QDialog;
class QDialogButtonBox;
class QGridLayout;
class QHBoxLayout;
class QListWidget;
class QScrollArea;

// The tree view of the "Network Devices" dock. A file dropped on it is uploaded through the web
// interfaces to every selected device of one product: firmware or a profile, chosen by the file's
// suffix and the devices' family; a modal dialog offers the profile slots and then lists the answers.
class DeviceTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit DeviceTreeView(QWidget* parent = nullptr);
    ~DeviceTreeView() override;

    // The slot chooser and progress log, reused by every drop.
    QDialog* dialog() const { return m_dialog; }
    QListWidget* list() const { return m_list; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class DialogUse
    {
        Progress,
        SwitchSlots, // "Slot1" … "Slot9", "SlotA"
        NodeSlots,   // "Slot1" … "Slot40"
    };
    void setupSlotDialog(DialogUse use);
    // Runs the dialog as slot chooser; the row of the chosen slot, or -1 when none was chosen.
    int chooseSlot(DialogUse use);
    // Runs the progress dialog; once it closes, later answers are no longer listed.
    void runProgress();
    void appendLines(const QStringList& lines);
    // Lists what a target's window reports through the writer while the progress dialog runs.
    template <class Window, class Writer>
    void listAnswers(Window* window, const QString& address, Writer writer);
    // Starts one target's upload through its window. For a log writer that lists none of the
    // window's own texts, a file the window refuses is still listed with the reason.
    template <class Window, class Upload>
    void uploadListingRefusal(Window* window, const QString& address, Upload upload);

    QListWidget* m_list;
    QHBoxLayout* m_layout;
    QDialog* m_dialog;
    struct Ui
    {
        QGridLayout* gridLayout = nullptr;
        QScrollArea* scrollArea = nullptr;
        QWidget* scrollAreaWidgetContents = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } m_ui;
    QList<QMetaObject::Connection> m_logConnections;
};
