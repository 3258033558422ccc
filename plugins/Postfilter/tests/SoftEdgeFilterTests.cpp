// The soft edge filter on a near pixel amid farther ones: the mix with the
// background, the pull of the background toward the new colour, the fade
// with depth, and the rows field rendering leaves out.
#include "plugins/Postfilter/SoftEdgeFilter.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "render/GRenderer.h"
#include "render/Z_Buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct EdgeCase
{
    const char* what;
    GFieldRenderingInfo::Field field;
    float background_depth;
    double start_depth;
    int centre, neighbour; // expected red bytes
};

// A white pixel at depth 0 amid black ones; depth delta 1 and both
// strengths 0.5. With all eight neighbours behind: q = 1/1.001, a = q/2,
// N = 1 - a*8/9 = 0.556 (142) and each neighbour becomes a*N (71). With the
// second field alone only the two neighbours of the centre's row count:
// N = 1 - a*2/3 (170), yet all eight are pulled (85).
const EdgeCase Cases[] = {
    {"far neighbours all round", GFieldRenderingInfo::BothFields, 10.0f, 0.0, 142, 71},
    {"neighbours within the delta", GFieldRenderingInfo::BothFields, 0.5f, 0.0, 255, 0},
    {"the centre's field alone", GFieldRenderingInfo::SecondField, 10.0f, 0.0, 170, 85},
    {"the other field alone", GFieldRenderingInfo::FirstField, 10.0f, 0.0, 255, 0},
    {"effect faded by a far start depth", GFieldRenderingInfo::BothFields, 10.0f, 999.0, 255, 0},
};
} // namespace

TEST(SoftEdgeFilter, NearPixelAmidFartherOnes)
{
    for (const EdgeCase& c : Cases)
    {
        Z_Buffer z(3, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
            {
                const bool centre = x == 1 && y == 1;
                z.set_pixel(x, y, centre ? RGB_Color(255, 255, 255) : RGB_Color(0, 0, 0));
                z.SetDepth(x, y, centre ? 0.0f : c.background_depth);
            }
        SoftEdgeFilter filter;
        filter.m_start_depth = c.start_depth;
        GRenderer renderer;
        renderer.set_field_info(GFieldRenderingInfo(c.field, 1));
        filter.postprocess(renderer, false);
        filter.postprocess(z, RFilterInfo());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
            {
                const int expected = x == 1 && y == 1 ? c.centre : c.neighbour;
                EXPECT_EQ(z.get_pixel(x, y).red, expected) << c.what << " at " << x << "," << y;
                EXPECT_EQ(z.get_pixel(x, y).blue, expected) << c.what << " at " << x << "," << y;
            }
    }
}

TEST(SoftEdgeFilter, LengthsFollowTheInputScaleAndTheRegisteredName)
{
    SoftEdgeFilter filter;
    filter.m_delta_depth = 2.0;
    filter.m_start_depth = 5.0;
    filter.m_max_effect = 0.25;
    ompstream out;
    filter.write(out);
    EXPECT_STREQ(filter.getMetaClass()->getName(), "SoftEdgeZBufferFilter");
    GRTTIObject* built = GMetaClass::BuildByName("SoftEdgeZBufferFilter");
    ASSERT_NE(built, nullptr);
    auto* back = static_cast<SoftEdgeFilter*>(built->cast_to_(SoftEdgeFilter::gTypeInfo_));
    ASSERT_NE(back, nullptr);

    GInputScaleScope unit(GSUSInfo::Scale() * 10.0);
    const double scale = GSUSInfo::InputScale();
    impstream in(out.buffer(), out.length());
    back->read(in);
    EXPECT_FALSE(in.fail());
    EXPECT_DOUBLE_EQ(back->m_delta_depth, 2.0 * scale);
    EXPECT_DOUBLE_EQ(back->m_start_depth, 5.0 * scale);
    EXPECT_EQ(back->m_max_effect, 0.25) << "strengths are not lengths";

    // A cut form is refused with the stream error.
    impstream cut(out.buffer(), 12);
    EXPECT_THROW(back->read(cut), InvalidPStream_Exception);
    GStreamable::destroy(back);
}
