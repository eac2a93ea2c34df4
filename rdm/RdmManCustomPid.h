#pragma once

#include <QString>

class RdmContainer;

// Checks a custom parameter file chosen by the operator: an XML document
// whose root element is "RdmManCustomPid". Returns an empty text when the file
// can be used, otherwise a sentence naming the cause.
QString checkRdmManCustomPidFile(const QString& path);

// Loads the parameter sections ("SupParams", "SupParamDescrs") of a custom
// parameter file into the catalogue; every other section is ignored. A file
// that cannot be used is shown to the operator (OperatorWarning) with its
// cause, and nothing is loaded. Returns whether the file was loaded.
bool loadRdmManCustomPidFile(const QString& path, RdmContainer& catalogue);
