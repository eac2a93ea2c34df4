#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class ArtNetEngine;
class DrovixEngine;
class NetworkDeviceData;
class OrvinetEngine;
class QWidget;
class RdmControl;
class SelectIpDialog;
class UdpMessageEngine;

// Joins the program to the network at start-up: chooses the interface (the stored "Network"
// settings, or the interface dialog), creates the four network engines on it, then registers the
// packet types, connects the engines to the data owners and binds them, telling the operator
// about every port that cannot be bound. The main window calls the steps and owns the engines.
class NetworkAttachment
{
    Q_DECLARE_TR_FUNCTIONS(NetworkAttachment)
public:
    static constexpr quint16 ArtNetPort = 6454;
    static constexpr quint8 ArtNetStyle = 6; // StVisual: a monitoring tool
    static constexpr quint16 TextCommandPort = 51000;

    // Created by selectInterface() without a Qt parent; the caller deletes them
    // (deleteEngines() does it).
    struct Engines
    {
        ArtNetEngine* artNet = nullptr;
        OrvinetEngine* orvinet = nullptr;
        UdpMessageEngine* udpMessage = nullptr;
        DrovixEngine* drovix = nullptr;
    };

    // The "Network" settings the engines were built from.
    struct Interface
    {
        QString ip;
        QString subnet;
        QString bcast;
        QString mac;
        bool limited = true;
    };

    // What wireEngines() managed to do; the program runs on whatever failed.
    struct Wiring
    {
        QVector<bool> connected; // connection number n at index n - 1, 15 in all
        bool artNetBound = false;
        bool orvinetBound = false;
        bool textCommandsBound = false;
    };

    using DialogFactory = std::function<SelectIpDialog*()>;

    // Interface step. Unless the arguments hold "-nohost", runs the interface dialog (made by
    // dialogFactory, by default on the host's interfaces) and stores the choice; then creates
    // the engines from the stored settings and appends the interface to window's title. Returns
    // false, storing nothing and creating no engine, when the operator closed the dialog.
    static bool selectInterface(QWidget* window, Engines& engines, Interface& chosen,
                                const QStringList& arguments = QCoreApplication::arguments(),
                                const DialogFactory& dialogFactory = DialogFactory());

    // Ends the program with exit code 0 after a cancelled interface dialog, releasing the
    // application state first so that no thread or widget outlives the application object.
    [[noreturn]] static void exitWithoutInterface();

    // The types the engine links carry through queued connections: the Art-Net records
    // (registerArtNetMetaTypes) and the detect record of the maker's nodes.
    static void registerMetaTypes();

    // Wiring step: registers the meta types, connects the engines to the device network and the
    // RDM controller and binds them; a port that cannot be bound gets a warning box with window
    // as parent.
    static Wiring wireEngines(QWidget* window, const Engines& engines, NetworkDeviceData* networkDeviceData,
                              RdmControl* rdmControl);

    static void deleteEngines(Engines& engines);
};
