#pragma once

#include "PeerWindowFactory.h"

// The tool windows of an address as real top-level widgets.
class PeerWindows : public PeerWindowFactory
{
public:
    QObject* createWindow(NetworkPeer* peer, Kind kind) override;
    void showWindow(QObject* window) override;

    // Makes the addresses use these windows. Called by main once the application object exists.
    static void install();
};
