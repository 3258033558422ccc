#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverSurfaceModifier.h"
#include "plugins/Vevuz/SurfOnRiverSurface.h"

#include "base/pstream.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/GPolyline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using rivertest::RiverScene;
using rivertest::Shore;

namespace
{
// A modifier that writes what the river asks of it into a shared log.
class LoggingRiverModifier : public RiverSurfaceModifier
{
public:
    LoggingRiverModifier(std::vector<std::string>& log, std::string name)
        : m_log(log), m_name(std::move(name))
    {
    }
    void do_apply() override { m_log.push_back(m_name + " apply"); }
    void post_draw(GRenderer*) override { m_log.push_back(m_name + " post_draw"); }
    void rescale(double factor) override
    {
        m_log.push_back(m_name + " rescale " + std::to_string(int(factor)));
    }
    using RiverSurfaceModifier::clear_river_mesh_changed;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// A river that logs the steps of its rebuild.
class StepLoggingRiver : public RiverSurface
{
public:
    explicit StepLoggingRiver(std::vector<std::string>& log) : m_log(log) {}
    bool check_validity(int& nx, int& ny, bool messages, bool rough) override
    {
        m_log.push_back("validity");
        return RiverSurface::check_validity(nx, ny, messages, rough);
    }
    int BuildRiverMesh(int nx, int ny) override
    {
        m_log.push_back("grid");
        return RiverSurface::BuildRiverMesh(nx, ny);
    }
    void rebuild_areas() override
    {
        m_log.push_back("areas");
        RiverSurface::rebuild_areas();
    }
    bool calculate_normals() override
    {
        m_log.push_back("normals");
        return RiverSurface::calculate_normals();
    }

protected:
    void collect_perturbations() override { m_log.push_back("perturbations"); }
    void add_mesh_ripples() override { m_log.push_back("ripples"); }

private:
    std::vector<std::string>& m_log;
};

} // namespace

namespace
{
// A river scene whose river logs its steps.
struct LoggingRiverScene
{
    std::vector<std::string> log;
    scenetest::Tree<G3D_Scene> scene;
    StepLoggingRiver* river = nullptr;

    LoggingRiverScene()
    {
        G3D_Object::SetScene(&scene);
        scene.set_state(GResponder::sfExposed, true);
        river = new StepLoggingRiver(log);
        scene.insert(river);
        auto* left = Shore(0, 0, 300);
        auto* right = Shore(-100, 0, 300);
        scene.insert(left);
        scene.insert(right);
        river->set_left_shore(left);
        river->set_right_shore(right);
        river->AssignSplines(0);
        river->AssignSplines(1);
    }
    ~LoggingRiverScene() { G3D_Object::SetScene(nullptr); }
};

Area* ModifierTestArea()
{
    auto* region = new Polyangle(RGB_Color(255, 255, 255), 0);
    for (Vector2D p : {Vector2D(0.1, 0.1), Vector2D(0.5, 0.1), Vector2D(0.5, 0.5)})
        region->add_point_data(p);
    return new Area(region);
}
} // namespace

// The rebuild runs its steps in order, the enabled modifiers in list order
// between the areas and the normals; a disabled one is skipped there but
// still draws after the mesh.
TEST(RiverModifiers, RebuildCallsTheEnabledModifiersInOrder)
{
    LoggingRiverScene s;
    s.river->set_perturbations_type(0); // the ripples lie in the mesh
    auto* first = new LoggingRiverModifier(s.log, "first");
    auto* off = new LoggingRiverModifier(s.log, "off");
    auto* last = new LoggingRiverModifier(s.log, "last");
    for (auto* m : {first, off, last})
        s.river->attach_modifier(m);
    off->setEnable(0);
    EXPECT_EQ(first->get_owner(), s.river);

    s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    const std::vector<std::string> rebuild = {"validity",      "grid",       "areas",
                                              "first apply",   "last apply", "normals",
                                              "perturbations", "ripples",    "normals"};
    EXPECT_EQ(s.log, rebuild);
    EXPECT_FALSE(s.river->get_mesh_changed());

    // Shown in shaders: no ripples in the mesh.
    s.log.clear();
    s.river->set_perturbations_type(1);
    s.river->set_mesh_changed();
    s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "ripples"), 0);

    // The wire view needs only the grid.
    s.log.clear();
    s.river->set_draw_in_wire(true);
    s.river->set_mesh_changed();
    s.river->PrepareRiverMesh(RendererType::Wireframe);
    EXPECT_EQ(s.log, (std::vector<std::string>{"validity", "grid"}));

    s.log.clear();
    s.river->post_draw(nullptr);
    s.river->rescale(2);
    EXPECT_EQ(s.log,
              (std::vector<std::string>{"first post_draw", "off post_draw", "last post_draw",
                                        "first rescale 2", "off rescale 2", "last rescale 2"}));
}

// A surf goes first in the river's list and a second one is refused with
// warning 20; other modifiers are appended.
TEST(RiverModifiers, ASurfGoesFirstAndOnlyOnce)
{
    std::vector<std::string> log;
    RiverScene s;
    auto* plain = new LoggingRiverModifier(log, "plain");
    s.river->attach_modifier(plain);
    auto* surf = new SurfOnRiverSurface;
    s.river->attach_modifier(surf);
    mrvtest::MessageBoxAnswer boxes;
    SurfOnRiverSurface second;
    s.river->attach_modifier(&second);
    EXPECT_EQ(boxes.texts(),
              std::vector<std::string>{"There can't be more than one Surf on the river."});
    EXPECT_EQ(s.river->river_modifiers(), (std::vector<RiverSurfaceModifier*>{surf, plain}));
    EXPECT_EQ(surf->get_owner(), s.river);
    EXPECT_EQ(second.get_owner(), nullptr);
}

// A command on a shore tells every
// modifier that its data must follow the river.
TEST(RiverModifiers, ShoreCommandsAreToldToTheModifiers)
{
    std::vector<std::string> log;
    RiverScene s;
    auto* plain = new LoggingRiverModifier(log, "plain");
    s.river->attach_modifier(plain);
    plain->clear_river_mesh_changed();
    G3D_Object* done = s.right;
    G3D_Object::EvokeCallback(G3D_Object::command_done, &done);
    EXPECT_TRUE(plain->get_river_mesh_changed());

    plain->clear_river_mesh_changed();
    done = &s.scene; // any other object tells nothing
    G3D_Object::EvokeCallback(G3D_Object::command_done, &done);
    EXPECT_FALSE(plain->get_river_mesh_changed());
}

// The setters raise the river's mark only for a value that differs and
// only on a river; editing the modifier's area rebuilds the river, editing
// another area does not.
TEST(RiverModifiers, SettersAndAreaEditsMarkTheRiver)
{
    std::vector<std::string> log;
    RiverScene s;
    auto* m = new LoggingRiverModifier(log, "m");
    s.river->attach_modifier(m);
    std::unique_ptr<Area> area(ModifierTestArea()), other(ModifierTestArea());
    RiverSurface& r = *s.river;
    auto rebuilt = [&]
    {
        r.PrepareRiverMesh(RendererType::SoftwarePixel);
        return !r.get_mesh_changed();
    };
    struct Case
    {
        const char* name;
        std::function<void()> edit;
        bool marks;
    };
    const std::vector<Case> cases = {
        {"no area again", [&] { m->set_area(nullptr); }, false},
        {"an area", [&] { m->set_area(area.get()); }, true},
        {"the same area", [&] { m->set_area(area.get()); }, false},
        {"the multiplier again", [&] { m->set_mesh_factor(1); }, false},
        {"another multiplier", [&] { m->set_mesh_factor(3); }, true},
        {"the outline of another area",
         [&] { Area::EvokeCallback(Area::ReasonRegionChanged, other.get()); }, false},
        {"the outline of the modifier's area",
         [&] { Area::EvokeCallback(Area::ReasonRegionChanged, area.get()); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(rebuilt());
        c.edit();
        EXPECT_EQ(r.get_mesh_changed(), c.marks);
    }
    EXPECT_EQ(m->get_area(), area.get());
    EXPECT_EQ(m->get_mesh_factor(), 3);
    m->set_area(nullptr);
    EXPECT_EQ(m->get_area(), nullptr);

    // An owner that is no river: the setters do nothing.
    LoggingRiverModifier loose(log, "loose");
    loose.attach_to_object(s.left, 1);
    loose.set_area(area.get());
    loose.set_mesh_factor(4);
    EXPECT_EQ(loose.get_area(), nullptr);
    EXPECT_EQ(loose.get_mesh_factor(), 1);
    Area::EvokeCallback(Area::ReasonRegionChanged, area.get());
}

// The record reads back the area it refers to and the multiplier, whatever
// its version byte says.
TEST(RiverModifiers, RecordReadsBackAreaAndMultiplier)
{
    RiverScene s;
    auto* m = new RiverSurfaceModifier;
    s.river->attach_modifier(m);
    std::unique_ptr<Area> area(ModifierTestArea());
    m->set_area(area.get());
    m->set_mesh_factor(5);
    m->setEnable(0);
    ompstream os;
    os.writePointer(area.get());
    m->write(os);
    std::vector<char> bytes(os.buffer(), os.buffer() + os.length());

    for (char version : {char(0), char(9)})
    {
        SCOPED_TRACE(int(version));
        // The modifier's record follows the area's.
        ompstream areaOnly;
        areaOnly.writePointer(area.get());
        std::vector<char> record = bytes;
        record[size_t(areaOnly.length())] = version;
        impstream is(record.data(), long(record.size()));
        std::unique_ptr<Area> readArea(is.readPointer<Area>());
        RiverSurfaceModifier back;
        back.read(is);
        EXPECT_EQ(back.get_area(), readArea.get());
        EXPECT_EQ(back.get_mesh_factor(), 5);
        EXPECT_EQ(back.isEnable(), 0);
    }
}
