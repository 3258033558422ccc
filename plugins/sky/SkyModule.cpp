#include "plugins/sky/SkyModule.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/ModuleRegistry.h"
#include "base/pstream.h"

// The entry point reports the module to the base library on attach.
MRV_DEFINE_LIBRARY_MODULE(g_hSkyModule)

void RefuseTruncated(ipstream& is)
{
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
}
