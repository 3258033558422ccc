// The program: the one application object, then the framework's start-up,
// message loop and exit.
#include "platform/module.h"
#include "tools/rasterlook/RasterlookApp.h"

namespace
{
CRasterlookApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
