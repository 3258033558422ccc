// The colour dialog run from its custom template: the HLS and RGB edits
// follow each other and OK returns the colour typed.
#include "platform/mfc/afxdlgs.h"
#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const bool kHeadless = []
{
    MrvSetHeadless(TRUE);
    return true;
}();

TEST(ColorArithmetic, RgbToHlsAndBack)
{
    struct Case
    {
        COLORREF rgb;
        WORD h, l, s;
    } cases[] = {
        {RGB(255, 0, 0), 0, 120, 240},     {RGB(0, 255, 0), 80, 120, 240},
        {RGB(0, 0, 255), 160, 120, 240},   {RGB(255, 255, 255), 160, 240, 0},
        {RGB(0, 0, 0), 160, 0, 0},         {RGB(128, 128, 128), 160, 120, 0},
        {RGB(255, 255, 0), 40, 120, 240},  {RGB(0, 128, 128), 120, 60, 240},
    };
    for (const Case& c : cases)
    {
        WORD h, l, s;
        ColorRGBToHLS(c.rgb, &h, &l, &s);
        EXPECT_EQ(h, c.h) << std::hex << c.rgb;
        EXPECT_EQ(l, c.l) << std::hex << c.rgb;
        EXPECT_EQ(s, c.s) << std::hex << c.rgb;
        COLORREF back = ColorHLSToRGB(h, l, s);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((back >> shift) & 0xFF), int((c.rgb >> shift) & 0xFF), 1)
                << std::hex << c.rgb;
    }
}

// Types into the edits once the dialog is up, then presses OK.
class CTypingColorDialog : public CColorDialog
{
public:
    using CColorDialog::CColorDialog;
    std::vector<std::pair<int, const char*>> typing;
    std::vector<std::string> seen; // hue, sat, lum, red, green, blue after typing
    bool helpVisible = true;

protected:
    BOOL OnInitDialog() override
    {
        BOOL r = CColorDialog::OnInitDialog();
        for (auto [id, text] : typing)
            ::SetDlgItemTextA(m_hWnd, id, text);
        for (int id = COLOR_HUE; id <= COLOR_BLUE; ++id)
        {
            char text[16] = {};
            ::GetDlgItemTextA(m_hWnd, id, text, sizeof text);
            seen.push_back(text);
        }
        helpVisible = ::IsWindowVisible(::GetDlgItem(m_hWnd, pshHelp));
        ::PostMessageA(m_hWnd, WM_COMMAND, IDOK, 0);
        return r;
    }
};

TEST(MfcColorDialog, CustomTemplateEditsFollowEachOther)
{
    struct Case
    {
        COLORREF initial;
        std::vector<std::pair<int, const char*>> typing;
        std::vector<std::string> seen;
        COLORREF result;
    } cases[] = {
        {RGB(0, 128, 128), {}, {"120", "240", "60", "0", "128", "128"}, RGB(0, 128, 128)},
        {0, {{COLOR_RED, "255"}}, {"0", "240", "120", "255", "0", "0"}, RGB(255, 0, 0)},
        {RGB(255, 0, 0), {{COLOR_HUE, "80"}}, {"80", "240", "120", "0", "255", "0"},
         RGB(0, 255, 0)},
        {RGB(9, 9, 9), {{COLOR_SAT, "0"}, {COLOR_LUM, "240"}},
         {"160", "0", "240", "255", "255", "255"}, RGB(255, 255, 255)},
    };
    for (const Case& c : cases)
    {
        CTypingColorDialog dlg(c.initial, CC_FULLOPEN | CC_ENABLETEMPLATE);
        dlg.m_cc.lpTemplateName = "IDD_CHOOSECOLOR";
        dlg.typing = c.typing;
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.seen, c.seen);
        EXPECT_EQ(dlg.GetColor(), c.result);
        EXPECT_FALSE(dlg.helpVisible); // no CC_SHOWHELP
    }
    CColorDialog plain(RGB(1, 2, 3));
    EXPECT_EQ(plain.DoModal(), -1); // no template, no layout
    EXPECT_EQ(plain.GetColor(), RGB(1, 2, 3));

    // With no user the dialog cancels at once and keeps its colour.
    MrvSetUnattended(TRUE);
    CTypingColorDialog unattended(RGB(4, 5, 6), CC_FULLOPEN | CC_ENABLETEMPLATE);
    unattended.m_cc.lpTemplateName = "IDD_CHOOSECOLOR";
    unattended.typing = {{COLOR_RED, "255"}};
    EXPECT_EQ(unattended.DoModal(), IDCANCEL);
    MrvSetUnattended(FALSE);
    EXPECT_EQ(unattended.GetColor(), RGB(4, 5, 6));
}
} // namespace
