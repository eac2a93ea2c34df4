#include "PeerWindows.h"

#include "NetworkDevice.h"
#include "NetworkPeer.h"
#include "NodeProfileList.h"
#include "OrviNodeReset.h"
#include "OrvinodeProfileList.h"
#include "ProfileListWindow.h"
#include "QuellonLoadMonitor.h"
#include "QuellonProfileList.h"
#include "ZarbNode.h"

#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget>& ownerWindow()
{
    static QPointer<QWidget> owner;
    return owner;
}

QWidget* makeWindow(NetworkPeer* peer, PeerWindowFactory::Kind kind)
{
    using Kind = PeerWindowFactory::Kind;
    const QString address = peer->address().toString();
    switch (kind) {
    case Kind::OrviNodeReset:
        return new OrviNodeReset(peer->device() ? peer->device()->mac() : QString());
    case Kind::QuellonLoadMonitor:
        // The switch node at this address knows the model; the device row may name another.
        return new QuellonLoadMonitor(address, peer->node() ? peer->node()->productId() : 0);
    case Kind::QuellonProfileList:
        return new QuellonProfileList(address);
    case Kind::NodeProfileList:
        return new NodeProfileList(address);
    case Kind::OrviNodeProfileList:
        return new OrvinodeProfileList(address);
    }
    return nullptr;
}
} // namespace

QObject* PeerWindows::createWindow(NetworkPeer* peer, Kind kind)
{
    QWidget* window = makeWindow(peer, kind);
    // A window of the owner stays above it instead of falling behind at every click there; the
    // address still closes and deletes it. A tool window (not a plain one) is what the window
    // manager is told belongs to the owner (X11's WM_TRANSIENT_FOR).
    if (window && ownerWindow())
        window->setParent(ownerWindow(), (window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
    return window;
}

void PeerWindows::setOwner(QWidget* owner)
{
    ownerWindow() = owner;
}

QWidget* PeerWindows::owner()
{
    return ownerWindow();
}

void PeerWindows::showWindow(QObject* window)
{
    auto* widget = qobject_cast<QWidget*>(window);
    if (!widget)
        return;
    // Asked for again while it is open (after a failed or cancelled load, say): a list reads the
    // device again, as its first show did.
    if (widget->isVisible()) {
        if (auto* list = qobject_cast<ProfileListWindow*>(widget))
            list->reload();
    }
    widget->show();
    widget->raise();
    widget->activateWindow();
}

void PeerWindows::install()
{
    static PeerWindows windows;
    PeerWindowFactory::install(&windows);
}
