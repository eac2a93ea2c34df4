/*
 * Turns a single dropped file into uploads to the selected devices. dropEvent maps the selection
 * through the sort proxy to connected nodes of one product, picks a branch by product family and
 * file suffix, and fetches one web-interface window per target. One dialog and its list serve
 * first as slot chooser and then as log. For the log the order matters: clear the list, connect
 * the answers, start the uploads, then run the dialog, because a window may report before its
 * upload call returns. The log connections are shared state that runProgress cuts once the dialog
 * closes.
 */
#include "DeviceTreeView.h"

#include "NetworkDevice.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "NodeProfileList.h"
#include "OrvinetDeviceModel.h"
#include "OrvinodeProfileList.h"
#include "ProductTable.h"
#include "QuellonProfileList.h"
#include "UploadLogLines.h"
#include "ZarbNode.h"

#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QSortFilterProxyModel>

namespace {
// The web-interface window of a target address, made on first use; null without a window factory.
template <class Window> struct Target
{
    // Labels this target's lines in the progress log, where the answers of several devices are
    // mixed.
    QString address;
    // Borrowed from the peer, not owned here; windowsOf adds no entry with a null window.
    Window* window;
};

// Calls the given NetworkPeer member on each peer and keeps only results that really are a Window.
// The list can therefore be shorter than peers, or empty.
template <class Window>
QList<Target<Window>> windowsOf(const QList<NetworkPeer*>& peers, QObject* (NetworkPeer::*ensure)())
{
    QList<Target<Window>> targets;
    for (NetworkPeer* peer : peers) {
        if (auto* window = qobject_cast<Window*>((peer->*ensure)()))
            targets.append({peer->address().toString(), window});
    }
    return targets;
}

// Runs in each family's branch before the suffix is examined, so a drop with an unusable suffix
// still pings the devices.
template <class Window> void pingAll(const QList<Target<Window>>& targets)
{
    for (const Target<Window>& target : targets)
        target.window->pingWebInterface();
}
} // namespace

DeviceTreeView::DeviceTreeView(QWidget* parent)
    : QTreeView(parent), m_list(new QListWidget), m_layout(new QHBoxLayout), m_dialog(new QDialog(this))
{
    if (m_dialog->objectName().isEmpty())
        m_dialog->setObjectName(QStringLiteral("ProfileListDialog"));
    m_dialog->resize(364, 392);
    m_dialog->setModal(true);
    m_dialog->setSizeGripEnabled(true);
    m_ui.gridLayout = new QGridLayout(m_dialog);
    m_ui.gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_ui.scrollArea = new QScrollArea(m_dialog);
    m_ui.scrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_ui.scrollArea->setWidgetResizable(true);
    // Created without a parent because setWidget below hands it to the scroll area.
    m_ui.scrollAreaWidgetContents = new QWidget;
    m_ui.scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    m_ui.scrollAreaWidgetContents->setGeometry(QRect(0, 0, 344, 342));
    m_ui.scrollArea->setWidget(m_ui.scrollAreaWidgetContents);
    m_ui.gridLayout->addWidget(m_ui.scrollArea, 0, 0);
    m_ui.buttonBox = new QDialogButtonBox(m_dialog);
    m_ui.buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_ui.buttonBox->setOrientation(Qt::Horizontal);
    m_ui.buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    m_ui.gridLayout->addWidget(m_ui.buttonBox, 1, 0);
    connect(m_ui.buttonBox, &QDialogButtonBox::accepted, m_dialog, &QDialog::accept);
    connect(m_ui.buttonBox, &QDialogButtonBox::rejected, m_dialog, &QDialog::reject);
    m_dialog->setWindowTitle(tr("Choose a profile slot"));

    // Long answers wrap inside the dialog rather than running past its edge.
    m_list->setWordWrap(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_layout->addWidget(m_list);
    // Installing the layout also reparents m_list to the contents widget, so both become part of
    // the dialog's object tree and are deleted with it.
    m_ui.scrollAreaWidgetContents->setLayout(m_layout);
}

// Log connections capture this and write to m_list, so they are cut before the members and child
// widgets go away. Normally runProgress has already emptied the list.
DeviceTreeView::~DeviceTreeView()
{
    for (const QMetaObject::Connection& connection : qAsConst(m_logConnections))
        disconnect(connection);
}

// Accepts any drag without looking at its data, bypassing the item view's own check against the
// model. What the file is good for is decided in dropEvent.
void DeviceTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    event->setDropAction(event->proposedAction());
    event->accept();
}

// Needed as well as dragEnterEvent: the base class would ask the model about each position and
// could refuse the drop there.
void DeviceTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(event->proposedAction());
    event->accept();
}

void DeviceTreeView::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

// Empties the list for its next use. The order of the items is a contract with the callers: row 0
// is "Slot1", so row + 1 is the slot number, and for SwitchSlots row 9 is "SlotA".
void DeviceTreeView::setupSlotDialog(DialogUse use)
{
    m_list->clear();
    QPushButton* cancel = m_ui.buttonBox->button(QDialogButtonBox::Cancel);
    if (use == DialogUse::Progress) {
        m_dialog->setWindowTitle(tr("Progress log"));
        // Closing the log only ends the listing; nothing here cancels an upload already started,
        // so Cancel is not offered.
        cancel->setEnabled(false);
        return;
    }
    m_dialog->setWindowTitle(tr("Choose a profile slot"));
    cancel->setEnabled(true);
    for (int slot = 1; slot <= 9; ++slot)
        m_list->addItem(QStringLiteral("Slot%1").arg(slot));
    if (use == DialogUse::SwitchSlots) {
        m_list->addItem(QStringLiteral("SlotA"));
        return;
    }
    for (int slot = 10; slot <= 40; ++slot)
        m_list->addItem(QStringLiteral("Slot%1").arg(slot));
}

int DeviceTreeView::chooseSlot(DialogUse use)
{
    setupSlotDialog(use);
    if (m_dialog->exec() != QDialog::Accepted)
        return -1;
    // OK can be pressed with nothing selected, which counts as no choice, just like Cancel.
    const QList<QListWidgetItem*> chosen = m_list->selectedItems();
    return chosen.isEmpty() ? -1 : m_list->row(chosen.first());
}

// Blocks in the dialog's event loop, where answers of the uploads already started arrive and are
// listed. Afterwards the connections are cut, or the next drop would list each answer of a reused
// window twice.
void DeviceTreeView::runProgress()
{
    m_dialog->exec();
    for (const QMetaObject::Connection& connection : qAsConst(m_logConnections))
        disconnect(connection);
    m_logConnections.clear();
}

void DeviceTreeView::appendLines(const QStringList& lines)
{
    m_list->addItems(lines);
}

template <class Window, class Writer>
void DeviceTreeView::listAnswers(Window* window, const QString& address, Writer writer)
{
    // The connection is remembered so that runProgress and the destructor can cut it. The address
    // and writer are copied into the lambda because it outlives this call.
    m_logConnections.append(
        connect(window, &Window::updateLog, this, [this, address, writer](const QByteArray& text, bool show) {
            appendLines(writer(address, text, show));
        }));
}

template <class Window, class Upload>
void DeviceTreeView::uploadListingRefusal(Window* window, const QString& address, Upload upload)
{
    // A window that refuses the file reports why (a text meant for display) before it returns.
    QByteArray shown;
    // Only the last displayable text is kept; it stays empty if the window gave no reason.
    const QMetaObject::Connection keep =
        connect(window, &Window::updateLog, this, [&shown](const QByteArray& text, bool show) {
            if (show)
                shown = text;
        });
    const bool started = upload();
    // The lambda refers to the local variable shown, so it must be disconnected before this
    // function returns.
    disconnect(keep);
    if (!started)
        appendLines(UploadLogLines::refusal(address, shown));
}

void DeviceTreeView::dropEvent(QDropEvent* event)
{
    // The message pattern names the function: the lines read "DeviceTreeView::dropEvent: ...".
    qDebug() << "dropped file";
    // Ignored by default; only the branches of a known family accept the drop further down.
    event->ignore();
    const QList<QUrl> urls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>();
    // The rows can be traced to devices only through a sort proxy directly over an
    // OrvinetDeviceModel. With another model, root stays null and the drop is ignored.
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(model());
    auto* source = proxy ? qobject_cast<OrvinetDeviceModel*>(proxy->sourceModel()) : nullptr;
    NetworkDeviceData* root = source ? source->root() : nullptr;
    if (urls.size() != 1 || !root)
        return;

    // A copy of the selection: deselecting rows below must not change what is walked.
    const QModelIndexList selected = selectedIndexes();
    QList<NetworkPeer*> targets;
    // Holds the devices that already have a target. The selection has one index per column and may
    // include child rows, so the same device turns up repeatedly; it still gets one upload,
    // through its first matching connected peer.
    QSet<NetworkDevice*> usedDevices;
    QSet<int> families;
    quint16 productId = 0;
    for (const QModelIndex& index : selected) {
        // Climbs from a child row to its top-level row, so selecting any row beneath a device
        // selects the device.
        QModelIndex top = index;
        while (top.parent().isValid())
            top = top.parent();
        // Children of root are in source order while the view is sorted, so the row must be mapped
        // back. View row 0 may, for example, be source row 3.
        auto* device = qobject_cast<NetworkDevice*>(root->child(proxy->mapToSource(top).row()));
        if (!device)
            continue;
        for (NetworkPeer* peer : device->peers()) {
            ZarbNode* node = peer->node();
            if (!node)
                continue;
            // Counted before the connection check: an offline node of another family also makes
            // the selection mixed.
            families.insert(int(NetworkPeer::productFamily(node->productId())));
            if (targets.isEmpty()) {
                // The first connected node fixes the product for the whole drop; later nodes must
                // have the same product id.
                if (node->isConnected()) {
                    targets.append(peer);
                    productId = node->productId();
                    usedDevices.insert(device);
                }
            } else if (node->productId() == productId) {
                if (!targets.contains(peer) && !usedDevices.contains(device) && node->isConnected()) {
                    targets.append(peer);
                    usedDevices.insert(device);
                }
            }
            // Rows of another product (also those met before the first target) get nothing.
            if (node->productId() != productId)
                selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        }
    }
    // Exactly one family is required. One DMX node and one switch give two entries, hence Other,
    // and nothing is uploaded.
    const ProductFamily selectionType =
        families.size() == 1 ? ProductFamily(*families.cbegin()) : ProductFamily::Other;
    qDebug().nospace().noquote() << "selected type " << int(selectionType);
    if (targets.isEmpty())
        return;
    const QString path = urls.first().toLocalFile();
    // Compared case-sensitively below, so "show.prf" is a profile but "show.PRF" is not. Only the
    // part after the last dot counts.
    const QString suffix = QFileInfo(path).suffix();

    switch (selectionType) {
    case ProductFamily::DmxNode: {
        event->acceptProposedAction();
        const auto windows = windowsOf<NodeProfileList>(targets, &NetworkPeer::ensureNodeProfileList);
        pingAll(windows);
        // Zero means firmware; a profile upload has a number from 1 to 40.
        int number = 0;
        if (suffix == QLatin1String("prf")) {
            const int row = chooseSlot(DialogUse::NodeSlots);
            if (row < 0)
                return;
            // Choosing "Slot12" gives row 11 and so profile 12.
            number = row + 1;
        } else if (suffix != QLatin1String("bin")) {
            return;
        }
        // Clears the slot names before any answer can be added.
        setupSlotDialog(DialogUse::Progress);
        for (const auto& target : windows) {
            // Connected before the upload starts, so that texts reported during the call are
            // listed too.
            listAnswers(target.window, target.address, &UploadLogLines::node);
            if (number > 0)
                target.window->uploadProfile(path, number);
            else
                target.window->uploadFirmware(path);
        }
        runProgress();
        break;
    }
    case ProductFamily::Switch: {
        event->acceptProposedAction();
        const auto windows = windowsOf<QuellonProfileList>(targets, &NetworkPeer::ensureQuellonProfileList);
        pingAll(windows);
        if (suffix == QLatin1String("qzv")) {
            setupSlotDialog(DialogUse::Progress);
            for (const auto& target : windows) {
                listAnswers(target.window, target.address, &UploadLogLines::switchFirmware);
                qDebug() << "uploading firmware file";
                target.window->uploadFirmware(path);
            }
            // A file without a suffix is taken as a switch profile; any other suffix uploads
            // nothing.
            runProgress();
        } else if (suffix.isEmpty()) {
            const int row = chooseSlot(DialogUse::SwitchSlots);
            if (row < 0)
                return;
            // Copied now, because setupSlotDialog below deletes the list's items.
            const QString slotName = m_list->item(row)->text();
            setupSlotDialog(DialogUse::Progress);
            for (const auto& target : windows) {
                // This writer drops the show flag, so uploadListingRefusal is what adds the reason
                // when the window turns the file down.
                listAnswers(target.window, target.address,
                            [](const QString& address, const QByteArray& text, bool) {
                                return UploadLogLines::switchProfile(address, text);
                            });
                uploadListingRefusal(target.window, target.address,
                                     [&] { return target.window->uploadProfile(path, slotName); });
            }
            runProgress();
        }
        break;
    }
    case ProductFamily::NewerNode: {
        event->acceptProposedAction();
        const auto windows = windowsOf<OrvinodeProfileList>(targets, &NetworkPeer::ensureOrviNodeProfileList);
        pingAll(windows);
        // The chooser is not used for this family: only a "swu" file is uploaded, always as
        // firmware.
        if (suffix != QLatin1String("swu"))
            return;
        setupSlotDialog(DialogUse::Progress);
        for (const auto& target : windows) {
            listAnswers(target.window, target.address,
                        [](const QString& address, const QByteArray& text, bool) {
                            return UploadLogLines::orviNode(address, text);
                        });
            uploadListingRefusal(target.window, target.address,
                                 [&] { return target.window->uploadFirmware(path); });
        }
        runProgress();
        break;
    }
    // Mixed or unknown families leave the event ignored, as set at the start.
    case ProductFamily::Other:
        break;
    }
}
