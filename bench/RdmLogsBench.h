#pragma once

// rdm-bench --logs: the device-log step of an RDM snapshot for the given number of devices, once
// with new log files and once with files that already hold the given number of "LogDev" entries.
// Prints the figures; returns the process exit code.
int runRdmLogsBench(int devices, int entries);
