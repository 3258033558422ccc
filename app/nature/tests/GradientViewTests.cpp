// The gradient view of 50 slots on a host window whose client width puts
// slot k at column 5k: gradients loaded and read back, its band read as a
// raster from the window's pixels, and edits made with mouse messages (the
// brush paints and moves keys, the eraser takes ranges, the pipette takes
// colours; a right press cancels a drag), also a view without width. The
// tool bar of the page and its reset follow.
#include "app/nature/CGradientEditor.h"
#include "app/nature/CGradientView.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "gui/pickers/GColorPicker.h"
#include "gui/toolbars/GToolBar.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/actions/UndoBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr int kGvSlots = 50;
constexpr int kColumnsPerSlot = 5;
/// (kGvSlots - 1) * 5 + 1 columns: slot k's key sits at column 5k.
constexpr int kViewWidth = (kGvSlots - 1) * kColumnsPerSlot + 1;
constexpr int kViewHeight = 40;
constexpr int kBandRow = 10;
constexpr int kStripRow = kViewHeight - 3;
const RGB_Color kRed(255, 0, 0);
const RGB_Color kGreen(0, 200, 0);
const RGB_Color kBlue(0, 0, 255);

struct GvStop
{
    RGB_Color colour;
    double position;
};

OrderedColorCollection GvGradientOf(const std::vector<GvStop>& stops)
{
    OrderedColorCollection g;
    for (const GvStop& s : stops)
        g.insert(new OrderedColor(s.colour, s.position));
    return g;
}

/// "slot:r,g,b" for each key, in slot order.
std::string GvKeys(const CGradientView& view)
{
    std::string s;
    for (int i = 0; i < view.getMaxN(); ++i)
        if (view.slot_active(i))
        {
            const RGB_Color c = view.slot_color(i);
            s += (s.empty() ? "" : " ") + std::to_string(i) + ":" + std::to_string(c.red) + "," +
                 std::to_string(c.green) + "," + std::to_string(c.blue);
        }
    return s;
}

struct GradientViewFixture : ::testing::Test
{
    GradientViewFixture()
    {
        before = UndoBuffer::Set(&undo);
        EXPECT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200,
                                  nullptr, nullptr));
        EXPECT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 150, 30, 170),
                                  &host, 101));
        EXPECT_TRUE(view.Create(AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE,
                                CRect(0, 0, kViewWidth, kViewHeight), &host, 100));
        view.setGradient(GvGradientOf({{kRed, 0.0}, {kBlue, 1.0}}));
        view.UpdateWindow();
    }
    ~GradientViewFixture() override
    {
        view.DestroyWindow();
        host.DestroyWindow();
        undo.flush();
        UndoBuffer::Set(before);
    }
    void Send(UINT message, CPoint p)
    {
        view.SendMessage(message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(p.x, p.y));
    }
    void Drag(CPoint from, CPoint to)
    {
        Send(WM_LBUTTONDOWN, from);
        Send(WM_MOUSEMOVE, to);
        Send(WM_LBUTTONUP, to);
    }
    static CPoint Band(int slot) { return CPoint(slot * kColumnsPerSlot, kBandRow); }
    static CPoint Strip(int slot, int dx = 0)
    {
        return CPoint(slot * kColumnsPerSlot + dx, kStripRow);
    }
    COLORREF Pixel(int x, int y)
    {
        view.Invalidate();
        view.UpdateWindow();
        HDC dc = ::GetDC(view.m_hWnd);
        const COLORREF c = ::GetPixel(dc, x, y);
        ::ReleaseDC(view.m_hWnd, dc);
        return c;
    }

    CWinApp app;
    UndoBuffer undo;
    UndoBuffer* before = nullptr;
    CWnd host;
    GColorButton button;
    CGradientView view{kGvSlots, &button, RGB_Color(0, 0, 0), RGB_Color(255, 255, 255)};
};
} // namespace

TEST_F(GradientViewFixture, LoadedGradientsLandOnTheirSlots)
{
    const struct
    {
        const char* what;
        std::vector<GvStop> loaded;
        const char* keys;
    } cases[] = {
        {"0.51 lands in slot 25",
         {{kRed, 0.0}, {kGreen, 0.51}, {kBlue, 1.0}},
         "0:255,0,0 25:0,200,0 49:0,0,255"},
        {"an empty gradient leaves the keys", {}, "0:255,0,0 49:0,0,255"},
        {"one colour fills both ends", {{kGreen, 0.3}}, "0:0,200,0 49:0,200,0"},
        {"the ends whatever their positions, interior ones outside [0, 1] dropped",
         {{kRed, -2.0}, {kGreen, -0.5}, {kGreen, 1.5}, {kBlue, 7.0}},
         "0:255,0,0 49:0,0,255"},
        {"the later of two on one slot",
         {{kRed, 0.0}, {kGreen, 0.5}, {RGB_Color(9, 9, 9), 0.505}, {kBlue, 1.0}},
         "0:255,0,0 25:9,9,9 49:0,0,255"},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.what);
        view.setGradient(GvGradientOf({{kRed, 0.0}, {kBlue, 1.0}}));
        view.setGradient(GvGradientOf(k.loaded));
        EXPECT_EQ(GvKeys(view), k.keys);
    }
    view.setGradient(GvGradientOf({{kRed, 0.0}, {kGreen, 0.51}, {kBlue, 1.0}}));
    OrderedColorCollection out;
    view.getGradient(out);
    ASSERT_EQ(out.getCount(), 3);
    EXPECT_EQ(out.at(1)->position, 25.0 / 49.0);
    EXPECT_EQ(out.at(2)->position, 1.0);
}

TEST_F(GradientViewFixture, TheBandBlendsNeighbouringKeysAndTheStripMarksThem)
{
    view.setGradient(GvGradientOf({{kRed, 0.0}, {kGreen, 0.5}, {kBlue, 1.0}}));
    // Slot 25 at column 125: red to green over 126 columns, then green to blue.
    for (int x : {0, 40, 124, 125, 200, kViewWidth - 1})
    {
        SCOPED_TRACE(x);
        const bool first = x < 125; // the key's column starts the next segment
        const int a = first ? 0 : 125;
        const int n = (first ? 125 : kViewWidth - 1 - 125) + 1;
        const float t = float(x - a) / float(n);
        const RGB_Color l = first ? kRed : kGreen, r = first ? kGreen : kBlue;
        auto mix = [t](int p, int q) { return int(float(p) * (1.0f - t) + float(q) * t); };
        const RGB_Color expected(mix(l.red, r.red), mix(l.green, r.green), mix(l.blue, r.blue));
        const RGB_Color band = view.band_color(x);
        EXPECT_NEAR(band.red, expected.red, 1);
        EXPECT_NEAR(band.green, expected.green, 1);
        EXPECT_NEAR(band.blue, expected.blue, 1);
        // The window shows the band over the band rows.
        EXPECT_EQ(Pixel(x, kBandRow), RGB(band.red, band.green, band.blue));
    }
    // Key markers are black triangles on the strip; the strip between is
    // the button face.
    EXPECT_EQ(Pixel(125, kViewHeight - 1), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(60, kViewHeight - 1), ::GetSysColor(COLOR_BTNFACE));
}

TEST_F(GradientViewFixture, TheBrushPaintsAndMovesKeys)
{
    button.set_color(kGreen);
    Drag(Band(10), Band(12));
    EXPECT_EQ(GvKeys(view), "0:255,0,0 12:0,200,0 49:0,0,255");
    EXPECT_FALSE(view.dragging());
    // A key picked in the strip within 5 pixels moves to the drop slot.
    Drag(Strip(12, 4), Strip(20));
    EXPECT_EQ(GvKeys(view), "0:255,0,0 20:0,200,0 49:0,0,255");
    // An end key moved: its bound colour comes back and the key shows at
    // the target.
    Drag(Strip(0), Strip(5));
    EXPECT_EQ(GvKeys(view), "0:0,0,0 5:255,0,0 20:0,200,0 49:0,0,255");
    // A press in the strip more than 5 pixels from every key starts nothing.
    Send(WM_LBUTTONDOWN, Strip(30));
    EXPECT_FALSE(view.dragging());
    Send(WM_LBUTTONUP, Strip(31));
    EXPECT_EQ(GvKeys(view), "0:0,0,0 5:255,0,0 20:0,200,0 49:0,0,255");
    // A right press mid-drag cancels.
    Send(WM_LBUTTONDOWN, Strip(20));
    Send(WM_MOUSEMOVE, Strip(40));
    Send(WM_RBUTTONDOWN, Strip(40));
    EXPECT_FALSE(view.dragging());
    Send(WM_LBUTTONUP, Strip(40));
    EXPECT_EQ(GvKeys(view), "0:0,0,0 5:255,0,0 20:0,200,0 49:0,0,255");
}

TEST_F(GradientViewFixture, TheEraserTakesARangeAndAnEndFallsBackToItsBound)
{
    view.setGradient(GvGradientOf({{kRed, 0.0}, {kGreen, 0.2}, {kGreen, 0.6}, {kBlue, 1.0}}));
    view.set_edit_state(CGradientView::Eraser);
    Drag(Band(25), Band(49));
    EXPECT_EQ(GvKeys(view), "0:255,0,0 10:0,200,0 49:255,255,255");
    Drag(Band(12), Band(0));
    EXPECT_EQ(GvKeys(view), "0:0,0,0 49:255,255,255");
}

TEST_F(GradientViewFixture, ThePipetteTakesTheBandOrANearKey)
{
    view.setGradient(GvGradientOf({{kRed, 0.0}, {kGreen, 0.5}, {kBlue, 1.0}}));
    view.set_edit_state(CGradientView::Pipette);
    button.set_color(RGB_Color(1, 2, 3));
    Send(WM_LBUTTONDOWN, Band(40));
    const RGB_Color band = view.band_color(200);
    EXPECT_EQ(button.get_color(), band);
    // Two slots from a key still reach it, three do not.
    Send(WM_LBUTTONDOWN, Strip(27));
    EXPECT_EQ(button.get_color(), kGreen);
    button.set_color(RGB_Color(1, 2, 3));
    Send(WM_LBUTTONDOWN, Strip(35));
    EXPECT_EQ(button.get_color(), RGB_Color(1, 2, 3));
    Send(WM_MOUSEMOVE, Strip(35));
    EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(undo.get_current(), -1) << "pipette clicks leave no step";
}

TEST_F(GradientViewFixture, KeysKeepTheirSlotsWhenTheViewIsResized)
{
    view.setGradient(GvGradientOf({{kRed, 0.0}, {kGreen, 0.5}, {kBlue, 1.0}}));
    view.SetWindowPos(nullptr, 0, 0, 2 * kViewWidth - 1, kViewHeight, SWP_NOZORDER | SWP_NOMOVE);
    view.Invalidate();
    view.UpdateWindow();
    EXPECT_EQ(GvKeys(view), "0:255,0,0 25:0,200,0 49:0,0,255");
    EXPECT_EQ(view.slot_position(25), 250);
    EXPECT_EQ(view.band_color(250), kGreen);
    // Halfway to the last key the band blends over the new width: t = 125/241.
    EXPECT_NEAR(view.band_color(375).green, 96, 1);
    EXPECT_NEAR(view.band_color(375).blue, 132, 1);
    EXPECT_GT(view.band_color(2 * kViewWidth - 2).blue, 250);
}

TEST_F(GradientViewFixture, AViewWithoutWidthKeepsItsKeysAndShowsThemOnceWidened)
{
    // One view made without width, the fixture's shrunk to none.
    CGradientView narrow{kGvSlots, &button, RGB_Color(0, 0, 0), RGB_Color(255, 255, 255)};
    ASSERT_TRUE(narrow.Create(AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE,
                              CRect(0, 50, 0, 50 + kViewHeight), &host, 102));
    view.SetWindowPos(nullptr, 0, 0, 0, kViewHeight, SWP_NOZORDER | SWP_NOMOVE);
    for (CGradientView* v : {&narrow, &view})
    {
        v->setGradient(GvGradientOf({{kRed, 0.0}, {kGreen, 0.5}, {kBlue, 1.0}}));
        v->Invalidate();
        v->UpdateWindow();
        EXPECT_EQ(GvKeys(*v), "0:255,0,0 25:0,200,0 49:0,0,255");
        v->SetWindowPos(nullptr, 0, 0, kViewWidth, kViewHeight, SWP_NOZORDER | SWP_NOMOVE);
        v->Invalidate();
        v->UpdateWindow();
        EXPECT_EQ(v->band_color(25 * kColumnsPerSlot), kGreen);
        EXPECT_GT(v->band_color(kViewWidth - 1).blue, 250);
    }
    narrow.DestroyWindow();
}

TEST(GradientEditorPage, ItsToolBarSwitchesTheToolAndResetLeavesTheEnds)
{
    CWinApp app;
    CWnd host;
    ASSERT_TRUE(
        host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
    auto* page = new CGradientEditor(&host);
    ASSERT_TRUE(page->Create(g_hAppModule, IDD_GRADIENT_EDITOR, &host));
    ASSERT_NE(page->tool_bar(), nullptr);
    EXPECT_EQ(page->gradient_view().getMaxN(), CGradientEditor::kGradientSlots);
    EXPECT_EQ(page->gradient_view().GetDlgCtrlID(), IDC_GRADIENT_VIEW);
    EXPECT_EQ(page->color_button().get_color(), RGB_Color(255, 255, 255));
    GToolBarCtrl& bar = *page->tool_bar();
    EXPECT_EQ(bar.GetButtonCount(), 5);
    EXPECT_TRUE(bar.IsButtonChecked(ID_GE_DRAW));
    const struct
    {
        unsigned command;
        CGradientView::StateType state;
    } tools[] = {{ID_GE_PIPET, CGradientView::Pipette},
                 {ID_GE_RUBER, CGradientView::Eraser},
                 {ID_GE_DRAW, CGradientView::Brush}};
    for (const auto& t : tools)
    {
        page->SendMessage(WM_COMMAND, t.command, 0);
        EXPECT_EQ(page->gradient_view().get_edit_state(), t.state);
        for (unsigned id : {ID_GE_DRAW, ID_GE_PIPET, ID_GE_RUBER})
            EXPECT_EQ(bar.IsButtonChecked(int(id)) != 0, id == t.command) << id;
    }
    page->setGradient(GvGradientOf({{kRed, 0.0}, {kGreen, 0.5}, {kBlue, 1.0}}));
    page->SendMessage(WM_COMMAND, ID_GE_RESET, 0);
    EXPECT_EQ(GvKeys(page->gradient_view()), "0:0,0,0 49:255,255,255");
    page->DestroyWindow();
    delete page;
    host.DestroyWindow();
}
