/*
 * Checks the BMP codec against ImageMagick, against bytes written out by hand and against itself,
 * then with cut and damaged files. Sample makes the pictures, WriteBmp and ReadBmp run the codec
 * over streams in memory, and Bytes with Header builds files field by field, so that a test can
 * place a wrong value exactly. Map formats are often given as numbers: 1 is an index map, 2 RGB
 * and 3 RGB with alpha. The writer's row order is a switch shared by all writers, so a test that
 * turns it on has to turn it off again.
 */
#include "image/BMPReaderWriter.h"
#include "image/GPalette.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"

#include "base/pstream.h"

#include <gtest/gtest.h>

#include "image/tests/ImageTestSupport.h"
#include "platform/program/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using imgtest::RunCommand;
using imgtest::TempDir;
using mrvtest::ReadText;

// ImageMagick's convert, or empty when it is not installed.
const std::string& Convert()
{
    // The search runs once and its answer is kept. The version text has to name ImageMagick,
    // because other programs are called convert too.
    static const std::string convert = []
    {
        for (const char* candidate : {"/usr/bin/convert", "convert"})
        {
            std::string version;
            if (RunCommand(std::string(candidate) + " -version", &version) &&
                version.find("ImageMagick") != std::string::npos)
                return std::string(candidate);
        }
        return std::string();
    }();
    return convert;
}

#define REQUIRE_IMAGEMAGICK()                                                                      \
    if (Convert().empty())                                                                         \
    MRV_SKIP_UNLESS_CI("ImageMagick is not installed")

// Not random but worked out from the seed, so every run gets the same colours. As 37 is odd, i *
// 37 gives a different red for each of up to 256 entries, and a wrong index shows as a wrong
// colour.
GPalette RandomPalette(int count, unsigned seed)
{
    GPalette p(static_cast<unsigned short>(count), 0);
    for (int i = 0; i < count; ++i)
        p.set_color(static_cast<unsigned char>(i),
                    RGB_Color(static_cast<unsigned char>((i * 37 + seed) & 0xFF),
                              static_cast<unsigned char>((i * 91 + 3 * seed) & 0xFF),
                              static_cast<unsigned char>((i * 53 + 7 * seed) & 0xFF)));
    return p;
}

// A map of the format filled with a pattern; index maps use `colours`
// palette entries.
PixelMap Sample(int w, int h, int format, int colours)
{
    const GPalette p = RandomPalette(colours, unsigned(w * 7 + h));
    PixelMap m(w, h, format, format == 1 ? &p : nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Thanks to x * y, neighbouring rows differ by more than a constant. At (2, 1) the
            // value is 62 + 17 + 2 = 81, index 1 of 16 colours. Alpha stays between 0 and 254.
            const int v = x * 31 + y * 17 + x * y;
            if (format == 1)
                m.set_pixel(x, y, static_cast<unsigned char>(v % colours));
            else
                m.set_pixel(x, y,
                            RGBA_Color(static_cast<unsigned char>(v),
                                       static_cast<unsigned char>(v * 3),
                                       static_cast<unsigned char>(255 - v),
                                       static_cast<unsigned char>((x * 40 + y * 9) % 255)));
        }
    return m;
}

// Our map against red, green, blue, opacity rows from ImageMagick.
void ExpectMatchesMagick(const PixelMap& m, const std::vector<unsigned char>& rgba, bool alpha)
{
    ASSERT_EQ(rgba.size(), size_t(m.get_width()) * m.get_height() * 4);
    for (int y = 0; y < m.get_height(); ++y)
        for (int x = 0; x < m.get_width(); ++x)
        {
            const unsigned char* p = &rgba[(size_t(y) * m.get_width() + x) * 4];
            const RGBA_Color c = m.get_rgba(x, y);
            ASSERT_EQ(RGB_Color(p[0], p[1], p[2]), RGB_Color(c)) << x << "," << y;
            // The alpha of a map is a transparency and ImageMagick's an opacity: 40 in the map has
            // to be 215 here. A file without alpha has to come back fully opaque.
            ASSERT_EQ(p[3], alpha ? 255 - c.alpha : 255) << x << "," << y;
        }
}

bool ReadBmp(const std::string& bytes, PixelMap& m)
{
    impstream s(bytes.data(), long(bytes.size()));
    BMPReaderWriter codec;
    return codec.read_image(s, m);
}

std::string WriteBmp(const PixelMap& m)
{
    ompstream s;
    BMPReaderWriter codec;
    EXPECT_TRUE(codec.write_image(s, m));
    return std::string(s.buffer(), size_t(s.length()));
}

// Builds little-endian data, the byte order of BMP files; each method returns the object, so calls
// chain. d(0x0000FF) gives FF 00 00 00, which as a colour entry is blue, because entries run blue,
// green, red, unused.
struct Bytes
{
    std::string s;
    Bytes& b(unsigned v)
    {
        s += char(v & 0xFF);
        return *this;
    }
    Bytes& w(unsigned v) { return b(v).b(v >> 8); }
    Bytes& d(uint32_t v) { return w(v & 0xFFFF).w(v >> 16); }
    Bytes& raw(const std::string& r)
    {
        s += r;
        return *this;
    }
};

// File and info headers of an uncompressed bitmap.
Bytes Header(int32_t w, int32_t h, int bits, uint32_t compression, uint32_t colours,
             uint32_t extra = 0)
{
    Bytes f;
    // The pixels follow the 14-byte file header, the 40-byte info header, `extra` bytes such as
    // bit masks, and four bytes a colour: 4 colours without extra give 70. The caller has to
    // append these parts in that order. A negative height means that the top row comes first.
    const uint32_t off = 14 + 40 + extra + colours * 4;
    f.raw("BM").d(0).d(0).d(off);
    f.d(40)
        .d(uint32_t(w))
        .d(uint32_t(h))
        .w(1)
        .w(bits)
        .d(compression)
        .d(0)
        .d(0)
        .d(0)
        .d(colours)
        .d(0);
    return f;
}
} // namespace

// Each depth and odd widths, written by us, read back by ImageMagick and by us.
TEST(BMP, WrittenFilesReadBackIdentically)
{
    TempDir dir;
    struct Case
    {
        int format, colours, bits;
    };
    for (const Case c :
         {Case{1, 2, 1}, Case{1, 16, 4}, Case{1, 200, 8}, Case{2, 0, 24}, Case{3, 0, 32}})
    {
        std::vector<PixelMap> maps;
        std::string files;
        // Many of these widths need rows filled up to four bytes: 33 pixels of 1 bit take 5 bytes
        // and are stored in 8, 3 pixels of 24 bits take 9 and are stored in 12.
        for (int w : {1, 3, 5, 7, 13, 33})
        {
            SCOPED_TRACE(testing::Message() << "bits " << c.bits << " width " << w);
            // The reference holds only for this pass: the next emplace_back may move the maps.
            const PixelMap& m = maps.emplace_back(Sample(w, 5, c.format, c.colours));
            const std::string path =
                dir.file("w" + std::to_string(w) + "b" + std::to_string(c.bits) + ".bmp");
            ASSERT_TRUE(m.save(path.c_str()));
            files += " \"" + path + "\"";
            const std::string bytes = ReadText(path);
            ASSERT_GE(bytes.size(), 54u);
            EXPECT_EQ(uint8_t(bytes[28]), c.bits);

            PixelMap back(path.c_str(), c.format);
            ASSERT_EQ(back.get_width(), w);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(back.get_rgba(x, y), m.get_rgba(x, y)) << x << "," << y;
            if (c.format == 1)
            {
                ASSERT_TRUE(back.get_palette());
                EXPECT_EQ(back.get_palette()->getCount(), c.colours);
            }
        }
        if (Convert().empty())
            continue;
        // One call decodes them all, one after the other.
        std::string raw;
        ASSERT_TRUE(RunCommand(Convert() + files + " -depth 8 rgba:-", &raw));
        // The output is one run of bytes without headers, four a pixel, so `at` finds each picture
        // by the sizes of those before it.
        size_t at = 0;
        for (const PixelMap& m : maps)
        {
            SCOPED_TRACE(testing::Message() << "bits " << c.bits << " width " << m.get_width());
            const size_t n = size_t(m.get_width()) * m.get_height() * 4;
            ASSERT_LE(at + n, raw.size());
            ExpectMatchesMagick(
                m, std::vector<unsigned char>(raw.begin() + long(at), raw.begin() + long(at + n)),
                c.format == 3);
            at += n;
        }
        EXPECT_EQ(at, raw.size());
    }
}

// Files written by ImageMagick in its bitmap variants decode as it decodes them.
TEST(BMP, MagickFilesReadIdentically)
{
    REQUIRE_IMAGEMAGICK();
    TempDir dir;
    // The variant, and the header size, bits and compression of its 7 x 5
    // file (the 1 x 1 ones may come out with fewer colours).
    struct Case
    {
        const char* options;
        const char* name;
        bool alpha;
        unsigned header, bits, compression;
    };
    const Case cases[] = {
        {"gradient:red-blue +dither -colors 2 -type palette", "BMP3:one.bmp", false, 40, 1, 0},
        {"gradient:red-blue +dither -colors 12 -type palette", "BMP3:four.bmp", false, 40, 4, 0},
        {"plasma:fractal +dither -colors 200 -type palette -compress none", "BMP3:eight.bmp", false,
         40, 8, 0},
        {"plasma:fractal +dither -colors 50 -type palette -compress RLE", "BMP3:rle8.bmp", false,
         40, 8, 1},
        {"plasma:fractal -type truecolor", "BMP3:rgb.bmp", false, 40, 24, 0},
        {"plasma:fractal -type truecolor", "BMP2:core.bmp", false, 12, 24, 0},
        {"plasma:fractal -alpha set -channel A -fx \"i/(w+1)\" +channel", "BMP:alpha.bmp", true,
         124, 32, 3},
        {"plasma:fractal -type truecolor", "BMP:v5rgb.bmp", false, 124, 24, 0},
    };
    struct Made
    {
        std::string file;
        int w, h;
        bool alpha;
    };
    std::vector<Made> made;
    std::string files;
    for (const Case& c : cases)
    {
        // One call per variant writes the three sizes: every image but the
        // last is written and dropped on the way.
        std::string command = Convert();
        const char* sizes[] = {"1x1", "7x5", "30x3"};
        for (int i = 0; i < 3; ++i)
        {
            const std::string target = c.name;
            // The prefix up to the colon picks ImageMagick's writer and stays out of the path:
            // BMP3:one.bmp becomes BMP3: and the file 7x5-one.bmp.
            const std::string prefix = target.substr(0, target.find(':') + 1);
            Made m{dir.file(sizes[i] + std::string("-") + target.substr(prefix.size())), 0, 0,
                   c.alpha};
            std::sscanf(sizes[i], "%dx%d", &m.w, &m.h);
            command += std::string(" -size ") + sizes[i] + " " + c.options;
            command += (i < 2 ? " -write " : " ") + prefix + "\"" + m.file + "\"";
            if (i < 2)
                command += " +delete";
            made.push_back(m);
            files += " \"" + m.file + "\"";
        }
        ASSERT_TRUE(RunCommand(command)) << command;
        const std::string bytes = ReadText(made[made.size() - 2].file);
        ASSERT_GT(bytes.size(), 34u);
        auto word = [&](size_t at)
        { return unsigned(uint8_t(bytes[at])) | unsigned(uint8_t(bytes[at + 1])) << 8; };
        EXPECT_EQ(word(14), c.header) << c.name;
        // The 12-byte header has 16-bit width and height, so its bit count is at byte 24 instead
        // of 28; it has no compression field.
        EXPECT_EQ(word(c.header == 12 ? 24 : 28), c.bits) << c.name;
        if (c.header > 12)
        {
            EXPECT_EQ(word(30), c.compression) << c.name;
        }
    }
    // One call decodes them all, one after the other.
    std::string raw;
    ASSERT_TRUE(RunCommand(Convert() + files + " -depth 8 rgba:-", &raw));
    size_t at = 0;
    for (const Made& m : made)
    {
        SCOPED_TRACE(m.file);
        PixelMap ours(0, 0, 3, nullptr);
        ASSERT_NO_THROW(ours.load(m.file.c_str()));
        EXPECT_EQ(ours.get_width(), m.w);
        EXPECT_EQ(ours.get_height(), m.h);
        const size_t n = size_t(m.w) * m.h * 4;
        ASSERT_LE(at + n, raw.size());
        ExpectMatchesMagick(
            ours, std::vector<unsigned char>(raw.begin() + long(at), raw.begin() + long(at + n)),
            m.alpha);
        at += n;
    }
    EXPECT_EQ(at, raw.size());
}

TEST(BMP, WriterBytesAreExact)
{
    PixelMap m(3, 2, 2, nullptr);
    m.set_pixel(0, 0, RGB_Color(1, 2, 3));
    m.set_pixel(1, 0, RGB_Color(4, 5, 6));
    m.set_pixel(2, 0, RGB_Color(7, 8, 9));
    m.set_pixel(0, 1, RGB_Color(10, 11, 12));
    m.set_pixel(1, 1, RGB_Color(13, 14, 15));
    m.set_pixel(2, 1, RGB_Color(16, 17, 18));
    Bytes expected = Header(3, 2, 24, 0, 0);
    // Header leaves the file size, picture size and resolution at 0; the writer fills them in: 54
    // + 24 bytes, 24 bytes of rows and 2835 pixels a metre, about 72 an inch.
    expected.s.replace(2, 4, Bytes().d(54 + 24).s);
    expected.s.replace(34, 4, Bytes().d(24).s);
    expected.s.replace(38, 8, Bytes().d(2835).d(2835).s);
    // Bottom row first, blue-green-red, rows padded to 12 bytes.
    expected.raw(std::string("\x0c\x0b\x0a\x0f\x0e\x0d\x12\x11\x10\x00\x00\x00", 12));
    expected.raw(std::string("\x03\x02\x01\x06\x05\x04\x09\x08\x07\x00\x00\x00", 12));
    EXPECT_EQ(WriteBmp(m), expected.s);

    // The switch is static and acts on every writer, so it goes back at once, before a check can
    // leave the test.
    BMPReaderWriter::SetWriteTopDown(true);
    const std::string topDown = WriteBmp(m);
    BMPReaderWriter::SetWriteTopDown(false);
    EXPECT_EQ(topDown.substr(22, 4), Bytes().d(uint32_t(-2)).s);
    EXPECT_EQ(topDown.substr(54, 3), "\x03\x02\x01");
    PixelMap back(0, 0, 2, nullptr);
    ASSERT_TRUE(ReadBmp(topDown, back));
    EXPECT_EQ(back.get_pixel(2, 1), RGB_Color(16, 17, 18));
}

TEST(BMP, HandMadeFixtures)
{
    // Top-down 1-bit, 9 pixels wide: rows of 4 bytes.
    Bytes one = Header(9, -2, 1, 0, 2);
    one.d(0x000000).d(0x00FFFFFF);
    one.b(0xA5).b(0x80).b(0).b(0); // 1010 0101 1
    one.b(0x00).b(0x00).b(0).b(0);
    PixelMap m(0, 0, 1, nullptr);
    ASSERT_TRUE(ReadBmp(one.s, m));
    EXPECT_EQ(m.get_width(), 9);
    EXPECT_EQ(m.get_height(), 2);
    const int top[9] = {1, 0, 1, 0, 0, 1, 0, 1, 1};
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(m.get_index(x, 0), top[x]) << x;
    EXPECT_EQ(m.get_index(8, 1), 0);
    EXPECT_EQ(m.get_pixel(0, 0), RGB_Color(255, 255, 255));

    // 16 bits, 5-5-5, one pixel: pure red 0x7C00 and a grey 0x4210.
    Bytes sixteen = Header(2, 1, 16, 0, 0);
    // 0x7C00 has red at 31, which becomes 255. 0x4210 has 16 in each of the three fields: 16 x 255
    // / 31 is 131.6, so 132.
    sixteen.w(0x7C00).w(0x4210);
    PixelMap s(0, 0, 2, nullptr);
    ASSERT_TRUE(ReadBmp(sixteen.s, s));
    EXPECT_EQ(s.get_pixel(0, 0), RGB_Color(255, 0, 0));
    EXPECT_EQ(s.get_pixel(1, 0), RGB_Color(132, 132, 132)); // 16 of 31

    // 16 bits with bit fields 5-6-5.
    Bytes rgb565 = Header(1, 1, 16, 3, 0, 12);
    // The three masks are the 12 extra bytes. The pixel has all six green bits set, which becomes
    // 255; the last zero fills the 2-byte row up to four.
    rgb565.d(0xF800).d(0x07E0).d(0x001F).w(0x07E0).w(0);
    ASSERT_TRUE(ReadBmp(rgb565.s, s));
    EXPECT_EQ(s.get_pixel(0, 0), RGB_Color(0, 255, 0));

    // Run-length 8 bits: a run, an absolute run, end of line, a delta, end.
    Bytes rle = Header(6, 3, 8, 1, 4);
    rle.d(0).d(0x0000FF).d(0x00FF00).d(0xFF0000);
    // 2 1 is a run of two pixels of index 1. 0 3 announces three single pixels, 2 3 1, with a zero
    // after them because such a stretch ends on an even byte count. 0 0 ends the row, one pixel
    // short of its width.
    rle.b(2).b(1).b(0).b(3).b(2).b(3).b(1).b(0).b(0).b(0); // row 0 (bottom): 1 1 2 3 1
    // The position goes from column 0 of row 1 to column 2 of row 2, the top row. Pixels jumped
    // over stay 0.
    rle.b(0).b(2).b(2).b(1);                               // delta: x + 2, y + 1
    rle.b(1).b(3).b(0).b(1);                               // row 2 x=2: 3; end
    PixelMap r(0, 0, 1, nullptr);
    ASSERT_TRUE(ReadBmp(rle.s, r));
    const int bottom[6] = {1, 1, 2, 3, 1, 0};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(r.get_index(x, 2), bottom[x]) << x;
    EXPECT_EQ(r.get_index(2, 0), 3);
    EXPECT_EQ(r.get_index(1, 0), 0);
    EXPECT_EQ(r.get_pixel(2, 0), RGB_Color(255, 0, 0));

    // 32 bits without masks: the fourth byte is not alpha.
    Bytes plain = Header(1, 1, 32, 0, 0);
    plain.b(1).b(2).b(3).b(77);
    PixelMap p(0, 0, 3, nullptr);
    ASSERT_TRUE(ReadBmp(plain.s, p));
    // The colour is 3, 2, 1 because the file has blue first; 77 is dropped, and alpha 0 is opaque.
    EXPECT_EQ(p.get_rgba(0, 0), RGBA_Color(3, 2, 1, 0));
}

TEST(BMP, CorruptFilesAreRefused)
{
    // Every truncation of a valid file.
    const std::string good = WriteBmp(Sample(13, 7, 1, 16));
    // Even the last cut counts: it takes one byte of row padding, since 13 pixels of 4 bits need 7
    // of the row's 8 bytes.
    for (size_t cut = 0; cut < good.size(); ++cut)
    {
        PixelMap m(0, 0, 1, nullptr);
        EXPECT_FALSE(ReadBmp(good.substr(0, cut), m)) << cut;
    }
    PixelMap ok(0, 0, 1, nullptr);
    EXPECT_TRUE(ReadBmp(good, ok));

    // Absurd sizes with little data allocate nothing.
    for (const Bytes& bad :
         {Header(1 << 24, 1 << 24, 24, 0, 0), Header(1 << 30, 1, 8, 0, 0), Header(0, 5, 24, 0, 0),
          Header(-3, 5, 24, 0, 0), Header(4, 0, 24, 0, 0),
          Header(4, int32_t(0x80000000u), 24, 0, 0), Header(4, 4, 7, 0, 0), Header(4, 4, 24, 1, 0),
          Header(4, -4, 8, 1, 256), Header(60000, 60000, 8, 1, 0)})
    {
        // The first header asks for 2^48 pixels with 64 bytes behind it. The height 0x80000000 is
        // the lowest 32-bit number, whose opposite does not fit in 32 signed bits. A map without
        // pixels afterwards shows that nothing was allocated for the refused picture.
        std::string file = bad.s + std::string(64, '\0');
        PixelMap m(0, 0, 2, nullptr);
        EXPECT_FALSE(ReadBmp(file, m));
        EXPECT_FALSE(m.has_pixels());
    }
    // A data offset inside the headers.
    Bytes early = Header(1, 1, 24, 0, 0);
    // Byte 10 holds the data offset; 20 lies inside the 54 bytes of headers. The 8 bytes added
    // below are enough for the one 4-byte row, so missing data is not the reason.
    early.s.replace(10, 4, Bytes().d(20).s);
    early.raw(std::string(8, '\0'));
    PixelMap m(0, 0, 2, nullptr);
    EXPECT_FALSE(ReadBmp(early.s, m));

    // A run-length file without its end code.
    Bytes rle = Header(4, 2, 8, 1, 2);
    // The run fills the bottom row and 0 0 ends it; the top row and the end code 0 1 never come.
    rle.d(0).d(0xFFFFFF).b(4).b(1).b(0).b(0);
    EXPECT_FALSE(ReadBmp(rle.s, m));

    // Through the pixel map: InvalidFileFormat_Exception.
    impstream s(good.data(), 40);
    // The stream ends after 40 of the 54 header bytes. Where the codec returns false, the map's
    // load throws.
    PixelMap n(0, 0, 2, nullptr);
    EXPECT_THROW(n.load(s), InvalidFileFormat_Exception);
}

// Damaged bytes anywhere: the reader may refuse or decode something, but it
// never reads outside the data (the sanitizer build watches).
TEST(BMP, DamagedBytesNeverCrash)
{
    std::mt19937 rng(17);
    const std::string sources[] = {WriteBmp(Sample(13, 7, 1, 16)), WriteBmp(Sample(5, 3, 3, 0)),
                                   WriteBmp(Sample(9, 4, 1, 2))};
    Bytes rle = Header(6, 3, 8, 1, 4);
    rle.d(0).d(0xFF).d(0xFF00).d(0xFF0000);
    rle.b(2).b(1).b(0).b(3).b(2).b(3).b(1).b(0).b(0).b(0).b(0).b(2).b(2).b(1).b(1).b(3).b(0).b(1);
    for (int round = 0; round < 3000; ++round)
    {
        // Every fourth round damages the run-length file; the others take one of the three written
        // files.
        std::string bytes = round % 4 == 3 ? rle.s : sources[round % 3];
        const int changes = 1 + int(rng() % 4);
        for (int k = 0; k < changes; ++k)
            bytes[rng() % bytes.size()] = char(rng());
        PixelMap m(0, 0, round % 3 + 1, nullptr);
        // The result does not count: finishing without a crash is the test.
        ReadBmp(bytes, m);
    }
}

TEST(BMP, InformationAndParts)
{
    const PixelMap m = Sample(9, 6, 1, 16);
    const std::string bytes = WriteBmp(m);
    impstream s(bytes.data(), long(bytes.size()));
    BMPReaderWriter codec;
    EXPECT_TRUE(codec.is(s));
    s.seekg(0);
    std::unique_ptr<FileImageInfo> info(codec.read_info(s));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 9);
    EXPECT_EQ(info->height, 6);
    EXPECT_EQ(info->format, 1);
    EXPECT_EQ(info->palette.getCount(), 16);

    s.seekg(0);
    PixelMap part(0, 0, 2, nullptr);
    // The part is read in colour from an index file. Its origin counts from the top left, so pixel
    // (0, 0) of the part is (2, 3) of the picture.
    ASSERT_TRUE(codec.read_part(s, part, GPoint(2, 3), GPoint(4, 2)));
    EXPECT_EQ(part.get_width(), 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(part.get_pixel(x, y), m.get_pixel(x + 2, y + 3));
    // The stream stands behind the image.
    EXPECT_EQ(s.tellg(), long(bytes.size()));

    // A palette read through the codec takes the file's palette only.
    s.seekg(0);
    GPalette p;
    ASSERT_TRUE(codec.read_image(s, p));
    EXPECT_EQ(GPalette::CompareRGB(&p, m.get_palette()), 1);
}

TEST(BMP, PartsAreWrittenIntoAFileMadeOfItsInformation)
{
    TempDir dir;
    const std::string path = dir.file("part.bmp");
    BMPReaderWriter codec;
    EXPECT_TRUE(codec.can_write_part());
    const PixelMap m = Sample(5, 4, 2, 0);
    for (const AbstractImage::MapFormat format : {AbstractImage::RGB, AbstractImage::RGBAlpha})
    {
        SCOPED_TRACE(int(format));
        {
            fpstream file(path.c_str(), 3, 2, 0);
            ASSERT_TRUE(file.good());
            // write_info makes a file of 12 x 9 pixels before any part is there; what the parts
            // leave out has to read as black.
            std::unique_ptr<FileImageInfo> info(codec.create_image_info(12, 9, format, nullptr));
            ASSERT_TRUE(codec.write_info(file, *info));
            // Two parts, the second running over the right and bottom edges.
            for (const GPoint at : {GPoint(1, 2), GPoint(9, 7)})
            {
                file.seekp(0);
                ASSERT_TRUE(codec.write_part(file, m, *info, at));
            }
        }
        std::unique_ptr<PixelMap> read(PixelMapTools::LoadFromFile(path.c_str()));
        ASSERT_TRUE(read);
        ASSERT_EQ(read->get_width(), 12);
        ASSERT_EQ(read->get_height(), 9);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x)
            {
                // The 5 x 4 map at (1, 2) covers columns 1 to 5 and rows 2 to 5. At (9, 7) only 3
                // x 2 of its pixels lie inside 12 x 9, and the rest is cut off.
                const bool first = x >= 1 && x < 6 && y >= 2 && y < 6;
                const bool second = x >= 9 && y >= 7;
                const RGB_Color want = second  ? m.get_pixel(x - 9, y - 7)
                                       : first ? m.get_pixel(x - 1, y - 2)
                                               : RGB_Color(0, 0, 0);
                ASSERT_EQ(read->get_pixel(x, y), want) << x << ", " << y;
            }
    }

    // A compressed or palette file takes no parts.
    const std::string palette = dir.file("palette.bmp");
    {
        std::ofstream(palette, std::ios::binary) << WriteBmp(Sample(9, 6, 1, 16));
    }
    fpstream file(palette.c_str(), 3, 2, 0);
    FileImageInfo info(9, 6, AbstractImage::Index, nullptr);
    // An index file is refused even though `info` fits it in size and format.
    EXPECT_FALSE(codec.write_part(file, m, info, GPoint(0, 0)));
}

#undef REQUIRE_IMAGEMAGICK
