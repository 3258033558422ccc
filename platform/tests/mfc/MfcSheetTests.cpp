// Property sheets: layout and painting, page switching through the tab,
// OK / Cancel / Apply; wizards through Back, Next and Finish.
#include "platform/controls.h"
#include "platform/mfc/afxwin.h"

#include "platform/tests/mfc/data/MfcTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
const bool kSheetHeadless = []
{
    MrvSetHeadless(TRUE);
    return true;
}();

// The calls of all pages go into one list, so their order across pages can be compared.
std::vector<std::string> gSteps;

void PumpSheet()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// Logs each call before acting on it, so a refused leave still shows up as "kill". The id chooses
// the dialog template, while the name is only the label in the log.
class CStepPage : public CPropertyPage
{
public:
    CStepPage(UINT id, const char* name) : CPropertyPage(id), m_name(name) {}
    BOOL OnSetActive() override
    {
        gSteps.push_back(m_name + " set");
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override
    {
        gSteps.push_back(m_name + " kill");
        // The base call moves the edit's text into m_value. A page that refuses skips it, so its
        // value stays as it was.
        return m_mayLeave && CPropertyPage::OnKillActive();
    }
    void OnOK() override
    {
        gSteps.push_back(m_name + " ok");
        CPropertyPage::OnOK();
    }
    void OnCancel() override { gSteps.push_back(m_name + " cancel"); }
    // Works in both directions: it fills the edit when the page is created and reads it back when
    // the page is validated.
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, IDC_PAGE_VALUE, m_value); }

    std::string m_name;
    int m_value = 0;
    bool m_mayLeave = true;
};

/// Runs one scripted step each time the modal loop goes idle.
class CScriptSheet : public CPropertySheet
{
    DECLARE_MESSAGE_MAP()
public:
    CScriptSheet() : CPropertySheet("Options") {}
    // A count of 0 marks the start of an idle period, so the messages caused by one step are
    // handled before the next step runs. Once the script is used up, this does nothing.
    LRESULT OnKickIdle(WPARAM, LPARAM count)
    {
        // The index moves on before the step is called, so a step that lets the loop go idle again
        // would start the next one, not itself.
        if (count == 0 && m_step < m_script.size())
            m_script[m_step++]();
        // FALSE asks for no further idle calls, so the loop goes back to waiting for messages.
        return FALSE;
    }
    std::vector<std::function<void()>> m_script;
    size_t m_step = 0;
};

BEGIN_MESSAGE_MAP(CScriptSheet, CPropertySheet)
ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

void ClickTab(HWND tab, int index)
{
    RECT r{};
    // The item's rectangle is in the tab's client coordinates and its centre is converted to the
    // screen for the injected click. A failed assertion leaves only this helper, not the calling
    // test.
    ASSERT_TRUE(::SendMessageA(tab, TCM_GETITEMRECT, WPARAM(index), LPARAM(&r)));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(tab, &p);
    MrvInjectMouse(WM_LBUTTONDOWN, p.x, p.y, 0);
    MrvInjectMouse(WM_LBUTTONUP, p.x, p.y, 0);
    PumpSheet();
}

// The key goes to the window with the focus, so callers set the focus first.
void PressKey(UINT vk)
{
    MrvInjectKey(vk, TRUE);
    MrvInjectKey(vk, FALSE);
    PumpSheet();
}

// Does not pump messages, unlike ClickTab. It is called from script steps, and the sheet's modal
// loop handles the click after the step has returned, so its effect can be checked only in the
// next step.
void ClickButton(HWND sheet, int id)
{
    RECT r{};
    ::GetWindowRect(::GetDlgItem(sheet, id), &r);
    MrvInjectMouse(WM_LBUTTONDOWN, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
    MrvInjectMouse(WM_LBUTTONUP, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
}

/// A wizard page: its buttons on activation, its answers to Back and Next.
class CWizardStep : public CStepPage
{
public:
    CWizardStep(UINT id, const char* name, DWORD buttons) : CStepPage(id, name), m_buttons(buttons)
    {
    }
    BOOL OnSetActive() override
    {
        // The buttons belong to the sheet and are shared by its pages, so each page sets its own
        // whenever it becomes active.
        GetParentSheet()->SetWizardButtons(m_buttons);
        return CStepPage::OnSetActive();
    }
    LRESULT OnWizardBack() override
    {
        gSteps.push_back(m_name + " back");
        return m_back;
    }
    LRESULT OnWizardNext() override
    {
        gSteps.push_back(m_name + " next");
        return m_next;
    }
    BOOL OnWizardFinish() override
    {
        gSteps.push_back(m_name + " finish");
        return TRUE;
    }
    DWORD m_buttons;
    // Answers for Back and Next: 0 goes to the neighbouring page, -1 stays, and a template id goes
    // to the page made from that template.
    LRESULT m_back = 0, m_next = 0;
};

// A button that does not exist counts as not shown.
bool Shown(HWND sheet, int id)
{
    HWND button = ::GetDlgItem(sheet, id);
    return button && ::IsWindowVisible(button);
}

// Needs the button to be visible as well, so a hidden button counts as not enabled whatever its
// state.
bool Enabled(HWND sheet, int id)
{
    return Shown(sheet, id) && ::IsWindowEnabled(::GetDlgItem(sheet, id));
}

std::string Title(HWND window)
{
    char text[64] = {0};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string TabText(HWND tab, int index)
{
    char text[64] = {0};
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ::SendMessageA(tab, TCM_GETITEMA, WPARAM(index), LPARAM(&item));
    return text;
}
} // namespace

TEST(PropertySheetTest, ShowsTheTabAndTheFirstPageAndSwitchesAsThePagesAllow)
{
    gSteps.clear();
    CStepPage one(IDD_PAGE_ONE, "one"), two(IDD_PAGE_TWO, "two");
    // Set before the page has a window; creating the page copies it into the edit, where it is
    // read back as "3".
    one.m_value = 3;
    CPropertySheet sheet("Options");
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    // Modeless, so no loop runs by itself and the test has to pump messages.
    ASSERT_TRUE(sheet.Create());
    PumpSheet();
    HWND tab = AfxGetSafeHwnd(sheet.GetTabControl());
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(::SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(TabText(tab, 0), "First");
    EXPECT_EQ(TabText(tab, 1), "Second");
    EXPECT_EQ(sheet.GetActivePage(), &one);
    EXPECT_EQ(two.m_hWnd, nullptr); // not shown yet
    EXPECT_EQ(gSteps, std::vector<std::string>{"one set"});
    HWND edit = ::GetDlgItem(one, IDC_PAGE_VALUE);
    char text[16] = {0};
    ::GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "3");

    // The page lies in the tab's display area; its edit at its template place.
    RECT display{}, page{}, editRect{}, mapped{7, 7, 67, 19};
    ::GetWindowRect(tab, &display);
    ::SendMessageA(tab, TCM_ADJUSTRECT, FALSE, LPARAM(&display));
    ::GetWindowRect(one, &page);
    // TCM_ADJUSTRECT has turned the tab's window rectangle into its display area, so the two
    // corners must meet.
    EXPECT_EQ(page.left, display.left);
    EXPECT_EQ(page.top, display.top);
    ::MapDialogRect(one, &mapped);
    ::GetWindowRect(edit, &editRect);
    // The template's position is in dialog units, which MapDialogRect turns into pixels for this
    // page. The edit is measured from the page's corner, as both rectangles are in screen
    // coordinates.
    EXPECT_EQ(editRect.left - page.left, mapped.left);
    EXPECT_EQ(editRect.top - page.top, mapped.top);
    EXPECT_EQ(editRect.right - editRect.left, mapped.right - mapped.left);
    EXPECT_TRUE(::GetDlgItem(sheet, IDOK) && ::GetDlgItem(sheet, IDCANCEL));
    HWND apply = ::GetDlgItem(sheet, ID_APPLY_NOW);
    ASSERT_NE(apply, nullptr);
    EXPECT_FALSE(::IsWindowEnabled(apply));

    // Painted: the tab's caption text, the face around it, the edit's field.
    ::RedrawWindow(sheet, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The device context of the whole screen, since the sampled points are in screen coordinates.
    HDC screen = ::GetDC(nullptr);
    RECT first{};
    ::SendMessageA(tab, TCM_GETITEMRECT, 0, LPARAM(&first));
    ::MapWindowPoints(tab, nullptr, reinterpret_cast<POINT*>(&first), 2);
    // Counts the pixels in the text colour, leaving out three columns at either side of the tab
    // item. The check asks only for more than 10, so it does not depend on exact glyph shapes.
    int inked = 0;
    for (int y = first.top; y < first.bottom; ++y)
        for (int x = first.left + 3; x < first.right - 3; ++x)
            inked += ::GetPixel(screen, x, y) == ::GetSysColor(COLOR_BTNTEXT);
    EXPECT_GT(inked, 10);
    RECT tabRect{};
    ::GetWindowRect(tab, &tabRect);
    EXPECT_EQ(::GetPixel(screen, tabRect.right - 6, tabRect.top + 4), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(::GetPixel(screen, page.right - 3, page.bottom - 3), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(::GetPixel(screen, (editRect.left + editRect.right) / 2 + 20,
                         (editRect.top + editRect.bottom) / 2),
              ::GetSysColor(COLOR_WINDOW));
    ::ReleaseDC(nullptr, screen);

    // A click on the second tab leaves the first page and shows the second.
    gSteps.clear();
    ClickTab(tab, 1);
    // The old page is asked before the new one is activated; the second page also gets its window
    // only at this point.
    EXPECT_EQ(gSteps, (std::vector<std::string>{"one kill", "two set"}));
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_FALSE(::IsWindowVisible(one));
    EXPECT_TRUE(::IsWindowVisible(two));

    // A page that refuses to be left keeps its tab (keyboard on the tab).
    gSteps.clear();
    two.m_mayLeave = false;
    ::SetFocus(tab);
    PressKey(VK_LEFT);
    EXPECT_EQ(gSteps, std::vector<std::string>{"two kill"});
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    // The control's selection has to stay in step with the sheet's active page after the refusal.
    EXPECT_EQ(::SendMessageA(tab, TCM_GETCURSEL, 0, 0), 1);
    // Selecting a page by code meets the same refusal. It also logs another "two kill", which is
    // why the log is cleared before the next key.
    EXPECT_FALSE(sheet.SetActivePage(0));
    two.m_mayLeave = true;
    gSteps.clear();
    PressKey(VK_LEFT);
    EXPECT_EQ(gSteps, (std::vector<std::string>{"two kill", "one set"}));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);

    // Changes enable Apply; OK applies every visited page and closes.
    ::SetWindowTextA(edit, "41");
    one.SetModified();
    EXPECT_TRUE(::IsWindowEnabled(apply));
    gSteps.clear();
    ::SendMessageA(sheet, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   LPARAM(::GetDlgItem(sheet, IDOK)));
    // Only the active page is validated again; the second was validated when it was left. OnOK
    // then goes to both pages, in sheet order.
    EXPECT_EQ(gSteps, (std::vector<std::string>{"one kill", "one ok", "two ok"}));
    EXPECT_EQ(one.m_value, 41);
    // The windows are gone, but the page objects live on the stack, so their values can still be
    // read.
    EXPECT_EQ(sheet.m_hWnd, nullptr);
    EXPECT_EQ(one.m_hWnd, nullptr);
    EXPECT_EQ(two.m_hWnd, nullptr);
}

TEST(PropertySheetTest, ModalRunsEndWithOkOrCancel)
{
    CStepPage one(IDD_PAGE_ONE, "one"), two(IDD_PAGE_TWO, "two");
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 50,
                               50, nullptr, nullptr));
    bool ownerDisabled = false;
    {
        // Cancel applies nothing, on visited pages or not.
        gSteps.clear();
        CScriptSheet sheet;
        // Set directly because the script sheet's constructor takes no parent. The modal run
        // disables this window and enables it again at the end.
        sheet.m_pParentWnd = &owner;
        sheet.AddPage(&one);
        sheet.AddPage(&two);
        sheet.m_script = {[&]
                          {
                              ownerDisabled = !owner.IsWindowEnabled();
                              ::SetDlgItemTextA(one, IDC_PAGE_VALUE, "9");
                              // Posted, so the step returns to the modal loop before the sheet
                              // starts closing.
                              sheet.PostMessage(WM_COMMAND, IDCANCEL);
                          }};
        EXPECT_EQ(sheet.DoModal(), IDCANCEL);
        // The second page was never shown and so has no window; it gets no cancel call.
        EXPECT_EQ(gSteps, (std::vector<std::string>{"one set", "one cancel"}));
        // The 9 typed above was never transferred, because cancelling skips the exchange.
        EXPECT_EQ(one.m_value, 0);
        EXPECT_TRUE(ownerDisabled);
        EXPECT_TRUE(owner.IsWindowEnabled());
        EXPECT_EQ(sheet.m_hWnd, nullptr);
    }
    {
        // Started on the second page; Ctrl+PgUp goes to the first; OK applies both.
        gSteps.clear();
        CScriptSheet sheet;
        sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
        sheet.m_psh.nStartPage = 1;
        // The page objects are used again: their windows went with the first sheet, and this one
        // creates new ones.
        sheet.AddPage(&one);
        sheet.AddPage(&two);
        sheet.m_script = {[&]
                          {
                              EXPECT_EQ(::GetDlgItem(sheet, ID_APPLY_NOW), nullptr);
                              ::SetDlgItemTextA(two, IDC_PAGE_VALUE, "12");
                              ::SetFocus(::GetDlgItem(two, IDC_PAGE_VALUE));
                              // Control is released only in the next step, so it is still down
                              // when the loop handles the Page Up key.
                              MrvInjectKey(VK_CONTROL, TRUE);
                              MrvInjectKey(VK_PRIOR, TRUE);
                              MrvInjectKey(VK_PRIOR, FALSE);
                          },
                          [&]
                          {
                              MrvInjectKey(VK_CONTROL, FALSE);
                              EXPECT_EQ(sheet.GetActivePage(), &one);
                              sheet.PostMessage(WM_COMMAND, IDOK);
                          }};
        EXPECT_EQ(sheet.DoModal(), IDOK);
        // OnOK follows the order of the pages in the sheet, not the order of the visits. The 12
        // was already taken over at "two kill".
        EXPECT_EQ(gSteps, (std::vector<std::string>{"two set", "two kill", "one set", "one kill",
                                                    "one ok", "two ok"}));
        EXPECT_EQ(two.m_value, 12);
    }
    // Without pages there is nothing to run.
    CPropertySheet empty("Empty");
    EXPECT_EQ(empty.DoModal(), -1);
    owner.DestroyWindow();
}

TEST(PropertySheetTest, PagesMayGoBeforeTheirSheet)
{
    gSteps.clear();
    // Declared outside the block, so the pages are destroyed first and have to take themselves out
    // of a sheet that is still open.
    CPropertySheet sheet("Options");
    {
        CStepPage one(IDD_PAGE_ONE, "one"), two(IDD_PAGE_TWO, "two");
        sheet.AddPage(&one);
        sheet.AddPage(&two);
        ASSERT_TRUE(sheet.Create());
        EXPECT_EQ(sheet.GetPageCount(), 2);
    }
    EXPECT_EQ(sheet.GetPageCount(), 0);
    EXPECT_EQ(sheet.GetActivePage(), nullptr);
    EXPECT_EQ(::SendMessageA(AfxGetSafeHwnd(sheet.GetTabControl()), TCM_GETITEMCOUNT, 0, 0), 0);
    // OK with no pages left applies nothing and closes.
    ::SendMessageA(sheet, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(sheet.m_hWnd, nullptr);
}

TEST(PropertySheetTest, AWizardGoesThroughItsPagesByBackNextAndFinish)
{
    gSteps.clear();
    // The first and third pages share a template, so the third page's Back answer names a template
    // used twice; the test expects it to lead to the first of them.
    CWizardStep one(IDD_PAGE_ONE, "one", PSWIZB_NEXT),
        two(IDD_PAGE_TWO, "two", PSWIZB_BACK | PSWIZB_NEXT),
        three(IDD_PAGE_ONE, "three", PSWIZB_BACK | PSWIZB_FINISH);
    three.m_back = IDD_PAGE_ONE; // straight back to the first page
    CScriptSheet sheet;
    // Has to come before DoModal, which builds the buttons according to the mode.
    sheet.SetWizardMode();
    for (CWizardStep* page : {&one, &two, &three})
        sheet.AddPage(page);
    // Compares and then clears, so each check covers just the calls made since the one before.
    const auto expect = [](std::vector<std::string> steps)
    {
        EXPECT_EQ(gSteps, steps);
        gSteps.clear();
    };
    // Each step first checks what the previous step's input has done, then injects new input. The
    // two halves cannot be joined, because the input is handled only after the step returns.
    sheet.m_script = {
        [&]
        {
            // No tab, no OK: the first page under its own title, Back off.
            EXPECT_FALSE(::IsWindowVisible(AfxGetSafeHwnd(sheet.GetTabControl())));
            EXPECT_EQ(::GetDlgItem(sheet, IDOK), nullptr);
            EXPECT_EQ(Title(sheet), "First");
            EXPECT_FALSE(Enabled(sheet, ID_WIZBACK));
            EXPECT_TRUE(Enabled(sheet, ID_WIZNEXT));
            EXPECT_FALSE(Shown(sheet, ID_WIZFINISH));
            expect({"one set"});
            // Return in the page's edit is Next: validated, then asked.
            ::SetDlgItemTextA(one, IDC_PAGE_VALUE, "5");
            EXPECT_EQ(::GetFocus(), ::GetDlgItem(one, IDC_PAGE_VALUE));
            MrvInjectKey(VK_RETURN, TRUE);
            MrvInjectKey(VK_RETURN, FALSE);
        },
        [&]
        {
            expect({"one kill", "one next", "two set"});
            EXPECT_EQ(one.m_value, 5);
            EXPECT_EQ(Title(sheet), "Second");
            EXPECT_TRUE(Enabled(sheet, ID_WIZBACK));
            // A page that does not validate keeps Next from leaving it.
            two.m_mayLeave = false;
            ClickButton(sheet, ID_WIZNEXT);
        },
        [&]
        {
            // Validation failed, so OnWizardNext was not called at all.
            expect({"two kill"});
            EXPECT_EQ(sheet.GetActivePage(), &two);
            // Back asks first, then validates.
            ClickButton(sheet, ID_WIZBACK);
        },
        [&]
        {
            expect({"two back", "two kill"});
            two.m_mayLeave = true;
            // Alt+B: the button's mnemonic, from inside the page.
            ::SetFocus(::GetDlgItem(two, IDC_PAGE_VALUE));
            // Alt is held around the B key so that the press counts as a mnemonic and not as text
            // for the edit.
            MrvInjectKey(VK_MENU, TRUE);
            MrvInjectKey('B', TRUE);
            MrvInjectKey('B', FALSE);
            MrvInjectKey(VK_MENU, FALSE);
        },
        [&]
        {
            expect({"two back", "two kill", "one set"});
            // Back is off on the first page: its click does nothing.
            ClickButton(sheet, ID_WIZBACK);
            // From now on the page answers Next with a refusal. The dead Back click adds nothing
            // to the log, so the next check sees Next alone.
            one.m_next = -1;
            ClickButton(sheet, ID_WIZNEXT);
        },
        [&]
        {
            expect({"one kill", "one next"}); // -1: the page stays
            EXPECT_EQ(sheet.GetActivePage(), &one);
            one.m_next = 0;
            // PressButton acts at once, without the message loop, so two presses in a row lead
            // from the first page to the third and can be checked in the same step.
            sheet.PressButton(ID_WIZNEXT);
            sheet.PressButton(ID_WIZNEXT);
            // The last page: Finish instead of Next, and the default.
            EXPECT_FALSE(Shown(sheet, ID_WIZNEXT));
            EXPECT_TRUE(Enabled(sheet, ID_WIZFINISH));
            expect({"one kill", "one next", "two set", "two kill", "two next", "three set"});
            // A template id goes to the page of that template.
            ClickButton(sheet, ID_WIZBACK);
        },
        [&]
        {
            expect({"three back", "three kill", "one set"});
            EXPECT_TRUE(Shown(sheet, ID_WIZNEXT));
            EXPECT_FALSE(Shown(sheet, ID_WIZFINISH));
            sheet.PressButton(ID_WIZNEXT);
            sheet.PressButton(ID_WIZNEXT);
            gSteps.clear();
            ::SetFocus(::GetDlgItem(three, IDC_PAGE_VALUE));
            // Return presses the default button, which is Finish on this page, and that ends the
            // modal run.
            MrvInjectKey(VK_RETURN, TRUE);
            MrvInjectKey(VK_RETURN, FALSE);
        },
    };
    EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
    expect({"three kill", "three finish"});
    // A sheet that closed early would leave later steps and their checks unrun; this makes sure
    // that the whole script was used.
    EXPECT_EQ(sheet.m_step, sheet.m_script.size());
}
