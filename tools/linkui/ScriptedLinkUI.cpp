// LinkUI as display tests see it. With MRV_SCRIPTED in its environment a
// test that started it drives it (platform/program/ScriptedProgram.h);
// started by another program (the link page, a host's plug-in), whose
// standard input it does not share with the test, it writes the same state
// to the file MRV_LINKUI_STATE names whenever it changed, once the screen
// shows it (the file is replaced whole). The state, of the log-in:
//   "STATE login focus <id>"
// of the window:
//   "STATE window clients <uid,..|-> shown <uid|-> objects <n>
//    selected <i,..|-> busy <0|1> rendering <0|1> renders <n>
//    buttons <refresh><copy><remove><key><render><cancel> focus <id>
//    picture <w> <h> raised <n> | status <text> | names <name|name|..>"
// then "FRAME l t r b" of the window, "ACTIVE <title>" of the active
// window, "RECT <id> l t r b" on the screen and "TEXT <id> <text>" for each
// of its controls, and "ROW <list id> <i> l t r b" for each line of the
// window's two lists.
#include "platform/commctrl.h"
#include "platform/program/ScriptedProgram.h"
#include "tools/linkui/LinkUIDialogs.h"
#include "tools/linkui/LinkUIResource.h"
#include "tools/linkui/LinkUIWindow.h"

#include <algorithm>
#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
template <class Items, class Text> std::string Joined(const Items& items, Text text, char sep)
{
    std::string joined;
    for (const auto& item : items)
        joined += (joined.empty() ? "" : std::string(1, sep)) + text(item);
    return joined.empty() ? "-" : joined;
}

/// printf onto the end of a text.
void Add(std::string& text, const char* format, ...)
{
    char line[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text += line;
}

void AddRect(std::string& text, const char* what, int id, HWND w)
{
    RECT r{};
    GetWindowRect(w, &r);
    Add(text, "%s %d %ld %ld %ld %ld\n", what, id, long(r.left), long(r.top), long(r.right),
        long(r.bottom));
}

void AddControls(std::string& text, HWND window)
{
    char title[512] = {};
    GetWindowTextA(window, title, int(sizeof title));
    Add(text, "ACTIVE %s\n", title);
    for (HWND w = GetWindow(window, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    {
        if (!IsWindowVisible(w))
            continue;
        char words[1024] = {};
        GetWindowTextA(w, words, int(sizeof words));
        std::string flat(words);
        std::replace(flat.begin(), flat.end(), '\n', ' ');
        AddRect(text, "RECT", GetDlgCtrlID(w), w);
        Add(text, "TEXT %d %s\n", GetDlgCtrlID(w), flat.c_str());
    }
}

void AddRows(std::string& text, HWND dialog, int id)
{
    HWND list = GetDlgItem(dialog, id);
    const int count = list ? int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
    for (int i = 0; i < count; ++i)
    {
        RECT r{};
        r.left = LVIR_BOUNDS;
        if (!SendMessageA(list, LVM_GETITEMRECT, WPARAM(i), LPARAM(&r)))
            continue;
        POINT from{r.left, r.top}, to{r.right, r.bottom};
        ClientToScreen(list, &from);
        ClientToScreen(list, &to);
        Add(text, "ROW %d %d %ld %ld %ld %ld\n", id, i, long(from.x), long(from.y), long(to.x),
            long(to.y));
    }
}

int Focused()
{
    HWND focus = GetFocus();
    return focus ? GetDlgCtrlID(focus) : 0;
}

std::string State()
{
    std::string text;
    CWnd* main = AfxGetMainWnd();
    auto* window = dynamic_cast<LinkUIWindow*>(main);
    HWND active = GetActiveWindow();
    if (!window || !window->m_hWnd)
    {
        Add(text, "STATE login focus %d\n", Focused());
        if (active || (main && main->m_hWnd))
            AddControls(text, active ? active : main->m_hWnd);
        return text;
    }
    std::string buttons;
    for (int id : {IDC_REFRESH, IDC_COPY, IDC_REMOVE, IDC_KEY_FRAME, IDC_RENDER, IDC_CANCEL_RENDER})
        buttons += IsWindowEnabled(GetDlgItem(window->m_hWnd, id)) ? '1' : '0';
    const linkui::SessionClient* shown = window->shown_client();
    Add(text,
        "STATE window clients %s shown %s objects %d selected %s busy %d rendering %d renders %d "
        "buttons %s focus %d picture %d %d raised %d | status %s | names %s\n",
        Joined(
            window->clients(), [](const linkui::SessionClient& c) { return c.uid; }, ',')
            .c_str(),
        shown ? shown->uid.c_str() : "-", int(window->objects().size()),
        Joined(
            window->selected_objects(), [](int i) { return std::to_string(i); }, ',')
            .c_str(),
        window->busy() ? 1 : 0, window->rendering() ? 1 : 0, window->renders(), buttons.c_str(),
        Focused(), window->picture().width, window->picture().height, window->raised(),
        window->status().c_str(),
        Joined(
            window->objects(), [](const linkui::ListedObject& o) { return o.name; }, '|')
            .c_str());
    RECT frame{};
    GetWindowRect(window->m_hWnd, &frame);
    Add(text, "FRAME %ld %ld %ld %ld\n", long(frame.left), long(frame.top), long(frame.right),
        long(frame.bottom));
    AddControls(text, active ? active : window->m_hWnd);
    AddRows(text, window->m_hWnd, IDC_CLIENTS);
    AddRows(text, window->m_hWnd, IDC_OBJECTS);
    return text;
}

void SayState()
{
    std::fputs(State().c_str(), stdout);
}

std::string gStateFile;
std::string gWritten;
bool gWriting = false;

/// At every wait of the main thread: the state, when it changed, once the
/// screen shows it.
void WriteState()
{
    if (gWriting)
        return;
    gWriting = true;
    const std::string now = State();
    if (now != gWritten && mrvtest::PresentBeforeAnswering())
    {
        const std::string part = gStateFile + ".part";
        std::ofstream(part, std::ios::binary) << now;
        std::error_code error;
        std::filesystem::rename(part, gStateFile, error);
        if (!error)
            gWritten = now;
    }
    gWriting = false;
}

struct Scripted
{
    Scripted()
    {
        const char* file = std::getenv("MRV_LINKUI_STATE");
        if (file && *file)
        {
            gStateFile = file;
            MrvSetIdleHook(&WriteState);
        }
        else
            mrvtest::ScriptedProgram::Start(&SayState, nullptr);
    }
} gScripted;
} // namespace
