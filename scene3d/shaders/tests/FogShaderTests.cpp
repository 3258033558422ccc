// Fog shaders in the depth buffer (doit) and in the A-buffer (their
// atmosphere elements at resolve time).
#include "scene3d/shaders/FogShaders.h"

#include "base/pstream.h"
#include "math/Projector.h"
#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/tests/StoredFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// Checks that a fog gives the same colour by two routes: doit on a shaded sample, and the fog's
// atmosphere element when Look resolves an A_Buffer pixel. The second route works only while the
// shader is in the global post-process list, so the tests using it insert the fog, resolve, and
// take it out before the object dies. The last test reads hand-written old records and current
// ones, and checks the element as well as the shader, because a read has to bring both to the same
// values.
class FogShaderPlainRenderer : public GRenderer
{
};

// Compares channel by channel, so a failure names the channel. A tolerance of 0 is used for
// colours read from 8-bit records, where 255 has to become exactly 1.
void FogShaderExpectColor(const GFColor& c, const GFColor& want, float tol)
{
    EXPECT_NEAR(c.red, want.red, tol);
    EXPECT_NEAR(c.green, want.green, tol);
    EXPECT_NEAR(c.blue, want.blue, tol);
}

const GFColor kFogShaderRed(1, 0, 0), kFogShaderBlue(0, 0, 1), kFogShaderWhite(1, 1, 1),
    kFogShaderDark(0.1f, 0.2f, 0.3f);
} // namespace

TEST(FogShader, DepthsInTheDepthBufferAndTheResolve)
{
    FogShader fog(100.0, 1000.0, kFogShaderBlue);
    EXPECT_STREQ(fog.get_label().c_str(), "FogShader");
    FogShaderPlainRenderer r;
    // With distance 100, depth 50 takes 50/100 of the fog, so red becomes half red and half blue.
    // Depths 100 and 150 are wholly fog, and 1500 lies beyond the maximum distance 1000, where the
    // colour stays as it was.
    struct Case
    {
        float depth;
        GFColor want;
    } cases[] = {{50, GFColor(0.5f, 0, 0.5f)},
                 {100, kFogShaderBlue},
                 {150, kFogShaderBlue},
                 {1500, kFogShaderRed}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.depth);
        SurfaceLocalParameters s;
        s.output.depth = c.depth;
        s.output.color = kFogShaderRed;
        EXPECT_TRUE(fog.doit(s, r));
        FogShaderExpectColor(s.output.color, c.want, 1e-6f);
    }

    // In the A-buffer the element fogs while the shader is in the
    // post-process list and enabled.
    A_Buffer a(4, 4);
    a.set_projector_info(rendertest::PixelAlignedView(4, 4), nullptr);
    a.initCaches();
    // Stored once and never rewritten: each later Look resolves this same red fragment, so a
    // changed colour can come only from the state of the list and of the fog.
    a.PutGFPixel(1, 1, 50.0f, kFogShaderRed, 1.0f);
    float o;
    FogShaderExpectColor(a.Look(a.getPixelInfo(1, 1), 1, 1, o), kFogShaderRed,
                         1e-6f); // not in the list yet
    Shader::InsertGlobalShader(&fog);
    FogShaderExpectColor(a.Look(a.getPixelInfo(1, 1), 1, 1, o), GFColor(0.5f, 0, 0.5f), 1e-5f);
    fog.Disable(1);
    FogShaderExpectColor(a.Look(a.getPixelInfo(1, 1), 1, 1, o), kFogShaderRed, 1e-6f);
    fog.Disable(0);
    // The element keeps its own distance, so the setter has to pass the new value on to it.
    fog.set_distance(200.0);
    EXPECT_EQ(fog.element().distance, 200.0);
    // The fog is a local object, so the global list has to drop its pointer before the test
    // returns.
    Shader::RemoveGlobalShader(&fog);
    FogShaderExpectColor(a.Look(a.getPixelInfo(1, 1), 1, 1, o), kFogShaderRed, 1e-6f);
    Shader::SetPostprocessShaders(nullptr);
}

TEST(TwoColorFog, MadeWithParametersFogsAlikeInBothBuffers)
{
    const int w = 8, h = 8;
    auto fog = std::make_unique<TwoColorFog>(60.0, 2.0, 0.5, 2.0, 6.0, -6.0, kFogShaderWhite,
                                             kFogShaderDark, 1e4);
    // Uses the setter both ways and ends with volumetric on, the state in which the buffers are
    // compared.
    fog->set_volumetric(false);
    fog->set_volumetric(true);
    Shader::InsertGlobalShader(fog.get());
    FogShaderPlainRenderer r;
    r.setProjectorInfo(rendertest::PixelAlignedView(w, h));
    A_Buffer a(w, h);
    a.set_projector_info(rendertest::PixelAlignedView(w, h), nullptr);
    a.initCaches();
    const float depths[] = {5, 20, 40, 80, 200};
    int changed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Each diagonal gets one depth: pixel (3, 4) takes index 7 % 5 = 2, which is 40.
            const float depth = depths[(x + y) % 5];
            a.PutGFPixel(x, y, depth, kFogShaderRed, 1.0f);
            SurfaceLocalParameters s;
            // doit works from a world position, while the A-buffer is given only pixel and depth.
            // Deriving the position from the same pixel, depth and view makes both routes fog the
            // same point.
            s.position = a.getProjector().fromZPixelToWorld(GPoint(x, y), depth);
            s.output.depth = depth;
            s.output.color = kFogShaderRed;
            fog->doit(s, r);
            float o;
            const GFColor resolved = a.Look(a.getPixelInfo(x, y), x, y, o);
            FogShaderExpectColor(resolved, s.output.color, 2e-5f);
            // Counts pixels the fog really altered. Without the check after the loop, two routes
            // that both did nothing would agree and pass.
            changed += std::fabs(resolved.red - 1.0f) > 1e-3f;
        }
    EXPECT_GT(changed, w * h / 2);
    Shader::RemoveGlobalShader(fog.get());
    Shader::SetPostprocessShaders(nullptr);
}

TEST(FogShaders, StreamsOfOldAndCurrentVersions)
{
    // FogShader version 1: a float distance and an 8-bit colour.
    {
        FogShader base;
        const auto v1 = [&](opstream& os)
        {
            // The qualified call writes only the Shader part. In this format it precedes the
            // version byte; in the TwoColorFog record below it follows it.
            base.Shader::write(os);
            os.writeByte(1);
            os << 40.0f << RGB_Color(255, 0, 0);
        };
        storedfiles::KeepRecord("FogShader-v1", "FogShader", v1);
        ompstream os;
        v1(os);
        FogShader fog;
        impstream is(os.buffer(), os.length());
        fog.read(is);
        EXPECT_EQ(double(fog.get_distance()), 40.0);
        // Version 1 holds no maximum distance, so the reader has to supply this one.
        EXPECT_EQ(double(fog.get_maxdistance()), 100000.0);
        EXPECT_EQ(fog.element().distance, 40.0);
        FogShaderExpectColor(fog.element().color, kFogShaderRed, 0);
        EXPECT_EQ(is.tellg(), os.length());
    }
    // TwoColorFog version 0: 8-bit colours, six doubles, no tracks.
    {
        TwoColorFog base;
        const auto v0 = [&](opstream& os)
        {
            os.writeByte(0);
            base.Shader::write(os);
            os << RGB_Color(0, 0, 255) << RGB_Color(255, 255, 255);
            for (double x : {1.5, 0.25, 80.0, 3.0, -1.0, 9.0})
                os << x;
        };
        storedfiles::KeepRecord("TwoColorFog-v0", "TwoColorFog", v0);
        ompstream os;
        v0(os);
        TwoColorFog fog;
        impstream is(os.buffer(), os.length());
        fog.read(is);
        EXPECT_EQ(is.tellg(), os.length());
        // The record has no volumetric flag, and reading it leaves volumetric on.
        EXPECT_TRUE(fog.get_volumetric());
        EXPECT_EQ(fog.get_bottom(), 1.5);
        EXPECT_EQ(double(fog.get_topHeight()), 9.0);
        EXPECT_EQ(fog.element().get_bottom(), 1.5);
        EXPECT_EQ(double(fog.element().get_farest()), 80.0);
        FogShaderExpectColor(fog.element().get_bottom_color(), kFogShaderBlue, 0);
    }
    // Current versions round trip byte for byte.
    {
        FogShader fog(70.0, 900.0, kFogShaderDark, "haze");
        storedfiles::Keep("FogShader-current.rec", scenetest::WriteRecord(fog));
        ompstream os;
        fog.write(os);
        FogShader back;
        impstream is(os.buffer(), os.length());
        back.read(is);
        ompstream again;
        back.write(again);
        // Equal lengths are asserted first, so memcmp never reads past the shorter buffer.
        ASSERT_EQ(again.length(), os.length());
        EXPECT_EQ(std::memcmp(again.buffer(), os.buffer(), size_t(os.length())), 0);
    }
    {
        TwoColorFog fog(60.0, 2.0, 0.5, 2.0, 6.0, -6.0, kFogShaderWhite, kFogShaderDark, 1e4,
                        "layer");
        // Off is the opposite of what a version 0 record gives, so the check on the element shows
        // that the flag itself was stored.
        fog.set_volumetric(false);
        storedfiles::Keep("TwoColorFog-current.rec", scenetest::WriteRecord(fog));
        ompstream os;
        fog.write(os);
        TwoColorFog back;
        impstream is(os.buffer(), os.length());
        back.read(is);
        EXPECT_FALSE(back.element().get_volumetric());
        ompstream again;
        back.write(again);
        ASSERT_EQ(again.length(), os.length());
        EXPECT_EQ(std::memcmp(again.buffer(), os.buffer(), size_t(os.length())), 0);
    }
}
