// The colour picker's markers and gradients, typing, dragging, the
// eyedropper over the program's windows, and colour buttons with copy and
// paste.
#include "gui/GuiResource.h"
#include "gui/pickers/GColorPicker.h"
#include "gui/tests/GuiTestSupport.h"
#include "platform/gdi_draw.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class ColorFieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent_.CreateEx(0, nullptr, "fields", WS_POPUP | WS_VISIBLE, 50, 50, 300, 220,
                                     nullptr, nullptr));
        ASSERT_TRUE(plane_.create(CRect(5, 5, 177, 164), &parent_, 1, FALSE));
        ASSERT_TRUE(bar_.create(CRect(190, 5, 219, 174), &parent_, 2, FALSE));
    }
    void TearDown() override { parent_.DestroyWindow(); }
    void Show(const RGB_Color& rgb, int mode)
    {
        HSV_Color hsv(rgb);
        Show(rgb, hsv, mode);
    }
    void Show(const RGB_Color& rgb, const HSV_Color& hsv, int mode)
    {
        plane_.set_mode(mode);
        bar_.set_mode(mode);
        plane_.set_colors(rgb, hsv);
        bar_.set_colors(rgb, hsv);
        plane_.wait_ready();
        bar_.wait_ready();
    }

    CWnd parent_;
    GColorPlane plane_;
    GColorBar bar_;
};

TEST_F(ColorFieldTest, MarkersSitWhereTheComponentsSay)
{
    const HSV_Color hsv(40, 200, 100);
    const RGB_Color rgb(10, 120, 230);
    struct Case
    {
        int mode;
        int planeX, planeY, barValue;
    } cases[] = {
        {0, 200, 100, 40}, // hue fixed: saturation across, value up
        {1, 40, 200, 100}, // value fixed: hue across, saturation up
        {2, 40, 100, 200}, // saturation fixed: hue across, value up
        {3, 230, 120, 10}, // red fixed: blue across, green up
        {4, 230, 10, 120}, // green fixed: blue across, red up
        {5, 10, 120, 230}, // blue fixed: red across, green up
    };
    const CRect plane = plane_.area(), bar = bar_.area();
    EXPECT_EQ(bar.Height(), 169 - 10);
    for (const Case& c : cases)
    {
        if (c.mode < 3)
            Show(RGB_Color(hsv), hsv, c.mode);
        else
            Show(rgb, c.mode);
        EXPECT_EQ(plane_.marker_x(), c.planeX * plane.Width() / 256) << "mode " << c.mode;
        EXPECT_EQ(plane_.marker_y(), plane.Height() * (255 - c.planeY) / 256) << "mode " << c.mode;
        EXPECT_EQ(bar_.position(), bar.Height() * (255 - c.barValue) / 256) << "mode " << c.mode;
    }
    // Hue fixed at HSV (40, 200, 100): saturation across, value up, from the plane's corner.
    Show(RGB_Color(hsv), hsv, 0);
    EXPECT_EQ(plane_.marker_point(), CPoint(200 * plane.Width() / 256, plane.Height() * 155 / 256));
}

TEST_F(ColorFieldTest, GradientsFollowTheModeTable)
{
    // Saturation bar: the value is raised to 100, the plane keeps the true value.
    const HSV_Color dark(100, 50, 30);
    Show(RGB_Color(dark), dark, 2);
    const PixelMap& bar = bar_.picture();
    ASSERT_EQ(bar.get_height(), bar_.area().Height());
    EXPECT_EQ(bar.get_pixel(0, bar.get_height() - 1), RGB_Color(HSV_Color(100, 0, 100)));
    EXPECT_EQ(bar.get_pixel(0, 0), RGB_Color(HSV_Color(100, 253, 100)));
    const PixelMap& plane = plane_.picture();
    // Top-left: hue 0, value near 255, the saturation fixed.
    EXPECT_EQ(plane.get_pixel(0, 0), RGB_Color(HSV_Color(0, 50, 253)));

    // Red bar with the current green and blue; the hue bar at full saturation.
    const RGB_Color rgb(10, 120, 230);
    Show(rgb, 3);
    EXPECT_EQ(bar_.picture().get_pixel(3, bar_.picture().get_height() - 1), RGB_Color(0, 120, 230));
    EXPECT_EQ(GColorBar::GradientColor(0, 77, rgb, HSV_Color(rgb)),
              RGB_Color(HSV_Color(77, 255, 255)));
    EXPECT_EQ(GColorPlane::PlaneColor(4, 5, 6, rgb, HSV_Color(rgb)), RGB_Color(6, 120, 5));

    // The rendered picture reaches the screen with the marker on it.
    parent_.UpdateWindow();
    guitest::Pump();
    HDC dc = ::GetDC(plane_.m_hWnd);
    CPoint m = plane_.marker_point();
    EXPECT_EQ(::GetPixel(dc, m.x - 5, m.y), RGB(0, 0, 0)); // a light colour: black marker
    COLORREF inside = ::GetPixel(dc, 2, 2);
    ::ReleaseDC(plane_.m_hWnd, dc);
    RGB_Color expected = plane_.picture().get_pixel(2, 2);
    EXPECT_EQ(inside, RGB(expected.red, expected.green, expected.blue));
}

class ColorPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(owner_.CreateEx(0, nullptr, "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        picker_ = new GColorPickerDialog(&owner_);
        picker_->set_color(start_);
        ASSERT_TRUE(picker_->Create(&owner_));
        picker_->SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        picker_->ShowWindow(SW_SHOW);
        guitest::Pump();
    }
    void TearDown() override
    {
        picker_->DestroyWindow();
        delete picker_;
        owner_.DestroyWindow();
        guitest::Pump();
    }
    std::string Text(int id) const
    {
        char text[64] = {};
        ::GetDlgItemTextA(picker_->m_hWnd, id, text, sizeof text);
        return text;
    }
    void Type(int id, const char* text)
    {
        ::SetDlgItemTextA(picker_->m_hWnd, id, text);
        guitest::Pump();
    }

    const RGB_Color start_{200, 100, 50};
    CWnd owner_;
    GColorPickerDialog* picker_ = nullptr;
};

TEST_F(ColorPickerTest, TypedValuesInRangeUpdateEverythingElseNothing)
{
    const HSV_Color startHsv(start_);
    EXPECT_EQ(Text(IDC_GV_PICK_R), "200");
    EXPECT_EQ(Text(IDC_GV_PICK_H), std::to_string(startHsv.hue));

    Type(IDC_GV_PICK_R, "300");
    EXPECT_EQ(picker_->get_color(), start_);
    EXPECT_EQ(Text(IDC_GV_PICK_H), std::to_string(startHsv.hue));
    EXPECT_EQ(picker_->swatch().new_color(), start_);

    Type(IDC_GV_PICK_R, "30");
    const RGB_Color typed(30, 100, 50);
    const HSV_Color typedHsv(typed);
    EXPECT_EQ(picker_->get_color(), typed);
    EXPECT_EQ(Text(IDC_GV_PICK_H), std::to_string(typedHsv.hue));
    EXPECT_EQ(Text(IDC_GV_PICK_S), std::to_string(typedHsv.saturation));
    EXPECT_EQ(Text(IDC_GV_PICK_V), std::to_string(typedHsv.value));
    EXPECT_EQ(picker_->swatch().new_color(), typed);
    EXPECT_EQ(picker_->swatch().initial_color(), start_);
    EXPECT_EQ(picker_->editing(), GColorPickerDialog::TypingRGB);

    // While typing RGB, the HSV fields' changes are the dialog's own.
    Type(IDC_GV_PICK_H, "abc");
    EXPECT_EQ(picker_->get_color(), typed);

    // The lower half of the swatch gives the initial colour back everywhere.
    picker_->SendMessage(kColorSwatchInitialClicked);
    EXPECT_EQ(picker_->get_color(), start_);
    EXPECT_EQ(Text(IDC_GV_PICK_R), "200");
    EXPECT_EQ(picker_->editing(), GColorPickerDialog::Idle);
}

TEST_F(ColorPickerTest, RightButtonDuringADragRestoresTheColour)
{
    GColorPlane& plane = picker_->plane();
    plane.wait_ready();
    CRect a = plane.area();
    plane.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.left + 10, a.top + 10));
    guitest::Pump();
    EXPECT_NE(picker_->get_color(), start_);
    plane.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(a.left + 40, a.top + 60));
    guitest::Pump();
    RGB_Color dragged = picker_->get_color();
    EXPECT_NE(dragged, start_);
    plane.SendMessage(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(a.left + 40, a.top + 60));
    guitest::Pump();
    EXPECT_FALSE(plane.tracking());
    EXPECT_EQ(picker_->get_color(), start_);
    EXPECT_EQ(Text(IDC_GV_PICK_R), "200");

    // A completed drag on the bar keeps its colour (hue mode: the hue changes).
    GColorBar& bar = picker_->bar();
    CRect b = bar.area();
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(b.left + 2, b.top));
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(b.left + 2, b.top));
    guitest::Pump();
    EXPECT_EQ(picker_->get_hsv().hue, 255);
}

TEST_F(ColorPickerTest, EyedropperTakesProgramPixelsAndNothingOverNoWindow)
{
    // A window of the program, painted in one colour, beside the picker.
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP | WS_VISIBLE, 900, 100, 100, 100,
                               nullptr, nullptr));
    guitest::Pump();
    HDC dc = ::GetDC(other.m_hWnd);
    RECT all{0, 0, 100, 100};
    HBRUSH brush = ::CreateSolidBrush(RGB(12, 34, 56));
    ::FillRect(dc, &all, brush);
    ::DeleteObject(brush);
    ::ReleaseDC(other.m_hWnd, dc);

    // Outside the picker the mouse is captured (the eyedropper), inside released.
    MrvInjectMouse(WM_MOUSEMOVE, 950, 150, 0);
    guitest::Pump();
    EXPECT_EQ(::GetCapture(), picker_->m_hWnd);
    auto release = [&](int sx, int sy)
    {
        POINT p{sx, sy};
        ::ScreenToClient(picker_->m_hWnd, &p);
        picker_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        guitest::Pump();
    };
    release(950, 150);
    EXPECT_EQ(picker_->get_color(), RGB_Color(12, 34, 56));
    EXPECT_EQ(Text(IDC_GV_PICK_G), "34");

    release(1270, 1010); // no window of the program there
    EXPECT_EQ(picker_->get_color(), RGB_Color(12, 34, 56));

    RECT r;
    ::GetWindowRect(picker_->m_hWnd, &r);
    MrvInjectMouse(WM_MOUSEMOVE, (r.left + r.right) / 2, r.top + 40, 0);
    guitest::Pump();
    EXPECT_NE(::GetCapture(), picker_->m_hWnd);
    other.DestroyWindow();
}

/// A parent that records the colour buttons' click commands.
class ButtonParent : public CWnd
{
public:
    struct Click
    {
        int id;
        BOOL changed;
    };
    std::vector<Click> clicks;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        BOOL handled = CWnd::OnCommand(wParam, lParam);
        if (HIWORD(wParam) == BN_CLICKED && !handled)
        {
            auto* button = static_cast<GColorButton*>(CWnd::FromHandlePermanent(HWND(lParam)));
            clicks.push_back({LOWORD(wParam), button ? button->color_changed() : -1});
        }
        return handled;
    }
};

RGB_Color g_picked;
bool FakePick(RGB_Color& colour, CWnd*)
{
    if (g_picked == RGB_Color(1, 2, 3))
        return false;
    colour = g_picked;
    return true;
}

class ColorButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent_.CreateEx(0, nullptr, "buttons", WS_POPUP | WS_VISIBLE, 40, 40, 200, 100,
                                     nullptr, nullptr));
        ASSERT_TRUE(first_.Create("Colour", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                  CRect(10, 10, 90, 40), &parent_, 11));
        ASSERT_TRUE(second_.Create("Colour", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                   CRect(100, 10, 180, 40), &parent_, 12));
        saved_ = GColorButton::PickColor;
        GColorButton::PickColor = &FakePick;
    }
    void TearDown() override
    {
        GColorButton::PickColor = saved_;
        parent_.DestroyWindow();
    }
    int CountPixels(GColorButton& button, COLORREF colour)
    {
        button.Invalidate();
        button.UpdateWindow();
        HDC dc = ::GetDC(button.m_hWnd);
        int n = 0;
        for (int y = 6; y < 24; ++y) // inside the frame and edges
            for (int x = 6; x < 74; ++x)
                n += ::GetPixel(dc, x, y) == colour;
        ::ReleaseDC(button.m_hWnd, dc);
        return n;
    }

    ButtonParent parent_;
    GColorButton first_, second_;
    bool (*saved_)(RGB_Color&, CWnd*) = nullptr;
};

TEST_F(ColorButtonTest, PasteGivesTheCopiedColourWithOneChangeNotification)
{
    first_.set_color(RGB_Color(0, 0, 128));
    ASSERT_EQ(parent_.clicks.size(), 1u);
    EXPECT_EQ(parent_.clicks[0].id, 11);
    EXPECT_TRUE(parent_.clicks[0].changed);
    EXPECT_FALSE(first_.color_changed());
    parent_.clicks.clear();

    first_.SendMessage(WM_COMMAND, ID_EDIT_COPY);
    EXPECT_EQ(GColorButton::Clipboard(), RGB_Color(0, 0, 128));
    EXPECT_TRUE(parent_.clicks.empty());
    second_.SendMessage(WM_COMMAND, ID_EDIT_PASTE);
    EXPECT_EQ(second_.get_color(), RGB_Color(0, 0, 128));
    ASSERT_EQ(parent_.clicks.size(), 1u);
    EXPECT_EQ(parent_.clicks[0].id, 12);
    EXPECT_TRUE(parent_.clicks[0].changed);

    // Dark blue shows its text in white, a light colour in black.
    EXPECT_GT(CountPixels(second_, RGB(255, 255, 255)), 10);
    second_.set_color(RGB_Color(250, 250, 150));
    EXPECT_GT(CountPixels(second_, RGB(0, 0, 0)), 10);
}

TEST_F(ColorButtonTest, ClickRunsThePickerAndCancelIsSwallowed)
{
    g_picked = RGB_Color(9, 99, 199);
    parent_.SendMessage(WM_COMMAND, MAKEWPARAM(11, BN_CLICKED), LPARAM(first_.m_hWnd));
    EXPECT_EQ(first_.get_color(), RGB_Color(9, 99, 199));
    ASSERT_EQ(parent_.clicks.size(), 2u);
    EXPECT_TRUE(parent_.clicks[0].changed);  // the colour change first
    EXPECT_FALSE(parent_.clicks[1].changed); // then the user's click
    parent_.clicks.clear();

    g_picked = RGB_Color(1, 2, 3); // cancel
    parent_.SendMessage(WM_COMMAND, MAKEWPARAM(11, BN_CLICKED), LPARAM(first_.m_hWnd));
    EXPECT_EQ(first_.get_color(), RGB_Color(9, 99, 199));
    EXPECT_TRUE(parent_.clicks.empty());
}
} // namespace
