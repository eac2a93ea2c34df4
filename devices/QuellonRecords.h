#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Reading of the switch web interface's text records for the load monitor: records split at "|",
// fields at "/"; and where each port tile and sensor label goes.
class QuellonRecords
{
public:
    enum Sensor
    {
        Temp1,
        Temp2,
        Temp3,
        Fan1,
        Fan2,
        Fan3,
        Fan4
    };
    struct SensorValue
    {
        Sensor sensor;
        QString text;
    };
    struct GroupMember
    {
        int portIndex;
        QString name;
        QString colour;
    };
    struct PortSample
    {
        int portIndex;
        quint64 rx;
        quint64 tx;
        quint64 dropped;
        quint64 time;
    };
    struct TilePosition
    {
        int row;
        int column;
    };

    // The most ports a switch of the product line has; an answer with more is refused.
    static constexpr int maxPorts = 28;

    // "/config/ports": one link-speed mode per port (the port count is the number of entries).
    static QStringList portLinkSpeeds(const QString& body);
    // "/stat/poe_status": whether the PoE fans of a switch that has them (its product row says
    // so) are to be shown.
    static bool poeFansShown(const QString& body, int portCount, int productId);
    // "/config/portlegend": the legend of every port, or nothing when the count does not match.
    static bool portLegends(const QString& body, int portCount, QStringList* legends);
    // "/config/qzv": the sensor labels and their texts.
    static QList<SensorValue> sensors(const QString& body);
    // "/config/groups": the group of every port named in a member list.
    static QList<GroupMember> groups(const QString& body, int portCount);
    // "/stat/qzv_ports": the counters of every port; records without a tile are passed over.
    static QList<PortSample> portSamples(const QString& body, int portCount);

    static TilePosition tilePosition(int index, int portCount);
    // The columns of the arrangement above: half the ports above 24, 12 above 12, else all.
    static int tileColumns(int portCount);
    // Where a tile goes when no more than maxColumns fit beside each other: the arrangement
    // above while it fits, else rows of maxColumns in port order.
    static TilePosition tilePosition(int index, int portCount, int maxColumns);
    // The sensor labels a product does not have, as its row in ProductTable lists them.
    static QList<Sensor> hiddenSensors(int productId);
};
