#pragma once

#include "PeerWindowFactory.h"

class QWidget;

// The tool windows of an address as real top-level widgets.
class PeerWindows : public PeerWindowFactory
{
public:
    QObject* createWindow(NetworkPeer* peer, Kind kind) override;
    void showWindow(QObject* window) override;

    // Makes the addresses use these windows. Called by main once the application object exists.
    static void install();
    // The window that owns the tool windows made from now on, so that they stay above it (the
    // main window); none: they are windows of their own.
    static void setOwner(QWidget* owner);
    static QWidget* owner();
};
