// Dialogs built from templates: geometry in dialog units, pixels, keyboard
// navigation, default button, Enter and Esc, and the controls in them.
#include "platform/tests/WinTestUtil.h"

#include "platform/program/MessageBoxAnswer.h"
#include "platform/tests/data/WinTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace wintest;

namespace
{
HINSTANCE Self()
{
    // A null name gives the handle of the running executable, so the templates the tests load by
    // number must be linked into the test program itself.
    return GetModuleHandle(nullptr);
}

// WM_COMMAND messages in arrival order, each as "id/notification". A click on OK is IDOK (1) with
// BN_CLICKED (0), so it is stored as "1/0".
std::vector<std::string> gDialogCommands;

// Dialog procedure for the control tests. It returns TRUE for WM_INITDIALOG, which lets the dialog
// manager put the focus on the first tab stop; the keyboard tests count on starting at IDC_NAME.
INT_PTR CALLBACK Recorder(HWND dlg, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND)
    {
        gDialogCommands.push_back(std::to_string(LOWORD(wParam)) + "/" +
                                  std::to_string(HIWORD(wParam)));
        // The fixture's dialog is modeless, so EndDialog hides it and the handle stays usable. A
        // test can go on sending messages to dlg after OK or Cancel.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(dlg, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// Gives each test a fresh, visible IDD_CONTROLS dialog that reports to Recorder. The command list
// is global, so it is emptied here and not by the tests that read it first.
struct DialogFixture : ::testing::Test
{
    HWND dlg = nullptr;
    void SetUp() override
    {
        // Emptied before the dialog is created, so leftovers from an earlier test go while
        // anything sent during creation is kept.
        gDialogCommands.clear();
        dlg = CreateDialogParam(Self(), MAKEINTRESOURCE(IDD_CONTROLS), nullptr, Recorder, 0);
        ASSERT_NE(dlg, nullptr);
        ShowWindow(dlg, SW_SHOW);
        Pump();
    }
    void TearDown() override
    {
        // dlg is still null when creation failed in SetUp, and IsWindow is false for null, so
        // TearDown can run in that case too.
        if (IsWindow(dlg))
            DestroyWindow(dlg);
        Pump();
    }
    HWND Item(int id) { return GetDlgItem(dlg, id); }
};
} // namespace

TEST_F(DialogFixture, ShowsItsPicture)
{
    // The capture reads pixels that have already been drawn, so outstanding WM_PAINT work has to
    // be done first.
    MrvPaintPendingWindows();
    HBITMAP shot = MrvCaptureWindow(dlg);
    ASSERT_NE(shot, nullptr);
    // The picture is written for a person to look at; the test itself asserts just that a bitmap
    // came back.
    WritePng(shot, "/tmp/mrv_dialog.png");
    DeleteObject(shot);
}

TEST(DialogUnits, MeasuredFromTheDialogFont)
{
    // The base units come from the font as Windows measures them: the
    // average width of the 52 letters, rounded, and the cell height. DejaVu
    // Sans at 11 pixels (for "MS Sans Serif" 8) gives 7 x 13, where the
    // original font gave 6 x 13: dialogs grow with their wider text.
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE s;
    GetTextExtentPoint32(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &s);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    DeleteDC(dc);
    LONG units = GetDialogBaseUnits();
    // s.cx / 26 is twice the average letter width, and adding 1 before halving rounds it. A total
    // of 338 gives 13, then 14 / 2 = 7 (6.5 rounded up); a total of 337 gives 12, then 13 / 2 = 6.
    EXPECT_EQ(LOWORD(units), (s.cx / 26 + 1) / 2);
    EXPECT_EQ(HIWORD(units), tm.tmHeight);
    EXPECT_EQ(LOWORD(units), 7);
    EXPECT_EQ(HIWORD(units), 13);
    // The template's client area is 100 by 100 dialog units. A horizontal unit is a quarter of the
    // base width and a vertical unit an eighth of the base height, so 7 x 13 gives 175 by 163
    // pixels; MulDiv rounds 162.5 up.
    HWND dlg = CreateDialogParam(Self(), MAKEINTRESOURCE(IDD_TEST_SIZE_W), nullptr, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    RECT r;
    GetClientRect(dlg, &r);
    EXPECT_EQ(r.right, MulDiv(100, LOWORD(units), 4));
    EXPECT_EQ(r.bottom, MulDiv(100, HIWORD(units), 8));
    // The left and top are one full base unit each: 4 quarters across and 8 eighths down, so they
    // map to 7 and 13. The far corner maps to 182 (104 * 7 / 4) and 176 (175.5 rounded up).
    RECT d{4, 8, 104, 108};
    MapDialogRect(dlg, &d);
    EXPECT_EQ(d.left, LOWORD(units));
    EXPECT_EQ(d.top, HIWORD(units));
    EXPECT_EQ(d.right, MulDiv(104, LOWORD(units), 4));
    EXPECT_EQ(d.bottom, MulDiv(108, HIWORD(units), 8));
    DestroyWindow(dlg);
}

TEST_F(DialogFixture, ControlsLieAtTheirDialogUnitRectangles)
{
    // One control as the template states it, in dialog units. These numbers repeat the resource,
    // so a change to the IDD_CONTROLS layout has to be made here as well.
    struct Expect
    {
        int id, x, y, cx, cy;
    };
    const Expect table[] = {{IDC_LABEL, 7, 9, 30, 8},     {IDC_NAME, 40, 7, 100, 12},
                            {IDC_CHECK, 7, 24, 90, 10},   {IDC_GROUP, 7, 38, 90, 50},
                            {IDC_RADIO2, 14, 62, 70, 10}, {IDC_LIST, 104, 38, 89, 50},
                            {IDC_LINE2, 7, 94, 90, 12},   {IDOK, 7, 129, 50, 14},
                            {IDCANCEL, 61, 129, 50, 14},  {IDC_APPLY, 143, 129, 50, 14}};
    // Taken from the running system and not fixed at 7 and 13, so this test follows a change of
    // dialog font.
    const int bx = LOWORD(GetDialogBaseUnits()), by = HIWORD(GetDialogBaseUnits());
    for (const Expect& e : table)
    {
        SCOPED_TRACE(e.id);
        HWND c = Item(e.id);
        ASSERT_NE(c, nullptr);
        RECT r;
        GetWindowRect(c, &r);
        // A null source window means screen coordinates. The RECT is passed as two POINTs, its top
        // left and bottom right corners, hence the count of 2.
        MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, MulDiv(e.x, bx, 4));
        EXPECT_EQ(r.top, MulDiv(e.y, by, 8));
        // Sizes are scaled on their own, not as the difference of two scaled edges. For IDCANCEL,
        // 50 units give 87.5, rounded to 88; scaling the edges 61 and 111 would give 107 and 194,
        // a width of 87.
        EXPECT_EQ(r.right - r.left, MulDiv(e.cx, bx, 4));
        EXPECT_EQ(r.bottom - r.top, MulDiv(e.cy, by, 8));
    }
    // The drop-down combo box keeps its field height; its list drops below.
    RECT combo;
    GetWindowRect(Item(IDC_COMBO), &combo);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&combo), 2);
    EXPECT_EQ(combo.left, MulDiv(104, bx, 4));
    EXPECT_EQ(combo.top, MulDiv(94, by, 8));
    // The height is left out of the comparison because the template's height for a drop-down combo
    // box covers the opened list as well.
    EXPECT_EQ(combo.right - combo.left, MulDiv(89, bx, 4));
}

TEST_F(DialogFixture, PaintsEachControlInsideItsRectangle)
{
    MrvPaintPendingWindows();
    HBITMAP shot = MrvCaptureWindow(dlg);
    ASSERT_NE(shot, nullptr);
    POINT origin{0, 0};
    ClientToScreen(dlg, &origin);
    RECT wr;
    GetWindowRect(dlg, &wr);
    // Reads a pixel at an inward offset from a corner of a control. Control rectangles are in
    // screen coordinates while the bitmap starts at the window's own top left corner, frame
    // included, so wr is subtracted. Right and bottom lie one past the last pixel: with fromRight,
    // dx = 0 reads column r.right - 1.
    auto at = [&](int id, int dx, int dy, bool fromRight = false, bool fromBottom = false)
    {
        RECT r;
        GetWindowRect(Item(id), &r);
        int x = (fromRight ? r.right - 1 - dx : r.left + dx) - wr.left;
        int y = (fromBottom ? r.bottom - 1 - dy : r.top + dy) - wr.top;
        return PixelAt(shot, x, y);
    };
    const COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW),
                   white = RGB(255, 255, 255), black = RGB(0, 0, 0);
    // The edit: a sunken client edge around a white field.
    EXPECT_EQ(at(IDC_NAME, 0, 0), shadow);
    EXPECT_EQ(at(IDC_NAME, 1, 1), black);
    // Light comes from the top left, so a sunken edge is dark there and white at the bottom right.
    EXPECT_EQ(at(IDC_NAME, 0, 0, true, true), white);
    EXPECT_EQ(at(IDC_NAME, 8, 3), white);
    // The default push button has a black frame, the others a raised edge.
    EXPECT_EQ(at(IDOK, 0, 0), black);
    EXPECT_EQ(at(IDOK, 0, 0, true, true), black);
    // A raised edge is two pixels thick: light outside at the top left, black outside and shadow
    // just inside at the bottom right. Four pixels in, the plain button face shows.
    EXPECT_EQ(at(IDCANCEL, 0, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(at(IDCANCEL, 0, 0, true, true), black);
    EXPECT_EQ(at(IDCANCEL, 1, 1, true, true), shadow);
    EXPECT_EQ(at(IDCANCEL, 4, 4, true, true), face);
    // The list box: white inside its sunken edge; the first line is "Birch"
    // (the list sorts), so some pixels of its row are text.
    EXPECT_EQ(at(IDC_LIST, 0, 0), shadow);
    EXPECT_EQ(at(IDC_LIST, 3, 3), white);
    int ink = 0;
    RECT lr;
    GetWindowRect(Item(IDC_LIST), &lr);
    // The scan starts two pixels in, past the sunken edge, so the black line of the edge is not
    // counted as text. It covers 13 rows, the height of one line in the dialog font, and 38
    // columns.
    for (int y = lr.top + 2; y < lr.top + 2 + 13; ++y)
        for (int x = lr.left + 2; x < lr.left + 40; ++x)
            ink += PixelAt(shot, x - wr.left, y - wr.top) == black;
    EXPECT_GT(ink, 20);
    // The dialog's own background outside the controls.
    EXPECT_EQ(PixelAt(shot, origin.x - wr.left + 2, origin.y - wr.top + 120), face);
    // The caption bar in the active caption colour.
    EXPECT_EQ(PixelAt(shot, 20, 10), GetSysColor(COLOR_ACTIVECAPTION));
    DeleteObject(shot);
}

TEST_F(DialogFixture, TabAndShiftTabFollowTheTabStopsInTemplateOrder)
{
    EXPECT_EQ(GetFocus(), Item(IDC_NAME));
    // IDC_RADIO2 and IDC_RADIO3 are missing because a radio group has a single tab stop. The last
    // entry closes the circle: Tab on IDC_APPLY wraps to IDC_NAME.
    const int order[] = {IDC_CHECK, IDC_RADIO1, IDC_LIST,  IDC_COMBO, IDC_LINE2,
                         IDOK,      IDCANCEL,   IDC_APPLY, IDC_NAME};
    for (int id : order)
    {
        Key(VK_TAB);
        PumpDialog(dlg);
        EXPECT_EQ(GetFocus(), Item(id)) << id;
    }
    // Shift is already released when PumpDialog runs, yet Tab has to go backwards: the modifier
    // must count as it stood when Tab was injected.
    MrvInjectKey(VK_SHIFT, TRUE);
    Key(VK_TAB);
    MrvInjectKey(VK_SHIFT, FALSE);
    PumpDialog(dlg);
    EXPECT_EQ(GetFocus(), Item(IDC_APPLY));
    // These two calls just ask and leave the focus alone. TRUE means the previous control, so
    // going back from the first tab stop gives the last; FALSE means the next, so going on from
    // the third radio button gives the first of its group.
    EXPECT_EQ(GetNextDlgTabItem(dlg, Item(IDC_NAME), TRUE), Item(IDC_APPLY));
    EXPECT_EQ(GetNextDlgGroupItem(dlg, Item(IDC_RADIO3), FALSE), Item(IDC_RADIO1));
}

TEST_F(DialogFixture, ArrowsMoveInsideARadioGroupAndCheckAsTheyGo)
{
    SetFocus(Item(IDC_RADIO1));
    Key(VK_DOWN);
    PumpDialog(dlg);
    EXPECT_EQ(GetFocus(), Item(IDC_RADIO2));
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_RADIO2), BST_CHECKED);
    // Starting on IDC_RADIO2, the first press reaches IDC_RADIO3 and the second comes round to
    // IDC_RADIO1.
    Key(VK_DOWN);
    Key(VK_DOWN); // wraps inside the group
    PumpDialog(dlg);
    EXPECT_EQ(GetFocus(), Item(IDC_RADIO1));
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_RADIO1), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_RADIO2), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_RADIO3), BST_UNCHECKED);
    // The checked radio button is the group's tab stop.
    EXPECT_TRUE(GetWindowLong(Item(IDC_RADIO1), GWL_STYLE) & WS_TABSTOP);
    EXPECT_FALSE(GetWindowLong(Item(IDC_RADIO3), GWL_STYLE) & WS_TABSTOP);
    // An arrow key does more than set the check mark: the dialog procedure hears of the move as a
    // click on the new button.
    EXPECT_EQ(gDialogCommands.back(),
              std::to_string(IDC_RADIO1) + "/" + std::to_string(BN_CLICKED));
}

// The default button is marked in the low type bits of the style, and BS_ICON lies outside
// BS_TYPEMASK. Moving the default must therefore replace the type bits and keep the rest, both
// when the button gains the default and when it loses it.
TEST_F(DialogFixture, AnIconButtonStaysOneWhileTheDefaultMoves)
{
    HWND apply = Item(IDC_APPLY);
    SetWindowLong(apply, GWL_STYLE, GetWindowLong(apply, GWL_STYLE) | BS_ICON);
    for (HWND focus : {apply, Item(IDC_NAME)})
    {
        // With TRUE in lParam, wParam is the handle of the control to focus; with FALSE it would
        // choose between the next and the previous control.
        SendMessage(dlg, WM_NEXTDLGCTL, WPARAM(focus), TRUE);
        const LONG style = GetWindowLong(apply, GWL_STYLE);
        EXPECT_EQ(style & BS_TYPEMASK, focus == apply ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        EXPECT_TRUE(style & BS_ICON);
    }
}

TEST_F(DialogFixture, EnterPressesTheDefaultButtonOrTheFocusedPushButton)
{
    // The focus is on the edit, which is no push button, so Enter goes to the dialog's default,
    // OK.
    Key(VK_RETURN);
    PumpDialog(dlg);
    // An assertion that stops the test, because back() on an empty vector is undefined.
    ASSERT_FALSE(gDialogCommands.empty());
    EXPECT_EQ(gDialogCommands.back(), "1/0"); // IDOK, BN_CLICKED
    // A focused push button becomes the default while it has the focus.
    SetFocus(nullptr);
    // WM_NEXTDLGCTL moves the focus together with the default button style. The dialog is hidden
    // by now, since OK ended it, but its controls still answer messages.
    SendMessage(dlg, WM_NEXTDLGCTL, WPARAM(Item(IDC_APPLY)), TRUE);
    EXPECT_EQ(GetWindowLong(Item(IDC_APPLY), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLong(Item(IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    Key(VK_RETURN);
    PumpDialog(dlg);
    EXPECT_EQ(gDialogCommands.back(), std::to_string(IDC_APPLY) + "/0");
    // Back on the edit, OK is the default again.
    SendMessage(dlg, WM_NEXTDLGCTL, WPARAM(Item(IDC_NAME)), TRUE);
    EXPECT_EQ(GetWindowLong(Item(IDOK), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLong(Item(IDC_APPLY), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    // DM_SETDEFID moves the default.
    SendMessage(dlg, DM_SETDEFID, IDC_APPLY, 0);
    // The reply holds the button's id in the low word and DC_HASDEFID in the high word, which
    // tells a real default from none.
    EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDC_APPLY, DC_HASDEFID));
    Key(VK_RETURN);
    PumpDialog(dlg);
    EXPECT_EQ(gDialogCommands.back(), std::to_string(IDC_APPLY) + "/0");
}

TEST_F(DialogFixture, EscapeCancelsAndDisabledCancelStopsIt)
{
    Key(VK_ESCAPE);
    PumpDialog(dlg);
    ASSERT_FALSE(gDialogCommands.empty());
    // IDCANCEL is 2 and BN_CLICKED is 0: Esc arrives as if Cancel had been clicked.
    EXPECT_EQ(gDialogCommands.back(), "2/0");
    // EndDialog on a modeless dialog hides it and leaves it alive.
    EXPECT_TRUE(IsWindow(dlg));
    EXPECT_FALSE(IsWindowVisible(dlg));
    // The first Esc hid the dialog. It has to be visible again for the last check, that a disabled
    // Cancel leaves it open, to mean anything.
    ShowWindow(dlg, SW_SHOW);
    gDialogCommands.clear();
    EnableWindow(Item(IDCANCEL), FALSE);
    Key(VK_ESCAPE);
    PumpDialog(dlg);
    EXPECT_TRUE(gDialogCommands.empty());
    EXPECT_TRUE(IsWindowVisible(dlg));
}

TEST_F(DialogFixture, MnemonicsClickButtonsAndLabelsFocusTheirControl)
{
    // Starts away from both targets, so the check mark and the final focus on the edit have to
    // come from the mnemonics.
    SetFocus(Item(IDC_LIST));
    MrvInjectKey(VK_MENU, TRUE);
    Key('D');
    MrvInjectKey(VK_MENU, FALSE);
    PumpDialog(dlg);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_CHECK), BST_CHECKED);
    MrvInjectKey(VK_MENU, TRUE);
    // The label is a static control and cannot take the focus, so its mnemonic passes it to the
    // control that follows, the edit.
    Key('N');
    MrvInjectKey(VK_MENU, FALSE);
    PumpDialog(dlg);
    EXPECT_EQ(GetFocus(), Item(IDC_NAME));
}

TEST_F(DialogFixture, InitialisationDataFillsListAndComboBoxes)
{
    // The entries come with the dialog: CreateDialogParam has already applied the initialisation
    // data stored under the same id as the template.
    EXPECT_EQ(SendDlgItemMessage(dlg, IDC_COMBO, CB_GETCOUNT, 0, 0), 3);
    // CB_GETLBTEXT and LB_GETTEXT take no buffer size, so this must hold the longest entry and its
    // terminator.
    char text[32];
    SendDlgItemMessage(dlg, IDC_COMBO, CB_GETLBTEXT, 1, LPARAM(text));
    EXPECT_STREQ(text, "Wireframe");
    // The list sorts what it gets.
    SendDlgItemMessage(dlg, IDC_LIST, LB_GETTEXT, 0, LPARAM(text));
    EXPECT_STREQ(text, "Birch");
    SendDlgItemMessage(dlg, IDC_LIST, LB_GETTEXT, 2, LPARAM(text));
    EXPECT_STREQ(text, "Pine");
}

TEST_F(DialogFixture, ItemHelpers)
{
    // The value travels as unsigned, and TRUE makes the helper write it as signed: the field reads
    // "-42", not 4294967254.
    EXPECT_TRUE(SetDlgItemInt(dlg, IDC_NAME, UINT(-42), TRUE));
    BOOL ok = FALSE;
    EXPECT_EQ(int(GetDlgItemInt(dlg, IDC_NAME, &ok, TRUE)), -42);
    EXPECT_TRUE(ok);
    // The same text read as unsigned must fail, since a minus sign is not allowed there. The
    // failure shows in ok, because a returned 0 could also be a real value.
    GetDlgItemInt(dlg, IDC_NAME, &ok, FALSE);
    EXPECT_FALSE(ok);
    SetDlgItemText(dlg, IDC_NAME, "12x");
    GetDlgItemInt(dlg, IDC_NAME, &ok, TRUE);
    EXPECT_FALSE(ok);
    // Spaces around the number are accepted, unlike the trailing letter above. The value fits 32
    // unsigned bits (up to 4294967295) but not a signed number (up to 2147483647).
    SetDlgItemText(dlg, IDC_NAME, " 4000000000 ");
    EXPECT_EQ(GetDlgItemInt(dlg, IDC_NAME, &ok, FALSE), 4000000000u);
    EXPECT_TRUE(ok);
    GetDlgItemInt(dlg, IDC_NAME, &ok, TRUE); // beyond a signed 32-bit number
    EXPECT_FALSE(ok);
    char buf[8];
    SetDlgItemText(dlg, IDC_NAME, "Birches");
    // The count of 4 includes the terminator, so three characters are copied and 3 is returned.
    EXPECT_EQ(GetDlgItemText(dlg, IDC_NAME, buf, 4), 3u);
    EXPECT_STREQ(buf, "Bir");
    // Checks the last id and unchecks the others in the range from the first to the second id.
    CheckRadioButton(dlg, IDC_RADIO1, IDC_RADIO3, IDC_RADIO3);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_RADIO3), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_RADIO1), BST_UNCHECKED);
    CheckDlgButton(dlg, IDC_CHECK, BST_CHECKED);
    EXPECT_EQ(SendDlgItemMessage(dlg, IDC_CHECK, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(GetDlgCtrlID(Item(IDC_LIST)), IDC_LIST);
    char cls[32];
    GetClassName(Item(IDC_NAME), cls, sizeof cls);
    EXPECT_STREQ(cls, "Edit");
    GetClassName(Item(IDC_CHECK), cls, sizeof cls);
    EXPECT_STREQ(cls, "Button");
    GetClassName(Item(IDC_LABEL), cls, sizeof cls);
    EXPECT_STREQ(cls, "Static");
}

TEST(IndirectDialog, TakesATemplateInMemoryAndLeavesInitialisationDataToTheCaller)
{
    HRSRC r = FindResource(Self(), MAKEINTRESOURCE(IDD_CONTROLS), RT_DIALOG);
    ASSERT_NE(r, nullptr);
    // A locked resource is a pointer into the loaded module, so there is nothing to free and the
    // template stays valid while the dialog is built.
    auto* tmpl = static_cast<LPCDLGTEMPLATE>(LockResource(LoadResource(Self(), r)));
    // The size is found from the pointer alone and must agree with what the resource directory
    // says.
    EXPECT_EQ(MrvResourceSpan(tmpl), SizeofResource(Self(), r));
    HWND dlg = CreateDialogIndirectParam(Self(), tmpl, nullptr, Recorder, 0);
    ASSERT_NE(dlg, nullptr);
    // An in-memory template carries no initialisation data, so the combo box starts empty. The
    // caller applies the RT_DLGINIT resource itself, after which the count is 3.
    EXPECT_EQ(SendDlgItemMessage(dlg, IDC_COMBO, CB_GETCOUNT, 0, 0), 0);
    HRSRC init = FindResource(Self(), MAKEINTRESOURCE(IDD_CONTROLS), RT_DLGINIT);
    ASSERT_NE(init, nullptr);
    EXPECT_TRUE(MrvApplyDialogInit(dlg, LockResource(LoadResource(Self(), init)),
                                   SizeofResource(Self(), init)));
    EXPECT_EQ(SendDlgItemMessage(dlg, IDC_COMBO, CB_GETCOUNT, 0, 0), 3);
    char title[32];
    GetWindowText(dlg, title, sizeof title);
    EXPECT_STREQ(title, "Controls");
    DestroyWindow(dlg);
    // Damaged initialisation data is refused.
    const BYTE junk[3] = {1, 2, 3};
    EXPECT_FALSE(MrvApplyDialogInit(nullptr, junk, sizeof junk));
}

// ---- modal dialogs -----------------------------------------------------------------

namespace
{
HWND gOwner = nullptr;
// Counts the WM_ENTERIDLE messages sent on behalf of a dialog. OwnerProc types at the first one,
// so the test sets it to 0 before opening the dialog.
int gIdle = 0;
std::string gTyped;
// Starts as true, the value the test rejects, so the check cannot pass unless OwnerProc really ran
// while the dialog was up.
bool gOwnerEnabledInside = true;
COLORREF gOwnerCaptionInside = 0;

COLORREF CaptionColour(HWND h)
{
    // A window DC covers the whole window, so y = 10 falls in the caption bar and not in the
    // client area.
    HDC dc = GetWindowDC(h);
    COLORREF c = GetPixel(dc, 200, 10); // the caption bar right of the title
    ReleaseDC(h, dc);
    return c;
}

// DialogBoxParam does not return until the dialog ends, so the test body cannot type into it. The
// modal loop sends WM_ENTERIDLE to the owner when it runs out of messages, and the keys and the
// readings of the owner's state are made from there.
LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_ENTERIDLE && wp == MSGF_DIALOGBOX)
    {
        // The owner types into the dialog once it waits for input.
        if (gIdle++ == 0)
        {
            gOwnerEnabledInside = IsWindowEnabled(h) != 0;
            gOwnerCaptionInside = CaptionColour(h);
            // Letter keys without Shift give lower case, hence "tree", and Enter then presses OK.
            // The UINT conversions give the list a single element type, which the loop needs.
            for (UINT vk : {UINT('T'), UINT('R'), UINT('E'), UINT('E'), UINT(VK_RETURN)})
                Key(vk);
        }
        return 0;
    }
    return DefWindowProc(h, m, wp, lp);
}

// Keeps the typed text and ends with 100 plus the button id: 101 for OK, 102 for Cancel. The
// offset shows that a result came from this procedure and not from the dialog code itself.
INT_PTR CALLBACK InputBox(HWND dlg, UINT m, WPARAM wp, LPARAM)
{
    if (m == WM_INITDIALOG)
        return TRUE;
    if (m == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL))
    {
        char buf[64];
        // Read before EndDialog, while the edit control is sure to exist.
        GetDlgItemText(dlg, IDC_NAME, buf, sizeof buf);
        gTyped = buf;
        EndDialog(dlg, 100 + LOWORD(wp));
        return TRUE;
    }
    return FALSE;
}
} // namespace

TEST(ModalDialog, DisablesItsOwnerSendsEnterIdleAndReturnsTheResult)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "ModalOwner";
    // A class background may be a system colour index plus one; the one keeps colour 0 apart from
    // a null brush.
    wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    RegisterClass(&wc);
    gOwner = CreateWindowEx(0, "ModalOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400,
                            300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(gOwner, nullptr);
    gIdle = 0;
    gTyped.clear();
    // Blocks until InputBox calls EndDialog; OwnerProc supplies the keys that lead to it.
    INT_PTR r = DialogBoxParam(Self(), MAKEINTRESOURCE(IDD_INPUTBOX), gOwner, InputBox, 0);
    EXPECT_EQ(r, 100 + IDOK);
    EXPECT_EQ(gTyped, "tree");
    EXPECT_GE(gIdle, 1);
    EXPECT_FALSE(gOwnerEnabledInside);
    // While the dialog is up the owner's caption is inactive, then active again.
    EXPECT_EQ(gOwnerCaptionInside, GetSysColor(COLOR_INACTIVECAPTION));
    EXPECT_EQ(CaptionColour(gOwner), GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_TRUE(IsWindowEnabled(gOwner));
    EXPECT_EQ(GetActiveWindow(), gOwner);
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    DestroyWindow(gOwner);
    UnregisterClass("ModalOwner", nullptr);
}

TEST(ModalDialog, MissingTemplateFails)
{
    // No template has this number. The modal call reports it as -1, which cannot be mistaken for
    // InputBox's 101 or 102; the modeless call returns a null handle.
    EXPECT_EQ(DialogBoxParam(Self(), MAKEINTRESOURCE(31999), nullptr, InputBox, 0), -1);
    EXPECT_EQ(CreateDialogParam(Self(), MAKEINTRESOURCE(31999), nullptr, InputBox, 0), nullptr);
}

// ---- message boxes -----------------------------------------------------------------------

TEST(MessageBox, ScriptedAnswersAndTheHeadlessDefault)
{
    {
        // The answer holds while this object lives. The inner block ends it, so the boxes further
        // down get the headless default.
        const mrvtest::MessageBoxAnswer answer(
            [](const mrvtest::MessageBoxSeen& box)
            { return (box.type & MB_TYPEMASK) == MB_YESNO ? IDNO : 0; });
        EXPECT_EQ(MessageBox(nullptr, "Save changes?", "Morvane", MB_YESNO | MB_ICONQUESTION),
                  IDNO);
        EXPECT_EQ(answer.texts(), std::vector<std::string>{"Save changes?"});
    }
    // Without a display nobody can answer: the default button.
    EXPECT_EQ(MessageBox(nullptr, "x", "y", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
    // With no MB_DEFBUTTON flag the first button is the default, here OK. In the next call the
    // second of Retry and Cancel is chosen.
    EXPECT_EQ(MessageBox(nullptr, "x", "y", MB_OKCANCEL), IDOK);
    EXPECT_EQ(MessageBox(nullptr, "x", "y", MB_RETRYCANCEL | MB_DEFBUTTON2), IDCANCEL);
}

// ---- unattended runs ---------------------------------------------------------------------

namespace
{
std::vector<std::string> gUnattendedLines;
void NoteAnswer(LPCSTR line)
{
    // Stores a copy, so the text passed in need not outlive the call.
    gUnattendedLines.emplace_back(line);
}

// Takes IDCANCEL without ending: the run must end anyway.
INT_PTR CALLBACK Stubborn(HWND, UINT m, WPARAM, LPARAM)
{
    return m == WM_INITDIALOG || m == WM_COMMAND;
}
} // namespace

// Runs a message box, two dialogs and a popup menu with nobody to answer. Each call must return by
// itself and leave one line in the log.
TEST(Unattended, EveryModalLoopAnswersAtOnceAndSaysSo)
{
    gUnattendedLines.clear();
    // The log and the mode are global settings that outlast the test, so both are put back before
    // the lines are compared.
    MrvSetUnattendedLog(NoteAnswer);
    MrvSetUnattended(TRUE);
    EXPECT_EQ(MessageBox(nullptr, "Save changes?", "Morvane", MB_YESNOCANCEL | MB_DEFBUTTON2),
              IDNO);
    EXPECT_EQ(DialogBoxParam(Self(), MAKEINTRESOURCE(IDD_INPUTBOX), nullptr, InputBox, 0),
              100 + IDCANCEL); // the dialog's own answer to Esc
    // The plain IDCANCEL, without the 100 that InputBox adds: Stubborn never calls EndDialog, so
    // the result comes from the unattended run.
    EXPECT_EQ(DialogBoxParam(Self(), MAKEINTRESOURCE(IDD_INPUTBOX), nullptr, Stubborn, 0),
              IDCANCEL);
    HWND owner = CreateWindowEx(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                nullptr, nullptr, nullptr);
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 40, "Item");
    // With TPM_RETURNCMD the call returns the id of the chosen item. Choosing "Item" would give
    // 40; 0 means nothing was chosen.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 0);
    DestroyMenu(menu);
    DestroyWindow(owner);
    MrvSetUnattended(FALSE);
    MrvSetUnattendedLog(nullptr);
    const std::vector<std::string> lines = {
        "unattended: \"Morvane\" \"Save changes?\" -> No",
        "unattended: \"Dialog\" \"dialog\" -> Cancel",
        "unattended: \"Dialog\" \"dialog\" -> Cancel",
        "unattended: \"\" \"menu\" -> none",
    };
    // Comparing whole vectors also catches a missing, repeated or misplaced line.
    EXPECT_EQ(gUnattendedLines, lines);
}

// ---- F1 help -----------------------------------------------------------------------------

namespace
{
// One WM_HELP as received: the window whose procedure got it and a copy of its data. The copy is
// needed because the tests read it after the message has been handled.
struct HelpSeen
{
    HWND at;
    HELPINFO info;
};
std::vector<HelpSeen> gHelp;
// What HelpDialog returns for WM_HELP. TRUE ends the request at the dialog; FALSE leaves it to
// default handling, which passes it on to the owner.
BOOL gDialogTakesHelp = TRUE;

INT_PTR CALLBACK HelpDialog(HWND dlg, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_HELP)
    {
        gHelp.push_back({dlg, *reinterpret_cast<HELPINFO*>(lParam)});
        return gDialogTakesHelp;
    }
    return FALSE;
}

LRESULT CALLBACK HelpOwner(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HELP)
    {
        gHelp.push_back({h, *reinterpret_cast<HELPINFO*>(lParam)});
        // The request is answered here and does not reach DefWindowProc, so it goes no further up.
        return TRUE;
    }
    return DefWindowProc(h, message, wParam, lParam);
}

// Presses vk while the modifier is held, and releases the modifier so that it does not affect
// later keys.
void KeyWith(UINT modifier, UINT vk)
{
    MrvInjectKey(modifier, TRUE);
    Key(vk);
    MrvInjectKey(modifier, FALSE);
}
} // namespace

TEST(ContextHelp, F1OnTheFocusedControlReachesTheDialogNamingTheControl)
{
    gHelp.clear();
    gDialogTakesHelp = TRUE;
    HWND dlg = CreateDialogParam(Self(), MAKEINTRESOURCE(IDD_CONTROLS), nullptr, HelpDialog, 0);
    ASSERT_NE(dlg, nullptr);
    ShowWindow(dlg, SW_SHOW);
    PumpDialog(dlg);
    // Every kind of control that takes the focus lets F1 through.
    for (int id : {IDC_NAME, IDC_CHECK, IDC_LIST, IDC_COMBO, IDOK})
    {
        // Emptied for each control, so a size of 1 means exactly one request for this key press.
        gHelp.clear();
        HWND control = GetDlgItem(dlg, id);
        // A different number for each control, so a context id taken from the wrong one would
        // show.
        SetWindowContextHelpId(control, DWORD(9000 + id));
        SetFocus(control);
        ASSERT_EQ(GetFocus(), control) << id;
        RECT r;
        GetWindowRect(control, &r);
        // Puts the pointer at a known spot inside the control. The request comes from the keyboard
        // but still carries the pointer position, in screen coordinates.
        MrvInjectMouse(WM_MOUSEMOVE, r.left + 3, r.bottom - 2, 0);
        Key(VK_F1);
        PumpDialog(dlg);
        ASSERT_EQ(gHelp.size(), 1u) << id;
        const HELPINFO& info = gHelp[0].info;
        EXPECT_EQ(gHelp[0].at, dlg) << id;
        EXPECT_EQ(info.cbSize, sizeof(HELPINFO));
        EXPECT_EQ(info.iContextType, HELPINFO_WINDOW);
        EXPECT_EQ(info.iCtrlId, id);
        EXPECT_EQ(info.hItemHandle, HANDLE(control));
        EXPECT_EQ(info.dwContextId, DWORD_PTR(9000 + id));
        EXPECT_EQ(info.MousePos.x, r.left + 3);
        EXPECT_EQ(info.MousePos.y, r.bottom - 2);
    }
    EXPECT_EQ(GetWindowContextHelpId(GetDlgItem(dlg, IDC_NAME)), DWORD(9000 + IDC_NAME));
    // A control that was never given a context id reports 0.
    EXPECT_EQ(GetWindowContextHelpId(GetDlgItem(dlg, IDC_LINE2)), 0u);

    // Shift+F1 and Ctrl+F1 are not help requests; the keys still reach the edit.
    gHelp.clear();
    SetFocus(GetDlgItem(dlg, IDC_NAME));
    KeyWith(VK_SHIFT, VK_F1);
    KeyWith(VK_CONTROL, VK_F1);
    PumpDialog(dlg);
    EXPECT_TRUE(gHelp.empty());
    DestroyWindow(dlg);
    Pump();
}

TEST(ContextHelp, AnUnansweredRequestGoesUpToTheDialogsOwner)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = HelpOwner;
    wc.lpszClassName = "HelpOwner";
    RegisterClass(&wc);
    HWND owner = CreateWindowEx(0, "HelpOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    gHelp.clear();
    gDialogTakesHelp = FALSE;
    // The dialog gets an owner here, which is where an unanswered request goes next.
    HWND dlg = CreateDialogParam(Self(), MAKEINTRESOURCE(IDD_CONTROLS), owner, HelpDialog, 0);
    ASSERT_NE(dlg, nullptr);
    ShowWindow(dlg, SW_SHOW);
    HWND edit = GetDlgItem(dlg, IDC_LINE2);
    SetFocus(edit);
    Key(VK_F1);
    PumpDialog(dlg);
    // One key press gives two records, the dialog first and then its owner. The second still names
    // the edit control, not the dialog that passed it on.
    ASSERT_EQ(gHelp.size(), 2u);
    EXPECT_EQ(gHelp[0].at, dlg);
    EXPECT_EQ(gHelp[1].at, owner);
    EXPECT_EQ(gHelp[1].info.hItemHandle, HANDLE(edit));
    EXPECT_EQ(gHelp[1].info.iCtrlId, IDC_LINE2);

    // The owner itself, having the focus, gets its own request once.
    gHelp.clear();
    // The dialog must be gone before the owner takes the focus, so that F1 starts at the owner
    // itself. The owner is a top-level window without a control id, hence the 0 below.
    DestroyWindow(dlg);
    SetFocus(owner);
    Key(VK_F1);
    Pump();
    ASSERT_EQ(gHelp.size(), 1u);
    EXPECT_EQ(gHelp[0].at, owner);
    EXPECT_EQ(gHelp[0].info.hItemHandle, HANDLE(owner));
    EXPECT_EQ(gHelp[0].info.iCtrlId, 0);
    // Restores the starting value of the shared flag for whatever runs next.
    gDialogTakesHelp = TRUE;
    DestroyWindow(owner);
    UnregisterClass("HelpOwner", nullptr);
    Pump();
}
