#pragma once

#include <QString>

class LampType;
class LampXmlReader;

// Fills a fixture type from a loaded fixture file (a "main.xml" or a device description),
// checking every channel against the library's enumerations. Returns true on failure, with the
// cause in the debug log and, when cause is given, in the operator's words (the attribute, its
// line and what it may be); a failed type is partly filled and the caller deletes it.
bool parseLampType(LampType& type, LampXmlReader& reader, QString* cause = nullptr);
