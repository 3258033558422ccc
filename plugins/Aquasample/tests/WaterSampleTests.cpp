// The water samples in an A-buffer: a pixel of water over a floor resolves
// to the mix of the refracted floor, the mirrored light and the diffuse
// light; the records pack, rebuild by class id and unpack to the same
// pixel, and short or damaged records are refused.
#include "plugins/Aquasample/WaterSamples.h"

#include "render/A_Buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
const GFColor kFloor(0.8f, 0.1f, 0.1f);

ABS_Water Body()
{
    ABS_Water w;
    w.surface_color = GFColor(0.85f, 0.85f, 0.85f);
    w.deep_color = GFColor(0.0f, 0.1f, 0.3f);
    w.deep_depth = 10.0f;
    w.phong_coeff = 0.4f;
    w.reflection_coeff = 1.0f;
    w.saturation = 0.8f;
    w.value = 0.7f;
    w.shallow_color_amplitude = GFColor(0.2f, 0.2f, 0.2f);
    return w;
}

/// The pixel as the water's definition gives it: (1 - R) of the floor
/// seen through the water (spots added), R Kr of the mirrored light, Kp of
/// the diffuse light.
GFColor Expected(const ABS_Water& w, float R, const GFColor& Dl, const GFColor& E, float t,
                 float thickness)
{
    const GFColor T =
        WaterRefraction(kFloor + w.shallow_color_amplitude * t, thickness, w.surface_color,
                        w.deep_color, w.deep_depth, w.saturation, w.value);
    return T * (1 - R) + E * (R * w.reflection_coeff) + Dl * w.phong_coeff;
}

void ExpectNearColor(const GFColor& c, const GFColor& e, float eps)
{
    EXPECT_NEAR(c.red, e.red, eps);
    EXPECT_NEAR(c.green, e.green, eps);
    EXPECT_NEAR(c.blue, e.blue, eps);
}
} // namespace

TEST(WaterRefraction, ThinWaterShowsTheFloorAndDeepWaterTheDeepColour)
{
    const GFColor surface(0.85f, 0.85f, 0.85f), deep(0.0f, 0.2f, 0.4f);
    // Without thickness the floor itself (identity adjustment).
    ExpectNearColor(WaterRefraction(kFloor, 0.0, surface, deep, 10.0, 1.0, 1.0), kFloor, 3e-3f);
    // Thick water, or any water of a deep depth 0: the deep colour.
    ExpectNearColor(WaterRefraction(kFloor, 50.0, surface, deep, 10.0, 1.0, 1.0), deep, 3e-3f);
    ExpectNearColor(WaterRefraction(kFloor, 0.1, surface, deep, 0.0, 1.0, 1.0), deep, 3e-3f);
    // Factors above 1 clamp the channel at 255 instead of wrapping.
    const GFColor bright =
        WaterRefraction(GFColor(0.9f, 0.5f, 0.5f), 0.0, surface, deep, 10.0, 3.0, 3.0);
    EXPECT_NEAR(bright.red, 1.0f, 1e-6f);
    EXPECT_LT(bright.green, 0.05f);
    // A thickness that is not a number gives no NaN.
    const GFColor n = WaterRefraction(kFloor, std::nan(""), surface, deep, 10.0, 1.0, 1.0);
    EXPECT_FALSE(std::isnan(n.red) || std::isnan(n.green) || std::isnan(n.blue));
}

TEST(WaterSamples, AWaterPixelResolvesAsTheShadingDefinesAndTravelsInItsRecords)
{
    ABS_Water water = Body();
    A_Buffer::PutABS(&water);
    const float R = 0.3f, t = 0.5f, z = 2.0f, floorDepth = 6.0f;
    const GFColor Dl(0.2f, 0.25f, 0.3f), E(0.4f, 0.5f, 0.9f);
    A_Buffer a(2, 1);
    a.initCaches();
    a.PutGFPixel(0, 0, floorDepth, kFloor, 1.0f);
    a.PutABV(0, 0,
             ABV_Water::create(a.getPMR(), z, z, R, Dl, E, t, &water, ABV_C::FullMask, 1.0f, z, 4));
    a.flushCaches(0, 1);
    float o = 0;
    const GFColor c = a.Look(a.getPixelInfo(0, 0), 0, 0, o);
    ExpectNearColor(c, Expected(water, R, Dl, E, t, floorDepth - z), 1e-4f);
    EXPECT_NEAR(o, 1.0f, 1e-6f);

    // The body as a global record, the sample as an element record tied to
    // body 0; rebuilt by class id they resolve to the same pixel.
    std::vector<char> global(size_t(ABE_Fabric::sizeOfGlobalRecord(water)));
    ASSERT_EQ(ABE_Fabric::writeGlobalRecord(water, global.data()), long(global.size()));
    char packed[ABS_Water::PackedSize];
    EXPECT_EQ(water.Pack(packed), int(water.SizeOf()));
    ABE* bodyBack = nullptr;
    ASSERT_EQ(
        ABE_Fabric::getFabric().readGlobalRecord(global.data(), long(global.size()), bodyBack),
        long(global.size()));
    ASSERT_NE(bodyBack, nullptr);
    ASSERT_EQ(bodyBack->classID(), ABS_Water::ClassID);
    auto* body = static_cast<ABS_Water*>(bodyBack);

    const pixelInfo* p = a.getPixelInfo(0, 0);
    const ABV_C* sample = nullptr;
    for (short i = 0; i < p->count; ++i)
        if (p->elements[i]->classID() == ABV_Water::ClassID)
            sample = p->elements[i];
    ASSERT_NE(sample, nullptr);
    std::vector<char> element(size_t(ABE_Fabric::sizeOfElementRecord(*sample)));
    char samplePacked[256];
    EXPECT_EQ(sample->Pack(samplePacked), int(sample->SizeOf()));
    const long n = ABE_Fabric::writeElementRecord(*sample, 0, element.data());
    ASSERT_EQ(n, long(element.size()));
    ABS_C* bodies[] = {body};
    A_Buffer b(2, 1);
    b.initCaches();
    ABE* e = nullptr;
    int32_t glob = -1;
    ASSERT_EQ(ABE_Fabric::getFabric().readElementRecord(element.data(), n, b.getPMR(), bodies, 1, e,
                                                        glob),
              n);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->classID(), ABV_Water::ClassID);
    EXPECT_EQ(static_cast<ABV_Water*>(e)->body, body);
    A_Buffer::RemoveABS(&water);
    // The copy resolves over its own floor with the rebuilt body, listed
    // in water's place.
    A_Buffer::PutABS(body);
    b.PutGFPixel(0, 0, floorDepth, kFloor, 1.0f);
    b.PutABV(0, 0, static_cast<ABV_C*>(e));
    b.flushCaches(0, 1);
    float ob = 0;
    ExpectNearColor(b.Look(b.getPixelInfo(0, 0), 0, 0, ob), c, 1e-6f);
    A_Buffer::RemoveABS(body);

    // Short records, and a body with a number that is not finite, are
    // refused and change nothing.
    ABE* none = nullptr;
    EXPECT_EQ(ABE_Fabric::getFabric().readElementRecord(element.data(), n - 1, nullptr, bodies, 1,
                                                        none, glob),
              -1);
    EXPECT_EQ(body->UnpackChecked(packed, ABS_Water::PackedSize - 1, nullptr), -1);
    const float inf = std::numeric_limits<float>::infinity();
    std::memcpy(packed + 24, &inf, 4);
    EXPECT_EQ(body->UnpackChecked(packed, ABS_Water::PackedSize, nullptr), -1);
    EXPECT_EQ(body->deep_depth, 10.0f);
    delete bodyBack;
}
