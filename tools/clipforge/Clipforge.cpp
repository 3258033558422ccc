// The program: the one application object, then the framework's start-up
// (which runs the dialog) and exit.
#include "platform/module.h"
#include "tools/clipforge/ClipforgeApp.h"

namespace
{
CClipforgeApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
