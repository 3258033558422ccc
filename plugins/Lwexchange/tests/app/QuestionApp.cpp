// Reads the object file named by its argument on a screen of its own, so
// that a question of the reader stays up for a person. Once the question is
// shown it says "READY", "TEXT" and the question's text, "FITS 1" when the
// text's control is tall enough for it as it wraps there (else "FITS 0"),
// "YES" and "NO" with the buttons' rectangles on the screen, and "SHOWN";
// when the reading ends, "READ 1" or "READ 0".
#include "plugins/Lwexchange/lightwave/LWOFile.h"

#include "platform/gdi_draw.h"
#include "platform/messages.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"

#include <cstdio>
#include <string>

namespace
{
UINT_PTR gTimer = 0;

struct Longest
{
    std::string text;
    HWND control = nullptr;
};

BOOL CALLBACK LongestText(HWND child, LPARAM found)
{
    char text[1024] = {};
    GetWindowTextA(child, text, sizeof text);
    Longest& longest = *reinterpret_cast<Longest*>(found);
    if (std::string(text).size() > longest.text.size())
        longest = {text, child};
    return TRUE;
}

/// Whether the control shows all of its text, wrapped at its width.
bool Fits(HWND control, const std::string& text)
{
    RECT client{};
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, HFONT(SendMessageA(control, WM_GETFONT, 0, 0)));
    RECT needed{0, 0, client.right, 0};
    DrawTextA(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return needed.bottom <= client.bottom;
}

/// Runs in the question's own message loop until the question is shown.
void CALLBACK Announce(HWND, UINT, UINT_PTR, DWORD)
{
    HWND box = FindWindowA(nullptr, "Error");
    if (!box || !IsWindowVisible(box))
        return;
    KillTimer(nullptr, gTimer);
    Longest longest;
    EnumChildWindows(box, LongestText, LPARAM(&longest));
    const bool fits = longest.control && Fits(longest.control, longest.text);
    std::string text = longest.text;
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    mrvtest::SayReady();
    std::printf("TEXT %s\nFITS %d\n", text.c_str(), fits ? 1 : 0);
    mrvtest::SayWindowRect("YES", GetDlgItem(box, IDYES));
    mrvtest::SayWindowRect("NO", GetDlgItem(box, IDNO));
    std::printf("SHOWN\n");
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    gTimer = SetTimer(nullptr, 0, 20, Announce);
    LightWave::LWOFile file;
    const bool read = file.read_file(argv[1]);
    std::printf("READ %d\n", read ? 1 : 0);
    std::fflush(stdout);
    return 0;
}
