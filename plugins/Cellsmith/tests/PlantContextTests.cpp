// The plant contexts in the headless top view: the placement modes of the
// mouse, the nearest-cell picker, the tool palette's states as plant
// editing is entered and left, and the cell selection by scripted clicks
// and drags with its drawing.
#include "plugins/Cellsmith/tests/CellsmithFixture.h"

#include "plugins/Cellsmith/CellOperations.h"
#include "plugins/Cellsmith/CellsmithResource.h"
#include "plugins/Cellsmith/PlantEditorContext.h"

#include "gui/GIdler.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/viewports/GPicking.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace cellsmithtest;

TEST_F(PlantEditing, TheKeyLSwitchesThePlacementModeAndItsCursor)
{
    const HCURSOR plane = Cellsmith::Cursor(IDC_SELECT_CELL);
    const HCURSOR surfaces = Cellsmith::Cursor(IDC_SELECT_BRANCH);
    ASSERT_NE(plane, nullptr);
    ASSERT_NE(surfaces, plane);
    Cellsmith::PlacementMode mode(plane, surfaces);
    EXPECT_FALSE(mode.on_key('K'));
    EXPECT_FALSE(mode.on_surfaces);
    EXPECT_TRUE(mode.on_key(Cellsmith::kPlacementKey));
    EXPECT_TRUE(mode.on_surfaces);
    EXPECT_EQ(mode.cursor(), surfaces);
    EXPECT_EQ(GetCursor(), surfaces);
    EXPECT_TRUE(mode.on_key(Cellsmith::kPlacementKey));
    EXPECT_EQ(GetCursor(), plane);

    // The plane through the origin across the view.
    const GPoint pixel = At(3, 1);
    const Vector3D onPlane = mode.point(pixel, port);
    EXPECT_NEAR(onPlane.z, 0, 1e-9);
    ExpectNear(onPlane, port->pixelToWorld(pixel) + Vector3D(0, 0, -100), 1e-9);

    // Seen from below the plane, looking down: the plane lies behind the
    // ray's start, which is the answer.
    port->setCameraInfo(CameraParameters_Info(Vector3D(0, 0, -10), Vector3D(0, 0, -1),
                                              Vector3D(0, 1, 0), float(kHeight * kPixel), 0.0f));
    ExpectNear(mode.point(pixel, port), port->pixelToWorld(pixel), 1e-9);
}

TEST_F(PlantEditing, ThePickerFindsTheStartNearestToTheRayDepthFirst)
{
    Cellsmith::CellPicker picker;
    picker.reset();
    const Projector& view = *port;
    // No plant: nothing found.
    picker.pick(Vector3D(0, 0, 0), view, true);
    EXPECT_EQ(picker.index, -1);
    EXPECT_EQ(picker.cell.get(), nullptr);

    struct Case
    {
        const char* what;
        Vector3D point;
        int name;
        float distance;
    };
    // The view looks down z: a start's distance is its distance in x and y.
    for (const Case& c : {
             Case{"on a start point", Vector3D(2, 0, 7), S1, 0.0f},
             Case{"nearest across the tree", Vector3D(4.2, 3.5, 0), B1, 1.5133f},
             // N, J, B0 and S2 all start at (4, 0): the node is met first.
             Case{"a tie keeps the earlier cell", Vector3D(4, -1, 0), N, 1.0f},
             // As far from S3's start (6, 0) as from B1's (4, 2): B1 comes
             // first depth first.
             Case{"a tie across suites", Vector3D(6, 2, 0), B1, 2.0f},
         })
    {
        SCOPED_TRACE(c.what);
        picker.reset();
        picker.plant = plant;
        picker.pick(c.point, view, true);
        ASSERT_NE(picker.cell.get(), nullptr);
        EXPECT_EQ(picker.cell->data.material, c.name);
        EXPECT_NEAR(picker.distance, c.distance, 1e-3);
        ASSERT_NE(picker.cell_suite.get(), nullptr);
        EXPECT_EQ(picker.cell_suite->at(picker.index), picker.cell.get());
    }
}

TEST_F(PlantEditing, ThePaletteStaysBetweenPlantContextsAndHidesAtTheNextIdleStepAfter)
{
    using Cellsmith::PaletteState;
    // The contexts are found by class name, as the plant's tool bar and
    // the palette name them.
    for (const char* name : {"PlantEditorContext", "SelectCellsContext"})
        EXPECT_NE(contexts.get_action(GString(name)), nullptr) << name;
    Edit();
    UseTool("PlantEditorContext");
    EXPECT_EQ(Cellsmith::tool_palette_state(), PaletteState::Shown);
    UseTool("SelectCellsContext");
    EXPECT_EQ(Cellsmith::tool_palette_state(), PaletteState::Shown);
    GIdler::CallAllIdleFunctions();
    EXPECT_EQ(Cellsmith::tool_palette_state(), PaletteState::Shown);
    UseTool("SelectionContext");
    EXPECT_EQ(Cellsmith::tool_palette_state(), PaletteState::HidePending);
    GIdler::CallAllIdleFunctions();
    EXPECT_EQ(Cellsmith::tool_palette_state(), PaletteState::Hidden);
    // The window follows the state.
    ASSERT_NE(Cellsmith::tool_palette(), nullptr);
    EXPECT_FALSE(IsWindowVisible(Cellsmith::tool_palette()));
}

// --- selection -----------------------------------------------------------------------------------

TEST_F(PlantEditing, AClickPicksASegmentWithinTwoPixelsAndNeverANode)
{
    Edit();
    ASSERT_EQ(Cells().get_plant(), plant);
    ASSERT_EQ(Cells().get_records().size(), 8u);
    struct Case
    {
        const char* what;
        GPoint pixel;
        std::vector<int> chosen;
    };
    const GPoint s2 = Middle(S2);
    for (const Case& c : {
             Case{"on the segment", s2, {S2}},
             Case{"two pixels off", GPoint(s2.x, s2.y + 2), {S2}},
             Case{"three pixels off: a band that ends where it began", GPoint(s2.x, s2.y + 3), {}},
             Case{"the side branch", Middle(B0), {B0}},
         })
    {
        SCOPED_TRACE(c.what);
        Cells().clear_selection();
        Click(c.pixel);
        EXPECT_EQ(Chosen(), c.chosen);
    }
    // A node given a length of its own is still passed over, where the
    // segment of a cell of another kind is not.
    Cell* node = Find(N);
    node->data.apex = Vector3D(4, -4, 0);
    const GPoint below = At(4, -2);
    EXPECT_EQ(Cellsmith::pick_cell_segment(Cells().get_records(), *port, below.x, below.y,
                                           plant->make_global()),
              -1);
    Find(S3)->data.origin = Vector3D(4, 0, 0);
    Find(S3)->data.apex = Vector3D(4, -4, 0);
    EXPECT_EQ(Cellsmith::pick_cell_segment(Cells().get_records(), *port, below.x, below.y,
                                           plant->make_global()),
              7);
}

TEST_F(PlantEditing, TheBandIncludesItsBordersAndTakesOneCellWithoutMultipleSelection)
{
    Edit();
    // From empty space to S2's start (4, 0), which N, J and B0 share: the
    // band's corner.
    Drag(At(-1, -1), At(4, 0));
    EXPECT_EQ(Chosen(), (std::vector<int>{S0, S1, N, J, B0, S2}));
    CellsSelectionFilter::Get()->allow_multiple_selection = false;
    Drag(At(5, -1), At(-1, 0));
    EXPECT_EQ(Chosen(), std::vector<int>{S0});
}

TEST_F(PlantEditing, CtrlAddsTheClickToTheEarlierSelectionAndOneUndoGoesBack)
{
    Edit();
    Click(Middle(S1));
    ASSERT_EQ(Chosen(), std::vector<int>{S1});
    {
        Held ctrl({VK_CONTROL});
        Click(Middle(B1));
    }
    EXPECT_EQ(Chosen(), (std::vector<int>{S1, B1}));
    // Without Ctrl a click replaces the selection.
    Click(Middle(S3));
    EXPECT_EQ(Chosen(), std::vector<int>{S3});
    Undo();
    EXPECT_EQ(Chosen(), (std::vector<int>{S1, B1}));
    EXPECT_TRUE(Cells().get_records()[1].selected);
    EXPECT_STREQ(Current(), "SelectCellsContext");
    Redo();
    EXPECT_EQ(Chosen(), std::vector<int>{S3});

    // Pressing on empty space and releasing without moving keeps it all.
    Click(At(-5, 5));
    EXPECT_EQ(Chosen(), std::vector<int>{S3});
    EXPECT_FALSE(Cells().isDragging());
    // Clearing is one step too, and its undo brings back what it cleared.
    Cells().clear_selection();
    EXPECT_TRUE(Chosen().empty());
    Undo();
    EXPECT_EQ(Chosen(), std::vector<int>{S3});
}

TEST_F(PlantEditing, ExpandModesWidenTheClickAndTheSwitchedOnFilterNarrowsIt)
{
    Edit();
    CellsSelectionFilter& f = *CellsSelectionFilter::Get();
    struct Case
    {
        const char* what;
        int mode;
        bool filter, on;
        std::vector<int> chosen;
    };
    for (const Case& c : {
             Case{"the cell", CellsSelectionFilter::ExpandToCell, false, true, {S1}},
             Case{"the rest of the branch",
                  CellsSelectionFilter::ExpandToBranch,
                  false,
                  true,
                  {S1, S2, S3}},
             Case{"the sub-tree",
                  CellsSelectionFilter::ExpandToSubTree,
                  false,
                  true,
                  {S1, N, J, B0, B1, S2, S3}},
             Case{"refused materials",
                  CellsSelectionFilter::ExpandToSubTree,
                  true,
                  true,
                  {S1, B0, S3}},
             Case{"the filter switched off",
                  CellsSelectionFilter::ExpandToSubTree,
                  true,
                  false,
                  {S1, N, J, B0, B1, S2, S3}},
         })
    {
        SCOPED_TRACE(c.what);
        f.expand_mode = c.mode;
        f.material_filter_on = c.filter;
        f.selected_materials.clear();
        for (int m : {S1, B0, S3})
            f.selected_materials.append(m);
        f.enabled = c.on;
        Cells().clear_selection();
        Click(Middle(S1));
        EXPECT_EQ(Chosen(), c.chosen);
    }
}

namespace
{
/// An OpenGL preview that records what the cell drawing gives it.
class RecordingPreview : public OpenGLRenderer
{
public:
    RecordingPreview() : OpenGLRenderer(100.0, RGB_Color(0, 0, 0)) {}
    using OpenGLRenderer::putLine;
    using OpenGLRenderer::putPixel;
    void putPixel(const Vector3D& p, const RGB_Color& c) override
    {
        points.push_back({fromLocalToWorld().forward() * p, c, pointSize});
    }
    void putLine(const Vector3D& a, const Vector3D& b, const RGB_Color& c) override
    {
        lines.push_back(
            {fromLocalToWorld().forward() * a, fromLocalToWorld().forward() * b, c, lineWidth});
    }
    void setPointSize(float size) override { pointSize = size; }
    void setLineWidth(float width) override { lineWidth = width; }

    struct Point
    {
        Vector3D at;
        RGB_Color colour;
        float size;
    };
    struct Line
    {
        Vector3D a, b;
        RGB_Color colour;
        float width;
    };
    std::vector<Point> points;
    std::vector<Line> lines;
    float pointSize = 1, lineWidth = 1;
};
} // namespace

TEST_F(PlantEditing, StartsAreDrawnInThePlantsColourAndSelectedCellsInRed)
{
    plant->set_loc_matr(Matrix3D::shift(Vector3D(1, 2, 3)));
    Edit();
    Drag(At(3, 3), At(5, 5)); // B1's start (4, 2) moved by the plant's shift
    ASSERT_EQ(Chosen(), std::vector<int>{B1});
    // As the view port draws its context layer.
    selector.set_draw_mode(ObjectSelector::ContextDrawNormal);
    RGB_Color colour;
    ASSERT_TRUE(selector.get_color(colour, plant));
    const RGB_Color red(255, 0, 0);
    RecordingPreview preview;
    const Matrix3D before = preview.fromLocalToWorld().forward();
    Cells().do_draw(preview, RendererType::Wireframe);
    ASSERT_EQ(preview.points.size(), 8u);
    for (size_t i = 0; i < preview.points.size(); ++i)
    {
        const Cell* cell = Cells().get_records()[i].cell.get();
        const bool chosen = cell->data.material == B1;
        SCOPED_TRACE(cell->data.material);
        ExpectNear(preview.points[i].at, cell->data.origin + Vector3D(1, 2, 3));
        EXPECT_EQ(preview.points[i].colour, chosen ? red : colour);
        EXPECT_EQ(preview.points[i].size, 4.0f);
    }
    ASSERT_EQ(preview.lines.size(), 1u);
    ExpectNear(preview.lines[0].a, Vector3D(5, 4, 3));
    ExpectNear(preview.lines[0].b, Vector3D(5, 6, 3));
    EXPECT_EQ(preview.lines[0].colour, red);
    EXPECT_EQ(preview.lines[0].width, 2.0f);
    EXPECT_EQ(preview.pointSize, 1.0f);
    EXPECT_EQ(preview.lineWidth, 1.0f);
    EXPECT_EQ(preview.fromLocalToWorld().forward(), before);
    // The mean of the cells' ends, where the manipulators stand.
    ExpectNear(Cells().centre(), Vector3D(4.5, 0.75, 0) + Vector3D(1, 2, 3));
}
