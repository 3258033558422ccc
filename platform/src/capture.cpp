// MRV_CAPTURE=<file>: the first time the process's main thread waits for
// messages with one of its windows shown, the virtual screen is written to
// the file as a 24-bit BMP (written beside it, then renamed into place),
// once the presenter (if any) has shown it; then "MRV_CAPTURE: wrote
// <file>" goes to standard error.
//
// The moment is the kernel's idle hook: `GetMessage` without a filter, `MsgWaitForMultipleObjects`
// or `WaitMessage` with nothing queued; painting is done by then, since pending paints count as
// queued. `MrvWaitForThreadIdle` (`platform/thread_idle.h`) lets another thread wait, within a
// bound, for that moment of a thread.
#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/windows_ui.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace
{
std::atomic<bool> gCaptured{false};

bool MainThread()
{
    return long(syscall(SYS_gettid)) == long(getpid());
}

bool ThreadShowsAWindow()
{
    DWORD self = GetCurrentThreadId();
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (IsWindowVisible(w) && GetWindowThreadProcessId(w, nullptr) == self)
            return true;
    return false;
}

void Put16(std::vector<unsigned char>& out, uint32_t v)
{
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void Put32(std::vector<unsigned char>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

bool WriteBmp(const std::string& path)
{
    HBITMAP shot = MrvCaptureScreen();
    if (!shot)
        return false;
    DIBSECTION ds{};
    GetObjectA(shot, sizeof ds, &ds);
    const int w = ds.dsBm.bmWidth, h = ds.dsBm.bmHeight;
    const auto* bits = static_cast<const unsigned char*>(ds.dsBm.bmBits);
    const uint32_t stride = (uint32_t(w) * 3 + 3) & ~3u;
    const uint32_t imageSize = stride * uint32_t(h);
    std::vector<unsigned char> out;
    out.reserve(54 + imageSize);
    // BITMAPFILEHEADER, then BITMAPINFOHEADER of a bottom-up 24-bit image.
    Put16(out, 0x4D42);
    Put32(out, 54 + imageSize);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, uint32_t(w));
    Put32(out, uint32_t(h));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0); // BI_RGB
    Put32(out, imageSize);
    Put32(out, 2835); // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = h - 1; y >= 0; --y)
    {
        const unsigned char* row = bits + size_t(y) * size_t(ds.dsBm.bmWidthBytes);
        for (int x = 0; x < w; ++x)
            out.insert(out.end(), row + x * 4, row + x * 4 + 3); // B, G, R
        out.resize(out.size() + (stride - uint32_t(w) * 3), 0);
    }
    DeleteObject(shot);
    std::string part = path + ".part";
    FILE* f = std::fopen(part.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(part.c_str(), path.c_str()) != 0)
    {
        std::remove(part.c_str());
        return false;
    }
    return true;
}

void CaptureWhenIdle()
{
    if (gCaptured.load() || !MainThread() || !ThreadShowsAWindow())
        return;
    gCaptured = true;
    const char* path = std::getenv("MRV_CAPTURE");
    if (!path || !*path)
        return;
    // The display shows what is written (a display test compares the two).
    constexpr DWORD kPresentBoundMs = 60000;
    MrvFlushPresenter(kPresentBoundMs);
    if (WriteBmp(path))
        std::fprintf(stderr, "MRV_CAPTURE: wrote %s\n", path);
    else
        std::fprintf(stderr, "MRV_CAPTURE: cannot write %s\n", path);
}

struct Init
{
    Init()
    {
        const char* path = std::getenv("MRV_CAPTURE");
        if (path && *path)
            MrvSetIdleHook(CaptureWhenIdle);
    }
} gInit;
} // namespace
