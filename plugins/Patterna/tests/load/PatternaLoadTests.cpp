// Patterna as other modules meet it: a module linking it gets the same
// noise whether it loads before or after Patterna, and unloading Patterna
// takes its classes away.
#include "plugins/Patterna/tests/NoiseTranscription.h"

#include "app/editor/GEditorHandler.h"
#include "base/GRTTIObject.h"
#include "platform/module.h"
#include "platform/program/TestSupport.h"
#include "scene3d/shaders/Shader.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Must match the signature of the probe's exported function, since GetProcAddress returns an
// untyped address and nothing checks the cast.
typedef double (*ProbeNoise)(double, double, long);

// Time 0 and smoothness 1.0 are the settings the probe's export uses, so the reference is asked
// for the same. A failed ASSERT leaves only this helper; the calling test goes on.
void ExpectTheNoise(HMODULE probe)
{
    auto noise = reinterpret_cast<ProbeNoise>(GetProcAddress(probe, "PatternaProbeNoise"));
    ASSERT_NE(noise, nullptr);
    const noisecheck::Transcription reference;
    const double points[][2] = {{0.25, 0.5}, {-3.75, 12.125}, {130.5, -200.25}, {1e4, -1e4}};
    for (const auto& p : points)
        for (long seed : {0L, 1L, -7L})
            EXPECT_NEAR(noise(p[0], p[1], seed),
                        reference.two_layers(0.0, p[0], p[1], int32_t(seed), 1.0).value, 1e-12)
                << p[0] << ", " << p[1] << " seed " << seed;
}

// Returns the handle even when it is null, because a fatal ASSERT cannot be used in a function
// that returns a value; callers assert on it themselves.
HMODULE Load(const char* name)
{
    HMODULE m = LoadLibraryA(mrvtest::InProgramFolder(name).c_str());
    EXPECT_NE(m, nullptr) << name << ": " << MrvGetLoadError();
    return m;
}

// Differs from Load in the folder searched: test modules lie beside the test program, plug-ins in
// the program folder.
HMODULE LoadTest(const char* name)
{
    HMODULE m = LoadLibraryA(mrvtest::BesideProgram(name).c_str());
    EXPECT_NE(m, nullptr) << name << ": " << MrvGetLoadError();
    return m;
}
} // namespace

// Patterna is in the process before the probe needs it, and the two are released in reverse order
// of loading.
TEST(PatternaLinked, SameNoiseWhenLoadedAfterPatterna)
{
    HMODULE patterna = Load("Patterna.mxm");
    HMODULE probe = LoadTest("PatternaProbe.mxm");
    ASSERT_TRUE(patterna && probe);
    ExpectTheNoise(probe);
    FreeLibrary(probe);
    FreeLibrary(patterna);
}

TEST(PatternaLinked, SameNoiseWhenLoadedBeforePatterna)
{
    HMODULE probe = LoadTest("PatternaProbe.mxm");
    ASSERT_TRUE(probe);
    ExpectTheNoise(probe);
    HMODULE patterna = Load("Patterna.mxm");
    ASSERT_TRUE(patterna);
    // Asked a second time, because loading Patterna after the probe must not change the noise the
    // probe already answers.
    ExpectTheNoise(probe);
    FreeLibrary(patterna);
    FreeLibrary(probe);
}

// The names must be found while the module is loaded, otherwise their absence afterwards would
// prove nothing.
TEST(PatternaModule, UnloadingRemovesEveryRegistration)
{
    const char* names[] = {"MaterialsComposition",
                           "CompoundMaterialHandler",
                           "ExposureShader",
                           "ExposureShaderHandler",
                           "ExposureIndicatorHandler",
                           "LocationIndicatorHandler",
                           "ExposureIndicator",
                           "LocationIndicator",
                           "Patterna0::RGBPhotometry",
                           "Patterna0::SimplifiedLambertPhotometry",
                           "Patterna0::PlanarCracksTexture",
                           "Patterna0::Fractalizer3D",
                           "PlanarCracksHandler",
                           "RGBPhongHandler",
                           "SimpleLambertHandler",
                           "SharpRipplesHandler",
                           "CausticsHandler",
                           "CausticsDepthHandler",
                           "SharpRipplesFunction",
                           "SharpRipplesShader",
                           "CausticsShader",
                           "Remap S to Object Length",
                           "Remap S to Length"};
    // The scene library is loaded before any plug-in, as in the application.
    ASSERT_EQ(GMetaClass::FindByName("Shader"), &Shader::gMetaClass_);
    HMODULE patterna = Load("Patterna.mxm");
    ASSERT_TRUE(patterna);
    for (const char* name : names)
        EXPECT_NE(GMetaClass::FindByName(name), nullptr) << name;
    // The editor is looked up while both classes are registered; it must be the very class object
    // found by name.
    EXPECT_EQ(GEditorHandler::SelectEditorClassFor(GMetaClass::FindByName("SharpRipplesShader")),
              GMetaClass::FindByName("SharpRipplesHandler"));
    // A module goes only when each of its loads has been matched by a release, so this test relies
    // on the earlier ones having freed theirs.
    FreeLibrary(patterna);
    for (const char* name : names)
        EXPECT_EQ(GMetaClass::FindByName(name), nullptr) << name;
}
