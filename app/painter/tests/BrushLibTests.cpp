// The brush library's grid of shapes driven by clicks and scroll messages,
// read back from the painter's brush and the notices its parent receives;
// the brush bar's lists, brush preview, colour scale and tips driven by
// their messages.
#include "app/painter/BrushLib.h"

#include "app/AppResource.h"
#include "app/browsers/ContainerDialog.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/painter/LandscapePainter.h"
#include "app/painter/PainterBrush.h"
#include "app/painter/PainterDialogs.h"
#include "platform/mfc/afxcmn.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace
{
/// A window that keeps the notices of its children.
class BrushLibHost : public CWnd
{
public:
    // Kept in order of arrival and not cleared between clicks, so the tests compare running
    // totals.
    std::vector<std::pair<UINT, UINT>> notices; // (control id, code)

protected:
    BOOL OnCommand(WPARAM wp, LPARAM lp) override
    {
        // A control's notice carries its window handle in lp, while menu and accelerator commands
        // have 0 there and are not recorded.
        if (lp)
            notices.emplace_back(LOWORD(wp), HIWORD(wp));
        return CWnd::OnCommand(wp, lp);
    }
};

// The library is created with this id and its notices come back under it, which lets a test check
// the sender as well as the code.
constexpr UINT kLibId = 14821;

// Puts a library into a host window that records its notices, and works on the painter's own
// brush. That brush outlives the test, so its shape, size, hardness and roundness are saved on
// entry and put back at the end.
struct BrushLibFixture : commandtest::SceneFixture
{
    BrushLibFixture() : painter(*GLandscapePainter::getPainter())
    {
        painter.Init();
        const GPainterBrush& brush = *painter.getBrush();
        shape = brush.getBrushShape();
        size = brush.getSize();
        hardness = brush.getHardness();
        roundness = brush.getRoundness();
        EXPECT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_CHILD | WS_VISIBLE,
                                  CRect(0, 0, 400, 300), main, 1));
    }
    ~BrushLibFixture() override
    {
        // The library is a child of the host, so it goes first, while its parent window still
        // exists.
        library.DestroyWindow();
        host.DestroyWindow();
        // A shape picked brought its own size: the painter's brush is left
        // as it was found.
        GPainterBrush& brush = *painter.getBrush();
        // The shape goes back before the other three, so that a size it brings along cannot
        // replace the saved one.
        brush.setBrushShape(shape);
        brush.setSize(size);
        brush.setHardness(hardness);
        brush.setRoundness(roundness);
    }
    /// A library of `columns` cells a row beside its scroll bar.
    void Make(int columns, int height = 100)
    {
        // The 10 extra pixels leave a strip between the last column and the scroll bar that
        // belongs to no cell. The tests click into it at 4 * cell + 2 and read its colour at 4 *
        // cell + 5.
        const int width = columns * library.getCellSize() + 10 + GetSystemMetrics(SM_CXVSCROLL);
        ASSERT_TRUE(library.Create(CRect(0, 0, width, height), &host, kLibId));
        library.setBrushCollection(&painter.getBrush()->getBrushCollection());
        library.updateControl();
    }
    /// A pixel of the painted library as 0xRRGGBB.
    uint32_t Pixel(int x, int y)
    {
        // RDW_UPDATENOW paints before the call returns, so the capture shows the state left by the
        // last click and not an older picture.
        library.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        HBITMAP shot = MrvCaptureWindow(library.m_hWnd);
        DIBSECTION ds{};
        // Stays as it is when the capture fails, is not 32 bits deep or does not reach (x, y). Its
        // top byte is set, so it cannot equal a 0xRRGGBB colour.
        uint32_t colour = 0xFFFFFFFFu;
        if (shot && GetObject(shot, sizeof ds, &ds) && ds.dsBm.bmBitsPixel == 32 &&
            x < ds.dsBm.bmWidth && y < ds.dsBm.bmHeight)
        {
            const auto* p = static_cast<const unsigned char*>(ds.dsBm.bmBits) +
                            size_t(y) * size_t(ds.dsBm.bmWidthBytes) + size_t(x) * 4;
            // The bytes of a 32-bit bitmap lie in the order blue, green, red: 0, 255, 0 becomes
            // 0x00FF00.
            colour = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
        // The captured bitmap is released here, whether or not its pixel could be read.
        if (shot)
            DeleteObject(shot);
        return colour;
    }
    // SendMessage returns after the library has handled the click, so selection and notices can be
    // checked on the next line.
    void Click(int x, int y) { library.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(x, y)); }
    void Scroll(UINT code, int position = 0)
    {
        // The last argument is 0, as for a window's own scroll bar; a scroll bar control would
        // pass its handle there.
        library.SendMessage(WM_VSCROLL, MAKEWPARAM(code, position), 0);
    }

    GLandscapePainter& painter;
    // Borrowed from the brush, whose collection holds the shapes; the fixture never deletes it.
    AbstractBrushShape* shape = nullptr;
    int32_t size = 0;
    double hardness = 0, roundness = 0;
    BrushLibHost host;
    GBrushLibControl library;
};

using BrushLib = BrushLibFixture;

// Walks through one library of four columns, each click building on the selection and the notices
// left by those before it.
TEST_F(BrushLib, ClicksSelectShapesAndTellTheParent)
{
    const auto& shapes = painter.getBrush()->getBrushCollection();
    ASSERT_EQ(shapes.size(), 15u) << "the built-in shapes";
    Make(4);
    ASSERT_EQ(library.getColumns(), 4);
    // 15 shapes in rows of 4 need 4 rows, the last of which holds 3 and leaves its fourth cell
    // empty.
    ASSERT_EQ(library.getRows(), 4);
    const int cell = library.getCellSize();
    const std::pair<UINT, UINT> notice{kLibId, BN_CLICKED};

    // A click beside the grid is ignored altogether: no notice, and the selection stays at its
    // initial 0.
    Click(4 * cell + 2, 5);
    EXPECT_TRUE(host.notices.empty()) << "right of the last full column";
    EXPECT_EQ(library.getSelectedIndex(), 0);

    Click(cell + 5, 5);
    EXPECT_EQ(library.getSelectedIndex(), 1);
    EXPECT_EQ(painter.getBrush()->getBrushShape(), shapes[1].get());
    EXPECT_EQ(host.notices, (std::vector<std::pair<UINT, UINT>>{notice}));

    // Framed in green; the room right of the grid shows the painter's
    // background.
    EXPECT_EQ(Pixel(cell + cell / 2, 2), 0x00FF00u);
    // The first cell was selected before, so this also shows that its frame has gone.
    EXPECT_NE(Pixel(cell / 2, 2), 0x00FF00u);
    EXPECT_EQ(Pixel(4 * cell + 5, cell / 2), 0x242424u);

    // The selected cell again: no new shape (which would take its size).
    painter.getBrush()->setSize(77);
    // Another point of the same cell. The size of 77 set by hand survives, yet the parent is told
    // again.
    Click(cell + 9, 9);
    EXPECT_EQ(painter.getBrush()->getSize(), 77);
    EXPECT_EQ(host.notices.size(), 2u);

    // Row 3, column 3 would be index 15, one past the last shape. The selection stays, but unlike
    // the click beside the grid this one does send a notice.
    Click(3 * cell + 5, 3 * cell + 5);
    EXPECT_EQ(library.getSelectedIndex(), 1) << "below the last shape";
    EXPECT_EQ(painter.getBrush()->getBrushShape(), shapes[1].get());
    EXPECT_EQ(host.notices.size(), 3u);

    // One scrolled row down, the same point picks the next row.
    Scroll(SB_LINEDOWN);
    // Row 1 is now at the top, so column 2 gives 1 · 4 + 2 = 6.
    Click(2 * cell + 5, 5);
    EXPECT_EQ(library.getSelectedIndex(), 6);
    EXPECT_EQ(painter.getBrush()->getBrushShape(), shapes[6].get());
}

TEST_F(BrushLib, ScrollingStopsAtTheTopAndAtTheLastRow)
{
    Make(3);
    ASSERT_EQ(library.getRows(), 5);
    // With five rows the furthest offset puts the fifth at the top, four cells down.
    const int last = 4 * library.getCellSize();
    struct Step
    {
        // The steps form one sequence, each starting from the offset the step before left. A thumb
        // position of 1000 is cut to the last row, a line down from there changes nothing,
        // SB_PAGEUP has no effect, and a line up from 20 stops at 0 instead of going below it.
        UINT code;
        int position, offset;
    } steps[] = {{SB_LINEUP, 0, 0},      {SB_LINEDOWN, 0, 40}, {SB_THUMBTRACK, 1000, last},
                 {SB_LINEDOWN, 0, last}, {SB_PAGEUP, 0, last}, {SB_THUMBTRACK, 20, 20},
                 {SB_LINEUP, 0, 0}};
    for (const Step& step : steps)
    {
        Scroll(step.code, step.position);
        // The library's own offset and the position of its scroll bar have to agree after every
        // step.
        EXPECT_EQ(library.getScrollOffset(), step.offset) << step.code;
        EXPECT_EQ(library.GetScrollPos(SB_VERT), step.offset) << step.code;
    }
}

TEST_F(BrushLib, ALibraryNarrowerThanACellKeepsOneColumn)
{
    // Created directly, because Make adds room for the scroll bar and 10 pixels on top of its
    // columns.
    ASSERT_TRUE(library.Create(CRect(0, 0, 20, 100), &host, kLibId));
    library.setBrushCollection(&painter.getBrush()->getBrushCollection());
    EXPECT_EQ(library.getColumns(), 1);
    EXPECT_EQ(library.getRows(), 15);
    // With a single column the second shape lies one cell below the first.
    Click(5, library.getCellSize() + 5);
    EXPECT_EQ(library.getSelectedIndex(), 1);
}

/// The painter shown in its container, with its brush bar.
struct BrushBarFixture : commandtest::SceneFixture
{
    BrushBarFixture() : painter(*GLandscapePainter::getPainter())
    {
        painter.Init();
        EXPECT_TRUE(container.Create(IDD_CONTAINER_LANDSCAPE_PAINTER, nullptr, &painter, main));
        container.Activate(true);
    }
    ~BrushBarFixture() override
    {
        // The painter is shared between tests, and the list test expects these two actions and the
        // grey scheme at its start, so they are set again whatever a test chose.
        painter.setLBMouseAction(int(BrushAction::Elevation));
        painter.setRBMouseAction(int(BrushAction::Digging));
        painter.setColorScheme(GLandscapePainter::GreyScheme);
        container.DestroyWindow();
    }
    /// Chooses an item of one of the bar's lists as a closed drop-down does.
    void Choose(UINT list, int item)
    {
        GPainterBrushBar* bar = painter.getBrushBar();
        CWnd* control = bar->GetDlgItem(int(list));
        ASSERT_NE(control, nullptr);
        // CB_SETCURSEL changes the selection without telling the parent, so the close-up notice is
        // sent by hand after it. The item number doubles as the action or scheme value, which ties
        // the order of the lists to those enumerations.
        control->SendMessage(CB_SETCURSEL, WPARAM(item), 0);
        bar->SendMessage(WM_COMMAND, MAKEWPARAM(list, CBN_CLOSEUP), LPARAM(control->m_hWnd));
    }
    GLandscapePainter& painter;
    GContainerDialog container;
};

using BrushBar = BrushBarFixture;

TEST_F(BrushBar, ItsListsSetThePaintersActionsAndScheme)
{
    GPainterBrushBar* bar = painter.getBrushBar();
    ASSERT_TRUE(bar && bar->GetSafeHwnd());
    auto selection = [&](UINT list)
    { return int(bar->GetDlgItem(int(list))->SendMessage(CB_GETCURSEL, 0, 0)); };
    EXPECT_EQ(selection(IDC_PAINTER_LEFT_ACTION), int(BrushAction::Elevation));
    EXPECT_EQ(selection(IDC_PAINTER_RIGHT_ACTION), int(BrushAction::Digging));
    EXPECT_EQ(selection(IDC_PAINTER_SCHEME), int(GLandscapePainter::GreyScheme));
    Choose(IDC_PAINTER_LEFT_ACTION, int(BrushAction::Eraser));
    // Each choice is followed by a look at the other button too, which would reveal two lists
    // wired to the same action.
    EXPECT_EQ(painter.getLBMouseAction(), int(BrushAction::Eraser));
    EXPECT_EQ(painter.getRBMouseAction(), int(BrushAction::Digging));
    Choose(IDC_PAINTER_RIGHT_ACTION, int(BrushAction::Drawing));
    EXPECT_EQ(painter.getRBMouseAction(), int(BrushAction::Drawing));
    EXPECT_EQ(painter.getLBMouseAction(), int(BrushAction::Eraser));
    Choose(IDC_PAINTER_SCHEME, GLandscapePainter::BlueScheme);
    EXPECT_EQ(painter.getColorScheme(), GLandscapePainter::BlueScheme);
    // The scheme list follows the painter.
    painter.setColorScheme(GLandscapePainter::RedScheme);
    // Setting the scheme on the painter goes past the bar; the list is read only after this
    // refresh.
    bar->updateDialog();
    EXPECT_EQ(selection(IDC_PAINTER_SCHEME), int(GLandscapePainter::RedScheme));
}

TEST_F(BrushBar, ItsPreviewOpensTheBrushDialogAndItsScaleFollowsTheBrushColour)
{
    GPainterBrushBar* bar = painter.getBrushBar();
    ASSERT_TRUE(bar && bar->GetSafeHwnd());
    GPainterBrushControl& preview = bar->getBrushView();
    GColorScaleControl& scale = bar->getColorScale();
    // Comparing addresses shows that the dialog's controls are the bar's own member objects and
    // not just windows with the same ids.
    ASSERT_EQ(bar->GetDlgItem(IDC_PAINTER_BRUSH), &preview);
    ASSERT_EQ(bar->GetDlgItem(IDC_PAINTER_COLOR), &scale);
    // Laid out over the window it took over, as the bar sized it.
    CRect client;
    scale.GetClientRect(&client);
    // The squares at both ends are as wide as the control is high. More than four heights of width
    // leave over two for the gradient between them.
    ASSERT_GT(client.Width(), 4 * client.Height());
    EXPECT_EQ(scale.swatchRect(), CRect(0, 0, client.Height(), client.Height()));
    EXPECT_EQ(scale.highRect(),
              CRect(client.right - client.Height(), 0, client.right, client.Height()));

    // Checked first, so that the dialog found open below must come from the click.
    ASSERT_FALSE(painter.getBrushTuneDialog()->isShown());
    preview.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    preview.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_TRUE(painter.getBrushTuneDialog()->isShown());

    GPainterBrush& brush = *painter.getBrush();
    const float before = brush.getColor();
    float low = 0, high = 0;
    painter.getSumHeightInterval(&low, &high);
    const CRect gradient = scale.gradientRect();
    // The left edge of the gradient stands for the low end of the height interval, so this press
    // must give the brush exactly low.
    scale.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(gradient.left, gradient.top + 2));
    scale.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(gradient.left, gradient.top + 2));
    EXPECT_FLOAT_EQ(brush.getColor(), low);
    // The marker follows a colour set elsewhere when the bar is refreshed.
    for (const auto& [colour, position] : {std::pair{high + 1, 1.0}, std::pair{low - 1, 0.0}})
    {
        // Colours one unit outside the interval put the marker at its ends, 1.0 and 0.0, and not
        // beyond them.
        brush.setColor(colour);
        bar->updateDialog();
        EXPECT_DOUBLE_EQ(scale.getSelectedColor(), position) << colour;
    }
    // The fixture does not restore the colour, so the test puts it back itself.
    brush.setColor(before);
}

TEST_F(BrushBar, ItsControlsTellTheirTipsByWindowHandle)
{
    GPainterBrushBar* bar = painter.getBrushBar();
    ASSERT_TRUE(bar && bar->GetSafeHwnd());
    struct Case
    {
        UINT control;
        const char* tip;
    } cases[] = {
        {IDC_PAINTER_BRUSH, "Brush form"},
        {IDC_PAINTER_LEFT_ACTION, "Left mouse button action"},
        {IDC_PAINTER_RIGHT_ACTION, "Right mouse button action"},
        {IDC_PAINTER_SCHEME, "Color scheme"},
        {IDC_PAINTER_COLOR, "Choose brush color (Clicking in region with S letter, allow to set  "
                            "custom color boundary)"},
    };
    for (const Case& c : cases)
    {
        CWnd* control = bar->GetDlgItem(int(c.control));
        ASSERT_NE(control, nullptr) << c.control;
        // Cleared for each control, so a text pointer that is still null afterwards means the bar
        // gave no answer.
        TOOLTIPTEXTA tip{};
        tip.hdr.code = TTN_NEEDTEXT;
        tip.hdr.hwndFrom = bar->m_hWnd;
        tip.hdr.idFrom = UINT_PTR(control->m_hWnd);
        // With this flag idFrom holds a window handle instead of a control id, so the bar has to
        // get from the handle to the control before it can find the text.
        tip.uFlags = TTF_IDISHWND;
        bar->SendMessage(WM_NOTIFY, 0, LPARAM(&tip));
        ASSERT_NE(tip.lpszText, nullptr) << c.control;
        // The text is compared in full, including the two spaces before "custom" in the colour
        // tip.
        EXPECT_EQ(std::string(tip.lpszText), c.tip);
    }
    // A control id without a tip gives an empty text.
    EXPECT_TRUE(GPainterBrushBar::TipOf(IDOK).IsEmpty());
}
} // namespace
