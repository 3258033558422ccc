// The creation commands of cameras, lights and view targets: labels from the
// stems with the first free number, a manager's target inserted first in the
// same undo step, a bare manager command failing, copies of managers and of
// targets keeping the pairs whole, and never a second insertion of an object
// that stands in the scene already.
#include "app/viewports/ObjectCreationCommands.h"

#include "app/commands/tests/CommandTestScene.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/terrain/RoadTemplateLine.h"
#include "scene3d/vegetation/Road.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
using Light = UniformLightSource3D;

// Insertion puts an object at index 0, so the tests find the one a command inserted last at
// Children().front() and the one inserted just before it at Children()[1].
struct Creation : SceneFixture
{
    G3D_Object* Root() { return G3D_Object::Scene(); }
    // A fresh snapshot on each call: a vector taken earlier does not follow later insertions,
    // undos or redos, so the tests call this again after each step.
    std::vector<G3D_Object*> Children()
    {
        std::vector<G3D_Object*> out;
        for (long i = 0; i < Root()->getCount(); ++i)
            out.push_back(Root()->at(i));
        return out;
    }
    /// The object the command inserted last, at the head of the scene (the
    /// command runs and is gone after).
    G3D_Object* Run(CreateObjectCommand* command)
    {
        // The caller must set up the command fully beforehand and not touch it afterwards. A null
        // result means that creation failed.
        if (!command->DoCreate(nullptr, nullptr))
            return nullptr;
        return Children().empty() ? nullptr : Children().front();
    }
    // Duplicates the source through the command registered for its kind and returns the new head
    // of the scene, or null if there is no such command, it fails, or it inserts nothing.
    G3D_Object* Copy(G3D_Object* source)
    {
        CreateObjectCommand* command = CreateCommand::GetCreateCommandFor(source);
        if (!command)
            return nullptr;
        const size_t before = Children().size();
        // Without the count check, a command that reported success but inserted nothing would make
        // the old head of the scene pass for the copy.
        if (!command->DoDuplicate(source) || Children().size() == before)
            return nullptr;
        return Children().front();
    }
    // Inserts straight into the document, not through a command, so the undo count stays 0 and a
    // later count of 1 belongs to the command under test alone.
    Camera* PlaceCamera()
    {
        auto* camera = new Camera(Vector3D(-50, 0, 10), Vector3D(0, 0, 0), 0, 0.8f, 10, 320, 240);
        camera->set_label("Shot");
        // Target before camera, as the creation command does it, which leaves the camera at the
        // head with its target right behind.
        doc->insert(camera->target());
        doc->insert(camera);
        return camera;
    }
};
} // namespace

TEST_F(Creation, LightsAreLabelledFromTheStemOfTheirTypeAndTheFirstFreeNumber)
{
    // The rows share one scene and depend on their order: the second point light gets number 1
    // because the first still holds 0, while the parallel light starts at 0 under its own stem.
    const struct
    {
        // A maker rather than a ready command, because each row needs a new one: Run uses it up.
        CreateObjectCommand* (*make)();
        Light::LightType type;
        const char* label;
    } cases[] = {
        {[]() -> CreateObjectCommand* { return new CreatePointLightCommand; }, Light::Point,
         "Point_Light_0"},
        {[]() -> CreateObjectCommand* { return new CreatePointLightCommand; }, Light::Point,
         "Point_Light_1"},
        {[]() -> CreateObjectCommand* { return new CreateParallelLightCommand; }, Light::Parallel,
         "Parallel_Light_0"},
        {[]() -> CreateObjectCommand* { return new CreateSpotLightCommand; }, Light::Spot,
         "Spot_Light0"},
        {[]() -> CreateObjectCommand* { return new CreateSpotLightCommand; }, Light::Spot,
         "Spot_Light1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto* light = g_cast<Light>(Run(c.make()));
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->getLightType(), c.type);
        EXPECT_EQ(std::string(light->get_label()), c.label);
        // The point and parallel lights stand alone; the spot light's target
        // came first.
        const bool targeted = c.type == Light::Spot;
        // Every light has a target object, even one that stands alone; what differs is whether
        // that target is owned by the scene root.
        EXPECT_EQ(light->target()->get_owner() == Root(), targeted);
        if (targeted)
            EXPECT_EQ(Children()[1], light->target());
    }
}

TEST_F(Creation, ACameraComesWithItsTargetFirstAndOneUndoTakesBoth)
{
    const size_t before = Children().size();
    auto* camera = g_cast<Camera>(Run(new CreateCameraCommand));
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(Children().size(), before + 2);
    EXPECT_EQ(Children()[1], camera->target()) << "inserted before the camera";
    EXPECT_EQ(camera->target()->manager(), camera);
    // Two objects but one undo step, so a single Undo has to remove the pair.
    EXPECT_EQ(undo.getCount(), 1);

    undo.Undo();
    EXPECT_EQ(Children().size(), before);
    undo.Redo();
    EXPECT_EQ(Children().size(), before + 2);
    // Redo brings back the very same camera object at the head, not a newly built one, so pointers
    // taken before the undo still hold.
    EXPECT_EQ(Children().front(), camera);
}

TEST_F(Creation, AManagerCommandWithoutAManagerFailsAndInsertsNothing)
{
    const size_t before = Children().size();
    EXPECT_FALSE((new CreateProjectorManagerCommand)->DoCreate(nullptr, nullptr));
    EXPECT_EQ(Children().size(), before);
    EXPECT_EQ(undo.getCount(), 0);
}

TEST_F(Creation, ACopiedManagerBringsACopyOfItsTargetOnlyWhenTargeted)
{
    // The second pass runs in the scene the first one filled, so the count is taken anew in each
    // pass, after PlaceCamera has added its own pair.
    for (bool targeted : {true, false})
    {
        SCOPED_TRACE(targeted);
        Camera* camera = PlaceCamera();
        camera->set_targeted(targeted);
        const size_t before = Children().size();
        auto* copy = g_cast<Camera>(Copy(camera));
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy->target(), nullptr);
        EXPECT_NE(copy->target(), camera->target());
        EXPECT_EQ(copy->target()->manager(), copy);
        // PlaceCamera puts the source's target in the scene in both passes, so it is the targeted
        // flag that decides: 2 new objects when set, 1 when not. The untargeted copy still has a
        // target of its own, only outside the scene.
        EXPECT_EQ(Children().size(), before + (targeted ? 2 : 1));
        EXPECT_EQ(copy->target()->get_owner() == Root(), targeted);
    }
}

TEST_F(Creation, ACopiedLightIsRelabelledFromTheStemOfItsType)
{
    auto* sun = new Light(Light::Parallel, Vector3D(0, 0, 100), Vector3D(0, 0, 0),
                          RGB_Color(255, 255, 255), 1.0);
    sun->set_label("Sun");
    doc->insert(sun);
    G3D_Object* copy = Copy(sun);
    ASSERT_NE(copy, nullptr);
    // The source's own label plays no part: "Sun" does not become the stem, and as no other light
    // bears the type's stem, the number is 0.
    EXPECT_STREQ(copy->get_label(), "Parallel_Light_0");
}

TEST_F(Creation, ACopiedTargetGetsANewManagerAndTheOriginalPairStaysAsItWas)
{
    Camera* camera = PlaceCamera();
    ViewTarget* target = camera->target();
    // Held by value, so a camera moved by the duplication would show up in the comparison below.
    const Vector3D centre = camera->get_center();
    const size_t before = Children().size();

    // Called directly rather than through Copy, which hands back only the head, while this test
    // needs both new objects.
    CreateObjectCommand* command = CreateCommand::GetCreateCommandFor(target);
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->DoDuplicate(target));
    ASSERT_EQ(Children().size(), before + 2);
    EXPECT_EQ(undo.getCount(), 1);

    // The original pair is untouched.
    EXPECT_EQ(camera->get_owner(), Root());
    EXPECT_EQ(camera->target(), target);
    EXPECT_EQ(target->manager(), camera);
    EXPECT_EQ(camera->get_center(), centre);
    // The new pair: a new camera with the new target.
    const std::vector<G3D_Object*> all = Children();
    // New objects stand at the head, so the first two are the added pair; the count asserted above
    // guarantees that there are two. The loop tells them apart by class and so does not depend on
    // which came first.
    const std::vector<G3D_Object*> added(all.begin(), all.begin() + 2);
    Camera* twin = nullptr;
    ViewTarget* twinTarget = nullptr;
    for (G3D_Object* o : added)
    {
        if (auto* c = g_cast<Camera>(o))
            twin = c;
        if (auto* t = g_cast<ViewTarget>(o))
            twinTarget = t;
    }
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(twinTarget, nullptr);
    EXPECT_NE(twin, camera);
    EXPECT_EQ(twin->target(), twinTarget);
    EXPECT_EQ(twinTarget->manager(), twin);
    EXPECT_STRNE(twin->get_label(), camera->get_label());

    // One undo removes the new camera and target together and must leave the old pair joined.
    undo.Undo();
    EXPECT_EQ(Children().size(), before);
    EXPECT_EQ(camera->get_owner(), Root());
    EXPECT_EQ(camera->target(), target);
}

TEST_F(Creation, ATargetOfNoManagerIsCopiedAlone)
{
    auto* loose = new ViewTarget(Vector3D(1, 2, 3), nullptr);
    doc->insert(loose);
    const size_t before = Children().size();
    auto* copy = g_cast<ViewTarget>(Copy(loose));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->manager(), nullptr);
    // One more object, not two: no manager is made up for a target that had none.
    EXPECT_EQ(Children().size(), before + 1);
}

// With the maker the application starts with, a road is laid along a
// living template line.
TEST_F(Creation, ARoadIsLaidAlongItsTemplateLine)
{
    auto* line = new RoadTemplateLine();
    line->insert_last(Vector3D(0, 0, 0));
    line->insert_last(Vector3D(8, 2, 0));
    doc->insert(line);
    auto* command = new CreateRoadCommand;
    // Set before Run, since the command cannot be reached afterwards.
    command->set_template(line);
    auto* road = g_cast<Road>(Run(command));
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->get_template(), line);
}

TEST_F(Creation, ARoadNeedsALivingRoadTemplateLineAndElseInsertsNothing)
{
    // A maker that would build anything it is handed a line for.
    static int made = 0;
    // The setter returns the maker in force until now, which is kept to be put back at the end.
    const CreateRoadCommand::RoadMaker before = CreateRoadCommand::SetRoadMaker(
        [](GObject*) -> G3D_Object*
        {
            ++made;
            return new G3D_Object;
        });
    // Never inserted into the scene, so the test itself has to destroy it; the pointer beside it
    // shows when it is gone.
    auto* gone = new G3D_Object;
    GPointer alive(gone);
    const struct
    {
        const char* name;
        GObject* line;
    } cases[] = {
        {"none", nullptr},
        {"no template line", Root()},
        {"destroyed", gone},
    };
    const size_t count = Children().size();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* road = new CreateRoadCommand;
        road->set_template(c.line);
        // The object is destroyed only after the command has taken it, so the command must notice
        // the loss and answer null instead of a stale pointer. From here on, gone may be compared
        // but not dereferenced.
        if (c.line == gone)
        {
            GStreamable::destroy(gone);
            ASSERT_TRUE(alive.expired());
            EXPECT_EQ(road->get_template(), nullptr);
        }
        EXPECT_FALSE(road->DoCreate(nullptr, nullptr));
        EXPECT_EQ(Children().size(), count);
    }
    // Zero calls over all three cases shows that the command refuses before it reaches the maker,
    // not that the maker returned nothing.
    EXPECT_EQ(made, 0);
    EXPECT_EQ(undo.getCount(), 0);
    // The maker is shared by all road commands, so it would otherwise stay in force for later
    // tests.
    CreateRoadCommand::SetRoadMaker(before);
}
