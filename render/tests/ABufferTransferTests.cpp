// Backgrounds, caches, the object stream and the packed-line transfer of
// the A-buffer.
#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "render/Fog.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace rendertest;

namespace
{
constexpr float kTransferFar = 3.4028235e38f;
const GFColor kTransferRed(1, 0, 0), kTransferGreen(0, 1, 0), kTransferBlue(0, 0, 1);

void ExpectTransferColor(const GFColor& c, const GFColor& want, float tol = 1e-5f)
{
    EXPECT_NEAR(c.red, want.red, tol);
    EXPECT_NEAR(c.green, want.green, tol);
    EXPECT_NEAR(c.blue, want.blue, tol);
}

/// Sets both cache sizes for a scope.
struct CacheSizes
{
    short insert = A_Buffer::getInsertCacheSize(), draw = A_Buffer::getDrawCacheSize();
    CacheSizes(short i, short d)
    {
        A_Buffer::setInsertCacheSize(i);
        A_Buffer::setDrawCacheSize(d);
    }
    ~CacheSizes()
    {
        A_Buffer::setInsertCacheSize(insert);
        A_Buffer::setDrawCacheSize(draw);
    }
};

/// The picture bytes of a buffer.
std::vector<RGBA_Color> Picture(const A_Buffer& a)
{
    std::vector<RGBA_Color> out;
    for (int y = 0; y < a.get_height(); ++y)
        for (int x = 0; x < a.get_width(); ++x)
            out.push_back(a.get_rgba(x, y));
    return out;
}

/// Quads rendered through the sink into a buffer with caches.
std::vector<RGBA_Color> RenderWithCaches(short size)
{
    CacheSizes sizes(size, size);
    const int w = 24, h = 20;
    A_Buffer a(w, h);
    a.ClearBuffer(RGB_Color(0, 0, 0));
    a.set_fill(GFColor(0.1f, 0.2f, 0.3f), 1.0f, kTransferFar);
    a.initCaches();
    GFilledPolygonRenderer r;
    r.setProjectorInfo(PixelAlignedView(w, h));
    r.setIO(new GRendererABufferInputOutput(a), true);
    r.set_antialiasing_scheme(1);
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    ConstantEvaluator red(kTransferRed), glass(GFColor(0, 0.5f, 1), 0.4f),
        green(kTransferGreen, 0.7f);
    auto quad = [&r](double x0, double y0, double x1, double y1, double z, ConstantEvaluator& e)
    {
        r.setEvaluator(&e, false);
        GRenderablePolygon p(4);
        const Vector3D c[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z + 1}, {x0, y1, z + 1}};
        for (int i = 0; i < 4; ++i)
        {
            p.at(i)->position = c[i];
            p.at(i)->normal = Vector3D(0, 0, -1);
        }
        r.putPolygon(p, GRenderer::kClipToView, GRenderer::kBothSides);
    };
    quad(1.5, 1.25, 20.5, 17.75, 20.0, red);
    quad(3.3, 2.1, 11.6, 15.9, 8.0, glass);  // two halves of one pane:
    quad(11.6, 2.1, 18.2, 15.9, 8.0, glass); // fragments glue on the seam
    quad(6.7, 6.2, 22.9, 12.4, 5.0, green);
    quad(0.0, 14.5, 9.5, 19.5, 12.0, glass);
    r.setEvaluator(nullptr, false);
    a.flushCaches(0, w - 1);
    // Every pixel shows what its list resolves to.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            float o;
            const RGB_Color c(a.Look(a.getPixelInfo(x, y), x, y, o));
            const RGBA_Color p = a.get_rgba(x, y);
            EXPECT_EQ(RGB_Color(p.red, p.green, p.blue), c) << x << "," << y;
        }
    return Picture(a);
}

/// A ranged background: a depth buffer whose left half lies at depth 5
/// (yellow) and right half at 40 (white).
ABG_ZBuffer* SplitBackground(int w, int h)
{
    Z_Buffer z(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const bool left = x < w / 2;
            z.SetPixel(x, y, left ? RGB_Color(255, 255, 0) : RGB_Color(255, 255, 255));
            z.SetDepth(x, y, left ? 5.0f : 40.0f);
        }
    auto* g = new ABG_ZBuffer(z);
    g->updateDepths();
    return g;
}
} // namespace

TEST(ABufferCaches, SizesZeroAndTwelveGiveIdenticalPictures)
{
    EXPECT_EQ(RenderWithCaches(0), RenderWithCaches(12));
}

TEST(ABufferCaches, RingsDeferInsertionAndDrawing)
{
    {
        // The thirteenth distinct pixel of a column draws the oldest one.
        CacheSizes sizes(0, 12);
        A_Buffer a(2, 16);
        a.ClearBuffer(RGB_Color(0, 0, 0));
        a.initCaches();
        for (long y = 0; y < 12; ++y)
            a.PutGFPixel(0, y, 3.0f, kTransferRed, 1.0f);
        // Held already: no draw; it swaps places with the most recent.
        a.PutGFPixel(0, 0, 2.0f, kTransferRed, 1.0f);
        EXPECT_EQ(a.GetPixel(0, 0), RGB_Color(0, 0, 0));
        a.PutGFPixel(0, 12, 3.0f, kTransferRed, 1.0f);
        EXPECT_EQ(a.GetPixel(0, 11), RGB_Color(255, 0, 0)); // the oldest now
        EXPECT_EQ(a.GetPixel(0, 0), RGB_Color(0, 0, 0));
        EXPECT_EQ(a.GetPixel(0, 1), RGB_Color(0, 0, 0));
        a.flushCaches(0, 0);
        for (long y = 0; y <= 12; ++y)
            EXPECT_EQ(a.GetPixel(0, y), RGB_Color(255, 0, 0)) << y;
    }
    {
        // Two fragments of one surface overlapping in depth become one in
        // the ring; an overflowing ring inserts its oldest entry.
        CacheSizes sizes(2, 0);
        A_Buffer a(2, 4);
        a.initCaches();
        for (long y = 1; y <= 3; ++y)
            a.PutGFPixel(1, y, 50.0f, kTransferGreen, 1.0f); // starts the lists at once
        a.PutAAPixel(1, 1, 5, kTransferRed, 0.5f, 5, 6, 0.5f, 0x0000FFFFu, 7);
        a.PutAAPixel(1, 1, 5.5f, kTransferRed, 0.5f, 5.5f, 7, 0.5f, 0xFFFF0000u, 7);
        a.PutAAPixel(1, 2, 5, kTransferBlue, 0.5f, 5, 6, 1.0f, ~0u, 8);
        EXPECT_EQ(a.getPixelInfo(1, 1)->count, 1);
        a.PutAAPixel(1, 3, 5, kTransferBlue, 0.5f, 5, 6, 1.0f, ~0u, 8); // pushes the oldest out
        const pixelInfo* p = a.getPixelInfo(1, 1);
        ASSERT_EQ(p->count, 2);
        EXPECT_EQ(p->elements[0]->surf_id, 7);
        EXPECT_EQ(p->elements[0]->mask, 0xFFFFFFFFu);
        EXPECT_EQ(p->elements[0]->zmax, 7.0f);
        EXPECT_EQ(a.getPixelInfo(1, 2)->count, 1);
        a.flushCaches(0, 1);
        EXPECT_EQ(a.getPixelInfo(1, 2)->count, 2);
        EXPECT_EQ(a.getPixelInfo(1, 3)->count, 2);
    }
    {
        // Dropped caches release what waits, unseen.
        CacheSizes sizes(4, 4);
        A_Buffer a(2, 2);
        a.initCaches();
        a.PutAAPixel(0, 0, 5, kTransferRed, 0.5f, 5, 6, 1.0f, ~0u, 1);
        a.PutAAPixel(0, 0, 4, kTransferRed, 0.5f, 4, 4.5f, 1.0f, ~0u, 2);
        a.deleteCaches();
        EXPECT_EQ(a.getPixelInfo(0, 0)->count, 1);
        a.flushCaches(0, 1); // no caches: only the empty pixels are drawn
    }
}

TEST(ABufferBackgrounds, ResolveWithBackgroundsApplied)
{
    CacheSizes sizes(0, 0);
    A_Buffer a(4, 4);
    a.set_fill(GFColor(), 0.0f, kTransferFar);
    a.initCaches();
    int owner1 = 0, owner2 = 0;
    EXPECT_TRUE(a.putABG(&owner1, new ABG_Fill(kTransferGreen, 50.0f)));
    EXPECT_FALSE(a.putABG(&owner1, new ABG_Fill(kTransferBlue, 10.0f))); // same owner: refused
    EXPECT_TRUE(a.putABG(&owner2, SplitBackground(4, 4)));
    ASSERT_EQ(a.getABGsCount(), 2);
    EXPECT_EQ(a.getABG(0)->getOwner(), &owner2); // ordered by nearest depth

    a.PutGFPixel(0, 1, 10.0f, kTransferRed, 0.5f);  // the yellow half lies in front
    a.PutGFPixel(3, 1, 10.0f, kTransferRed, 0.5f);  // white behind, in front of the fill
    a.PutGFPixel(3, 2, 30.0f, kTransferBlue, 1.0f); // hides both backgrounds
    a.PutGFPixel(3, 3, 45.0f, kTransferRed, 0.5f);  // between the white and the fill
    a.flushCaches(0, 3);
    ExpectTransferColor(GFColor(a.GetPixel(0, 1)), GFColor(1, 1, 0), 1.0f / 255);
    ExpectTransferColor(GFColor(a.GetPixel(3, 1)), GFColor(1, 0.5f, 0.5f), 1.0f / 255);
    ExpectTransferColor(GFColor(a.GetPixel(3, 2)), kTransferBlue, 1.0f / 255);
    ExpectTransferColor(GFColor(a.GetPixel(3, 3)), GFColor(1, 1, 1), 1.0f / 255);
    ExpectTransferColor(GFColor(a.GetPixel(2, 0)), GFColor(1, 1, 1), 1.0f / 255); // empty pixel
    EXPECT_EQ(a.GetDepth(0, 0, A_Buffer::DepthOpaque), 5.0f);
    EXPECT_EQ(a.GetDepth(3, 1, A_Buffer::DepthOpaque), 40.0f);
    EXPECT_EQ(a.GetDepth(3, 2, A_Buffer::DepthOpaque), 30.0f);
    EXPECT_EQ(a.GetPixel(3, 2), RGB_Color(0, 0, 255));
    EXPECT_EQ(a.getPixelInfo(0, 0)->count, 0); // nothing stored by reading

    // Merging makes them part of the pixels and empties the context.
    const std::vector<RGBA_Color> before = Picture(a);
    a.mergeABGs();
    EXPECT_EQ(a.getABGsCount(), 0);
    EXPECT_EQ(a.getPixelInfo(0, 0)->count, 1);
    EXPECT_EQ(a.getPixelInfo(3, 2)->count, 1);
    for (long y = 0; y < 4; ++y)
        for (long x = 0; x < 4; ++x)
            a.drawPixel(x, y);
    EXPECT_EQ(Picture(a), before);
}

TEST(ABufferBackgrounds, GuardKeepsReadersAndWritersApart)
{
    CacheSizes sizes(0, 0);
    A_Buffer a(2, 2);
    a.initCaches();
    int owner = 0;
    ASSERT_TRUE(a.putABG(&owner, new ABG_Fill(kTransferGreen, 50.0f)));
    {
        // A strip cannot read while the main thread changes a background:
        // once it is on its way it stays out until the change is done, and
        // then sees it.
        a.getABGsGuard().WaitToWriteAll(-1);
        std::atomic<bool> drawn{false};
        mrvtest::Latch drawing;
        std::thread strip(
            [&]
            {
                drawing.open();
                a.drawPixel(1, 1);
                drawn = true;
            });
        EXPECT_TRUE(drawing.wait());
        EXPECT_FALSE(drawn.load());
        static_cast<ABG_Fill*>(a.getABG(0))->color = kTransferBlue;
        a.updateABGs(); // the writer may take the guard again
        a.getABGsGuard().DoneWriting();
        strip.join();
        EXPECT_EQ(a.GetPixel(1, 1), RGB_Color(0, 0, 255));
    }
    {
        // A background is not put while a reader is inside.
        a.getABGsGuard().WaitToRead(-1);
        std::atomic<bool> put{false};
        int other = 0;
        mrvtest::Latch putting;
        std::thread writer(
            [&]
            {
                putting.open();
                put = a.putABG(&other, new ABG_Fill(kTransferRed, 20.0f));
            });
        EXPECT_TRUE(putting.wait());
        EXPECT_FALSE(put.load());
        EXPECT_EQ(a.getABGsCount(), 1);
        a.getABGsGuard().DoneReading();
        writer.join();
        EXPECT_TRUE(put.load());
        a.drawPixel(0, 0);
        EXPECT_EQ(a.GetPixel(0, 0), RGB_Color(255, 0, 0));
    }
}

// --- stream and line transfer ------------------------------------------------------------

namespace
{
/// A 64 x 64 buffer with mixed samples, water bodies, backgrounds and fill.
struct MixedBuffer
{
    ABS_PWater unused{kTransferRed, kTransferRed, 1.0f};
    ABS_PWater water{kTransferGreen, kTransferBlue, 10.0f};
    A_Buffer a{64, 64};
    int owner1 = 0, owner2 = 0;

    MixedBuffer()
    {
        A_Buffer::PutABS(&unused); // a global slot the buffer never fills
        A_Buffer::PutABS(&water);
        a.set_fill(GFColor(0.2f, 0.3f, 0.4f), 0.75f, 1000.0f);
        a.initCaches();
        a.putABG(&owner1, new ABG_Fill(GFColor(0.9f, 0.8f, 0.1f), 500.0f));
        a.putABG(&owner2, SplitBackground(64, 64));
        FixedAlloc::PoolManagerRegistry* r = a.getPMR();
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        for (long y = 0; y < 64; ++y)
            for (long x = 0; x < 64; ++x)
            {
                if ((x + y) % 7 == 0)
                    continue; // empty pixels
                const float z = 10.0f + 50.0f * u(rng);
                // Blue drawn first, one a statement: arguments have no order.
                const float blue = u(rng), green = u(rng), red = u(rng);
                const GFColor c(red, green, blue);
                switch ((x * 3 + y) % 8)
                {
                case 0:
                    a.PutABV(x, y, ABV_C::create(r, z, 0.5f, c));
                    break;
                case 1:
                    a.PutABV(x, y,
                             ABV_Cover::create(r, z, z + 2, 0.6f, c, 3, 0xF0F0F0F0u, 0.5f, z));
                    break;
                case 2:
                    a.PutABV(x, y, ABV_GrassRoots::create(r, z, z + 1, 1.0f, c, 4, ~0u, 1.0f, z));
                    break;
                case 3:
                    a.PutABV(x, y, ABV_M_MAX::create(r, z, 0.3f, c));
                    break;
                case 4:
                    a.PutABV(x, y, ABV_M_ADD::create(r, z, 0.3f, c));
                    break;
                case 5:
                    a.PutABV(x, y, ABV_id::create(r, z, 0.4f, c, 5, long(x)));
                    break;
                case 6:
                    a.PutABV(x, y,
                             ABV_PWater::create(r, z, z + 5, 0.2f, c, &water, ~0u, 1.0f, z, 6));
                    break;
                default:
                    a.PutABV(x, y, ABV_adh::create(r, z, 1.0f, c, 7));
                    break;
                }
                if (y % 3 == 0)
                    a.PutAAPixel(x, y, z + 3, kTransferRed, 0.5f, z + 3, z + 4, 0.5f, 0x0F0F0F0Fu,
                                 9);
            }
        a.flushCaches(0, 63);
        A_Buffer::RemoveABS(&water);
        A_Buffer::RemoveABS(&unused);
    }
};

std::string Write(A_Buffer& a)
{
    ompstream os;
    a.write(os);
    return std::string(os.buffer(), size_t(os.length()));
}

void Read(A_Buffer& a, const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    a.read(is);
}

std::string PackedLine(const A_Buffer& a, long y)
{
    std::string s(size_t(a.sizeOfHLine(y)), '\0');
    EXPECT_EQ(a.packHLine(y, s.data()), long(s.size()));
    return s;
}

std::string TransferPacked(const ABE& e)
{
    std::string s(e.SizeOf(), '\0');
    e.Pack(s.data());
    return s;
}

/// Same samples (class and packed bytes) in every pixel.
void ExpectSameLists(const A_Buffer& a, const A_Buffer& b)
{
    for (long y = 0; y < a.get_height(); ++y)
        for (long x = 0; x < a.get_width(); ++x)
        {
            const pixelInfo* p = a.getPixelInfo(x, y);
            const pixelInfo* q = b.getPixelInfo(x, y);
            ASSERT_EQ(p->count, q->count) << x << "," << y;
            for (short i = 0; i < p->count; ++i)
            {
                EXPECT_EQ(p->elements[i]->classID(), q->elements[i]->classID());
                EXPECT_EQ(TransferPacked(*p->elements[i]), TransferPacked(*q->elements[i]))
                    << x << "," << y;
                EXPECT_EQ(p->elements[i]->getBody() != nullptr,
                          q->elements[i]->getBody() != nullptr);
            }
        }
}

/// Every pixel resolved as it is drawn (backgrounds applied).
std::vector<RGBA_Color> Drawn(A_Buffer& a)
{
    for (long y = 0; y < a.get_height(); ++y)
        for (long x = 0; x < a.get_width(); ++x)
            a.drawPixel(x, y);
    return Picture(a);
}
} // namespace

TEST(ABufferTransfer, MixedBufferRoundTripsThroughStreamAndLines)
{
    MixedBuffer m;
    A_Buffer& a = m.a;
    const std::vector<RGBA_Color> picture = Drawn(a);

    // Written twice: the same bytes, and the buffer's own numbers stay.
    const std::string bytes = Write(a);
    EXPECT_EQ(Write(a), bytes);
    ASSERT_NE(a.getGlobal(1, nullptr), nullptr);
    EXPECT_EQ(a.getGlobal(1, nullptr)->ShaderID(), 1);
    EXPECT_EQ(a.getPixelInfo(0, 6)->elements[0]->globID(), 1); // water
    EXPECT_EQ(Drawn(a), picture);

    // Through the object stream.
    A_Buffer b;
    Read(b, bytes);
    ASSERT_EQ(b.get_width(), 64);
    ExpectSameLists(a, b);
    EXPECT_EQ(b.getABGsCount(), 2);
    EXPECT_EQ(b.getFillOpacity(), 0.75f);
    EXPECT_EQ(b.getPixelInfo(0, 6)->elements[0]->globID(), 0); // numbered in the block
    EXPECT_TRUE(b.isValid());
    EXPECT_EQ(Drawn(b), picture);

    // Through the line transfer, backgrounds merged line by line.
    A_Buffer host(64, 64);
    host.initCaches();
    std::string globals(size_t(a.sizeOfSceneGlobals(A_Buffer::GlobalsOnly, true, true)), '\0');
    ASSERT_EQ(a.packSceneGlobals(globals.data(), A_Buffer::GlobalsOnly, true, true),
              long(globals.size()));
    ASSERT_EQ(host.unpackSceneGlobals(globals.data(), long(globals.size()), A_Buffer::GlobalsOnly,
                                      true, true),
              long(globals.size()));
    for (long y = 0; y < 64; ++y)
    {
        const std::string line = PackedLine(a, y);
        ASSERT_EQ(host.unpackHLine(y, line.data(), long(line.size())), long(line.size()));
    }
    ExpectSameLists(a, host);
    for (long y = 0; y < 64; ++y)
        host.applyHLine(y);
    for (long y = 0; y < 64; y += 5)
        for (long x = 0; x < 64; x += 3)
        {
            float o;
            const GFColor merged = host.Look(host.getPixelInfo(x, y), x, y, o);
            const RGBA_Color drawn = picture[size_t(y * 64 + x)];
            ExpectTransferColor(merged, GFColor(RGB_Color(drawn.red, drawn.green, drawn.blue)),
                                1.0f / 255 + 1e-6f);
        }
}

TEST(ABufferTransfer, LineLayouts)
{
    A_Buffer a(5, 2);
    a.initCaches();
    // An empty row: 2 bytes of -1 per pixel.
    EXPECT_EQ(PackedLine(a, 0), std::string(10, '\xff'));

    // Compact opaque pixels: transparency 255 is opacity 0, 0 is 1.
    std::string line;
    auto i16 = [&line](int16_t v) { line.append(reinterpret_cast<const char*>(&v), 2); };
    auto compact = [&](float z, unsigned char r, unsigned char g, unsigned char b, unsigned char t)
    {
        i16(0);
        line.append(reinterpret_cast<const char*>(&z), 4);
        line += char(r);
        line += char(g);
        line += char(b);
        line += char(t);
    };
    compact(3.0f, 255, 0, 51, 255);
    compact(4.0f, 0, 255, 0, 0);
    i16(-1);
    i16(-1);
    i16(-1);
    ASSERT_EQ(a.unpackHLine(1, line.data(), long(line.size())), long(line.size()));
    const pixelInfo* p0 = a.getPixelInfo(0, 1);
    ASSERT_EQ(p0->count, 1);
    EXPECT_NEAR(p0->elements[0]->opacity, 0.0f, 1e-6f);
    ExpectTransferColor(p0->elements[0]->color, GFColor(1, 0, 0.2f));
    EXPECT_EQ(p0->elements[0]->zmin, 3.0f);
    EXPECT_NEAR(a.getPixelInfo(1, 1)->elements[0]->opacity, 1.0f, 1e-6f);
    EXPECT_EQ(a.getPixelInfo(2, 1)->count, 0);
}

// A host may send a pixel's samples in any order: they come in sorted by
// depth, samples of one depth in the order they were sent.
TEST(ABufferTransfer, SamplesSentOutOfDepthOrderAreSortedKeepingEqualDepthsInTheirOrder)
{
    constexpr int kDepths = 1500;
    A_Buffer src(1, 1);
    for (int i = 0; i < 2 * kDepths; ++i)
        src.PutABV(0, 0,
                   ABV_C::create(nullptr, float(i), 0.5f, i % 2 ? kTransferBlue : kTransferRed));
    pixelInfo* sent = src.getPixelInfo(0, 0);
    ASSERT_EQ(sent->count, 2 * kDepths);
    // Two samples a depth (the buffer itself would merge them), farthest
    // first, and blue before red at every depth.
    for (int i = 0; i < sent->count; ++i)
        sent->elements[i]->zmin = float(i / 2);
    std::reverse(sent->elements, sent->elements + sent->count);
    const std::string line = PackedLine(src, 0);
    A_Buffer dst(1, 1);
    ASSERT_EQ(dst.unpackHLine(0, line.data(), long(line.size())), long(line.size()));
    const pixelInfo* got = dst.getPixelInfo(0, 0);
    ASSERT_EQ(got->count, 2 * kDepths);
    for (int i = 0; i < got->count; ++i)
    {
        const ABV_C* v = got->elements[i];
        ASSERT_EQ(v->zmin, float(i / 2)) << i;
        ExpectTransferColor(v->color, i % 2 == 0 ? kTransferBlue : kTransferRed);
    }
}

TEST(ABufferTransfer, DamagedLinesAreRefusedOrSkipped)
{
    A_Buffer src(3, 1);
    ABS_PWater water(kTransferGreen, kTransferBlue, 10.0f);
    A_Buffer::PutABS(&water);
    src.PutABV(0, 0, ABV_C::create(nullptr, 5.0f, 0.5f, kTransferRed));
    src.PutABV(0, 0, ABV_C::create(nullptr, 9.0f, 1.0f, kTransferBlue));
    src.PutABV(2, 0, ABV_PWater::create(nullptr, 4, 6, 0.2f, kTransferRed, &water, ~0u, 1, 4, 3));
    A_Buffer::RemoveABS(&water);
    const std::string good = PackedLine(src, 0);
    // Pixel 0: count at 0, records at 2 (16 + 32 bytes each: class, body,
    // size, then the sample).
    const long n0 = ABE_Fabric::sizeOfElementRecord(*src.getPixelInfo(0, 0)->elements[0]);

    A_Buffer dst(3, 1);
    dst.initCaches();
    // Cut anywhere: refused, the row left empty.
    for (size_t cut = 0; cut < good.size(); ++cut)
    {
        EXPECT_EQ(dst.unpackHLine(0, good.data(), long(cut)), -1) << cut;
        for (long x = 0; x < 3; ++x)
            EXPECT_EQ(dst.getPixelInfo(x, 0)->count, 0);
    }
    struct Case
    {
        const char* what;
        size_t at;
        int32_t value;
        bool word16;
        long expect; // -1 refused, else the count of pixel 0
    } const cases[] = {
        {"count below -1", 0, -2, true, -1},
        {"count beyond the bytes", 0, 3000, true, -1},
        {"record size beyond the bytes", 2 + 12, 100000, false, -1},
        {"negative record size", 2 + 12, -4, false, -1},
        {"record size the sample disagrees with", 2 + 12, 8, false, -1},
        {"unknown class", 2, 12345, false, 1},
    };
    for (const Case& c : cases)
    {
        std::string bad = good;
        if (c.word16)
        {
            const int16_t v = int16_t(c.value);
            std::memcpy(bad.data() + c.at, &v, 2);
        }
        else
            std::memcpy(bad.data() + c.at, &c.value, 4);
        const long r = dst.unpackHLine(0, bad.data(), long(bad.size()));
        if (c.expect < 0)
            EXPECT_EQ(r, -1) << c.what;
        else
        {
            EXPECT_EQ(r, long(bad.size())) << c.what;
            EXPECT_EQ(dst.getPixelInfo(0, 0)->count, c.expect) << c.what;
            EXPECT_EQ(dst.getPixelInfo(2, 0)->count, 1) << c.what;
        }
    }
    // A body number outside the globals: the sample comes without a body
    // and the picture is marked invalid.
    A_Buffer fresh(3, 1);
    EXPECT_TRUE(fresh.isValid());
    ASSERT_EQ(fresh.unpackHLine(0, good.data(), long(good.size())), long(good.size()));
    EXPECT_FALSE(fresh.isValid());
    EXPECT_EQ(fresh.getPixelInfo(2, 0)->elements[0]->getBody(), nullptr);
    EXPECT_EQ(n0, 16 + long(src.getPixelInfo(0, 0)->elements[0]->SizeOf()));
}

TEST(ABufferTransfer, DamagedStreamsAreRefused)
{
    MixedBuffer m;
    const std::string bytes = Write(m.a);
    for (size_t cut = 0; cut < bytes.size(); cut += cut < 256 ? 5 : bytes.size() / 24)
    {
        A_Buffer b;
        EXPECT_THROW(Read(b, bytes.substr(0, cut)), GLibraryException) << cut;
    }
    std::string newer = bytes;
    newer[0] = 4;
    A_Buffer b;
    EXPECT_THROW(Read(b, newer), InvalidPStream_Exception);
}

TEST(ABufferTransfer, GlobalsBlockStaffAndOlderVersions)
{
    MixedBuffer m;
    A_Buffer& a = m.a;
    // An atmosphere filter travels with staff 0 and 2 only.
    auto* filter = new ABF;
    filter->Disable(false);
    ABS_F::the_atmosfere->second_filters.insert(filter);
    const long withFilters = a.sizeOfSceneGlobals(A_Buffer::GlobalsSkipFilters, false, false);
    EXPECT_EQ(withFilters - a.sizeOfSceneGlobals(A_Buffer::GlobalsOnly, false, false),
              8 + ABE_Fabric::sizeOfGlobalRecord(*filter));
    std::string block(size_t(withFilters), '\0');
    ASSERT_EQ(a.packSceneGlobals(block.data(), A_Buffer::GlobalsSkipFilters, false, false),
              withFilters);
    ABS_F::the_atmosfere->second_filters.at_remove(
        ABS_F::the_atmosfere->second_filters.indexOf(filter));
    delete filter;
    {
        // Staff 0 puts the block's filters into this process's atmosphere,
        // enabled; the next such block replaces them.
        std::string none(size_t(a.sizeOfSceneGlobals(A_Buffer::GlobalsAndFilters, false, false)),
                         '\0');
        a.packSceneGlobals(none.data(), A_Buffer::GlobalsAndFilters, false, false);
        A_Buffer host(2, 2);
        ASSERT_EQ(host.unpackSceneGlobals(block.data(), withFilters, A_Buffer::GlobalsAndFilters,
                                          false, false),
                  withFilters);
        ABFList& second = ABS_F::the_atmosfere->second_filters;
        ASSERT_EQ(second.getCount(), 1);
        EXPECT_FALSE(second.at(0)->isDisabled());
        ASSERT_EQ(host.unpackSceneGlobals(none.data(), long(none.size()),
                                          A_Buffer::GlobalsAndFilters, false, false),
                  long(none.size()));
        EXPECT_EQ(second.getCount(), 0);
    }

    // A version 0 stream: filters skipped, no backgrounds, no fill.
    std::string v0(1, '\0');
    {
        ompstream os;
        a.Z_Buffer::write(os);
        v0.append(os.buffer(), size_t(os.length()));
        const uint32_t n = uint32_t(block.size());
        v0.append(reinterpret_cast<const char*>(&n), 4);
        v0 += block;
        for (long y = 0; y < 64; ++y)
        {
            const std::string line = PackedLine(a, y);
            const uint32_t k = uint32_t(line.size());
            v0.append(reinterpret_cast<const char*>(&k), 4);
            v0 += line;
        }
    }
    A_Buffer b;
    Read(b, v0);
    ExpectSameLists(a, b);
    EXPECT_EQ(b.getABGsCount(), 0);
    EXPECT_EQ(ABS_F::the_atmosfere->second_filters.getCount(), 0);

    // A camera no buffer can have is a damaged block; the buffer keeps its
    // globals.
    const long n = a.sizeOfSceneGlobals(A_Buffer::GlobalsOnly, true, true);
    std::string good(size_t(n), '\0');
    a.packSceneGlobals(good.data(), A_Buffer::GlobalsOnly, true, true);
    const size_t camera = size_t(n) - 20 - size_t(a.getABGContext().SizeOf()) - 4 - 152;
    struct Bad
    {
        size_t at;
        int32_t word;
    } const bad[] = {{camera + 144, INT32_MIN}, {camera + 148, 0}, {camera + 136, 1 << 30},
                     {camera + 4, 0x7FF00000},  // resolution, origin, an infinite double,
                     {camera + 28, 0x48000000}, // a normal out of reach,
                     {camera + 92, 0}};         // a window side that vanishes
    for (const Bad& k : bad)
    {
        std::string block = good;
        std::memcpy(block.data() + k.at, &k.word, 4);
        EXPECT_EQ(b.unpackSceneGlobals(block.data(), n, A_Buffer::GlobalsOnly, true, true), -1)
            << k.at;
    }
    EXPECT_EQ(b.getABGsCount(), 0);
    EXPECT_EQ(b.unpackSceneGlobals(good.data(), n, A_Buffer::GlobalsOnly, true, true), n);
    EXPECT_EQ(b.getABGsCount(), 2);
}

TEST(ABufferThreads, StripsResolveWithFogAndBackgroundsAsOneThreadDoes)
{
    // Each strip writes and flushes its own columns; the atmosphere's
    // layered fog reads each resolving thread's camera, the backgrounds
    // are read under their guard.
    const int w = 32, h = 16, strips = 4;
    TwoColorFogShadik fog(60.0, 0.0, 1.0, 2.0, 100.0, 0.0, kTransferBlue, GFColor(1, 1, 1), 1e4);
    fog.Disable(false);
    ABS_F::the_atmosfere->first_filters.insert(&fog);
    auto render = [&](A_Buffer& a, int first, int last)
    {
        for (long x = first; x <= last; ++x)
            for (long y = 0; y < h; ++y)
            {
                if ((x + y) % 3 == 0)
                    continue;
                a.PutGFPixel(x, y, 20.0f + float(x + y), kTransferRed, 0.5f);
                a.PutAAPixel(x, y, 30.0f, kTransferGreen, 0.5f, 30.0f, 31.0f, 0.5f, 0xFF00FF00u,
                             x + 1);
            }
        a.flushCaches(first, last);
    };
    auto prepare = [&](A_Buffer& a, int& owner)
    {
        a.set_projector_info(PixelAlignedView(w, h), nullptr);
        a.ClearBuffer(RGB_Color(0, 0, 0));
        a.initCaches();
        a.putABG(&owner, SplitBackground(w, h));
    };
    int owner = 0;
    A_Buffer one(w, h), many(w, h);
    prepare(one, owner);
    prepare(many, owner);
    render(one, 0, w - 1);
    std::vector<std::thread> threads;
    for (int s = 0; s < strips; ++s)
        threads.emplace_back([&, s] { render(many, s * w / strips, (s + 1) * w / strips - 1); });
    for (std::thread& t : threads)
        t.join();
    ABFList& list = ABS_F::the_atmosfere->first_filters;
    list.at_remove(list.indexOf(&fog));
    EXPECT_EQ(Picture(many), Picture(one));
    EXPECT_NE(one.GetPixel(1, 0), RGB_Color(0, 0, 0));
}
