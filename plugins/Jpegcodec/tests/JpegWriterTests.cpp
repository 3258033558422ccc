// Files the codec writes: baseline JFIF in a fixed segment order, tables
// scaled from the quality, judged by djpeg and ImageMagick.
#include "platform/program/TestSupport.h"
#include "plugins/Jpegcodec/tests/JpegTestSupport.h"

using namespace jpgtest;

namespace
{
// Maps a position in a written table to its row-order index. Position 2 gives 8, the first entry
// of the second row, because the file stores coefficients along diagonals.
const int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                         12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                         35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                         58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
// The example tables of the JPEG standard in row order.
const int kLuminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                            14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                            18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                            49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
const int kChrominance[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                              24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Feeds the codec a four-byte option record. The codec handle is a temporary that ends with the
// statement, so the tests rely on the settings outliving it and applying to the Encode or
// WriteFile that follows. Quality is cut to one byte: 200 passes unchanged.
void SetOptions(unsigned quality, bool optimize)
{
    const unsigned char bytes[4] = {0, 0, static_cast<unsigned char>(quality),
                                    static_cast<unsigned char>(optimize)};
    impstream in(bytes, 4);
    Codec()->read(in);
}

// Puts quality 75 with optimised tables back at scope exit, including when a failed ASSERT returns
// early. Without it, one test's settings would carry over into the next.
struct OptionsGuard
{
    ~OptionsGuard() { SetOptions(75, true); }
};

// Builds the string byte by byte so that zeros inside a payload are kept; a plain character
// literal would end at the first one.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += char(v);
    return s;
}

bool HaveTools()
{
    return mrvtest::HaveTool("djpeg") && mrvtest::HaveTool("identify");
}

// Black and white blocks, and stripes one and two pixels wide each way.
std::vector<PixelMap> HardPictures()
{
    std::vector<PixelMap> maps;
    // Turns a black-or-white rule into a picture. 48 by 32 is a whole number of 16 by 16 units,
    // three across and two down, so no padding enters the result.
    const auto make = [&](auto white)
    {
        PixelMap m(48, 32, AbstractImage::RGB, nullptr);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x)
            {
                const unsigned char v = white(x, y) ? 255 : 0;
                m.set_pixel(x, y, RGB_Color(v, v, v));
            }
        maps.push_back(m);
    };
    // Squares of eight pixels line up with the 8 by 8 transform blocks, so each block is flat and
    // its neighbours swing between black and white.
    make([](int x, int y) { return ((x / 8) + (y / 8)) % 2 == 0; });
    make([](int x, int) { return x % 2 == 0; });
    make([](int, int y) { return y % 2 == 0; });
    make([](int x, int y) { return (x + y) % 2 == 0; });
    make([](int x, int) { return (x / 2) % 2 == 0; });
    make([](int, int y) { return (y / 2) % 2 == 0; });
    // Each 2 by 2 group holds two magenta and two green pixels, so halved colour averages the
    // contrast away. It must stay last in the list, since the quality test exempts the last
    // picture by its index.
    PixelMap colour(48, 32, AbstractImage::RGB, nullptr);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            colour.set_pixel(x, y, (x + y) % 2 ? RGB_Color(255, 0, 255) : RGB_Color(0, 255, 0));
    maps.push_back(colour);
    return maps;
}
} // namespace

TEST(JpegWriter, WritesBaselineJfifInItsSegmentOrder)
{
    OptionsGuard guard;
    for (bool optimize : {false, true})
    {
        SCOPED_TRACE(optimize ? "optimised tables" : "standard tables");
        SetOptions(75, optimize);
        // 33 by 17 is one pixel over a multiple of 16 each way, so the last column and row of
        // units are partly filled while the frame header must still state the true size.
        const std::string jpeg = Encode(PhotoLike(33, 17));
        ASSERT_GT(jpeg.size(), 200u);
        EXPECT_EQ(jpeg.substr(jpeg.size() - 2), "\xFF\xD9");
        const Segments s = Split(jpeg);
        std::vector<int> order;
        for (const Segment& seg : s.list)
            order.push_back(seg.marker);
        // APP0, two quantisation tables, the baseline frame, four Huffman tables and the scan
        // header. Both option values must give the same list.
        EXPECT_EQ(order, (std::vector<int>{0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA}));
        ASSERT_EQ(order.size(), 9u);
        EXPECT_EQ(s.list[0].payload, Bytes({'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}));
        // One byte of precision and table number, then 64 one-byte entries.
        EXPECT_EQ(s.list[1].payload.size(), 65u);
        EXPECT_EQ(s.list[1].payload[0], 0x00);
        EXPECT_EQ(s.list[2].payload[0], 0x01);
        // Height comes before width. Component 1 is sampled 2x2 with table 0; the two colour
        // components are 1x1 and share table 1.
        EXPECT_EQ(s.list[3].payload,
                  Bytes({8, 0, 17, 0, 33, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));
        // The high half is the class, 0 for DC and 1 for AC, and the low half the table number.
        const int tables[4] = {0x00, 0x10, 0x01, 0x11};
        for (int t = 0; t < 4; ++t)
        {
            const std::string& p = s.list[4 + t].payload;
            EXPECT_EQ(uint8_t(p[0]), tables[t]);
            // Sixteen counts, one per code length, follow the table byte. Their sum is the number
            // of symbols, hence 1 + 16 + count bytes.
            size_t count = 0;
            for (int i = 1; i <= 16; ++i)
                count += uint8_t(p[i]);
            EXPECT_EQ(p.size(), 17 + count);
        }
        EXPECT_EQ(s.list[8].payload, Bytes({3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));
        // Every 0xFF of the coded data is stuffed; no restart markers.
        const std::string data = s.data.substr(0, s.data.size() - 2);
        // The end marker was cut off first, as its 0xFF is followed by 0xD9 and would fail this
        // check.
        for (size_t i = 0; i < data.size(); ++i)
        {
            if (uint8_t(data[i]) == 0xFF)
            {
                EXPECT_EQ(data[i + 1], 0) << "at " << i;
            }
        }
    }
}

TEST(JpegWriter, QuantisationTablesFollowTheQuality)
{
    OptionsGuard guard;
    struct Case
    {
        unsigned quality;
        int luminance0, chrominance0; // -1: the example tables
    };
    // Quality 50 leaves the example tables as they are, and 100 flattens them to ones. At 1,
    // libjpeg's rule scales by 5000 percent, so even the smallest entry, 10, becomes 500 and is
    // capped at 255. 0 must act like 1, and 200 like 100.
    for (const Case c :
         {Case{100, 1, 1}, Case{50, -1, -1}, Case{1, 255, 255}, Case{0, 255, 255}, Case{200, 1, 1}})
    {
        SCOPED_TRACE(c.quality);
        SetOptions(c.quality, false);
        const Segments s = Split(Encode(PhotoLike(16, 16)));
        ASSERT_GE(s.list.size(), 3u);
        for (int t = 0; t < 2; ++t)
        {
            const std::string& p = s.list[1 + t].payload;
            ASSERT_EQ(p.size(), 65u);
            const int* example = t == 0 ? kLuminance : kChrominance;
            const int flat = t == 0 ? c.luminance0 : c.chrominance0;
            // k counts in file order behind the leading byte. At quality 50, k = 2 looks up index
            // 8, so the luminance table must hold 12 there.
            for (int k = 0; k < 64; ++k)
                ASSERT_EQ(uint8_t(p[1 + k]), flat < 0 ? example[kZigzag[k]] : flat) << k;
        }
    }
}

TEST(JpegWriter, StandardToolsReadPhotosBack)
{
    if (!HaveTools())
        MRV_SKIP_UNLESS_CI("djpeg or identify missing");
    OptionsGuard guard;
    mrvtest::ScratchFolder folder("mrv-jpeg-");
    const PixelMap photo = PhotoLike(640, 480);
    for (bool optimize : {false, true})
    {
        SCOPED_TRACE(optimize ? "optimised tables" : "standard tables");
        SetOptions(75, optimize);
        const std::string path = folder.file(optimize ? "o.jpg" : "s.jpg");
        ASSERT_TRUE(AbstractImageReaderWriter::WriteFile(path.c_str(), photo, false));
        std::string said;
        ASSERT_TRUE(Shell("djpeg -outfile " + path + ".ppm " + path, &said));
        // djpeg can warn about damaged data and still write a picture. Shell collects its errors
        // too, so any text here is a failure.
        EXPECT_EQ(said, "");
        int w = 0, h = 0;
        std::vector<unsigned char> back;
        ASSERT_TRUE(ReadPnm(path + ".ppm", w, h, back));
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        // With a peak of 255, 30 dB allows a root mean square error of about 8 levels.
        EXPECT_GE(Psnr(Pixels(photo), back), 30.0);
        std::string facts;
        ASSERT_TRUE(Shell("identify -format \"%m %[jpeg:sampling-factor] %Q\" " + path, &facts));
        // identify estimates the quality from the quantisation tables, so 75 also confirms their
        // scaling.
        EXPECT_EQ(facts, "JPEG 2x2,1x1,1x1 75");
        ASSERT_TRUE(Shell("identify -verbose " + path, &facts));
        EXPECT_NE(facts.find("JFIF"), std::string::npos);
    }
}

TEST(JpegWriter, HardPicturesAtTopQualityStayValid)
{
    if (!HaveTools())
        MRV_SKIP_UNLESS_CI("djpeg missing");
    OptionsGuard guard;
    mrvtest::ScratchFolder folder("mrv-jpeg-");
    const std::vector<PixelMap> pictures = HardPictures();
    // Small divisors leave the largest coefficients, which strain the coding of big values most
    // with these sharp patterns.
    for (unsigned quality : {97u, 98u, 99u, 100u, 200u})
        for (bool optimize : {false, true})
        {
            SetOptions(quality, optimize);
            for (size_t i = 0; i < pictures.size(); ++i)
            {
                SCOPED_TRACE(testing::Message() << "quality " << quality << " picture " << i
                                                << (optimize ? " optimised" : ""));
                const std::string path = folder.file("hard.jpg");
                ASSERT_TRUE(AbstractImageReaderWriter::WriteFile(path.c_str(), pictures[i], false));
                std::string said;
                EXPECT_TRUE(Shell("djpeg -outfile " + path + ".ppm " + path, &said));
                EXPECT_EQ(said, "");
                int w = 0, h = 0;
                std::vector<unsigned char> back;
                ASSERT_TRUE(ReadPnm(path + ".ppm", w, h, back));
                // Luminance survives; colour is halved by the sampling.
                if (i + 1 < pictures.size())
                {
                    // 12 dB is a loose floor, an error of about 64 levels; it catches a wrong
                    // picture, not a small loss.
                    EXPECT_GE(Psnr(Pixels(pictures[i]), back), 12.0);
                }
            }
        }
}
