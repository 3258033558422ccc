// The side of a scripted application that the display tests drive
// (platform/program/ScriptedApp.h): it answers a command only after its
// presenter has shown what it drew, and writes its composed screen for the
// screen comparison.
#pragma once

#include "platform/gdi.h"
#include "platform/menus.h"
#include "platform/windows_ui.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace mrvtest
{
/// How long a program's presenter may take to reach the X screen.
constexpr unsigned long kPresentBoundMs = 60000;

/// Paints what waits and waits until the presenter has shown it; false
/// when it did not within the bound.
inline bool PresentBeforeAnswering()
{
    MrvPaintPendingWindows();
    return MrvFlushPresenter(kPresentBoundMs) != FALSE;
}

/// Writes the composed virtual screen as its width
/// and height (32-bit each) and its 32-bit BGRA rows from the top.
inline bool WriteComposedScreen(const std::string& path)
{
    HBITMAP shot = MrvCaptureScreen();
    DIBSECTION ds{};
    GetObjectA(shot, sizeof ds, &ds);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr;
    if (f)
    {
        const uint32_t size[2] = {uint32_t(ds.dsBm.bmWidth), uint32_t(ds.dsBm.bmHeight)};
        ok = std::fwrite(size, sizeof size, 1, f) == 1 &&
             std::fwrite(ds.dsBm.bmBits, size_t(ds.dsBm.bmWidthBytes), size_t(ds.dsBm.bmHeight),
                         f) == size_t(ds.dsBm.bmHeight);
        ok = std::fclose(f) == 0 && ok;
    }
    DeleteObject(shot);
    return ok;
}

/// Says "NAME left top right bottom" on a line of its own, as a display
/// test's report reads it back (ReportLines::rect, ParseSaidRect).
inline void SayRect(const char* name, const RECT& r)
{
    std::printf("%s %ld %ld %ld %ld\n", name, long(r.left), long(r.top), long(r.right),
                long(r.bottom));
}

/// SayRect of where a window lies on the screen.
inline void SayWindowRect(const char* name, HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    SayRect(name, r);
}

/// "READY" on a line of its own, the first line of a program's answer,
/// once the presenter has shown what waits: the X screen shows what the
/// program drew before the test hears of it. The lines of the answer
/// follow; the last is flushed.
inline void SayReady()
{
    PresentBeforeAnswering();
    std::printf("READY\n");
}

/// Says where a window's client area lies on the screen, once the
/// presenter has shown it: "READY", "VIEW left top right bottom", "SHOWN"
/// (ParseAnnouncedView reads it back).
inline void AnnounceView(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    POINT from{client.left, client.top}, to{client.right, client.bottom};
    ClientToScreen(window, &from);
    ClientToScreen(window, &to);
    SayReady();
    SayRect("VIEW", RECT{from.x, from.y, to.x, to.y});
    std::printf("SHOWN\n");
    std::fflush(stdout);
}

/// Reads the test's commands from standard input, each line without its
/// line break, and hands each to `command`. At "close" (after `command`
/// saw it too) `window` gets the message `close` and the reading ends with
/// 0; it ends with 1 when the input ends first.
template <class Command>
unsigned ReadCommands(HWND window, Command command, UINT close = WM_CLOSE, WPARAM closeWord = 0)
{
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, stdin))
    {
        const std::string line(buffer, std::strcspn(buffer, "\r\n"));
        command(line);
        if (line == "close")
        {
            ::PostMessageA(window, close, closeWord, 0);
            return 0;
        }
    }
    return 1;
}

/// Whether the command is `word` followed by a blank and an argument, which
/// goes to `argument` up to the next blank ("shot FILE").
inline bool CommandArgument(const std::string& line, const char* word, std::string& argument)
{
    const size_t length = std::strlen(word);
    if (line.compare(0, length, word) != 0 || line.size() <= length || line[length] != ' ')
        return false;
    argument = line.substr(length + 1, line.find(' ', length + 1) - length - 1);
    return true;
}

/// A thread's body that reads the test's commands from standard input and
/// closes the main window (the parameter) at "close": 0 then, 1 when the
/// input ends first.
inline unsigned CloseOnCommand(void* main_window)
{
    return ReadCommands(static_cast<HWND>(main_window), [](const std::string&) {});
}

/// Answers a display test's questions about pop-up menus from a window of
/// the GUI thread, whose timer goes on inside a menu's loop: await says
/// "MENU l t r b" (the pop-up's window on the screen) and "ITEMS a|b|..."
/// (its items, "-" for a separator) once one is open, or "MENU none"
/// after the bound; end closes it and says "ENDED" once it is gone.
class PopupMenuWatch
{
public:
    static constexpr UINT_PTR kTimer = 0x4D57;
    void await(HWND window) { start(window, false); }
    void end(HWND window)
    {
        EndMenu();
        start(window, true);
    }
    /// True when the message was the watch's timer.
    bool on_timer(HWND window, UINT message, WPARAM wParam)
    {
        if (message != WM_TIMER || wParam != kTimer)
            return false;
        const bool last = std::chrono::steady_clock::now() >= m_until;
        if (m_ending ? (!MrvActiveMenu() || last) : (SayMenu() || last))
        {
            KillTimer(window, kTimer);
            if (m_ending)
            {
                PresentBeforeAnswering();
                Say(MrvActiveMenu() ? "ENDED not" : "ENDED");
            }
            else if (!MrvActiveMenu())
                Say("MENU none");
        }
        return true;
    }

private:
    /// A menu is looked for every tick, until the bound: a loaded machine
    /// may take long to bring the click that opens it.
    static constexpr UINT kTickMs = 20;
    static constexpr std::chrono::seconds kBound{60};
    void start(HWND window, bool ending)
    {
        m_ending = ending;
        m_until = std::chrono::steady_clock::now() + kBound;
        SetTimer(window, kTimer, kTickMs, nullptr);
    }
    static void Say(const std::string& line)
    {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    static bool SayMenu()
    {
        HMENU menu = MrvActiveMenu();
        HWND window = MrvMenuWindow(0);
        if (!menu || !window)
            return false;
        PresentBeforeAnswering();
        std::string items;
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
        {
            char text[128] = {};
            const int length = GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
            items += std::string(i ? "|" : "") + (length > 0 ? text : "-");
        }
        SayWindowRect("MENU", window);
        Say("ITEMS " + items);
        return true;
    }
    bool m_ending = false;
    std::chrono::steady_clock::time_point m_until;
};

} // namespace mrvtest
