// The TIFF codec as the image library sees it, judged by libtiff's tools
// and ImageMagick: our files read back through tiff2rgba, foreign files read
// as tiff2rgba decodes them, hostile files refused, options and their
// dialog.
#include <gtest/gtest.h>

#include "base/GDynamicLinkLibrary.h"
#include "base/GFile.h"
#include "base/pstream.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "platform/commctrl.h"
#include "platform/program/DialogUser.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"
#include "platform/windows.h"
#include "render/Z_Buffer.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <tiffio.h>

namespace
{
using CodecPtr = std::unique_ptr<AbstractImageReaderWriter, void (*)(AbstractImageReaderWriter*)>;

// Loads the plug-in on the first call. The object is deliberately not deleted, so no destructor
// unloads the library at exit.
GDynamicLinkLibrary& Plugin()
{
    // Kept loaded for the whole program, as the application keeps it.
    static GDynamicLinkLibrary* library =
        new GDynamicLinkLibrary(mrvtest::InProgramFolder("Tiffcodec.mxi").c_str());
    return *library;
}

// Plugin() has to come first: the lookup by file extension can find the codec once its library is
// loaded. "picture.tif" serves as a name and need not exist. The caller owns the object, and it
// goes back through GStreamable::destroy rather than a plain delete.
CodecPtr Codec()
{
    EXPECT_TRUE(Plugin().isLoaded()) << Plugin().getError().c_str();
    return CodecPtr(AbstractImageReaderWriter::GetWriter(GFile("picture.tif")),
                    [](AbstractImageReaderWriter* c) { GStreamable::destroy(c); });
}

// The command is quoted as a single argument for sh -c, so pipes and && inside it work. The exit
// code starts at 1, and true needs both a started program and exit code 0.
bool Shell(const std::string& command, std::string* output = nullptr)
{
    DWORD code = 1;
    return mrvtest::RunProgram("/bin/sh -c " + mrvtest::QuoteArgument(command + " 2>&1"), output,
                               &code) &&
           code == 0;
}

/// Sets the class-wide options through their stream (version 2).
void SetOptions(bool compressed, bool alpha, bool depth, bool trans)
{
    // Version 2, low byte first, then the four flags as 0 or 1: compression and alpha alone make
    // {2, 0, 1, 1, 0, 0}. A temporary codec is enough, because the options belong to the class and
    // outlive the object.
    const unsigned char bytes[6] = {2, 0, compressed, alpha, depth, trans};
    impstream in(bytes, 6);
    Codec()->read(in);
}

// Writes through a new codec object, so the bytes show what the class holds and not what one
// object remembers. They are copied out before the stream and its buffer go away.
std::vector<unsigned char> StoredOptions()
{
    ompstream out;
    Codec()->write(out);
    return std::vector<unsigned char>(out.buffer(), out.buffer() + out.length());
}

// Restores LZW without extra samples when a test ends, also when a failed ASSERT returns early.
// Tests that set no options rely on nothing being left over from the one before.
struct OptionsGuard
{
    ~OptionsGuard() { SetOptions(true, false, false, false); }
};

/// A picture with gradients, edges and, with alpha, every transparency.
PixelMap Picture(int width, int height, AbstractImage::MapFormat format)
{
    // The values are made so that mistakes show: red rises along the row, green jumps by 60 every
    // five pixels, blue depends on both coordinates. Green may wrap: in row 39 it reaches 273 + 60
    // = 333, stored as 77. Alpha is a transparency, 0 for opaque; it takes all 256 values in the
    // 700 x 40 picture, but runs from 0 to 92 at 33 x 21.
    PixelMap map(width, height, format, nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const RGBA_Color c(static_cast<unsigned char>(x * 255 / width),
                               static_cast<unsigned char>(y * 7 + (x / 5 % 2) * 60),
                               static_cast<unsigned char>((x * y) % 251),
                               static_cast<unsigned char>((x + 3 * y) % 256));
            map.set_pixel(x, y, c);
        }
    return map;
}

// colors must be between 1 and 256, since a pixel is one byte and the index is taken modulo
// colors. Components wrap at 256: entry 7 has red 7 * 37 = 259, stored as 3. With the 16 colours
// used here, green falls from 255 to 90 without repeating, so no two entries are alike and a wrong
// index shows as a wrong colour.
PixelMap Indexed(int width, int height, int colors)
{
    std::vector<RGB_Color> entries;
    for (int i = 0; i < colors; ++i)
        entries.push_back(RGB_Color(static_cast<unsigned char>(i * 37),
                                    static_cast<unsigned char>(255 - i * 11),
                                    static_cast<unsigned char>(i * 5)));
    GPalette palette(entries.data(), static_cast<unsigned short>(colors), 0);
    PixelMap map(width, height, AbstractImage::Index, &palette);
    for (int y = 0; y < height; ++y)
    {
        std::vector<unsigned char> row(size_t(width) + 4);
        for (int x = 0; x < width; ++x)
            row[size_t(x)] = static_cast<unsigned char>((x / 3 + y) % colors);
        map.set_color_line(0, y, width, row.data());
    }
    return map;
}

/// Red, green, blue of every pixel, top row first.
std::vector<unsigned char> Rgb(const AbstractImage& image)
{
    const int w = image.get_width(), h = image.get_height();
    std::vector<unsigned char> out;
    ImageWriteHelper helper(&image, AbstractImage::RGB, w, h, nullptr);
    std::vector<unsigned char> line(size_t(w) * 3);
    for (int y = 0; y < h; ++y)
    {
        helper.get_line(0, y, w, line.data());
        for (int x = 0; x < w; ++x)
            out.insert(out.end(),
                       {line[size_t(x) * 3 + 2], line[size_t(x) * 3 + 1], line[size_t(x) * 3]});
    }
    return out;
}

/// Red, green, blue of a file as libtiff's RGBA interface decodes it.
std::vector<unsigned char> LibTiffRgb(const std::string& path, int* width = nullptr,
                                      int* height = nullptr)
{
    // Stays empty when the file cannot be opened or decoded, which the callers' comparisons then
    // report as a difference.
    std::vector<unsigned char> out;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return out;
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    std::vector<uint32_t> raster(size_t(w) * h);
    // The top-left orientation puts the top row first, as Rgb does; libtiff's default for this
    // interface is bottom row first. The final 0 lets decoding go on after an error instead of
    // stopping.
    if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0))
        for (uint32_t p : raster)
            out.insert(out.end(), {static_cast<unsigned char>(TIFFGetR(p)),
                                   static_cast<unsigned char>(TIFFGetG(p)),
                                   static_cast<unsigned char>(TIFFGetB(p))});
    TIFFClose(tif);
    if (width)
        *width = int(w);
    if (height)
        *height = int(h);
    return out;
}

/// What tiff2rgba makes of a file, without its alpha.
std::vector<unsigned char> Tiff2Rgba(const std::string& path, const std::string& scratch)
{
    const std::string out = scratch + ".rgba.tif";
    if (!Shell("tiff2rgba -n " + path + " " + out))
        return {};
    return LibTiffRgb(out);
}

// The extension of the path selects the codec, and false means that no option dialog is shown; the
// dialog test passes true instead.
bool WriteFile(const std::string& path, const AbstractImage& image)
{
    return AbstractImageReaderWriter::WriteFile(path.c_str(), image, false);
}

/// Reads a file with the plug-in into an RGB map.
bool ReadFile(const std::string& path, PixelMap& map, GPoint origin = GPoint(0, 0),
              GPoint size = GPoint(-1, -1))
{
    const std::vector<unsigned char> bytes = mrvtest::ReadBytes(path);
    impstream in(bytes.data(), long(bytes.size()));
    map = PixelMap(0, 0, AbstractImage::RGB, nullptr);
    return Codec()->read_part(in, map, origin, size);
}

// Answers 0xFFFF for a tag the file lacks, because TIFFGetField then leaves the value untouched.
// Extra samples need their own branch: libtiff returns them as a count and a pointer to an array.
// That array belongs to the open file, so the value is taken out before TIFFClose.
uint16_t Tag16(const std::string& path, ttag_t tag, int index = 0)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    uint16_t count = 0, value = 0xFFFF;
    if (tag == TIFFTAG_EXTRASAMPLES)
    {
        uint16_t* values = nullptr;
        if (TIFFGetField(tif, tag, &count, &values) && index < count)
            value = values[index];
    }
    else
        TIFFGetField(tif, tag, &value);
    TIFFClose(tif);
    return value;
}

// run opens the dialog and supplies the result; user acts on the window while it is open. A dialog
// that did not open is reported apart from one that answered false.
bool RunOptionDialog(const std::function<void(HWND)>& user, const std::function<bool()>& run)
{
    const mrvtest::DialogRun done = mrvtest::ActInDialog(user, run);
    EXPECT_TRUE(done.opened) << "the dialog never opened";
    return done.result;
}
} // namespace

TEST(TiffCodec, IsFoundByNameAndContentAndStreamsItsOptions)
{
    OptionsGuard guard;
    CodecPtr codec = Codec();
    ASSERT_TRUE(codec);
    EXPECT_EQ(codec->can_do(), 7u);
    ImageFileFilter filter;
    codec->file_name_filter(filter);
    EXPECT_STREQ(filter.c_str(), "TIFF (*.tif;*.tiff)|*.tif;*.tiff|");
    EXPECT_TRUE(CodecPtr(AbstractImageReaderWriter::GetWriter(GFile("a.TIFF")),
                         [](AbstractImageReaderWriter* c) { GStreamable::destroy(c); }));

    // The TIFF marks for little-endian and big-endian files. The length 4 is passed explicitly,
    // since "MM\0*" has a zero byte in the middle and would end there as a C string.
    for (const char* header : {"II*\0", "MM\0*"})
    {
        impstream in(header, 4);
        CodecPtr found(AbstractImageReaderWriter::GetReader(in),
                       [](AbstractImageReaderWriter* c) { GStreamable::destroy(c); });
        ASSERT_TRUE(found) << header;
        EXPECT_STREQ(found->getMetaClass()->getName(), "TIFReaderWriter");
    }

    // Version 2 holds all four; version 1 lacks transparency, version 0
    // has only the compression; what a version lacks stays.
    SetOptions(false, true, true, true);
    // These three checks build on each other. After all of alpha, depth and transparency are on,
    // the version 1 stream sets compression and clears alpha and depth, leaving transparency at 1.
    // The version 0 stream then clears compression alone. What is written back is version 2 each
    // time, whichever version was read.
    EXPECT_EQ(StoredOptions(), (std::vector<unsigned char>{2, 0, 0, 1, 1, 1}));
    const unsigned char v1[5] = {1, 0, 1, 0, 0};
    impstream in1(v1, 5);
    codec->read(in1);
    EXPECT_EQ(StoredOptions(), (std::vector<unsigned char>{2, 0, 1, 0, 0, 1}));
    const unsigned char v0[3] = {0, 0, 0};
    impstream in0(v0, 3);
    codec->read(in0);
    EXPECT_EQ(StoredOptions(), (std::vector<unsigned char>{2, 0, 0, 0, 0, 1}));
}

// Each kind of file is judged three ways: by tiffinfo and its tags, by tiff2rgba where no alpha is
// involved, and by our own reader. The files stay in the folder for the comparison after the loop.
TEST(TiffCodec, OurFilesPassTiffinfoAndDecodeInTiff2rgbaToTheSource)
{
    OptionsGuard guard;
    mrvtest::ScratchFolder folder("mrv-tiff-");
    struct Case
    {
        // The name is also the file's name; the comparison at the end depends on "rgb-raw" and
        // "rgb-lzw".
        const char* name;
        bool indexed, compressed, alpha, trans;
        int extra; // ExtraSamples written, 0 for none
    };
    const Case cases[] = {
        {"indexed-raw", true, false, false, false, 0},
        {"indexed-lzw", true, true, false, false, 0},
        {"rgb-raw", false, false, false, false, 0},
        {"rgb-lzw", false, true, false, false, 0},
        {"rgba-separate", false, true, true, false, EXTRASAMPLE_UNASSALPHA},
        {"rgba-trans", false, false, false, true, EXTRASAMPLE_ASSOCALPHA},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetOptions(c.compressed, c.alpha, false, c.trans);
        const bool withAlpha = c.alpha || c.trans;
        // 700 wide: rows of 2100 bytes give several strips of about 8 KB.
        const PixelMap source =
            c.indexed ? Indexed(700, 40, 16)
                      : Picture(700, 40, withAlpha ? AbstractImage::RGBAlpha : AbstractImage::RGB);
        const std::string path = folder.file(std::string(c.name) + ".tif");
        ASSERT_TRUE(WriteFile(path, source));
        std::string info;
        EXPECT_TRUE(Shell("tiffinfo " + path, &info)) << info;
        // tiffinfo can succeed and still complain, so the exit code is not enough. Shell has
        // joined standard error to the output, which is where libtiff's warnings go.
        EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
        EXPECT_EQ(Tag16(path, TIFFTAG_COMPRESSION),
                  c.compressed ? COMPRESSION_LZW : COMPRESSION_NONE);
        // A case without extra samples expects 0xFFFF, Tag16's answer for a missing tag; 0 itself
        // would be a legal value in the file.
        EXPECT_EQ(Tag16(path, TIFFTAG_EXTRASAMPLES), c.extra ? c.extra : 0xFFFF);

        std::vector<unsigned char> expected = Rgb(source);
        // With transparency the colours are stored already multiplied by the opacity, rounded
        // down. Transparency 51 leaves 255 - 51 = 204, so a component of 200 becomes 200 * 204 /
        // 255 = 160. The separate alpha channel leaves the colours as they were, and so needs no
        // change here.
        if (c.trans)
            for (int i = 0, y = 0; y < 40; ++y)
                for (int x = 0; x < 700; ++x, i += 3)
                {
                    const unsigned a = 255u - source.get_rgba(x, y).alpha;
                    for (int k = 0; k < 3; ++k)
                        expected[size_t(i + k)] =
                            static_cast<unsigned char>(expected[size_t(i + k)] * a / 255u);
                }
        // Files with alpha are left out, because libtiff's RGBA decoding multiplies unassociated
        // alpha into the colours and would not give the stored values.
        if (!c.trans && !c.alpha)
        {
            EXPECT_EQ(Tiff2Rgba(path, path), expected);
        }
        // Our own reader gives the stored colours back.
        PixelMap back;
        // Reading into an RGB map drops the alpha but does not undo the multiplication, so the
        // same expected values hold.
        ASSERT_TRUE(ReadFile(path, back));
        EXPECT_EQ(Rgb(back), expected);
    }

    // The same picture raw and LZW: equal once tiffcp has unpacked both.
    const std::string raw = folder.file("rgb-raw.tif"), lzw = folder.file("rgb-lzw.tif");
    ASSERT_TRUE(Shell("tiffcp -c none " + lzw + " " + lzw + ".none && tiffcp -c none " + raw + " " +
                      raw + ".none"));
    std::string cmp;
    EXPECT_TRUE(Shell("tiffcmp " + lzw + ".none " + raw + ".none", &cmp)) << cmp;
}

// The picture holds transparency, 0 for opaque, while alpha in a TIFF file counts the other way. A
// reader and writer that disagree about this fail here. LZW loses nothing, so the comparison is
// exact.
TEST(TiffCodec, AlphaOfTheReadFileIsTheTransparencyWritten)
{
    OptionsGuard guard;
    SetOptions(true, true, false, false);
    mrvtest::ScratchFolder folder("mrv-tiff-");
    const PixelMap source = Picture(33, 21, AbstractImage::RGBAlpha);
    const std::string path = folder.file("alpha.tif");
    ASSERT_TRUE(WriteFile(path, source));
    const std::vector<unsigned char> bytes = mrvtest::ReadBytes(path);
    impstream in(bytes.data(), long(bytes.size()));
    // The RGBAlpha format of this empty map is what asks for the alpha channel; the RGB map of
    // ReadFile would drop it.
    PixelMap back(0, 0, AbstractImage::RGBAlpha, nullptr);
    ASSERT_TRUE(Codec()->read_image(in, back));
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 33; ++x)
            ASSERT_EQ(back.get_rgba(x, y), source.get_rgba(x, y)) << x << "," << y;
}

// The fourth sample holds the depth scaled to the range found in the buffer, nearest 65535 and
// farthest 0. Surfaces lie between 10 at the top left and 19, so the sample is 65535 * (19 -
// depth) / 9.
TEST(TiffCodec, DepthOfAZBufferIsA16BitSample)
{
    OptionsGuard guard;
    SetOptions(true, false, true, false);
    mrvtest::ScratchFolder folder("mrv-tiff-");
    Z_Buffer z(8, 4, AbstractImage::RGB);
    for (long y = 0; y < 4; ++y)
        for (long x = 0; x < 8; ++x)
        {
            z.set_pixel(int(x), int(y),
                        RGB_Color(static_cast<unsigned char>(x * 30), 100,
                                  static_cast<unsigned char>(y * 60)));
            // The pixel at 7, 3 stands for one without a surface. Its 1e30 must stay out of the
            // range: counted as the farthest depth, it would press all real surfaces together at
            // 65535.
            z.SetDepth(x, y, x == 7 && y == 3 ? 1e30f : 10.0f + float(x + y));
        }
    const std::string path = folder.file("depth.tif");
    ASSERT_TRUE(WriteFile(path, z));
    std::string info;
    EXPECT_TRUE(Shell("tiffinfo " + path, &info)) << info;
    EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
    EXPECT_EQ(Tag16(path, TIFFTAG_BITSPERSAMPLE), 16);
    EXPECT_EQ(Tag16(path, TIFFTAG_SAMPLESPERPIXEL), 4);
    EXPECT_EQ(Tag16(path, TIFFTAG_EXTRASAMPLES), EXTRASAMPLE_UNASSALPHA);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    ASSERT_TRUE(tif);
    std::vector<uint16_t> row(8 * 4);
    std::vector<uint16_t> first, last;
    // All four rows are read in order, although two are not checked, because libtiff cannot jump
    // ahead to a row inside an LZW strip.
    ASSERT_GE(TIFFReadScanline(tif, row.data(), 0, 0), 0);
    first = row;
    ASSERT_GE(TIFFReadScanline(tif, row.data(), 1, 0), 0);
    ASSERT_GE(TIFFReadScanline(tif, row.data(), 2, 0), 0);
    ASSERT_GE(TIFFReadScanline(tif, row.data(), 3, 0), 0);
    last = row;
    TIFFClose(tif);
    // A row has four 16-bit samples per pixel: red, green, blue, depth. Index 3 is thus the depth
    // of the first pixel, and 4 + 0 the red of the second.
    EXPECT_EQ(first[3], 65535);       // the nearest surface
    EXPECT_EQ(first[4 + 0], 30 << 8); // red in the high byte
    EXPECT_EQ(last[6 * 4 + 3], 0);    // the farthest surface (depth 19)
    EXPECT_EQ(last[7 * 4 + 3], 0);    // no surface: 0, not a wrapped value
    // Depth 10 + 0 + 3 = 13 is 6 of the 9 units before the farthest surface: 65535 * 6 / 9 =
    // 43690.
    EXPECT_EQ(last[0 * 4 + 3], 65535 * 6 / 9);
}

// Other programs write the files, and libtiff's decoding is the reference, so a mistake that our
// writer and reader share cannot hide. Every case is read twice, once whole and once as a window.
TEST(TiffCodec, ForeignFilesReadAsTiff2rgbaDecodesThem)
{
    mrvtest::ScratchFolder folder("mrv-tiff-");
    const std::string ppm = folder.file("source.ppm");
    // The odd size is useful: a row of 37 one-bit pixels takes 5 bytes with 3 bits unused, and 16
    // x 16 tiles make a grid of 3 x 2 whose right and bottom tiles are partly outside the picture.
    ASSERT_TRUE(Shell(
        "convert -size 37x23 gradient:red-blue -fill green -draw 'circle 18,11 18,4' -depth 8 " +
        ppm));
    struct Case
    {
        const char* name;
        const char* command; // %s: source, %o: output
    };
    // SRC, OUT and T. are placeholders, filled in by the loop below. T. becomes the case's own
    // prefix, so T.raw.tif in the first case ends in tiffcp-lzw.raw.tif and cases do not share
    // intermediate files.
    const Case cases[] = {
        {"tiffcp-lzw", "convert SRC -compress none T.raw.tif && tiffcp -c lzw T.raw.tif OUT"},
        {"tiffcp-packbits",
         "convert SRC -compress none T.raw.tif && tiffcp -c packbits T.raw.tif OUT"},
        {"tiffcp-separate",
         "convert SRC -compress none T.raw.tif && tiffcp -p separate T.raw.tif OUT"},
        {"tiffcp-predictor",
         "convert SRC -compress none T.raw.tif && tiffcp -c lzw:2 T.raw.tif OUT"},
        {"palette-1", "convert SRC -colors 2 -type Palette -depth 1 OUT"},
        {"palette-4", "convert SRC -colors 16 -type Palette -depth 4 OUT"},
        {"palette-8", "convert SRC -colors 200 -type Palette -depth 8 OUT"},
        {"grey-1", "convert SRC -colorspace Gray -depth 1 OUT"},
        {"grey-4", "convert SRC -colorspace Gray -depth 4 OUT"},
        {"grey-8", "convert SRC -colorspace Gray -depth 8 OUT"},
        {"grey-16", "convert SRC -colorspace Gray -depth 16 OUT"},
        {"rgb-16-msb", "convert SRC -depth 16 -endian MSB OUT"},
        {"rgb-msb", "convert SRC -endian MSB -compress lzw OUT"},
        {"rgba-16", "convert SRC -alpha set -channel A -evaluate set 60% +channel -depth 16 OUT"},
        {"orient-2", "convert SRC -orient TopRight OUT"},
        {"orient-3", "convert SRC -orient BottomRight OUT"},
        {"orient-4", "convert SRC -orient BottomLeft -compress lzw OUT"},
        {"tiled",
         "convert SRC -compress none T.raw.tif && tiffcp -t -w 16 -l 16 -c lzw T.raw.tif OUT"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string out = folder.file(std::string(c.name) + ".tif");
        std::string command = c.command;
        // The search starts from the beginning after each replacement, so the inserted text must
        // not contain the placeholder, or the loop would not end.
        auto replace = [&](const std::string& what, const std::string& with)
        {
            for (size_t at; (at = command.find(what)) != std::string::npos;)
                command.replace(at, what.size(), with);
        };
        replace("SRC", ppm);
        replace("OUT", out);
        replace("T.", folder.file(std::string(c.name) + "."));
        std::string output;
        ASSERT_TRUE(Shell(command, &output)) << output;
        const std::vector<unsigned char> reference = Tiff2Rgba(out, out);
        // Tiff2Rgba answers a failure with an empty vector; this check for 2553 bytes reports it
        // before any pixels are compared.
        ASSERT_EQ(reference.size(), size_t(37 * 23 * 3));
        PixelMap whole;
        ASSERT_TRUE(ReadFile(out, whole));
        // 16-bit RGB samples give their high byte where the library rounds;
        // it premultiplies unassociated alpha, which we deliver apart.
        const std::string name = c.name;
        const bool alpha = name.find("rgba") == 0;
        // Three levels: 2 for rgba-16, where depth reduction and multiplication both round, 1 for
        // rgb-16-msb, where the condition turns into the number 1, and 0 for all others, grey-16
        // included.
        const int tolerance =
            alpha ? 2 : name.find("rgb") == 0 && name.find("16") != std::string::npos;
        std::vector<unsigned char> ours = Rgb(whole);
        // The file is read again with its alpha, and the multiplication libtiff does is repeated
        // here. An alpha of 60% is 153 of 255, a transparency of 102, so a component of 200 is
        // compared as 200 * 153 / 255 = 120.
        if (alpha)
        {
            const std::vector<unsigned char> bytes = mrvtest::ReadBytes(out);
            impstream in(bytes.data(), long(bytes.size()));
            PixelMap withAlpha(0, 0, AbstractImage::RGBAlpha, nullptr);
            ASSERT_TRUE(Codec()->read_image(in, withAlpha));
            for (int y = 0, i = 0; y < 23; ++y)
                for (int x = 0; x < 37; ++x, i += 3)
                {
                    const RGBA_Color p = withAlpha.get_rgba(x, y);
                    const unsigned a = 255u - p.alpha;
                    ours[size_t(i)] = static_cast<unsigned char>(p.red * a / 255u);
                    ours[size_t(i + 1)] = static_cast<unsigned char>(p.green * a / 255u);
                    ours[size_t(i + 2)] = static_cast<unsigned char>(p.blue * a / 255u);
                }
        }
        ASSERT_EQ(ours.size(), reference.size());
        for (size_t i = 0; i < ours.size(); ++i)
            ASSERT_LE(std::abs(int(ours[i]) - int(reference[i])), tolerance) << i;

        // A window equals that part of the full decode.
        PixelMap part;
        // The window covers columns 5 to 24 and rows 3 to 13. In the tiled file it crosses the
        // tile border at column 16, and in the strip files it begins below the first row. In the
        // orientation cases its origin counts in the picture as delivered, not as stored.
        ASSERT_TRUE(ReadFile(out, part, GPoint(5, 3), GPoint(20, 11)));
        ASSERT_EQ(part.get_width(), 20);
        ASSERT_EQ(part.get_height(), 11);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(part.get_pixel(x, y), whole.get_pixel(x + 5, y + 3)) << x << "," << y;
    }
}

// read_info reports the file's own format, whereas ReadFile's RGB map would hide it. The four-bit
// palette has 2^4 = 16 entries. The caller owns the info object, hence the unique_ptr.
TEST(TiffCodec, PalettesUpTo8BitsReadAsIndexedImages)
{
    mrvtest::ScratchFolder folder("mrv-tiff-");
    const std::string path = folder.file("palette.tif");
    ASSERT_TRUE(
        Shell("convert -size 19x7 gradient:red-yellow -colors 16 -type Palette -depth 4 " + path));
    const std::vector<unsigned char> bytes = mrvtest::ReadBytes(path);
    impstream in(bytes.data(), long(bytes.size()));
    std::unique_ptr<FileImageInfo> info(Codec()->read_info(in));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, AbstractImage::Index);
    EXPECT_EQ(info->palette.getCount(), 16);
    EXPECT_EQ(info->width, 19);
}

TEST(TiffCodec, HostileFilesAreRefused)
{
    mrvtest::ScratchFolder folder("mrv-tiff-");
    // A good file cut short at every length of its header and directory.
    const PixelMap source = Picture(9, 5, AbstractImage::RGB);
    ompstream out;
    ASSERT_TRUE(Codec()->write_image(out, source));
    const std::string good(out.buffer(), size_t(out.length()));
    // Cuts at every seventh length from 0 on; the one at 7 ends within the 8-byte header. The
    // results are ignored, since some cuts may still leave something readable: what counts is that
    // both calls return. Each call gets its own stream because the first one moves its position,
    // and delete accepts a null answer.
    for (size_t n = 0; n < good.size(); n += 7)
    {
        impstream in(good.data(), long(n));
        PixelMap map;
        Codec()->read_part(in, map, GPoint(0, 0), GPoint(-1, -1));
        impstream again(good.data(), long(n));
        delete Codec()->read_info(again);
    }

    // A 16-bit palette and a 65534 x 65534 single strip, written by libtiff.
    auto make =
        [&](const std::string& name, uint32_t w, uint32_t h, uint16_t bits, uint16_t photometric)
    {
        const std::string path = folder.file(name);
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
        if (photometric == PHOTOMETRIC_PALETTE)
        {
            // libtiff takes the length of the three colour arrays from the bits per sample, so
            // that tag has to be set before this one. At 16 bits each array needs 65536 entries.
            std::vector<uint16_t> map(size_t(1) << bits, 0x8000);
            TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
        }
        std::vector<unsigned char> row(size_t(w) * bits / 8, 1);
        TIFFWriteScanline(tif, row.data(), 0, 0); // only the first row
        TIFFClose(tif);
        return path;
    };
    // The second file claims 65534 * 65534 = 4294705156 bytes of samples, just under 2^32;
    // delivered as RGB it would be three times that and no longer fit 32 bits.
    for (const std::string& path : {make("palette16.tif", 16, 4, 16, PHOTOMETRIC_PALETTE),
                                    make("huge.tif", 65534, 65534, 8, PHOTOMETRIC_MINISBLACK)})
    {
        PixelMap map;
        // Refused or read as far as the data goes; never a crash.
        const bool read = ReadFile(path, map);
        if (path.find("huge") != std::string::npos)
        {
            EXPECT_FALSE(read);
        }
        else
        {
            // A palette too large for an indexed picture is delivered as RGB.
            const std::vector<unsigned char> bytes = mrvtest::ReadBytes(path);
            impstream in(bytes.data(), long(bytes.size()));
            std::unique_ptr<FileImageInfo> info(Codec()->read_info(in));
            ASSERT_TRUE(info);
            EXPECT_EQ(info->format, AbstractImage::RGB);
        }
    }
}

// Three failures: a picture without pixels, a stream that runs full, and a failed write over an
// existing file.
TEST(TiffCodec, FailedWritesAnswerFalseAndKeepTheOldFile)
{
    PixelMap empty(0, 0, AbstractImage::RGB, nullptr);
    ompstream out;
    EXPECT_FALSE(Codec()->write_image(out, empty));

    const PixelMap photo = Picture(64, 64, AbstractImage::RGB);
    std::vector<char> small(100);
    {
        // The target holds 100 bytes and the picture has 64 * 64 * 3 = 12288, so the stream must
        // fail part of the way, and write_image has to pass that on.
        opstream tooSmall(new GMemoryIO(small.data(), long(small.size()), IO_Write));
        EXPECT_FALSE(Codec()->write_image(tooSmall, photo));
    }

    mrvtest::ScratchFolder folder("mrv-tiff-");
    const std::string path = folder.file("kept.tif");
    ASSERT_TRUE(WriteFile(path, photo));
    const std::vector<unsigned char> before = mrvtest::ReadBytes(path);
    // Comparing the bytes, not just the file's existence, also catches a file that was emptied or
    // partly overwritten before the write failed.
    EXPECT_FALSE(WriteFile(path, empty));
    EXPECT_EQ(mrvtest::ReadBytes(path), before);
}

// The first dialog starts with compression off and separate alpha on, and is closed with OK. The
// second belongs to a write, starts from the options the first one stored, and is cancelled.
TEST(TiffCodec, OptionDialogKeepsTheAlphaBoxesExclusive)
{
    OptionsGuard guard;
    SetOptions(false, true, false, false);
    // Starting values are the opposite of what is expected, so a callback that did not run cannot
    // pass the checks.
    bool none = false, alphaBefore = false, transAfter = false, alphaAfter = true;
    bool ok = RunOptionDialog(
        [&](HWND dialog)
        {
            // Kept for looking at: the controls in their stored state.
            EXPECT_TRUE(mrvtest::KeepWindowScreenshot(dialog, "tiff-options.png"));
            none = IsDlgButtonChecked(dialog, 1000) == BST_CHECKED;
            alphaBefore = IsDlgButtonChecked(dialog, 1002) == BST_CHECKED;
            // SendMessage returns after the click has been handled, so the boxes can be read on
            // the next lines. OK is posted instead, which lets the callback finish before the
            // dialog closes.
            SendMessage(GetDlgItem(dialog, 1004), BM_CLICK, 0, 0);
            transAfter = IsDlgButtonChecked(dialog, 1004) == BST_CHECKED;
            alphaAfter = IsDlgButtonChecked(dialog, 1002) == BST_CHECKED;
            SendMessage(GetDlgItem(dialog, 1001), BM_CLICK, 0, 0);
            SendMessage(GetDlgItem(dialog, 1003), BM_CLICK, 0, 0);
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
        },
        [] { return Codec()->show_option_dialog(); });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(none);
    EXPECT_TRUE(alphaBefore);
    EXPECT_TRUE(transAfter);
    EXPECT_FALSE(alphaAfter);
    // The clicks account for each byte: 1001 turned compression on, 1003 depth and 1004
    // transparency, which cleared the separate alpha.
    EXPECT_EQ(StoredOptions(), (std::vector<unsigned char>{2, 0, 1, 0, 1, 1}));

    // Ticking the separate channel clears transparency again; Cancel
    // abandons the write and keeps the options.
    mrvtest::ScratchFolder folder("mrv-tiff-");
    const std::string path = folder.file("asked.tif");
    const PixelMap photo = Picture(8, 8, AbstractImage::RGB);
    bool cleared = false;
    ok = RunOptionDialog(
        [&](HWND dialog)
        {
            SendMessage(GetDlgItem(dialog, 1002), BM_CLICK, 0, 0);
            cleared = IsDlgButtonChecked(dialog, 1004) != BST_CHECKED;
            PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        },
        [&] { return AbstractImageReaderWriter::WriteFile(path.c_str(), photo, true); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(cleared);
    // No file may appear at all, not even an empty one, and the tick made before Cancel must not
    // reach the stored options.
    EXPECT_FALSE(GFile(path.c_str()).exists());
    EXPECT_EQ(StoredOptions(), (std::vector<unsigned char>{2, 0, 1, 0, 1, 1}));
}
