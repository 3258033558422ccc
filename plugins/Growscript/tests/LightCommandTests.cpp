// AMBIENT sets and reads the scene's ambient light; NEW("Light", kind)
// makes parallel, point and spot lights.
#include "plugins/Growscript/tests/ScriptTestSupport.h"

#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/shaders/ShadingLight.h"

#include <set>

namespace
{
// Runs short scripts that set the ambient light or make lights, and compares the result with
// ShadingLight and the scene. The ambient light is shared by the whole process, so the fixture
// reads it on construction and puts it back on destruction; without that, later tests would start
// with the colour set here.
class ScriptLights : public scripttest::ScriptScene
{
protected:
    ~ScriptLights() override { ShadingLight::Ambient(m_ambient); }
    GFColor m_ambient = ShadingLight::Ambient();
};

TEST_F(ScriptLights, AmbientSetsTheLightAndReadsThePresentOne)
{
    ASSERT_TRUE(RunBody("AMBIENT r = 1, g = 0.5, b = 0;").ran);
    const GFColor set = ShadingLight::Ambient();
    // Compared as bytes, where the half fraction of green comes out as 128.
    EXPECT_EQ(RGB_Color(set), RGB_Color(255, 128, 0));
    // Changed elsewhere, the command's field shows the present colour.
    ShadingLight::Ambient(GFColor(0, 0.25f, 0));
    // The script reads AMBIENT.g without giving the command first, so the 0.25 can only come from
    // the light set just above in C++.
    ASSERT_TRUE(RunWriting("WRITELN id = f, string = FORMAT(\"%f\", AMBIENT.g);").ran);
    EXPECT_EQ(Written(), "0.250000\n");
    // A resident run still sets it, and so does the command with no
    // translator.
    ASSERT_TRUE(RunBody("STAY_RESIDENT; AMBIENT r = 0, g = 0, b = 1;").ran);
    EXPECT_EQ(RGB_Color(ShadingLight::Ambient()), RGB_Color(0, 0, 255));
    ASSERT_TRUE(scripttest::RunCommandAlone("AMBIENT", {0, 1, 0}, nullptr));
    EXPECT_EQ(RGB_Color(ShadingLight::Ambient()), RGB_Color(0, 255, 0));
}

TEST_F(ScriptLights, NewLightMakesTheKindsOfTheTable)
{
    G3D_Scene* scene = G3D_Object::Scene();
    std::set<UniformLightSource3D*> lights;
    // The kind is cut to a whole number: 0.9 counts as 0 and makes a parallel light. 3 and -1 lie
    // outside the table and make nothing; their `type` is not looked at.
    const struct
    {
        const char* kind;
        bool made;
        UniformLightSource3D::LightType type;
    } cases[] = {
        {"1", true, UniformLightSource3D::Point},   {"0.9", true, UniformLightSource3D::Parallel},
        {"2", true, UniformLightSource3D::Spot},    {"3", false, UniformLightSource3D::Point},
        {"-1", false, UniformLightSource3D::Point},
    };
    for (const auto& c : cases)
    {
        const long before = scene->getCount();
        ASSERT_TRUE(RunWriting(std::string("VAR l = NEW(\"Light\", ") + c.kind +
                               "); WRITELN id = f, string = FORMAT(\"%d\", l);")
                        .ran);
        // The output file has handle 2, so the first object made in a run gets 3.
        EXPECT_EQ(Written(), c.made ? "3\n" : "-1\n") << c.kind;
        ASSERT_EQ(scene->getCount(), before + (c.made ? 1 : 0)) << c.kind;
        if (!c.made)
            continue;
        UniformLightSource3D* light = nullptr;
        // Lights from earlier rounds stay in the scene, so the new one is the light not yet in the
        // set.
        for (long i = 0; i < scene->getCount(); ++i)
            if (auto* found = g_cast<UniformLightSource3D>(scene->at(i));
                found && !lights.count(found))
                light = found;
        ASSERT_NE(light, nullptr) << c.kind;
        lights.insert(light);
        EXPECT_EQ(light->getLightType(), c.type) << c.kind;
        EXPECT_EQ(light->get_center(), Vector3D(0, 0, 1)) << c.kind;
    }
}
} // namespace
