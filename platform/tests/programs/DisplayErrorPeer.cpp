// A program for the display tests: once its presenter runs it makes a
// request of the display on a window that does not exist, which the
// display answers with a protocol error, and then prints
// "PASSED OVER <n>" (the errors the platform passed over). It does so once
// more as it exits, after the presenter has closed its own display, and
// ends with 0. Ends with 2 when it has no presenter, 3 when it cannot reach
// the display.
#include "platform/windows.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace
{
using Open = void* (*)(const char*);
using OnWindow = int (*)(void*, unsigned long);
using Sync = int (*)(void*, int);
using Close = int (*)(void*);

/// Asks the display to map a window no client was given, which it answers
/// with BadWindow, and waits for the answer; false without a display.
bool RequestOnNoWindow()
{
    auto open = reinterpret_cast<Open>(dlsym(RTLD_DEFAULT, "XOpenDisplay"));
    auto map = reinterpret_cast<OnWindow>(dlsym(RTLD_DEFAULT, "XMapWindow"));
    auto sync = reinterpret_cast<Sync>(dlsym(RTLD_DEFAULT, "XSync"));
    auto close = reinterpret_cast<Close>(dlsym(RTLD_DEFAULT, "XCloseDisplay"));
    void* display = open && map && sync && close ? open(nullptr) : nullptr;
    if (!display)
        return false;
    constexpr unsigned long kNoWindow = 0x1FFFFFFF;
    map(display, kNoWindow);
    sync(display, 0);
    close(display);
    return true;
}

void Said()
{
    std::printf("PASSED OVER %lu\n", static_cast<unsigned long>(MrvPassedOverDisplayErrors()));
    std::fflush(stdout);
}

/// Runs after the presenter's own end, which was registered later.
void AtExit()
{
    if (RequestOnNoWindow())
        Said();
    else
        std::printf("NO DISPLAY AT EXIT\n");
}
} // namespace

int main()
{
    std::atexit(AtExit);
    if (!MrvStartPresenter())
        return 2;
    if (!RequestOnNoWindow())
        return 3;
    Said();
    return 0;
}
