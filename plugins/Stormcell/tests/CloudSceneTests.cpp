// The cloud and its shader in a scene: labels, the lights they take and
// find again after a project is read, the project forms, the classes by
// their registered names and the library's name map.
#include "plugins/Stormcell/Cumulonimbus.h"
#include "plugins/Stormcell/StormcellModule.h"

#include "base/pstream.h"
#include "platform/windows.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
struct SceneTree : G3D_Scene
{
    // Shutting down here, in the derived destructor, happens while the G3D_Scene part is still
    // whole.
    ~SceneTree() override { shut_down(); }
};

/// A current scene for the test's life.
class InScene : public ::testing::Test
{
protected:
    // The member scene is already built when this body runs, and the destructor's body clears the
    // pointer before the member is destroyed, so the current scene never points at a dead object.
    InScene() { G3D_Object::SetScene(&scene); }
    ~InScene() override { G3D_Object::SetScene(nullptr); }

    // For a parallel light only the direction from the origin to the given place matters to these
    // tests, since the light aims at the origin.
    UniformLightSource3D* AddLight(UniformLightSource3D::LightType type, const Vector3D& at)
    {
        auto* l =
            new UniformLightSource3D(type, at, Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 0.8);
        scene.insert(l);
        return l;
    }
    Cumulonimbus* AddCloud()
    {
        auto* c = new Cumulonimbus;
        scene.insert(c);
        return c;
    }

    SceneTree scene;
};

// The length is passed explicitly because the written bytes contain zeros, which would cut short a
// string made from the pointer alone.
std::string Written(GStreamable& s)
{
    ompstream out;
    s.write(out);
    return std::string(out.buffer(), size_t(out.length()));
}

TEST_F(InScene, NewCloudsTakeTheFirstFreeLabel)
{
    Cumulonimbus* first = AddCloud();
    Cumulonimbus* second = AddCloud();
    EXPECT_STREQ(first->get_label(), "Cumulonimbus0");
    EXPECT_STREQ(second->get_label(), "Cumulonimbus1");
    // The light or cloud is taken out of the scene before it is deleted, here and below. Label 0
    // is then free again and is used before 2.
    scene.remove(first);
    delete first;
    EXPECT_STREQ(AddCloud()->get_label(), "Cumulonimbus0");
    // Built by its registered name, a complete default cloud.
    std::unique_ptr<GRTTIObject> built(GMetaClass::BuildByName("Cumulonimbus"));
    // The built cloud is never inserted, yet it gets label 2, because the clouds in the scene hold
    // 0 and 1.
    auto* c = dynamic_cast<Cumulonimbus*>(built.get());
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->get_label(), "Cumulonimbus2");
    EXPECT_EQ(c->get_imax(), 50);
    EXPECT_TRUE(c->get_need_rebuild());
    EXPECT_NE(GMetaClass::FindByName("MultipleScatteringShader"), nullptr);
}

TEST_F(InScene, TheShaderTakesTheFirstParallelLight)
{
    {
        // Only a point light: one record for a direction.
        AddLight(UniformLightSource3D::Point, Vector3D(10, 0, 10));
        // This shader lives only in the inner block. The one further down is made after the
        // parallel lights are added, since the choice of light is made when a shader is built.
        MultipleScatteringShader s;
        ASSERT_EQ(s.get_sources_count(), 1);
        EXPECT_EQ(s.get_light(0), nullptr);
        EXPECT_EQ(s.get_dir_to_light(0), ScatteringLight::DefaultDirection());
    }
    AddLight(UniformLightSource3D::Parallel, Vector3D(0, 0, 10));
    AddLight(UniformLightSource3D::Parallel, Vector3D(10, 0, 0));
    UniformLightSource3D* a = nullptr;
    // The expected light is found by walking the scene in its own order, so the test does not
    // assume that this is the order of insertion.
    for (Scene_Iterator it(true); it() && !a; ++it)
        if (auto* l = dynamic_cast<UniformLightSource3D*>(it.object());
            l && l->getLightType() == UniformLightSource3D::Parallel)
            a = l;
    MultipleScatteringShader s;
    ASSERT_EQ(s.get_sources_count(), 1);
    EXPECT_EQ(s.get_light(0), a);
    EXPECT_EQ(s.get_dir_to_light(0), ScatteringLight::DefaultDirection());
    // A deleted light leaves a record for its direction.
    scene.remove(a);
    // The second parallel light is still in the scene, but the shader does not switch to it: the
    // record stays and its light becomes null.
    delete a;
    EXPECT_EQ(s.get_light(0), nullptr);
}

TEST_F(InScene, ALoadFindsTheLightAgainByItsDirection)
{
    // (0, 3, 4) and the later (0, 6, 8) both normalise to (0, 0.6, 0.8). The positions differ, so
    // only a match by direction can find the other light.
    UniformLightSource3D* sun = AddLight(UniformLightSource3D::Parallel, Vector3D(0, 3, 4));
    MultipleScatteringShader s;
    ASSERT_EQ(s.get_light(0), sun);
    // Saved before the sun moves, so the bytes hold the old direction.
    const std::string saved = Written(s);
    // The light moves; another one now stands where it stood.
    sun->set_loc_matr(Matrix3D::shift(Vector3D(5, 0, 0)) * sun->get_loc_matr());
    UniformLightSource3D* other = AddLight(UniformLightSource3D::Parallel, Vector3D(0, 6, 8));
    ASSERT_NE(sun->location().normalized(), other->location().normalized());
    // Being built in the scene, this shader already has a light record before the read; the count
    // of 1 afterwards shows that reading replaces records and does not add to them.
    MultipleScatteringShader loaded;
    impstream in(saved.data(), long(saved.size()));
    loaded.read(in);
    ASSERT_FALSE(in.fail());
    ASSERT_EQ(loaded.get_sources_count(), 1);
    EXPECT_EQ(loaded.get_light(0), other);
}

// Checks a round trip of the current form, then derives older and damaged streams from the same
// bytes. Detached clouds are used, as there is no current scene.
TEST(CloudStreams, VersionsOneAndZero)
{
    Cumulonimbus c{Cumulonimbus::Detached{}};
    c.set_spheres_number(12);
    c.set_swirling_coeff(0.5);
    c.get_cloud_shader().set_albedo(0.5);
    const std::string v1 = Written(c);
    Cumulonimbus back{Cumulonimbus::Detached{}};
    impstream in(v1.data(), long(v1.size()));
    back.read(in);
    ASSERT_FALSE(in.fail());
    EXPECT_EQ(back.get_spheres_number(), 12);
    EXPECT_EQ(back.get_swirling_coeff(), 0.5);
    EXPECT_EQ(back.get_cloud_shader().get_albedo(), 0.5);
    EXPECT_EQ(back.get_profile().size(), 5);

    // Version 0 ends before the profile's track.
    ompstream track;
    // Written alone only to learn its length. The track is the last item of a cloud's record, so
    // cutting that many bytes off the end and setting the leading version byte to 0 gives a
    // version 0 stream.
    track << c.m_profile_track;
    std::string v0 = v1.substr(0, v1.size() - size_t(track.length()));
    v0[0] = 0;
    Cumulonimbus old{Cumulonimbus::Detached{}};
    impstream in0(v0.data(), long(v0.size()));
    old.read(in0);
    EXPECT_FALSE(in0.fail());
    EXPECT_EQ(old.get_spheres_number(), 12);
    // A later version, and element counts or grids no build can take, are
    // refused with the stream's error.
    struct Patch
    {
        size_t at;
        int32_t value;
    };
    // Finds the grid size 50, 50, 35 as three little-endian 32-bit integers. The explicit 12 keeps
    // the zero bytes in the pattern.
    const size_t sizes = v1.find(std::string("\x32\0\0\0\x32\0\0\0\x23\0\0\0", 12));
    ASSERT_NE(sizes, std::string::npos);
    // In turn: version 9, a count of 2^30 in the integer right after the grid size, 100000 cells
    // in the first direction and -1 in the second.
    for (const Patch& p :
         {Patch{0, 9}, Patch{sizes + 12, 1 << 30}, Patch{sizes, 100000}, Patch{sizes + 4, -1}})
    {
        std::string bad = v1;
        // The version is a single byte, while the other patches overwrite four.
        if (p.at == 0)
            bad[0] = char(p.value);
        else
            std::memcpy(&bad[p.at], &p.value, 4);
        Cumulonimbus refused{Cumulonimbus::Detached{}};
        impstream inBad(bad.data(), long(bad.size()));
        refused.read(inBad);
        EXPECT_TRUE(inBad.fail()) << p.at;
        // 110 is the default, not the 12 in the stream, so a refused read leaves the sphere number
        // as it was.
        EXPECT_EQ(refused.get_spheres_number(), 110);
    }
}

TEST(StormcellFrame, TheNameMapHasOneMapping)
{
    char text[256] = "";
    // LoadStringA returns the number of characters, and 0 when there is no such string, so the
    // last check shows that no second mapping follows.
    EXPECT_GT(LoadStringA(g_hStormcellModule, 64500, text, sizeof text), 0);
    EXPECT_STREQ(text, "Cumulonimbus=(Cumulonimbus)");
    EXPECT_EQ(LoadStringA(g_hStormcellModule, 64501, text, sizeof text), 0);
}
} // namespace
