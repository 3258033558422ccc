// The haze speck in an A-buffer: refused when its numbers break the
// contract, composited over what lies behind it as a translucent slab, and
// rebuilt by class from its packed record.
#include "plugins/Volhazesample/HazeSpeck.h"

#include "render/A_Buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(HazeSpeck, RefusesBadNumbersAndCompositesAsASlab)
{
    const GFColor haze(0.8f, 0.6f, 0.4f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float zNear, zFar, opacity;
    } refused[] = {{5, 4, 0.5f},  {nan, 4, 0.5f}, {1, 4, 0.0f},
                   {1, 4, 1e-7f}, {1, 4, 1.5f},   {1, 4, nan}};
    for (const Case& c : refused)
        EXPECT_EQ(VolumetricHazeSpeckShadik::create(nullptr, c.zNear, c.zFar, c.opacity, haze, 7),
                  nullptr)
            << c.zNear << " " << c.zFar << " " << c.opacity;

    // Over an opaque blue surface at depth 10: 0.25 of the haze's colour
    // and 0.75 of the blue.
    A_Buffer a(2, 1);
    a.initCaches();
    a.PutGFPixel(0, 0, 10.0f, GFColor(0, 0, 1), 1.0f);
    ABV_C* speck = VolumetricHazeSpeckShadik::create(a.getPMR(), 3.0f, 10.0f, 0.25f, haze, 7);
    ASSERT_NE(speck, nullptr);
    EXPECT_EQ(speck->classID(), VolumetricHazeSpeckShadik::ClassID);
    ASSERT_TRUE(a.insert(a.getPixelInfo(0, 0), speck));
    a.drawPixel(0, 0);
    const RGBA_Color c = a.get_rgba(0, 0);
    EXPECT_NEAR(c.red, 0.25 * 0.8 * 255, 1.0);
    EXPECT_NEAR(c.green, 0.25 * 0.6 * 255, 1.0);
    EXPECT_NEAR(c.blue, (0.25 * 0.4 + 0.75) * 255, 1.0);

    // The packed record brings back a speck of the same class and numbers.
    char bytes[256];
    const long n = ABE_Fabric::writeElementRecord(*speck, -1, bytes);
    ABE* back = nullptr;
    int32_t body = 0;
    ASSERT_EQ(ABE_Fabric::getFabric().readElementRecord(bytes, n, nullptr, nullptr, 0, back, body),
              n);
    ASSERT_NE(back, nullptr);
    auto* b = static_cast<ABV_C*>(back);
    EXPECT_EQ(b->classID(), VolumetricHazeSpeckShadik::ClassID);
    EXPECT_EQ(b->zmin, 3.0f);
    EXPECT_EQ(b->zmax, 10.0f);
    EXPECT_EQ(b->opacity, 0.25f);
    EXPECT_EQ(b->surfID(), 7);
    ABE_Fabric::release(back, nullptr);
}
