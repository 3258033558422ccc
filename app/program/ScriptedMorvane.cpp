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
//   "dialog"          once a dialog is up (one that a key or a click
//                     opened), answers as "about" does with it;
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
//   "views"           answers "FRAME l t r b" (the main window on the
//                     screen), "PORT l t r b <view type>" for each view
//                     port's client, "BUTTON l t r b <action class>" for
//                     each action button of the tool bars (each followed by
//                     "STATE <action class> <enabled>"), the bottom
//                     bar's control panel and the shown floating windows
//                     (the painter's, say), "ANIMATOR l t r b <command>
//                     <enabled> <checked>" for each button of the
//                     animator bar (its mode buttons too) and "ANIMATOR l t
//                     r b 0 <enabled> 0" for its frame field, "PROMPT l t r
//                     b <text>" (the status line of prompts and its text),
//                     "INFO <text>" (what the status line's message says),
//                     "OBJECTS <n>" (the scene's objects), "SELECTED
//                     <label>" for each selected object, "AT x y <view
//                     type> <label>" for each camera's eye and a point of
//                     each terrain's surface (a quarter of its width from
//                     its right and lower edges) in each view port,
//                     "BOUNDS x0 y0 z0 x1 y1 z1 <label>" for each mesh of
//                     the scene's top whose label begins with "[" (one
//                     that came from another program): the box of its
//                     vertices in the world, "TIME
//                     <n>" (the current frame), "MENUBAR
//                     <items>" (the menu bar as platform/program/MenuItems.h
//                     writes it) and "VIEWS";
//   "controls"        answers "CONTROL l t r b <id> <enabled> <text>" for
//                     each shown button (push button, check box, group box)
//                     in the main window, such as those of the property
//                     editor's pages, and in the dialog last answered, and
//                     then "CONTROLS";
//   "items"           answers "ITEM l t r b <text>" for each visible item
//                     of the tree views, list views and list boxes in the
//                     main window
//                     and in the dialog last answered and of a combo box's
//                     dropped list, "FIELD l t r b <id>
//                     <text>" for each shown edit and combo box there,
//                     "POPUP l t r b" for each open pop-up menu, and then
//                     "ITEMS";
//   "cut"             answers "CUT l t r b <text>" for each shown check box,
//                     radio button, push button, text and read-only edit
//                     field of the main window and the shown dialogs whose
//                     text does not fit it (or whose own lines wrap again),
//                     and for each item of a shown list box or drop-down
//                     list that does not fit it, then "CUTS";
//   "close"           ends the program.
// Without the variable nothing of this exists. With it, or with MRV_CAPTURE,
// the splash never shows.
#include "animation/MovieController.h"
#include "app/animation/CAnimatorBar.h"
#include "app/frame/ActionToolBar.h"
#include "app/frame/MainFrame.h"
#include "app/shell/CMrv20App.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/program/MenuItems.h"
#include "platform/program/ScriptedAppSide.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/AbstractAction.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/menus.h"
#include "platform/messages.h"
#include "platform/mfc/afxids.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"

#include <algorithm>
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
/// A combo box's dropped list, a pop-up of its own.
constexpr char kComboListClass[] = "ComboLBox";

std::atomic<HWND> gMain{nullptr};
/// What the test waits for: nothing, this many open menus, or a dialog.
std::atomic<int> gAwaitedMenus{0};
std::atomic<bool> gAwaitedDialog{false};
std::atomic<bool> gAwaitedTexts{false};
std::atomic<bool> gAwaitedViews{false};
std::atomic<bool> gAwaitedControls{false};
std::atomic<bool> gAwaitedItems{false};
std::atomic<bool> gAwaitedCuts{false};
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

/// "BUTTON l t r b <action class>" for each shown action button of the
/// action tool bars at or under `w`.
void SayButtons(HWND w)
{
    for (HWND child = GetWindow(w, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    {
        if (!IsWindowVisible(child))
            continue;
        CWnd* bar = CWnd::FromHandlePermanent(child);
        if (dynamic_cast<GActionToolBar*>(bar) || dynamic_cast<GActionToolBarCtrl*>(bar))
        {
            const int count = int(SendMessageA(child, TB_BUTTONCOUNT, 0, 0));
            for (int i = 0; i < count; ++i)
            {
                TBBUTTON b{};
                RECT r{};
                if (!SendMessageA(child, TB_GETBUTTON, WPARAM(i), LPARAM(&b)) || !b.dwData ||
                    !SendMessageA(child, TB_GETITEMRECT, WPARAM(i), LPARAM(&r)))
                    continue;
                POINT from{r.left, r.top}, to{r.right, r.bottom};
                ClientToScreen(child, &from);
                ClientToScreen(child, &to);
                const char* action = reinterpret_cast<AbstractAction*>(b.dwData)->getClassName();
                std::printf("BUTTON %ld %ld %ld %ld %s\n", long(from.x), long(from.y), long(to.x),
                            long(to.y), action);
                std::printf("STATE %s %d\n", action, (b.fsState & TBSTATE_ENABLED) ? 1 : 0);
            }
        }
        SayButtons(child);
    }
}

/// "ANIMATOR l t r b <command> <enabled> <checked>" for each shown button
/// of the animator bar's tool bars.
void SayAnimatorButtons()
{
    CAnimatorBar* bar = CAnimatorBar::GetAnimatorBar();
    if (!bar || !bar->GetSafeHwnd())
        return;
    if (const HWND field = GetDlgItem(bar->GetSafeHwnd(), CAnimatorBar::kFrameFieldId))
    {
        RECT r{};
        GetWindowRect(field, &r);
        std::printf("ANIMATOR %ld %ld %ld %ld 0 %d 0\n", long(r.left), long(r.top), long(r.right),
                    long(r.bottom), IsWindowEnabled(field) ? 1 : 0);
    }
    for (HWND child = GetWindow(bar->GetSafeHwnd(), GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT))
    {
        char name[64] = {};
        GetClassNameA(child, name, int(sizeof name));
        if (!IsWindowVisible(child) || std::strcmp(name, TOOLBARCLASSNAME) != 0)
            continue;
        const int count = int(SendMessageA(child, TB_BUTTONCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
        {
            TBBUTTON b{};
            RECT r{};
            if (!SendMessageA(child, TB_GETBUTTON, WPARAM(i), LPARAM(&b)) ||
                (b.fsStyle & BTNS_SEP) ||
                !SendMessageA(child, TB_GETITEMRECT, WPARAM(i), LPARAM(&r)))
                continue;
            POINT from{r.left, r.top}, to{r.right, r.bottom};
            ClientToScreen(child, &from);
            ClientToScreen(child, &to);
            std::printf("ANIMATOR %ld %ld %ld %ld %d %d %d\n", long(from.x), long(from.y),
                        long(to.x), long(to.y), b.idCommand, (b.fsState & TBSTATE_ENABLED) ? 1 : 0,
                        (b.fsState & TBSTATE_CHECKED) ? 1 : 0);
        }
    }
}

/// Where the main window and its view ports lie, and what its menu bar
/// holds, once the presenter has shown them.
void SayViews(HWND main)
{
    mrvtest::PresentBeforeAnswering();
    mrvtest::SayWindowRect("FRAME", main);
    for (WorldViewPort_Iterator port(true); port(); ++port)
    {
        HWND w = port.viewport()->GetSafeHwnd();
        RECT client{};
        GetClientRect(w, &client);
        POINT from{client.left, client.top}, to{client.right, client.bottom};
        ClientToScreen(w, &from);
        ClientToScreen(w, &to);
        const char* type = GProjection::ViewTypeName(port.viewport()->get_type());
        std::printf("PORT %ld %ld %ld %ld %s\n", long(from.x), long(from.y), long(to.x), long(to.y),
                    type ? type : "?");
    }
    SayButtons(main);
    for (HWND floating : Shown(kDialogClass))
        SayButtons(floating);
    SayAnimatorButtons();
    if (CWnd* prompt = MsgBox::GetInfoLine(MsgBox::PromptLine); prompt && prompt->m_hWnd)
    {
        RECT r{};
        GetWindowRect(prompt->m_hWnd, &r);
        char text[512] = {};
        GetWindowTextA(prompt->m_hWnd, text, int(sizeof text));
        std::printf("PROMPT %ld %ld %ld %ld %s\n", long(r.left), long(r.top), long(r.right),
                    long(r.bottom), text);
    }
    std::printf("INFO %s\n", MsgBox::GetStatusInfo(MsgBox::InformationLine).c_str());
    G3D_Scene* scene = G3D_Object::Scene();
    std::printf("OBJECTS %ld\n", scene ? long(scene->getCount()) : 0L);
    G3D_Object_List selected;
    if (ObjectSelector* selector = ObjectSelector::Get())
        selector->get_selected_items_G3D_Object_List(selected, false);
    for (long i = 0; i < selected.getCount(); ++i)
        if (const G3D_Object* object = selected.at(i))
            std::printf("SELECTED %s\n", object->get_label() ? object->get_label() : "");
    for (long i = 0; scene && i < scene->getCount(); ++i)
        if (auto* mesh = dynamic_cast<RenderableMesh*>(scene->at(i));
            mesh && mesh->get_label() && mesh->get_label()[0] == '[' &&
            mesh->get_vertices_count() > 0)
        {
            const Matrix3D global = mesh->make_global();
            Vector3D low = global * mesh->get_vertex(0), high = low;
            for (long v = 1; v < mesh->get_vertices_count(); ++v)
            {
                const Vector3D p = global * mesh->get_vertex(v);
                low = Vector3D(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
                high =
                    Vector3D(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
            }
            std::printf("BOUNDS %.9g %.9g %.9g %.9g %.9g %.9g %s\n", low.x, low.y, low.z, high.x,
                        high.y, high.z, mesh->get_label());
        }
    for (long i = 0; scene && i < scene->getCount(); ++i)
    {
        G3D_Object* object = scene->at(i);
        Vector3D local;
        if (auto* camera = dynamic_cast<Camera*>(object))
            local = camera->get_local_eye();
        else if (auto* terrain = dynamic_cast<ZMatrix*>(object); terrain && terrain->get_nu() > 0)
        {
            const auto u = static_cast<unsigned short>(terrain->get_nu() * 3 / 4);
            const auto v = static_cast<unsigned short>(terrain->get_nv() / 4);
            local = Vector3D(terrain->get_x(u), terrain->get_y(v), terrain->get_z(u, v));
        }
        else
            continue;
        for (WorldViewPort_Iterator port(true); port(); ++port)
        {
            // A copy in world coordinates: the view's own may be drawing.
            Projector view(*port.viewport());
            view.setLocalCSMatrix(Matrix3D());
            const GPoint at = view.getPixel(object->make_global() * local);
            POINT p{LONG(at.x), LONG(at.y)};
            ClientToScreen(port.viewport()->GetSafeHwnd(), &p);
            const char* type = GProjection::ViewTypeName(port.viewport()->get_type());
            std::printf("AT %ld %ld %s %s\n", long(p.x), long(p.y), type ? type : "?",
                        object->get_label() ? object->get_label() : "");
        }
    }
    if (const MovieController* movie = MovieController::Get())
        std::printf("TIME %ld\n", long(movie->getCurrentFrame()));
    std::printf("MENUBAR %s\nVIEWS\n", mrvtest::MenuItems(GetMenu(main)).c_str());
    std::fflush(stdout);
}

/// Calls `visit(child, class name)` for each shown window under `w`, each
/// before those under it.
template <class Visit> void ForEachShownChild(HWND w, const Visit& visit)
{
    for (HWND child = GetWindow(w, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    {
        if (!IsWindowVisible(child))
            continue;
        char name[64] = {};
        GetClassNameA(child, name, int(sizeof name));
        visit(child, name);
        ForEachShownChild(child, visit);
    }
}

/// "CONTROL l t r b <id> <enabled> <text>" for each shown button at or
/// under `w`.
void SayControls(HWND w)
{
    ForEachShownChild(w,
                      [](HWND child, const char* name)
                      {
                          if (std::strcmp(name, WC_BUTTON) != 0)
                              return;
                          RECT r{};
                          GetWindowRect(child, &r);
                          char text[256] = {};
                          GetWindowTextA(child, text, int(sizeof text));
                          std::printf("CONTROL %ld %ld %ld %ld %d %d %s\n", long(r.left),
                                      long(r.top), long(r.right), long(r.bottom),
                                      GetDlgCtrlID(child), IsWindowEnabled(child) ? 1 : 0, text);
                      });
}

void SayItem(HWND w, RECT r, const char* text)
{
    POINT from{r.left, r.top}, to{r.right, r.bottom};
    ClientToScreen(w, &from);
    ClientToScreen(w, &to);
    std::printf("ITEM %ld %ld %ld %ld %s\n", long(from.x), long(from.y), long(to.x), long(to.y),
                text);
}

/// The items or the field of one shown window, as `SayItems` says them.
void SayItemsOf(HWND child, const char* name)
{
    RECT client{};
    GetClientRect(child, &client);
    if (std::strcmp(name, WC_TREEVIEW) == 0)
        for (auto item = reinterpret_cast<HTREEITEM>(
                 SendMessageA(child, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
             item; item = reinterpret_cast<HTREEITEM>(
                       SendMessageA(child, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, LPARAM(item))))
        {
            RECT r{};
            *reinterpret_cast<HTREEITEM*>(&r) = item;
            char text[256] = {};
            TVITEMA info{};
            info.mask = TVIF_TEXT;
            info.hItem = item;
            info.pszText = text;
            info.cchTextMax = int(sizeof text);
            if (SendMessageA(child, TVM_GETITEMRECT, TRUE, LPARAM(&r)) &&
                SendMessageA(child, TVM_GETITEMA, 0, LPARAM(&info)) && r.top < client.bottom)
                SayItem(child, r, text);
        }
    else if (std::strcmp(name, WC_EDIT) == 0 || std::strcmp(name, WC_COMBOBOX) == 0)
    {
        RECT r{};
        GetWindowRect(child, &r);
        char text[256] = {};
        GetWindowTextA(child, text, int(sizeof text));
        std::printf("FIELD %ld %ld %ld %ld %d %s\n", long(r.left), long(r.top), long(r.right),
                    long(r.bottom), GetDlgCtrlID(child), text);
    }
    else if (std::strcmp(name, WC_LISTVIEW) == 0)
        for (int i = 0; i < int(SendMessageA(child, LVM_GETITEMCOUNT, 0, 0)); ++i)
        {
            RECT r{};
            r.left = LVIR_BOUNDS;
            char text[256] = {};
            LVITEMA info{};
            info.iSubItem = 0;
            info.pszText = text;
            info.cchTextMax = int(sizeof text);
            if (SendMessageA(child, LVM_GETITEMRECT, WPARAM(i), LPARAM(&r)) && r.bottom > 0 &&
                r.top < client.bottom &&
                SendMessageA(child, LVM_GETITEMTEXTA, WPARAM(i), LPARAM(&info)) >= 0)
                SayItem(child, r, text);
        }
    else if (std::strcmp(name, WC_LISTBOX) == 0 || std::strcmp(name, kComboListClass) == 0)
        for (int i = 0; i < int(SendMessageA(child, LB_GETCOUNT, 0, 0)); ++i)
        {
            RECT r{};
            char text[256] = {};
            if (SendMessageA(child, LB_GETITEMRECT, WPARAM(i), LPARAM(&r)) != LB_ERR &&
                r.bottom > 0 && r.top < client.bottom &&
                SendMessageA(child, LB_GETTEXTLEN, WPARAM(i), 0) < LRESULT(sizeof text) &&
                SendMessageA(child, LB_GETTEXT, WPARAM(i), LPARAM(text)) != LB_ERR)
                SayItem(child, r, text);
        }
}

/// Whether the text of a read-only edit is cut: a line of it wider than
/// the edit's text area, or more lines than the area holds, where no
/// scroll bar brings the rest into view. A field a person types into
/// scrolls to what is typed.
bool FieldCut(HWND w, const char* text)
{
    const LONG style = GetWindowLongA(w, GWL_STYLE);
    if (!(style & ES_READONLY))
        return false;
    const bool across = !(style & WS_HSCROLL), down = !(style & WS_VSCROLL);
    RECT area{};
    SendMessageA(w, EM_GETRECT, 0, LPARAM(&area));
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageA(w, WM_GETFONT, 0, 0)));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    bool cut = false;
    int lines = 0;
    for (const char* line = text; !cut && *line; ++lines)
    {
        const char* end = std::strchr(line, '\n');
        const int n = end ? int(end - line) : int(std::strlen(line));
        // A CR before the line's end is not shown.
        const int shown = n > 0 && line[n - 1] == '\r' ? n - 1 : n;
        SIZE need{0, 0};
        GetTextExtentPoint32A(dc, line, shown, &need);
        cut = across && need.cx > area.right - area.left;
        line = end ? end + 1 : line + n;
    }
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    return cut || (down && lines * metrics.tmHeight > area.bottom - area.top);
}

/// Whether the text of a shown button, static control or read-only edit is
/// cut: wider than a one-line control leaves it (a check box's or radio
/// button's box aside), taller than a wrapping one, or a line it breaks
/// itself wrapping again.
bool TextCut(HWND w, const char* name)
{
    char text[512] = {};
    GetWindowTextA(w, text, int(sizeof text));
    if (!*text)
        return false;
    if (std::strcmp(name, WC_EDIT) == 0)
        return FieldCut(w, text);
    const LONG style = GetWindowLongA(w, GWL_STYLE);
    RECT client{};
    GetClientRect(w, &client);
    int room = client.right - client.left;
    bool wraps = false;
    if (std::strcmp(name, WC_BUTTON) == 0)
    {
        const LONG type = style & BS_TYPEMASK;
        if (type == BS_GROUPBOX || type == BS_OWNERDRAW || (style & BS_MULTILINE))
            return false;
        const bool box = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
                         type == BS_AUTO3STATE || type == BS_RADIOBUTTON ||
                         type == BS_AUTORADIOBUTTON;
        // The box, the gap after it; a push button's edges.
        room -= box ? 13 + 4 : 4;
    }
    else if (std::strcmp(name, WC_STATIC) == 0)
    {
        const LONG type = style & 0x1F; // the kind of static
        if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT)
            return false;
        wraps = true;
    }
    else
        return false;
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageA(w, WM_GETFONT, 0, 0)));
    RECT need{0, 0, std::max(1, room), 0};
    DrawTextA(dc, text, -1, &need,
              DT_CALCRECT | DT_NOPREFIX | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
    bool cut = wraps ? need.bottom > client.bottom - client.top : need.right > room;
    // A text broken into lines of its own: none of them wraps again.
    if (wraps && std::strchr(text, '\n'))
        for (const char* line = text; !cut && *line;)
        {
            const char* end = std::strchr(line, '\n');
            const int n = end ? int(end - line) : int(std::strlen(line));
            RECT one{0, 0, 0, 0};
            DrawTextA(dc, line, n, &one, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            cut = one.right > room;
            line = end ? end + 1 : line + n;
        }
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    return cut;
}

/// The items of a shown list box, or the item a drop-down list's field
/// shows, that are wider than the room the control leaves them (its client
/// less a margin, a drop-down list's button too); none of a list drawn by
/// its owner or in columns.
std::vector<std::string> ItemsCut(HWND w, const char* name)
{
    const bool list = std::strcmp(name, WC_LISTBOX) == 0;
    const bool combo = std::strcmp(name, WC_COMBOBOX) == 0;
    const LONG style = GetWindowLongA(w, GWL_STYLE);
    if ((!list && !combo) ||
        (list && (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE | LBS_MULTICOLUMN))) ||
        (combo && ((style & 0x3) != CBS_DROPDOWNLIST ||
                   (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)))))
        return {};
    constexpr int kMargin = 2, kFieldEdge = 1;
    RECT client{};
    GetClientRect(w, &client);
    const int room = client.right - client.left - kMargin -
                     (combo ? GetSystemMetrics(SM_CXVSCROLL) + 2 * kFieldEdge : 0);
    const UINT count = list ? LB_GETCOUNT : CB_GETCOUNT;
    const UINT length = list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN;
    const UINT get = list ? LB_GETTEXT : CB_GETLBTEXT;
    std::vector<std::string> cut;
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageA(w, WM_GETFONT, 0, 0)));
    const int n = int(SendMessageA(w, count, 0, 0));
    const int shown = combo ? int(SendMessageA(w, CB_GETCURSEL, 0, 0)) : -1;
    for (int i = combo ? std::max(0, shown) : 0; i < (combo ? std::min(n, shown + 1) : n); ++i)
    {
        std::string text(size_t(std::max(0, int(SendMessageA(w, length, WPARAM(i), 0)))) + 1, '\0');
        SendMessageA(w, get, WPARAM(i), LPARAM(text.data()));
        text.resize(std::strlen(text.c_str()));
        RECT need{0, 0, 0, 0};
        DrawTextA(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        if (need.right > room)
            cut.push_back(text);
    }
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    return cut;
}

/// "CUT l t r b <text>" for each shown control at or under `w` whose text
/// is cut, and for each item of a list or a drop-down list that is.
void SayCuts(HWND w)
{
    ForEachShownChild(w,
                      [](HWND child, const char* name)
                      {
                          RECT r{};
                          GetWindowRect(child, &r);
                          const auto say = [&](const std::string& text)
                          {
                              std::printf("CUT %ld %ld %ld %ld %s\n", long(r.left), long(r.top),
                                          long(r.right), long(r.bottom), text.c_str());
                          };
                          for (const std::string& item : ItemsCut(child, name))
                              say(item);
                          if (!TextCut(child, name))
                              return;
                          char text[512] = {};
                          GetWindowTextA(child, text, int(sizeof text));
                          for (char& c : text)
                              if (c == '\r' || c == '\n')
                                  c = ' ';
                          say(text);
                      });
}

/// "ITEM l t r b <text>" for each visible item of the shown tree views,
/// list views and list boxes at or under `w`, "FIELD l t r b <id> <text>" for each shown
/// edit and combo box.
void SayItems(HWND w)
{
    ForEachShownChild(w, &SayItemsOf);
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
        ToolWindowEntry* entry = CMainFrame::ToolWindows::Get(CMainFrame::ToolWindow(tool));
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
    else if (gAwaitedViews.exchange(false))
        SayViews(gMain.load());
    else if (gAwaitedItems.exchange(false))
    {
        mrvtest::PresentBeforeAnswering();
        SayItems(gMain.load());
        if (HWND dialog = gDialog.load(); dialog && IsWindow(dialog))
            SayItems(dialog);
        for (HWND w : Shown(kComboListClass))
            SayItemsOf(w, kComboListClass);
        for (HWND w : Shown(kMenuClass))
            mrvtest::SayWindowRect("POPUP", w);
        std::printf("ITEMS\n");
        std::fflush(stdout);
    }
    else if (gAwaitedCuts.exchange(false))
    {
        mrvtest::PresentBeforeAnswering();
        SayCuts(gMain.load());
        for (HWND dialog : Shown(kDialogClass))
            SayCuts(dialog);
        std::printf("CUTS\n");
        std::fflush(stdout);
    }
    else if (gAwaitedControls.exchange(false))
    {
        mrvtest::PresentBeforeAnswering();
        SayControls(gMain.load());
        if (HWND dialog = gDialog.load(); dialog && IsWindow(dialog) && IsWindowVisible(dialog))
            SayControls(dialog);
        std::printf("CONTROLS\n");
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
        else if (command == "views")
        {
            gAwaitedViews = true;
            PostMessageA(main, WM_NULL, 0, 0);
        }
        else if (command == "controls")
        {
            gAwaitedControls = true;
            PostMessageA(main, WM_NULL, 0, 0);
        }
        else if (command == "cut")
        {
            gAwaitedCuts = true;
            PostMessageA(main, WM_NULL, 0, 0);
        }
        else if (command == "items")
        {
            gAwaitedItems = true;
            PostMessageA(main, WM_NULL, 0, 0);
        }
        else if (command == "dialog")
        {
            gAwaitedDialog = true;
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
