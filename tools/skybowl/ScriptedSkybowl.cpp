// With MRV_SCRIPTED in its environment the program is driven by a display
// test (platform/program/ScriptedApp.h) through its standard input. Once its
// main window is on the screen it answers "READY", "VIEW l t r b" (the
// view's client on the screen) and "SHOWN"; every dialog or message box
// that comes up is announced as "DIALOG l t r b", "TEXT <id> <text>" for
// each of its controls, then "READY", "VIEW", "SHOWN" of the box. Then:
//   "state"          answers "STATE frames <n> current <i> animate <0|1>
//                    fov <degrees> effective <degrees> focal <pixels>
//                    yaw <radians> size <w> <h>" and "READY", "VIEW",
//                    "SHOWN" of the view;
//   "command <id>"   sends the command to the main window;
//   "close"          ends the program.
// Without the variable nothing of this exists.
#include "platform/program/ScriptedAppSide.h"
#include "tools/skybowl/MainFrame.h"
#include "tools/skybowl/SkybowlDoc.h"
#include "tools/skybowl/SkybowlView.h"
#include "tools/skybowl/raster/CubeRasteriser.h"

#include "platform/messages.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr char kDialogClass[] = "#32770";

std::atomic<HWND> gMain{nullptr};
std::atomic<bool> gAwaitedState{false};
bool gAnnouncing = false;
/// The dialogs already announced that are still up.
std::vector<HWND> gAnnounced;

double Degrees(double radians)
{
    return radians * 180 / std::numbers::pi;
}

/// The shown dialogs of this thread.
std::vector<HWND> ShownDialogs()
{
    std::vector<HWND> found;
    const DWORD self = GetCurrentThreadId();
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    {
        char name[64] = {};
        GetClassNameA(w, name, int(sizeof name));
        if (IsWindowVisible(w) && GetWindowThreadProcessId(w, nullptr) == self &&
            std::strcmp(name, kDialogClass) == 0)
            found.push_back(w);
    }
    return found;
}

void AnnounceDialog(HWND dialog)
{
    mrvtest::SayWindowRect("DIALOG", dialog);
    for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    {
        char text[1024] = {};
        GetWindowTextA(w, text, int(sizeof text));
        std::string flat(text);
        std::replace(flat.begin(), flat.end(), '\n', ' ');
        std::replace(flat.begin(), flat.end(), '\r', ' ');
        std::printf("TEXT %d %s\n", GetDlgCtrlID(w), flat.c_str());
    }
    mrvtest::AnnounceView(dialog);
}

void SayState()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CSkybowlView* view = frame ? frame->view() : nullptr;
    CSkybowlDoc* doc = view ? view->GetDocument() : nullptr;
    if (!view || !doc)
    {
        std::printf("STATE none\n");
        return;
    }
    const float effective = view->effective_field_of_view();
    std::printf("STATE frames %d current %d animate %d fov %.4f effective %.4f focal %d yaw %.6f "
                "size %d %d\n",
                doc->frame_count(), doc->current_index(), doc->m_animate ? 1 : 0,
                Degrees(view->field_of_view()), Degrees(effective),
                CubeRasteriser::focal_distance(view->render_height() / 2, effective), view->yaw(),
                view->render_width(), view->render_height());
}

/// Runs whenever the main thread is about to wait, also inside the loops
/// of dialogs and message boxes.
void AnswerWhenShown()
{
    if (gAnnouncing)
        return;
    gAnnouncing = true;
    const std::vector<HWND> dialogs = ShownDialogs();
    std::erase_if(gAnnounced, [&](HWND w)
                  { return std::find(dialogs.begin(), dialogs.end(), w) == dialogs.end(); });
    CWnd* main = AfxGetMainWnd();
    if (!gMain.load() && main && main->m_hWnd && IsWindowVisible(main->m_hWnd))
    {
        auto* frame = dynamic_cast<CMainFrame*>(main);
        CSkybowlView* view = frame ? frame->view() : nullptr;
        gMain = main->m_hWnd;
        mrvtest::AnnounceView(view ? view->m_hWnd : main->m_hWnd);
    }
    else if (auto it = std::find_if(dialogs.begin(), dialogs.end(),
                                    [](HWND w) {
                                        return std::find(gAnnounced.begin(), gAnnounced.end(), w) ==
                                               gAnnounced.end();
                                    });
             it != dialogs.end())
    {
        gAnnounced.push_back(*it);
        AnnounceDialog(*it);
    }
    else if (gMain.load() && gAwaitedState.exchange(false))
    {
        SayState();
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        CSkybowlView* view = frame ? frame->view() : nullptr;
        mrvtest::AnnounceView(view ? view->m_hWnd : gMain.load());
    }
    gAnnouncing = false;
}

void ReadCommands()
{
    char line[512];
    while (std::fgets(line, sizeof line, stdin))
    {
        std::string command(line);
        while (!command.empty() && (command.back() == '\n' || command.back() == '\r'))
            command.pop_back();
        HWND main = gMain.load();
        if (!main)
            continue;
        if (command == "close")
        {
            PostMessageA(main, WM_CLOSE, 0, 0);
            return;
        }
        if (command == "state")
            gAwaitedState = true;
        else if (unsigned id = 0; std::sscanf(command.c_str(), "command %u", &id) == 1)
            PostMessageA(main, WM_COMMAND, id, 0);
        // A posted message wakes the main thread, whose idle answers.
        PostMessageA(main, WM_NULL, 0, 0);
    }
}

struct Scripted
{
    Scripted()
    {
        const char* on = std::getenv("MRV_SCRIPTED");
        if (!on || !*on)
            return;
        MrvSetIdleHook(&AnswerWhenShown);
        std::thread(&ReadCommands).detach();
    }
} gScripted;
} // namespace
