// The scripted side of a stand-alone program that display tests drive
// (platform/program/ScriptedApp.h): with MRV_SCRIPTED in its environment it
// reads the test's commands from standard input. Once its main window is on
// the screen it answers "READY", "VIEW l t r b" (the client of the window
// the program names, on the screen) and "SHOWN"; every dialog or message
// box that comes up is announced as "DIALOG l t r b", "TEXT <id> <text>"
// for each of its controls (those of its pages too), then "READY", "VIEW",
// "SHOWN" of the box; a dialog whose title changes (a wizard on its next
// page) is announced again, and so is a new main window. Then:
//   "state"          the program's state line (its own words), then
//                    "READY", "VIEW", "SHOWN" of its window;
//   "command <id>"   sends the command to the main window;
//   "close"          ends the program.
// A program includes this once and starts it with ScriptedProgram::Start.
#pragma once

#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace mrvtest
{
class ScriptedProgram
{
public:
    /// Says the program's state on one line.
    using SayState = void (*)();
    /// The window whose client the announcements name (the main window's
    /// view), or null for the main window.
    using ShownWindow = HWND (*)();

    /// With MRV_SCRIPTED set, answers the test from now on.
    static void Start(SayState sayState, ShownWindow shown)
    {
        const char* on = std::getenv("MRV_SCRIPTED");
        if (!on || !*on)
            return;
        s_sayState = sayState;
        s_shown = shown;
        MrvSetIdleHook(&AnswerWhenShown);
        std::thread(&ReadCommands).detach();
    }

private:
    static HWND MainWindow()
    {
        CWnd* main = AfxGetMainWnd();
        return main ? main->m_hWnd : nullptr;
    }
    static HWND Announced()
    {
        HWND window = s_shown ? s_shown() : nullptr;
        return window ? window : MainWindow();
    }

    /// The shown dialogs of this thread but the main window (a program that
    /// is one dialog has it announced as its view).
    static std::vector<HWND> ShownDialogs()
    {
        std::vector<HWND> found;
        const DWORD self = GetCurrentThreadId();
        const HWND main = MainWindow();
        for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        {
            char name[64] = {};
            GetClassNameA(w, name, int(sizeof name));
            if (w != main && IsWindowVisible(w) && GetWindowThreadProcessId(w, nullptr) == self &&
                std::strcmp(name, "#32770") == 0)
                found.push_back(w);
        }
        return found;
    }

    static std::string Title(HWND window)
    {
        char text[256] = {};
        GetWindowTextA(window, text, int(sizeof text));
        return text;
    }

    /// The controls of a dialog, and of the pages shown in it.
    static void SayControls(HWND dialog)
    {
        for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        {
            char name[64] = {};
            GetClassNameA(w, name, int(sizeof name));
            if (std::strcmp(name, "#32770") == 0)
            {
                if (IsWindowVisible(w))
                    SayControls(w);
                continue;
            }
            char text[1024] = {};
            GetWindowTextA(w, text, int(sizeof text));
            std::string flat(text);
            std::replace(flat.begin(), flat.end(), '\n', ' ');
            std::replace(flat.begin(), flat.end(), '\r', ' ');
            std::printf("TEXT %d %s\n", GetDlgCtrlID(w), flat.c_str());
        }
    }

    static void AnnounceDialog(HWND dialog)
    {
        SayWindowRect("DIALOG", dialog);
        SayControls(dialog);
        AnnounceView(dialog);
    }

    /// Runs whenever the main thread is about to wait, also inside the
    /// loops of dialogs and message boxes.
    static void AnswerWhenShown()
    {
        if (s_announcing)
            return;
        s_announcing = true;
        const std::vector<HWND> dialogs = ShownDialogs();
        std::erase_if(s_dialogs,
                      [&](const SeenDialog& a)
                      {
                          return std::find(dialogs.begin(), dialogs.end(), a.window) ==
                                     dialogs.end() ||
                                 Title(a.window) != a.title;
                      });
        const auto fresh = std::find_if(dialogs.begin(), dialogs.end(),
                                        [](HWND w)
                                        {
                                            return std::find_if(s_dialogs.begin(), s_dialogs.end(),
                                                                [w](const SeenDialog& a) {
                                                                    return a.window == w;
                                                                }) == s_dialogs.end();
                                        });
        HWND main = MainWindow();
        // A program whose main window gives way to another (a log-in
        // dialog to the window it opens) has the new one announced too.
        if (main && main != s_main.load() && IsWindowVisible(main))
        {
            s_main = main;
            AnnounceView(Announced());
        }
        else if (fresh != dialogs.end())
        {
            s_dialogs.push_back({*fresh, Title(*fresh)});
            AnnounceDialog(*fresh);
        }
        else if (s_main.load() && s_awaitedState.exchange(false))
        {
            if (s_sayState)
                s_sayState();
            AnnounceView(Announced());
        }
        s_announcing = false;
    }

    static void ReadCommands()
    {
        char line[512];
        while (std::fgets(line, sizeof line, stdin))
        {
            std::string command(line);
            while (!command.empty() && (command.back() == '\n' || command.back() == '\r'))
                command.pop_back();
            HWND main = s_main.load();
            if (!main)
                continue;
            if (command == "close")
            {
                PostMessageA(main, WM_CLOSE, 0, 0);
                return;
            }
            if (command == "state")
                s_awaitedState = true;
            else if (unsigned id = 0; std::sscanf(command.c_str(), "command %u", &id) == 1)
                PostMessageA(main, WM_COMMAND, id, 0);
            // A posted message wakes the main thread, whose idle answers.
            PostMessageA(main, WM_NULL, 0, 0);
        }
    }

    static inline SayState s_sayState = nullptr;
    static inline ShownWindow s_shown = nullptr;
    static inline std::atomic<HWND> s_main{nullptr};
    static inline std::atomic<bool> s_awaitedState{false};
    static inline bool s_announcing = false;
    /// A dialog announced under its title.
    struct SeenDialog
    {
        HWND window;
        std::string title;
    };
    /// The dialogs already announced that are still up.
    static inline std::vector<SeenDialog> s_dialogs;
};
} // namespace mrvtest
