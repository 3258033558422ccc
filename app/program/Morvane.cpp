// The host program: the one application object, then the framework's
// start-up, message loop and exit.
#include "app/shell/CMrv20App.h"
#include "platform/module.h"

namespace
{
CMrv20App theApp;
} // namespace

MRV_APPLICATION_MAIN()
