/*
 * Finds the binary that holds this code through an address inside it.
 */
#include "plugins/Lwexchange/lightwave/LWMessages.h"

#include "platform/module.h"

namespace
{
const char kMessageAnchor = 0;
} // namespace

HINSTANCE LightWave::MessageModule()
{
    static const HINSTANCE module = MrvModuleOfAddress(&kMessageAnchor);
    return module;
}
