// With MRV_SCRIPTED in its environment the program is driven by a display
// test (platform/program/ScriptedApp.h) through its standard input. Once its
// main window is on the screen it answers "READY", "VIEW l t r b" (the main
// window's client on the screen) and "SHOWN". Then:
//   "menu <letters>"  opens the menu bar at the first letter's mnemonic and
//                     each further letter's sub-menu in turn, and once every
//                     menu is on the screen answers "POPUP l t r b" for each
//                     (the newest first) and again "READY", "VIEW", "SHOWN";
//   "about"           opens the About box and answers "DIALOG l t r b" and
//                     "READY", "VIEW", "SHOWN" of the box;
//   "open <path>"     opens the file as File Open does and answers "OPENED"
//                     (or "NOT OPENED") and "READY", "VIEW", "SHOWN";
//   "open <path> dialog"  opens it likewise and, once a dialog the opening
//                     shows is up, answers as "about" does first;
//   "texts"           answers "TEXT <id> <text>" for each control of the
//                     dialog last answered, then "TEXTS";
//   "press <id>"      sends the button's command to that dialog;
//   "command <id> dialog"  sends the command to the main window and, once a
//                     dialog it opened is up, answers as "about" does;
//   "command <id>"    sends the command to the main window and, once it is
//                     handled, answers "DONE <n>" (n: the dialogs up) and
//                     "READY", "VIEW", "SHOWN";
//   "tool <n>"        shows the main frame's tool window n (CMainFrame's
//                     ToolWindow) and answers as "about" does with it;
//   "close"           ends the program.
// Without the variable nothing of this exists. With it, or with MRV_CAPTURE,
// the splash never shows.
#include "app/shell/CMrv20App.h"
#include "app/shell/MainFrame.h"
#include "platform/program/ScriptedAppSide.h"

#include "platform/menus.h"
#include "platform/messages.h"
#include "platform/mfc/afxids.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr char kMenuClass[] = "#32768";
constexpr char kDialogClass[] = "#32770";

std::atomic<HWND> gMain{nullptr};
/// What the test waits for: nothing, this many open menus, or a dialog.
std::atomic<int> gAwaitedMenus{0};
std::atomic<bool> gAwaitedDialog{false};
std::atomic<bool> gAwaitedTexts{false};
/// The dialog last answered.
std::atomic<HWND> gDialog{nullptr};
std::atomic<bool> gAwaitedCommand{false};
bool gAnnouncing = false;
/// A file the main thread is to open.
std::mutex gOpenLock;
std::string gPendingOpen;
/// A tool window the main thread is to show (-1: none).
std::atomic<int> gPendingTool{-1};

/// The shown top-level windows of the class on this thread, newest first.
std::vector<HWND> Shown(const char* windowClass)
{
    std::vector<HWND> found;
    const DWORD self = GetCurrentThreadId();
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    {
        char name[64] = {};
        GetClassNameA(w, name, int(sizeof name));
        if (IsWindowVisible(w) && GetWindowThreadProcessId(w, nullptr) == self &&
            std::strcmp(name, windowClass) == 0)
            found.push_back(w);
    }
    return found;
}

/// Runs whenever the main thread is about to wait, also inside the loops
/// of menus and dialogs.
void AnswerWhenShown()
{
    if (gAnnouncing)
        return;
    gAnnouncing = true;
    if (!gMain.load())
    {
        CWnd* main = AfxGetMainWnd();
        if (main && main->m_hWnd && IsWindowVisible(main->m_hWnd))
        {
            // Known before the test hears of it: its next command may come
            // at once.
            gMain = main->m_hWnd;
            mrvtest::AnnounceView(main->m_hWnd);
        }
    }
    else if (std::string path =
                 []
             {
                 std::lock_guard<std::mutex> lock(gOpenLock);
                 return std::exchange(gPendingOpen, std::string());
             }();
             !path.empty())
    {
        CWinApp* app = AfxGetApp();
        // A dialog the opening shows is answered from its own loop.
        gAnnouncing = false;
        const bool opened = app && app->OpenDocumentFile(path.c_str());
        gAnnouncing = true;
        std::printf(opened ? "OPENED\n" : "NOT OPENED\n");
        mrvtest::AnnounceView(gMain.load());
    }
    else if (const int tool = gPendingTool.exchange(-1); tool >= 0)
    {
        ToolWindowEntry* entry = CMainFrame::GetToolWindow(CMainFrame::ToolWindow(tool));
        if (entry)
        {
            entry->show();
            gAwaitedDialog = true;
        }
        else
            std::printf("NO TOOL WINDOW\n");
    }
    else if (const int menus = gAwaitedMenus.load(); menus > 0)
    {
        const std::vector<HWND> open = Shown(kMenuClass);
        if (int(open.size()) >= menus)
        {
            gAwaitedMenus = 0;
            for (HWND w : open)
                mrvtest::SayWindowRect("POPUP", w);
            mrvtest::AnnounceView(gMain.load());
        }
    }
    else if (gAwaitedCommand.exchange(false))
    {
        std::printf("DONE %d\n", int(Shown(kDialogClass).size()));
        mrvtest::AnnounceView(gMain.load());
    }
    else if (gAwaitedDialog.load())
    {
        const std::vector<HWND> open = Shown(kDialogClass);
        if (!open.empty())
        {
            gAwaitedDialog = false;
            gDialog = open.front();
            mrvtest::SayWindowRect("DIALOG", open.front());
            mrvtest::AnnounceView(open.front());
        }
    }
    else if (gAwaitedTexts.exchange(false))
    {
        if (HWND dialog = gDialog.load())
            for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            {
                char text[1024] = {};
                GetWindowTextA(w, text, int(sizeof text));
                std::string flat(text);
                for (char& c : flat)
                    if (c == '\r' || c == '\n')
                        c = ' ';
                std::printf("TEXT %d %s\n", GetDlgCtrlID(w), flat.c_str());
            }
        std::printf("TEXTS\n");
        std::fflush(stdout);
    }
    gAnnouncing = false;
}

void ReadCommands()
{
    char line[512];
    while (std::fgets(line, sizeof line, stdin))
    {
        HWND main = gMain.load();
        std::string command(line);
        while (!command.empty() && (command.back() == '\n' || command.back() == '\r'))
            command.pop_back();
        if (!main)
            continue;
        if (command == "close")
        {
            PostMessageA(main, WM_CLOSE, 0, 0);
            return;
        }
        if (command == "about")
        {
            gAwaitedDialog = true;
            PostMessageA(main, WM_COMMAND, ID_APP_ABOUT, 0);
        }
        else if (command.rfind("open ", 0) == 0 && command.size() > 5)
        {
            std::string path = command.substr(5);
            const std::string withDialog = " dialog";
            if (path.size() > withDialog.size() &&
                path.compare(path.size() - withDialog.size(), withDialog.size(), withDialog) == 0)
            {
                path.resize(path.size() - withDialog.size());
                gAwaitedDialog = true;
            }
            {
                std::lock_guard<std::mutex> lock(gOpenLock);
                gPendingOpen = path;
            }
            PostMessageA(main, WM_NULL, 0, 0);
        }
        else if (command == "texts")
        {
            gAwaitedTexts = true;
            PostMessageA(main, WM_NULL, 0, 0);
        }
        else if (unsigned button = 0; std::sscanf(command.c_str(), "press %u", &button) == 1)
        {
            if (HWND dialog = gDialog.load())
                PostMessageA(dialog, WM_COMMAND, button, 0);
        }
        else if (int tool = -1; std::sscanf(command.c_str(), "tool %d", &tool) == 1 && tool >= 0)
        {
            gPendingTool = tool;
            PostMessageA(main, WM_NULL, 0, 0);
        }
        else if (unsigned id = 0; std::sscanf(command.c_str(), "command %u dialog", &id) == 1 &&
                                  command.ends_with(" dialog"))
        {
            gAwaitedDialog = true;
            PostMessageA(main, WM_COMMAND, id, 0);
        }
        else if (std::sscanf(command.c_str(), "command %u", &id) == 1)
        {
            // Awaited once the command has left the queue; the null message
            // wakes an idle that came before.
            PostMessageA(main, WM_COMMAND, id, 0);
            gAwaitedCommand = true;
            PostMessageA(main, WM_NULL, 0, 0);
        }
        else if (command.rfind("menu ", 0) == 0 && command.size() > 5)
        {
            const std::string letters = command.substr(5);
            gAwaitedMenus = int(letters.size());
            PostMessageA(main, WM_SYSCOMMAND, SC_KEYMENU, LPARAM(letters[0]));
            for (size_t i = 1; i < letters.size(); ++i)
                PostMessageA(main, WM_CHAR, WPARAM(letters[i]), 0);
        }
        // A posted message wakes the main thread, whose idle answers.
    }
}

struct Scripted
{
    Scripted()
    {
        // A test that reads the first picture the program shows, or drives
        // it, reads the main window alone.
        const char* capture = std::getenv("MRV_CAPTURE");
        const char* on = std::getenv("MRV_SCRIPTED");
        if ((capture && *capture) || (on && *on))
            CMrv20App::AllowSplash(false);
        if (!on || !*on)
            return;
        MrvSetIdleHook(&AnswerWhenShown);
        std::thread(&ReadCommands).detach();
    }
} gScripted;
} // namespace
