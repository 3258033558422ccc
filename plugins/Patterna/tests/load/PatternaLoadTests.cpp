// Patterna as other modules meet it: a module linking it gets the same
// noise whether it loads before or after Patterna.
#include "plugins/Patterna/tests/NoiseTranscription.h"

#include "platform/module.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
typedef double (*ProbeNoise)(double, double, long);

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

HMODULE Load(const char* name)
{
    HMODULE m = LoadLibraryA(mrvtest::InProgramFolder(name).c_str());
    EXPECT_NE(m, nullptr) << name << ": " << MrvGetLoadError();
    return m;
}

HMODULE LoadTest(const char* name)
{
    HMODULE m = LoadLibraryA(mrvtest::BesideProgram(name).c_str());
    EXPECT_NE(m, nullptr) << name << ": " << MrvGetLoadError();
    return m;
}
} // namespace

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
    ExpectTheNoise(probe);
    FreeLibrary(patterna);
    FreeLibrary(probe);
}
