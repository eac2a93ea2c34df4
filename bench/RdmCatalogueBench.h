#pragma once

// rdm-bench --catalogue: one responder's DEVICE_INFO answers, each of another software version (so
// each a new model), each followed by a SUPPORTED_PARAMETERS answer of 115 manufacturer parameters,
// through the controller's answer path with the request pool standing still. Prints the figures;
// returns the process exit code.
int runRdmCatalogueBench(int versions);
