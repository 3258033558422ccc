// The function plot's drawing surface, driven by mouse messages: where a
// click lands on the grid, the straight fill of a fast move, the click that
// ends a stroke, the paint without a plot read back from the window's
// pixels, and "Save Picture" written to a file that ImageMagick reads back.
#include "plugins/Sproutgram/FunctionOnGrid.h"
#include "plugins/Sproutgram/FunctionPlotEditor.h"

#include "app/controls/SplineEditor.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/Colors.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxwin.h"

#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <string>

namespace
{
constexpr int kPlotW = 260;
constexpr int kPlotH = 100;
constexpr int kPlotValues = 14;

struct PlotControl : ::testing::Test
{
    PlotControl()
    {
        EXPECT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 160,
                                  nullptr, nullptr));
        EXPECT_TRUE(editor.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                                  CRect(0, 0, kPlotW, kPlotH), &host, 100));
        EXPECT_TRUE(label.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 110, 200, 125), &host, 101));
        editor.function = &plot;
        editor.label = &label;
    }
    ~PlotControl() override
    {
        editor.DestroyWindow();
        host.DestroyWindow();
    }
    /// The left pixel of the column of grid index i.
    static int ColumnOf(int i) { return (i * kPlotW + kPlotValues - 1) / kPlotValues; }
    void Send(UINT message, CPoint p) { editor.SendMessage(message, 0, MAKELPARAM(p.x, p.y)); }
    COLORREF PixelAt(int x, int y)
    {
        editor.Invalidate();
        editor.UpdateWindow();
        HDC dc = ::GetDC(editor.m_hWnd);
        const COLORREF c = ::GetPixel(dc, x, y);
        ::ReleaseDC(editor.m_hWnd, dc);
        return c;
    }
    /// The colours of every third row, painted once.
    std::set<COLORREF> ColoursSeen()
    {
        editor.Invalidate();
        editor.UpdateWindow();
        HDC dc = ::GetDC(editor.m_hWnd);
        std::set<COLORREF> seen;
        for (int y = 0; y < kPlotH; y += 3)
            for (int x = 0; x < kPlotW; ++x)
                seen.insert(::GetPixel(dc, x, y));
        ::ReleaseDC(editor.m_hWnd, dc);
        return seen;
    }
    std::string LabelText()
    {
        CString text;
        label.GetWindowText(text);
        return std::string(LPCSTR(text));
    }

    CWinApp app;
    FunctionOnGrid plot{kPlotValues, 0.5f};
    CWnd host;
    FunctionPlotEditor editor;
    CStatic label;
};

COLORREF RefOf(SplineEditor::NamedColorIndex which)
{
    const RGB_Color c = SplineEditor::NamedColor(which);
    return RGB(c.red, c.green, c.blue);
}
} // namespace

TEST_F(PlotControl, AClickSetsTheValueUnderItsRowAndStartsAStroke)
{
    const struct
    {
        int x, y;
        int index;
        float value;
    } clicks[] = {
        {0, 0, 0, 1.0f},                                  // the very top
        {ColumnOf(5), kPlotH - 1, 5, 1.0f / kPlotH},      // the bottom row: just above 0
        {kPlotW - 1, kPlotH / 4, kPlotValues - 1, 0.75f}, // the last column
        {ColumnOf(3) - 1, kPlotH / 2, 2, 0.5f},           // a pixel short of the next
    };
    for (const auto& c : clicks)
    {
        SCOPED_TRACE(c.index);
        plot.values.assign(kPlotValues, 0.5f);
        editor.drawing = 0;
        Send(WM_LBUTTONDOWN, CPoint(c.x, c.y));
        EXPECT_EQ(editor.drawing, 1);
        EXPECT_EQ(editor.currentIndex, c.index);
        EXPECT_NEAR(plot.values[size_t(c.index)], c.value, 1e-6);
        EXPECT_GT(plot.values[size_t(c.index)], 0.0f);
        for (int i = 0; i < kPlotValues; ++i)
            EXPECT_TRUE(i == c.index || plot.values[size_t(i)] == 0.5f) << i;
    }
}

TEST_F(PlotControl, AFastMoveFillsTheSkippedColumnsOnTheStraightLineAndAClickEndsTheStroke)
{
    Send(WM_LBUTTONDOWN, CPoint(ColumnOf(2), 0));            // index 2 at 1
    Send(WM_MOUSEMOVE, CPoint(ColumnOf(6), kPlotH * 3 / 4)); // index 6 at 0.25
    const float expected[] = {1.0f, 0.8125f, 0.625f, 0.4375f, 0.25f};
    for (int k = 2; k <= 6; ++k)
        EXPECT_FLOAT_EQ(plot.values[size_t(k)], expected[k - 2]) << k;
    EXPECT_EQ(plot.values[1], 0.5f);
    EXPECT_EQ(plot.values[7], 0.5f);
    EXPECT_EQ(LabelText(), "X: 0.46     Y: 0.25");

    // The click that ends the stroke changes nothing under it; moving on
    // only shows where the pointer is.
    Send(WM_LBUTTONDOWN, CPoint(ColumnOf(9), 0));
    EXPECT_EQ(editor.drawing, 0);
    EXPECT_EQ(plot.values[9], 0.5f);
    Send(WM_MOUSEMOVE, CPoint(ColumnOf(12), kPlotH / 2));
    EXPECT_EQ(plot.values[12], 0.5f);
    EXPECT_EQ(plot.values[10], 0.5f);
    EXPECT_EQ(editor.currentIndex, 12);
}

TEST_F(PlotControl, APlotOfFewerThanTwoValuesIsDrawnAsOneOfTwo)
{
    const struct
    {
        std::vector<float> values;
        std::vector<float> drawn;
    } cases[] = {{{}, {1, 0}}, {{0.25f}, {1, 0.25f}}};
    for (const auto& c : cases)
    {
        plot.values = c.values;
        editor.drawing = 0;
        Send(WM_LBUTTONDOWN, CPoint(0, 0));
        EXPECT_EQ(plot.values, c.drawn);
        Send(WM_MOUSEMOVE, CPoint(kPlotW - 1, kPlotH / 2));
        EXPECT_EQ(LabelText(), "X: 1.00     Y: 0.50");
    }
}

TEST_F(PlotControl, WithoutAPlotOnlyTheBackgroundAndTheGridArePaintedAndTheMouseDoesNothing)
{
    editor.function = nullptr;
    Send(WM_LBUTTONDOWN, CPoint(50, 50));
    Send(WM_MOUSEMOVE, CPoint(80, 20));
    EXPECT_EQ(editor.drawing, 0);
    EXPECT_EQ(LabelText(), "");
    const COLORREF background = RefOf(SplineEditor::Background);
    const COLORREF grid = RefOf(SplineEditor::Grid);
    EXPECT_EQ(ColoursSeen(), (std::set<COLORREF>{background, grid}));
    EXPECT_EQ(PixelAt(kPlotW / 10, 37), grid);
    EXPECT_EQ(PixelAt(13, kPlotH / 10), grid);

    // With the plot back, its curve is there.
    editor.function = &plot;
    EXPECT_EQ(PixelAt(13, kPlotH / 2), RefOf(SplineEditor::Curve));
}

TEST_F(PlotControl, SavePictureWritesA128SquarePictureThatIdentifyReads)
{
    mrvtest::ScratchFolder scratch("function-plot-picture");
    std::string chosen;
    auto before = GStandardDialog::ChooseFile;
    static std::string* answer = nullptr;
    answer = &chosen;
    GStandardDialog::ChooseFile = [](const char*, const char*, bool, GFile& file)
    {
        if (answer->empty())
            return false;
        file = GFile(answer->c_str());
        return true;
    };
    for (int i = 0; i < kPlotValues; ++i)
        plot.values[size_t(i)] = float(i) / float(kPlotValues - 1);

    mrvtest::MessageBoxAnswer boxes;
    editor.save_picture(); // cancelled: nothing written
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));

    chosen = scratch.file("plot.bmp");
    editor.save_picture();
    EXPECT_TRUE(boxes.texts().empty());
    if (mrvtest::HaveTool("identify"))
    {
        EXPECT_EQ(mrvtest::IdentifyPicture(chosen), "128 128");
    }
    PixelMap read(chosen.c_str(), AbstractImage::RGB);
    ASSERT_EQ(read.get_width(), FunctionPlotEditor::kSavedSide);
    // The rising diagonal is drawn thick across the middle; a corner away
    // from it keeps the background.
    const RGB_Color curve = SplineEditor::NamedColor(SplineEditor::Curve);
    const RGB_Color background = SplineEditor::NamedColor(SplineEditor::Background);
    EXPECT_EQ(read.get_pixel(64, 64), curve);
    EXPECT_EQ(read.get_pixel(100, 28), curve);
    EXPECT_EQ(read.get_pixel(20, 20), background) << "off the curve and the grid";

    // Values no picture row can hold are drawn at a distance, not lost.
    plot.values[3] = std::numeric_limits<float>::quiet_NaN();
    plot.values[4] = 1e30f;
    plot.values[5] = -1e30f;
    std::unique_ptr<PixelMap> wild(editor.make_picture());
    EXPECT_EQ(wild->get_pixel(88, 128), curve) << "the steep fall from above to below";
    EXPECT_EQ(ColoursSeen().count(RefOf(SplineEditor::Curve)), 1u);

    // A folder that is not there: the box names the file and nothing is made.
    chosen = scratch.file("missing/plot.bmp");
    editor.save_picture();
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Can't open '" + chosen + "'");
    EXPECT_FALSE(std::filesystem::exists(chosen));
    GStandardDialog::ChooseFile = before;
}
