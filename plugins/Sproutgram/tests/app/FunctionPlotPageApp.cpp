// The property editor on a function plot of zeros in a window of its own,
// its "Function Plot" page current, on which mouse messages draw a stroke
// in wide steps and a click ends it. Once the X screen shows it, it answers
// "READY", then "PLOT l t r b" (the plot's client area on the screen),
// "CURVE rrggbb", "GRID rrggbb" and "GROUND rrggbb" (its colours), "STROKE x
// y" for each point of the stroke in the plot's client pixels, from the
// click that starts it to its last move, "WINDOW l t r b" and "SHOWN";
// "close" ends the program. The click that ends the stroke and a move
// after it land off the stroke, where they must change nothing.
#include "plugins/Sproutgram/FunctionOnGrid.h"
#include "plugins/Sproutgram/FunctionPlotPage.h"
#include "plugins/Sproutgram/SproutgramModule.h"
#include "plugins/Sproutgram/SproutgramResource.h"

#include "app/controls/SplineEditor.h"
#include "app/editor/tests/app/EditorStage.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "image/Colors.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"

#include <cstdio>

namespace
{
/// The plot's values, as many as a new plot of the library has.
constexpr long kPlotAppValues = 128;

/// The stroke's points run from 0 to this across the plot's width and down
/// its height.
constexpr int kPlotAppSpan = 999;
/// The stroke's points, from the plot's top left: a rise, a dip and a rise again, each move
/// skipping many grid points.
constexpr struct
{
    int x, y;
} kPlotAppStroke[] = {{0, 900}, {330, 200}, {600, 600}, {999, 150}};
/// Where the ending click and the move after it land, off the stroke.
constexpr struct
{
    int x, y;
} kPlotAppAfter[] = {{450, 950}, {800, 950}};

void PrintPlotAppColour(const char* what, SplineEditor::NamedColorIndex which)
{
    const RGB_Color c = SplineEditor::NamedColor(which);
    std::printf("%s %02x%02x%02x\n", what, unsigned(c.red), unsigned(c.green), unsigned(c.blue));
}

class FunctionPlotPageApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        // The tree names the handler as the module's names table does.
        NamesMapper::InitializeFromMXM(g_hSproutgramModule, IDS_PLANT_NAMES_TABLE);
        if (!m_stage.Show(*this, &m_plot, 40, 40, 300, 520))
            return FALSE;
        m_page = dynamic_cast<FunctionPlotPage*>(m_stage.editor.get_current_page());
        return m_page && m_page->editor.function ? TRUE : FALSE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (m_ready || !m_page)
            return more;
        m_ready = true;
        FunctionPlotEditor& plot = m_page->editor;
        CRect area;
        plot.GetClientRect(&area);
        auto at = [&](int x, int y) {
            return CPoint(x * (area.Width() - 1) / kPlotAppSpan,
                          y * (area.Height() - 1) / kPlotAppSpan);
        };
        auto send = [&](UINT message, CPoint p)
        { plot.SendMessage(message, 0, MAKELPARAM(p.x, p.y)); };
        bool first = true;
        for (const auto& p : kPlotAppStroke)
        {
            send(first ? WM_LBUTTONDOWN : WM_MOUSEMOVE, at(p.x, p.y));
            first = false;
        }
        send(WM_LBUTTONDOWN, at(kPlotAppAfter[0].x, kPlotAppAfter[0].y));
        send(WM_MOUSEMOVE, at(kPlotAppAfter[1].x, kPlotAppAfter[1].y));
        plot.UpdateWindow();

        m_stage.BeginAnswer();
        CPoint from = area.TopLeft(), to = area.BottomRight();
        plot.ClientToScreen(&from);
        plot.ClientToScreen(&to);
        std::printf("PLOT %ld %ld %ld %ld\n", long(from.x), long(from.y), long(to.x), long(to.y));
        PrintPlotAppColour("CURVE", SplineEditor::Curve);
        PrintPlotAppColour("GRID", SplineEditor::Grid);
        PrintPlotAppColour("GROUND", SplineEditor::Background);
        for (const auto& p : kPlotAppStroke)
            std::printf("STROKE %ld %ld\n", long(at(p.x, p.y).x), long(at(p.x, p.y).y));
        m_stage.EndAnswer();
        return more;
    }

private:
    FunctionOnGrid m_plot{kPlotAppValues, 0.0f};
    mrvtest::EditorStage m_stage;
    FunctionPlotPage* m_page = nullptr;
    bool m_ready = false;
};

FunctionPlotPageApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
