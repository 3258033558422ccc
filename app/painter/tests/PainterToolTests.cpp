// The painter's mouse tools driven by mouse messages on its draw area, with
// the undo buffer read back: painting with either button, selecting,
// moving and resizing a layer, creating one by a drag, picking a height,
// the pen pressure of a scripted tablet, the wheel and painting in real
// time.
#include "app/AppResource.h"
#include "app/browsers/ContainerDialog.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/painter/LandscapePainter.h"
#include "app/painter/PainterContexts.h"
#include "app/painter/PainterDrawArea.h"
#include "app/painter/tests/GreyscaleMaps.h"
#include "gui/GIdler.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/MessagePump.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/terrain/LandscapePictureProfileNew.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/// The painter shown over a flat terrain with one layer at (100, 100) of
/// 200 × 150 cells, its canvas at 2 pixels a cell from the draw area's
/// corner.
struct ToolFixture : commandtest::SceneFixture
{
    explicit ToolFixture(unsigned short power = 5) : painter(*GLandscapePainter::getPainter())
    {
        contexts.Init();
        PainterContextManager::Get()->Init();
        painter.Init();
        EXPECT_TRUE(container.Create(IDD_CONTAINER_LANDSCAPE_PAINTER, nullptr, &painter, main));
        container.Activate(true);
        mrvtest::MessageBoxAnswer answer(IDNO);
        // In the scene, so that the landscape chooser keeps it.
        terrain = new ZMatrix(power, 0, 0, 1, 1);
        G3D_Object::Scene()->insert(terrain);
        painter.setLandscape(terrain, true);
        layer = Layer(CRect(100, 100, 300, 250));
        area = painter.getDrawArea();
        area->getInfo().left = 0;
        area->getInfo().top = 0;
        area->getInfo().width = 1024;
        area->getInfo().height = 1024;
        GPainterBrush* brush = painter.getBrush();
        brush->setBrushShape(brush->getBrushCollection().front().get());
        brush->setSize(9);
        brush->setHardness(0.5);
        brush->setColor(5);
        undo.flush();
    }
    ~ToolFixture() override
    {
        PainterContextManager::Get()->activate_context(
            static_cast<AbstractPainterContext*>(nullptr));
        // The brush as the painter holds it at load.
        GPainterBrush* brush = painter.getBrush();
        brush->setSize(10);
        brush->setHardness(0.5);
        brush->setRoundness(1.0);
        brush->setRotation(0.5);
        brush->setColor(0);
        brush->setAction(BrushAction::Elevation);
        painter.setLandscape(nullptr, false);
        painter.setApplyInRealtime(false);
        painter.setPressureMode(0);
        container.DestroyWindow();
        undo.flush();
        terrain->shut_down();
        delete terrain;
        ViewPortSettings::UseTabletPressure(tabletBefore);
        TabletResetDevice();
    }
    LandscapePictureProfileNew* Layer(const CRect& rect)
    {
        painter.createNewGreyscale(rect);
        return painter.getProfile();
    }
    AbstractPainterContext* Tool(const char* name)
    {
        PainterContextManager::Get()->activate_context(name);
        return PainterContextManager::GetCurrentContext();
    }
    /// A message at a canvas cell.
    void At(UINT message, UINT flags, CPoint cell)
    {
        area->SendMessage(message, flags, MAKELPARAM(cell.x * 2, cell.y * 2));
    }
    /// Hover at the first cell, press there, move through the others and
    /// release at the last, with the left or the right button.
    void Drag(const std::vector<CPoint>& cells, bool right = false)
    {
        const UINT down = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
        const UINT up = right ? WM_RBUTTONUP : WM_LBUTTONUP;
        const UINT button = right ? MK_RBUTTON : MK_LBUTTON;
        At(WM_MOUSEMOVE, 0, cells.front());
        At(down, button, cells.front());
        for (size_t i = 1; i < cells.size(); ++i)
            At(WM_MOUSEMOVE, button, cells[i]);
        At(up, 0, cells.back());
    }
    /// Gives the layer cells that differ one from another.
    void Pattern(LandscapePictureProfileNew& target)
    {
        GreyscaleMap& map = target.getGreyscaleMap();
        for (long r = 0; r < map.getRows(); ++r)
            for (long c = 0; c < map.getCols(); ++c)
                map[r][c] = float((r * 7 + c * 3) % 17);
        map.setColorRange(0, 16, false);
    }
    GLandscapePainter& painter;
    GContainerDialog container;
    ZMatrix* terrain = nullptr;
    LandscapePictureProfileNew* layer = nullptr;
    GPainterDrawArea* area = nullptr;
    bool tabletBefore = ViewPortSettings::UseTabletPressure();
};

using PainterBrushTool = ToolFixture;

TEST_F(PainterBrushTool, EachButtonPaintsItsActionAsOneUndoStep)
{
    ASSERT_NE(Tool("BrushPainterContext"), nullptr);
    ASSERT_NE(layer, nullptr);
    const GreyscaleMap before = layer->getGreyscaleMap();
    Drag({{150, 150}, {160, 150}, {170, 150}});
    EXPECT_EQ(painter.getBrush()->getAction(), BrushAction::Elevation);
    ASSERT_EQ(undo.getCount(), 1);
    const GreyscaleMap stroke = layer->getGreyscaleMap();
    // Layer cells (50, 50) to (50, 70): the stamps' centres saturate at
    // the colour; far from the stroke nothing changed.
    EXPECT_FLOAT_EQ(stroke[50][50], 5.0f);
    EXPECT_FLOAT_EQ(stroke[50][70], 5.0f);
    EXPECT_EQ(stroke[0][0], 0.0f);
    undo.Undo();
    EXPECT_TRUE(paintertest::SameCells(layer->getGreyscaleMap(), before));
    undo.Redo();
    EXPECT_TRUE(paintertest::SameCells(layer->getGreyscaleMap(), stroke));

    Drag({{150, 200}, {150, 210}}, true);
    EXPECT_EQ(painter.getBrush()->getAction(), BrushAction::Digging);
    EXPECT_EQ(undo.getCount(), 2);
    EXPECT_FLOAT_EQ(layer->getGreyscaleMap()[100][50], -5.0f);

    // Outside the current layer nothing is painted and nothing recorded.
    const GreyscaleMap now = layer->getGreyscaleMap();
    Drag({{20, 20}, {40, 20}, {120, 120}});
    EXPECT_EQ(undo.getCount(), 2);
    EXPECT_TRUE(paintertest::SameCells(layer->getGreyscaleMap(), now));
}

TEST_F(PainterBrushTool, PressureScalesTheBrushOnlyDuringTheStroke)
{
    ViewPortSettings::UseTabletPressure(true);
    TabletScriptDevice(TRUE, 0, 1024);
    area->startTablet();
    ASSERT_TRUE(painter.isTabletPresent());
    painter.setPressureMode(2);
    GPainterBrush* brush = painter.getBrush();
    brush->setSize(20);
    brush->setColor(10);
    ASSERT_NE(Tool("BrushPainterContext"), nullptr);
    struct Case
    {
        UINT raw;
        int size;
        float centre;
    };
    // Half pressure: size 10 and colour 5. A touch: never size 0.
    for (const Case& k : {Case{512, 10, 5.0f}, Case{20, 1, 10.0f * 20 / 1024}})
    {
        ASSERT_EQ(TabletScriptPacket(k.raw), 1);
        ASSERT_TRUE(mrvtest::PumpMessagesUntil(
            [&] { return area->getPressure() == double(k.raw) / 1024; }));
        At(WM_MOUSEMOVE, 0, {200, 200});
        At(WM_LBUTTONDOWN, MK_LBUTTON, {200, 200});
        EXPECT_EQ(brush->getSize(), k.size);
        EXPECT_NEAR(layer->getGreyscaleMap()[100][100], k.centre, 1e-4);
        At(WM_LBUTTONUP, 0, {200, 200});
        EXPECT_EQ(brush->getSize(), 20);
        EXPECT_EQ(brush->getColor(), 10.0f);
        undo.Undo();
    }
}

TEST_F(PainterBrushTool, OneWheelNotchTurnsTheStampByEightPointSixFourDegrees)
{
    ASSERT_NE(Tool("BrushPainterContext"), nullptr);
    const double before = painter.getBrush()->getRotation();
    area->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(10, 10));
    EXPECT_NEAR((painter.getBrush()->getRotation() - before) * 360.0, 8.64, 1e-9);
}

/// In place of the small layer, one of 1024 × 1024 cells over the whole of
/// a terrain of 2049 × 2049 nodes, at 2 pixels a cell.
struct RealTimeFixture : ToolFixture
{
    RealTimeFixture() : ToolFixture(11)
    {
        painter.deleteGreyscale();
        layer = Layer(CRect(0, 0, 512, 512));
        layer->setResolution(GPoint(1024, 1024));
        layer->setPosition(GRect(0, 0, 1024, 1024));
        painter.setProfile(layer);
        area->getInfo().width = 2048;
        area->getInfo().height = 2048;
        undo.flush();
    }
};
using PainterRealTime = RealTimeFixture;

TEST_F(PainterRealTime, ABurstOfMovesReappliesOncePerIdlePassAndAtTheRelease)
{
    painter.setApplyInRealtime(true);
    auto* tool = dynamic_cast<BrushPainterContext*>(Tool("BrushPainterContext"));
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(painter.getLandscapeGreyscale()->getCols(), 1024);
    const long before = tool->getReapplyCount();
    At(WM_MOUSEMOVE, 0, {10, 500});
    At(WM_LBUTTONDOWN, MK_LBUTTON, {10, 500});
    for (int i = 1; i <= 200; ++i)
        At(WM_MOUSEMOVE, MK_LBUTTON, {10 + i * 5, 500 + i % 2 * 8});
    GIdler::CallAllIdleFunctions();
    At(WM_LBUTTONUP, 0, {1010, 500});
    EXPECT_EQ(tool->getReapplyCount() - before, 2);
    EXPECT_EQ(undo.getCount(), 1);
    // The terrain holds the layer applied once on the heights below it.
    const FMatrix after = *static_cast<FMatrix*>(terrain);
    layer->reapply();
    for (long i = 0; i < after.getRows(); ++i)
        for (long j = 0; j < after.getCols(); ++j)
            ASSERT_EQ((*terrain)[i][j], after[i][j]) << i << ", " << j;
}

using PainterSelectTool = ToolFixture;

TEST_F(PainterSelectTool, ResizingAndMovingStayOnTheCanvas)
{
    ASSERT_NE(Tool("SelectionPainterContext"), nullptr);
    Pattern(*layer);
    const GreyscaleMap cells = layer->getGreyscaleMap();
    // The right edge (handle 3 at (300, 175)) dragged past the canvas.
    Drag({{300, 175}, {650, 175}});
    EXPECT_EQ(layer->getPosition(), GRect(100, 100, 412, 150));
    EXPECT_EQ(undo.getCount(), 1);
    undo.Undo();
    EXPECT_EQ(layer->getPosition(), GRect(100, 100, 200, 150));
    EXPECT_TRUE(paintertest::SameCells(layer->getGreyscaleMap(), cells));
    // A drag that comes back to its start gives the exact cells.
    Drag({{300, 175}, {340, 175}, {260, 175}, {300, 175}});
    EXPECT_TRUE(paintertest::SameCells(layer->getGreyscaleMap(), cells));
    // The left edge (handle 7) past the right one: one cell wide.
    Drag({{100, 175}, {500, 175}});
    EXPECT_EQ(layer->getPosition().w, 1);
    undo.Undo();
    // Moved against the left border: the width stays.
    Drag({{200, 175}, {-300, 175}});
    EXPECT_EQ(layer->getPosition(), GRect(0, 100, 200, 150));
}

TEST_F(PainterSelectTool, CreatingByADragAndPickingTakeTheFirstLayer)
{
    ASSERT_NE(Tool("CreateProfilePainterContext"), nullptr);
    Drag({{50, 50}, {50, 50}});
    EXPECT_EQ(painter.getProfileCollection().size(), 1u);
    EXPECT_EQ(undo.getCount(), 0);
    // Partly outside the canvas: clipped to it.
    Drag({{450, 450}, {700, 700}});
    ASSERT_EQ(painter.getProfileCollection().size(), 2u);
    EXPECT_EQ(painter.getProfile()->getPosition(), GRect(450, 450, 62, 62));
    EXPECT_EQ(PainterContextManager::GetCurrentContext()->getMetaClass()->getName(),
              std::string("SelectionPainterContext"));

    // Two layers over (200, 200): the first in the list gives the colour.
    LandscapePictureProfileNew* second = Layer(CRect(150, 150, 350, 350));
    for (auto [target, value] : {std::pair{layer, 7.0f}, std::pair{second, 3.0f}})
    {
        GreyscaleMap& map = target->getGreyscaleMap();
        for (long r = 0; r < map.getRows(); ++r)
            for (long c = 0; c < map.getCols(); ++c)
                map[r][c] = value;
    }
    ASSERT_NE(Tool("PickColorPainterContext"), nullptr);
    Drag({{200, 200}, {200, 200}});
    EXPECT_FLOAT_EQ(painter.getBrush()->getColor(),
                    7.0f + (*painter.getLandscapeGreyscale())[200][200]);
}
} // namespace
