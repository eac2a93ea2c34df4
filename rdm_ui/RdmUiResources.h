#pragma once

// Registers the pictures of the RDM windows, compiled into the static resources library.
void registerRdmUiResources();
