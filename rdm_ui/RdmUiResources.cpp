#include "RdmUiResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names functions in the global namespace: it is called from here, outside any.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(rdm_ui_icons);
}

void registerRdmUiResources()
{
    static const bool registered = (initResources(), true);
    Q_UNUSED(registered)
}
