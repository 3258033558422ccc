// The shadow samples in an A-buffer: the light a shadow map lets through
// them, and their records packed, rebuilt by class id and unpacked.
#include "plugins/Umbrasample/ShadowSamples.h"

#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
/// The colour and coverage the resolve gives pixel (0, 0).
GFColor Resolved(A_Buffer& a, float& opacity)
{
    return a.Look(a.getPixelInfo(0, 0), 0, 0, opacity);
}
} // namespace

TEST(ShadowSamples, ShadowMapsLetTheRestOfTheLightThrough)
{
    SceneUmbrasample record;
    record.opacity = 0.4f;
    A_Buffer::PutABS(&record);
    A_Buffer a(2, 1);
    a.initCaches();
    a.PutABV(0, 0,
             PixelUmbrasample::create(a.getPMR(), 2.0f, 2.0f, 0.4f, GFColor(1, 1, 1), &record,
                                      ABV_C::FullMask, 1.0f, 2.0f, 5));
    a.flushCaches(0, 1);
    // A point behind the sample receives 0.6 of the light; one in front
    // all of it.
    double depth = 0;
    EXPECT_NEAR(a.transparencyAA(0.5, 0.5, 1.0f, 10.0, depth), 0.6f, 1e-6f);
    EXPECT_EQ(a.transparencyAA(0.5, 0.5, 1.0f, 1.0, depth), 1.0f);
    // Over an opaque blue floor the sample shows 0.4 of its white.
    a.PutGFPixel(0, 0, 10.0f, GFColor(0, 0, 1), 1.0f);
    a.flushCaches(0, 1);
    float o = 0;
    const GFColor c = Resolved(a, o);
    EXPECT_NEAR(c.red, 0.4f, 1e-5f);
    EXPECT_NEAR(c.blue, 1.0f, 1e-5f);
    EXPECT_NEAR(o, 1.0f, 1e-6f);
    A_Buffer::RemoveABS(&record);
}

TEST(ShadowSamples, RecordsRoundTripByClassAndRefuseShortOrBadBytes)
{
    SceneUmbrasample record;
    record.opacity = 0.25f;
    // The surface record as a global record.
    std::vector<char> bytes(size_t(ABE_Fabric::sizeOfGlobalRecord(record)));
    ASSERT_EQ(ABE_Fabric::writeGlobalRecord(record, bytes.data()), long(bytes.size()));
    ABE* back = nullptr;
    ASSERT_EQ(ABE_Fabric::getFabric().readGlobalRecord(bytes.data(), long(bytes.size()), back),
              long(bytes.size()));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->classID(), SceneUmbrasample::ClassID);
    EXPECT_EQ(static_cast<SceneUmbrasample*>(back)->opacity, 0.25f);
    char packed[8] = {0};
    EXPECT_EQ(long(record.Pack(packed)), long(record.SizeOf()));
    // Short, and not an opacity: refused, nothing changed.
    auto* target = static_cast<SceneUmbrasample*>(back);
    EXPECT_EQ(target->UnpackChecked(packed, 3, nullptr), -1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float bad : {-0.5f, 1.5f, nan})
    {
        char b[4];
        std::memcpy(b, &bad, 4);
        EXPECT_EQ(target->UnpackChecked(b, 4, nullptr), -1) << bad;
        EXPECT_EQ(target->opacity, 0.25f);
    }
    delete back;

    // The sample as an element record, tied to body 0 of the reader.
    A_Buffer::PutABS(&record);
    ABV_C* sample = PixelUmbrasample::create(nullptr, 1.0f, 2.0f, 0.5f, GFColor(0.5f, 0, 1),
                                             &record, 0x0F0F0F0Fu, 0.5f, 1.5f, -3);
    ASSERT_NE(sample, nullptr);
    std::vector<char> element(size_t(ABE_Fabric::sizeOfElementRecord(*sample)));
    const long n = ABE_Fabric::writeElementRecord(*sample, sample->globID(), element.data());
    ASSERT_EQ(n, long(element.size()));
    SceneUmbrasample reader;
    ABS_C* bodies[] = {&reader};
    ABE* e = nullptr;
    int32_t glob = -1;
    ASSERT_EQ(
        ABE_Fabric::getFabric().readElementRecord(element.data(), n, nullptr, bodies, 1, e, glob),
        n);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->classID(), PixelUmbrasample::ClassID);
    auto* s = static_cast<PixelUmbrasample*>(e);
    EXPECT_EQ(s->body, &reader);
    EXPECT_EQ(s->zmin, 1.0f);
    EXPECT_EQ(s->zmax, 2.0f);
    EXPECT_EQ(s->opacity, 0.5f);
    EXPECT_EQ(s->mask, 0x0F0F0F0Fu);
    EXPECT_EQ(s->area, 0.5f);
    EXPECT_EQ(s->depth, 1.5f);
    EXPECT_EQ(s->surfID(), -3);
    // A cut record is refused.
    ABE* none = nullptr;
    EXPECT_EQ(ABE_Fabric::getFabric().readElementRecord(element.data(), n - 1, nullptr, bodies, 1,
                                                        none, glob),
              -1);
    EXPECT_EQ(none, nullptr);
    // A record tied to a body of another kind is not taken as a shadow one.
    ABS_PWater water;
    ABS_C* others[] = {&water};
    ABE* foreign = nullptr;
    ASSERT_EQ(ABE_Fabric::getFabric().readElementRecord(element.data(), n, nullptr, others, 1,
                                                        foreign, glob),
              n);
    EXPECT_EQ(static_cast<PixelUmbrasample*>(foreign)->body, nullptr);
    ABE_Fabric::release(foreign, nullptr);
    ABE_Fabric::release(e, nullptr);
    sample->deleteThis(nullptr);
    A_Buffer::RemoveABS(&record);
}
