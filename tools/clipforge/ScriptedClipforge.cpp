// With MRV_SCRIPTED in its environment a display test drives the program
// (platform/program/ScriptedProgram.h). Its state line:
//   "STATE items <n> selected <i,j,..|-> busy <0|1>
//    buttons <compress><play><up><down><move><reverse><delete>
//    runs <n> ending <e> frames <n> resize <mode> <w> <h> rate <fps>
//    names <a,b,..|-> | caption <text> | title <text> | tip <text> | avi <path>"
// then "FRAME l t r b" of the window, "RECT <id> l t r b" on the screen for
// each control of the active dialog and "ITEM <height>" of the list's lines
// (tip: the text of the tool tip shown, empty without one).
#include "image/PixelMap.h"
#include "platform/commctrl.h"
#include "platform/program/ScriptedProgram.h"
#include "tools/clipforge/ClipforgeDialog.h"
#include "tools/clipforge/ClipforgeResource.h"

#include <cstring>
#include <string>

namespace
{
ClipforgeDialog* Dialog()
{
    return dynamic_cast<ClipforgeDialog*>(AfxGetMainWnd());
}

template <class Items, class Text> std::string Joined(const Items& items, Text text)
{
    std::string joined;
    for (const auto& item : items)
        joined += (joined.empty() ? "" : ",") + text(item);
    return joined.empty() ? "-" : joined;
}

void SayRects(HWND dialog)
{
    for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    {
        RECT r{};
        GetWindowRect(w, &r);
        std::printf("RECT %d %ld %ld %ld %ld\n", GetDlgCtrlID(w), long(r.left), long(r.top),
                    long(r.right), long(r.bottom));
    }
}

/// The text of the tool tip on the screen.
std::string ShownTip()
{
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    {
        char name[64] = {}, text[1024] = {};
        GetClassNameA(w, name, int(sizeof name));
        if (IsWindowVisible(w) && std::strcmp(name, TOOLTIPS_CLASS) == 0 &&
            GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId())
        {
            GetWindowTextA(w, text, int(sizeof text));
            return text;
        }
    }
    return std::string();
}

void SayState()
{
    ClipforgeDialog* dialog = Dialog();
    if (!dialog || !dialog->m_hWnd)
    {
        std::printf("STATE none\n");
        return;
    }
    std::string buttons;
    for (int id :
         {IDC_COMPRESS, IDC_PLAY, IDC_UP, IDC_DOWN, IDC_MOVE_ITEMS, IDC_REVERSE, IDC_DELETE_FILES})
        buttons += IsWindowEnabled(GetDlgItem(dialog->m_hWnd, id)) ? '1' : '0';
    char caption[1024] = {}, title[1024] = {}, avi[1024] = {};
    GetDlgItemTextA(dialog->m_hWnd, IDC_AVI_FILE, avi, int(sizeof avi));
    GetDlgItemTextA(dialog->m_hWnd, IDC_PREVIEW_FRAME, caption, int(sizeof caption));
    GetWindowTextA(dialog->m_hWnd, title, int(sizeof title));
    const ResizeSettings& resize = dialog->resize();
    std::printf(
        "STATE items %d selected %s busy %d buttons %s runs %d ending %d frames %d resize %d %d %d "
        "rate %d names %s | caption %s | title %s | tip %s | avi %s\n",
        dialog->list().count(),
        Joined(dialog->selection(), [](int i) { return std::to_string(i); }).c_str(),
        dialog->busy() ? 1 : 0, buttons.c_str(), dialog->runs(), int(dialog->last_ending()),
        dialog->last_frames(), int(resize.mode), int(resize.width), int(resize.height),
        dialog->options().get_frame_rate(),
        Joined(dialog->list().items(),
               [](const GFile& f) { return std::string(f.get_name().c_str()); })
            .c_str(),
        caption, title, ShownTip().c_str(), avi);
    RECT frame{};
    GetWindowRect(dialog->m_hWnd, &frame);
    std::printf("FRAME %ld %ld %ld %ld\n", long(frame.left), long(frame.top), long(frame.right),
                long(frame.bottom));
    HWND active = GetActiveWindow();
    SayRects(active ? active : dialog->m_hWnd);
    std::printf("ITEM %d\n",
                int(SendDlgItemMessageA(dialog->m_hWnd, IDC_IMAGE_LIST, LB_GETITEMHEIGHT, 0, 0)));
}

struct Scripted
{
    Scripted() { mrvtest::ScriptedProgram::Start(&SayState, nullptr); }
} gScripted;
} // namespace
