// Shows the text of a processor fault in a message box. The fault handler
// runs it in a process of its own: the faulting process may hold any lock.
#include "platform/windows.h"

int main(int argc, char** argv)
{
    MrvInitModules();
    if (argc < 2)
        return 2;
    MessageBoxA(nullptr, argv[1], "Morvane", MB_OK | MB_ICONHAND | MB_SYSTEMMODAL);
    return 0;
}
