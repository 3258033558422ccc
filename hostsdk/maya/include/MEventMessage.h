// MEventMessage: call-backs on Maya's named events ("quitApplication").
#pragma once

#include "hostsdk/maya/include/MMessage.h"

class MEventMessage : public MMessage
{
public:
    using Function = void (*)(void* clientData);
    /// Fails, answering 0, for an event Maya does not know.
    static MCallbackId addEventCallback(const MString& event, Function function,
                                        void* clientData = nullptr, MStatus* status = nullptr);
};
