/*
 * Keeps one process-wide factory pointer in a function-local static, null until install sets it,
 * without owning the factory.
 */
#include "PeerWindowFactory.h"

namespace {
PeerWindowFactory*& installedFactory()
{
    static PeerWindowFactory* factory = nullptr;
    return factory;
}
} // namespace

PeerWindowFactory* PeerWindowFactory::installed()
{
    return installedFactory();
}

void PeerWindowFactory::install(PeerWindowFactory* factory)
{
    installedFactory() = factory;
}
