// MMessage: the call-backs registered with the stand-in Maya.
#pragma once

#include "hostsdk/maya/include/MStatus.h"

using MCallbackId = unsigned int;

class MMessage
{
public:
    /// Fails for an id that is not registered.
    static MStatus removeCallback(MCallbackId id);
};
