#pragma once

class NetworkPeer;
class QObject;

// Makes the tool windows of an address (load monitor, profile lists, node reset) for the
// model library, which has no widgets. The widget library installs the real windows; tests
// install a recorder. With none installed no window is made.
class PeerWindowFactory
{
public:
    enum class Kind
    {
        QuellonLoadMonitor,
        QuellonProfileList,
        NodeProfileList,
        OrviNodeProfileList,
        OrviNodeReset,
    };

    virtual ~PeerWindowFactory() = default;

    // Creates the window of that kind for the peer, hidden; null when there is none. The caller
    // owns it and closes and deletes it.
    virtual QObject* createWindow(NetworkPeer* peer, Kind kind) = 0;
    // Shows, raises and activates a window this factory made.
    virtual void showWindow(QObject* window) = 0;

    // The implementation installed at start-up, or null. Not owned.
    static PeerWindowFactory* installed();
    static void install(PeerWindowFactory* factory);
};
