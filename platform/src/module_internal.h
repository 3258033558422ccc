// Between the module loader and the resource tables.
#pragma once

#include "platform/windef.h"

namespace mrv
{
/// Drops the resources a module registered; called once it is unmapped.
void ForgetResources(HMODULE module);
} // namespace mrv
