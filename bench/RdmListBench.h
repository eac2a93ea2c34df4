#pragma once

// rdm-bench --list: the path an RDM answer takes to the device list. The controller, the device
// registry and the RDM device list (model, sorting proxy and view, shown offscreen unless a display
// is chosen) read the responders of the scripted fake node on the preference defaults, while a 10 ms
// heartbeat on the window's thread measures its longest pause; then a second process floods the
// program with answers for one known UID, first from a host that is no node, then from the node that
// carries the device; last the node sends its table of devices over and over.
struct RdmListBenchOptions
{
    int responders = 256;
    int ports = 4;
    int readSeconds = 60;
    int floodAnswers = 60000;
    int floodTables = 10000;
    int floodMs = 4000;
};

// Prints the figures; returns the process exit code. Runs in the private network namespace the
// caller entered.
int runRdmListBench(int argc, char** argv, const RdmListBenchOptions& options);

// rdm-bench --flood-sender: the second process of --list. From the given loopback address to
// 127.0.0.1, evenly over the given time: ACKs to GET DEVICE_LABEL from the UID (its text, as
// "7f:f7:00:00:01:00"), or, with tables set, tables of devices (ArtTodData) of port 1 listing that
// many UIDs from the UID on, every ports-th one (the fake node's spread).
struct RdmFloodOptions
{
    const char* from = "";
    const char* uid = "";
    int count = 0;
    int milliseconds = 0;
    bool tables = false;
    int tableUids = 0;
    int ports = 1;
};

// Returns the process exit code.
int runRdmFloodSender(const RdmFloodOptions& options);
