// The program: the one application object, then the framework's start-up,
// message loop and exit.
#include "platform/module.h"
#include "tools/skybowl/SkybowlApp.h"

namespace
{
CSkybowlApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
