// The waterfall's creation in the headless top view of the manipulation
// fixture: the creator's context, one click and one undo step for the
// waterfall and its two arrows, and the scene-tree items of both.
#include "plugins/Cataract/CataractModule.h"
#include "plugins/Cataract/DirArrow.h"
#include "plugins/Cataract/WaterFall2.h"
#include "plugins/Cataract/WaterfallCreation.h"

#include "app/viewports/tests/ManipulationFixture.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace manipulationtest;

namespace
{
// Test fixture that judges each action by what stands in the scene afterwards: the helpers walk
// the current scene's children and pick them by run-time class.
struct WaterfallCreating : Tool
{
    std::vector<G3D_Object*> Children()
    {
        std::vector<G3D_Object*> out;
        for (long i = 0; i < G3D_Object::Scene()->getCount(); ++i)
            out.push_back(G3D_Object::Scene()->at(i));
        return out;
    }
    // The children of class T in scene order; g_cast gives null for an object of another class,
    // which drops it from the result.
    template <class T> std::vector<T*> Of()
    {
        std::vector<T*> out;
        for (G3D_Object* o : Children())
            if (T* t = g_cast<T>(o))
                out.push_back(t);
        return out;
    }
    // Makes the item the way the registered classes do, by the object's own class; the result is
    // null when what comes back is not a G3DObjectSelectorItem.
    G3DObjectSelectorItem* Item(G3D_Object* o)
    {
        return g_cast<G3DObjectSelectorItem>(CreateObjectSelectorItemFor(o));
    }
};

// Visitor for GMetaClass::ForEach. The untyped data must be a std::vector<std::string>, to which
// names are appended in the order of the visit.
void CollectModuleClasses(const GMetaClass& meta, void* data)
{
    if (meta.getModule() == g_hCataractModule)
        static_cast<std::vector<std::string>*>(data)->push_back(meta.getName());
}
} // namespace

// The whole list is compared, so a class that is added, removed or registered in another place in
// the order fails here until the list follows.
TEST(CataractModule, RegistersItsClassesInOrder)
{
    std::vector<std::string> names;
    GMetaClass::ForEach(&CollectModuleClasses, &names);
    EXPECT_EQ(names,
              (std::vector<std::string>{
                  "DirArrow", "DirArrowSelectorItem", "Waterfall2SelectorItem", "WaterFall2",
                  "CreateWaterfall2Context", "WaterFall2Creator", "WF2AssignRiverCommand",
                  "WF2AssignRiverContext", "WaterFall2Handler", "WaterFall2SettingsHandler",
                  "WaterFall2VisHandler", "WaterFall2PhysHandler", "WaterFall2BCObjectsHandler",
                  "WaterFall2EmitHandler", "WaterFall2SplshHandler", "WaterFall2WaveHandler"}));
}

TEST_F(WaterfallCreating, AClickPlacesAWaterfallWithBothArrowsInOneUndoStep)
{
    ASSERT_TRUE(port);
    WaterFall2Creator creator;
    G3D_Object_List none;
    creator.create_objects(none);
    ASSERT_STREQ(Current(), "CreateWaterfall2Context");
    // Counted once the context is running, so the difference after the click is the click's alone:
    // one step, although three objects enter the scene.
    const long steps = undo.getCount();
    // 50 pixels right of the centre at 0.1 units a pixel puts the waterfall at x = 5.
    Click(GPoint(kWidth / 2 + 50, kHeight / 2));
    EXPECT_EQ(undo.getCount(), steps + 1);
    ASSERT_EQ(Of<WaterFall2>().size(), 1u);
    WaterFall2* w = Of<WaterFall2>()[0];
    EXPECT_FALSE(w->auxiliary());
    const std::vector<DirArrow*> arrows = Of<DirArrow>();
    ASSERT_EQ(arrows.size(), 2u);
    // Compared as sets, because the order of the two arrows in the scene does not matter here.
    EXPECT_EQ(std::set<DirArrow*>(arrows.begin(), arrows.end()),
              (std::set<DirArrow*>{w->getGravObj(), w->getWindObj()}));
    EXPECT_NEAR(w->get_shift_vector().x, 5, 1e-9);
    ExpectNear(w->getGravObj()->get_shift_vector(), w->get_shift_vector() + Vector3D(0, 0, -200));
    EXPECT_TRUE(w->callbacks_attached());

    // The items: arrows move only and stay in the scene tree; the
    // waterfall scales along Y.
    G3DObjectSelectorItem* arrow_item = Item(w->getGravObj());
    ASSERT_TRUE(g_cast<DirArrowSelectorItem>(arrow_item));
    EXPECT_FALSE(arrow_item->isEnableDelete());
    EXPECT_FALSE(arrow_item->isEnableDuplicate());
    EXPECT_EQ(arrow_item->getShiftRestrictions(), G3DObjectSelectorItem::AllAxes);
    EXPECT_EQ(arrow_item->getScaleRestrictions(), 0);
    EXPECT_EQ(arrow_item->getRotateRestrictions(), 0);
    G3DObjectSelectorItem* waterfall_item = Item(w);
    ASSERT_TRUE(g_cast<Waterfall2SelectorItem>(waterfall_item));
    EXPECT_EQ(waterfall_item->getScaleRestrictions(), G3DObjectSelectorItem::AxisY);
    EXPECT_TRUE(waterfall_item->isEnableDelete());

    // The pointer w is still read after the undo, and the redo must bring back that same object,
    // not a copy, with its callbacks attached again.
    undo.Undo();
    EXPECT_TRUE(Of<WaterFall2>().empty());
    EXPECT_TRUE(Of<DirArrow>().empty());
    EXPECT_FALSE(w->callbacks_attached()) << "a removed waterfall listens to nothing";
    undo.Redo();
    EXPECT_EQ(Of<WaterFall2>(), (std::vector<WaterFall2*>{w}));
    EXPECT_EQ(Of<DirArrow>().size(), 2u);
    EXPECT_TRUE(w->callbacks_attached());
}

namespace
{
// Keeps the lines and triangles drawn.
class ArrowShapes : public GRenderer
{
public:
    void putLine(const Vector3D& a, const Vector3D& b) override { lines.push_back({a, b}); }
    void putTriangle(const Vector3D& a, const Vector3D& b, const Vector3D& c) override
    {
        triangles.push_back({a, b, c});
    }
    std::vector<std::vector<Vector3D>> lines, triangles;
};
} // namespace

// The head's base lies behind the tip by the smaller of 15 pixels and a quarter of the length, and
// its corners stand 0.3 of that distance from the centre: 1.5 gives 0.45, 1 gives 0.3. An arrow
// parallel to the view has no sideways direction of its own, so the sides come from the view's x
// and y axes.
TEST(WaterfallArrowHead, IsFifteenPixelsOrAQuarterAndTakesTheViewAxesAlongTheView)
{
    const Vector3D down(0, 0, -1), x(1, 0, 0), y(0, 1, 0);
    struct Case
    {
        const char* what;
        Vector3D tip;
        Vector3D centre; ///< of the head's base
        // Half diagonals of the base, from its centre to two neighbouring corners.
        Vector3D side1, side2;
    } cases[] = {
        // 15 pixels of 0.1 at the tip.
        {"a long arrow", {0, 100, 0}, {0, 98.5, 0}, {0.45, 0, 0}, {0, 0, 0.45}},
        // A quarter of 4.
        {"an arrow under 60 pixels", {0, 4, 0}, {0, 3, 0}, {0.3, 0, 0}, {0, 0, 0.3}},
        {"an arrow along the view", {0, 0, -10}, {0, 0, -8.5}, {0.45, 0, 0}, {0, 0.45, 0}},
    };
    for (const Case& c : cases)
    {
        const DirArrow::Head head = DirArrow::MakeHead({0, 0, 0}, c.tip, 0.1, down, x, y);
        // The corners run round the base, opposite ones two apart, so the signs and the order both
        // count.
        const Vector3D want[4] = {c.centre + c.side1, c.centre + c.side2, c.centre - c.side1,
                                  c.centre - c.side2};
        for (int i = 0; i < 4; ++i)
            EXPECT_LT((head.corners[i] - want[i]).length(), 1e-12) << c.what << " corner " << i;
    }
}

TEST_F(WaterfallCreating, ArrowsAreDrawnFromTheWaterfallInTheContextDrawModesOnly)
{
    ASSERT_TRUE(port);
    auto* w = new WaterFall2;
    w->set_shift_vector(Vector3D(3, 2, 0));
    doc->insert(w);
    DirArrow* wind = w->getWindObj();
    // The arrow's position is relative to the waterfall: (3, 2, 0) plus (0, -20, 0) puts the tip
    // at (3, -18, 0).
    wind->set_pos({0, -20, 0});
    struct Drawn
    {
        std::vector<std::vector<Vector3D>> lines, triangles;
    };
    // Draws into a new recorder each time, so the counts start from zero; the draw mode stays set
    // on the fixture's selector afterwards.
    auto shapes = [&](int mode, RendererType type)
    {
        selector.set_draw_mode(mode);
        ArrowShapes s;
        // The head is measured in pixels, so the recorder needs the port's projection to turn them
        // into scene units.
        s.setProjectorInfo(port->getProjectorInfo());
        wind->draw(s, type);
        return Drawn{s.lines, s.triangles};
    };
    for (int mode : {ObjectSelector::ContextDrawNormal, ObjectSelector::ContextDrawColorCoded})
    {
        const Drawn s = shapes(mode, RendererType::Wireframe);
        ASSERT_EQ(s.lines.size(), 1u);
        ExpectNear(s.lines[0][0], Vector3D(3, 2, 0));
        ExpectNear(s.lines[0][1], Vector3D(3, -18, 0));
        // One triangle for each side of the head, with the tip as its third vertex. The first
        // vertices are the four base corners, whose mean is the base's centre: -18 + 1.5 = -16.5.
        ASSERT_EQ(s.triangles.size(), 4u);
        for (const auto& t : s.triangles)
            ExpectNear(t[2], Vector3D(3, -18, 0));
        // 15 pixels of 0.1 behind the tip.
        ExpectNear((s.triangles[0][0] + s.triangles[1][0] + s.triangles[2][0] + s.triangles[3][0]) *
                       0.25,
                   Vector3D(3, -16.5, 0));
    }
    // Each of these two calls breaks just one condition: first the draw mode, then the renderer
    // type.
    EXPECT_TRUE(shapes(ObjectSelector::DrawNormal, RendererType::Wireframe).lines.empty());
    EXPECT_TRUE(shapes(ObjectSelector::ContextDrawNormal, RendererType::OpenGL).lines.empty());
}

TEST_F(WaterfallCreating, AFilledDrawingOfAViewComputesAndPreparesTheShownWaterfallFirst)
{
    ASSERT_TRUE(port);
    auto* w = new WaterFall2;
    w->m_psg.m_first_frame = -10;
    w->m_psg.m_psg_num = 5;
    doc->insert(w);
    struct Case
    {
        RendererType type;
        bool shown;
        bool computed;
    } cases[] = {
        {RendererType::OpenGL, true, true},
        {RendererType::SoftwarePixel, true, true},
        {RendererType::Wireframe, true, false},
        {RendererType::OpenGL, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " shown " << c.shown);
        // Every case starts out of date and without a drawing; otherwise the result of the case
        // before would pass for this one's.
        w->setRebuild();
        w->discard_drawing();
        c.shown ? w->show() : w->hide();
        port->set_renderer_type(c.type);
        ViewPortSettings::Reason_BaseInfo info;
        info.viewport = port;
        info.full = true;
        // The notice that precedes drawing is raised by hand, so the waterfall's reaction is
        // tested without rendering a picture.
        ViewPortSettings::EvokeCallback(ViewPortSettings::Reason_DrawObjects, &info);
        EXPECT_EQ(!w->getRebuild(), c.computed);
        EXPECT_EQ(w->prepared_drawing() != nullptr, c.computed) << "the drawing prepared";
        // The run-in from frame -10 has ended in a kept state at frame 0.
        if (c.computed)
            EXPECT_EQ(w->m_start_state.frame, 0);
    }
    port->set_renderer_type(RendererType::Wireframe);
}
