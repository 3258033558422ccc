// The module of the link object's code: the plug-in, or the program that
// builds the code in.
#include "hostlink/linkobject/LinkPage.h"

#include "base/ModuleRegistry.h"

namespace
{
const char LinkCodeAnchor = 0;
} // namespace

HINSTANCE g_hHostLinkObject = MrvModuleOfAddress(&LinkCodeAnchor);
