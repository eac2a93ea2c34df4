#pragma once

class QWidget;

// Asks the operator for a custom PID file and loads it into the RDM parameter
// catalogue; a file that cannot be used is reported in a message box.
void loadRdmManCustomPid(QWidget* parent);
