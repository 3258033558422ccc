// Editing a river as a user does: the shore rules and the assignment of a
// shore, the river's undoable commands, and the contexts through which a
// page or a wizard picks a water object, a line, a camera or a boat.
#include "plugins/Vevuz/RiverCommands.h"
#include "plugins/Vevuz/RiverContexts.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/ShoreAssigner.h"
#include "plugins/Vevuz/SurfOnRiverSurface.h"
#include "plugins/Vevuz/SurfOnSea.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/WakeTraceOnRiver.h"
#include "plugins/Vevuz/WaterDroppletManager.h"
#include "plugins/Vevuz/WaterWizard.h"

#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "app/commands/EnhancedMenu.h"
#include "app/viewports/SelectorItems.h"
#include "app/viewports/tests/ManipulationFixture.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/meshes/water/WaterSurface.h"
#include "scene3d/selection/SelectionFilters.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using manipulationtest::Tool;
using rivertest::Shore;

namespace
{
std::string Text(unsigned id)
{
    GString text;
    text.loadString(g_hVevuzModule, id);
    return text.c_str();
}

// A line through the points, open unless asked.
ProjectableBrokenLine3D* Line(std::initializer_list<Vector3D> points, bool closed = false)
{
    auto* line = new ProjectableBrokenLine3D(closed ? 1 : 0);
    for (const Vector3D& p : points)
        line->insert_last(p);
    return line;
}

// A straight line of n vertices along y = 50.
ProjectableBrokenLine3D* LongLine(int n)
{
    auto* line = new ProjectableBrokenLine3D;
    for (int i = 0; i < n; ++i)
        line->insert_last({300.0 * i / (n - 1), 50, 0});
    return line;
}

// A wake whose mark of new shores the test can clear.
struct HeardWake : WakeTraceOnRiver
{
    using RiverSurfaceModifier::clear_river_mesh_changed;
};

// A river between two straight shores (left at y = 0, right at y = -100)
// in the fixture's document, its selector filters collected, every
// message box answered and recorded.
struct RiverEditing : Tool
{
    RiverEditing()
    {
        UndoBuffer::SetUndoBufferSize(25);
        ObjectSelector::collect_selectable_groups();
        river = new RiverSurface;
        doc->insert(river);
        left = Insert(Shore(0, 0, 300));
        right = Insert(Shore(-100, 0, 300));
        river->set_left_shore(left);
        river->set_right_shore(right);
        river->AssignSplines(0);
        river->AssignSplines(1);
        river->attach_modifier(wake);
    }
    ~RiverEditing() override
    {
        delete ObjectSelector::m_FilterList;
        ObjectSelector::m_FilterList = nullptr;
    }
    template <class T> T* Insert(T* object)
    {
        doc->insert(object);
        return object;
    }
    long Active() const { return ObjectSelector::m_FilterList->GetActiveFilter(); }
    long IndexOf(const GMetaClass& group) const
    {
        GSelectionFilterList& filters = *ObjectSelector::m_FilterList;
        for (long i = 0; i < filters.getCount(); ++i)
            if (filters.at(i)->getMetaClass() == &group)
                return i;
        return -1;
    }
    template <class C> C* Enter(const char* name)
    {
        UseTool(name);
        return dynamic_cast<C*>(ContextManager::GetCurrentContext());
    }
    bool Pick(SelectionContext& c, GObject* object)
    {
        ObjectSelectorItem* item = object ? CreateObjectSelectorItemFor(object) : nullptr;
        return c.proceed_selection(item);
    }
    // The river's modifiers heard of new shores since the last call.
    bool Rebuilt()
    {
        const bool heard = wake->get_river_mesh_changed();
        wake->clear_river_mesh_changed();
        return heard;
    }
    static bool InScene(GObject* object)
    {
        for (Scene_Iterator it; it(); ++it)
            if (it.object() == object)
                return true;
        return false;
    }
    bool LinkedToRiver(G3D_Object* line)
    {
        G3D_Object_List linked;
        g_cast<G3DObjectSelectorItem>(CreateObjectSelectorItemFor(line))
            ->get_linked_objects(linked);
        for (long i = 0; i < linked.getCount(); ++i)
            if (linked.at(i) == river)
                return true;
        return false;
    }
    ShoreAssigner Assigner(int side)
    {
        ShoreAssigner a;
        a.river = river;
        a.side = side;
        return a;
    }

    mrvtest::MessageBoxAnswer boxes;
    RiverSurface* river = nullptr;
    ProjectableBrokenLine3D* left = nullptr;
    ProjectableBrokenLine3D* right = nullptr;
    HeardWake* wake = new HeardWake;
};

// A wizard that remembers what the contexts hand it.
struct RecordingWizard : RiverCreationWizard
{
    void initialize() override { ++initialized; }
    void set_camera(Camera* camera, bool created) override
    {
        cameras.push_back(camera);
        GeneralWaterWizard::set_camera(camera, created);
    }
    int initialized = 0;
    std::vector<Camera*> cameras;
};
} // namespace

// Each rule refuses with its own text, in the order of the rules: a closed
// line is refused before its single vertex is looked at; a line that only
// shares an end point with the other shore passes.
TEST_F(RiverEditing, EachShoreRuleRefusesWithItsTextAndAFittingLinePasses)
{
    struct Case
    {
        const char* what;
        int side;
        std::function<ProjectableBrokenLine3D*()> line;
        unsigned refusal; // 0: passes
    };
    const Case cases[] = {
        {"the right shore as left", 0, [&] { return right; }, ShoreAssigner::kOtherShore},
        {"the left shore as right", 1, [&] { return left; }, ShoreAssigner::kOtherShore},
        {"the right shore on its own side", 1, [&] { return right; }, 0},
        {"a closed line of one vertex", 0,
         [&] {
             return Insert(Line({{0, 50, 0}}, true));
         },
         ShoreAssigner::kClosed},
        {"one vertex", 0,
         [&] {
             return Insert(Line({{0, 50, 0}}));
         },
         ShoreAssigner::kSinglePoint},
        {"across the right shore", 0,
         [&] {
             return Insert(Line({{150, 50, 0}, {150, -150, 0}}));
         },
         ShoreAssigner::kCrossing},
        {"across the left shore", 1,
         [&] {
             return Insert(Line({{150, 50, 0}, {150, -150, 0}}));
         },
         ShoreAssigner::kCrossing},
        // The crossing test compares sums of distances: a line that stops
        // just short of the other shore counts as crossing it.
        {"stopping short of the right shore", 0,
         [&] {
             return Insert(Line({{175, -90, 0}, {175, -99, 0}}));
         },
         ShoreAssigner::kCrossing},
        {"sharing the right shore's end", 0,
         [&] {
             return Insert(Line({{300, -100, 0}, {300, 50, 0}}));
         },
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        boxes.clear();
        EXPECT_EQ(Assigner(c.side).check_shore(c.line()), c.refusal == 0);
        if (c.refusal)
            EXPECT_EQ(boxes.texts(), std::vector<std::string>{Text(c.refusal)});
        else
            EXPECT_EQ(boxes.count(), 0u);
    }
    EXPECT_EQ(river->get_left_shore(), left);
    EXPECT_EQ(river->get_right_shore(), right);

    // A river without shores takes any open line of two vertices.
    auto* empty = Insert(new RiverSurface);
    ShoreAssigner a;
    a.river = empty;
    EXPECT_TRUE(a.check_shore(Insert(Line({{150, 50, 0}, {150, -150, 0}}))));
}

// A long shore is thinned while it has more than 32 vertices; the thinning
// and the assignment are one undo step, whose undo gives the line its
// vertices and the river its previous shore back.
TEST_F(RiverEditing, ALongShoreIsThinnedAndAssignedInOneUndoStep)
{
    struct Case
    {
        int vertices, steps;
    };
    for (const Case c : {Case{32, 0}, Case{33, 1}, Case{100, 2}})
    {
        SCOPED_TRACE(c.vertices);
        GOwned<ProjectableBrokenLine3D> thinned(LongLine(c.vertices));
        for (int i = 0; i < c.steps; ++i)
            thinned->unfractal();
        ProjectableBrokenLine3D* line = Insert(LongLine(c.vertices));
        const int steps = undo.get_current();
        Assigner(0).assign_shore(line);
        EXPECT_EQ(river->get_left_shore(), line);
        EXPECT_EQ(line->points_number(), thinned->points_number());
        EXPECT_EQ(undo.get_current(), steps + 1);
        undo.Undo();
        EXPECT_EQ(river->get_left_shore(), left);
        EXPECT_EQ(line->points_number(), c.vertices);
        EXPECT_TRUE(LinkedToRiver(left));
        EXPECT_FALSE(LinkedToRiver(line));
    }
}

// The river's commands, each done, undone and redone through the undo
// buffer as the pages and wizards run them.
TEST_F(RiverEditing, TheRiversCommandsChangeWhatTheySayAndUndoIt)
{
    // Reverse Flow twice gives the river back; once, the shores change
    // places and directions.
    auto reverse = [&]
    {
        auto* c = new ReverseFlowCommand;
        c->river = river;
        return AbstractCommand::Run(c);
    };
    const int leftForward = river->get_left_forward(), rightForward = river->get_right_forward();
    ASSERT_TRUE(reverse());
    EXPECT_EQ(river->get_left_shore(), right);
    EXPECT_EQ(river->get_left_forward(), 1 - rightForward);
    undo.Undo();
    EXPECT_EQ(river->get_left_shore(), left);
    ASSERT_TRUE(reverse());
    ASSERT_TRUE(reverse());
    EXPECT_EQ(river->get_left_shore(), left);
    EXPECT_EQ(river->get_right_shore(), right);
    EXPECT_EQ(river->get_left_forward(), leftForward);
    EXPECT_EQ(river->get_right_forward(), rightForward);

    // Clear Shores empties both sides without a rebuild; its undo rebuilds.
    Rebuilt();
    auto* clear = new ClearRiverShoresCommand;
    clear->river = river;
    clear->old_left = left;
    clear->old_right = right;
    ASSERT_TRUE(AbstractCommand::Run(clear));
    EXPECT_EQ(river->get_left_shore(), nullptr);
    EXPECT_EQ(river->get_right_shore(), nullptr);
    EXPECT_FALSE(LinkedToRiver(left));
    EXPECT_FALSE(Rebuilt());
    // A river with one shore is not reversed, and the step still succeeds.
    river->set_left_shore(left);
    EXPECT_TRUE(reverse());
    EXPECT_EQ(river->get_left_shore(), left);
    river->set_left_shore(nullptr);
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(river->get_left_shore(), left);
    EXPECT_EQ(river->get_right_shore(), right);
    EXPECT_TRUE(LinkedToRiver(right));
    EXPECT_TRUE(Rebuilt());

    // A new left shore where the old one is also the right shore keeps
    // that line linked; undoing an assignment over an empty side rebuilds.
    river->set_left_shore(right);
    ProjectableBrokenLine3D* fresh = Insert(Shore(50, 0, 300));
    Assigner(0).assign_shore(fresh);
    EXPECT_EQ(river->get_left_shore(), fresh);
    EXPECT_TRUE(LinkedToRiver(right));
    river->set_left_shore(nullptr);
    auto* assign = new AssignRiverShoreCommand(0);
    assign->river = river;
    assign->new_shore = left;
    ASSERT_TRUE(AbstractCommand::Run(assign));
    Rebuilt();
    undo.Undo();
    EXPECT_EQ(river->get_left_shore(), nullptr);
    EXPECT_TRUE(Rebuilt());

    // The wake's values and boat.
    auto* wave = new WakeWizardCommand;
    wave->wake = wake;
    wave->old_wave_length = wake->get_wave_length();
    wave->old_wave_speed = wake->get_wave_speed();
    wave->old_generation_period = wake->get_generation_period();
    wave->new_wave_length = wave->old_wave_length * 2;
    wave->new_wave_speed = wave->old_wave_speed + 1;
    wave->new_generation_period = wave->old_generation_period + 3;
    ASSERT_TRUE(AbstractCommand::Run(wave));
    EXPECT_EQ(wake->get_generation_period(), wave->new_generation_period);
    undo.Undo();
    EXPECT_EQ(wake->get_wave_length(), wave->old_wave_length);
    EXPECT_EQ(wake->get_wave_speed(), wave->old_wave_speed);
    EXPECT_EQ(wake->get_generation_period(), wave->old_generation_period);
    auto* boat = Insert(new G3D_Object);
    auto* pick = new WakeTraceBoatCommand;
    pick->wake = wake;
    pick->new_boat = boat;
    ASSERT_TRUE(AbstractCommand::Run(pick));
    EXPECT_EQ(wake->get_boat(), boat);
    undo.Undo();
    EXPECT_EQ(wake->get_boat(), nullptr);
}

// The Surf Manager's step done at once writes back what it read and marks
// the mesh; its undo writes the values from before the manager ran.
TEST_F(RiverEditing, TheSurfManagersStepWritesItsSnapshots)
{
    auto* surf = new SurfOnRiverSurface;
    river->attach_modifier(surf);
    auto* c = new SurfWizardCommand(river, surf);
    const double amplitude = surf->get_average_amp(), speed = river->get_max_speed();
    river->PrepareRiverMesh(RendererType::SoftwareVertex);
    ASSERT_FALSE(river->get_mesh_changed());
    c->after.average_amp = amplitude * 3;
    c->after.max_speed = speed * 2;
    ASSERT_TRUE(AbstractCommand::Run(c));
    EXPECT_TRUE(river->get_mesh_changed());
    EXPECT_EQ(surf->get_average_amp(), amplitude * 3);
    undo.Undo();
    EXPECT_EQ(surf->get_average_amp(), amplitude);
    EXPECT_EQ(river->get_max_speed(), speed);
    undo.Redo();
    EXPECT_EQ(river->get_max_speed(), speed * 2);

    auto* same = new SurfWizardCommand(river, surf);
    river->PrepareRiverMesh(RendererType::SoftwareVertex);
    ASSERT_TRUE(AbstractCommand::Run(same));
    EXPECT_TRUE(river->get_mesh_changed());
    EXPECT_EQ(river->get_max_speed(), speed * 2);
}

// The sea wizard's surf step: read from the last surf of a sea, written
// into the first; a period whose angular frequency moves by less than
// 0.001 stays, while the particles' colour is written all the same; undo
// writes the values from before.
TEST_F(RiverEditing, TheSeaWizardsSurfStepReadsTheLastSurfAndWritesTheFirst)
{
    struct Wizard : SeaCreationWizard
    {
        void update_curr_page() override { ++refreshed; }
        int refreshed = 0;
    } wizard;
    wizard.set_water(river);
    auto* first = new SurfOnSea;
    auto* last = new SurfOnSea;
    river->attach_modifier(first);
    river->attach_modifier(last);
    last->set_amplitude(first->get_amplitude() + 3);
    last->wave_length = first->wave_length * 2;
    first->angular_frequency = 0.5;
    last->angular_frequency = 0.5;

    auto* c = new SurfParametersCommand(&wizard);
    EXPECT_EQ(c->before.amplitude, last->get_amplitude());
    EXPECT_EQ(c->before.wave_length, last->wave_length);
    c->after.wave_period = 2 * M_PI / (0.5 + 0.0005);
    c->after.particle_color[0] = 0.25f;
    const double amplitude = first->get_amplitude();
    ASSERT_TRUE(AbstractCommand::Run(c));
    EXPECT_EQ(first->get_amplitude(), c->after.amplitude) << "the first takes the last's";
    EXPECT_EQ(first->angular_frequency, 0.5);
    EXPECT_EQ(first->manager().shader()->color.red, 0.25f);
    EXPECT_NE(last->manager().shader()->color.red, 0.25f);
    undo.Undo();
    EXPECT_EQ(first->get_amplitude(), c->before.amplitude);
    EXPECT_EQ(wizard.refreshed, 1);
    undo.Redo();
    EXPECT_EQ(wizard.refreshed, 2);
    EXPECT_NE(first->get_amplitude(), amplitude);

    // Without a surf on the water the step fails quietly.
    auto* bare = Insert(new RiverSurface);
    wizard.set_water(bare);
    EXPECT_FALSE(AbstractCommand::Run(new SurfParametersCommand(&wizard)));
    EXPECT_EQ(boxes.count(), 0u);
}

// Commands whose objects are gone touch nothing: the shore commands still
// succeed, the others fail without a message. The wizard starts only in an
// MDI main frame.
TEST_F(RiverEditing, CommandsOfGoneObjectsChangeNothing)
{
    auto* gone = new RiverSurface;
    auto* shore = new ReverseFlowCommand;
    shore->river = gone;
    auto* surf = new SurfWizardCommand(gone, nullptr);
    auto* boat = new WakeTraceBoatCommand;
    boat->wake = new WakeTraceOnRiver;
    auto* wave = new WakeWizardCommand;
    wave->wake = boat->wake.get();
    GStreamable::destroy(boat->wake.get());
    GStreamable::destroy(gone);
    EXPECT_TRUE(AbstractCommand::Run(shore));
    EXPECT_FALSE(AbstractCommand::Run(surf));
    EXPECT_FALSE(AbstractCommand::Run(boat));
    EXPECT_FALSE(AbstractCommand::Run(wave));
    EXPECT_EQ(boxes.count(), 0u);

    EXPECT_TRUE(StartWaterWizardCommand().execute_command());
    CWnd* mainWindow = app.m_pMainWnd;
    app.m_pMainWnd = nullptr;
    EXPECT_FALSE(StartWaterWizardCommand().execute_command());
    app.m_pMainWnd = mainWindow;
    EXPECT_EQ(StartWaterWizardCommand().GetHelpID() != 0, true);
}

// The shore context narrows the filter to the skeletons; a refused pick
// keeps it current, a fitting one is assigned and hands back the filter
// and "SelectionContext"; a rubber band assigns nothing.
TEST_F(RiverEditing, TheShoreContextAssignsAPickedLineAndHandsBack)
{
    const long all = IndexOf(SelectableAll::gMetaClass_);
    ObjectSelector::m_FilterList->SetActiveFilter(all);
    CWnd page;
    auto* c = Enter<AssignRiverShoreContext>("AssignRiverShoreContext");
    ASSERT_TRUE(c);
    EXPECT_EQ(Active(), IndexOf(SelectableSkeletons::gMetaClass_));
    c->assigner.page = &page;
    c->assigner.river = river;
    c->assigner.side = 0;
    Pick(*c, right);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{Text(ShoreAssigner::kOtherShore)});
    EXPECT_STREQ(Current(), "AssignRiverShoreContext");
    ProjectableBrokenLine3D* fresh = Insert(Shore(50, 0, 300));
    Pick(*c, fresh);
    EXPECT_EQ(river->get_left_shore(), fresh);
    EXPECT_STREQ(Current(), "SelectionContext");
    EXPECT_EQ(Active(), all);

    c = Enter<AssignRiverShoreContext>("AssignRiverShoreContext");
    ASSERT_TRUE(c);
    SelectorItemList band;
    c->proceed_selection(band);
    EXPECT_EQ(river->get_left_shore(), fresh);
    EXPECT_STREQ(Current(), "SelectionContext");
    EXPECT_EQ(Active(), all);
}

// The wizards' picks: the lake's water pick takes a water surface and not a
// river, the river's the opposite; a camera pick without a camera still
// tells the wizard; the boat a wake has already makes no command.
TEST_F(RiverEditing, TheWizardsPicksTakeOnlyWhatFits)
{
    auto* lake = Insert(new WaterSurface("Lake", 2, 100));
    for (bool want_river : {false, true})
    {
        SCOPED_TRACE(want_river);
        RecordingWizard wizard;
        auto* c = Enter<WaterSelectionContext>("WaterSelectionContext");
        ASSERT_TRUE(c);
        EXPECT_EQ(Active(), IndexOf(SelectableWaterObjects::gMetaClass_));
        c->wizard = &wizard;
        c->want_river = want_river;
        Pick(*c, want_river ? static_cast<GObject*>(lake) : river);
        EXPECT_EQ(wizard.get_water(), nullptr);
        EXPECT_STREQ(Current(), "WaterSelectionContext");
        Pick(*c, want_river ? static_cast<GObject*>(river) : lake);
        EXPECT_EQ(wizard.get_water(), want_river ? static_cast<RenderableMesh*>(river) : lake);
        EXPECT_EQ(wizard.initialized, 1);
        EXPECT_STREQ(Current(), "SelectionContext");
    }

    RecordingWizard wizard;
    auto* cameras = Enter<CameraRWSelectionContext>("CameraRWSelectionContext");
    ASSERT_TRUE(cameras);
    cameras->wizard = &wizard;
    Pick(*cameras, nullptr);
    EXPECT_EQ(wizard.cameras, std::vector<Camera*>{nullptr});
    EXPECT_STREQ(Current(), "SelectionContext");

    // A camera dragged out in the view port goes to the wizard as it is
    // made.
    auto* making = Enter<CameraRWCreationContext>("CameraRWCreationContext");
    ASSERT_TRUE(making);
    making->wizard = &wizard;
    Drag(GPoint(100, 100), GPoint(160, 140));
    ASSERT_EQ(wizard.cameras.size(), 2u);
    ASSERT_NE(wizard.cameras[1], nullptr);
    EXPECT_TRUE(InScene(wizard.cameras[1]));

    auto* boat = Insert(new G3D_Object);
    wake->set_boat(boat);
    auto* boats = Enter<BoatSelectionContext>("BoatSelectionContext");
    ASSERT_TRUE(boats);
    boats->wake = wake;
    const int steps = undo.get_current();
    Pick(*boats, boat);
    EXPECT_EQ(undo.get_current(), steps);
    EXPECT_STREQ(Current(), "SelectionContext");
}

// A bottom line drawn across a shore joins the scene but not the wizard,
// with the warning; a picked one that crosses nothing becomes the bottom
// line.
TEST_F(RiverEditing, ABottomLineAcrossAShoreIsKeptButNotTaken)
{
    RecordingWizard wizard;
    auto* drawing = Enter<BottomLineCreationContext>("BottomLineCreationContext");
    ASSERT_TRUE(drawing);
    drawing->assigner.river = river;
    drawing->assigner.wizard = &wizard;
    ProjectableBrokenLine3D* across = Line({{150, 50, 0}, {150, -150, 0}});
    drawing->commit_line(across);
    EXPECT_TRUE(InScene(across));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{Text(ShoreAssigner::kBottomCrossing)});
    EXPECT_EQ(wizard.get_bottom_line(), nullptr);
    EXPECT_STREQ(Current(), "SelectionContext");

    auto* picking = Enter<AssignBottomLineContext>("AssignBottomLineContext");
    ASSERT_TRUE(picking);
    picking->assigner.river = river;
    picking->assigner.wizard = &wizard;
    ProjectableBrokenLine3D* middle = Insert(Shore(-50, 0, 300));
    Pick(*picking, middle);
    EXPECT_EQ(wizard.get_bottom_line(), middle);
    EXPECT_STREQ(Current(), "SelectionContext");
}

// The river's drawing contexts offer the selection's right-button menu,
// without the skeleton module's creation entries.
TEST_F(RiverEditing, TheDrawingContextsMenuIsTheSelectionsMenu)
{
    auto texts = [](SelectionContext& c)
    {
        GEnhancedMenu menu;
        menu.Attach(::CreatePopupMenu());
        c.modify_menu(&menu);
        std::vector<std::string> out;
        for (int i = 0; i < ::GetMenuItemCount(menu.GetSafeHmenu()); ++i)
        {
            char text[128] = {0};
            ::GetMenuStringA(menu.GetSafeHmenu(), UINT(i), text, sizeof text, MF_BYPOSITION);
            out.push_back(text);
        }
        return out;
    };
    SelectionContext selection;
    const std::vector<std::string> expected = texts(selection);
    ASSERT_FALSE(expected.empty());
    RiverShoreCreationContext shores;
    BottomLineCreationContext bottom;
    EXPECT_EQ(texts(shores), expected);
    EXPECT_EQ(texts(bottom), expected);
}
