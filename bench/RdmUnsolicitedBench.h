#pragma once

// rdm-bench --unsolicited [--answers N]: eight responders on one port of one node, each polled
// again as soon as it has answered; then N answers (60,000 by default) that match no request,
// sent in the node's name for the first responder, 100 between two pool ticks (a third asking
// for the queued message, a third overflowing, a third device information). Prints the requests
// a tick each other responder got without and with them, the most requests that waited and the
// memory before and after. No network, no window. Returns the process exit code.
int runRdmUnsolicitedBench(int answers);
