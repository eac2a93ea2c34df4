#pragma once

#include <QtGlobal>

class QThread;

// The one worker thread that serves the TCP connections of all nodes, started at first use and
// stopped when the application goes. One thread for every node keeps a flood of discovery records
// from costing a thread each.
class NodeConnectionThread
{
public:
    // Most nodes with a TCP channel that discovery records may create at once.
    static constexpr int MaxTcpNodes = 4096;

    // The running worker thread.
    static QThread* instance();
    // Whether it exists and runs (it does not after the application has gone).
    static bool isRunning();
};
