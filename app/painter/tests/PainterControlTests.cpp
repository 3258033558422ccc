// The painter's controls driven by mouse messages: the colour scale's
// layout, its clicks and drags against the sum height interval and its
// marker, the filter curve's reset, smoothing and drags in both
// directions, and what the previews draw with nothing to show.
#include "app/painter/PainterControls.h"

#include "app/painter/PainterBrush.h"
#include "app/painter/tests/PainterFixture.h"
#include "platform/windows_ui.h"
#include "scene3d/terrain/GreyscaleMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// Made controls belong to `made` and live in the main window. The interval members stay 0 until
// SlopedLandscape fills them, so a test that reads them calls it first.
struct PainterControlFixture : paintertest::PainterFixture
{
    ~PainterControlFixture() override
    {
        // The windows go while their C++ objects still exist: members are destroyed after this
        // body and the base fixture after them. A control whose Create failed has no window and is
        // passed over.
        for (const auto& control : made)
            if (control->GetSafeHwnd())
                control->DestroyWindow();
        // The colour tests leave the brush at other colours.
        painter.getBrush()->setColor(0);
    }
    /// A control of w x h pixels in the main window, kept to the end.
    template <class Control, class... Args> Control& Made(int w, int h, Args... args)
    {
        auto control = std::make_unique<Control>(args...);
        // A fatal ASSERT needs a function that returns void, so a failed Create is recorded here
        // and the test goes on.
        EXPECT_TRUE(control->Create(CRect(0, 0, w, h), main, 100));
        Control& out = *control;
        // Moving the pointer leaves the control where it is, so `out` and the references held by
        // tests stay valid when `made` grows.
        made.push_back(std::move(control));
        return out;
    }
    /// A terrain rising from 0 to 64 along x with one layer over the
    /// canvas, so that the sum height interval is not empty.
    void SlopedLandscape()
    {
        ZMatrix* z = Terrain(5);
        for (int i = 0; i < 33; ++i)
            for (int j = 0; j < 33; ++j)
                (*z)[i][j] = float(2 * j);
        painter.setLandscape(z, false);
        ASSERT_NE(Layer(CRect(0, 0, 512, 512)), nullptr);
        // The interval is read once the terrain and its layer are in place. Tests reckon their
        // expected colours from these two values.
        painter.getSumHeightInterval(&sumMin, &sumMax);
        ASSERT_LT(sumMin, sumMax);
    }
    static void Press(CWnd& w, int x, int y)
    {
        // SendMessage returns after the control has handled the message, so a test can check the
        // result on the next line. Coordinates are client pixels of the control.
        w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    }
    static void Move(CWnd& w, int x, int y)
    {
        // The left button flag is sent with every move, even one after Release. A control that
        // went by the flag alone would go on dragging there.
        w.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    }
    static void Release(CWnd& w, int x, int y) { w.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
    /// The control painted, its pixels read back from its window.
    static std::vector<COLORREF> Pixels(CWnd& w)
    {
        // RDW_UPDATENOW paints before the call returns; with invalidation alone the pixels read
        // below could be stale.
        w.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        CRect client;
        w.GetClientRect(&client);
        // Pixels are stored row by row, so (x, y) is at y * width + x, which is how the tests
        // index them.
        std::vector<COLORREF> out;
        HDC dc = ::GetDC(w.m_hWnd);
        for (int y = 0; y < client.Height(); ++y)
            for (int x = 0; x < client.Width(); ++x)
                out.push_back(::GetPixel(dc, x, y));
        ::ReleaseDC(w.m_hWnd, dc);
        return out;
    }

    std::vector<std::unique_ptr<CWnd>> made;
    float sumMin = 0, sumMax = 0;
};

using PainterColorScale = PainterControlFixture;

// The squares are as wide as the control is high, with gaps of 2. For 200 x 20 the gradient runs
// from 20 + 2 + 20 + 2 = 44 to 200 - 20 - 2 = 178; for 100 x 10 it runs from 24 to 88.
TEST_F(PainterColorScale, LaysOutItsSquaresAroundTheGradient)
{
    GColorScaleControl& s = Made<GColorScaleControl>(200, 20);
    EXPECT_EQ(s.swatchRect(), CRect(0, 0, 20, 20));
    EXPECT_EQ(s.lowRect(), CRect(22, 0, 42, 20));
    EXPECT_EQ(s.gradientRect(), CRect(44, 0, 178, 20));
    EXPECT_EQ(s.highRect(), CRect(180, 0, 200, 20));
    s.MoveWindow(0, 0, 100, 10);
    EXPECT_EQ(s.gradientRect(), CRect(24, 0, 88, 10)) << "laid out again at every size";
}

TEST_F(PainterColorScale, ClicksAndDragsSetTheBrushColourWithinTheSumInterval)
{
    SlopedLandscape();
    GColorScaleControl& s = Made<GColorScaleControl>(200, 20);
    GPainterBrush& brush = *painter.getBrush();
    // The gradient starts at 44 and is 134 wide. A press at 44 is fraction 0, a move to 111 is 67
    // / 134 = 0.5, and 260 lies past 178 and is held at 1.
    Press(s, 44, 10);
    EXPECT_FLOAT_EQ(brush.getColor(), sumMin);
    Move(s, 111, 10);
    EXPECT_FLOAT_EQ(brush.getColor(), sumMin + (sumMax - sumMin) * 0.5f);
    Move(s, 260, 10);
    EXPECT_FLOAT_EQ(brush.getColor(), sumMax) << "past the right end";
    Release(s, 260, 10);
    // An active drag would set the fraction (60 - 44) / 134 here, well away from the maximum still
    // expected.
    Move(s, 60, 10);
    EXPECT_FLOAT_EQ(brush.getColor(), sumMax) << "no drag after the release";
    // Right presses and presses outside the gradient change nothing.
    s.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 10));
    s.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(100, 10));
    // This point lies in the swatch, which spans 0 to 20.
    Press(s, 10, 10);
    EXPECT_FLOAT_EQ(brush.getColor(), sumMax);
}

TEST_F(PainterColorScale, AColourOutsideTheIntervalPutsTheMarkerAtTheNearerEnd)
{
    SlopedLandscape();
    // The pixel check below expects pure red at the high end, so the scheme is set before the
    // control is painted.
    painter.setColorScheme(GLandscapePainter::RedScheme);
    GColorScaleControl& s = Made<GColorScaleControl>(200, 20);
    const float span = sumMax - sumMin;
    const struct
    {
        // As fractions of the interval the colours are -1, 4 and 0.25. The first two are held at 0
        // and 1, the third is kept.
        float colour;
        double position;
    } cases[] = {{sumMin - span, 0.0}, {sumMax + 3 * span, 1.0}, {sumMin + span / 4, 0.25}};
    for (const auto& c : cases)
    {
        painter.getBrush()->setColor(c.colour);
        s.updateColor();
        EXPECT_DOUBLE_EQ(s.getSelectedColor(), c.position) << c.colour;
    }
    // The marker covers the gradient's red at the high end only when the
    // colour lies there.
    const int y = 10, width = 200;
    // Sets the colour, updates the control and returns six pixels of the middle row near the
    // gradient's right end.
    const auto highEnd = [&](float colour)
    {
        painter.getBrush()->setColor(colour);
        s.updateColor();
        const std::vector<COLORREF> all = Pixels(s);
        // With the gradient ending at 178, `right` is 176 and the sample covers x 170 to 175,
        // leaving out the last two columns of the gradient.
        const int right = s.gradientRect().right - 2;
        return std::vector<COLORREF>(all.begin() + (y * width + right - 6),
                                     all.begin() + (y * width + right));
    };
    const std::vector<COLORREF> atLow = highEnd(sumMin - span);
    // The gradient need not have reached full red a few pixels before its end, so red has some
    // room while green and blue must be 0.
    for (COLORREF c : atLow)
        EXPECT_TRUE(GetRValue(c) > 240 && GetGValue(c) == 0 && GetBValue(c) == 0) << std::hex << c;
    EXPECT_NE(highEnd(sumMax + span), atLow);
}

// The log callback is a lambda without captures, so it can only reach a variable outside the test.
// The list is cleared before use because it outlives a single run of the test.
std::vector<std::string> gScaleAsked;

TEST_F(PainterColorScale, TheEndSquaresAskForTheSchemeColoursAndACancelKeepsThem)
{
    MrvSetUnattended(TRUE);
    MrvSetUnattendedLog([](LPCSTR line) { gScaleAsked.push_back(line); });
    gScaleAsked.clear();
    painter.setColorScheme(GLandscapePainter::BlueScheme);
    GColorScaleControl& s = Made<GColorScaleControl>(200, 20);
    // The presses hit the low square (22 to 42), the high square (180 to 200) and the gap between
    // swatch and low square (20 to 22).
    Press(s, 30, 10);
    Press(s, 190, 10);
    Press(s, 21, 10);
    // Both settings are put back before the first ASSERT, which would leave the test and let them
    // reach later tests.
    MrvSetUnattendedLog(nullptr);
    MrvSetUnattended(FALSE);
    ASSERT_EQ(gScaleAsked.size(), 2u) << "the low and the high square, not the gap between";
    for (const std::string& asked : gScaleAsked)
        EXPECT_NE(asked.find("Color Picker"), std::string::npos) << asked;
    EXPECT_EQ(painter.getColorScheme(), GLandscapePainter::BlueScheme);
}

using PainterFilterCurve = PainterControlFixture;

TEST_F(PainterFilterCurve, ResetsToTheIdentityAndSmoothsOnlyNearItsEnds)
{
    GPainterFilterControl& f = Made<GPainterFilterControl>(256, 100);
    float* h = f.getHeights();
    // One entry is spoilt first, so that the reset has something to restore. The identity holds i
    // / 255 at entry i.
    h[255] = 0.2f;
    f.resetHeights();
    EXPECT_FLOAT_EQ(h[255], 1.0f);
    EXPECT_FLOAT_EQ(h[128], 128.0f / 255);
    f.smoothHeights();
    // An average over neighbours on both sides leaves a straight line as it is, so the inner
    // entries keep their value within rounding.
    for (int i = 2; i <= 253; ++i)
        EXPECT_NEAR(h[i], i / 255.0f, 1e-6) << i;
    // At the ends there are neighbours on one side only. Entry 0 becomes the mean of entries 0 to
    // 2 and rises to 1 / 255; entry 255 falls to 254 / 255.
    EXPECT_FLOAT_EQ(h[0], (0 + 1 + 2) / 3.0f / 255);
    EXPECT_FLOAT_EQ(h[255], (253 + 254 + 255) / 3.0f / 255);
}

TEST_F(PainterFilterCurve, ADragSetsTheSameEntriesInEitherDirection)
{
    GPainterFilterControl& f = Made<GPainterFilterControl>(200, 100);
    const auto drag = [&](CPoint from, CPoint to)
    {
        f.resetHeights();
        Press(f, from.x, from.y);
        // The stop halfway, at (90, 50), makes the curve follow two joined segments, so their
        // meeting point is tested too.
        Move(f, (from.x + to.x) / 2, (from.y + to.y) / 2);
        Move(f, to.x, to.y);
        Release(f, to.x, to.y);
        // The entries are copied out, since the next drag resets the same array.
        return std::vector<float>(f.getHeights(), f.getHeights() + 256);
    };
    const std::vector<float> rightwards = drag(CPoint(30, 80), CPoint(150, 20));
    const std::vector<float> leftwards = drag(CPoint(150, 20), CPoint(30, 80));
    // The comparison is exact: entries at the ends and at the joint must not depend on the
    // direction.
    EXPECT_EQ(rightwards, leftwards);
    // The line runs from low at the left to high at the right, and the
    // curve is the identity outside it.
    const int first = int(29 * 255.0 / 200), last = int(149 * 255.0 / 200);
    // A pixel x maps to entry int((x - 1) * 255 / 200), so 30 gives 36 and 150 gives 189. Rows 80
    // and 20 give the heights 0.22 and 0.82.
    EXPECT_NEAR(rightwards[size_t(first)], (101 - 79) / 100.0, 1e-5);
    EXPECT_NEAR(rightwards[size_t(last)], (101 - 19) / 100.0, 1e-5);
    for (int i = first + 1; i <= last; ++i)
        EXPECT_GE(rightwards[size_t(i)], rightwards[size_t(i - 1)]) << i;
    EXPECT_FLOAT_EQ(rightwards[10], 10.0f / 255);
    EXPECT_FLOAT_EQ(rightwards[250], 250.0f / 255);
    // A press above the top reaches 1, not beyond.
    f.resetHeights();
    // By the same arithmetic row 0 would give (101 + 1) / 100 = 1.02, so the height has to be
    // limited.
    Press(f, 100, 0);
    Release(f, 100, 0);
    EXPECT_LE(*std::max_element(f.getHeights(), f.getHeights() + 256), 1.0f);
}

using PainterPreviews = PainterControlFixture;

TEST_F(PainterPreviews, WithNothingToShowDrawOnlyBackgroundOrFrame)
{
    const int w = 80, h = 40;
    const std::vector<COLORREF> empty =
        Pixels(Made<GPainterBrushControl>(w, h, static_cast<GPainterBrush*>(nullptr)));
    const std::vector<COLORREF> shown = Pixels(Made<GPainterBrushControl>(w, h));
    const COLORREF back =
        GLandscapePainter::NamedColorOf(GLandscapePainter::BrushPaletteStart).get_color_ref();
    // The outermost pixels are left out, so the check holds whether or not the control draws a
    // border.
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            ASSERT_EQ(empty[size_t(y * w + x)], back) << x << "," << y;
    EXPECT_NE(empty, shown) << "a brush shows its stamp and size";

    GreyscaleMap map(4, 4, 0, 1);
    for (long r = 0; r < 4; ++r)
        for (long c = 0; c < 4; ++c)
            map[r][c] = 0.25f * float(c);
    const std::vector<COLORREF> frame = Pixels(Made<GPainterGreyscaleView>(w, h));
    GPainterGreyscaleView& filled = Made<GPainterGreyscaleView>(w, h);
    filled.setGreyscale(&map);
    const std::vector<COLORREF> picture = Pixels(filled);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            ASSERT_EQ(frame[size_t(y * w + x)], edge ? RGB(0, 0, 0) : RGB(255, 255, 255))
                << x << "," << y;
        }
    // Pixel (2, 20) lies inside the frame near the left edge, over the column of value 0. The same
    // pixel is white in the view without a map.
    EXPECT_EQ(picture[size_t(h / 2 * w + 2)], RGB(0, 0, 0)) << "the map's dark column";
}

TEST_F(PainterPreviews, AClickOnTheBrushPreviewIsItsCommandToTheParent)
{
    struct CommandSpy : CWnd
    {
        BOOL OnCommand(WPARAM w, LPARAM l) override
        {
            // Keeps the control id, the notification code and the sender's window, in that order.
            // Returning TRUE marks the command as handled.
            commands.push_back({LOWORD(w), HIWORD(w), HWND(l)});
            return TRUE;
        }
        std::vector<std::tuple<UINT, UINT, HWND>> commands;
    } spy;
    ASSERT_TRUE(
        spy.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, CRect(0, 0, 90, 50), main, 7));
    // Made would put the control in the main window; here the spy must be its parent to receive
    // the command.
    GPainterBrushControl preview;
    ASSERT_TRUE(preview.Create(CRect(0, 0, 80, 40), &spy, 14640));
    preview.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ASSERT_EQ(spy.commands.size(), 1u);
    // The code 0 is BN_CLICKED, so the parent sees the preview as it would a button.
    EXPECT_EQ(spy.commands[0], std::make_tuple(14640u, 0u, preview.m_hWnd));
    // The child goes before its parent, and both windows go before the local objects that stand
    // for them.
    preview.DestroyWindow();
    spy.DestroyWindow();
}
} // namespace
