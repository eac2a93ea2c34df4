#pragma once

#include <QString>

// Checks a custom parameter file chosen by the operator: an XML document
// whose root element is "RdmManCustomPid". Returns an empty text when the file
// can be used, otherwise a sentence naming the cause.
QString checkRdmManCustomPidFile(const QString& path);
