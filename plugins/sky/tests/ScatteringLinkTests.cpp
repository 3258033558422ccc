// How a sun finds its light: a new one takes the scene's only parallel
// light or makes a default one undone with it, asks the user when it cannot
// choose, finds its light again by direction after a project loaded, and
// lets a light the user deleted go without harming it.
#include "plugins/sky/CompoundSky.h"
#include "plugins/sky/SunDiskWithHalo.h"

#include "app/commands/tests/CommandTestScene.h"
#include "app/viewports/CreationCommands.h"
#include "app/viewports/SceneCommands.h"
#include "base/pstream.h"
#include "math/Matrix3D.h"
#include "math/ViewportRecords.h"
#include "platform/program/MessageBoxAnswer.h"
#include "render/RenderingQueue.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/document/CScene.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace
{
// Runs a sun through its life with a light: creation by command, linking, saving and loading,
// deletion of the light and the preview camera. CreateSun goes through CreateObjectCommand and can
// be undone, while AddLight inserts straight into the scene to set up a case. Lights walks the
// scene afterwards to show which lights are really there. Tests that create a sun by command set
// up a MessageBoxAnswer first, so that a question to the user is answered and recorded.
const char* const kCannotChoose =
    "The system couldn't automatically assign a Light Source to the sun (moon) object "
    "created.\nPlease, select one of the existing Light Sources manually using the Select "
    "Light Source\nProperty Page.";

struct SunScene : commandtest::SceneFixture
{
    G3D_Object* Scene() { return G3D_Object::Scene(); }
    // The light is aimed at the origin, so the direction towards it is the normalized position:
    // (0, 100, 10) gives about (0, 0.995, 0.0995).
    UniformLightSource3D* AddLight(UniformLightSource3D::LightType type, const Vector3D& at)
    {
        auto* light =
            new UniformLightSource3D(type, at, Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0);
        Scene()->insert(light);
        return light;
    }
    /// A sun made as a command makes a layer: created, then told.
    SunDiskWithHalo* CreateSun()
    {
        auto* sun = new SunDiskWithHalo;
        auto* create = new CreateObjectCommand;
        create->set_object(sun);
        create->set_parent_object(Scene());
        // The command already knows its object and parent here but has not run yet. Do follows
        // last, and a single Undo is expected to remove the sun together with a light made for it.
        sun->on_created(*create);
        EXPECT_TRUE(create->Do());
        return sun;
    }
    // Collects lights of every type, point lights included. g_cast gives null for other objects,
    // which are passed over.
    std::vector<UniformLightSource3D*> Lights()
    {
        std::vector<UniformLightSource3D*> out;
        for (G3D_Object_Traverser it(Scene(), true); it(); ++it)
            if (auto* l = g_cast<UniformLightSource3D>(it.object()))
                out.push_back(l);
        return out;
    }
};
} // namespace

TEST_F(SunScene, EmptySceneGetsADefaultLightThatOneUndoTakesAwayWithTheSun)
{
    mrvtest::MessageBoxAnswer boxes(IDOK);
    SunDiskWithHalo* sun = CreateSun();
    EXPECT_EQ(boxes.count(), 0u);
    const std::vector<UniformLightSource3D*> lights = Lights();
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_STREQ(lights[0]->get_label(), "LightSource0 (default)");
    EXPECT_EQ(sun->get_light_source(), lights[0]);
    EXPECT_LT((sun->m_light_dir - Vector3D(0, 100, 10).normalized()).length(), 1e-12);
    EXPECT_EQ(sun->get_owner(), Scene());

    // One step must empty the scene; a default light recorded as a separate step would still be
    // there.
    undo.Undo();
    EXPECT_TRUE(Lights().empty());
    EXPECT_EQ(Scene()->getCount(), 0);
}

TEST_F(SunScene, SunTakesTheOnlyParallelLightElseAsksTheUser)
{
    struct Row
    {
        int parallel;
        bool pointLight, anotherSunLinked;
        int count;
        bool asks;
    };
    // Only a count of exactly 1 links without asking. The last row expects 2 although a single
    // light exists, because another sun already uses it.
    const Row rows[] = {
        {1, true, false, 1, false}, // a point light does not count
        {2, false, false, 2, true},
        {1, false, true, 2, true}, // the one light has its sun already
    };
    for (const Row& row : rows)
    {
        // Each row starts from an empty scene, or the lights of the row before would be counted
        // too.
        Scene()->shut_down();
        std::vector<UniformLightSource3D*> parallel;
        for (int i = 0; i < row.parallel; ++i)
            parallel.push_back(AddLight(UniformLightSource3D::Parallel, Vector3D(i, 50, 20)));
        if (row.pointLight)
            AddLight(UniformLightSource3D::Point, Vector3D(5, 5, 5));
        if (row.anotherSunLinked)
        {
            auto* other = new SunDiskWithHalo;
            Scene()->insert(other);
            other->set_light_source(parallel[0]);
        }
        // The probe is never inserted, so counting does not depend on the asking sun being in the
        // scene.
        SunDiskWithHalo probe;
        UniformLightSource3D* found = nullptr;
        EXPECT_EQ(probe.count_light_sources(found), row.count) << row.parallel;

        mrvtest::MessageBoxAnswer boxes(IDOK);
        SunDiskWithHalo* sun = CreateSun();
        EXPECT_EQ(boxes.texts(),
                  row.asks ? std::vector<std::string>{kCannotChoose} : std::vector<std::string>{});
        EXPECT_EQ(sun->get_light_source(), row.asks ? nullptr : parallel[0]);
        EXPECT_EQ(sun->get_blend_mode(), SkyLayer::AddUsingOpacity);
        // When the user is asked, no default light may be added; the scene keeps just the lights
        // of the row.
        EXPECT_EQ(Lights().size(), size_t(row.parallel + (row.pointLight ? 1 : 0)));
        // Drops the recorded creation before the next row empties the scene it refers to.
        undo.flush();
    }
}

TEST_F(SunScene, ALoadedSunFindsItsMovedLightByDirection)
{
    // Shines from (0.8, 0, 0.6), well away from the other light both before and after its turn, so
    // only one match by direction is right.
    UniformLightSource3D* decoy = AddLight(UniformLightSource3D::Parallel, Vector3D(80, 0, 60));
    UniformLightSource3D* light = AddLight(UniformLightSource3D::Parallel, Vector3D(0, 100, 10));
    auto* sun = new SunDiskWithHalo;
    Scene()->insert(sun);
    sun->set_light_source(light);

    // Moved after linking: the record keeps where it shines from now.
    const Vector3D before = -light->get_dir();
    // Turning by 0.7 about the vertical axis moves the unit direction by about 0.68, so a record
    // holding the old direction would fail the comparison at the end.
    light->set_loc_matr(Matrix3D::rot(Vector3D(0, 0, 1), 0.7) * light->get_loc_matr());
    const Vector3D after = (-light->get_dir()).normalized();
    ASSERT_GT((after - before.normalized()).length(), 0.1);
    ompstream os;
    sun->write(os);

    auto* loaded = new SunDiskWithHalo;
    impstream is(os.buffer(), os.length());
    loaded->read(is);
    Scene()->insert(loaded);
    // Reading restores the direction but no link. The sun has to be in the scene before
    // project_loaded is sent, which is when it looks for its light.
    EXPECT_EQ(loaded->get_light_source(), nullptr);
    CScene::EvokeCallback(CScene::project_loaded, nullptr);
    // The first sun is still linked to this light, so a light already in use must not be ruled out
    // here.
    EXPECT_EQ(loaded->get_light_source(), light);
    EXPECT_NE(loaded->get_light_source(), decoy);
    EXPECT_LT((loaded->m_light_dir - after).length(), 1e-5);
}

TEST_F(SunScene, ADeletedLightIsLetGoAtRenderingAndComesBackWholeOnUndo)
{
    mrvtest::MessageBoxAnswer boxes(IDOK);
    SunDiskWithHalo* sun = CreateSun();
    UniformLightSource3D* light = sun->get_light_source();
    ASSERT_NE(light, nullptr);

    auto* deletion = new DeleteCommand;
    G3D_Object* target = light;
    deletion->Set(target, SelectionCommand::KeepSelection);
    ASSERT_TRUE(deletion->Do());
    EXPECT_TRUE(Lights().empty());
    {
        rendertest::TestRenderer r(8, 8);
        RenderingQueue queue(r);
        // Collecting runs while the deleted light is out of the scene and the sun has not been
        // told otherwise; the sun must still queue its one item.
        sun->do_collect_objects_for_draw(queue, r, RendererType::SoftwarePixel,
                                         G3D_Object::dfSubobjects);
        EXPECT_EQ(queue.getCount(), 1);
    }
    // Takes back the deletion alone, as the sun's creation is an earlier step.
    undo.Undo();
    const std::vector<UniformLightSource3D*> lights = Lights();
    // Compares pointers: undo must return the same object, not a copy. The assertion also guards
    // the uses of light below.
    ASSERT_EQ(lights, std::vector<UniformLightSource3D*>{light});
    EXPECT_STREQ(light->get_label(), "LightSource0 (default)");
    EXPECT_EQ(light->getLightType(), UniformLightSource3D::Parallel);
}

TEST_F(SunScene, ThePreviewLooksFromTheCentreAtTheLight)
{
    UniformLightSource3D* light = AddLight(UniformLightSource3D::Parallel, Vector3D(0, 100, 10));
    struct Row
    {
        bool linked;
        Vector3D kept, look, up;
    };
    const Vector3D towards = Vector3D(0, 100, 10).normalized();
    // In each row up is perpendicular to look. For the linked one, (0, y, z) and (0, -z, y) give
    // -yz + zy = 0.
    const Row rows[] = {
        // Linked: at the light's place, up towards the zenith.
        {true, Vector3D(1, 0, 0), towards, Vector3D(0, -towards.z, towards.y)},
        // Without a light along the kept direction; straight up the side
        // falls back to the first axis.
        {false, Vector3D(1, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 0, 1)},
        {false, Vector3D(0, 0, 2), Vector3D(0, 0, 1), Vector3D(0, -1, 0)},
    };
    for (const Row& row : rows)
    {
        SunDiskWithHalo sun;
        // The linked row keeps a direction that differs from its light's, which shows that a
        // linked light wins over the kept one. The kept (0, 0, 2) shows that the look direction is
        // normalized.
        sun.m_light_dir = row.kept;
        if (row.linked)
            sun.set_light_source(light);
        CameraParameters_Info c;
        sun.get_preview_camera(c);
        EXPECT_EQ(c.position, Vector3D(0, 0, 0));
        EXPECT_LT((c.normal - row.look).length(), 1e-12) << row.linked;
        EXPECT_LT((c.up - row.up).length(), 1e-12) << row.linked;
        EXPECT_EQ(c.height, 1.0f);
        EXPECT_FLOAT_EQ(c.angle, float(std::numbers::pi / 8));
    }
}
