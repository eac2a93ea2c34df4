#pragma once

#include <QString>

class RdmContainer;

// The custom parameter file: an operator's XML file of manufacturer-specific parameters per model.
namespace RdmManCustomPid {

// Checks a custom parameter file chosen by the operator: an XML document
// whose root element is "RdmManCustomPid". Returns an empty text when the file
// can be used, otherwise a sentence naming the cause.
QString checkFile(const QString& path);

// Loads the parameter sections ("SupParams", "SupParamDescrs") of a custom
// parameter file into the catalogue; every other section is ignored. A file
// that cannot be used is shown to the operator (OperatorWarning) with its
// cause, and nothing is loaded. A loaded file is noted as the operator's content of the catalogue.
// Returns whether the file was loaded.
bool loadFile(const QString& path, RdmContainer& catalogue);

} // namespace RdmManCustomPid
