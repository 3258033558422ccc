// Dialogs: creation from templates in dialog units, the dialog procedure
// and its defaults, modal loops, keyboard navigation, dialog-item helpers
// and message boxes.
//
// Templates from `mrv_resources` become a "#32770" window in dialog units of their font; the
// resource-based calls apply the template's `DLGINIT` data, the indirect ones (which MFC uses)
// leave it to the caller (`MrvApplyDialogInit`). Modal runs disable the owner's top-level window
// and send it `WM_ENTERIDLE` when the queue runs empty. `IsDialogMessage` does Tab order over
// `WS_TABSTOP`, arrows in `WS_GROUP` groups, the default push button, Enter, Esc and mnemonics.
#include "platform/src/gdi_internal.h"
#include "platform/src/win_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace mrv
{
namespace
{
/// Extra bytes of a dialog window.
constexpr int kMsgResult = DWLP_MSGRESULT;
// Slot in the window's extra bytes that holds the dialog procedure. DialogWndProc reads it on
// every message, so replacing the value takes effect at the next one.
constexpr int kDlgProc = DWLP_DLGPROC;
constexpr int kUser = DWLP_USER;
// Size that the dialog class is registered with. CreateDialogFromTemplate also grows the extra
// bytes of other window classes to it, so that the slots above exist there too.
constexpr int kExtra = 48;

// State of one dialog, owned by its window through `control` and therefore gone when the window
// is. Code that sends a message and then needs the state again has to fetch it again with Data().
struct DialogData : ControlData
{
    HFONT font = nullptr;
    // True where the font was created from the template; the stock font must not be deleted with
    // the dialog.
    bool ownFont = false;
    // Pixels for 4 horizontal and 8 vertical dialog units, measured from the dialog's font at
    // creation and used by MapDialogRect.
    int baseX = 6, baseY = 13;
    // Set by EndDialog and polled by RunModal. The window itself outlives this flag until the
    // modal loop has read `result`.
    bool ended = false;
    INT_PTR result = 0;
    // Control that gets the focus back on activation. It may have been destroyed meanwhile, so it
    // is tested with IsWindow before use.
    HWND savedFocus = nullptr;
    // Id of the default push button; 0 makes DM_GETDEFID report that there is none.
    int defId = IDOK;
    bool modal = false;
};

// Returns null for a dead handle, for a window that carries another kind of control data, and for
// a dialog whose creation has not yet attached its data.
DialogData* Data(HWND h)
{
    WndPtr w = W(h);
    return w ? dynamic_cast<DialogData*>(w->control.get()) : nullptr;
}

MrvMessageBoxHook gBoxHook = nullptr;

// Average letter width and the text height of a font, in pixels. The width is rounded: if the 52
// letters measure 338 pixels, 338 / 26 is 13 and (13 + 1) / 2 gives 7, for a true average of 6.5.
SIZE BaseUnitsOf(HFONT font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE s{0, 0};
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    GetTextExtentPoint32A(dc, letters, 52, &s);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    // The font has to leave the DC before the DC is deleted, since the caller goes on using it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return SIZE{(s.cx / 26 + 1) / 2, tm.tmHeight};
}

// With a message, the control can answer for that very key; without one it describes itself in
// general.
UINT DlgCode(HWND h, const MSG* msg)
{
    return UINT(SendMessageA(h, WM_GETDLGCODE, msg ? msg->wParam : 0, LPARAM(msg)));
}

// Tests the control's own style bits, so a hidden or disabled control is passed over even when it
// has WS_TABSTOP.
bool IsTabStop(HWND h)
{
    WndPtr w = W(h);
    return w && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

/// The direct child of the dialog that contains h.
HWND DialogChild(HWND dialog, HWND h)
{
    // Climbs the parents, so the edit inside a combo box yields the combo box. The dialog itself,
    // or a window outside it, yields null.
    WndPtr w = W(h);
    while (w && w->parent && w->parent != dialog)
        w = W(w->parent);
    return w && w->parent == dialog ? w->h : nullptr;
}

HWND DefButton(HWND dialog)
{
    // Asks by message rather than reading `defId`, so that a dialog procedure can supply its own
    // answer. The high word tells a real id from the plain 0 of "no default".
    LRESULT r = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(r) == DC_HASDEFID)
        return GetDlgItem(dialog, LOWORD(r));
    return nullptr;
}

void SetDefaultLook(HWND button, bool isDefault)
{
    // The control's own code decides: check boxes, edits and buttons that already have the wanted
    // look are left alone, which saves a needless redraw.
    UINT code = DlgCode(button, nullptr);
    if (isDefault && (code & DLGC_UNDEFPUSHBUTTON))
        SendMessageA(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    else if (!isDefault && (code & DLGC_DEFPUSHBUTTON))
        SendMessageA(button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
}

/// Focus moves within a dialog: the default push button follows a focused
/// push button, or returns to the dialog's default.
void DlgSetFocus(HWND dialog, HWND control)
{
    if (!control)
        return;
    // The looks are changed before the focus moves, because the branch for other controls needs
    // GetFocus to still return the control being left.
    UINT code = DlgCode(control, nullptr);
    HWND def = DefButton(dialog);
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
    {
        if (def && def != control)
            SetDefaultLook(def, false);
        SetDefaultLook(control, true);
    }
    else
    {
        // A push button that had borrowed the default look while focused gives it up, and the
        // dialog's own default button shows it again.
        HWND old = GetFocus();
        if (old && old != def && (DlgCode(old, nullptr) & DLGC_DEFPUSHBUTTON))
            SetDefaultLook(old, false);
        if (def)
            SetDefaultLook(def, true);
    }
    SetFocus(control);
    // Edits that ask for it get their whole text selected, so that typing replaces it.
    if (code & DLGC_HASSETSEL)
        SendMessageA(control, EM_SETSEL, 0, -1);
}

HWND FirstTabStop(HWND dialog)
{
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    return first;
}

// What a dialog does when its procedure leaves a message unhandled. DialogWndProc ends here, and
// `d` can be null for messages that arrive while the window is still being created.
LRESULT DialogDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogData* d = Data(hwnd);
    switch (message)
    {
    case WM_ERASEBKGND:
    {
        HDC dc = reinterpret_cast<HDC>(wParam);
        // The brush is requested through the window, which gives the dialog procedure a chance to
        // colour the background.
        HBRUSH b =
            reinterpret_cast<HBRUSH>(SendMessageA(hwnd, WM_CTLCOLORDLG, wParam, LPARAM(hwnd)));
        if (!b)
            b = GetSysColorBrush(COLOR_BTNFACE);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, b);
        return 1;
    }
    case WM_CLOSE:
    {
        // Closing is turned into a Cancel command and the window is not destroyed here; the dialog
        // procedure decides what follows. With a disabled Cancel button the request is dropped,
        // and with no such button the command is still posted.
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(cancel));
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
        {
            // Remembers the focused control for the next activation, but only if it lies inside
            // this dialog.
            HWND f = GetFocus();
            if (d && f && IsChild(hwnd, f))
                d->savedFocus = f;
        }
        else if (d)
        {
            HWND f = d->savedFocus && IsWindow(d->savedFocus) ? d->savedFocus : FirstTabStop(hwnd);
            if (f)
                DlgSetFocus(hwnd, f);
            else
                SetFocus(hwnd);
        }
        return 0;
    case WM_SETFOCUS:
        if (d)
        {
            // Focus given to the dialog window itself is handed on to a control. If there is no
            // tab stop, it stays on the dialog.
            HWND f = d->savedFocus && IsWindow(d->savedFocus) ? d->savedFocus : FirstTabStop(hwnd);
            if (f)
                DlgSetFocus(hwnd, f);
        }
        return 0;
    case DM_GETDEFID:
        if (d && d->defId)
            return MAKELRESULT(WORD(d->defId), DC_HASDEFID);
        return 0;
    case DM_SETDEFID:
        if (d)
        {
            // The old button loses the default look before the id changes, since afterwards it
            // could no longer be found through `defId`.
            HWND old = GetDlgItem(hwnd, d->defId);
            if (old)
                SetDefaultLook(old, false);
            d->defId = int(wParam);
            HWND now = GetDlgItem(hwnd, d->defId);
            if (now)
                SetDefaultLook(now, true);
        }
        return TRUE;
    case WM_NEXTDLGCTL:
    {
        // With a nonzero lParam, wParam is the handle of the target; otherwise wParam is a
        // direction, nonzero meaning the previous tab stop.
        HWND target = lParam ? reinterpret_cast<HWND>(wParam)
                             : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
        if (target)
            DlgSetFocus(hwnd, target);
        return 0;
    }
    case WM_GETFONT:
        return d ? LRESULT(d->font) : 0;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORMSGBOX:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
        // The last point at which the font can be released: the controls that draw with it are
        // gone by now, and the data goes with the window.
        if (d && d->ownFont && d->font)
            DeleteObject(d->font), d->font = nullptr;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// Window procedure of the dialog class. The dialog procedure sees a message first; a zero answer
// passes it on to DialogDefault, and a nonzero one ends the handling here.
LRESULT CALLBACK DialogWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(hwnd, kDlgProc));
    if (proc)
    {
        // Cleared first, so that a procedure that returns TRUE without storing a result answers 0
        // and not the value left by an earlier message.
        SetWindowLongPtrA(hwnd, kMsgResult, 0);
        INT_PTR r = proc(hwnd, message, wParam, lParam);
        // The procedure may have destroyed the dialog; its extra bytes must not be read after
        // that.
        if (!W(hwnd))
            return r;
        // These messages answer with the procedure's own result.
        switch (message)
        {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_INITDIALOG:
            if (r)
                return r;
            break;
        default:
            // For all other messages the return value just means "handled", and the answer itself
            // is what the procedure stored in DWLP_MSGRESULT.
            if (r)
                return GetWindowLongPtrA(hwnd, kMsgResult);
            break;
        }
    }
    return DialogDefault(hwnd, message, wParam, lParam);
}

std::string ClassFor(const MrvDialogItem& it)
{
    // Templates can name the six standard classes by these ordinals in place of a string. Any
    // other value falls back to the name in the item.
    switch (it.classOrdinal)
    {
    case 0x80:
        return WC_BUTTON;
    case 0x81:
        return WC_EDIT;
    case 0x82:
        return WC_STATIC;
    case 0x83:
        return WC_LISTBOX;
    case 0x84:
        return WC_SCROLLBAR;
    case 0x85:
        return WC_COMBOBOX;
    default:
        return it.className;
    }
}
} // namespace

HFONT DefaultGuiFont()
{
    return reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// A control that was never given a font draws with the default GUI font, so the result can be used
// without a null test.
HFONT ControlFont(HWND h)
{
    WndPtr w = W(h);
    return w && w->font ? w->font : DefaultGuiFont();
}

DWORD ControlStyle(HWND h)
{
    return DWORD(GetWindowLongA(h, GWL_STYLE));
}

bool HeadlessNoInput()
{
    return MrvIsHeadless() != 0;
}

// Runs messages until `done`, which is a reference that handlers called from inside the loop are
// expected to set. `kind` goes both to the message filter and to the owner as the idle reason.
void ModalLoop(bool& done, HWND owner, HWND source, int kind, HWND dialog)
{
    // Limits WM_ENTERIDLE to one per quiet period: it is sent when the queue first runs empty and
    // again only after another message has been taken out.
    bool idleSent = false;
    while (!done)
    {
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
        {
            if (!idleSent && owner && IsWindow(owner))
            {
                idleSent = true;
                if (!dialog || !(GetWindowLongA(dialog, GWL_STYLE) & DS_NOIDLEMSG))
                    SendMessageA(owner, WM_ENTERIDLE, WPARAM(kind), LPARAM(source));
                // Goes round again rather than on to GetMessageA, because the owner's idle handler
                // may have set `done` or posted something.
                continue;
            }
        }
        // Tested once more before GetMessageA, which would block on an empty queue although the
        // loop is already over.
        if (done)
            break;
        if (!GetMessageA(&msg, nullptr, 0, 0))
        {
            // WM_QUIT has been taken from the queue here, so it is posted again for the outer loop
            // that has to end with it.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        idleSent = false;
        if (CallMsgFilterA(&msg, kind))
            continue;
        // A message that IsDialogMessageA accepts has already been dispatched there; dispatching
        // it below would deliver it twice.
        if (dialog && IsWindow(dialog) && IsDialogMessageA(dialog, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Builds the dialog window and its controls, all without sending WM_INITDIALOG or showing the
// dialog; StartDialog does both. Between the two steps the callers can apply initial list
// contents. Returns null for an unreadable template or a failed window.
HWND CreateDialogFromTemplate(HINSTANCE module, const void* data, DWORD size, HWND owner,
                              DLGPROC proc, LPARAM param, bool modal)
{
    MrvDialogTemplate t;
    if (!data || !MrvParseDialogTemplate(data, size, &t))
        return nullptr;
    // The font and its base units.
    HFONT font = nullptr;
    bool ownFont = false;
    if (t.style & DS_SETFONT)
    {
        LOGFONTA lf{};
        // Points to pixels at 96 dpi, negative to ask for character height: 8 points give
        // MulDiv(8, 96, 72) = 11, so -11. A missing size counts as 8.
        lf.lfHeight = -MulDiv(t.pointSize ? t.pointSize : 8, 96, 72);
        lf.lfWeight = t.weight ? t.weight : FW_NORMAL;
        lf.lfItalic = t.italic;
        lf.lfCharSet = t.charset;
        // `lf` starts zeroed and the last byte is never written, so a face name that is too long
        // is cut but still terminated.
        std::strncpy(lf.lfFaceName, t.typeface.c_str(), LF_FACESIZE - 1);
        font = CreateFontIndirectA(&lf);
        ownFont = true;
    }
    else
        font = DefaultGuiFont();
    SIZE bu = BaseUnitsOf(font);
    // Dialog units to pixels, rounded by MulDiv. With base units of 6 by 13, a 50 by 14 button
    // becomes 75 by 23 pixels.
    auto dx = [&](int v) { return MulDiv(v, bu.cx, 4); };
    auto dy = [&](int v) { return MulDiv(v, bu.cy, 8); };
    DWORD style = t.style;
    RECT r{0, 0, dx(t.cx), dy(t.cy)};
    // The template gives the client size; this grows it by frame, caption and menu. The left and
    // top edges become zero or negative, which is used below to position the window.
    AdjustWindowRectEx(&r, style & ~DWORD(WS_VISIBLE), !t.menu.empty() || t.menuOrdinal,
                       t.exStyle | ((style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0));
    int x = dx(t.x), y = dy(t.y);
    if (!(style & WS_CHILD))
    {
        if (owner && !(style & DS_ABSALIGN))
        {
            // Without DS_ABSALIGN the template's position counts from the owner's client area, so
            // it is moved to screen coordinates.
            POINT o{0, 0};
            ClientToScreen(owner, &o);
            x += o.x, y += o.y;
        }
        if (style & DS_CENTER)
        {
            // Centres over the owner's top-level window, or on the screen if there is no owner.
            // This replaces the position worked out above.
            RECT area{0, 0, MrvScreenSize().cx, MrvScreenSize().cy};
            if (owner)
                GetWindowRect(GetAncestor(owner, GA_ROOT), &area);
            x = area.left + (Width(area) - Width(r)) / 2;
            y = area.top + (Height(area) - Height(r)) / 2;
            // Over a small owner near the edge, the whole dialog stays on
            // the screen, its caption first.
            x = std::max(0, std::min(x, int(MrvScreenSize().cx) - Width(r)));
            y = std::max(0, std::min(y, int(MrvScreenSize().cy) - Height(r)));
        }
        else
            x += r.left, y += r.top;
    }
    HMENU menu = nullptr;
    if (!t.menu.empty() || t.menuOrdinal)
        menu = LoadMenuA(module, t.menuOrdinal ? MAKEINTRESOURCE(t.menuOrdinal) : t.menu.c_str());
    DWORD ex = t.exStyle | ((style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
    std::string cls = t.className.empty() ? std::string("#32770") : t.className;
    // Created hidden even if the template says visible, so that the user does not see it being
    // filled. At this stage the dialog has neither data nor procedure, so creation messages do not
    // reach the caller's procedure.
    HWND dlg = CreateWindowExA(ex, t.classOrdinal ? "#32770" : cls.c_str(), t.title.c_str(),
                               style & ~DWORD(WS_VISIBLE), x, y, Width(r), Height(r), owner, menu,
                               module, nullptr);
    if (!dlg)
        return nullptr;
    WndPtr w = W(dlg);
    auto data2 = std::make_unique<DialogData>();
    data2->font = font;
    data2->ownFont = ownFont;
    data2->baseX = bu.cx;
    data2->baseY = bu.cy;
    data2->modal = modal;
    // A class registered by the application may have reserved fewer extra bytes than the dialog
    // slots need.
    if (w->extra.size() < size_t(kExtra))
        w->extra.resize(size_t(kExtra), 0);
    // The window owns the data from here on, and with it the font: destroying the dialog now
    // releases both.
    w->control = std::move(data2);
    // From now on the procedure receives messages, including those the controls send while they
    // are created below.
    SetWindowLongPtrA(dlg, kDlgProc, LONG_PTR(proc));
    w->font = font;
    // The controls, in template order (so in tab order).
    for (const MrvDialogItem& it : t.items)
    {
        std::string c = ClassFor(it);
        std::string text = it.textOrdinal ? std::string("\xFF") + char(it.textOrdinal & 0xFF) +
                                                char(it.textOrdinal >> 8)
                                          : it.text;
        // The style bit is forced, as the controls must be children of the dialog whatever the
        // template says.
        DWORD cs = it.style | WS_CHILD;
        DWORD cex = it.exStyle | WS_EX_NOPARENTNOTIFY;
        // The dialog manager gives bordered edits and lists the sunken 3-D edge.
        if ((cs & WS_BORDER) &&
            (strcasecmp(c.c_str(), WC_EDIT) == 0 || strcasecmp(c.c_str(), WC_LISTBOX) == 0))
        {
            cs &= ~DWORD(WS_BORDER);
            cex |= WS_EX_CLIENTEDGE;
        }
        // Also created hidden, and shown below once image and font are set. The menu argument
        // carries the id of a child window, cut to 16 bits, and the item's extra data goes along
        // as the creation parameter.
        HWND ctl = CreateWindowExA(cex, c.c_str(), it.textOrdinal ? nullptr : text.c_str(),
                                   cs & ~DWORD(WS_VISIBLE), dx(it.x), dy(it.y), dx(it.cx),
                                   dy(it.cy), dlg, reinterpret_cast<HMENU>(UINT_PTR(WORD(it.id))),
                                   module, it.extra.empty() ? nullptr : (void*)it.extra.data());
        if (!ctl)
        {
            // One failed control makes the whole dialog fail unless DS_NOFAILCREATE is set, in
            // which case it is left out. Destroying the dialog takes the controls made so far with
            // it.
            if (!(style & DS_NOFAILCREATE))
            {
                DestroyWindow(dlg);
                return nullptr;
            }
            continue;
        }
        if (it.textOrdinal)
        {
            // An icon or bitmap named by id.
            HANDLE img = (it.style & 0x1F) == SS_BITMAP
                             ? HANDLE(LoadBitmapA(module, MAKEINTRESOURCE(it.textOrdinal)))
                             : HANDLE(LoadIconA(module, MAKEINTRESOURCE(it.textOrdinal)));
            if (img)
                SendMessageA(ctl, STM_SETIMAGE,
                             (it.style & 0x1F) == SS_BITMAP ? IMAGE_BITMAP : IMAGE_ICON,
                             LPARAM(img));
        }
        // No redraw is requested, since the control is not visible yet.
        SendMessageA(ctl, WM_SETFONT, WPARAM(font), FALSE);
        if (it.style & WS_VISIBLE)
            ShowWindow(ctl, SW_SHOWNA);
        // A default push button is the dialog's default.
        if (c == WC_BUTTON && (it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            if (auto* dd = Data(dlg))
                dd->defId = int(WORD(it.id));
    }
    return dlg;
}

/// Runs WM_INITDIALOG and shows the dialog.
bool StartDialog(HWND dlg, LPARAM param, bool visible)
{
    // The procedure receives the first tab stop as the proposed focus. Controls must therefore
    // exist in full before this point.
    HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
    LRESULT r = SendMessageA(dlg, WM_INITDIALOG, WPARAM(first), param);
    // The procedure may have destroyed the dialog during WM_INITDIALOG; callers must not use the
    // handle when this returns false.
    if (!IsWindow(dlg))
        return false;
    if (r)
    {
        // Looked up again, because the procedure may have hidden, disabled or added controls. For
        // a dialog that is not shown yet, the saved focus is what the later activation uses.
        first = GetNextDlgTabItem(dlg, nullptr, FALSE);
        if (first)
        {
            if (auto* d = Data(dlg))
                d->savedFocus = first;
        }
    }
    if (visible)
        ShowWindow(dlg, SW_SHOWNORMAL);
    // A FALSE answer means that the procedure has set the focus itself, so it is left where it is.
    if (r && IsWindowVisible(dlg))
    {
        HWND f = GetNextDlgTabItem(dlg, nullptr, FALSE);
        if (f)
            DlgSetFocus(dlg, f);
    }
    return true;
}

// Runs an already started dialog to its end, destroys it and returns its result. A dialog that was
// ended during WM_INITDIALOG passes straight through the loop. The result is -1 if the window was
// destroyed without going through EndDialog.
INT_PTR RunModal(HWND dlg, HWND owner)
{
    // The owner may be a child control; what has to be blocked is the top-level window around it.
    HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    // A window that was disabled before stays disabled afterwards. This keeps nested modal dialogs
    // from unlocking a window that an outer one has locked.
    bool reenable = top && IsWindowEnabled(top);
    if (reenable)
        EnableWindow(top, FALSE);
    DialogData* d = Data(dlg);
    if (d)
        d->modal = true;
    bool done = d ? d->ended : true;
    if (!done && MrvIsUnattended())
    {
        // No user: cancel as Esc would, and end whatever the dialog does.
        std::string caption = WindowText(dlg);
        MrvUnattendedAnswer(caption.c_str(), "dialog", "Cancel");
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     LPARAM(GetDlgItem(dlg, IDCANCEL)));
        // The Cancel command may have ended or destroyed the dialog, so its data is fetched anew.
        // If it is still running, it is ended here so that the loop cannot wait for a user who is
        // not there.
        if (DialogData* dd = Data(dlg); dd && !dd->ended)
            EndDialog(dlg, IDCANCEL);
    }
    // The loop checks `done` through the dialog's data, which EndDialog sets.
    struct Watch
    {
        HWND dlg;
        bool done = false;
    };
    bool finished = false;
    while (!finished)
    {
        // Fetched anew on every round: the message just handled can have destroyed the dialog and
        // its data.
        DialogData* dd = Data(dlg);
        if (!dd || dd->ended)
            break;
        bool stop = false;
        // One message at a time, so EndDialog can end the loop.
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
        {
            // Sent each time the queue is found empty. The owner may react by ending the dialog,
            // which is why its state is checked again right after.
            if (top && IsWindow(top))
                SendMessageA(top, WM_ENTERIDLE, MSGF_DIALOGBOX, LPARAM(dlg));
            dd = Data(dlg);
            if (!dd || dd->ended)
                break;
            // Without input the wait is done here instead of in GetMessageA, and the loop then
            // starts over, so the dialog's state and the owner's idle message come round after
            // each wake-up. The second peek catches what the idle handler posted.
            if (HeadlessNoInput() && !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
            {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
                continue;
            }
        }
        if (!GetMessageA(&msg, nullptr, 0, 0))
        {
            // The quit request ends this dialog and is posted again for the loops outside it.
            PostQuitMessage(int(msg.wParam));
            stop = true;
        }
        else if (!CallMsgFilterA(&msg, MSGF_DIALOGBOX) && !IsDialogMessageA(dlg, &msg))
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        finished = stop;
    }
    (void)done;
    INT_PTR result = -1;
    // Read before DestroyWindow, which frees the data.
    if (DialogData* dd = Data(dlg))
        result = dd->result;
    // The owner is enabled before the dialog goes, since a disabled window cannot take over the
    // activation; otherwise it could pass to another application.
    if (reenable && IsWindow(top))
        EnableWindow(top, TRUE);
    if (IsWindow(dlg))
        DestroyWindow(dlg);
    if (top && IsWindow(top) && GetActiveWindow() == nullptr)
        SetActiveWindow(top);
    return result;
}

// Finds a dialog template and its byte size in the module. `size` is written only on success.
const void* DialogResource(HINSTANCE module, LPCSTR name, DWORD* size)
{
    HRSRC r = FindResourceA(module, name, RT_DIALOG);
    if (!r)
        return nullptr;
    *size = SizeofResource(module, r);
    return LockResource(LoadResource(module, r));
}

void ApplyInitOf(HINSTANCE module, LPCSTR name, HWND dlg)
{
    // Having no such resource is normal and leaves the dialog as it is.
    HRSRC r = FindResourceA(module, name, RT_DLGINIT);
    if (!r)
        return;
    MrvApplyDialogInit(dlg, LockResource(LoadResource(module, r)), SizeofResource(module, r));
}

struct Registrar
{
    Registrar()
    {
        // The registration has to reserve the extra bytes, because DialogWndProc reads its
        // procedure slot from the first message on.
        RegisterSystemClass("#32770", DialogWndProc, CS_SAVEBITS | CS_DBLCLKS, kExtra,
                            LoadCursorA(nullptr, IDC_ARROW), nullptr);
    }
};

// Later calls do nothing, so it can be called from several places that need the class.
void RegisterDialogClass()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Registrar();
}
} // namespace mrv

using namespace mrv;

/// A template from a resource is read no further than the resource ends;
/// one the caller built in memory carries no size (as on Windows).
static DWORD TemplateSpan(const void* tmpl)
{
    // 0 stands for memory that is not part of a known resource; the parser then gets 64 KiB as its
    // limit.
    DWORD span = tmpl ? MrvResourceSpan(tmpl) : 0;
    return span ? span : 0x10000;
}

HWND CreateDialogIndirectParamA(HINSTANCE module, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc,
                                LPARAM param)
{
    DWORD size = TemplateSpan(tmpl);
    HWND dlg = CreateDialogFromTemplate(module, tmpl, size, owner, proc, param, false);
    if (!dlg)
        return nullptr;
    bool visible = false;
    MrvDialogTemplate t;
    // Parsed a second time just for WS_VISIBLE, which was held back when the window was created.
    if (MrvParseDialogTemplate(tmpl, size, &t))
        visible = (t.style & WS_VISIBLE) != 0;
    if (!StartDialog(dlg, param, visible))
        return nullptr;
    return dlg;
}

HWND CreateDialogParamA(HINSTANCE module, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    DWORD size = 0;
    const void* data = DialogResource(module, name, &size);
    if (!data)
        return nullptr;
    HWND dlg = CreateDialogFromTemplate(module, data, size, owner, proc, param, false);
    if (!dlg)
        return nullptr;
    // Has to come before StartDialog, so that the lists are filled when the procedure handles
    // WM_INITDIALOG and selects an entry.
    ApplyInitOf(module, name, dlg);
    MrvDialogTemplate t;
    MrvParseDialogTemplate(data, size, &t);
    if (!StartDialog(dlg, param, (t.style & WS_VISIBLE) != 0))
        return nullptr;
    return dlg;
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE module, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc,
                                LPARAM param)
{
    // Returns -1 if the dialog cannot be created. The template's own WS_VISIBLE is not consulted,
    // as a modal dialog is shown in any case.
    HWND dlg = CreateDialogFromTemplate(module, tmpl, TemplateSpan(tmpl), owner, proc, param, true);
    if (!dlg)
        return -1;
    if (!StartDialog(dlg, param, false))
        return Data(dlg) ? Data(dlg)->result : -1;
    // A procedure that calls EndDialog during WM_INITDIALOG never has its window shown. RunModal
    // is still needed to collect the result and destroy the window.
    if (DialogData* d = Data(dlg); d && !d->ended)
        ShowWindow(dlg, SW_SHOWNORMAL);
    return RunModal(dlg, owner);
}

INT_PTR DialogBoxParamA(HINSTANCE module, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    DWORD size = 0;
    const void* data = DialogResource(module, name, &size);
    if (!data)
        return -1;
    HWND dlg = CreateDialogFromTemplate(module, data, size, owner, proc, param, true);
    if (!dlg)
        return -1;
    ApplyInitOf(module, name, dlg);
    if (!StartDialog(dlg, param, false))
        return -1;
    if (DialogData* d = Data(dlg); d && !d->ended)
        ShowWindow(dlg, SW_SHOWNORMAL);
    return RunModal(dlg, owner);
}

// Only marks the dialog as ended and hides it; RunModal destroys it once control is back in its
// loop. The calling procedure can therefore go on using the window until it returns. A second call
// before that replaces the result.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    DialogData* d = Data(dialog);
    if (!d)
        return FALSE;
    d->ended = true;
    d->result = result;
    if (d->modal)
    {
        // Enabled before the dialog is hidden, so that the owner is able to receive the
        // activation.
        HWND owner = GetWindow(dialog, GW_OWNER);
        if (owner)
            EnableWindow(owner, TRUE);
        ShowWindow(dialog, SW_HIDE);
        PostMessageA(dialog, WM_NULL, 0, 0); // wakes the modal loop
    }
    else
        ShowWindow(dialog, SW_HIDE); // a modeless dialog is hidden, not destroyed
    return TRUE;
}

// Sends the parsed entries to their controls in stored order. FALSE means unreadable data; an
// entry whose control does not exist is skipped and still counts as success.
BOOL MrvApplyDialogInit(HWND dialog, const void* data, DWORD size)
{
    std::vector<MrvDialogInitEntry> entries;
    if (!MrvParseDialogInit(data, size, &entries))
        return FALSE;
    for (const auto& e : entries)
    {
        HWND c = GetDlgItem(dialog, e.control);
        if (!c)
            continue;
        // 0x0403 in the data is sent as CB_ADDSTRING; other message numbers go out unchanged.
        UINT msg = e.message == 0x0403 ? CB_ADDSTRING : e.message;
        SendMessageA(c, msg, 0, LPARAM(e.text.c_str()));
    }
    return TRUE;
}

// Next or previous tab stop in child order, wrapping at the ends. A null `control` starts from the
// outside, so the result is the first stop, or the last one when going back.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> kids;
    {
        WndPtr w = W(dialog);
        if (!w)
            return nullptr;
        // The list is copied under the lock and walked without it, so no lock is held during the
        // style checks.
        WinGuard g(WinLock());
        kids = w->children;
    }
    if (kids.empty())
        return nullptr;
    HWND start = control ? DialogChild(dialog, control) : nullptr;
    size_t n = kids.size();
    // `n` marks "no start", which covers a null control, the dialog itself and a window outside
    // it.
    size_t at = start ? size_t(std::find(kids.begin(), kids.end(), start) - kids.begin()) : n;
    if (at >= n)
    {
        // Without a start: the first (or last) tab stop.
        for (size_t i = 0; i < n; ++i)
        {
            HWND h = kids[previous ? n - 1 - i : i];
            if (IsTabStop(h))
                return h;
        }
        return nullptr;
    }
    for (size_t k = 1; k <= n; ++k)
    {
        // Adding `n` keeps the index from going below zero: with 4 children, going back from 0
        // gives (0 + 4 - 1) % 4 = 3. At k = n the search is back at the start.
        size_t i = previous ? (at + n - k) % n : (at + k) % n;
        if (IsTabStop(kids[i]))
            return kids[i];
    }
    return start;
}

// Like the tab search, but within one WS_GROUP group and without regard to WS_TABSTOP. Returns
// null if the control is not in the dialog.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> kids;
    {
        WndPtr w = W(dialog);
        if (!w)
            return nullptr;
        WinGuard g(WinLock());
        kids = w->children;
    }
    HWND start = control ? DialogChild(dialog, control) : nullptr;
    auto it = std::find(kids.begin(), kids.end(), start);
    if (it == kids.end())
        return nullptr;
    size_t at = size_t(it - kids.begin()), n = kids.size();
    // The group: from the last WS_GROUP at or before `at` up to the next WS_GROUP.
    size_t first = at;
    // If no earlier control has WS_GROUP, the group begins at the first child.
    while (first > 0 && !(GetWindowLongA(kids[first], GWL_STYLE) & WS_GROUP))
        --first;
    size_t last = at + 1;
    while (last < n && !(GetWindowLongA(kids[last], GWL_STYLE) & WS_GROUP))
        ++last;
    size_t size = last - first;
    for (size_t k = 1; k <= size; ++k)
    {
        // Wraps inside the group: with members 2 to 4, `size` is 3 and the step forward from 4
        // gives 2 + (2 + 1) % 3 = 2.
        size_t i = first + (previous ? (at - first + size - k) % size : (at - first + k) % size);
        WndPtr w = W(kids[i]);
        if (w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED))
            return kids[i];
    }
    return start;
}

// Handles navigation keys and dispatches everything else itself. TRUE means that the message is
// used up and the caller must not dispatch it again; FALSE means that it does not belong to this
// dialog.
BOOL IsDialogMessageA(HWND dialog, LPMSG msg)
{
    if (!msg || !IsWindow(dialog))
        return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))
        return FALSE;
    if (CallMsgFilterA(msg, MSGF_DIALOGBOX))
        return TRUE;
    HWND focus = msg->hwnd;
    if (msg->message == WM_KEYDOWN)
    {
        // The message is passed along, so a control can claim single keys, such as Enter in a
        // multi-line edit.
        UINT code = DlgCode(focus, msg);
        if (code & DLGC_WANTMESSAGE)
        {
            DispatchMessageA(msg);
            return TRUE;
        }
        switch (msg->wParam)
        {
        case VK_TAB:
            // Leaving the switch means no navigation: the key is translated and dispatched at the
            // end like ordinary input.
            if (code & DLGC_WANTTAB)
                break;
            {
                bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
                // If the dialog itself has the focus there is no current control, and Tab goes to
                // the first or, with Shift, the last stop.
                HWND next = GetNextDlgTabItem(dialog, focus == dialog ? nullptr : focus, back);
                if (next)
                    DlgSetFocus(dialog, next);
            }
            return TRUE;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (code & DLGC_WANTARROWS)
                break;
            {
                bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                HWND next = GetNextDlgGroupItem(dialog, focus, back);
                // A group of one gives back the same control, which must not be clicked again.
                if (next && next != focus)
                {
                    DlgSetFocus(dialog, next);
                    // Arrow keys select radio buttons as they move, so the newly focused one is
                    // clicked as well.
                    if (DlgCode(next, nullptr) & DLGC_RADIOBUTTON)
                        SendMessageA(next, BM_CLICK, 0, 0);
                }
            }
            return TRUE;
        case VK_RETURN:
        {
            if (code & DLGC_WANTALLKEYS)
                break;
            HWND target = nullptr;
            // A focused push button takes Enter itself, as it carries the default look; from other
            // controls it goes to the dialog's default button.
            if (code & DLGC_DEFPUSHBUTTON)
                target = focus;
            else
                target = DefButton(dialog);
            int id = target ? GetDlgCtrlID(target) : IDOK;
            // Enter on a disabled default button is swallowed. With no default button at all, IDOK
            // is sent with a null control.
            if (target && !IsWindowEnabled(target))
                return TRUE;
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(target));
            return TRUE;
        }
        case VK_ESCAPE:
        {
            // Esc works without a Cancel button too; a disabled one blocks it.
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (cancel && !IsWindowEnabled(cancel))
                return TRUE;
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(cancel));
            return TRUE;
        }
        default:
            break;
        }
    }
    else if (msg->message == WM_CHAR || msg->message == WM_SYSCHAR)
    {
        UINT code = DlgCode(focus, msg);
        // Plain characters go to controls that take text. Alt combinations skip this test, so
        // mnemonics work from inside an edit.
        if (msg->message == WM_CHAR && (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)))
        {
            DispatchMessageA(msg);
            return TRUE;
        }
        if (msg->message == WM_CHAR &&
            (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 27))
            return TRUE; // the key down did the work
        // Mnemonics: a control whose text has "&<char>".
        char want = char(tolower(int(msg->wParam & 0xFF)));
        // Copied under the lock, since the loop below sends messages, and these must not run while
        // it is held.
        std::vector<HWND> kids;
        {
            WinGuard g(WinLock());
            if (WndPtr w = W(dialog))
                kids = w->children;
        }
        for (size_t i = 0; i < kids.size(); ++i)
        {
            HWND k = kids[i];
            if (!IsWindowVisible(k) || !IsWindowEnabled(k))
                continue;
            std::string text = WindowText(k);
            // A doubled ampersand is a literal one and is stepped over: in "A&&B &Save" the search
            // moves from position 1 to 5 and finds S. An ampersand at the very end marks nothing.
            size_t p = text.find('&');
            while (p != std::string::npos && p + 1 < text.size() && text[p + 1] == '&')
                p = text.find('&', p + 2);
            if (p == std::string::npos || p + 1 >= text.size() ||
                tolower((unsigned char)text[p + 1]) != want)
                continue;
            UINT kc = DlgCode(k, nullptr);
            if (kc & DLGC_STATIC)
            {
                // A label gives the focus to the next control.
                HWND next = GetNextDlgTabItem(dialog, k, FALSE);
                if (next)
                    DlgSetFocus(dialog, next);
                return TRUE;
            }
            if (kc & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_BUTTON | DLGC_RADIOBUTTON))
            {
                // The focus goes first, so the button is already focused when its click handler
                // runs.
                DlgSetFocus(dialog, k);
                SendMessageA(k, BM_CLICK, 0, 0);
                return TRUE;
            }
            DlgSetFocus(dialog, k);
            return TRUE;
        }
        // An Alt character that matched nothing goes to the focused window, whose default handling
        // can look for a menu with that letter.
        if (msg->message == WM_SYSCHAR)
        {
            DispatchMessageA(msg);
            return TRUE;
        }
    }
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? SetWindowTextA(c, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c)
    {
        // The buffer is emptied when the control is missing, so the caller never reads what was in
        // it before.
        if (buffer && size > 0)
            buffer[0] = 0;
        return 0;
    }
    return UINT(GetWindowTextA(c, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    char buf[32];
    // The same bits print differently: 0xFFFFFFFF is "-1" when signed and "4294967295" when not.
    if (isSigned)
        std::snprintf(buf, sizeof buf, "%d", int(value));
    else
        std::snprintf(buf, sizeof buf, "%u", value);
    return SetDlgItemTextA(dialog, id, buf);
}

// Reads a whole decimal number, with blanks allowed around it. Since failure also returns 0,
// `translated` is what tells it from a real zero; it is set to TRUE only at the very end.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    if (translated)
        *translated = FALSE;
    char buf[64];
    if (!GetDlgItemTextA(dialog, id, buf, sizeof buf))
        return 0;
    const char* p = buf;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool neg = false;
    // For an unsigned read the minus sign is not consumed, so "-5" fails at the digit test below.
    if (*p == '-' && isSigned)
        neg = true, ++p;
    else if (*p == '+')
        ++p;
    if (*p < '0' || *p > '9')
        return 0;
    unsigned long long v = 0;
    while (*p >= '0' && *p <= '9')
    {
        v = v * 10 + unsigned(*p++ - '0');
        // Checked after every digit, so `v` stays far below the limit of 64 bits however many
        // digits follow.
        if (v > 0xFFFFFFFFull)
            return 0;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    // Text after the number, as in "12 cm", makes the whole read fail.
    if (*p)
        return 0;
    // The negative range reaches one further: -2147483648 is accepted, while 2147483648 is not.
    if (isSigned && (neg ? v > 0x80000000ull : v > 0x7FFFFFFFull))
        return 0;
    if (translated)
        *translated = TRUE;
    return neg ? UINT(-(long long)v) : UINT(v);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return FALSE;
    SendMessageA(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? UINT(SendMessageA(c, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    // Clears every button in the id range but `check`. Ids without a control are skipped, and a
    // `check` outside the range clears them all.
    for (int id = first; id <= last; ++id)
        if (HWND c = GetDlgItem(dialog, id))
            SendMessageA(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessageA(c, message, wParam, lParam) : 0;
}

LONG GetDialogBaseUnits()
{
    SIZE s = BaseUnitsOf(DefaultGuiFont());
    // Width in the low word and height in the high word, for the default GUI font. A dialog with
    // its own font has other units; MapDialogRect takes those into account.
    return MAKELONG(WORD(s.cx), WORD(s.cy));
}

BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    if (!rect)
        return FALSE;
    int bx = 6, by = 13;
    // Uses the units the dialog was laid out with, so mapped sizes match its controls. At 6 by 13,
    // a right edge of 100 becomes 150 and a bottom edge of 50 becomes 81.
    if (DialogData* d = Data(dialog))
        bx = d->baseX, by = d->baseY;
    else
    {
        LONG u = GetDialogBaseUnits();
        bx = LOWORD(u), by = HIWORD(u);
    }
    rect->left = MulDiv(rect->left, bx, 4);
    rect->right = MulDiv(rect->right, bx, 4);
    rect->top = MulDiv(rect->top, by, 8);
    rect->bottom = MulDiv(rect->bottom, by, 8);
    return TRUE;
}

// For window classes of the application that are used as dialogs. It calls the dialog procedure
// itself, so a dialog procedure must not call it for its own message: that would recurse without
// end.
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DialogWndProc(dialog, message, wParam, lParam);
}

// ---- message boxes ------------------------------------------------------------------------------

void MrvSetMessageBoxHook(MrvMessageBoxHook hook)
{
    // One hook for the whole process; a new one replaces the old, and null removes it.
    gBoxHook = hook;
}

namespace
{
struct BoxState
{
    int answer = 0;
};

// A clicked button ends the box with its own id as the result. TRUE for WM_INITDIALOG leaves the
// choice of focus to StartDialog.
INT_PTR CALLBACK BoxProc(HWND h, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
    {
        EndDialog(h, LOWORD(wParam));
        return TRUE;
    }
    if (message == WM_INITDIALOG)
        return TRUE;
    return FALSE;
}

/// A dialog template in memory (DLGTEMPLATEEX) built item by item.
struct TemplateWriter
{
    std::vector<BYTE> b;
    // Low byte first, as the template format requires.
    void W16(WORD v) { b.push_back(BYTE(v)), b.push_back(BYTE(v >> 8)); }
    void W32(DWORD v) { W16(WORD(v)), W16(WORD(v >> 16)); }
    void Str(const std::string& s)
    {
        // UTF-8 to UTF-16 for the template.
        for (size_t i = 0; i < s.size();)
        {
            unsigned char c = (unsigned char)s[i];
            unsigned v = c;
            int extra = c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            // Example: the bytes C3 A9 give 0x03, then (0x03 << 6) | 0x29 = 0xE9. A sequence cut
            // off by the end of the string is written as its bare lead byte.
            if (extra && i + extra < s.size() + 0)
            {
                v = c & (extra == 1 ? 0x1F : 0x0F);
                for (int k = 1; k <= extra && i + k < s.size(); ++k)
                    v = (v << 6) | ((unsigned char)s[i + k] & 0x3F);
            }
            W16(WORD(v));
            i += size_t(extra) + 1;
        }
        W16(0);
    }
    void Align()
    {
        // Items in a template start on 4-byte boundaries counted from its beginning, which is
        // where this buffer starts.
        while (b.size() % 4)
            b.push_back(0);
    }
};
} // namespace

// Tries in turn the hook, the unattended answer and the text output for when no presenter starts,
// and only then builds a template in memory and runs it as a modal dialog. Returns the id of the
// chosen button.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    if (!caption)
        caption = "Error";
    if (!text)
        text = "";
    // A hook that returns 0 declines, and the box goes on as usual.
    if (gBoxHook)
        if (int a = gBoxHook(text, caption, type))
            return a;
    // Button ids by box type, with 0 filling unused places. `names` below is indexed by these ids.
    static const int sets[6][3] = {{IDOK, 0, 0},
                                   {IDOK, IDCANCEL, 0},
                                   {IDABORT, IDRETRY, IDIGNORE},
                                   {IDYES, IDNO, IDCANCEL},
                                   {IDYES, IDNO, 0},
                                   {IDRETRY, IDCANCEL, 0}};
    static const char* names[] = {"", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&Yes", "&No"};
    UINT kind = type & MB_TYPEMASK;
    // Unknown types become a box with just OK, which keeps the index within the table.
    if (kind > 5)
        kind = 0;
    int count = sets[kind][2] ? 3 : sets[kind][1] ? 2 : 1;
    // The mask holds the button's index in its second byte: MB_DEFBUTTON2 gives 1. An index beyond
    // the last button is cut to it.
    int def = std::min(count - 1, int((type & MB_DEFMASK) >> 8));
    if (MrvIsUnattended())
    {
        std::string answer = names[sets[kind][def]];
        answer.erase(std::remove(answer.begin(), answer.end(), '&'), answer.end());
        MrvUnattendedAnswer(caption, text, answer.c_str());
        return sets[kind][def];
    }
    if (!MrvStartPresenter())
    {
        // The message is kept on stderr, and the default button counts as the answer.
        std::fprintf(stderr, "%s: %s\n", caption, text);
        return sets[kind][def];
    }
    // Lay the box out in dialog units of the font it is made with (that of
    // its template below), so that its text wraps there as measured here.
    LOGFONTA lf{};
    lf.lfHeight = -MulDiv(8, 96, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = 1;
    std::strncpy(lf.lfFaceName, "MS Sans Serif", LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectA(&lf);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, font);
    // The text is as wide as its widest line, up to half the screen (300
    // pixels at least); a line wider still wraps, but once only: the lines
    // the text breaks itself stay whole where the screen allows.
    int widest = 0;
    for (const char* line = text;;)
    {
        const char* end = std::strchr(line, '\n');
        const int n = end ? int(end - line) : int(std::strlen(line));
        RECT one{0, 0, 0, 0};
        DrawTextA(dc, line, n, &one, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        widest = std::max(widest, Width(one));
        if (!end)
            break;
        line = end + 1;
    }
    const int screen = int(MrvScreenSize().cx);
    const int most = std::max(300, screen / 2);
    // On a 1024-pixel screen `most` is 512. A widest line of 700 wraps at 512; one of 1200 gets
    // 1200 / 2 + 20 = 620, so that two lines are enough. Nothing goes beyond 1024 - 120 = 904.
    const int wrapWidth =
        std::min(std::max(std::min(widest, most), widest / 2 + 20), std::max(300, screen - 120));
    RECT tr{0, 0, wrapWidth, 0};
    DrawTextA(dc, text, -1, &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // The box is as wide as the widest line, where a line that ended in a
    // space at the wrap width may wrap once more: its height is measured
    // there.
    RECT narrow{0, 0, Width(tr), 0};
    DrawTextA(dc, text, -1, &narrow, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    tr.bottom = tr.top + std::max(Height(tr), Height(narrow));
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    const SIZE bu = BaseUnitsOf(font);
    DeleteObject(font);
    // Back from pixels to dialog units, with a little added so that rounding cannot make the text
    // wrap differently: 300 pixels at a base width of 6 give 200 + 2.
    int tw = std::max(60, MulDiv(Width(tr), 4, bu.cx) + 2);
    int th = std::max(8, MulDiv(Height(tr), 8, bu.cy) + 1);
    bool icon = (type & MB_ICONMASK) != 0;
    int textX = icon ? 41 : 10;
    // Buttons are 50 units wide with gaps of 6, so three of them take 162.
    int buttonsW = count * 50 + (count - 1) * 6;
    int cx = std::max(textX + tw + 10, buttonsW + 20);
    // 10 units above the text, 14 for the buttons and 14 for the space around them. With one line
    // of 8 units the height is 46, the text ends at 18 and the buttons run from 25 to 39.
    int cy = std::max(th, icon ? 21 : 0) + 10 + 14 + 14;
    TemplateWriter t;
    // The extended template header; the order and width of the fields from here on are fixed by
    // the format and must match what the parser reads.
    t.W16(1), t.W16(0xFFFF), t.W32(0), t.W32(0);
    t.W32(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    // Must equal the number of items written below, as the parser relies on it.
    int items = 1 + count + (icon ? 1 : 0);
    t.W16(WORD(items)), t.W16(0), t.W16(0), t.W16(WORD(cx)), t.W16(WORD(cy));
    t.W16(0), t.W16(0);
    t.Str(caption);
    // These font fields are present because DS_SETFONT is set above. They must stay the same as in
    // the LOGFONT used for measuring, or the text would wrap differently in the finished box.
    t.W16(8), t.W16(FW_NORMAL), t.b.push_back(0), t.b.push_back(1);
    t.Str("MS Sans Serif");
    // Appends one control with a standard class and a text. The closing zero says that no creation
    // data follows.
    auto item = [&](DWORD style, int x, int y, int w, int h, int id, WORD cls, const std::string& s)
    {
        t.Align();
        t.W32(0), t.W32(0), t.W32(style | WS_CHILD | WS_VISIBLE);
        t.W16(WORD(x)), t.W16(WORD(y)), t.W16(WORD(w)), t.W16(WORD(h));
        t.W32(DWORD(id));
        t.W16(0xFFFF), t.W16(cls);
        t.Str(s);
        t.W16(0);
    };
    if (icon)
    {
        int iconId = (type & MB_ICONMASK) == MB_ICONHAND          ? 32513
                     : (type & MB_ICONMASK) == MB_ICONQUESTION    ? 32514
                     : (type & MB_ICONMASK) == MB_ICONEXCLAMATION ? 32515
                                                                  : 32516;
        t.Align();
        // Written by hand, because the icon's title is an ordinal marked by 0xFFFF and not a
        // string. CreateDialogFromTemplate loads it and sets it as the image.
        t.W32(0), t.W32(0), t.W32(SS_ICON | WS_CHILD | WS_VISIBLE);
        t.W16(10), t.W16(8), t.W16(21), t.W16(20);
        t.W32(DWORD(IDC_STATIC) & 0xFFFF);
        t.W16(0xFFFF), t.W16(0x82);
        t.W16(0xFFFF), t.W16(WORD(iconId));
        t.W16(0);
    }
    // SS_NOPREFIX matches DT_NOPREFIX in the measuring, so an ampersand in the text is shown as it
    // is.
    item(SS_LEFT | SS_NOPREFIX, textX, 10, tw, th, 0xFFFF, 0x82, text);
    int bx = (cx - buttonsW) / 2, by = cy - 14 - 7;
    for (int i = 0; i < count; ++i)
    {
        int id = sets[kind][i];
        // WS_GROUP on the first button puts all buttons into one group, in which the arrow keys
        // move. The step of 56 is the button width plus the gap.
        item((i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | (i == 0 ? WS_GROUP : 0),
             bx + i * 56, by, 50, 14, id, 0x80, names[id]);
    }
    // The template lives in `t`, which stays in scope until the modal call returns.
    INT_PTR r = DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(t.b.data()),
                                        owner, BoxProc, 0);
    if (r == IDCANCEL && !GetDlgItem(nullptr, IDCANCEL) && count == 1)
        r = IDOK;
    // -1 from a box that could not be created turns into the default button, so callers get an id
    // that belongs to the requested type.
    return r <= 0 ? sets[kind][def] : int(r);
}
