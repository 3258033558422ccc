// Runs with no user: the answers the modal loops give in the user's place.
//
// Headless is about the screen, unattended about the user. With `MrvSetUnattended(TRUE)` nothing
// waits: message boxes answer their default button, modal dialogs (`DialogBox*`,
// `CWnd::RunModalLoop`, so `CDialog::DoModal`, property sheets and the common dialogs) get
// `WM_INITDIALOG` and then `IDCANCEL` as Esc would, and end even when the dialog ignores it;
// tracked menus return 0 and drags end with no effect. Each answer is one line, `unattended:
// "<caption>" "<text>" -> <answer>`, on standard error and to the call-back of
// `MrvSetUnattendedLog`. Tests that script dialogs leave it off.
#include "platform/display.h"
#include "platform/windows_ui.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
std::atomic<bool> gUnattended{false};
std::atomic<MrvUnattendedLog> gLog{nullptr};
} // namespace

void MrvSetUnattended(BOOL unattended)
{
    gUnattended = unattended != 0;
}

BOOL MrvIsUnattended()
{
    return gUnattended ? TRUE : FALSE;
}

BOOL MrvHasDisplay()
{
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ? TRUE : FALSE;
}

void MrvSetUnattendedLog(MrvUnattendedLog log)
{
    gLog = log;
}

void MrvUnattendedAnswer(LPCSTR caption, LPCSTR text, LPCSTR answer)
{
    std::string line = "unattended: \"";
    line += caption ? caption : "";
    line += "\" \"";
    line += text ? text : "";
    line += "\" -> ";
    line += answer ? answer : "";
    if (MrvUnattendedLog log = gLog)
        log(line.c_str());
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}
