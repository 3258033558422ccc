// With MRV_SCRIPTED in its environment a display test drives the program
// (platform/program/ScriptedProgram.h). Its state line, of the log-in:
//   "STATE login focus <id>"
// of the window:
//   "STATE window clients <uid,..|-> shown <uid|-> objects <n>
//    selected <i,..|-> busy <0|1> rendering <0|1> renders <n>
//    buttons <refresh><copy><remove><key><render><cancel> focus <id>
//    picture <w> <h> | status <text> | names <name|name|..>"
// then "FRAME l t r b" of the window, "RECT <id> l t r b" on the screen for
// each control of the active window and "ROW <list id> <i> l t r b" for
// each line of the two lists.
#include "platform/commctrl.h"
#include "platform/program/ScriptedProgram.h"
#include "tools/linkui/LinkUIDialogs.h"
#include "tools/linkui/LinkUIResource.h"
#include "tools/linkui/LinkUIWindow.h"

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

void SayRect(const char* what, int id, HWND w)
{
    RECT r{};
    GetWindowRect(w, &r);
    std::printf("%s %d %ld %ld %ld %ld\n", what, id, long(r.left), long(r.top), long(r.right),
                long(r.bottom));
}

void SayRows(HWND dialog, int id)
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
        std::printf("ROW %d %d %ld %ld %ld %ld\n", id, i, long(from.x), long(from.y), long(to.x),
                    long(to.y));
    }
}

int Focused()
{
    HWND focus = GetFocus();
    return focus ? GetDlgCtrlID(focus) : 0;
}

void SayState()
{
    CWnd* main = AfxGetMainWnd();
    auto* window = dynamic_cast<LinkUIWindow*>(main);
    if (!window || !window->m_hWnd)
    {
        std::printf("STATE login focus %d\n", Focused());
        if (main && main->m_hWnd)
            for (HWND w = GetWindow(main->m_hWnd, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
                SayRect("RECT", GetDlgCtrlID(w), w);
        return;
    }
    std::string buttons;
    for (int id : {IDC_REFRESH, IDC_COPY, IDC_REMOVE, IDC_KEY_FRAME, IDC_RENDER, IDC_CANCEL_RENDER})
        buttons += IsWindowEnabled(GetDlgItem(window->m_hWnd, id)) ? '1' : '0';
    const linkui::SessionClient* shown = window->shown_client();
    std::printf(
        "STATE window clients %s shown %s objects %d selected %s busy %d rendering %d renders %d "
        "buttons %s focus %d picture %d %d | status %s | names %s\n",
        Joined(
            window->clients(), [](const linkui::SessionClient& c) { return c.uid; }, ',')
            .c_str(),
        shown ? shown->uid.c_str() : "-", int(window->objects().size()),
        Joined(
            window->selected_objects(), [](int i) { return std::to_string(i); }, ',')
            .c_str(),
        window->busy() ? 1 : 0, window->rendering() ? 1 : 0, window->renders(), buttons.c_str(),
        Focused(), window->picture().width, window->picture().height, window->status().c_str(),
        Joined(
            window->objects(), [](const linkui::ListedObject& o) { return o.name; }, '|')
            .c_str());
    RECT frame{};
    GetWindowRect(window->m_hWnd, &frame);
    std::printf("FRAME %ld %ld %ld %ld\n", long(frame.left), long(frame.top), long(frame.right),
                long(frame.bottom));
    HWND active = GetActiveWindow();
    HWND controls = active ? active : window->m_hWnd;
    for (HWND w = GetWindow(controls, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        SayRect("RECT", GetDlgCtrlID(w), w);
    SayRows(window->m_hWnd, IDC_CLIENTS);
    SayRows(window->m_hWnd, IDC_OBJECTS);
}

struct Scripted
{
    Scripted() { mrvtest::ScriptedProgram::Start(&SayState, nullptr); }
} gScripted;
} // namespace
