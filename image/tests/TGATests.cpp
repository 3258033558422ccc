// The TGA codec against ImageMagick: files it makes in every form we read
// decode to the pixels it finds in them, files we write are TGA files of
// the right size and depth that it finds equal to their source; bitmaps and
// JPEG files are not taken for TGA files, and damaged files are refused.
#include "image/BMPReaderWriter.h"
#include "image/GPalette.h"
#include "image/PixelMap.h"
#include "image/TGAReaderWriter.h"

#include "base/GFile.h"
#include "base/pstream.h"

#include <gtest/gtest.h>

#include "image/tests/ImageTestSupport.h"
#include "platform/program/TestSupport.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
using imgtest::RunCommand;
using imgtest::TempDir;
using mrvtest::ReadText;
using mrvtest::WriteBytes;

bool HaveMagick()
{
    static const bool have = []
    {
        std::string version;
        return RunCommand("convert -version", &version) &&
               version.find("ImageMagick") != std::string::npos && imgtest::HaveTool("identify") &&
               imgtest::HaveTool("compare");
    }();
    return have;
}

#define REQUIRE_IMAGEMAGICK()                                                                      \
    if (!HaveMagick())                                                                             \
    MRV_SKIP_UNLESS_CI("ImageMagick is not installed")

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

// ImageMagick keeps a TGA file's rows in file order and notes the origin
// as the picture's orientation: -auto-orient turns the rows the way the
// origin says. A lossless copy so turned, for compare.
std::string Oriented(const std::string& path)
{
    const std::string copy = path + ".miff";
    EXPECT_TRUE(RunCommand("convert " + Quoted(path) + " -auto-orient " + Quoted(copy)));
    return copy;
}

// compare reports its count on standard error; its exit code is 0 only
// when no pixel differs.
bool SamePixels(const std::string& a, const std::string& b)
{
    return RunCommand("compare -metric AE " + Quoted(a) + " " + Quoted(b) + " null:");
}

bool ReadTga(const std::string& bytes, PixelMap& m)
{
    impstream s(bytes.data(), long(bytes.size()));
    TGAReaderWriter codec;
    return codec.read_image(s, m);
}

std::string WriteTga(const PixelMap& m)
{
    ompstream s;
    TGAReaderWriter codec;
    EXPECT_TRUE(codec.write_image(s, m));
    return std::string(s.buffer(), size_t(s.length()));
}

// Our map against red, green, blue, opacity rows from ImageMagick.
void ExpectMatchesMagick(const PixelMap& m, const unsigned char* rgba, bool alpha)
{
    for (int y = 0; y < m.get_height(); ++y)
        for (int x = 0; x < m.get_width(); ++x)
        {
            const unsigned char* p = &rgba[(size_t(y) * m.get_width() + x) * 4];
            const RGBA_Color c = m.get_rgba(x, y);
            ASSERT_EQ(RGB_Color(p[0], p[1], p[2]), RGB_Color(c)) << x << "," << y;
            ASSERT_EQ(p[3], alpha ? 255 - c.alpha : 255) << x << "," << y;
        }
}

// A map of the format with a pattern in every channel; index maps use a
// palette of 20 colours.
PixelMap Sample(int w, int h, int format)
{
    GPalette p(20, 0);
    for (int i = 0; i < 20; ++i)
        p.set_color(static_cast<unsigned char>(i),
                    RGB_Color(static_cast<unsigned char>(i * 12),
                              static_cast<unsigned char>(250 - i * 9),
                              static_cast<unsigned char>(i * i)));
    PixelMap m(w, h, format, format == AbstractImage::Index ? &p : nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const int v = x * 29 + y * 13 + x * y;
            if (format == AbstractImage::Index)
                m.set_pixel(x, y, static_cast<unsigned char>(v % 20));
            else
                m.set_pixel(x, y,
                            RGBA_Color(static_cast<unsigned char>(v),
                                       static_cast<unsigned char>(v * 5),
                                       static_cast<unsigned char>(255 - v),
                                       static_cast<unsigned char>((x * 37 + y * 11) % 256)));
        }
    return m;
}

struct TgaBytes
{
    std::string s;
    TgaBytes& b(unsigned v)
    {
        s += char(v & 0xFF);
        return *this;
    }
    TgaBytes& w(unsigned v) { return b(v).b(v >> 8); }
};

// The 18 header bytes.
TgaBytes Header(unsigned type, unsigned w, unsigned h, unsigned bits, unsigned descriptor,
                unsigned mapLength = 0, unsigned mapBits = 0, unsigned mapFirst = 0,
                unsigned idLength = 0)
{
    TgaBytes f;
    f.b(idLength).b(mapLength ? 1 : 0).b(type).w(mapFirst).w(mapLength).b(mapBits);
    f.w(0).w(0).w(w).w(h).b(bits).b(descriptor);
    return f;
}
// A true-colour header without a map that gives a map length.
TgaBytes Unmapped(unsigned mapLength)
{
    TgaBytes f = Header(2, 4, 4, 24, 0);
    f.s[5] = char(mapLength);
    return f;
}
} // namespace

// Every form ImageMagick writes, in three sizes, read as it reads them.
TEST(TGA, MagickFilesReadIdentically)
{
    REQUIRE_IMAGEMAGICK();
    TempDir dir;
    const char* plasma = "plasma:fractal";
    const char* alpha = "plasma:fractal -alpha set -channel A -fx \"i/(w+1)\" +channel";
    const char* alphaBit = "plasma:fractal -alpha set -channel A -fx \"i>2\" +channel";
    const char* grey = "gradient:black-white -colorspace gray";
    const char* palette = "plasma:fractal +dither -colors 13 -type palette";
    // The form, and the image type, bits and descriptor of its 7 x 5 file.
    struct Case
    {
        std::string options;
        const char* name;
        bool alpha;
        unsigned type, bits, descriptor;
    };
    const std::string top = " -define tga:image-origin=TopLeft";
    const std::string topRight = " -define tga:image-origin=TopRight";
    const Case cases[] = {
        {std::string(plasma) + " -type truecolor", "rgb24", false, 2, 24, 0},
        {std::string(plasma) + " -type truecolor -compress RLE", "rle24", false, 10, 24, 0},
        {std::string(plasma) + " -type truecolor" + top, "top24", false, 2, 24, 0x20},
        {std::string(alpha), "rgba32", true, 2, 32, 8},
        {std::string(alpha) + " -compress RLE" + top, "toprle32", true, 10, 32, 0x28},
        {std::string(plasma) + " -type truecolor -depth 5", "rgb16", false, 2, 16, 0},
        {std::string(alphaBit) + " -depth 5 -compress RLE", "rle16a", true, 10, 16, 1},
        {std::string(grey), "grey", false, 3, 8, 0},
        {std::string(grey) + " -compress RLE" + topRight, "greyrle", false, 11, 8, 0x30},
        {std::string(palette), "mapped", false, 1, 8, 0},
        {std::string(palette) + " -compress RLE" + top, "mappedrle", false, 9, 8, 0x20},
        {std::string(palette) + " -depth 5", "mapped16", false, 1, 8, 0},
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
        // One call per form writes the three sizes, each image but the last
        // written and dropped on the way.
        std::string command = "convert";
        const char* sizes[] = {"1x1", "7x5", "30x3"};
        for (int i = 0; i < 3; ++i)
        {
            Made m{dir.file(sizes[i] + std::string("-") + c.name + ".tga"), 0, 0, c.alpha};
            std::sscanf(sizes[i], "%dx%d", &m.w, &m.h);
            command += std::string(" -size ") + sizes[i] + " " + c.options;
            command += (i < 2 ? " -write " : " ") + Quoted("tga:" + m.file);
            if (i < 2)
                command += " +delete";
            made.push_back(m);
            files += " " + Quoted(m.file);
        }
        ASSERT_TRUE(RunCommand(command)) << command;
        const std::string bytes = ReadText(made[made.size() - 2].file);
        ASSERT_GT(bytes.size(), 18u);
        EXPECT_EQ(uint8_t(bytes[2]), c.type) << c.name;
        EXPECT_EQ(uint8_t(bytes[16]), c.bits) << c.name;
        EXPECT_EQ(uint8_t(bytes[17]), c.descriptor) << c.name;
    }
    // One call decodes them all, one after the other.
    std::string raw;
    ASSERT_TRUE(RunCommand("convert" + files + " -auto-orient -depth 8 rgba:-", &raw));
    size_t at = 0;
    for (const Made& m : made)
    {
        SCOPED_TRACE(m.file);
        PixelMap ours(0, 0, AbstractImage::RGBAlpha, nullptr);
        ASSERT_NO_THROW(ours.load(m.file.c_str()));
        EXPECT_EQ(ours.get_width(), m.w);
        EXPECT_EQ(ours.get_height(), m.h);
        const size_t n = size_t(m.w) * m.h * 4;
        ASSERT_LE(at + n, raw.size());
        ExpectMatchesMagick(ours, reinterpret_cast<const unsigned char*>(raw.data()) + at, m.alpha);
        at += n;
    }
    EXPECT_EQ(at, raw.size());
}

// What we write: ImageMagick sees TGA files of the size and depth of the
// map, with the pixels of the same map written as a bitmap, and of the
// file we read when we write that again.
TEST(TGA, WrittenFilesAreWhatMagickExpects)
{
    TempDir dir;
    struct Case
    {
        int format;
        const char* channels;
        unsigned bits;
    };
    for (const Case c :
         {Case{AbstractImage::Index, "srgb", 8}, Case{AbstractImage::RGB, "srgb", 24},
          Case{AbstractImage::RGBAlpha, "srgba", 32}})
        for (int w : {1, 6, 33})
        {
            SCOPED_TRACE(testing::Message() << "format " << c.format << " width " << w);
            const PixelMap m = Sample(w, 5, c.format);
            const std::string tga =
                dir.file("ours" + std::to_string(c.format) + "-" + std::to_string(w) + ".TGA");
            const std::string bmp = dir.file("source.bmp");
            ASSERT_TRUE(m.save(tga.c_str())); // chosen by the extension, in any case
            ASSERT_TRUE(m.save(bmp.c_str()));
            const std::string bytes = ReadText(tga);
            ASSERT_GE(bytes.size(), 18u + 26u);
            EXPECT_EQ(uint8_t(bytes[16]), c.bits);
            EXPECT_EQ(bytes.substr(bytes.size() - 18), std::string("TRUEVISION-XFILE.\0", 18));

            PixelMap back(0, 0, c.format, nullptr);
            ASSERT_TRUE(ReadTga(bytes, back));
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(back.get_rgba(x, y), m.get_rgba(x, y)) << x << "," << y;
            if (!HaveMagick())
                continue;
            std::string facts;
            ASSERT_TRUE(
                RunCommand("identify -format \"%m %w %h %z %[channels]\" " + Quoted(tga), &facts));
            EXPECT_EQ(facts, "TGA " + std::to_string(w) + " 5 8 " + c.channels);
            EXPECT_TRUE(SamePixels(bmp, Oriented(tga)));
        }
}

TEST(TGA, MagickFilesWrittenAgainCompareEqual)
{
    REQUIRE_IMAGEMAGICK();
    TempDir dir;
    const char* forms[] = {
        "-size 9x4 plasma:fractal -type truecolor -compress RLE",
        "-size 9x4 plasma:fractal -alpha set -channel A -fx \"j/4\" +channel",
        "-size 9x4 gradient:black-white -colorspace gray",
        "-size 9x4 plasma:fractal +dither -colors 9 -type palette -define tga:image-origin=TopLeft",
    };
    int i = 0;
    for (const char* form : forms)
    {
        SCOPED_TRACE(form);
        const std::string source = dir.file("source" + std::to_string(i) + ".tga");
        const std::string ours = dir.file("ours" + std::to_string(i++) + ".tga");
        ASSERT_TRUE(RunCommand(std::string("convert ") + form + " " + Quoted(source)));
        PixelMap m(0, 0, AbstractImage::RGBAlpha, nullptr);
        ASSERT_NO_THROW(m.load(source.c_str()));
        ASSERT_TRUE(m.save(ours.c_str()));
        EXPECT_TRUE(SamePixels(Oriented(source), Oriented(ours)));
        std::string facts;
        ASSERT_TRUE(RunCommand("identify -format \"%m %w %h %z\" " + Quoted(ours), &facts));
        EXPECT_EQ(facts, "TGA 9 4 8");
    }
}

// The codec is asked last and claims only what is a TGA file; bitmaps and
// JPEG files go to their own codecs.
TEST(TGA, OnlyTgaFilesAreClaimed)
{
    const PixelMap m = Sample(5, 3, AbstractImage::RGB);
    TempDir dir;
    const std::string bmp = dir.file("picture.bmp");
    ASSERT_TRUE(m.save(bmp.c_str()));
    std::vector<std::string> others = {ReadText(bmp)};
    if (HaveMagick())
    {
        const std::string jpeg = dir.file("picture.jpg");
        ASSERT_TRUE(RunCommand("convert -size 8x8 plasma:fractal " + Quoted(jpeg)));
        others.push_back(ReadText(jpeg));
        const std::string png = dir.file("picture.png");
        ASSERT_TRUE(RunCommand("convert -size 8x8 plasma:fractal " + Quoted(png)));
        others.push_back(ReadText(png));
    }
    for (const std::string& other : others)
    {
        TGAReaderWriter codec;
        impstream s(other.data(), long(other.size()));
        EXPECT_FALSE(codec.is(s));
    }
    {
        impstream s(others[0].data(), long(others[0].size()));
        std::unique_ptr<AbstractImageReaderWriter, void (*)(AbstractImageReaderWriter*)> found(
            AbstractImageReaderWriter::GetReader(s),
            [](AbstractImageReaderWriter* c) { GStreamable::destroy(c); });
        ASSERT_TRUE(found);
        EXPECT_NE(dynamic_cast<BMPReaderWriter*>(found.get()), nullptr);
    }

    // A TGA file, named in capitals, is found by its content.
    const std::string sky = dir.file("skyUP.TGA");
    const std::string skyBytes = WriteTga(m);
    WriteBytes(sky, std::vector<unsigned char>(skyBytes.begin(), skyBytes.end()));
    PixelMap back(0, 0, AbstractImage::RGB, nullptr);
    ASSERT_NO_THROW(back.load(sky.c_str()));
    EXPECT_EQ(back.get_pixel(4, 2), m.get_pixel(4, 2));
    std::unique_ptr<AbstractImageReaderWriter, void (*)(AbstractImageReaderWriter*)> writer(
        AbstractImageReaderWriter::GetWriter(GFile(sky.c_str())),
        [](AbstractImageReaderWriter* c) { GStreamable::destroy(c); });
    EXPECT_NE(dynamic_cast<TGAReaderWriter*>(writer.get()), nullptr);

    // The framework asks codecs with a signature first.
    ImageReaderWriterList list;
    AbstractImageReaderWriter::GetAllInfo(list, AbstractImageReaderWriter::CanRead, 0);
    ASSERT_GE(list.getCount(), 2);
    EXPECT_NE(dynamic_cast<TGAReaderWriter*>(list.at(list.getCount() - 1)), nullptr);
}

TEST(TGA, HandMadeFixtures)
{
    // Run-length packets that run on into the next row, an identification
    // field to skip, a colour map starting at index 2, rows top-down.
    TgaBytes mapped = Header(9, 3, 2, 8, 0x20, 2, 24, 2, 4);
    mapped.s += "name";
    mapped.b(0x10).b(0x20).b(0x30).b(0x40).b(0x50).b(0x60); // entries 2 and 3
    mapped.b(0x83).b(2);                                    // four of index 2
    mapped.b(0x01).b(3).b(0);                               // raw 3, 0
    PixelMap m(0, 0, AbstractImage::Index, nullptr);
    ASSERT_TRUE(ReadTga(mapped.s, m));
    EXPECT_EQ(m.get_pixel(0, 0), RGB_Color(0x30, 0x20, 0x10));
    EXPECT_EQ(m.get_pixel(0, 1), RGB_Color(0x30, 0x20, 0x10)); // the run went on
    EXPECT_EQ(m.get_pixel(1, 1), RGB_Color(0x60, 0x50, 0x40));
    EXPECT_EQ(m.get_pixel(2, 1), RGB_Color(0, 0, 0)); // below the map: black

    // 15 bits, right to left, bottom-up.
    TgaBytes fifteen = Header(2, 2, 1, 15, 0x10);
    fifteen.w(0x7C00).w(0x001F);
    PixelMap f(0, 0, AbstractImage::RGB, nullptr);
    ASSERT_TRUE(ReadTga(fifteen.s, f));
    EXPECT_EQ(f.get_pixel(0, 0), RGB_Color(0, 0, 255));
    EXPECT_EQ(f.get_pixel(1, 0), RGB_Color(255, 0, 0));

    // 32 bits without alpha bits: the fourth byte is no alpha.
    TgaBytes plain = Header(2, 1, 1, 32, 0);
    plain.b(1).b(2).b(3).b(77);
    PixelMap p(0, 0, AbstractImage::RGBAlpha, nullptr);
    ASSERT_TRUE(ReadTga(plain.s, p));
    EXPECT_EQ(p.get_rgba(0, 0), RGBA_Color(3, 2, 1, 0));

    // A part of a bottom-up file.
    const PixelMap whole = Sample(6, 5, AbstractImage::RGB);
    const std::string bytes = WriteTga(whole);
    PixelMap part(0, 0, AbstractImage::RGB, nullptr);
    impstream s(bytes.data(), long(bytes.size()));
    TGAReaderWriter codec;
    ASSERT_TRUE(codec.read_part(s, part, GPoint(1, 2), GPoint(3, 2)));
    ASSERT_EQ(part.get_width(), 3);
    ASSERT_EQ(part.get_height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(part.get_pixel(x, y), whole.get_pixel(x + 1, y + 2)) << x << "," << y;
}

TEST(TGA, DamagedFilesAreRefused)
{
    // Every truncation of valid files, plain, run-length and colour-mapped.
    TgaBytes rle = Header(10, 4, 3, 24, 0);
    for (int i = 0; i < 3; ++i)
        rle.b(0x81).b(i).b(2).b(3).b(0x01).b(9).b(8).b(7).b(6).b(5).b(4);
    for (const std::string& good : {WriteTga(Sample(7, 3, AbstractImage::Index)),
                                    WriteTga(Sample(5, 4, AbstractImage::RGBAlpha)), rle.s})
    {
        // Without the footer the file is still whole. A plain file must
        // hold all its pixels to be recognised.
        const bool plain = good != rle.s;
        const size_t whole = good.size() - (plain ? 26 : 0);
        for (size_t cut = 0; cut < whole; ++cut)
        {
            PixelMap m(0, 0, AbstractImage::RGB, nullptr);
            EXPECT_FALSE(ReadTga(good.substr(0, cut), m)) << cut;
            impstream s(good.data(), long(cut));
            EXPECT_FALSE(plain && TGAReaderWriter().is(s)) << cut;
        }
        PixelMap ok(0, 0, AbstractImage::RGB, nullptr);
        EXPECT_TRUE(ReadTga(good.substr(0, whole), ok));
    }

    // Headers whose fields disagree, and sizes far beyond the data, are
    // refused before anything is allocated.
    for (const TgaBytes& bad :
         {Header(4, 4, 4, 24, 0), Header(2, 4, 4, 17, 0), Header(2, 0, 4, 24, 0),
          Header(2, 4, 0, 24, 0), Header(2, 4, 4, 24, 0x40), Header(1, 4, 4, 8, 0),
          Header(1, 4, 4, 16, 0, 2, 24), Header(1, 4, 4, 8, 0, 2, 20), Header(3, 4, 4, 24, 0),
          Unmapped(3), Header(2, 0xFFFF, 0xFFFF, 32, 8), Header(10, 0xFFFF, 0xFFFF, 32, 8),
          Header(9, 0xFFFF, 0xFFFF, 8, 0, 256, 32)})
    {
        const std::string file = bad.s + std::string(64, '\x81');
        PixelMap m(0, 0, AbstractImage::RGB, nullptr);
        EXPECT_FALSE(ReadTga(file, m));
        EXPECT_FALSE(m.has_pixels());
        impstream s(file.data(), long(file.size()));
        EXPECT_FALSE(TGAReaderWriter().is(s));
    }
}

#undef REQUIRE_IMAGEMAGICK
