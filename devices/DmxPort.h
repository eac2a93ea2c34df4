#pragma once

#include "OrvinetDeviceTreeItem.h"

#include <QString>
#include <QVariant>

#include <array>

class ZarbDmxNode;

// One DMX port of a maker's node: its configuration as the node last reported it, the node's channel
// lock owners and levels, and its row in the device tree.
class DmxPort : public OrvinetDeviceTreeItem
{
    Q_OBJECT
public:
    static constexpr int Channels = 512;

    // Port flag bits.
    enum Flag : quint32
    {
        Input = 0x1,
        IpMerge = 0x2,
        Active = 0x4,
        Enabled = 0x10,
        OutputZero = 0x20,
        OutputNormal = 0x40,
        InputNormal = 0x80,
        InputMerge = 0x100,
        InputHtp = 0x200,
        InputLtp = 0x400,
        InputBackup = 0x800,
        InputCustom = 0x1000,
        Reroute = 0x20000,
        Rdm = 0x40000,
        Sacn = 0x10000000,
        OutputSynced = 0x40000000,
    };

    explicit DmxPort(ZarbDmxNode* node);

    int childCount() const override { return 0; }
    int columnCount() const override { return 2; }
    QVariant data(int column, int role) const override;
    OrvinetDeviceTreeItem* child(int row) const override;
    int row() const override;
    void activate() override {}
    void showContextMenu() override {}

    ZarbDmxNode* node() const { return m_node; }

    // Universe of merge source 1 (or 2 for which == 2) in the low 32 bits, bit 32 set when that source
    // speaks sACN.
    quint64 sourceUniverse(int which) const;
    // The IPv4 address value of the controller holding the channel at a DMX address (1 to 512); 0 when
    // the channel is free or the address is out of range.
    quint32 lockOwner(int dmxAddress) const;
    // The level of the channel at an index (DMX address - 1); 0 out of range.
    quint8 level(int index) const;

    // The texts the port's rows are made of.
    QString modeText() const;
    QString mergeModeText() const;
    static QString protocolName(int protocol);
    // The file name of the decoration icon for the day or night style.
    QString iconName(bool dayStyle) const;
    // The style the decoration icons are drawn for; the main window sets it with its own.
    static void setDayStyle(bool day);
    static bool isDayStyle();

    quint32 flags = 0;
    qint32 destinationUniverse = 0;
    qint32 sourceUniverse1 = 0;
    qint32 sourceUniverse2 = 0;
    quint8 mergeMode = 0;
    quint32 source1Ip = 0;
    quint32 source2Ip = 0;
    quint16 mergeOffsetChannel = 0;
    quint32 field1 = 0;
    quint8 field2 = 0;
    std::array<quint16, Channels> table1{};
    std::array<quint16, Channels> table2{};
    std::array<quint8, Channels> table3{};
    std::array<quint16, Channels> table4{};
    std::array<quint8, Channels> table5{};
    quint32 field3 = 0;
    quint8 field4 = 0;
    quint32 field5 = 0;
    quint8 field6 = 0;
    std::array<quint16, Channels> table6{};
    QString name;
    quint32 field7 = 0;
    quint32 field8 = 0;
    quint8 destinationProtocol = 0;
    quint8 source1Protocol = 0;
    quint8 source2Protocol = 0;
    std::array<quint32, Channels> lockWords{};
    std::array<quint8, Channels> levels{};
    quint16 portNumber = 0;

private:
    QString statusText() const;
    QString universeText(qint32 universe, const QString& protocol) const;
    QString mergeSourcesText() const;
    bool isMergeOffsetPort() const;

    ZarbDmxNode* m_node;
};
