// Linked into every program: attaches the libraries linked to it. A
// program's own static initialisers run after those of all its libraries,
// so this is the first moment at which every library is ready.
#include "platform/module.h"

namespace
{
const bool kModulesAttached = MrvInitModules() != FALSE;
} // namespace
