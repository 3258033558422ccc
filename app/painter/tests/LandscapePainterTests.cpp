// The landscape painter: its state before any window, its cursors, the
// layers it follows and the canvas it makes of the heights below the
// current one, its palettes, and its add, duplicate and delete of layers
// read back from the undo buffer, and what a rebuild of the terrain's skin
// shows while it lasts.
#include "app/painter/LandscapePainter.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/browsers/ContainerDialog.h"
#include "app/commands/CommandRefresh.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/painter/PainterCommands.h"
#include "app/painter/PainterCursors.h"
#include "app/painter/PainterDialogs.h"
#include "app/painter/PainterDrawArea.h"
#include "app/painter/tests/PainterFixture.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lines/BrokenLine3D.h"
#include "scene3d/terrain/LandscapeModificator.h"
#include "scene3d/terrain/LandscapePictureProfileNew.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using paintertest::PainterFixture;
using paintertest::ShownPainterFixture;

using PainterObject = PainterFixture;

TEST_F(PainterObject, HoldsItsStateBeforeAnyWindow)
{
    EXPECT_EQ(painter.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(painter.getShowProfileBounds());
    EXPECT_FALSE(painter.getShowAsHeightsMap());
    EXPECT_FALSE(painter.getApplyInRealtime());
    EXPECT_EQ(painter.getLBMouseAction(), int(BrushAction::Elevation));
    EXPECT_EQ(painter.getRBMouseAction(), int(BrushAction::Digging));
    EXPECT_EQ(painter.getBrush()->getSize(), 10);
    EXPECT_DOUBLE_EQ(painter.getBrush()->getHardness(), 0.5);
    EXPECT_TRUE(painter.getProfileCollection().empty());
    EXPECT_EQ(painter.getLandscape(), nullptr);
    // The grey scheme runs from black to white; the brush palette from the
    // named colours 1 (black) to 2 (white).
    EXPECT_EQ(painter.getPalette()[0], RGB_Color(0, 0, 0));
    EXPECT_EQ(painter.getPalette()[255], RGB_Color(255, 255, 255));
    EXPECT_EQ(painter.getInterfaceBrushPalette()[128], RGB_Color(128, 128, 128));
    EXPECT_EQ(painter.getLandscapeGreyscale()->getRows(), 512);
}

TEST(PainterCursors, LoadFromTheModuleThenTheSystemElseNothing)
{
    // The painter's own cursor lies in the application library.
    EXPECT_NE(HICON(PainterCursors::Select()), nullptr);
    EXPECT_NE(HICON(PainterCursors::Brush()), nullptr);
    // A name no module holds is the system's cursor of that name.
    const GCursor arrow(IDC_ARROW);
    EXPECT_EQ(HCURSOR(HICON(arrow)), ::LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_NE(HICON(arrow), nullptr);
    const GCursor unknown("IDC_NO_MODULE_HOLDS_THIS");
    EXPECT_EQ(HICON(unknown), nullptr);
}

using PainterLayers = PainterFixture;

TEST_F(PainterLayers, FollowsItsLandscapeOnceAndAsksOnlyWhileShown)
{
    mrvtest::MessageBoxAnswer answer(IDNO);
    ZMatrix* z = Terrain(5);
    painter.setLandscape(z, false);
    EXPECT_TRUE(answer.boxes().empty()) << "hidden, the painter asks nothing";
    LandscapePictureProfileNew* layer = Layer(CRect(0, 0, 100, 80));
    ASSERT_NE(layer, nullptr);
    painter.setProfile(nullptr);
    // The same landscape again: no recollection.
    painter.setLandscape(z, false);
    EXPECT_EQ(painter.getProfile(), nullptr);
    EXPECT_EQ(painter.getProfileCollection().size(), 1u);
}

TEST_F(PainterLayers, CollectingKeepsTheCurrentLayerElseTakesTheLast)
{
    ZMatrix* z = Terrain(5);
    painter.setLandscape(z, false);
    LandscapePictureProfileNew* first = Layer(CRect(0, 0, 50, 50));
    LandscapePictureProfileNew* second = Layer(CRect(10, 10, 50, 50));
    ASSERT_TRUE(first && second);
    painter.setProfile(first);
    painter.collectProfiles();
    EXPECT_EQ(painter.getProfile(), first);
    ASSERT_EQ(painter.getProfileCollection().size(), 2u);
    // The current layer leaves the terrain: the last one takes over.
    z->detach_behaviour(first);
    painter.collectProfiles();
    EXPECT_EQ(painter.getProfile(), second);
    first->shut_down();
    delete first;
}

TEST_F(PainterLayers, WithoutALayerTheCanvasIsTheTerrain)
{
    ZMatrix* z = Terrain(1);
    painter.setLandscape(z, false);
    // Heights set after the skin was made, as a brush of the terrain would.
    const float heights[3][3] = {{-3, 1, 2}, {4, 5, 6}, {7, 8, 20}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            (*z)[i][j] = heights[i][j];
    painter.calculateLandHeights();
    float lo, hi, sumLo, sumHi, baseLo, baseHi;
    painter.getGreyHeightInterval(&lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    painter.getBaseHeightInterval(&baseLo, &baseHi);
    painter.getSumHeightInterval(&sumLo, &sumHi);
    EXPECT_EQ(baseLo, -3);
    EXPECT_EQ(baseHi, 20);
    EXPECT_EQ(sumLo, baseLo);
    EXPECT_EQ(sumHi, baseHi);
    const GreyscaleMap& canvas = *painter.getLandscapeGreyscale();
    // Bottom-left is grid point (0, 0); a step right is a step along x,
    // a step up one along y (as a layer adds its cells), 256 cells a node.
    EXPECT_FLOAT_EQ(canvas[511][0], heights[0][0]);
    EXPECT_FLOAT_EQ(canvas[511][256], heights[1][0]);
    EXPECT_FLOAT_EQ(canvas[255][0], heights[0][1]);
    // Halfway between nodes the heights mix bilinearly.
    EXPECT_FLOAT_EQ(canvas[511][128], (heights[0][0] + heights[1][0]) / 2);
    EXPECT_FLOAT_EQ(painter.getAspect(), 1.0f);
}

TEST_F(PainterLayers, TheCanvasShowsARaisedBlockWhereItsLayerRaisedIt)
{
    // The canvas and the layer's application agree on the axes: a block
    // raised in the layer's top-left quarter shows at the same cells of
    // the canvas made from the terrain's heights afterwards.
    painter.setLandscape(Terrain(5), false);
    LandscapePictureProfileNew* layer = Layer(CRect(0, 0, 512, 512));
    ASSERT_NE(layer, nullptr);
    auto* command = new BaseGreyscaleModifyCommand;
    command->Set(layer);
    GreyscaleMap& map = layer->getGreyscaleMap();
    for (long r = 0; r < 128; ++r)
        for (long c = 0; c < 256; ++c)
            map[r][c] = 10;
    ASSERT_TRUE(command->Do());
    painter.setProfile(nullptr);
    const GreyscaleMap& canvas = *painter.getLandscapeGreyscale();
    struct Cell
    {
        int row, column;
        float height;
    };
    for (const Cell& cell : {Cell{32, 64, 10}, Cell{100, 200, 10}, Cell{32, 448, 0},
                             Cell{400, 64, 0}, Cell{400, 448, 0}})
        EXPECT_FLOAT_EQ(canvas[cell.row][cell.column], cell.height)
            << cell.row << ", " << cell.column;
}

TEST_F(PainterLayers, SchemesAndTheHeightsMapColourTheCanvas)
{
    painter.setColorShift(0.25f);
    // Value 0 of 0..1 takes the colour at t = 1 - 0.25 on black to white.
    EXPECT_EQ(painter.getColorFromScheme(0.0f, 0.0f, 1.0f), RGB_Color(191, 191, 191));
    painter.setColorShift(0);
    painter.setColorScheme(GLandscapePainter::RedScheme);
    EXPECT_EQ(painter.getPalette()[255], RGB_Color(255, 0, 0));
    painter.setColorScheme(RGB_Color(10, 20, 30), RGB_Color(110, 120, 130));
    EXPECT_EQ(painter.getColorScheme(), GLandscapePainter::UserScheme);
    EXPECT_EQ(painter.getPalette()[0], RGB_Color(10, 20, 30));

    ZMatrix* z = Terrain(1);
    painter.setLandscape(z, false);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            (*z)[i][j] = 0;
    (*z)[0][0] = -128;
    (*z)[2][2] = 128;
    painter.calculateLandHeights();
    const RGB_Color* map = painter.getHeightsMapPalette();
    // Entry k stands for -128 + k: height 0 is the first green.
    EXPECT_EQ(map[128], RGB_Color(9, 88, 1));
    // The deepest sea and, a quarter down, the start of the second blue.
    EXPECT_EQ(map[0], RGB_Color(1, 8, 30));
    EXPECT_EQ(map[64], RGB_Color(25, 100, 170));
    // Height 32 lies at u = 0.625 of the first green stretch (0.5 to 2/3).
    const double t = (0.625 - 0.5) / (double(float(2.0 / 3.0)) - 0.5);
    EXPECT_EQ(map[160],
              RGB_Color(RGB_Color(int(9 + t * 183), int(88 + t * 165), int(1 + t * 125))));
}

TEST_F(PainterLayers, DeleteAndDuplicateAreUndoSteps)
{
    ZMatrix* z = Terrain(5);
    painter.setLandscape(z, false);
    LandscapePictureProfileNew* layer = Layer(CRect(5, 5, 60, 40));
    ASSERT_NE(layer, nullptr);
    const int before = undo.getCount();
    ASSERT_TRUE(AbstractCommand::Execute("DeleteGreyscaleCommand", true));
    EXPECT_EQ(undo.getCount(), before + 1);
    EXPECT_TRUE(painter.getProfileCollection().empty());
    EXPECT_EQ(painter.getProfile(), nullptr);
    undo.Undo();
    ASSERT_EQ(painter.getProfileCollection().size(), 1u);
    EXPECT_EQ(painter.getProfileCollection()[0], layer);
    EXPECT_EQ(layer->getPosition(), GRect(5, 5, 55, 35));
    undo.Redo();
    EXPECT_TRUE(painter.getProfileCollection().empty());
    undo.Undo();
    painter.setProfile(layer);

    ASSERT_TRUE(AbstractCommand::Execute("DuplicateGreyscaleCommand", true));
    const std::vector<LandscapePictureProfileNew*> two = painter.getProfileCollection();
    ASSERT_EQ(two.size(), 2u);
    LandscapePictureProfileNew* copy = painter.getProfile();
    EXPECT_NE(copy, layer);
    EXPECT_EQ(copy->getPosition(), layer->getPosition());
    undo.Undo();
    EXPECT_EQ(painter.getProfileCollection(), std::vector<LandscapePictureProfileNew*>{layer});
    EXPECT_EQ(painter.getProfile(), layer);
    undo.Redo();
    EXPECT_EQ(painter.getProfileCollection().size(), 2u);
}

TEST_F(PainterLayers, ATerrainDeletedLeavesThePainterWithoutLandscape)
{
    ZMatrix* z = Terrain(5);
    painter.setLandscape(z, false);
    ASSERT_NE(Layer(CRect(0, 0, 30, 30)), nullptr);
    undo.flush();
    terrain = nullptr;
    z->shut_down();
    delete z;
    painter.updateByCommand(0, nullptr);
    EXPECT_EQ(painter.getLandscape(), nullptr);
    EXPECT_EQ(painter.getProfile(), nullptr);
    EXPECT_TRUE(painter.getProfileCollection().empty());
}
using ShownPainter = ShownPainterFixture;

TEST_F(ShownPainter, AsksOnceForAFirstLayerAndMakesItAsOneStep)
{
    ASSERT_TRUE(painter.GetSafeHwnd());
    ASSERT_TRUE(painter.isPainterVisible());
    ASSERT_NE(painter.getDrawArea(), nullptr);
    mrvtest::MessageBoxAnswer answer(IDYES);
    painter.setLandscape(Terrain(5), true);
    ASSERT_EQ(answer.texts().size(), 1u);
    EXPECT_EQ(answer.texts()[0], "There is no greyscale layer for this Landscape. Create new one?");
    EXPECT_EQ(undo.getCount(), 1);
    ASSERT_EQ(painter.getProfileCollection().size(), 1u);
    EXPECT_EQ(painter.getProfile()->getPosition(), GRect(0, 0, 512, 512));
    // Zoomed to the square terrain inside the draw area.
    const DrawAreaInfo& view = painter.getDrawArea()->getInfo();
    EXPECT_EQ(view.width, view.height);
}

TEST_F(ShownPainter, ATerrainDeletedWhileShownLeavesAnEmptyCanvas)
{
    mrvtest::MessageBoxAnswer answer(IDYES);
    ZMatrix* z = Terrain(5);
    painter.setLandscape(z, true);
    ASSERT_NE(painter.getProfile(), nullptr);
    undo.flush();
    terrain = nullptr;
    z->shut_down();
    delete z;
    // The canvas repaints from what is left before any refresh comes.
    painter.getDrawArea()->InvalidateCanvasFull();
    painter.getDrawArea()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_FALSE(painter.getDrawArea()->isCanvasDirty()) << "painted";
    EXPECT_EQ(painter.getLandscape(), nullptr);
    painter.updateByCommand(0, nullptr);
    EXPECT_TRUE(painter.getProfileCollection().empty());
    EXPECT_EQ(painter.getProfile(), nullptr);
}

TEST_F(ShownPainter, ALayerChangeReappliesOnlyThatLayerAndRefreshesThePainter)
{
    mrvtest::MessageBoxAnswer answer(IDNO);
    ZMatrix* z = Terrain(5);
    painter.setLandscape(z, false);
    LandscapePictureProfileNew* layer = Layer(CRect(0, 0, 512, 512));
    ASSERT_NE(layer, nullptr);
    int rebuilds = 0;
    auto count = [](GCallBackReason, void*, void* data) { ++*static_cast<int*>(data); };
    ZMatrix::RegisterCallback(ZMatrix::skin_rebuilt, count, &rebuilds);
    const float before = (*z)[0][0];
    auto* command = new BaseGreyscaleModifyCommand;
    command->Set(layer);
    GreyscaleMap& map = layer->getGreyscaleMap();
    for (long r = 0; r < map.getRows(); ++r)
        for (long c = 0; c < map.getCols(); ++c)
            map[r][c] += 40;
    ASSERT_TRUE(command->Do());
    ZMatrix::UnRegisterCallback(ZMatrix::skin_rebuilt, count, &rebuilds);
    EXPECT_EQ(command->get_mask(), BaseGreyscaleModifyCommand::kOpenMask);
    EXPECT_EQ(rebuilds, 0);
    EXPECT_FLOAT_EQ((*z)[0][0], before + 40);
    undo.Undo();
    EXPECT_FLOAT_EQ((*z)[0][0], before);
}

TEST_F(ShownPainter, DialogsThatShowedComeBackWithThePainterAndNoOthers)
{
    GPainterBrushBar* bar = painter.getBrushBar();
    ASSERT_TRUE(bar && bar->isShown());
    GPainterEffectsDialog* effects = painter.getEffectsDialog();
    GPainterOptionsDialog* options = painter.getOptionsDialog();
    GPainterColorFilterDialog* filter = painter.getColorFilterDialog();
    ASSERT_TRUE(effects && options && filter && painter.getMergingDialog() &&
                painter.getBrushTuneDialog() && painter.getPrioritiesDialog());
    EXPECT_FALSE(effects->isShown());
    painter.showEffects();
    painter.showOptions();
    options->ShowWindow(SW_HIDE);
    container.Activate(false);
    EXPECT_FALSE(painter.isPainterVisible());
    EXPECT_FALSE(effects->isShown()) << "hidden with the painter";
    container.Activate(true);
    EXPECT_TRUE(effects->isShown());
    EXPECT_FALSE(options->isShown()) << "closed before the painter hid";
    EXPECT_FALSE(filter->isShown());
    // The bar's "Brush" button asks the painter for the brush dialog.
    CWnd* button = bar->GetDlgItem(IDC_PAINTER_BRUSH);
    ASSERT_NE(button, nullptr);
    button->SendMessage(BM_CLICK, 0, 0);
    EXPECT_TRUE(painter.getBrushTuneDialog()->isShown());
}

TEST_F(ShownPainter, ThePrioritiesDialogFollowsTheLandscapeByWeakReference)
{
    mrvtest::MessageBoxAnswer answer(IDNO);
    ZMatrix* z = Terrain(3);
    painter.setLandscape(z, false);
    GLandPrioritiesDialog* priorities = painter.getPrioritiesDialog();
    ASSERT_NE(priorities, nullptr);
    EXPECT_EQ(priorities->getLandscape(), z);
    painter.showPriorities();
    EXPECT_TRUE(priorities->isShown());
    terrain = nullptr;
    z->shut_down();
    delete z;
    EXPECT_EQ(priorities->getLandscape(), nullptr);
}
} // namespace

namespace
{
/// What each progress report found: its text, whether the wait cursor
/// showed, and whether the draw area had been painted since the last one
/// (which invalidated it).
struct PainterProgressSpy
{
    struct Seen
    {
        std::string text;
        bool waiting;
        bool painted;
    };
    static void Report(GCallBackReason, void* info, void* data)
    {
        auto* i = static_cast<RenderingProgress::Info*>(info);
        auto* spy = static_cast<PainterProgressSpy*>(data);
        if (!i || !i->text || !*i->text)
            return;
        HWND area = spy->area->m_hWnd;
        spy->seen.push_back(Seen{i->text, ::GetCursor() == ::LoadCursorA(nullptr, IDC_WAIT),
                                 !::GetUpdateRect(area, nullptr, FALSE)});
        ::InvalidateRect(area, nullptr, FALSE);
    }
    GPainterDrawArea* area;
    std::vector<Seen> seen;
};
} // namespace

TEST_F(ShownPainter, ASkinRebuiltForAnotherLayerShowsTheTerrainsProgressWhileThePainterRepaints)
{
    mrvtest::MessageBoxAnswer answer(IDNO);
    // A skeleton line across the terrain, so that its skin is solved.
    ZMatrix* z = Terrain(5);
    G3D_Object::Scene()->insert(z);
    auto* line = new BrokenLine3D();
    line->insert_last(Vector3D(2, 2, 0));
    line->insert_last(Vector3D(30, 30, 20));
    line->attach(new BrokLineLandModificator());
    G3D_Object::Scene()->insert(line);
    terrain = nullptr; // the scene owns it now
    painter.setLandscape(z, false);
    LandscapePictureProfileNew* first = Layer(CRect(0, 0, 256, 256));
    ASSERT_NE(Layer(CRect(256, 256, 512, 512)), first);

    const unsigned period = RenderingProgress::GetTimePeriodToTest();
    RenderingProgress::SetTimePeriodToTest(0);
    PainterProgressSpy spy{painter.getDrawArea(), {}};
    RenderingProgress::RegisterCallback(GAnyReason, &PainterProgressSpy::Report, &spy);
    painter.setProfile(first);
    RenderingProgress::UnRegisterCallback(GAnyReason, &PainterProgressSpy::Report, &spy);
    RenderingProgress::SetTimePeriodToTest(period);

    ASSERT_GE(spy.seen.size(), 3u);
    EXPECT_EQ(spy.seen.front().text, "Skin done 0.0%.");
    EXPECT_EQ(spy.seen.back().text, "Skin done 100.0%.");
    for (size_t k = 0; k < spy.seen.size(); ++k)
    {
        EXPECT_EQ(spy.seen[k].text.rfind("Skin done ", 0), 0u) << k;
        EXPECT_TRUE(spy.seen[k].waiting) << k;
        // Each report after the first finds the canvas painted again.
        EXPECT_TRUE(k == 0 || spy.seen[k].painted) << k;
    }
    // Done: the status line is empty and the cursor is the painter's again.
    EXPECT_TRUE(MsgBox::GetStatusInfo(MsgBox::InformationLine).isEmpty());
    EXPECT_NE(::GetCursor(), ::LoadCursorA(nullptr, IDC_WAIT));
}
