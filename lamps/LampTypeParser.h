#pragma once

class LampType;
class LampXmlReader;

// Fills a fixture type from a loaded fixture file (a "main.xml" or a device description),
// checking every channel against the library's enumerations. Returns true on failure, with the
// cause in the debug log; a failed type is partly filled and the caller deletes it.
bool parseLampType(LampType& type, LampXmlReader& reader);
