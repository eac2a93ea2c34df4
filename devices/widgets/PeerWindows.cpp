#include "PeerWindows.h"

#include "NetworkDevice.h"
#include "NetworkPeer.h"
#include "OrviNodeReset.h"

#include <QWidget>

QObject* PeerWindows::createWindow(NetworkPeer* peer, Kind kind)
{
    switch (kind) {
    case Kind::OrviNodeReset:
        return new OrviNodeReset(peer->device() ? peer->device()->mac() : QString());
    case Kind::QuellonLoadMonitor:
    case Kind::QuellonProfileList:
    case Kind::NodeProfileList:
    case Kind::OrviNodeProfileList:
        break;
    }
    // The web-interface windows come with their own tools.
    return nullptr;
}

void PeerWindows::showWindow(QObject* window)
{
    auto* widget = qobject_cast<QWidget*>(window);
    if (!widget)
        return;
    widget->show();
    widget->raise();
    widget->activateWindow();
}

void PeerWindows::install()
{
    static PeerWindows windows;
    PeerWindowFactory::install(&windows);
}
