#include "PeerWindows.h"

#include "NetworkDevice.h"
#include "NetworkPeer.h"
#include "NodeProfileList.h"
#include "OrviNodeReset.h"
#include "OrvinodeProfileList.h"
#include "QuellonLoadMonitor.h"
#include "QuellonProfileList.h"

#include <QWidget>

QObject* PeerWindows::createWindow(NetworkPeer* peer, Kind kind)
{
    const QString address = peer->address().toString();
    switch (kind) {
    case Kind::OrviNodeReset:
        return new OrviNodeReset(peer->device() ? peer->device()->mac() : QString());
    case Kind::QuellonLoadMonitor:
        return new QuellonLoadMonitor(address, peer->device() ? peer->device()->productId() : 0);
    case Kind::QuellonProfileList:
        return new QuellonProfileList(address);
    case Kind::NodeProfileList:
        return new NodeProfileList(address);
    case Kind::OrviNodeProfileList:
        return new OrvinodeProfileList(address);
    }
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
