// The sky geometries as A-buffer elements: class ids, packing and rebuilding
// by class id, hostile packed records, the base's samples and the depth
// override of depth-buffer backgrounds.
#include "plugins/Skysample/tests/SkyTestSupport.h"

#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <typeinfo>

using namespace skytest;

namespace
{
// Compares exactly, with no tolerance, since equal parameters put through the same arithmetic must
// give equal bits. A NaN in either sample fails too, as NaN equals nothing.
void ExpectSameSample(const SurfaceLocalParameters& a, const SurfaceLocalParameters& b,
                      const std::string& what)
{
    EXPECT_EQ(a.output.opacity, b.output.opacity) << what;
    EXPECT_EQ(a.output.depth, b.output.depth) << what;
    EXPECT_EQ(a.output.color.red, b.output.color.red) << what;
    EXPECT_EQ(a.output.color.green, b.output.color.green) << what;
    EXPECT_EQ(a.output.color.blue, b.output.color.blue) << what;
}
} // namespace

// The literal halves pin the ids themselves. Records carry the id in their header and elements are
// built by looking it up, so a changed id would leave records already written without a reader.
TEST(SkyGeometryClasses, IdsAndPrototypesAsPublished)
{
    struct Row
    {
        GClassID id;
        GClassID ref;
        uint32_t first, second;
    };
    const Row rows[] = {
        {ABG_SkyLayer::ClassID, ABG_SkyLayer::classIDRef(), 0x570F5D3B, 0x6D6F4998},
        {ABG_RampLayer::ClassID, ABG_RampLayer::classIDRef(), 0x5FE239CD, 0x7DEB43A6},
        {ABG_Sun::ClassID, ABG_Sun::classIDRef(), 0x4A325B79, 0x3FFC6D5D},
        {ABG_Moon::ClassID, ABG_Moon::classIDRef(), 0x1C59EB2D, 0xA163ED15},
        {ABG_Halo::ClassID, ABG_Halo::classIDRef(), 0x2D6A0C3E, 0xB2640E26},
        {ABG_RandomStars::ClassID, ABG_RandomStars::classIDRef(), 0x7F5E1524, 0x617F4F1B},
    };
    for (const Row& r : rows)
    {
        EXPECT_EQ(uint32_t(r.id.first), r.first);
        EXPECT_EQ(uint32_t(r.id.second), r.second);
        // The library's prototypes gave each class its id.
        EXPECT_EQ(r.ref, r.id);
        const ABE* prototype = ABE_Fabric::getFabric().find_by_classID(r.id);
        ASSERT_NE(prototype, nullptr) << r.first;
        EXPECT_EQ(prototype->classID(), r.id);
    }
}

// Takes each case through four forms: the original, one rebuilt by the checked reader, one by the
// unchecked reader, and a clone. Bytes are compared first, then samples, because equal bytes alone
// would not show state derived while unpacking.
TEST(SkyGeometryPacking, RebuiltByClassIdGivesTheSameSamples)
{
    Matrix3D turn;
    const Projector view = TurnedView(turn);
    int seed = 1;
    for (const GeometryCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ABG_SkyLayer> g = c.make();
        EXPECT_EQ(g->classID(), c.id);
        const std::vector<char> bytes = Packed(*g);
        // Packed() cuts the buffer to the count Pack returned, so this holds Pack and SizeOf to
        // the same figure.
        EXPECT_EQ(bytes.size(), size_t(g->SizeOf()));

        std::unique_ptr<ABE> built(ABE_Fabric::getFabric().build(c.id, nullptr));
        ASSERT_NE(built, nullptr);
        auto* rebuilt = dynamic_cast<ABG_SkyLayer*>(built.get());
        ASSERT_NE(rebuilt, nullptr);
        // The cast above accepts any subclass of the base; typeid asks for the very same class.
        EXPECT_EQ(typeid(*rebuilt), typeid(*g));
        EXPECT_EQ(rebuilt->UnpackChecked(bytes.data(), long(bytes.size()), nullptr),
                  long(bytes.size()));
        EXPECT_EQ(rebuilt->SizeOf(), g->SizeOf());
        // Packing again shows a packed field that was skipped or misread even where no sampled ray
        // depends on it.
        EXPECT_EQ(Packed(*rebuilt), bytes);
        // The unchecked reader reads the same.
        std::unique_ptr<ABE> again(ABE_Fabric::getFabric().build(c.id, nullptr));
        // Reading from a copy keeps bytes untouched as the reference for the comparison below.
        std::vector<char> copy = bytes;
        EXPECT_EQ(again->Unpack(copy.data(), nullptr), int(bytes.size()));
        EXPECT_EQ(Packed(*again), bytes);
        // A clone has no owner and shades alike.
        int owner = 0;
        // Set before cloning: with no owner on the original, a null owner on the clone would prove
        // nothing.
        g->setOwner(&owner);
        std::unique_ptr<ABE> cloned(g->clone(nullptr, nullptr));
        EXPECT_EQ(static_cast<ABG_SkyLayer*>(cloned.get())->getOwner(), nullptr);

        // Counts rays with some opacity. Without it the comparisons could pass on rays that all
        // miss: a shape a few hundredths wide is rarely hit by 500 directions spread over the
        // whole sphere.
        int shown = 0;
        // Rays of the view's local system, half of them near the shape.
        for (const Vector3D& d :
             Directions(unsigned(seed++), 500, turn.inversed() & c.centre, 0.02))
        {
            const SurfaceLocalParameters a = Shade(*g, view, d), b = Shade(*rebuilt, view, d),
                                         k = Shade(*static_cast<ABG_SkyLayer*>(cloned.get()), view,
                                                   d);
            ExpectSameSample(a, b, "rebuilt");
            ExpectSameSample(a, k, "cloned");
            shown += a.output.opacity > 0;
        }
        if (c.name != "SkyLayer")
        {
            EXPECT_GT(shown, 20) << "the directions must reach the shape";
        }
    }
}

// A refusal is -1 and must leave the element as it was, which is checked by packing it before and
// after.
TEST(SkyGeometryPacking, HostileRecordsAreRefusedAndChangeNothing)
{
    for (const GeometryCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        const std::vector<char> bytes = Packed(*c.make());
        std::unique_ptr<ABE> e(ABE_Fabric::getFabric().build(c.id, nullptr));
        const std::vector<char> before = Packed(*e);
        // Every short record is refused.
        for (size_t n = 0; n < bytes.size(); ++n)
        {
            // A fresh vector of n bytes for each length lets a memory checker see a read past the
            // end. At n = 0 the vector is empty and its data() may be null.
            std::vector<char> shorter(bytes.begin(), bytes.begin() + long(n));
            ASSERT_EQ(e->UnpackChecked(shorter.data(), long(n), nullptr), -1) << n;
        }
        // Compared once after all the prefixes, so a field left changed by a refused record shows
        // here.
        EXPECT_EQ(Packed(*e), before);
    }

    // Counts that the bytes cannot hold, at the offsets the layouts give.
    struct Count
    {
        const char* name;
        GClassID id;
        size_t at;
        int32_t value;
    };
    // Each kind of count gets a huge value and a negative one. The small values are the nearest
    // misses: the Ramp case inserts 3 colours and the row claims 4, SunWithSpikes has 12 spikes
    // and the row claims 13. 0x40000000 is 2^30, which times any multiple of four wraps to 0 in 32
    // bits, so a size computed that narrowly would look small.
    const Count counts[] = {
        {"Ramp", ABG_RampLayer::ClassID, 33, 0x7FFFFFFF},
        {"Ramp", ABG_RampLayer::ClassID, 33, -1},
        {"Ramp", ABG_RampLayer::ClassID, 33, 4},
        {"SunWithSpikes", ABG_Sun::ClassID, 132, 0x7FFFFFFF},
        {"SunWithSpikes", ABG_Sun::ClassID, 132, -3},
        {"SunWithSpikes", ABG_Sun::ClassID, 132, 13},
        {"MoonWithPicture", ABG_Moon::ClassID, 147 + 4, 0x7FFFFFFF},
        {"MoonWithPicture", ABG_Moon::ClassID, 147 + 8, 0x40000000},
        {"MoonWithPicture", ABG_Moon::ClassID, 147 + 8, -5},
    };
    for (const Count& k : counts)
    {
        SCOPED_TRACE(std::string(k.name) + " " + std::to_string(k.value));
        // Rows find their geometry by name, so a case renamed in Cases() must be renamed in the
        // table too; a row without a match checks nothing.
        for (const GeometryCase& c : Cases())
            if (c.name == k.name)
            {
                std::vector<char> bytes = Packed(*c.make());
                // Copied bytewise because offsets such as 33 and 151 are not aligned for an
                // int32_t.
                std::memcpy(bytes.data() + k.at, &k.value, 4);
                std::unique_ptr<ABE> e(ABE_Fabric::getFabric().build(k.id, nullptr));
                const std::vector<char> before = Packed(*e);
                EXPECT_EQ(e->UnpackChecked(bytes.data(), long(bytes.size()), nullptr), -1);
                EXPECT_EQ(Packed(*e), before);
                // The A-buffer's record reader refuses the record too.
                std::vector<char> record(12 + bytes.size());
                // The header is the body's length and the two id halves, 4 bytes each, hence the
                // 12. Length and id are both correct here, so only the bad count can be the cause
                // of the refusal.
                const int32_t n = int32_t(bytes.size());
                std::memcpy(record.data(), &n, 4);
                std::memcpy(record.data() + 4, &k.id.first, 4);
                std::memcpy(record.data() + 8, &k.id.second, 4);
                std::memcpy(record.data() + 12, bytes.data(), bytes.size());
                ABE* read = nullptr;
                EXPECT_EQ(ABE_Fabric::getFabric().readGlobalRecord(record.data(),
                                                                   long(record.size()), read),
                          -1);
                EXPECT_EQ(read, nullptr);
            }
    }
}

// The base class has no shape of its own: a null sample at every pixel, yet a depth that is the
// same for each of them. 4321 is exact in a float, so equality is fair.
TEST(SkyGeometryBase, PlainLayerShowsNothingAndKeepsOneDepth)
{
    ABG_SkyLayer g(4321.0, 0);
    const Projector view = View(16, 12, Vector3D(0, 1, 0), 20);
    for (long y = 0; y < 12; ++y)
        for (long x = 0; x < 16; ++x)
        {
            EXPECT_EQ(g.getABV(x, y, view, nullptr), nullptr);
            EXPECT_EQ(g.getDepth(x, y, view), 4321.0f);
        }
    EXPECT_EQ(g.getMinDepth(), 4321.0f);
    EXPECT_EQ(g.getMaxDepth(), 4321.0f);
    EXPECT_TRUE(g.isTransparent());
}

// Modes 1 and 2 select their own classes; 3 and -1 stand for values out of range, which fall back
// to the plain sample as mode 0 does.
TEST(SkyGeometryBase, MixModeChoosesTheSampleClass)
{
    struct Row
    {
        int mode;
        // A reference, because type_info cannot be copied; the objects live as long as the
        // program.
        const std::type_info& type;
    };
    const Row rows[] = {{0, typeid(ABV_C)},
                        {1, typeid(ABV_M_ADD)},
                        {2, typeid(ABV_M_MAX)},
                        {3, typeid(ABV_C)},
                        {-1, typeid(ABV_C)}};
    const Projector view = View(8, 8, Vector3D(0, 1, 0.5), 10);
    ABG_RampLayer defaults;
    for (const Row& r : rows)
    {
        ABG_RampLayer ramp(700.0, r.mode, 1.0f, 0.0f, 0.0f, 0.0f, 0.5f, true, defaults.ramp());
        ABV_C* s = ramp.getABV(4, 4, view, nullptr);
        ASSERT_NE(s, nullptr);
        // The exact class matters: a cast to ABV_C would succeed for the other modes as well, as
        // getABV already returns that type.
        EXPECT_EQ(typeid(*s), r.type) << r.mode;
        EXPECT_EQ(s->zmin, 700.0f);
        EXPECT_FLOAT_EQ(s->opacity, 0.5f);
        // The sample belongs to the caller. The null here matches the one given to getABV.
        s->deleteThis(nullptr);
    }
}

// Three elements share the buffer: a depth buffer, a fill at 200 and a sky at 1000. The fill lies
// beyond the limit of 100 as well, so its unchanged depth shows that OnDraw picks elements by
// class and not by depth alone.
TEST(SkyGeometryBase, OnDrawMovesOnlyFarDepthBufferPixels)
{
    A_Buffer a(4, 3);
    a.initCaches();
    Z_Buffer z(4, 3);
    // Values on both sides of the limit of 100: 99.5 stays, while 100 itself, 100.25, 150 and 1e20
    // move.
    const float depths[3][4] = {{5, 99.5f, 100, 1e20f}, {50, 150, 7, 100.25f}, {1, 2, 3, 4}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
        {
            z.SetPixel(x, y, RGB_Color(10, 20, 30));
            z.SetDepth(x, y, depths[y][x]);
        }
    // Only the addresses count; they tell the elements apart by owner.
    int owner1 = 0, owner2 = 0, owner3 = 0;
    ASSERT_TRUE(a.putABG(&owner1, new ABG_ZBuffer(z)));
    ASSERT_TRUE(a.putABG(&owner2, new ABG_Fill(GFColor(0, 1, 0), 200.0f)));
    ABG_SkyLayer sky(1000.0, 0);
    // The buffer gets a heap clone, since sky lives on the stack and is used again below.
    ASSERT_TRUE(a.putABG(&owner3, static_cast<ABG_SkyLayer*>(sky.clone(nullptr, nullptr))));

    sky.OnDraw(&a, 100.0f);
    // Found by class id, so the test does not rely on the order in which the buffer keeps its
    // elements.
    ABG_ZBuffer* moved = nullptr;
    for (long i = 0; i < a.getABGsCount(); ++i)
        if (a.getABG(i)->classID() == ABG_ZBuffer::classIDRef())
            moved = static_cast<ABG_ZBuffer*>(a.getABG(i));
        else
            EXPECT_EQ(a.getABG(i)->getMinDepth(),
                      a.getABG(i)->getOwner() == &owner2 ? 200.0f : 1000.0f);
    ASSERT_NE(moved, nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const float d = depths[y][x];
            EXPECT_EQ(moved->getZBuffer().GetDepth(x, y), d >= 100.0f ? 2002.0f : d)
                << x << "," << y;
        }
    // The element's range must follow its pixels: the deepest was 1e20 before the call and is 2002
    // after it.
    EXPECT_EQ(moved->getMinDepth(), 1.0f);
    EXPECT_EQ(moved->getMaxDepth(), 2002.0f);
}

TEST(SkyGeometryFrame, DegenerateDirectionsStayFinite)
{
    // Both are parallel to the Z axis, where a cross product with that axis is zero and cannot be
    // normalized. The second is also not of unit length, yet the axes must be.
    for (const Vector3D& up : {Vector3D(0, 0, 1), Vector3D(0, 0, -2)})
    {
        const skysample::SunFrame f = skysample::SunFrame::Of(up);
        for (const Vector3D& v : {f.X, f.Y, f.Z})
        {
            EXPECT_TRUE(v.is_finite());
            EXPECT_NEAR(v.length(), 1.0, 1e-12);
        }
        EXPECT_NEAR(f.X & f.Y, 0.0, 1e-12);
        EXPECT_NEAR(f.X & f.Z, 0.0, 1e-12);
        // A ray along Z (or against it) has no horizontal angle.
        double a0, a1, a2;
        f.angles(f.Z, a0, a1, a2);
        EXPECT_EQ(a1, 0.0);
        // The third angle runs from 0 along Z to 1 against it. The tolerance is wider than for the
        // axes because an inverse cosine near 1 turns a rounding error of 1e-16 into about 1e-8.
        EXPECT_NEAR(a2, 0.0, 1e-7);
        f.angles(-f.Z, a0, a1, a2);
        EXPECT_EQ(a1, 0.0);
        EXPECT_NEAR(a2, 1.0, 1e-7);
    }
}

TEST(SkyGeometryMoon, FlatDiskDrawsNothingAndThePictureIsItsOwn)
{
    const Vector3D dir(0, 1, 0);
    // The view reaches only 4.5 / 200 = 0.0225 to each side of dir, so all 81 pixels look close to
    // the moon's centre.
    const Projector view = View(9, 9, dir, 200);
    // Either radius being zero is enough to draw nothing; dividing by it would give infinities or
    // NaN.
    for (const auto& [rx, ry] : {std::pair(0.0, 0.05), std::pair(0.05, 0.0), std::pair(0.0, 0.0)})
    {
        ABG_Moon flat(100.0, 0, dir, GFColor(1, 1, 1), GFColor(), GFColor(0.1f, 0.1f, 0.1f), false,
                      rx, ry, 0, 0, 0, 0.1, 3.0, 0.0, false, false, 0, nullptr);
        for (long y = 0; y < 9; ++y)
            for (long x = 0; x < 9; ++x)
                EXPECT_EQ(flat.getABV(x, y, view, nullptr), nullptr) << rx << " " << ry;
    }

    PixelMap picture = MoonPicture(16);
    ABG_Moon moon(100.0, 0, dir, GFColor(1, 1, 1), GFColor(), GFColor(0.1f, 0.1f, 0.1f), false,
                  0.05, 0.05, 0, 0, 0, 0.1, std::numbers::pi, 0.0, true, false, 0, &picture);
    const SurfaceLocalParameters before = Shade(moon, view, dir);
    // The sample must be visibly lit, or the comparison after blackening the picture could pass as
    // 0 against 0.
    EXPECT_GT(before.output.color.red, 0.3f);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            picture.set_pixel(x, y, RGB_Color(0, 0, 0));
    const SurfaceLocalParameters after = Shade(moon, view, dir);
    // Equal only if the moon copied the pixels when it was made; the caller may change or free its
    // picture afterwards.
    EXPECT_EQ(after.output.color.red, before.output.color.red);
    // Without a picture the flag does not hold.
    ABG_Moon bare(100.0, 0, dir, GFColor(1, 1, 1), GFColor(), GFColor(), false, 0.05, 0.05, 0, 0, 0,
                  0.1, 3.0, 0.0, true, false, 0, nullptr);
    EXPECT_FALSE(bare.uses_image());
    // With no picture the record is the fixed head alone.
    EXPECT_EQ(bare.SizeOf(), ABG_Moon::PackedHead);
}
