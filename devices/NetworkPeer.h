#pragma once

#include "ArtNetDeviceData.h"
#include "ArtPollReply.h"
#include "DeviceMenuPresenter.h"
#include "MessageType.h"
#include "OrvinetDetect.h"
#include "OrvinetDeviceTreeItem.h"
#include "PeerWindowFactory.h"
#include "ProductTable.h"

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVarLengthArray>

#include <array>
#include <memory>

class NetworkDevice;
class NetworkDeviceData;
class ZarbNode;

// One IPv4 address of a device: the Art-Net data of every OEM code that answered from it, the
// maker's node object announced there, and the tool windows opened for it.
class NetworkPeer : public OrvinetDeviceTreeItem
{
    Q_OBJECT
public:
    using Clock = ArtNetDeviceData::Clock;

    NetworkPeer(NetworkDevice* device, const QHostAddress& address);
    // Creates the node of the record's product id (when there is a class for it).
    NetworkPeer(NetworkDevice* device, const QHostAddress& address, const OrvinetDetect& record);
    // Stores the reply as the first Art-Net entry.
    NetworkPeer(NetworkDevice* device, const QHostAddress& address, const ArtPollReply& reply);
    ~NetworkPeer() override;

    const QHostAddress& address() const { return m_address; }
    // The device above the address (the parent row), or null for an address of no device.
    NetworkDevice* device() const;
    ZarbNode* node() const { return m_node; }

    // The entry of an OEM code; for 0 the first entry; null when there is none.
    ArtNetDeviceData* artNetData(quint16 oem) const;
    // Every entry, by ascending OEM code.
    QList<ArtNetDeviceData*> artNetEntries() const;
    int artNetEntryCount() const { return m_artNetData.size(); }
    // The entry at a position of artNetEntries(); the position must be below artNetEntryCount().
    ArtNetDeviceData* artNetEntryAt(int index) const { return m_artNetData.at(index).data; }
    // Whether any Art-Net entry is online.
    bool hasOnlineEntry() const;
    // Stores a reply under its OEM code (new entry, or refreshes the entry) and returns the entry.
    ArtNetDeviceData* addReply(const ArtPollReply& reply);
    // The Art-Net ShortName of every entry, joined with " / ".
    QString artNetShortNames() const;

    // Product family of a product id, as its row in ProductTable has it (Other for an unknown id).
    static ProductFamily productFamily(quint16 productId) { return ProductTable::family(productId); }
    // Makes the node of the record's product id; false (and no node) when the id has no class.
    // A node held before is not touched: replacing is the registry's business (takeNode).
    bool createNode(const OrvinetDetect& record);
    // Hands the node over to the caller and leaves the peer without one.
    ZarbNode* takeNode();

    // The silence check of every online entry: "failed" for each that expired.
    void checkTimeOut();

    // The tool windows, or null when not made (or already gone).
    QObject* window(PeerWindowFactory::Kind kind) const;
    QObject* quellonLoadMonitorWindow() const { return window(PeerWindowFactory::Kind::QuellonLoadMonitor); }
    QObject* quellonProfileListWindow() const { return window(PeerWindowFactory::Kind::QuellonProfileList); }
    QObject* orviNodeProfileListWindow() const
    {
        return window(PeerWindowFactory::Kind::OrviNodeProfileList);
    }
    QObject* nodeProfileListWindow() const { return window(PeerWindowFactory::Kind::NodeProfileList); }
    QObject* orviNodeResetWindow() const { return window(PeerWindowFactory::Kind::OrviNodeReset); }
    // Make the window when absent, without showing it; the window, or null without a factory.
    QObject* ensureWindow(PeerWindowFactory::Kind kind);
    QObject* ensureQuellonProfileList() { return ensureWindow(PeerWindowFactory::Kind::QuellonProfileList); }
    QObject* ensureOrviNodeProfileList()
    {
        return ensureWindow(PeerWindowFactory::Kind::OrviNodeProfileList);
    }
    QObject* ensureNodeProfileList() { return ensureWindow(PeerWindowFactory::Kind::NodeProfileList); }

    int childCount() const override;
    int columnCount() const override { return 2; }
    QVariant data(int column, int role) const override;
    OrvinetDeviceTreeItem* child(int row) const override;
    int row() const override { return m_row; }
    void activate() override;
    void showContextMenu() override;
    // The entries of the context menu for the node's product; empty without a connected node.
    QList<DeviceMenuPresenter::Entry> contextMenuEntries();

    // Position in the device's peer list, set by the device when it appends the peer.
    void setRow(int row) { m_row = row; }

public slots:
    void openQuellonLoadMonitor();
    void openQuellonProfileList();
    void openNodeProfileList();
    void resetOrviNode();

signals:
    void sendArtNetLogMessage(QString text, QString source, MessageType type, quint8 style);

private:
    void openWindow(PeerWindowFactory::Kind kind);
    Clock clock() const;
    // The registry the address belongs to, which tells the views of changed rows; may be null.
    NetworkDeviceData* root() const;
    // Whether a node shows a row (its DMX side) below the address.
    static bool hasNodeRow(const ZarbNode* node);

    QHostAddress m_address;
    struct ArtNetEntry
    {
        quint16 oem;
        ArtNetDeviceData* data;
    };
    // By ascending OEM code, so names, tooltips and the project log list the entries in one order.
    // An address almost always answers with one OEM code: it is kept inside the peer.
    QVarLengthArray<ArtNetEntry, 1> m_artNetData;
    ZarbNode* m_node = nullptr;
    static constexpr int WindowKinds = 5;
    using Windows = std::array<QPointer<QObject>, WindowKinds>;
    // Made with the first window: almost no address of a big network ever opens one.
    std::unique_ptr<Windows> m_windows;
    int m_row = -1;
};
