// The image view's drawing types painted headless and read back from the
// window's raster.
#include "gui/dialogs/GPixelMapView.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

namespace
{
// Paints an image view inside a host window, captures the host as a bitmap and checks single
// pixels. The fixture places a 200 by 200 view at (10, 10), and At adds that offset to view
// coordinates. At reads the latest capture, so Paint has to run after a change and before At. Test
// images are red on the left and blue on the right, which makes shifts and scaling visible.
COLORREF PixelAt(HBITMAP dib, int x, int y)
{
    DIBSECTION ds{};
    ::GetObject(dib, sizeof ds, &ds);
    // Coordinates outside the bitmap give CLR_INVALID instead of reading past its memory.
    if (x < 0 || y < 0 || x >= ds.dsBm.bmWidth || y >= ds.dsBm.bmHeight)
        return CLR_INVALID;
    // Rows start at the top and are bmWidthBytes apart; a pixel takes four bytes in the order
    // blue, green, red.
    const BYTE* p = static_cast<const BYTE*>(ds.dsBm.bmBits) +
                    size_t(y) * size_t(ds.dsBm.bmWidthBytes) + size_t(x) * 4;
    return RGB(p[2], p[1], p[0]);
}

const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

// Left half red, right half blue.
PixelMap* TwoColours(int w, int h)
{
    auto* map = new PixelMap(w, h, AbstractImage::RGBAlpha);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            map->set_pixel(x, y, x < w / 2 ? RGB_Color(255, 0, 0) : RGB_Color(0, 0, 255));
    return map;
}

struct ViewFixture : ::testing::Test
{
    CWnd host;
    GPixelMapView view;
    // The dialog face colour is what must show wherever no image covers the view.
    COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    HBITMAP shot = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 220, 220,
                                  nullptr, nullptr));
        ASSERT_TRUE(view.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 210), &host, 5));
    }
    void TearDown() override
    {
        if (shot)
            ::DeleteObject(shot);
        view.DestroyWindow();
        host.DestroyWindow();
    }
    // The view's pixel at (x, y) of its client area.
    COLORREF At(int x, int y) { return PixelAt(shot, x + 10, y + 10); }
    void Paint()
    {
        // The view is updated first, then other pending windows, so that the capture below shows
        // finished painting.
        view.UpdateWindow();
        MrvPaintPendingWindows();
        if (shot)
            ::DeleteObject(shot);
        shot = MrvCaptureWindow(host.m_hWnd);
    }
};

// A 400 by 300 image in a 200 by 200 view is halved to 200 by 150. The 50 rows left over are
// split, so the image covers rows 25 to 174.
TEST_F(ViewFixture, ProportionalShrinksAndCentres)
{
    view.set_draw_type(GPixelMapView::Proportional);
    view.set_map(TwoColours(400, 300), true);
    ASSERT_EQ(view.map()->get_width(), 200);
    EXPECT_EQ(view.map()->get_height(), 150);
    EXPECT_EQ(view.image_rect(), CRect(0, 25, 200, 175));
    Paint();
    EXPECT_EQ(At(50, 24), face);
    EXPECT_EQ(At(50, 25), kRed);
    EXPECT_EQ(At(150, 174), kBlue);
    EXPECT_EQ(At(150, 175), face);
}

TEST_F(ViewFixture, CentredIsCutAndFillResamples)
{
    view.set_draw_type(GPixelMapView::Centered);
    PixelMap* big = TwoColours(400, 300);
    view.set_map(big, true);
    EXPECT_EQ(view.map(), big); // natural size, no resampling
    // Centring gives (200 - 400) / 2 = -100 and (200 - 300) / 2 = -50, so the image overhangs on
    // all sides.
    EXPECT_EQ(view.image_rect(), CRect(-100, -50, 300, 250));
    Paint();
    // View column 0 shows image column 100, still in the red half; column 199 shows 299, in the
    // blue half.
    EXPECT_EQ(At(0, 100), kRed);
    EXPECT_EQ(At(199, 100), kBlue);

    view.set_draw_type(GPixelMapView::Fill);
    view.set_map(TwoColours(400, 300), true);
    // Fill takes the view's size in both directions and gives up the 4 to 3 proportion.
    EXPECT_EQ(view.map()->get_width(), 200);
    EXPECT_EQ(view.map()->get_height(), 200);
}

TEST_F(ViewFixture, SmallImageIsStretchedNotResampled)
{
    PixelMap small(20, 10, AbstractImage::RGBAlpha);
    small.full_fill(RGB_Color(0, 0, 255));
    view.set_map(&small, false);
    // The view keeps the small map itself, and the stretching to 200 by 200 happens while
    // painting.
    EXPECT_EQ(view.map(), &small);
    Paint();
    EXPECT_EQ(At(0, 0), kBlue);
    EXPECT_EQ(At(199, 199), kBlue);
    // The map is a local, and the view lives on until tear-down, so it must let go of the pointer
    // here.
    view.set_map(nullptr, false);
}

TEST_F(ViewFixture, NoImageOrAnEmptyOneLeavesTheDialogColour)
{
    view.set_map(TwoColours(50, 50), true);
    view.set_map(nullptr, false);
    Paint();
    EXPECT_EQ(At(0, 0), face);
    EXPECT_EQ(At(199, 199), face);

    for (auto type : {GPixelMapView::Centered, GPixelMapView::Proportional, GPixelMapView::Fill})
    {
        view.set_draw_type(type);
        // Only the width is zero, so an emptiness test on the height alone would miss this map.
        view.set_map(new PixelMap(0, 40, AbstractImage::RGBAlpha), true);
        EXPECT_TRUE(view.image_rect().IsRectEmpty());
        Paint();
        EXPECT_EQ(At(100, 100), face);
    }
}
} // namespace
