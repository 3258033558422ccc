// Reads the object file named by its argument on a screen of its own, so
// that a question of the reader stays up for a person. Once the question is
// shown it says "READY", "TEXT" and the question's text, "YES" and "NO"
// with the buttons' rectangles on the screen, and "SHOWN"; when the reading
// ends, "READ 1" or "READ 0".
#include "plugins/Lwexchange/lightwave/LWOFile.h"

#include "platform/messages.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"

#include <cstdio>
#include <string>

namespace
{
UINT_PTR gTimer = 0;

BOOL CALLBACK LongestText(HWND child, LPARAM found)
{
    char text[1024] = {};
    GetWindowTextA(child, text, sizeof text);
    std::string& longest = *reinterpret_cast<std::string*>(found);
    if (std::string(text).size() > longest.size())
        longest = text;
    return TRUE;
}

/// Runs in the question's own message loop until the question is shown.
void CALLBACK Announce(HWND, UINT, UINT_PTR, DWORD)
{
    HWND box = FindWindowA(nullptr, "Error");
    if (!box || !IsWindowVisible(box))
        return;
    KillTimer(nullptr, gTimer);
    std::string text;
    EnumChildWindows(box, LongestText, LPARAM(&text));
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    mrvtest::PresentBeforeAnswering();
    std::printf("READY\nTEXT %s\n", text.c_str());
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
