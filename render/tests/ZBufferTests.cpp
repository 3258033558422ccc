#include "render/Z_Buffer.h"

#include "base/GException.h"
#include "base/pstream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace
{
typedef std::set<std::pair<long, long>> ZBufferPixels;
constexpr float kEmpty = 3.4028235e38f;
const RGB_Color kInk(200, 100, 50);

ZBufferPixels Inked(const Z_Buffer& z, const RGB_Color& ink = kInk)
{
    ZBufferPixels out;
    for (int y = 0; y < z.get_height(); ++y)
        for (int x = 0; x < z.get_width(); ++x)
            if (z.GetPixel(x, y) == ink)
                out.insert({x, y});
    return out;
}

/// Logs what a buffer mirrors to its surface.
class LogSurface : public Z_BufferDrawSurface
{
public:
    void put_pixel(long x, long y, const RGB_Color& c) override
    {
        log.push_back("put " + std::to_string(x) + "," + std::to_string(y) + " " +
                      std::to_string(c.red));
    }
    void xor_pixel(long x, long y, const RGB_Color&) override
    {
        log.push_back("xor " + std::to_string(x) + "," + std::to_string(y));
    }
    void hline(long x, long y, long count, const RGB_Color&) override
    {
        log.push_back("hline " + std::to_string(x) + "," + std::to_string(y) + " " +
                      std::to_string(count));
    }
    std::vector<std::string> log;
};

/// A buffer whose every depth write is counted (as a derived buffer that
/// keeps something per depth would see them).
class CountingBuffer : public Z_Buffer
{
public:
    using Z_Buffer::Z_Buffer;
    void SetDepth(long x, long y, float depth) override
    {
        ++depthWrites;
        Z_Buffer::SetDepth(x, y, depth);
    }
    void FillDepth(float depth) override
    {
        ++fills;
        Z_Buffer::FillDepth(depth);
    }
    int depthWrites = 0;
    int fills = 0;
};

/// The buffer's object record, and a buffer read back from it.
std::string Record(Z_Buffer& z)
{
    ompstream os;
    os.writeStreamablePointer(&z, true);
    return std::string(os.buffer(), size_t(os.length()));
}

std::unique_ptr<Z_Buffer> ReadRecord(const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    return std::unique_ptr<Z_Buffer>(is.readPointer<Z_Buffer>());
}

/// A bare payload (what read sees) read into a fresh buffer.
void ReadPayload(Z_Buffer& z, const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    z.read(is);
}

/// The picture of a buffer as its stream form writes it.
std::string PictureBytes(PixelMap& p)
{
    ompstream os;
    p.write(os);
    return std::string(os.buffer(), size_t(os.length()));
}

std::string Floats(const std::vector<float>& values)
{
    std::string out(values.size() * 4, '\0');
    std::memcpy(out.data(), values.data(), out.size());
    return out;
}

std::string Dword(uint32_t v)
{
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

std::string Word(uint16_t v)
{
    return std::string(reinterpret_cast<const char*>(&v), 2);
}
} // namespace

TEST(ZBuffer, DepthTestedPixels)
{
    Z_Buffer z(4, 3);
    EXPECT_EQ(z.get_buffer_format(), 3);
    EXPECT_EQ(z.get_format(), 2);
    for (long x = 0; x < 4; ++x)
        for (long y = 0; y < 3; ++y)
        {
            EXPECT_EQ(z.GetDepth(x, y), kEmpty);
            EXPECT_EQ(z.GetPixel(x, y), RGB_Color(0, 0, 0));
        }
    z.PutPixel(1, 2, 5.0f, RGB_Color(1, 1, 1));
    EXPECT_EQ(z.GetPixel(1, 2), RGB_Color(1, 1, 1));
    z.PutPixel(1, 2, 5.0f, RGB_Color(2, 2, 2)); // equal depth passes
    EXPECT_EQ(z.GetPixel(1, 2), RGB_Color(2, 2, 2));
    z.PutPixel(1, 2, 6.0f, RGB_Color(3, 3, 3));
    EXPECT_EQ(z.GetPixel(1, 2), RGB_Color(2, 2, 2));
    EXPECT_EQ(z.GetDepth(1, 2), 5.0f);
    EXPECT_EQ(z.GetDepth(4, 0), -kEmpty); // outside
    z.PutPixel(4, 0, 1.0f, RGB_Color(3, 3, 3));
    z.PutPixel(-1, 0, 1.0f, RGB_Color(3, 3, 3));

    z.set_min_allowed_depth(1.0f);
    z.PutPixel(2, 2, 0.5f, RGB_Color(4, 4, 4));
    EXPECT_EQ(z.GetPixel(2, 2), RGB_Color(0, 0, 0));
    EXPECT_EQ(z.GetDepth(2, 2), kEmpty);
    z.PutPixel(2, 2, 1.0f, RGB_Color(4, 4, 4));
    EXPECT_EQ(z.GetDepth(2, 2), 1.0f);

    // XOR is depth-tested and leaves the depth.
    z.XorPixel(2, 2, 3.0f, RGB_Color(4, 0, 0)); // behind: nothing
    EXPECT_EQ(z.GetPixel(2, 2), RGB_Color(4, 4, 4));
    z.XorPixel(2, 2, 1.0f, RGB_Color(4, 0, 0));
    EXPECT_EQ(z.GetPixel(2, 2), RGB_Color(0, 4, 4));
    EXPECT_EQ(z.GetDepth(2, 2), 1.0f);
}

// A row written at once equals its pixels put one by one, in three and
// four bytes a pixel: skipped pixels, failed depth tests and the buffer's
// ends included, every pixel asked for in order.
TEST(ZBuffer, RowsWrittenAtOnceEqualTheirPixels)
{
    constexpr long kW = 9, kH = 3;
    for (const AbstractImage::MapFormat format : {AbstractImage::RGB, AbstractImage::RGBAlpha})
        for (const long y : {0L, 2L, 3L, -1L})
        {
            Z_Buffer rows(kW, kH, format), pixels(kW, kH, format);
            for (Z_Buffer* z : {&rows, &pixels})
            {
                z->FillBuffer(RGB_Color(5, 6, 7), 50.0f);
                z->set_min_allowed_depth(2.0f);
            }
            const auto pixel = [](long i, float& depth, RGB_Color& c)
            {
                depth = i == 4 ? 60.0f : i == 5 ? 1.0f : float(10 + i);
                c = RGB_Color((unsigned char)(20 * i), (unsigned char)(200 - i), 9);
                return i != 2;
            };
            // Every pixel is asked for, in order, those outside the buffer
            // too (a writer may keep what it is not given to write).
            std::vector<long> asked, every(size_t(kW + 4));
            std::iota(every.begin(), every.end(), 0L);
            rows.PutRowPlain(y, -2, kW + 4,
                             [&](long i, float& depth, RGB_Color& c)
                             {
                                 asked.push_back(i);
                                 return pixel(i, depth, c);
                             });
            EXPECT_EQ(asked, every) << format << " row " << y;
            for (long i = 0; i < kW + 4; ++i)
            {
                float depth;
                RGB_Color c;
                if (pixel(i, depth, c))
                    pixels.PutPixel(i - 2, y, depth, c);
            }
            for (int x = 0; x < kW; ++x)
                for (int row = 0; row < kH; ++row)
                {
                    ASSERT_EQ(rows.get_rgba(x, row), pixels.get_rgba(x, row))
                        << format << " row " << y << " at " << x << ", " << row;
                    ASSERT_EQ(rows.GetDepth(x, row), pixels.GetDepth(x, row));
                }
        }
}

// The blend without virtual calls equals PutGFPixel's, in three and four
// bytes a pixel, the depth test and the buffer's ends included.
TEST(ZBuffer, PlainBlendsEqualPutGFPixel)
{
    struct Case
    {
        long x, y;
        float depth, opacity;
    };
    const Case cases[] = {{1, 1, 10.0f, 0.3f}, {2, 0, 10.0f, 1.0f}, {0, 2, 60.0f, 0.5f},
                          {3, 1, 1.0f, 0.5f},  {4, 1, 5.0f, 0.5f},  {1, 3, 5.0f, 0.5f}};
    for (const AbstractImage::MapFormat format : {AbstractImage::RGB, AbstractImage::RGBAlpha})
    {
        Z_Buffer plain(4, 3, format), called(4, 3, format);
        for (Z_Buffer* z : {&plain, &called})
        {
            z->FillBuffer(RGB_Color(40, 90, 200), 50.0f);
            z->set_min_allowed_depth(2.0f);
            z->SetRGBAPixel(1, 1, RGBA_Color(10, 20, 30, 128));
        }
        for (const Case& c : cases)
        {
            plain.PutGFPixelPlain(c.x, c.y, c.depth, GFColor(0.9f, 0.2f, 0.6f), c.opacity);
            called.PutGFPixel(c.x, c.y, c.depth, GFColor(0.9f, 0.2f, 0.6f), c.opacity);
        }
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 3; ++y)
            {
                EXPECT_EQ(plain.get_rgba(x, y), called.get_rgba(x, y))
                    << format << ": " << x << ", " << y;
                EXPECT_EQ(plain.GetDepth(x, y), called.GetDepth(x, y)) << x << ", " << y;
            }
        EXPECT_NE(plain.GetPixel(1, 1), RGB_Color(10, 20, 30));
    }
}

TEST(ZBuffer, BlendsWithTransparencyAndOpacity)
{
    for (int format : {2, 3})
    {
        SCOPED_TRACE(format);
        Z_Buffer z(2, 2, format);
        // Transparency 255: the colour stays, the depth is written.
        z.PutRGBAPixel(0, 0, 2.0f, RGBA_Color(255, 255, 255, 255));
        EXPECT_EQ(z.GetPixel(0, 0), RGB_Color(0, 0, 0));
        EXPECT_EQ(z.GetDepth(0, 0), 2.0f);
        z.PutRGBAPixel(0, 0, 2.0f, RGBA_Color(9, 8, 7, 0));
        EXPECT_EQ(z.GetPixel(0, 0), RGB_Color(9, 8, 7));
        // (new (255 - a) + old a) / 255 with a = 51.
        z.SetPixel(1, 0, RGB_Color(0, 0, 200));
        z.PutRGBAPixel(1, 0, 1.0f, RGBA_Color(200, 100, 0, 51));
        EXPECT_EQ(z.GetPixel(1, 0), RGB_Color(160, 80, 40));

        // A quarter of white over black: round(0.25 * 255) = 64.
        z.PutGFPixel(0, 1, 3.0f, GFColor(1, 1, 1), 0.25f);
        EXPECT_EQ(z.GetPixel(0, 1), RGB_Color(64, 64, 64));
        EXPECT_EQ(z.GetDepth(0, 1), 3.0f);
        z.PutGFPixel(0, 1, 4.0f, GFColor(1, 1, 1), 1.0f); // behind
        EXPECT_EQ(z.GetPixel(0, 1), RGB_Color(64, 64, 64));
        // Channels out of range are held to 0 ... 255.
        z.PutGFPixel(1, 1, 3.0f, GFColor(2.0f, -1.0f, 0.5f), 1.0f);
        EXPECT_EQ(z.GetPixel(1, 1), RGB_Color(255, 0, 128));
    }
    // The fourth byte of 32-bit buffers: a times the old one / 255, and
    // (1 - opacity) times the old one.
    Z_Buffer z(1, 1, 3);
    z.SetRGBAPixel(0, 0, RGBA_Color(0, 0, 0, 200));
    z.PutRGBAPixel(0, 0, 1.0f, RGBA_Color(0, 0, 0, 51));
    EXPECT_EQ(z.get_rgba(0, 0).alpha, 40);
    z.PutGFPixel(0, 0, 1.0f, GFColor(0, 0, 0), 0.5f);
    EXPECT_EQ(z.get_rgba(0, 0).alpha, 20);
    // Fills are opaque.
    z.FillColor(RGB_Color(1, 2, 3));
    EXPECT_EQ(z.get_rgba(0, 0), RGBA_Color(1, 2, 3, 0));
}

TEST(ZBuffer, DrawSurfaceMirrorsColours)
{
    Z_Buffer z(8, 2);
    auto* surface = new LogSurface;
    z.set_draw_surface(surface, true);
    z.PutPixel(1, 0, 1.0f, kInk);
    z.PutPixel(1, 0, 2.0f, kInk); // hidden: not mirrored
    z.PutGFPixel(2, 0, 1.0f, GFColor(1, 0, 0), 1.0f);
    z.XorPixel(3, 0, 1.0f, kInk);
    z.SetPixel(4, 0, kInk); // no depth, no mirror
    z.SetRGBAPixel(5, 0, RGBA_Color(7, 0, 0, 9));
    // A row with a nearer pixel in its middle: two runs.
    z.SetDepth(4, 1, 0.5f);
    z.HLine(2, 1, 1.0f, 6, 1.0f, kInk, false);
    EXPECT_EQ(surface->log, (std::vector<std::string>{"put 1,0 200", "put 2,0 255", "xor 3,0",
                                                      "put 5,0 7", "hline 2,1 2", "hline 5,1 2"}));
    EXPECT_EQ(Inked(z), (ZBufferPixels{{1, 0}, {3, 0}, {4, 0}, {2, 1}, {3, 1}, {5, 1}, {6, 1}}));
    EXPECT_EQ(z.GetDepth(4, 1), 0.5f);

    // Copies have no surface; a new surface replaces (and deletes) an owned one.
    Z_Buffer copy(z);
    EXPECT_EQ(copy.get_draw_surface(), nullptr);
    LogSurface mine;
    z.set_draw_surface(&mine, false);
    z.PutPixel(0, 0, 0.0f, kInk);
    EXPECT_EQ(mine.log.size(), 1u);
    z.set_draw_surface(nullptr, false);
}

TEST(ZBuffer, RowsAreClippedWithTheirDepths)
{
    Z_Buffer z(8, 3);
    // From x = -3 to 2 with depths 0 and 5: starts at x = 0 with depth 3.
    z.HLine(-3, 1, 0.0f, 2, 5.0f, kInk, false);
    EXPECT_EQ(Inked(z), (ZBufferPixels{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_FLOAT_EQ(z.GetDepth(0, 1), 3.0f);
    EXPECT_FLOAT_EQ(z.GetDepth(2, 1), 5.0f);
    // Reversed ends, same row.
    z.HLine(9, 2, 9.0f, 5, 5.0f, kInk, false);
    EXPECT_FLOAT_EQ(z.GetDepth(7, 2), 7.0f);
    EXPECT_FLOAT_EQ(z.GetDepth(5, 2), 5.0f);
    z.HLine(0, 3, 0.0f, 7, 0.0f, kInk, false); // below the rows
    z.HLine(0, -1, 0.0f, 7, 0.0f, kInk, false);
    z.HLine(3, 0, 1.0f, 3, 9.0f, kInk, false); // one pixel, slope 0
    EXPECT_FLOAT_EQ(z.GetDepth(3, 0), 1.0f);
    // XOR rows flip and keep depths.
    z.HLine(0, 1, 0.0f, 1, 0.0f, RGB_Color(255, 255, 255), true);
    EXPECT_EQ(z.GetPixel(0, 1), RGB_Color(55, 155, 205));
    EXPECT_FLOAT_EQ(z.GetDepth(0, 1), 3.0f);
}

TEST(ZBuffer, FilledTrianglesFollowTheEdgeWalks)
{
    // (0, 0), (2, 5), (6, 3): upper rows from the top to the middle vertex,
    // lower rows from the middle to the bottom vertex, x truncated toward
    // each edge's start.
    Z_Buffer z(10, 8);
    z.FillTriangle(0, 0, 1.0f, 2, 5, 1.0f, 6, 3, 1.0f, kInk, false);
    ZBufferPixels expected;
    const int spans[6][2] = {{0, 0}, {0, 2}, {0, 4}, {1, 6}, {1, 4}, {2, 2}};
    for (int y = 0; y < 6; ++y)
        for (int x = spans[y][0]; x <= spans[y][1]; ++x)
            expected.insert({x, y});
    EXPECT_EQ(Inked(z), expected);

    // A flat top: the exact staircase.
    Z_Buffer flat(6, 6);
    flat.FillTriangle(4, 0, 1.0f, 0, 0, 1.0f, 0, 4, 1.0f, kInk, false);
    ZBufferPixels stairs;
    for (int y = 0; y <= 4; ++y)
        for (int x = 0; x <= 4 - y; ++x)
            stairs.insert({x, y});
    EXPECT_EQ(Inked(flat), stairs);

    // One row: the three edges as rows.
    Z_Buffer row(8, 2);
    row.FillTriangle(1, 1, 1.0f, 6, 1, 1.0f, 3, 1, 1.0f, kInk, false);
    EXPECT_EQ(Inked(row).size(), 6u);

    // Depths are linear across the triangle and depth-tested.
    Z_Buffer d(12, 12);
    d.FillTriangle(0, 0, 0.0f, 10, 0, 10.0f, 0, 10, 10.0f, kInk, false);
    EXPECT_FLOAT_EQ(d.GetDepth(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(d.GetDepth(10, 0), 10.0f);
    EXPECT_FLOAT_EQ(d.GetDepth(0, 10), 10.0f);
    EXPECT_NEAR(d.GetDepth(3, 4), 7.0f, 1e-5);
    d.FillTriangle(0, 0, 6.0f, 10, 0, 6.0f, 0, 10, 6.0f, RGB_Color(1, 1, 1), false);
    EXPECT_EQ(d.GetPixel(2, 2), kInk);               // 4 is nearer than 6: the first stays
    EXPECT_EQ(d.GetPixel(4, 4), RGB_Color(1, 1, 1)); // 8 is farther: the second wins
    EXPECT_FLOAT_EQ(d.GetDepth(2, 2), 4.0f);
    EXPECT_FLOAT_EQ(d.GetDepth(4, 4), 6.0f);

    // Far outside vertices cost only the visible rows.
    Z_Buffer big(4, 4);
    big.FillTriangle(-1000000000L, -1000000000L, 1.0f, 1000000000L, -1000000000L, 1.0f, 0,
                     1000000000L, 1.0f, kInk, false);
    EXPECT_EQ(Inked(big).size(), 16u);
}

TEST(ZBuffer, DepthWritesAndFillsGoThroughTheVirtualOperations)
{
    CountingBuffer z(6, 4);
    const int fillsAtStart = z.fills;
    z.depthWrites = 0;
    z.PutPixel(1, 1, 1.0f, kInk);
    z.PutRGBAPixel(2, 1, 1.0f, RGBA_Color(1, 1, 1, 0));
    z.PutGFPixel(3, 1, 1.0f, GFColor(1, 1, 1), 0.5f);
    EXPECT_EQ(z.depthWrites, 3);
    z.HLine(0, 2, 1.0f, 5, 1.0f, kInk, false);
    EXPECT_EQ(z.depthWrites, 9);
    z.Line(0, 3, 1.0f, 5, 3, 1.0f, kInk, false);
    EXPECT_EQ(z.depthWrites, 15);
    z.ClearBuffer(RGB_Color());
    z.FillBuffer(RGB_Color(), 2.0f);
    EXPECT_EQ(z.fills - fillsAtStart, 2);
    EXPECT_EQ(z.GetDepth(5, 3), 2.0f);
    z.set_max_allowed_depth(7.0f);
    z.ClearBuffer(RGB_Color(1, 2, 3));
    EXPECT_EQ(z.GetDepth(5, 3), 7.0f);
    EXPECT_EQ(z.GetPixel(5, 3), RGB_Color(1, 2, 3));
}

TEST(ZBuffer, CopiesAndAssignment)
{
    Z_Buffer a(3, 2, 3);
    a.PutPixel(2, 1, 4.0f, kInk);
    a.set_min_allowed_depth(0.5f);
    a.set_max_allowed_depth(9.0f);
    Z_Buffer copy(a);
    EXPECT_EQ(copy.GetDepth(2, 1), 4.0f);
    EXPECT_EQ(copy.GetPixel(2, 1), kInk);
    EXPECT_EQ(copy.get_min_allowed_depth(), 0.5f);
    EXPECT_EQ(copy.get_max_allowed_depth(), 9.0f);

    // Assignment takes the size, format, pixels and depths, not the
    // allowed depths.
    Z_Buffer b(7, 7, 2);
    b = a;
    EXPECT_EQ(b.get_width(), 3);
    EXPECT_EQ(b.get_height(), 2);
    EXPECT_EQ(b.get_format(), 3);
    EXPECT_EQ(b.GetDepth(2, 1), 4.0f);
    EXPECT_EQ(b.GetPixel(2, 1), kInk);
    EXPECT_EQ(b.get_min_allowed_depth(), 0.0f);

    std::unique_ptr<GStreamable> clone(a.clone(true));
    Z_Buffer* c = g_cast<Z_Buffer>(clone.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetDepth(2, 1), 4.0f);

    // Resizing: new depths are empty.
    b.resize(5, 4);
    EXPECT_EQ(b.get_width(), 5);
    EXPECT_EQ(b.GetDepth(4, 3), kEmpty);
    EXPECT_EQ(b.getRows(), 5);
    EXPECT_EQ(b.getCols(), 4);
}

// --- streams -------------------------------------------------------------------------------

namespace
{
/// A 3 x 2 buffer whose depth at (x, y) is 10 x + y and whose pixels differ.
Z_Buffer Sample()
{
    Z_Buffer z(3, 2);
    for (long x = 0; x < 3; ++x)
        for (long y = 0; y < 2; ++y)
        {
            z.SetDepth(x, y, float(10 * x + y));
            z.SetPixel(x, y, RGB_Color(uint8_t(x * 40), uint8_t(y * 90), 7));
        }
    z.set_min_allowed_depth(0.25f);
    z.set_max_allowed_depth(1000.0f);
    return z;
}

void ExpectSample(const Z_Buffer& z, bool withPicture = true)
{
    ASSERT_EQ(z.getRows(), 3);
    ASSERT_EQ(z.getCols(), 2);
    ASSERT_EQ(z.get_width(), 3);
    ASSERT_EQ(z.get_height(), 2);
    for (long x = 0; x < 3; ++x)
        for (long y = 0; y < 2; ++y)
        {
            EXPECT_EQ(z.GetDepth(x, y), float(10 * x + y)) << x << "," << y;
            if (withPicture)
            {
                EXPECT_EQ(z.GetPixel(x, y), RGB_Color(uint8_t(x * 40), uint8_t(y * 90), 7));
            }
        }
}
} // namespace

TEST(ZBufferStream, RoundTripOfTheCurrentVersion)
{
    Z_Buffer z = Sample();
    const std::string bytes = Record(z);
    std::unique_ptr<Z_Buffer> back = ReadRecord(bytes);
    ASSERT_NE(back, nullptr);
    ExpectSample(*back);
    EXPECT_EQ(back->get_min_allowed_depth(), 0.25f);
    EXPECT_EQ(back->get_max_allowed_depth(), 1000.0f);
    EXPECT_STREQ(back->getMetaClass()->getName(), "Z_Buffer");
    EXPECT_TRUE(back->isKindOf(PixelMap::gMetaClass_));
}

TEST(ZBufferStream, OlderVersionsAreRead)
{
    Z_Buffer source = Sample();
    PixelMap picture(3, 2, 2, nullptr);
    picture.copy(source);
    const std::string depthsXMajor = Floats({0, 1, 10, 11, 20, 21});

    // Version 2: as 3 without the allowed depths, which keep their values.
    {
        const std::string payload =
            std::string(1, '\2') + PictureBytes(picture) + Dword(3) + Dword(2) + depthsXMajor;
        Z_Buffer z;
        z.set_min_allowed_depth(0.75f);
        ReadPayload(z, payload);
        ExpectSample(z);
        EXPECT_EQ(z.get_min_allowed_depth(), 0.75f);
        EXPECT_EQ(z.get_max_allowed_depth(), kEmpty);
    }
    // Version 1: the depths, then the picture as an owned object.
    {
        ompstream os;
        os.writeByte(1);
        os.writeDWord(3);
        os.writeDWord(2);
        os.writeBytes(depthsXMajor.data(), depthsXMajor.size());
        os.writeStreamablePointer(&picture, true);
        Z_Buffer z;
        ReadPayload(z, std::string(os.buffer(), size_t(os.length())));
        ExpectSample(z);
    }
    // Version 1 without a picture: the picture takes the depths' size.
    {
        ompstream os;
        os.writeByte(1);
        os.writeDWord(3);
        os.writeDWord(2);
        os.writeBytes(depthsXMajor.data(), depthsXMajor.size());
        os.writeStreamablePointer(nullptr, true);
        Z_Buffer z;
        ReadPayload(z, std::string(os.buffer(), size_t(os.length())));
        ExpectSample(z, false);
    }
    // Version 0: 16-bit A and B, a matrix of B rows and A columns, values
    // stored from the last back at (inner, outer).
    {
        PixelMap square(2, 2, 2, nullptr);
        square.full_fill(kInk);
        ompstream os;
        os.writeByte(0);
        os.writeWord(2);
        os.writeWord(2);
        const std::string values = Floats({4, 3, 2, 1});
        os.writeBytes(values.data(), values.size());
        os.writeStreamablePointer(&square, true);
        Z_Buffer z;
        ReadPayload(z, std::string(os.buffer(), size_t(os.length())));
        EXPECT_EQ(z.GetDepth(1, 1), 4.0f);
        EXPECT_EQ(z.GetDepth(0, 1), 3.0f);
        EXPECT_EQ(z.GetDepth(1, 0), 2.0f);
        EXPECT_EQ(z.GetDepth(0, 0), 1.0f);
        EXPECT_EQ(Inked(z).size(), 4u);
    }
    // Version 0, not square: values whose inner index is beyond the rows
    // have no place and are dropped; the rest of the stream still reads.
    {
        PixelMap wide(2, 3, 2, nullptr);
        wide.full_fill(kInk);
        const std::string payload = std::string(1, '\0') + Word(3) + Word(2) +
                                    Floats({6, 5, 4, 3, 2, 1}) +
                                    [&]
        {
            ompstream os;
            os.writeStreamablePointer(&wide, true);
            return std::string(os.buffer(), size_t(os.length()));
        }();
        Z_Buffer z;
        ReadPayload(z, payload);
        EXPECT_EQ(z.getRows(), 2);
        EXPECT_EQ(z.getCols(), 3);
        EXPECT_EQ(z.GetDepth(1, 1), 5.0f); // outer 1, inner 1
        EXPECT_EQ(z.GetDepth(0, 1), 4.0f);
        EXPECT_EQ(z.GetDepth(1, 0), 2.0f);
        EXPECT_EQ(z.GetDepth(0, 0), 1.0f);
        EXPECT_EQ(z.GetDepth(0, 2), kEmpty);
        EXPECT_EQ(Inked(z).size(), 6u);
    }
}

TEST(ZBufferStream, BadStreamsAreRefused)
{
    Z_Buffer source = Sample();
    PixelMap picture(3, 2, 2, nullptr);
    picture.copy(source);
    const std::string pic = PictureBytes(picture);
    const std::string depths = Floats({0, 1, 10, 11, 20, 21});
    struct Case
    {
        const char* what;
        std::string payload;
    };
    ompstream mismatched;
    mismatched.writeByte(1);
    mismatched.writeDWord(2);
    mismatched.writeDWord(3);
    const std::string six = Floats({1, 2, 3, 4, 5, 6});
    mismatched.writeBytes(six.data(), six.size());
    mismatched.writeStreamablePointer(&picture, true);
    const Case cases[] = {
        {"counts swapped", std::string(1, '\3') + pic + Dword(2) + Dword(3) + depths},
        {"counts larger than the picture",
         std::string(1, '\3') + pic + Dword(3) + Dword(20000) + depths},
        {"huge counts", std::string(1, '\2') + pic + Dword(0x7FFFFFFF) + Dword(0x7FFFFFFF)},
        {"version 1 with huge counts", std::string(1, '\1') + Dword(60000) + Dword(60000) + depths},
        {"version 1 empty with a huge side", std::string(1, '\1') + Dword(0) + Dword(2000000000)},
        {"version 0 claiming more than it has", std::string(1, '\0') + Word(60000) + Word(60000)},
        {"version 1 picture of another size",
         std::string(mismatched.buffer(), size_t(mismatched.length()))},
        {"truncated depths",
         std::string(1, '\3') + pic + Dword(3) + Dword(2) + depths.substr(0, 9)},
        {"no allowed depths", std::string(1, '\3') + pic + Dword(3) + Dword(2) + depths},
        {"unknown version", std::string(1, '\4') + pic + Dword(3) + Dword(2) + depths},
        {"empty", std::string()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Z_Buffer z;
        EXPECT_THROW(ReadPayload(z, c.payload), InvalidPStream_Exception);
    }

    // Damaged records are refused whole.
    Z_Buffer good = Sample();
    std::string bytes = Record(good);
    for (size_t cut : {bytes.size() / 2, bytes.size() - 3})
        EXPECT_THROW(ReadRecord(bytes.substr(0, cut)), InvalidPStream_Exception);
}

TEST(ZBufferStream, PicturesReadThroughACodecGetDepths)
{
    PixelMap picture(5, 4, 2, nullptr);
    picture.full_fill(kInk);
    ompstream os;
    ASSERT_TRUE(picture.save(os));
    Z_Buffer z(1, 1);
    impstream is(os.buffer(), os.length());
    z.load(is);
    EXPECT_EQ(z.get_width(), 5);
    EXPECT_EQ(z.getRows(), 5);
    EXPECT_EQ(z.getCols(), 4);
    EXPECT_EQ(z.GetDepth(4, 3), kEmpty);
    EXPECT_EQ(Inked(z).size(), 20u);
}

TEST(ZBufferPacked, PackAndUnpack)
{
    Z_Buffer z(2, 2, 3);
    z.PutPixel(0, 1, 1.5f, kInk);
    z.SetDepth(1, 0, 2.5f);
    z.set_min_allowed_depth(0.5f);
    z.set_max_allowed_depth(99.0f);
    const long pictureSize = static_cast<const PixelMap&>(z).SizeOf();
    EXPECT_EQ(pictureSize, 12 + 16);
    EXPECT_EQ(z.SizeOf(), pictureSize + 16 + 8);
    std::vector<char> bytes(size_t(z.SizeOf()));
    ASSERT_EQ(z.Pack(bytes.data()), z.SizeOf());
    float tail[6];
    std::memcpy(tail, bytes.data() + pictureSize, sizeof tail);
    EXPECT_EQ(tail[0], kEmpty); // [0][0]
    EXPECT_EQ(tail[1], 1.5f);   // [0][1]
    EXPECT_EQ(tail[2], 2.5f);   // [1][0]
    EXPECT_EQ(tail[3], kEmpty); // [1][1]
    EXPECT_EQ(tail[4], 0.5f);
    EXPECT_EQ(tail[5], 99.0f);

    Z_Buffer back;
    EXPECT_EQ(back.Unpack(bytes.data()), z.SizeOf());
    EXPECT_EQ(back.get_format(), 3);
    EXPECT_EQ(back.GetPixel(0, 1), kInk);
    EXPECT_EQ(back.GetDepth(0, 1), 1.5f);
    EXPECT_EQ(back.GetDepth(1, 0), 2.5f);
    EXPECT_EQ(back.get_max_allowed_depth(), 99.0f);

    // Data shorter than it claims is refused and changes nothing.
    Z_Buffer other(1, 1);
    EXPECT_EQ(other.Unpack(bytes.data(), long(bytes.size()) - 1), 0);
    EXPECT_EQ(other.get_width(), 1);
    EXPECT_EQ(other.Unpack(bytes.data(), long(bytes.size())), z.SizeOf());
    EXPECT_EQ(other.GetDepth(1, 0), 2.5f);

    // Sizes whose products overflow are refused, not wrapped round.
    const int32_t hostile[][3] = {
        {3, 0x7FFFFFF0, 0x7FFFFFF0}, {0, 0x65A8F2CC, 0x65A8F2CC}, {2, 0x7FFFFFFF, 2}};
    for (const auto& head : hostile)
    {
        std::vector<char> block(64, 0);
        std::memcpy(block.data(), head, 12);
        EXPECT_EQ(other.Unpack(block.data(), long(block.size())), 0) << head[1];
        EXPECT_EQ(other.get_width(), 2);
    }
}
