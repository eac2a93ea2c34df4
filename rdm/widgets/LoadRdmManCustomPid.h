#pragma once

class RdmContainer;

// Asks the operator for a custom PID file and loads its parameters into the
// catalogue; a file that cannot be used is reported with its cause.
void loadRdmManCustomPid(RdmContainer& catalogue);
