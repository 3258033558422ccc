// The program: the one application object, then the framework's start-up
// (which runs the dialog) and exit.
#include "platform/module.h"
#include "tools/clipforge/ClipforgeApp.h"

namespace
{
CClipforgeApp theApp;
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
