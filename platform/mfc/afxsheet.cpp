// Property sheets and pages.
#include "platform/mfc/afxdlgs.h"

#include "platform/controls.h"
#include "platform/mfc/afximpl.h"
#include "platform/resources.h"

#include <algorithm>
#include <cstring>

// Runs tabbed property sheets and wizards as a dialog whose template is built in memory, with a
// tab control, a row of buttons and one child dialog per page. The page list, the tab items and
// m_nActive share one index order, so code that adds or removes a page has to keep all three in
// step. DoModal and Create both go through CreateSheet, which measures the pages, lays out the
// controls and calls ShowPage for the first one. ShowPage creates a page's window the first time
// it is needed and is the step that changes the active page. Button presses reach PressButton
// through OnCommand, and tab clicks arrive in OnNotify; both ask the page being left through
// OnKillActive before moving on.
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace
{
/// The template of `name` in its module, with its size.
const BYTE* FindTemplate(LPCSTR name, HINSTANCE given, HINSTANCE* module, DWORD* size)
{
    // A page without a template name yields null here, and `module` and `size` are written only on
    // success, so callers test the returned pointer first.
    if (!name)
        return nullptr;
    HINSTANCE m = given ? given : AfxFindResourceHandle(name, RT_DIALOG);
    HRSRC r = FindResourceA(m, name, RT_DIALOG);
    if (!r)
        return nullptr;
    *module = m;
    *size = SizeofResource(m, r);
    // The bytes belong to the resource; ShowPage therefore changes a copy, not this memory.
    return static_cast<const BYTE*>(LockResource(LoadResource(m, r)));
}

// An extended template starts with version 1 and the signature 0xFFFF, where a plain one starts
// with its style. The two layouts keep the style at different offsets, which is why ShowPage asks.
bool IsExTemplate(const BYTE* t, DWORD size)
{
    WORD ver = 0, sig = 0;
    if (size < 4)
        return false;
    // Copied out rather than read through a WORD pointer, so the alignment of the template does
    // not matter.
    memcpy(&ver, t, 2);
    memcpy(&sig, t + 2, 2);
    return ver == 1 && sig == 0xFFFF;
}

void AppendText(std::vector<WORD>& out, const char* text)
{
    // Dialog templates hold 16-bit text. Each byte is widened as it stands, with no code page
    // conversion; the unsigned cast keeps byte 0xE9 at 0x00E9 instead of sign-extending it to
    // 0xFFE9.
    for (const char* p = text; *p; ++p)
        out.push_back(WORD(static_cast<unsigned char>(*p)));
    out.push_back(0);
}

// One button of the row. The order in the list is the order from left to right, and CreateSheet
// and CreateButtons both take it from ButtonsOf so that the width reserved matches the buttons
// made.
struct SheetButton
{
    int id;
    const char* text;
    DWORD style;
    bool samePlace; // as the button before: Finish where Next is
};

/// The buttons under the pages, from the left.
std::vector<SheetButton> ButtonsOf(bool wizard, DWORD flags)
{
    if (wizard)
        return {{ID_WIZBACK, "< &Back", BS_PUSHBUTTON, false},
                {ID_WIZNEXT, "&Next >", BS_DEFPUSHBUTTON, false},
                {ID_WIZFINISH, "Finish", BS_PUSHBUTTON, true},
                {IDCANCEL, "Cancel", BS_PUSHBUTTON, false}};
    // OK, Cancel and Apply in a row under the tab, to its right.
    std::vector<SheetButton> buttons{{IDOK, "OK", BS_DEFPUSHBUTTON, false},
                                     {IDCANCEL, "Cancel", BS_PUSHBUTTON, false}};
    // Apply starts disabled; CPropertySheet::OnPageModified enables it and a successful Apply()
    // disables it again.
    if (!(flags & PSH_NOAPPLYNOW))
        buttons.push_back({ID_APPLY_NOW, "&Apply", BS_PUSHBUTTON | WS_DISABLED, false});
    return buttons;
}

// Counts the positions in the row, not the buttons: a wizard has four buttons but three places,
// since Finish lies over Next.
int Places(const std::vector<SheetButton>& buttons)
{
    int places = 0;
    for (const SheetButton& b : buttons)
        places += b.samePlace ? 0 : 1;
    return places;
}

// TRUE for WM_INITDIALOG lets the system set the initial focus; FALSE for the rest leaves the
// message to the default dialog handling.
INT_PTR CALLBACK SheetDlgProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}
} // namespace

// ---- pages ---------------------------------------------------------------------------------

CPropertyPage::CPropertyPage() = default;

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId)
    : CDialog(templateId), m_nIDCaption(captionId)
{
}

CPropertyPage::CPropertyPage(LPCSTR templateName, UINT captionId)
    : CDialog(templateName), m_nIDCaption(captionId)
{
}

CPropertyPage::~CPropertyPage()
{
    // The sheet clears m_pSheet when it goes first, so page and sheet may be destroyed in either
    // order. A page that goes first takes itself out of the sheet's list.
    if (m_pSheet)
    {
        int index = m_pSheet->GetPageIndex(this);
        // No page is active once the shown one is gone; -1 also keeps the adjustment further down
        // from touching the index.
        if (index == m_pSheet->m_nActive && m_pSheet->m_hWnd)
            m_pSheet->m_nActive = -1;
        if (index >= 0)
        {
            // Without the window's tab too.
            if (m_pSheet->m_hTab)
                ::SendMessageA(m_pSheet->m_hTab, TCM_DELETEITEM, WPARAM(index), 0);
            m_pSheet->m_pages.erase(m_pSheet->m_pages.begin() + index);
            m_pSheet->m_psh.nPages = UINT(m_pSheet->m_pages.size());
            // Pages behind the erased one move down by one: with page 2 active, destroying page 0
            // makes the active index 1.
            if (m_pSheet->m_nActive > index)
                --m_pSheet->m_nActive;
        }
    }
}

// Passing FALSE clears only this page's mark. The Apply button stays as it is, because other pages
// may still have changes.
void CPropertyPage::SetModified(BOOL changed)
{
    m_bChanged = changed;
    if (changed && m_pSheet)
        m_pSheet->OnPageModified();
}

// The first non-empty source wins: the page's own caption, then the string resource, then the
// title in the dialog template. It needs no window, so tabs can be labelled before their pages are
// created.
CString CPropertyPage::GetCaption() const
{
    if (!m_strCaption.IsEmpty())
        return m_strCaption;
    CString caption;
    if (m_nIDCaption && caption.LoadString(m_nIDCaption))
        return caption;
    HINSTANCE module = nullptr;
    DWORD size = 0;
    if (const BYTE* t = FindTemplate(m_lpszTemplateName, m_hTemplateModule, &module, &size))
    {
        MrvDialogTemplate parsed;
        if (MrvParseDialogTemplate(t, size, &parsed))
            caption = parsed.title.c_str();
    }
    return caption;
}

BOOL CPropertyPage::OnSetActive()
{
    // ShowPage sets this flag just before it creates the window, so the first activation moves no
    // data. Each later one refreshes the controls from the members, which other pages may have
    // changed meanwhile.
    if (m_bFirstSetActive)
        m_bFirstSetActive = FALSE;
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    // Moves the controls' values into the members and validates them. FALSE keeps the page in
    // front: tab changes, Apply, Next and Finish all stop on it.
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply()
{
    // Routed through OnOK so that a page overriding only OnOK still takes part in Apply.
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset()
{
    OnCancel();
}

BOOL CPropertyPage::OnQueryCancel()
{
    return TRUE;
}

// The answer is read by WizardTarget: 0 moves one page, -1 stays, and another value names the
// template id of the page to go to. OnWizardNext answers in the same way.
LRESULT CPropertyPage::OnWizardBack()
{
    return 0;
}

LRESULT CPropertyPage::OnWizardNext()
{
    return 0;
}

BOOL CPropertyPage::OnWizardFinish()
{
    return TRUE;
}

// Replaces CDialog's handling, which would end the dialog; a page is a child and closing is up to
// the sheet. OnCancel is empty for the same reason.
void CPropertyPage::OnOK()
{
    m_bChanged = FALSE;
}

void CPropertyPage::OnCancel() {}

BOOL CPropertyPage::PreTranslateMessage(MSG* msg)
{
    // Keyboard navigation is the sheet's.
    return m_pSheet ? m_pSheet->PreTranslateMessage(msg) : CDialog::PreTranslateMessage(msg);
}

// ---- sheets --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

LRESULT CPropertySheet::OnCommandHelp(WPARAM wParam, LPARAM lParam)
{
    // Help for the sheet is the active page's.
    CPropertyPage* page = GetActivePage();
    // Before the page has a window there is nobody to send the help request to.
    if (!page || !page->m_hWnd)
        return FALSE;
    return page->SendMessage(WM_COMMANDHELP, wParam, lParam);
}

CPropertySheet::CPropertySheet() = default;

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT startPage) : m_pParentWnd(parent)
{
    m_strCaption.LoadString(captionId);
    m_psh.nStartPage = startPage;
}

CPropertySheet::CPropertySheet(LPCSTR caption, CWnd* parent, UINT startPage)
    : m_strCaption(caption ? caption : ""), m_pParentWnd(parent)
{
    m_psh.nStartPage = startPage;
}

CPropertySheet::~CPropertySheet()
{
    // Destroys the window only if the permanent handle map still ties it to this object.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
    // The sheet does not own its pages. Clearing the back pointers keeps a page that outlives the
    // sheet from reaching into it in its destructor or in SetModified.
    for (CPropertyPage* p : m_pages)
        p->m_pSheet = nullptr;
}

// The page is stored by pointer and must stay alive while it is in the sheet, or be removed by its
// own destructor.
void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (!page)
        return;
    page->m_pSheet = this;
    m_pages.push_back(page);
    m_psh.nPages = UINT(m_pages.size());
    // With the window already open the tab is appended too, at the index the page just got, so tab
    // and page indices stay equal.
    if (m_hTab)
    {
        CString caption = page->GetCaption();
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(static_cast<LPCSTR>(caption));
        ::SendMessageA(m_hTab, TCM_INSERTITEMA, m_pages.size() - 1, LPARAM(&item));
    }
}

void CPropertySheet::RemovePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return;
    CPropertyPage* page = m_pages[size_t(index)];
    // Only an open sheet protects its active page; before the window exists any valid index can be
    // removed.
    if (m_hWnd && index == m_nActive)
        return; // the shown page stays
    if (page->m_hWnd)
        page->DestroyWindow();
    // The page object itself lives on with its owner and can be added to a sheet again.
    page->m_pSheet = nullptr;
    m_pages.erase(m_pages.begin() + index);
    m_psh.nPages = UINT(m_pages.size());
    if (m_hTab)
        ::SendMessageA(m_hTab, TCM_DELETEITEM, WPARAM(index), 0);
    // Keeps m_nActive on the same page: with page 3 active, removing page 1 makes it 2.
    if (m_nActive > index)
        --m_nActive;
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[size_t(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* page) const
{
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : int(it - m_pages.begin());
}

// Without a window, or before a page is shown, this answers the start page, so GetActivePage can
// be used before the sheet opens.
int CPropertySheet::GetActiveIndex() const
{
    return m_hWnd && m_nActive >= 0 ? m_nActive : int(m_psh.nStartPage);
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(GetActiveIndex());
}

BOOL CPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return FALSE;
    // Before the window exists the choice is only remembered as the start page, and no page is
    // asked.
    if (!m_hWnd)
    {
        m_psh.nStartPage = UINT(index);
        return TRUE;
    }
    if (index == m_nActive)
        return TRUE;
    // The page being left may refuse through OnKillActive; the sheet then stays where it is. A
    // page whose window was not created has nothing to validate.
    if (CPropertyPage* old = GetPage(m_nActive); old && old->m_hWnd && !old->OnKillActive())
        return FALSE;
    ShowPage(index);
    return TRUE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page)
{
    // A null or foreign page gives index -1, which the other overload turns down with FALSE.
    return SetActivePage(GetPageIndex(page));
}

void CPropertySheet::SetTitle(LPCSTR caption)
{
    m_strCaption = caption ? caption : "";
    if (m_hWnd)
        ::SetWindowTextA(m_hWnd, m_strCaption);
}

CWnd* CPropertySheet::GetTabControl() const
{
    return m_hTab ? CWnd::FromHandle(m_hTab) : nullptr;
}

// Brings a page to the front without asking the old one; callers do that first where it is needed.
// m_nActive changes only after the new page has a window, so an early return leaves the previous
// page active.
void CPropertySheet::ShowPage(int index)
{
    CPropertyPage* page = GetPage(index);
    if (!page)
        return;
    RECT display{};
    ::GetWindowRect(m_hTab, &display);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&display), 2);
    // Shrinks the tab control's rectangle to the area under its tabs. A wizard's tab control is
    // hidden, so its pages take the whole rectangle.
    if (!IsWizard())
        ::SendMessageA(m_hTab, TCM_ADJUSTRECT, FALSE, LPARAM(&display));
    // Page windows are created on first showing and kept afterwards. Apply and the cancel button
    // rely on this: a page with no window was not opened and has no input to handle.
    if (!page->m_hWnd)
    {
        HINSTANCE module = nullptr;
        DWORD size = 0;
        const BYTE* t =
            FindTemplate(page->m_lpszTemplateName, page->m_hTemplateModule, &module, &size);
        if (!t)
            return;
        // The page's own window is a child, whatever its template says.
        std::vector<BYTE> copy(t, t + size);
        // An extended template holds version, signature, help id and extended style (2 + 2 + 4 + 4
        // bytes) before the style, hence 12; a plain one begins with it.
        size_t at = IsExTemplate(t, size) ? 12 : 0;
        if (copy.size() < at + 4)
            return;
        DWORD style = 0;
        memcpy(&style, copy.data() + at, 4);
        // WS_VISIBLE goes as well, so the page does not appear before it is placed and activated.
        style &=
            ~DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | DS_MODALFRAME);
        style |= WS_CHILD | DS_CONTROL;
        memcpy(copy.data() + at, &style, 4);
        // Set before the window is created, so that the OnSetActive call below counts as the first
        // one.
        page->m_bFirstSetActive = TRUE;
        page->m_bChanged = FALSE;
        if (!page->CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(copy.data()), this, nullptr,
                                  module))
            return;
        ::SetWindowLongA(page->m_hWnd, GWL_EXSTYLE,
                         ::GetWindowLongA(page->m_hWnd, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    }
    // Over the tab control, which clips its painting to leave the page whole.
    ::SetWindowPos(page->m_hWnd, HWND_TOP, display.left, display.top, display.right - display.left,
                   display.bottom - display.top, SWP_NOACTIVATE);
    // Called while the page is still hidden and m_nActive still names the old page. Within
    // OnSetActive, GetActivePage therefore answers the page being left, while SetWizardButtons
    // already works.
    page->OnSetActive();
    CPropertyPage* old = GetPage(m_nActive);
    m_nActive = index;
    ::SendMessageA(m_hTab, TCM_SETCURSEL, WPARAM(index), 0);
    ::ShowWindow(page->m_hWnd, SW_SHOWNA);
    // The old page is hidden after the new one is shown. They can be the same, as when Apply
    // returns to a refusing page that is already in front, and then it must not be hidden.
    if (old && old != page && old->m_hWnd)
        ::ShowWindow(old->m_hWnd, SW_HIDE);
    if (IsWizard())
    {
        ShowWizardTitle();
        // The keyboard goes to the page's first control.
        if (HWND first = ::GetNextDlgTabItem(page->m_hWnd, nullptr, FALSE))
            ::SetFocus(first);
    }
}

// A wizard shows the active page's caption in its title bar and falls back to the sheet's own, so
// m_nActive must be updated before the call.
void CPropertySheet::ShowWizardTitle()
{
    CPropertyPage* page = GetPage(m_nActive);
    const CString caption = page ? page->GetCaption() : CString();
    ::SetWindowTextA(m_hWnd, caption.IsEmpty() ? LPCSTR(m_strCaption) : LPCSTR(caption));
}

void CPropertySheet::SetWizardButtons(DWORD flags)
{
    // Kept even without a window; CreateSheet applies it once the buttons exist.
    m_wizardButtons = flags;
    if (!m_hWnd || !IsWizard())
        return;
    // Either finish flag puts Finish in Next's place. Back together with PSWIZB_DISABLEDFINISH,
    // for instance, enables Back, hides Next and shows a greyed Finish.
    const bool finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    HWND back = ::GetDlgItem(m_hWnd, ID_WIZBACK), next = ::GetDlgItem(m_hWnd, ID_WIZNEXT),
         done = ::GetDlgItem(m_hWnd, ID_WIZFINISH);
    ::EnableWindow(back, (flags & PSWIZB_BACK) != 0);
    ::EnableWindow(next, (flags & PSWIZB_NEXT) != 0);
    ::EnableWindow(done, (flags & PSWIZB_FINISH) != 0);
    ::ShowWindow(next, finish ? SW_HIDE : SW_SHOWNA);
    ::ShowWindow(done, finish ? SW_SHOWNA : SW_HIDE);
    ::SendMessageA(m_hWnd, DM_SETDEFID, finish ? ID_WIZFINISH : ID_WIZNEXT, 0);
}

void CPropertySheet::OnPageModified()
{
    // Wizards and sheets with PSH_NOAPPLYNOW have no such button; the lookup then gives null and
    // nothing happens.
    if (HWND apply = m_hWnd ? ::GetDlgItem(m_hWnd, ID_APPLY_NOW) : nullptr)
        ::EnableWindow(apply, TRUE);
}

// Builds the whole window hidden, for both modal and modeless use, and leaves showing it to the
// caller or the modal loop. FALSE means that no usable sheet window is left.
BOOL CPropertySheet::CreateSheet(CWnd* parent, DWORD style, DWORD exStyle)
{
    if (m_pages.empty() || m_hWnd)
        return FALSE;
    if (style == DWORD(-1))
        style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK;
    // DS_SETFONT is needed because the template below ends with a font size and face name; without
    // the flag they would not be read as a font.
    style = (style & ~DWORD(WS_VISIBLE)) | DS_SETFONT;
    // An empty dialog; the sheet lays out its own controls.
    std::vector<WORD> t(2 * 2 + 1 + 4);
    DWORD ex = exStyle | WS_EX_CONTROLPARENT;
    // The nine words set aside are style (2), extended style (2), item count (1), position (2) and
    // size (2). Menu, class, title and font must follow in this order.
    memcpy(&t[0], &style, 4);
    memcpy(&t[2], &ex, 4);
    t[4] = 0;              // no items
    t[5] = t[6] = 0;       // position
    t[7] = 100, t[8] = 50; // size, set below
    t.push_back(0);        // no menu
    t.push_back(0);        // standard class
    AppendText(t, m_strCaption);
    t.push_back(8);
    AppendText(t, "MS Sans Serif");
    HWND hwnd;
    bool attached;
    {
        AfxWindowCreation creation(this);
        hwnd = ::CreateDialogIndirectParamA(AfxGetResourceHandle(),
                                            reinterpret_cast<LPCDLGTEMPLATE>(t.data()),
                                            AfxGetSafeHwnd(parent), &SheetDlgProc, 0);
        attached = creation.Attached(this);
    }
    if (!hwnd)
        return FALSE;
    // If creation did not tie the window to this object, it is subclassed now; the rest of the
    // function works through m_hWnd.
    if (!attached)
        SubclassWindow(hwnd);
    m_psh.hwndParent = AfxGetSafeHwnd(parent);
    // Tells ShowPage that there is no old page to hide, and lets the check after it see whether
    // the first page came up.
    m_nActive = -1;
    HFONT font = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
    // Converts dialog units to pixels with the sheet's font, so it can be used only once the
    // window exists.
    auto du = [this](int x, int y)
    {
        RECT r{0, 0, x, y};
        ::MapDialogRect(m_hWnd, &r);
        return SIZE{r.right, r.bottom};
    };

    // The display area holds the largest page.
    SIZE page{0, 0};
    // Sizes come from the templates, so no page window is created for measuring. Width and height
    // are taken separately: pages of 200 x 100 and 150 x 140 pixels give an area of 200 x 140.
    // Pages whose template cannot be read do not count.
    for (CPropertyPage* p : m_pages)
    {
        HINSTANCE module = nullptr;
        DWORD size = 0;
        MrvDialogTemplate parsed;
        if (const BYTE* pt =
                FindTemplate(p->m_lpszTemplateName, p->m_hTemplateModule, &module, &size);
            pt && MrvParseDialogTemplate(pt, size, &parsed))
        {
            SIZE s = du(parsed.cx, parsed.cy);
            page.cx = std::max(page.cx, s.cx);
            page.cy = std::max(page.cy, s.cy);
        }
    }
    SIZE margin = du(7, 7);
    // A wizard keeps its tab hidden: it only marks the pages' place. Tabs
    // that do not fit one row stack in more.
    m_hTab = ::CreateWindowExA(
        0, WC_TABCONTROL, "",
        WS_CHILD | (IsWizard() ? 0 : WS_VISIBLE | WS_TABSTOP) | WS_CLIPSIBLINGS | TCS_MULTILINE, 0,
        0, 10, 10, m_hWnd, HMENU(AFX_IDC_TAB_CONTROL), AfxGetResourceHandle(), nullptr);
    ::SendMessageA(m_hTab, WM_SETFONT, WPARAM(font), FALSE);
    for (size_t i = 0; i < m_pages.size(); ++i)
    {
        CString caption = m_pages[i]->GetCaption();
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(static_cast<LPCSTR>(caption));
        ::SendMessageA(m_hTab, TCM_INSERTITEMA, i, LPARAM(&item));
    }
    // The rows of tabs are known once the items are in.
    RECT tab{0, 0, page.cx, page.cy};
    // TRUE goes the other way from ShowPage: from the wanted page area to the tab control's outer
    // rectangle.
    if (!IsWizard())
        ::SendMessageA(m_hTab, TCM_ADJUSTRECT, TRUE, LPARAM(&tab));
    // Growing the rectangle moved its corner above and left of zero. With a margin of 10 and a
    // left edge of -4, the shift is 14 and the edge lands on 10.
    OffsetRect(&tab, margin.cx - tab.left, margin.cy - tab.top);
    // At least as wide as the row of buttons under it.
    const SIZE button = du(50, 14), gap = du(4, 7);
    const int places = Places(ButtonsOf(IsWizard(), m_psh.dwFlags));
    tab.right = std::max(tab.right, tab.left + places * button.cx + (places - 1) * gap.cx);
    ::SetWindowPos(m_hTab, nullptr, tab.left, tab.top, tab.right - tab.left, tab.bottom - tab.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);

    int y = tab.bottom + gap.cy;
    if (IsWizard())
    {
        // An etched line between the pages and the buttons.
        HWND line = ::CreateWindowExA(0, WC_STATIC, "", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ,
                                      tab.left, y, tab.right - tab.left, 2, m_hWnd, HMENU(-1),
                                      AfxGetResourceHandle(), nullptr);
        (void)line;
        y += gap.cy;
    }
    CreateButtons(font, tab, y, button, gap);
    // Computed as client area first; AdjustWindowRectEx then adds caption and borders for the same
    // styles the window was created with.
    RECT frame{0, 0, tab.right + margin.cx, y + button.cy + margin.cy};
    ::AdjustWindowRectEx(&frame, style, FALSE, ex);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    // Before the first ShowPage, so that buttons chosen in the page's OnSetActive override these.
    if (IsWizard())
        SetWizardButtons(m_wizardButtons);
    // A start page past the end falls back to the first: 5 with three pages opens page 0.
    int start = int(m_psh.nStartPage) < GetPageCount() ? int(m_psh.nStartPage) : 0;
    ShowPage(start);
    // Still -1 when the first page had no template or its window could not be created; the sheet
    // is then taken down again.
    if (m_nActive < 0)
    {
        DestroyWindow();
        return FALSE;
    }
    // A modal sheet opens centred on its owner.
    if (!m_bModeless)
        CenterWindow();
    // Runs after the layout and the first page are complete, so an override can reach the
    // controls. Its result is not used.
    OnInitDialog();
    return TRUE;
}

void CPropertySheet::CreateButtons(HFONT font, const RECT& pages, int y, SIZE button, SIZE gap)
{
    const std::vector<SheetButton> buttons = ButtonsOf(IsWizard(), m_psh.dwFlags);
    const int places = Places(buttons);
    // Aligns the row's right end with the tab control. With a right edge of 400, buttons of 75,
    // gaps of 6 and three places, x starts at 400 - 225 - 12 = 163.
    int x = pages.right - places * button.cx - (places - 1) * gap.cx;
    for (const SheetButton& b : buttons)
    {
        // Steps back onto the previous button. With the numbers above, Next is at 244 and x moves
        // on to 325; Finish returns to 244, and Cancel then takes 325.
        if (b.samePlace)
            x -= button.cx + gap.cx;
        HWND h = ::CreateWindowExA(
            0, WC_BUTTON, b.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | b.style, x, y, button.cx,
            button.cy, m_hWnd, HMENU(INT_PTR(b.id)), AfxGetResourceHandle(), nullptr);
        ::SendMessageA(h, WM_SETFONT, WPARAM(font), FALSE);
        x += button.cx + gap.cx;
    }
    ::SendMessageA(m_hWnd, DM_SETDEFID, IsWizard() ? ID_WIZNEXT : IDOK, 0);
}

BOOL CPropertySheet::OnInitDialog()
{
    return TRUE;
}

// Returns the value given to EndDialog, or -1 if the sheet could not be created. The object can be
// run again afterwards, since the window is gone and the pages stay in the list.
INT_PTR CPropertySheet::DoModal()
{
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    HWND parent = AfxGetSafeHwnd(owner);
    // Climbs to the outermost owner, so that the whole window is blocked and not just a child of
    // it.
    for (HWND up = AfxGetParentOwner(parent); up; up = AfxGetParentOwner(parent))
        parent = up;
    BOOL enableParent = FALSE;
    // Only a window that was enabled is disabled and later enabled again; one already blocked by
    // another modal dialog stays blocked.
    if (parent && ::IsWindowEnabled(parent))
    {
        ::EnableWindow(parent, FALSE);
        enableParent = TRUE;
    }
    // Undoes the modal state on every way out, including a failed CreateSheet. The owner is
    // enabled before the sheet is destroyed, because otherwise the system could hand activation to
    // some other window.
    struct Restore
    {
        CPropertySheet* sheet;
        HWND parent;
        BOOL enableParent;
        ~Restore()
        {
            sheet->m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
            if (enableParent)
                ::EnableWindow(parent, TRUE);
            if (parent && ::GetActiveWindow() == sheet->m_hWnd)
                ::SetActiveWindow(parent);
            if (sheet->m_hWnd)
                sheet->DestroyWindow();
            // The tab control went with its parent; a stale handle would make later AddPage or
            // RemovePage calls send to a dead window.
            sheet->m_hTab = nullptr;
        }
    } restore{this, parent, enableParent};
    m_bModeless = FALSE;
    m_nModalResult = -1;
    // Set before creation, so that an EndDialog called from OnInitDialog or OnSetActive is noticed
    // and the loop below is not entered.
    m_nFlags |= WF_CONTINUEMODAL;
    if (!CreateSheet(CWnd::FromHandle(parent), DWORD(-1), 0))
        return -1;
    if (m_nFlags & WF_CONTINUEMODAL)
        RunModalLoop(MLF_SHOWONIDLE);
    if (m_hWnd)
        ::ShowWindow(m_hWnd, SW_HIDE);
    return m_nModalResult;
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD exStyle)
{
    // Set first because CreateSheet reads it to decide on centring. The owner stays enabled, and
    // the call returns while the sheet is open.
    m_bModeless = TRUE;
    if (!CreateSheet(parent, style, exStyle))
        return FALSE;
    ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    return TRUE;
}

void CPropertySheet::EndDialog(int result)
{
    m_nModalResult = result;
    // A modal sheet only leaves its loop here, and DoModal destroys the window afterwards. A
    // modeless one has no loop and is destroyed at once.
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL))
        EndModalLoop(result);
    else if (m_hWnd)
    {
        DestroyWindow();
        m_hTab = nullptr;
    }
}

BOOL CPropertySheet::Apply()
{
    CPropertyPage* active = GetPage(m_nActive);
    // Only the active page needs validating: the others passed OnKillActive when they were left.
    if (active && active->m_hWnd && !active->OnKillActive())
        return FALSE;
    for (size_t i = 0; i < m_pages.size(); ++i)
    {
        CPropertyPage* p = m_pages[i];
        // With three pages of which only 0 and 2 were opened, OnApply runs for those two.
        if (!p->m_hWnd)
            continue;
        if (!p->OnApply())
        {
            // Shows the user the page that refused. Pages before it have already been applied, and
            // the Apply button stays enabled for another try.
            ShowPage(int(i));
            return FALSE;
        }
        p->m_bChanged = FALSE;
    }
    if (HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW))
        ::EnableWindow(apply, FALSE);
    return TRUE;
}

// Turns a page's answer into a page index, or -1 to stay. For answer 0 the neighbour must exist:
// on page 2 of three, step 1 gives 3, which is out of range, so the result is -1.
int CPropertySheet::WizardTarget(LRESULT answer, int step) const
{
    if (answer == -1)
        return -1;
    if (answer == 0)
    {
        const int index = m_nActive + step;
        return index >= 0 && index < GetPageCount() ? index : -1;
    }
    // Compares the numeric resource id as a name pointer, so this finds pages whose template was
    // given by number.
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[size_t(i)]->m_lpszTemplateName == MAKEINTRESOURCE(answer))
            return i;
    return -1;
}

// Answers TRUE even when nothing moves, since the press has been dealt with either way.
BOOL CPropertySheet::PressWizardButton(int id)
{
    CPropertyPage* active = GetPage(m_nActive);
    if (!active || !active->m_hWnd)
        return TRUE;
    // A disabled button does nothing, whoever presses it.
    if (HWND button = ::GetDlgItem(m_hWnd, id); button && !::IsWindowEnabled(button))
        return TRUE;
    // The page validates first (OnKillActive), except when going back,
    // where it is asked after it has said where to.
    if (id == ID_WIZFINISH)
    {
        // OnWizardFinish is asked only after validation passed, so it can use the members already
        // filled; FALSE from either keeps the wizard open.
        if (active->OnKillActive() && active->OnWizardFinish())
            EndDialog(ID_WIZFINISH);
        return TRUE;
    }
    if (id == ID_WIZNEXT)
    {
        if (!active->OnKillActive())
            return TRUE;
        if (const int target = WizardTarget(active->OnWizardNext(), 1); target >= 0)
            ShowPage(target);
        return TRUE;
    }
    const int target = WizardTarget(active->OnWizardBack(), -1);
    // If OnWizardBack says to stay, the page is not validated at all.
    if (target >= 0 && active->OnKillActive())
        ShowPage(target);
    return TRUE;
}

BOOL CPropertySheet::PressButton(int id)
{
    if (!m_hWnd)
        return FALSE;
    switch (id)
    {
    case ID_WIZBACK:
    case ID_WIZNEXT:
    case ID_WIZFINISH:
        // A tabbed sheet does not know the wizard ids and reports them as not handled.
        return IsWizard() ? PressWizardButton(id) : FALSE;
    case IDOK:
        // OK is Apply followed by closing; a refusing page keeps the sheet open.
        if (Apply())
            EndDialog(IDOK);
        return TRUE;
    case ID_APPLY_NOW:
        Apply();
        return TRUE;
    case IDCANCEL:
    {
        CPropertyPage* active = GetPage(m_nActive);
        // Only the active page can veto cancelling. Once it agrees, every page that has a window
        // gets OnReset before the sheet ends.
        if (active && active->m_hWnd && !active->OnQueryCancel())
            return TRUE;
        for (CPropertyPage* p : m_pages)
            if (p->m_hWnd)
                p->OnReset();
        EndDialog(IDCANCEL);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    int id = LOWORD(wParam);
    // A zero lParam means the command did not come from a control. Such commands are accepted
    // whatever their high word is, for example 1 from an accelerator.
    if (HIWORD(wParam) == BN_CLICKED || lParam == 0)
        if (id == IDOK || id == IDCANCEL || id == ID_APPLY_NOW || id == ID_WIZBACK ||
            id == ID_WIZNEXT || id == ID_WIZFINISH)
            return PressButton(id);
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    // The second test matters while there is no tab control: a null sender would otherwise match
    // the null handle.
    if (nm && nm->hwndFrom == m_hTab && m_hTab)
    {
        // A nonzero result makes the tab control keep its current tab, so a page that fails
        // OnKillActive stays selected.
        if (nm->code == TCN_SELCHANGING)
        {
            CPropertyPage* old = GetPage(m_nActive);
            *result = old && old->m_hWnd && !old->OnKillActive();
            return TRUE;
        }
        if (nm->code == TCN_SELCHANGE)
        {
            // The old page already agreed during TCN_SELCHANGING; going through SetActivePage
            // would ask it a second time.
            ShowPage(int(::SendMessageA(m_hTab, TCM_GETCURSEL, 0, 0)));
            *result = 0;
            return TRUE;
        }
    }
    return CWnd::OnNotify(wParam, lParam, result);
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg)
{
    if (!m_hWnd)
        return FALSE;
    // Wizards are left out, because their pages may be changed only through the buttons.
    if (msg->message == WM_KEYDOWN && !IsWizard() && (::GetKeyState(VK_CONTROL) & 0x8000))
    {
        // Ctrl+Tab / Ctrl+PgDn: next page; with Shift / Ctrl+PgUp: previous.
        int step = 0;
        if (msg->wParam == VK_TAB)
            step = (::GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1;
        else if (msg->wParam == VK_NEXT)
            step = 1;
        else if (msg->wParam == VK_PRIOR)
            step = -1;
        if (step && GetPageCount() > 0)
        {
            int n = GetPageCount();
            // Adding n keeps the remainder from going negative: with three pages, back from 0
            // gives (0 - 1 + 3) % 3 = 2, and forward from 2 gives 0. The key counts as handled
            // even if the page refuses to be left.
            SetActivePage((m_nActive + step + n) % n);
            return TRUE;
        }
    }
    if (CWnd::PreTranslateMessage(msg))
        return TRUE;
    // Only keyboard messages go on to the dialog navigation; the rest is dispatched in the normal
    // way.
    if ((msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST))
        return FALSE;
    return ::IsDialogMessageA(m_hWnd, msg);
}
