// The program: the command line, then a script or the framework's start-up
// (which runs the window) and exit.
#include "platform/module.h"
#include "tools/linkui/LinkUIApp.h"

#include <cstdio>

namespace
{
LinkUIApp theApp;
constexpr int kUsage = 2;
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    LinkUIStart& start = LinkUIApp::Start();
    start = ReadStart(argc, argv);
    if (!start.error.empty())
    {
        std::fprintf(stderr,
                     "LinkUI: %s\nusage: LinkUI [SESSION [HOST[:PORT]]]\n"
                     "       LinkUI --script FILE|- SESSION [HOST[:PORT]]\n"
                     "The password comes on standard input.\n",
                     start.error.c_str());
        return kUsage;
    }
    if (start.scripted)
        return RunScripted(start);
    return AfxWinMain(argc, argv);
}
