// The MEL command commObj: opens the liaison window, connects Maya to a
// session of the application's link server (making the session when it is
// missing), starts LinkUI, logs out, and answers queries of its settings.
#pragma once

#include "hostsdk/maya/include/MPxCommand.h"
#include "hostsdk/maya/include/MSyntax.h"

#include <cstdint>

class CommObjCommand : public MPxCommand
{
public:
    static constexpr const char* kName = "commObj";
    /// The password a session gets unless one is set: set one of your own.
    static constexpr const char* kDefaultPassword = "tamarisk";
    static constexpr std::uint32_t kLinkUIWait = 35000;

    MStatus doIt(const MArgList& args) override;

    static void* creator();
    static MSyntax newSyntax();
};
