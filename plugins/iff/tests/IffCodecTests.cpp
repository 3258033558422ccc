// The IFF codec as the image library sees it, judged by netpbm's ILBM tools
// and OpenImageIO's Maya IFF: files of theirs read equal to the source,
// ours come back through them equal, depth survives a round trip, hostile
// files are refused, options and their dialog.
#include <gtest/gtest.h>

#include "base/GDynamicLinkLibrary.h"
#include "base/GFile.h"
#include "base/pstream.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "platform/program/DialogUser.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"
#include "platform/windows.h"
#include "render/Z_Buffer.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using CodecPtr = std::unique_ptr<AbstractImageReaderWriter, void (*)(AbstractImageReaderWriter*)>;
using Bytes = std::vector<unsigned char>;

// The library object is allocated on the first call and never deleted, so no static destructor can
// unload code that a codec still needs at exit.
GDynamicLinkLibrary& Plugin()
{
    // Kept loaded for the whole program, as the application keeps it.
    static GDynamicLinkLibrary* library =
        new GDynamicLinkLibrary(mrvtest::InProgramFolder("iff.mxi").c_str());
    return *library;
}

// Looks the codec up by file name alone; "picture.iff" need not exist. Each call gives a separate
// object, which goes back through `GStreamable::destroy` instead of a plain delete.
CodecPtr Codec()
{
    // Calling `Plugin()` here also loads the plug-in before the lookup below, which depends on it.
    EXPECT_TRUE(Plugin().isLoaded()) << Plugin().getError().c_str();
    return CodecPtr(AbstractImageReaderWriter::GetWriter(GFile("picture.iff")),
                    [](AbstractImageReaderWriter* c) { GStreamable::destroy(c); });
}

// Runs the command through a shell so that pipes and redirections work, with error output merged
// into `output`. True only when the program ran and its exit code was 0.
bool Shell(const std::string& command, std::string* output = nullptr)
{
    // Starts as a failure, so a code that is never filled in does not count as success.
    DWORD code = 1;
    return mrvtest::RunProgram("/bin/sh -c " + mrvtest::QuoteArgument(command + " 2>&1"), output,
                               &code) &&
           code == 0;
}

/// Sets the class-wide options through their stream (version 1).
void SetOptions(bool maya, bool compress)
{
    // Two bytes of version, then four for the Maya switch and four for compression, low byte
    // first: Maya without compression is 1 0, 1 0 0 0, 0 0 0 0.
    const unsigned char bytes[10] = {1, 0, maya, 0, 0, 0, compress, 0, 0, 0};
    impstream in(bytes, 10);
    // The codec that reads the stream is temporary; the values outlive it because they belong to
    // the class, and codecs fetched later see them.
    Codec()->read(in);
}

// Writes from a newly fetched codec, so the bytes show the class-wide state and not something one
// instance remembers.
Bytes StoredOptions()
{
    ompstream out;
    Codec()->write(out);
    return Bytes(out.buffer(), out.buffer() + out.length());
}

// Puts back Maya and compression when a test ends, also when an ASSERT leaves it early. It
// restores these fixed values, not the ones found on entry.
struct OptionsGuard
{
    ~OptionsGuard() { SetOptions(true, true); }
};

// A repeatable pattern with a different formula per channel, so swapped channels or shifted rows
// show up. At width 37, pixel (7, 2) gets red 7 * 255 / 37 = 48, green 14 + 60 = 74, blue 14 and
// alpha 13. Green wraps at 256 in tall pictures.
PixelMap Picture(int width, int height, AbstractImage::MapFormat format)
{
    PixelMap map(width, height, format, nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            map.set_pixel(x, y,
                          RGBA_Color(static_cast<unsigned char>(x * 255 / width),
                                     static_cast<unsigned char>(y * 7 + (x / 5 % 2) * 60),
                                     static_cast<unsigned char>((x * y) % 251),
                                     static_cast<unsigned char>((x + 3 * y) % 256)));
    return map;
}

/// Red, green, blue of every pixel, top row first.
Bytes Rgb(const AbstractImage& image)
{
    const int w = image.get_width(), h = image.get_height();
    Bytes out;
    // The helper converts whatever format the image has to RGB, so pictures of different formats
    // can be compared through this function.
    ImageWriteHelper helper(&image, AbstractImage::RGB, w, h, nullptr);
    Bytes line(size_t(w) * 3);
    for (int y = 0; y < h; ++y)
    {
        // The helper's line holds blue, green, red; the insert below turns each pixel round into
        // PPM order.
        helper.get_line(0, y, w, line.data());
        for (int x = 0; x < w; ++x)
            out.insert(out.end(),
                       {line[size_t(x) * 3 + 2], line[size_t(x) * 3 + 1], line[size_t(x) * 3]});
    }
    return out;
}

/// The pixels of a binary PPM file, red, green, blue.
Bytes ReadPpm(const std::string& path, int& width, int& height)
{
    const Bytes all = mrvtest::ReadBytes(path);
    // Copied into a string because `sscanf` needs a terminating zero, which the file's bytes lack.
    // 64 bytes leave ample room for the short header.
    std::string head(all.begin(), all.begin() + std::min<size_t>(all.size(), 64));
    int maxval = 0, used = 0;
    // `%n` stores how many characters were used but is not counted in the result, so a full match
    // returns 3.
    if (std::sscanf(head.c_str(), "P6 %d %d %d%n", &width, &height, &maxval, &used) != 3)
        return {};
    // One whitespace byte separates the header from the pixels. For "P6", "37 13" and "255" on
    // three lines `used` is 12 and the pixels start at 13.
    return Bytes(all.begin() + used + 1, all.end());
}

void WritePpm(const std::string& path, const AbstractImage& image)
{
    const std::string head = "P6\n" + std::to_string(image.get_width()) + " " +
                             std::to_string(image.get_height()) + "\n255\n";
    Bytes bytes(head.begin(), head.end());
    const Bytes rgb = Rgb(image);
    bytes.insert(bytes.end(), rgb.begin(), rgb.end());
    mrvtest::WriteBytes(path, bytes);
}

// Encodes in memory with the options in force at the call; an empty string means that the codec
// refused the image.
std::string Encode(const AbstractImage& image)
{
    ompstream out;
    if (!Codec()->write_image(out, image))
        return std::string();
    return std::string(out.buffer(), size_t(out.length()));
}

// With the default `part` of (-1, -1) the whole picture is read; otherwise a rectangle of that
// size starting at `origin`.
bool Decode(const void* data, size_t size, AbstractImage& image, GPoint origin = GPoint(0, 0),
            GPoint part = GPoint(-1, -1))
{
    impstream in(data, long(size));
    return Codec()->read_part(in, image, origin, part);
}

bool DecodeFile(const std::string& path, PixelMap& map)
{
    const Bytes bytes = mrvtest::ReadBytes(path);
    // Starts from an empty map, so the size compared afterwards comes from the file and not from
    // what the caller passed in.
    map = PixelMap(0, 0, AbstractImage::RGB, nullptr);
    return Decode(bytes.data(), bytes.size(), map);
}

/// Offsets of every chunk of this identifier in a file.
std::vector<size_t> Find(const std::string& file, const char* id)
{
    // A byte search over the whole file, which reaches chunks nested inside other FORMs without
    // walking the structure. The offsets point at the identifier, so a chunk's data begins 8 bytes
    // later.
    std::vector<size_t> at;
    for (size_t p = file.find(id); p != std::string::npos; p = file.find(id, p + 1))
        at.push_back(p);
    return at;
}

// IFF numbers have the high byte first: bytes 0x01 0x2B give 299. The casts keep bytes above 0x7F
// from being sign-extended.
unsigned Big16(const std::string& s, size_t at)
{
    return unsigned(uint8_t(s[at])) << 8 | uint8_t(s[at + 1]);
}

// `run` opens the dialog and `user` acts in it; the result is what `run` returned once the dialog
// closed.
bool RunOptionDialog(const std::function<void(HWND)>& user, const std::function<bool()>& run)
{
    const mrvtest::DialogRun done = mrvtest::ActInDialog(user, run);
    EXPECT_TRUE(done.opened) << "the dialog never opened";
    return done.result;
}
} // namespace

TEST(IffCodec, IsFoundByNameAndContentAndStreamsItsOptions)
{
    OptionsGuard guard;
    CodecPtr codec = Codec();
    ASSERT_TRUE(codec);
    EXPECT_EQ(codec->can_do(), 23u);
    ImageFileFilter filter;
    codec->file_name_filter(filter);
    EXPECT_STREQ(filter.c_str(), "Maya, Amiga IFF (*.iff)|*.iff|");

    // Each head is a group identifier, a big-endian size and a form type. Size 3 is refused
    // because it cannot even hold the four-byte type. The split literals are needed: C and 8 are
    // hex digits, and `\x04` would swallow them.
    const struct
    {
        const char* bytes;
        bool is;
    } heads[] = {
        {"FORM\0\0\0\x04ILBM", true},
        {"FOR4\0\0\0\x04"
         "CIMG",
         true},
        {"FOR8\0\0\0\x04"
         "CIMG",
         true},
        {"FORM\0\0\0\x04"
         "8SVX",
         false},
        {"FORM\0\0\0\x03ILBM", false},
        {"CAT \0\0\0\x04ILBM", false},
    };
    for (const auto& h : heads)
    {
        // The length is given as 12 because the heads contain zero bytes, where a string length
        // would stop.
        impstream in(h.bytes, 12);
        EXPECT_EQ(codec->is(in), h.is) << h.bytes;
    }

    SetOptions(false, true);
    EXPECT_EQ(StoredOptions(), (Bytes{1, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
    // A version 0 stream carries no options after its version, so reading it must leave the stored
    // ones as they are.
    const unsigned char v0[2] = {0, 0};
    impstream in0(v0, 2);
    codec->read(in0);
    EXPECT_EQ(StoredOptions(), (Bytes{1, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
}

TEST(IffCodec, IlbmFilesOfNetpbmReadEqualAndOursGoBackThroughIlbmtoppm)
{
    OptionsGuard guard;
    mrvtest::ScratchFolder folder("mrv-iff-");
    const std::string ppm = folder.file("source.ppm");
    const PixelMap source = Picture(37, 13, AbstractImage::RGB);
    WritePpm(ppm, source);
    const std::string few = folder.file("few.ppm");
    // Eight bit planes can address 256 palette entries, so the source is cut to 60 colours for the
    // palette case below. The 24-plane case uses the full-colour original.
    ASSERT_TRUE(Shell("convert " + ppm + " -colors 60 -depth 8 " + few));

    for (const char* options : {"-24force", "-maxplanes 8"})
    {
        SCOPED_TRACE(options);
        const std::string from = std::string(options) == "-24force" ? ppm : few;
        const std::string ilbm = folder.file("netpbm.iff");
        // `Shell` appends its own redirection of errors to the output, which here is the image
        // file. The inner `2>/dev/null` keeps the tool's messages from being written into it.
        ASSERT_TRUE(
            Shell("(ppmtoilbm " + std::string(options) + " " + from + " 2>/dev/null) > " + ilbm));
        int w = 0, h = 0;
        // Compared with the PPM given to the tool, not with `source`, because the 60-colour file
        // differs from it.
        const Bytes expected = ReadPpm(from, w, h);
        PixelMap back;
        ASSERT_TRUE(DecodeFile(ilbm, back));
        EXPECT_EQ(Rgb(back), expected);
    }

    for (bool compress : {false, true})
    {
        SCOPED_TRACE(compress);
        SetOptions(false, compress);
        const std::string ours = folder.file("ours.iff"), back = folder.file("back.ppm");
        ASSERT_TRUE(AbstractImageReaderWriter::WriteFile(ours.c_str(), source, false));
        const std::string bytes = mrvtest::ReadText(ours);
        // Plane rows of 37 pixels are three 16-bit words.
        EXPECT_EQ(bytes.compare(0, 4, "FORM"), 0);
        // The compression byte of the bitmap header: 8 for the FORM header, 4 for the type, 8 for
        // the chunk header and 10 into its data, offset 30 in all.
        EXPECT_EQ(uint8_t(bytes[8 + 4 + 8 + 10]), compress ? 1 : 0);
        if (!compress)
        {
            // FORM head 12, bitmap header 8 + 20, BODY header 8, then 13 rows of 24 planes of 6
            // bytes: 48 + 1872 = 1920. Any extra chunk or padding would change the sum.
            EXPECT_EQ(bytes.size(), 12 + 8 + 20 + 8 + 13 * 24 * 6);
        }
        std::string output;
        ASSERT_TRUE(Shell("(ilbmtoppm " + ours + " 2>/dev/null) > " + back, &output)) << output;
        int w = 0, h = 0;
        EXPECT_EQ(ReadPpm(back, w, h), Rgb(source));
        PixelMap again;
        ASSERT_TRUE(DecodeFile(ours, again));
        EXPECT_EQ(Rgb(again), Rgb(source));
    }
}

TEST(IffCodec, CimgTilesAndFilesOfOpenImageIo)
{
    OptionsGuard guard;
    SetOptions(true, true);
    // Pictures wider than 256 are split into nearly equal tiles: 300 gives 150 + 150, with
    // inclusive right edges 149 and 299; 257 gives 129 + 128, with edges 128 and 256. Exactly 256
    // stays one tile. No height exceeds 256, so there is a single row of tiles.
    struct
    {
        int w, h;
        std::vector<unsigned> xs; // right edge of each tile of the first row
    } sizes[] = {{300, 200, {149, 299}}, {257, 1, {128, 256}}, {256, 256, {255}}};
    for (const auto& s : sizes)
    {
        const std::string file = Encode(Picture(s.w, s.h, AbstractImage::RGBAlpha));
        const std::vector<size_t> tiles = Find(file, "RGBA");
        ASSERT_EQ(tiles.size(), s.xs.size());
        // The 8 skips the chunk's identifier and length; the tile count is the 16-bit number 18
        // bytes into the data.
        const size_t header = Find(file, "TBHD").at(0) + 8;
        EXPECT_EQ(Big16(file, header + 18), s.xs.size());
        for (size_t i = 0; i < tiles.size(); ++i)
            EXPECT_EQ(Big16(file, tiles[i] + 8 + 4), s.xs[i]);
    }

    mrvtest::ScratchFolder folder("mrv-iff-");
    // 300 pixels wide, so both directions of the exchange cross a seam between tiles.
    const PixelMap source = Picture(300, 70, AbstractImage::RGB);
    const std::string ppm = folder.file("source.ppm");
    WritePpm(ppm, source);
    for (const char* compression : {"rle", "none"})
    {
        SCOPED_TRACE(compression);
        const std::string theirs = folder.file(std::string("oiio-") + compression + ".iff");
        std::string output;
        ASSERT_TRUE(
            Shell("oiiotool " + ppm + " --compression " + compression + " -o " + theirs, &output))
            << output;
        PixelMap back;
        ASSERT_TRUE(DecodeFile(theirs, back));
        EXPECT_EQ(Rgb(back), Rgb(source));
    }
    for (bool compress : {true, false})
    {
        SCOPED_TRACE(compress);
        SetOptions(true, compress);
        const std::string ours = folder.file("ours.iff"), back = folder.file("back.ppm");
        ASSERT_TRUE(AbstractImageReaderWriter::WriteFile(ours.c_str(), source, false));
        std::string output;
        EXPECT_TRUE(Shell("iinfo -v " + ours, &output)) << output;
        EXPECT_NE(output.find("300 x   70"), std::string::npos) << output;
        // A PPM holds three channels, and `ReadPpm` expects one byte per sample, so both are
        // requested explicitly.
        ASSERT_TRUE(Shell("oiiotool " + ours + " --ch R,G,B -d uint8 -o " + back, &output))
            << output;
        int w = 0, h = 0;
        EXPECT_EQ(ReadPpm(back, w, h), Rgb(source));
    }
}

TEST(IffCodec, AZBufferKeepsDepthAndPixelsThroughCimg)
{
    OptionsGuard guard;
    SetOptions(true, true);
    // Taller than the lines the codec converts at once.
    constexpr long kW = 40, kH = 37;
    Z_Buffer z(kW, kH, AbstractImage::RGB);
    for (long y = 0; y < kH; ++y)
        for (long x = 0; x < kW; ++x)
        {
            // The blue product wraps at 256: row 36 gives 1080, stored as 56.
            z.set_pixel(int(x), int(y),
                        RGB_Color(static_cast<unsigned char>(x * 13), 9,
                                  static_cast<unsigned char>(y * 30)));
            // One pixel gets a depth of 1e30, far beyond the others, which run from 1.5 to 29.25.
            // It stands for "nothing there" and is checked below only for still being huge.
            z.SetDepth(x, y, x == 3 && y == 2 ? 1e30f : 1.5f + float(x) * 0.25f + float(y) * 0.5f);
        }
    const std::string file = Encode(z);
    ASSERT_FALSE(file.empty());
    // 40 by 37 fits in one tile, so there is exactly one depth chunk.
    EXPECT_EQ(Find(file, "ZBUF").size(), 1u);
    impstream in(file.data(), long(file.size()));
    std::unique_ptr<FileImageInfo> info(Codec()->read_info(in));
    ASSERT_TRUE(info);
    // The info must name the depth-carrying class, so that a caller creating the image from it has
    // somewhere to put the depths.
    EXPECT_EQ(info->meta, &Z_Buffer::gMetaClass_);

    Z_Buffer back(kW, kH, AbstractImage::RGB);
    ASSERT_TRUE(Decode(file.data(), file.size(), back));
    EXPECT_EQ(Rgb(back), Rgb(z));
    for (long y = 0; y < kH; ++y)
        for (long x = 0; x < kW; ++x)
        {
            if (x == 3 && y == 2)
                EXPECT_GE(back.GetDepth(x, y), 1e29f);
            else
                EXPECT_NEAR(back.GetDepth(x, y), z.GetDepth(x, y), 1e-4) << x << "," << y;
        }

    // A part keeps the depths of its own pixels.
    const GPoint origin(5, 3), size(20, 30);
    // The part covers x 5 to 24 and y 3 to 32, which leaves out the 1e30 pixel at (3, 2); one
    // tolerance then suits all pixels. Its pixel (0, 0) must hold the depth of (5, 3), 1.5 + 1.25
    // + 1.5 = 4.25.
    Z_Buffer part(size.x, size.y, AbstractImage::RGB);
    ASSERT_TRUE(Decode(file.data(), file.size(), part, origin, size));
    for (long y = 0; y < size.y; ++y)
        for (long x = 0; x < size.x; ++x)
            ASSERT_NEAR(part.GetDepth(x, y), z.GetDepth(x + origin.x, y + origin.y), 1e-4)
                << x << "," << y;

    // A plain picture ignores the depth tiles.
    PixelMap plain(0, 0, AbstractImage::RGB, nullptr);
    // The target has no depth buffer, yet the colours must come through unchanged.
    ASSERT_TRUE(Decode(file.data(), file.size(), plain));
    EXPECT_EQ(Rgb(plain), Rgb(z));
}

TEST(IffCodec, HostileFilesAreRefused)
{
    OptionsGuard guard;
    SetOptions(true, true);
    const std::string good = Encode(Picture(40, 9, AbstractImage::RGBAlpha));
    // Cut short anywhere: refused or read in part, never a crash.
    for (size_t n = 0; n < good.size(); n += 5)
    {
        // The results are not checked, as a late cut may leave enough to read. Steps of 5 move the
        // cut through every position within four-byte fields, and length 0 covers empty input.
        PixelMap map;
        Decode(good.data(), n, map);
        impstream in(good.data(), long(n));
        // The caller owns the info; a null from a refused file is harmless to delete.
        delete Codec()->read_info(in);
    }

    // Tile corners out of order or outside the picture.
    const size_t tile = Find(good, "RGBA").at(0) + 8;
    // Corners are left, top, right, bottom, inclusive, so the valid tile is 0, 0, 39, 8. The first
    // case has its left edge past its right one, the second ends one column too far, the third one
    // row too low.
    for (const auto& corners :
         {std::vector<unsigned>{5, 0, 4, 8}, std::vector<unsigned>{0, 0, 40, 8},
          std::vector<unsigned>{0, 0, 39, 9}})
    {
        std::string bad = good;
        for (int i = 0; i < 4; ++i)
        {
            // Patches the corners in place, high byte first, leaving every other byte valid so
            // that nothing else can cause the refusal.
            bad[tile + size_t(2 * i)] = char(corners[size_t(i)] >> 8);
            bad[tile + size_t(2 * i) + 1] = char(corners[size_t(i)]);
        }
        PixelMap map;
        EXPECT_FALSE(Decode(bad.data(), bad.size(), map));
    }

    // A huge tile header, an alpha-only one, and one far larger than its tiles.
    const size_t header = Find(good, "TBHD").at(0) + 8;
    // Case 0 sets width and height to 4294967295, case 1 changes the low byte of the flags, and
    // case 2 claims 16384 by 16384 while the tiles cover only 40 by 9.
    for (int which : {0, 1, 2})
    {
        std::string bad = good;
        if (which == 0)
            bad.replace(header, 8, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8));
        else if (which == 1)
            bad[header + 15] = 2;
        else
            bad.replace(header, 8, std::string("\0\0\x40\0\0\0\x40\0", 8));
        PixelMap map;
        EXPECT_FALSE(Decode(bad.data(), bad.size(), map));
        // A refused file must leave the map unsized, so the check has to come before the
        // destination is allocated.
        EXPECT_EQ(map.get_width(), 0);
    }

    // An uncompressed ILBM whose BODY is empty, small or huge, or claims
    // more bytes than the file holds: nothing to read.
    for (const char* body : {"\0\0\0\0", "\x7f\0\0\0"})
        for (const char* size : {"\0\x04\0\x02", "\x24\x52\x4f\x46"})
        {
            // The sizes are 4 by 2 and 9298 by 20294, with eight planes. The explicit lengths are
            // needed because the literals contain zero bytes.
            const std::string bmhd = std::string(size, 4) +
                                     std::string("\0\0\0\0\x08\0\0\0\0\0\x01\x01\0\x04\0\x02", 16);
            // The FORM size 0x28 is right: 4 for the type, 28 for the bitmap header chunk and 8
            // for the BODY header. Only the BODY's own length, 0 or 0x7F000000 with no data behind
            // it, is wrong for the picture.
            const std::string ilbm = std::string("FORM") + std::string("\0\0\0\x28", 4) + "ILBM" +
                                     "BMHD" + std::string("\0\0\0\x14", 4) + bmhd + "BODY" +
                                     std::string(body, 4);
            PixelMap map;
            EXPECT_FALSE(Decode(ilbm.data(), ilbm.size(), map));
            EXPECT_EQ(map.get_width(), 0);
        }

    // FORMs nested 100000 deep.
    std::string deep;
    // A reader that recursed once per level without a limit would run out of stack at this depth.
    const int levels = 100000;
    for (int i = 0; i < levels; ++i)
    {
        // Each level adds 12 bytes, and its size counts what follows its own 8-byte header:
        // 1199992 for the outermost, 4 for the innermost. All sizes are consistent, so the nesting
        // itself is what gets tested.
        const uint32_t size = uint32_t(12 * (levels - i) - 8);
        deep += "FORM";
        for (int k = 3; k >= 0; --k)
            deep += char(size >> (8 * k));
        deep += i % 2 ? "CIMG" : "ILBM";
    }
    PixelMap map;
    EXPECT_FALSE(Decode(deep.data(), deep.size(), map));
}

TEST(IffCodec, OptionDialogOpensOnTheFormatAndStoresOnOk)
{
    OptionsGuard guard;
    SetOptions(true, false);
    // Each starts as the opposite of what is expected, so the test fails if the callback never
    // runs.
    bool maya = false, amiga = true, compressed = true;
    bool ok = RunOptionDialog(
        [&](HWND dialog)
        {
            // Kept for looking at: the controls in their stored state.
            EXPECT_TRUE(mrvtest::KeepWindowScreenshot(dialog, "iff-options.png"));
            maya = IsDlgButtonChecked(dialog, 14622) == BST_CHECKED;
            amiga = IsDlgButtonChecked(dialog, 14133) == BST_CHECKED;
            compressed = IsDlgButtonChecked(dialog, 14615) == BST_CHECKED;
            // The clicks are sent, so they take effect before the next line; OK is posted, so the
            // callback can return before the dialog closes.
            SendMessage(GetDlgItem(dialog, 14133), BM_CLICK, 0, 0);
            SendMessage(GetDlgItem(dialog, 14615), BM_CLICK, 0, 0);
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
        },
        [] { return Codec()->show_option_dialog(); });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(maya);
    EXPECT_FALSE(amiga);
    EXPECT_FALSE(compressed);
    // Maya is now off and compression on, the reverse of the options set at the start.
    EXPECT_EQ(StoredOptions(), (Bytes{1, 0, 0, 0, 0, 0, 1, 0, 0, 0}));

    mrvtest::ScratchFolder folder("mrv-iff-");
    const std::string path = folder.file("asked.iff");
    const PixelMap picture = Picture(8, 8, AbstractImage::RGB);
    // The last argument `true` makes `WriteFile` ask for the options first; the other tests pass
    // `false`.
    ok = RunOptionDialog(
        [](HWND dialog)
        {
            SendMessage(GetDlgItem(dialog, 14622), BM_CLICK, 0, 0);
            PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        },
        [&] { return AbstractImageReaderWriter::WriteFile(path.c_str(), picture, true); });
    // Cancelling must stop the write before a file exists and discard the click on Maya, so the
    // stored options equal those from the first dialog.
    EXPECT_FALSE(ok);
    EXPECT_FALSE(GFile(path.c_str()).exists());
    EXPECT_EQ(StoredOptions(), (Bytes{1, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
}
