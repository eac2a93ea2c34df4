#pragma once

#include <QString>
#include <QtGlobal>

class OrvinetDeviceTreeItem;
class QHostAddress;
class ZarbNode;

// The product families the tree, the context menu and the drop upload tell apart.
enum class ProductFamily
{
    Switch = 0,
    DmxNode = 1,
    NewerNode = 2,
    Other = 3,
};

// Everything the program knows of the maker's products, one row per product id: family, node
// class, DMX ports, TCP channel, name, picture and tooltip, the newer nodes' Art-Net OEM codes and
// the switches' model names and load-monitor sensors.
class ProductTable
{
public:
    // Makes the node object of a product: (parent item, address, product id, version).
    using Build = ZarbNode* (*)(OrvinetDeviceTreeItem*, const QHostAddress&, quint16, quint16);

    enum class ToolTip
    {
        Inline, // the picture, then the name
        Table,  // picture and name side by side in a table
    };
    enum class PictureSize
    {
        Width300,
        Height64,
    };

    // What sets the newer nodes apart.
    struct NewerNodeFacts
    {
        // The Art-Net OEM code the node answers with, which names its product; 0: none.
        quint16 artNetOem;
        // Counted as connected for as long as the node exists: its detects are its sign of life.
        bool alwaysConnected;
    };
    // What sets the switches apart.
    struct SwitchFacts
    {
        // The model name the switch's web server reports; null: none.
        const char* model;
        // The load monitor's sensor labels the switch does not have: bit n for QuellonRecords::Sensor n.
        quint8 hiddenSensors;
        // The switch has PoE fans, shown when a port reports that no powered device is connected.
        bool poeFans;
    };

    struct Row
    {
        quint16 id;
        ProductFamily family;
        // The node object a discovery record of the id makes; null: the id makes no node.
        Build build;
        // DMX ports of the node's DMX side; 0: the node has no DMX side.
        quint8 dmxPorts;
        // The node keeps the TCP configuration channel.
        bool tcp;
        // The name the device row shows; null: the row shows the Art-Net names instead.
        const char* name;
        ToolTip toolTip;
        PictureSize pictureSize;
        // The picture's resource; null: ":/device_image/" and the article number (0100, id).
        const char* picture;
        NewerNodeFacts newerNode;
        SwitchFacts switchFacts;
    };

    // Product 0: no product (a device no node was made for yet).
    static constexpr quint16 NoProduct = 0;
    // The switch whose model is not known yet.
    static constexpr quint16 GenericSwitch = 1;
    // A monitor program like this one: it announces itself, but serves no node protocol.
    static constexpr quint16 Monitor = 35;

    // The row of an id, or null for an id the table does not hold (also 0).
    static const Row* find(quint16 productId);
    static int count();
    static const Row& at(int index);

    static ProductFamily family(quint16 productId);
    static bool isMonitor(quint16 productId) { return productId == Monitor; }
    // No model is known: no product yet, or the generic switch.
    static bool isGeneric(quint16 productId) { return productId <= GenericSwitch; }
    // True when discovery of the id makes a node.
    static bool hasNodeClass(quint16 productId);
    // True when a node of the id keeps the TCP configuration channel.
    static bool usesTcp(quint16 productId);
    static quint8 dmxPorts(quint16 productId);
    static bool alwaysConnected(quint16 productId);
    // The switch's sensor labels the load monitor hides, as SwitchFacts::hiddenSensors; 0 for no switch.
    static quint8 hiddenSensors(quint16 productId);
    static bool hasPoeFans(quint16 productId);
    // The newer node's product id of an Art-Net OEM code; NoProduct for any other code.
    static quint16 idOfArtNetOem(quint16 oem);
    // The product id of a switch model name; the generic switch for any other name.
    static quint16 idOfSwitchModel(const QString& model);

    // The row of an id that the device row names and pictures, or null.
    static const Row* named(quint16 productId);
    // The product's name; empty for an id without one.
    static QString name(quint16 productId);
    // The resource path of the product's picture.
    static QString imagePath(quint16 productId);
    // The picture and name as rich text for the tooltip; empty for an id without a name.
    static QString toolTip(quint16 productId);
};
