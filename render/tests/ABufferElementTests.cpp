/*
 * Tests the elements an A-buffer works with (samples, the bodies behind them, backgrounds and
 * atmosphere filters) from their creation by class id to their packing, merging and effect on
 * light. The helpers carry most tests: Build takes an element from the one shared factory, its
 * deleter gives it back to the registry it came from, and Packed turns it into bytes, so that two
 * elements can be compared by content. The factory, the list of bodies and the default atmosphere
 * are shared by the whole process. A test that adds a body or filter to them therefore takes it
 * out again before its local objects end, and later tests count on finding those lists empty of
 * it.
 */
#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "render/GRenderingFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
using Registry = FixedAlloc::PoolManagerRegistry;

// Deleter that hands an element back to the registry it was built with; a null registry stands for
// an element built without one. It keeps a bare pointer, so the registry must outlive the element,
// which the tests ensure by declaring the registry first.
struct Released
{
    Registry* registry;
    void operator()(ABE* e) const { ABE_Fabric::release(e, registry); }
};
using ElementPtr = std::unique_ptr<ABE, Released>;

// An id the factory cannot build gives an empty pointer, for which unique_ptr never runs the
// deleter, so callers test for null before using the result.
ElementPtr Build(GClassID id, Registry* registry)
{
    return ElementPtr(ABE_Fabric::getFabric().build(id, registry), Released{registry});
}

// Packs into a buffer eight bytes longer than needed and filled with 0x5A. For a 40-byte sample
// the buffer has 48 bytes, and byte 40 must still be 0x5A afterwards. The spare bytes also give
// elements of size 0 a real buffer, and they are cut off before returning, so results compare as
// pure content.
std::vector<char> Packed(const ABE& e)
{
    std::vector<char> out(e.SizeOf() + 8, '\x5A');
    EXPECT_EQ(e.Pack(out.data()), int(e.SizeOf()));
    EXPECT_EQ(out[e.SizeOf()], '\x5A') << "wrote past its size";
    out.resize(e.SizeOf());
    return out;
}

void ExpectColor(const GFColor& c, float r, float g, float b, float tol = 1e-5f)
{
    EXPECT_NEAR(c.red, r, tol);
    EXPECT_NEAR(c.green, g, tol);
    EXPECT_NEAR(c.blue, b, tol);
}

/// An atmosphere filter that notes the colour it sees and adds opacity.
class SeeingFilter : public ABF
{
public:
    explicit SeeingFilter(float add) : add(add) { Disable(false); }
    // Halving the colour makes the running order visible: a filter that runs second sees half of
    // what the first one saw. The method is const, which is why the noted colour is mutable.
    void modify(FilterLocalParameters& p) const override
    {
        seen = p.output.color;
        p.output.opacity = add;
        p.output.color = p.output.color * 0.5f;
    }
    float add;
    mutable GFColor seen;
};
} // namespace

// Ties each class to the literal numbers of its id. Records name their class by these two words,
// so a changed id would make bytes packed earlier unreadable even though every class still worked
// by itself.
TEST(ABufferElements, ClassIdsAndFactory)
{
    struct Case
    {
        GClassID id;
        GClassID ref;
    };
    const Case cases[] = {
        {{424884387, 188292187}, ABE::classIDRef()},
        {{1086815684, 896691369}, ABF::classIDRef()},
        {{622004876, 1707216048}, ABS_C::classIDRef()},
        {{1438516269, 960440150}, ABV_C::classIDRef()},
        {{2044075481, 1107956863}, ABG_C::classIDRef()},
        {{1974147269, 1647078660}, ABS_PWater::classIDRef()},
        {{1850240883, 487489046}, ABV_PWater::classIDRef()},
        {{330858397, 1263826545}, ABV_Cover::classIDRef()},
        {{1204768647, 1810195754}, ABV_GrassRoots::classIDRef()},
        {{949582071, 569064155}, ABV_M_MAX::classIDRef()},
        {{302458377, 184572307}, ABV_M_ADD::classIDRef()},
        {{339950724, 1768189134}, ABV_adh::classIDRef()},
        {{419247803, 1203124369}, ABV_id::classIDRef()},
        {{1312564310, 526988858}, ABG_Fill::classIDRef()},
        {{731126725, 213085593}, ABG_PixMap::classIDRef()},
        {{1063082524, 134819386}, ABG_ZBuffer::classIDRef()},
        {{613027864, 1207783758}, ABS_F::classIDRef()},
        {{503668914, 579817979}, ABV_F::classIDRef()},
    };
    std::unique_ptr<Registry> registry(Registry::buildPoolManagerRegistry(16, 16));
    ABE_Fabric& fabric = ABE_Fabric::getFabric();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id.first);
        EXPECT_EQ(c.ref, c.id);
        ABE* proto = fabric.find_by_classID(c.id);
        ASSERT_NE(proto, nullptr);
        EXPECT_EQ(proto->classID(), c.id);
        if (c.id == ABV_F::classIDRef())
        {
            // The atmosphere sample is never copied.
            EXPECT_EQ(fabric.build(c.id, registry.get()), nullptr);
            continue;
        }
        ElementPtr e = Build(c.id, registry.get());
        ASSERT_NE(e, nullptr);
        // The factory must return a new object and not its registered prototype, as the caller is
        // going to change and release what it gets.
        EXPECT_NE(e.get(), proto);
        EXPECT_EQ(e->classID(), c.id);
    }
    EXPECT_EQ(fabric.build(GClassID(1, 2), registry.get()), nullptr);
    EXPECT_EQ(fabric.find_by_classID(GClassID()), nullptr);

    // Samples of the plain size come from the registry's pool.
    FixedAlloc::PoolManager* pool = registry->getPoolManager(sizeof(ABV_C));
    ASSERT_NE(pool, nullptr);
    // The samples of the loop above are already released, so the count is steady here; it must
    // rise by one while the sample lives and fall back when the inner block ends.
    const size_t before = pool->getUsedCount();
    {
        ElementPtr e = Build(ABV_C::classIDRef(), registry.get());
        EXPECT_EQ(pool->getUsedCount(), before + 1);
    }
    EXPECT_EQ(pool->getUsedCount(), before);

    // The atmosphere is wired up at start-up.
    EXPECT_EQ(A_Buffer::get_filters(), fabric.find_by_classID(ABV_F::classIDRef()));
    EXPECT_EQ(ABS_F::the_atmosfere, fabric.find_by_classID(ABS_F::classIDRef()));
    EXPECT_EQ(A_Buffer::get_filters()->getBody(), ABS_F::the_atmosfere);
}

TEST(ABufferElements, PackAndUnpackEveryStockClassBitExact)
{
    std::unique_ptr<Registry> registry(Registry::buildPoolManagerRegistry(16, 16));
    std::mt19937 rng(7);
    struct Case
    {
        GClassID id;
        unsigned size;
    };
    // The common 40 bytes are ten fields of four bytes: two depths, opacity, three colour parts,
    // surface number, mask, area and depth. ABV_id puts its own four bytes in front, which makes
    // 44. Size 0 marks classes that pack nothing, for which Pack and Unpack must return 0.
    const Case fixed[] = {
        {ABV_C::classIDRef(), 40},
        {ABS_PWater::classIDRef(), 28},
        {ABV_PWater::classIDRef(), 40},
        {ABV_Cover::classIDRef(), 40},
        {ABV_GrassRoots::classIDRef(), 40},
        {ABV_M_MAX::classIDRef(), 40},
        {ABV_M_ADD::classIDRef(), 40},
        {ABV_adh::classIDRef(), 40},
        {ABV_id::classIDRef(), 44},
        {ABG_Fill::classIDRef(), 16},
        {ABS_F::classIDRef(), 0},
        {ABE::classIDRef(), 0},
        {ABF::classIDRef(), 0},
        {ABS_C::classIDRef(), 0},
        {ABG_C::classIDRef(), 0},
    };
    for (const Case& c : fixed)
    {
        SCOPED_TRACE(c.id.first);
        // Any bytes (NaN payloads, negative zeros) come back unchanged.
        std::vector<char> bytes(c.size);
        for (char& b : bytes)
            b = char(rng());
        ElementPtr e = Build(c.id, registry.get());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->SizeOf(), c.size);
        EXPECT_EQ(e->Unpack(bytes.data(), nullptr), int(c.size));
        EXPECT_EQ(Packed(*e), bytes);
        ElementPtr copy(e->clone(registry.get(), nullptr), Released{registry.get()});
        // These four classes are left out of the byte comparison because a clone need not equal
        // its source: an ABV_M_MAX clone, for one, gets its far depth set to its near depth.
        if (c.id != ABV_M_MAX::classIDRef() && c.id != ABV_M_ADD::classIDRef() &&
            c.id != ABV_adh::classIDRef() && c.id != ABV_id::classIDRef())
        {
            EXPECT_EQ(Packed(*copy), bytes) << "clone is exact";
        }
    }

    // The field order of a sample, and the id in front of it.
    ABV_id s(2.0f, 0.25f, GFColor(0.5f, 0.75f, 1.0f), -9, 77);
    s.zmax = 3.0f;
    s.mask = 0x0F0F00FFu;
    s.area = 0.5f;
    s.depth = 2.5f;
    const std::vector<char> p = Packed(s);
    const float fields[] = {2.0f, 3.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    // 77 is 0x4D and its low byte comes first, so this comparison holds on a little-endian
    // machine.
    EXPECT_EQ(std::memcmp(p.data(), "\x4D\0\0\0", 4), 0);
    EXPECT_EQ(std::memcmp(p.data() + 4, fields, sizeof fields), 0);
    int32_t id;
    uint32_t mask;
    float tail[2];
    std::memcpy(&id, p.data() + 28, 4);
    std::memcpy(&mask, p.data() + 32, 4);
    std::memcpy(tail, p.data() + 36, 8);
    EXPECT_EQ(id, -9);
    EXPECT_EQ(mask, 0x0F0F00FFu);
    EXPECT_EQ(tail[0], 0.5f);
    EXPECT_EQ(tail[1], 2.5f);

    // Backgrounds that carry pictures.
    PixelMap picture(3, 2, AbstractImage::RGBAlpha);
    picture.set_pixel(2, 1, RGBA_Color(10, 20, 30, 40));
    ABG_PixMap pix(picture, 7.5f, 0.5f);
    Z_Buffer z(2, 3);
    z.PutPixel(1, 2, 4.0f, RGB_Color(1, 2, 3));
    ABG_ZBuffer zb(z);
    for (ABG_C* bg : std::initializer_list<ABG_C*>{&pix, &zb})
    {
        const std::vector<char> bytes = Packed(*bg);
        ElementPtr e = Build(bg->classID(), nullptr);
        EXPECT_EQ(e->UnpackChecked(bytes.data(), long(bytes.size()), nullptr), long(bytes.size()));
        EXPECT_EQ(Packed(*e), bytes);
        // One byte short is refused and leaves the element as it was.
        ElementPtr fresh = Build(bg->classID(), nullptr);
        const std::vector<char> empty = Packed(*fresh);
        EXPECT_EQ(fresh->UnpackChecked(bytes.data(), long(bytes.size()) - 1, nullptr), -1);
        EXPECT_EQ(Packed(*fresh), empty);
    }
    // One of the six pixels was written, at depth 4, which gives the minimum; the five untouched
    // ones keep the empty depth, which gives the maximum.
    EXPECT_EQ(zb.getMinDepth(), 4.0f);
    EXPECT_EQ(zb.getMaxDepth(), Z_Buffer::EmptyDepth);
}

// An element record is a head of four 32-bit words (two for the class id, then the body's index
// and the number of field bytes) followed by the fields. The byte count is what lets a reader step
// over a class it does not know.
TEST(ABufferElements, RecordsAreCheckedAndUnknownClassesSkipped)
{
    std::unique_ptr<Registry> registry(Registry::buildPoolManagerRegistry(16, 16));
    ABE_Fabric& fabric = ABE_Fabric::getFabric();
    ABS_PWater water(GFColor(0, 1, 0), GFColor(0, 0, 1), 10.0f);
    ABV_PWater drop(1, 2, 0.5f, GFColor(1, 0, 0), &water, 0xFFu, 0.25f, 1.5f, 4);
    ABV_id line(3.0f, 1.0f, GFColor(1, 1, 1), 0, 5);

    // Three records: water sample on body 0, a class nobody knows, a line.
    std::vector<char> block(ABE_Fabric::sizeOfElementRecord(drop) + 16 + 12 +
                            ABE_Fabric::sizeOfElementRecord(line));
    // Index 0 refers to the bodies array passed to the reader below, while -1, used for the line,
    // means that the sample has no body.
    long at = ABE_Fabric::writeElementRecord(drop, 0, block.data());
    // Class (5, 6) is registered nowhere. Its head announces 12 field bytes, which stay zero, so
    // the reader has to advance by 16 + 12 = 28 bytes and deliver a null element.
    const int32_t unknown[4] = {5, 6, -1, 12};
    std::memcpy(block.data() + at, unknown, 16);
    at += 16 + 12;
    at += ABE_Fabric::writeElementRecord(line, -1, block.data() + at);
    ASSERT_EQ(at, long(block.size()));

    ABS_C* bodies[] = {&water};
    std::vector<ABE*> read;
    long pos = 0;
    while (pos < long(block.size()))
    {
        ABE* e;
        int32_t g;
        const long n = fabric.readElementRecord(block.data() + pos, long(block.size()) - pos,
                                                registry.get(), bodies, 1, e, g);
        // A fatal check, because the loop only ends if each record moves the position forward; a
        // result of -1 would otherwise send it backwards.
        ASSERT_GT(n, 0);
        pos += n;
        read.push_back(e);
    }
    ASSERT_EQ(read.size(), 3u);
    ASSERT_NE(read[0], nullptr);
    // The pointer comes from the bodies array through the stored index, since an address in the
    // bytes would mean nothing to another process.
    EXPECT_EQ(static_cast<ABV_PWater*>(read[0])->getBody(), &water);
    EXPECT_EQ(Packed(*read[0]), Packed(drop));
    EXPECT_EQ(read[1], nullptr);
    EXPECT_EQ(Packed(*read[2]), Packed(line));
    // The list still holds the null entry of the unknown class, so release is called with null
    // here as well.
    for (ABE* e : read)
        ABE_Fabric::release(e, registry.get());

    // Damaged records: cut short, a size beyond the data, a size the class
    // does not read, a negative size.
    struct Damage
    {
        long cut;
        int32_t size;
    };
    // A cut of 0 offers the whole buffer. The correct size is 44: 10 bytes end inside the head, 20
    // bytes end inside the fields, 400 exceeds the data, 40 and 48 fit the data but differ from
    // what the class reads, and -4 would move backwards.
    const Damage damages[] = {{10, 44}, {20, 44}, {0, 400}, {0, 40}, {0, 48}, {0, -4}};
    for (const Damage& d : damages)
    {
        // Four bytes longer than the line's record of 16 + 44, so that a size of 48 lies within
        // the data and has to be refused on account of the class.
        std::vector<char> rec(16 + 48);
        ABE_Fabric::writeElementRecord(line, -1, rec.data());
        // Byte 12 is where the fourth word of the head, the field size, begins.
        std::memcpy(rec.data() + 12, &d.size, 4);
        // A non-null filler that is never followed: it proves that a refused record sets the
        // pointer to null and does not merely leave it alone.
        ABE* e = reinterpret_cast<ABE*>(1);
        int32_t g;
        const long avail = d.cut ? d.cut : long(rec.size());
        EXPECT_EQ(fabric.readElementRecord(rec.data(), avail, registry.get(), nullptr, 0, e, g), -1)
            << d.cut << " " << d.size;
        EXPECT_EQ(e, nullptr);
    }

    // Global records of a body and a background.
    ABG_Fill fill(GFColor(0.1f, 0.2f, 0.3f), 9.0f);
    std::vector<char> g(ABE_Fabric::sizeOfGlobalRecord(water) +
                        ABE_Fabric::sizeOfGlobalRecord(fill));
    // Global records have a shorter head than element records, 12 bytes against 16; the water body
    // therefore takes 12 + 28 = 40 bytes, and the background starts right after it.
    const long w = ABE_Fabric::writeGlobalRecord(water, g.data());
    ABE_Fabric::writeGlobalRecord(fill, g.data() + w);
    ABE* e1;
    ABE* e2;
    EXPECT_EQ(fabric.readGlobalRecord(g.data(), long(g.size()), e1), 12 + 28);
    EXPECT_EQ(fabric.readGlobalRecord(g.data() + w, long(g.size()) - w, e2), 12 + 16);
    EXPECT_EQ(Packed(*e1), Packed(water));
    EXPECT_EQ(Packed(*e2), Packed(fill));
    ABE_Fabric::release(e1, nullptr);
    ABE_Fabric::release(e2, nullptr);
    // One byte less than the water record. The pointer still holds the address of the element
    // released above, so the reader must overwrite it with null even when it fails.
    EXPECT_EQ(fabric.readGlobalRecord(g.data(), w - 1, e1), -1);
    EXPECT_EQ(e1, nullptr);
}

TEST(ABufferElements, GlueRules)
{
    const GFColor red(1, 0, 0), blue(0, 0, 1);
    // Two samples, followed by what the first must hold after it has absorbed the second.
    struct Case
    {
        const char* what;
        ABV_C a, b;
        float area, opacity;
        GFColor color;
        uint32_t mask;
    };
    // In the disjoint case the opacity is (0.5 x 1 + 0.5 x 0.5) / 1 = 0.75, and red's share of the
    // colour is 0.5 / 0.75 = 2/3. In the equal case the front sample gives 0.5 and lets half of
    // the back one through, 0.25, so again 0.75 in all and 2/3 for the front colour. The side and
    // order cases swap which colour gets the 2/3.
    const Case cases[] = {
        // Disjoint masks add their areas and weight colours by area x opacity.
        {"disjoint", ABV_C(1, 1, 1.0f, red, 0, 0x0000FFFFu, 0.5f, 1),
         ABV_C(2, 2, 0.5f, blue, 0, 0xFFFF0000u, 0.5f, 2), 1.0f, 0.75f,
         GFColor(2.0f / 3, 0, 1.0f / 3), 0xFFFFFFFFu},
        // Equal masks and areas: the front one over the back one.
        {"equal", ABV_C(1, 1, 0.5f, red, 0, 0xFFu, 0.25f, 1),
         ABV_C(2, 2, 0.5f, blue, 0, 0xFFu, 0.25f, 2), 0.25f, 0.75f, GFColor(2.0f / 3, 0, 1.0f / 3),
         0xFFu},
        // The same with B in front.
        {"equal, other first", ABV_C(3, 3, 0.5f, red, 0, 0xFFu, 0.25f, 3),
         ABV_C(2, 2, 0.5f, blue, 0, 0xFFu, 0.25f, 2), 0.25f, 0.75f, GFColor(1.0f / 3, 0, 2.0f / 3),
         0xFFu},
        // Overlapping sides of one surface: +5 lies in front.
        {"sides", ABV_C(1, 3, 0.5f, red, -5, 0xFFu, 1.0f, 1),
         ABV_C(1, 3, 0.5f, blue, 5, 0xFFu, 1.0f, 1), 1.0f, 0.75f, GFColor(1.0f / 3, 0, 2.0f / 3),
         0xFFu},
        // B inside A: the shared part as B's area.
        {"inside", ABV_C(1, 1, 1.0f, red, 0, 0xFFFFu, 0.5f, 1),
         ABV_C(2, 2, 1.0f, blue, 0, 0x00FFu, 0.25f, 2), 0.5f, 1.0f, red, 0xFFFFu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Gluing changes its target, so copies are used and the originals stay available for the
        // checks on depths and surface number.
        ABV_C a = c.a, b = c.b;
        a.glue(&b);
        EXPECT_NEAR(a.area, c.area, 1e-6f);
        EXPECT_NEAR(a.opacity, c.opacity, 1e-6f);
        ExpectColor(a.color, c.color.red, c.color.green, c.color.blue);
        EXPECT_EQ(a.mask, c.mask);
        // The result spans the depth range of both samples, while depth and surface number stay
        // those of the absorbing sample, even if the other one lies in front.
        EXPECT_EQ(a.zmin, std::fmin(c.a.zmin, c.b.zmin));
        EXPECT_EQ(a.zmax, std::fmax(c.a.zmax, c.b.zmax));
        EXPECT_EQ(a.depth, c.a.depth);
        EXPECT_EQ(a.surf_id, c.a.surf_id);
        EXPECT_EQ(b.area, c.b.area) << "the absorbed sample stays as it was";
    }
    // Full masks both fully transparent: opacity 0, and a defined colour.
    ABV_C a(1, 0.0f, red), b(1, 0.0f, blue);
    a.glue(&b);
    EXPECT_EQ(a.opacity, 0.0f);
    EXPECT_FALSE(std::isnan(a.color.red));
}

TEST(ABufferElements, SampleBasics)
{
    // 8-bit colours: alpha is a transparency, colours were multiplied by
    // the opacity (divisor 255.1).
    ABV_C* opaque = ABV_C::create(nullptr, 2.0f, RGBA_Color(51, 102, 255, 0));
    EXPECT_FLOAT_EQ(opaque->opacity, 1.0f - 0.0f);
    ExpectColor(opaque->color, 0.2f, 0.4f, 1.0f);
    // Alpha 255 gives the opacity 0.1 / 255.1, about 0.0004, and not zero, so dividing the colour
    // by it stays finite: (1 / 255) / (0.1 / 255.1) = 2551 / 255, about 10. Colours above 1 are
    // therefore legal in a sample.
    ABV_C* clear = ABV_C::create(nullptr, 2.0f, RGBA_Color(1, 0, 0, 255));
    EXPECT_NEAR(clear->opacity, 1.0f - 255.0f / 255.1f, 1e-7f);
    EXPECT_NEAR(clear->color.red, 2551.0f / 255.0f, 1e-2f);
    opaque->deleteThis(nullptr);
    clear->deleteThis(nullptr);

    // The opacity is 1, but the mask holds only 16 of 32 bits and the area is 0.5, so what lies
    // behind still shows and the sample counts as transparent.
    ABV_C half(0, 0, 1.0f, GFColor(), 0, 0xFFFFu, 0.5f, 0);
    EXPECT_TRUE(half.isTransparent());
    EXPECT_FALSE(ABV_C(1, 1.0f, GFColor()).isTransparent());
    const ABV_C nearer(1, 1.0f, GFColor()), farther(2, 1.0f, GFColor());
    EXPECT_EQ(nearer.compare(&farther), -1);
    EXPECT_EQ(farther.compare(&nearer), 1);
    float o = 0.3f;
    ExpectColor(ABV_C(1, 1.0f, GFColor()).transform(GFColor(0.1f, 0.2f, 0.3f), o, 100.0f), 0.1f,
                0.2f, 0.3f);
    EXPECT_EQ(o, 0.3f);
}

TEST(ABufferElements, StockSamplesAndBodies)
{
    // Water over half its scale: half the incoming colour, a quarter of
    // each water colour, opacity 0.5.
    ABS_PWater water(GFColor(0, 1, 0), GFColor(0, 0, 1), 10.0f);
    float o = 0.0f;
    ExpectColor(water.mix(GFColor(1, 0, 0), o, 5.0f), 0.5f, 0.25f, 0.25f);
    EXPECT_FLOAT_EQ(o, 0.5f);
    // A scale of zero must not lead to a division: any positive thickness gives the second water
    // colour at full opacity, and zero thickness changes nothing. A NaN thickness, tried on the
    // first body, also leaves the colour alone.
    ABS_PWater flat(GFColor(0, 1, 0), GFColor(0, 0, 1), 0.0f);
    o = 0.0f;
    ExpectColor(flat.mix(GFColor(1, 0, 0), o, 0.5f), 0, 0, 1);
    EXPECT_FLOAT_EQ(o, 1.0f);
    o = 0.25f;
    ExpectColor(flat.mix(GFColor(1, 0, 0), o, 0.0f), 1, 0, 0);
    EXPECT_FLOAT_EQ(o, 0.25f);
    o = 0.0f;
    ExpectColor(water.mix(GFColor(1, 0, 0), o, std::nanf("")), 1, 0, 0);

    // Modifiers.
    ABV_M_MAX sub(1.0f, 1.0f, GFColor(0.5f, 0.5f, 0.5f));
    o = 0.0f;
    ExpectColor(sub.mix(GFColor(0.2f, 0.5f, 1.0f), o), 0, 0, 0.5f);
    EXPECT_FLOAT_EQ(o, 1.0f);
    ABV_M_ADD tint(1.0f, 0.5f, GFColor(1, 0, 0));
    o = 0.0f;
    ExpectColor(tint.mix(GFColor(1, 1, 1), o), 0.5f, 1, 1);
    ABV_M_MAX stretched = sub;
    stretched.zmax = 4.0f;
    ABV_C* copy = static_cast<ABV_C*>(stretched.clone(nullptr, nullptr));
    EXPECT_EQ(copy->zmax, copy->zmin);
    EXPECT_EQ(copy->classID(), ABV_M_MAX::classIDRef());
    copy->deleteThis(nullptr);

    // Priorities and id samples.
    EXPECT_EQ(ABV_Cover().priority(), 1);
    EXPECT_EQ(ABV_GrassRoots().priority(), -1);
    EXPECT_EQ(ABV_C().priority(), 0);
    // Immediate gluing needs the same id on both sides and the same kind of sample; a plain sample
    // at the same depth is refused.
    ABV_id a(1, 1, GFColor(), 0, 7), b(1, 1, GFColor(), 0, 7), c(1, 1, GFColor(), 0, 8);
    ABV_C plain(1, 1, GFColor());
    EXPECT_TRUE(a.immediateGlue(&b));
    EXPECT_FALSE(a.immediateGlue(&c));
    EXPECT_FALSE(a.immediateGlue(&plain));

    // A water sample carries its body's number and changes colours over
    // the distance behind its near depth.
    ABS_PWater body(GFColor(0, 1, 0), GFColor(0, 0, 1), 10.0f);
    // The number returned is the body's place among the shared bodies, and the sample reports that
    // same number through globID.
    const long id = A_Buffer::PutABS(&body);
    ABV_PWater drop(2, 3, 0.0f, GFColor(), &body, ~0u, 1.0f, 2.0f, 1);
    EXPECT_EQ(drop.globID(), id);
    EXPECT_TRUE(drop.isTransparent());
    o = 0.0f;
    // From the near depth 2 to 7 there are 5 units of water, half the scale of 10, hence the same
    // colours as mixing over 5 above.
    ExpectColor(drop.transform(GFColor(1, 0, 0), o, 7.0f), 0.5f, 0.25f, 0.25f);
    // A body listed twice is listed once, and one removal leaves nothing
    // behind to point at it.
    const long before = A_Buffer::GetABSCount();
    EXPECT_EQ(A_Buffer::PutABS(&body), id);
    EXPECT_EQ(A_Buffer::GetABSCount(), before);
    // The body is a local object, so it has to leave the shared list before the test ends, or the
    // list would point at a dead object.
    A_Buffer::RemoveABS(&body);
    for (long i = 0; i < A_Buffer::GetABSCount(); ++i)
        EXPECT_NE(A_Buffer::GetABS(i), &body);

    // Backgrounds.
    PixelMap pic(2, 2, AbstractImage::RGBAlpha);
    pic.set_pixel(1, 0, RGBA_Color(255, 0, 0, 51));
    ABG_PixMap bg(pic, 6.0f, 0.5f);
    Projector projector;
    ABV_C* s = bg.getABV(1, 0, projector, nullptr);
    // Alpha 51 is a transparency of 51 / 255 = 0.2, so the opacity is 0.8, and the background's
    // factor of 0.5 brings it to 0.4.
    EXPECT_FLOAT_EQ(s->opacity, 0.4f);
    EXPECT_EQ(s->zmin, 6.0f);
    ExpectColor(s->color, 1, 0, 0);
    s->deleteThis(nullptr);
    std::unique_ptr<ABE> bgCopy(bg.clone(nullptr, nullptr));
    // A clone starts with the factor 1 and does not take over the original's 0.5.
    EXPECT_EQ(static_cast<ABG_PixMap*>(bgCopy.get())->opacity_factor, 1.0f);
    ABG_Fill fill(GFColor(0.5f, 0.5f, 0.5f), 3.0f);
    s = fill.getABV(5, 5, projector, nullptr);
    EXPECT_FALSE(s->isTransparent());
    EXPECT_EQ(fill.getDepth(9, 9, projector), 3.0f);
    s->deleteThis(nullptr);
}

TEST(ABufferElements, AtmosphereAppliesItsFilters)
{
    ABS_F* air = ABS_F::the_atmosfere;
    ASSERT_NE(air, nullptr);
    // The filters go into the default atmosphere shared by all tests, so the numbers below hold
    // only if no other filter was left in it.
    ASSERT_EQ(air->first_filters.getCount(), 0);
    ABV_C* sample = A_Buffer::get_filters();

    // No filters: unchanged.
    float o = 0.25f;
    ExpectColor(sample->transform(nullptr, GFColor(2, 1, 0.5f), o, 0, 0, 10.0f), 2, 1, 0.5f);
    EXPECT_EQ(o, 0.25f);

    // Filters see colours scaled into range; the first list runs from the
    // last; disabled ones are skipped.
    SeeingFilter first(0.5f), second(0.5f), off(0.9f);
    off.Disable(true);
    air->first_filters.insert(&first);
    air->first_filters.insert(&second);
    air->first_filters.insert(&off);
    o = 0.0f;
    // The largest part, 2, scales the colour to (1, 0.5, 0.25). The filter inserted second halves
    // it, the first halves it again to (0.25, 0.125, 0.0625), and scaling back by 2 gives the
    // expected result. The opacities combine as 1 - 0.5 x 0.5 = 0.75.
    const GFColor c = sample->transform(nullptr, GFColor(2, 1, 0.5f), o, 0, 0, 10.0f);
    // Done right after the call because the filters live on the stack; the list must forget them
    // without deleting them.
    air->first_filters.remove_all();
    ExpectColor(second.seen, 1, 0.5f, 0.25f);
    ExpectColor(first.seen, 0.5f, 0.25f, 0.125f);
    ExpectColor(off.seen, 0, 0, 0);
    ExpectColor(c, 0.5f, 0.25f, 0.125f);
    EXPECT_FLOAT_EQ(o, 0.75f);
}

TEST(ABufferElements, OnlyAPlainAtmosphereWithoutFiltersPassesLightThrough)
{
    // This class and OwnElement change nothing and even inherit the class id, yet must be refused:
    // a derived class could alter light, so only the exact stock classes count as passing it
    // through, and the id cannot tell them apart.
    class OwnAir : public ABS_F
    {
    };
    class OwnElement : public ABV_F
    {
    };
    ABS_F plainAir, filteredFirst, filteredSecond;
    OwnAir ownAir;
    SeeingFilter fog(0.5f);
    filteredFirst.first_filters.insert(&fog);
    filteredSecond.second_filters.insert(&fog);
    ABV_F bare, overPlain(&plainAir), overFirst(&filteredFirst), overSecond(&filteredSecond),
        overOwn(&ownAir);
    OwnElement own;
    ABV_C plain(1.0f, 1.0f, GFColor());
    // A null filter does not pass, whereas an element without an atmosphere does. One filter in
    // either of the two lists is enough to refuse.
    const struct
    {
        const char* what;
        const ABV_C* filter;
        bool passes;
    } cases[] = {
        {"none", nullptr, false},
        {"the buffer's", A_Buffer::get_filters(), true},
        {"without atmosphere", &bare, true},
        {"plain atmosphere", &overPlain, true},
        {"a first filter", &overFirst, false},
        {"a second filter", &overSecond, false},
        {"an atmosphere of another class", &overOwn, false},
        {"an element of another class", &own, false},
        {"a plain sample", &plain, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ABV_F::PassesThrough(c.filter), c.passes) << c.what;
    // The filter was declared after the atmospheres and so is destroyed before them; emptying the
    // lists first keeps them from holding a pointer to it.
    filteredFirst.first_filters.remove_all();
    filteredSecond.second_filters.remove_all();
}

TEST(ABufferElements, RenderingFiltersPutTheirElementIntoTheAtmosphere)
{
    class Foggy : public GRenderingFilter
    {
    public:
        // The filter takes ownership of the element given here, so nothing in the test deletes it.
        Foggy() { set_shadik(new SeeingFilter(0.1f)); }
    };
    ABFList& list = ABS_F::the_atmosfere->first_filters;
    {
        Foggy f;
        f.InsertShadik();
        ASSERT_EQ(list.getCount(), 1);
        EXPECT_EQ(list.at(0), f.get_shadik());
        f.turn_off(1);
        EXPECT_TRUE(list.at(0)->isDisabled());
        f.RemoveShadik();
        EXPECT_EQ(list.getCount(), 0);
        // Put back on purpose, so that the end of this block destroys a filter whose element is
        // still listed, the case in which a forgotten removal would leave a dangling pointer in
        // the shared atmosphere.
        f.InsertShadik();
    }
    // The filter took its element out and deleted it.
    EXPECT_EQ(list.getCount(), 0);
}
