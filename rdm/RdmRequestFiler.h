#pragma once

#include "ArtRdm.h"
#include "RdmRequest.h"

class RdmDevice;

// Where built RDM requests go: the request queues of the controller, which wakes its pool for
// each request filed. The request builder, the response decoder and the text commands file
// through it; a test hands in one that only records.
class RdmRequestFiler
{
public:
    virtual ~RdmRequestFiler() = default;

    // Files the request in the port queue of device (at its front with toFront); with pidFilter
    // a parameter the device's model does not support is not filed. A request that follows from
    // an answer nobody asked for is held to the queues' rule for such requests. False when
    // nothing was filed.
    virtual bool fileRequest(RdmDevice* device, const ArtRdm& packet, bool toFront, bool pidFilter,
                             RdmRequestOrigin origin) = 0;
    // Files the request at the front of every port queue, for every device behind it; false when
    // nothing was filed.
    virtual bool fileBroadcast(const ArtRdm& packet) = 0;
};
