// Files the codec reads: cjpeg's files as djpeg decodes them, the rules for
// markers and colour spaces, windows, JPEG pixels inside a record, and
// damaged or hostile files.
#include "plugins/Jpegcodec/tests/JpegTestSupport.h"

#include "base/GObject.h"
#include "platform/program/TestSupport.h"

#include <functional>
#include <random>

#include <jpeglib.h>

using namespace jpgtest;

namespace
{
// Cuts a w x h rectangle out of packed rows of three bytes a pixel. The width argument is that of
// the whole picture and serves as the row stride, so x0 + w must not pass it, and y0 + h must not
// pass the height; neither is checked. In a picture 64 wide, the row for origin (5, 20) starts at
// byte (20 * 64 + 5) * 3 = 3855.
std::vector<unsigned char> Window(const std::vector<unsigned char>& bgr, int width, int x0, int y0,
                                  int w, int h)
{
    std::vector<unsigned char> out;
    for (int y = y0; y < y0 + h; ++y)
        out.insert(out.end(), bgr.begin() + (size_t(y) * width + x0) * 3,
                   bgr.begin() + (size_t(y) * width + x0 + w) * 3);
    return out;
}

// Overwrites two bytes at an offset with the value, high byte first as JPEG stores its numbers:
// 16383 becomes 3F FF. The text is taken by value, so the caller must assign the result back. In a
// frame payload the sample precision is at offset 0, the height at 1 and the width at 3.
std::string PutWord(std::string s, size_t at, int value)
{
    s[at] = char(value >> 8);
    s[at + 1] = char(value & 0xFF);
    return s;
}

Segment Seg(int marker, const std::string& payload)
{
    Segment s;
    s.marker = marker;
    s.payload = payload;
    return s;
}

// The declared thumbnail size and the number of thumbnail bytes are separate arguments, so that a
// case can make them disagree. A 2 x 2 thumbnail needs 2 * 2 * 3 = 12 bytes.
std::string Jfif(int major, int minor, int thumbW = 0, int thumbH = 0, int thumbBytes = 0)
{
    // The explicit length keeps the zero byte that ends the identifier; without it the string
    // would stop after the fourth letter. The five bytes added below need theirs for the same
    // reason.
    std::string p("JFIF\0", 5);
    p += char(major);
    p += char(minor);
    p += std::string("\0\0\1\0\1", 5);
    p += char(thumbW);
    p += char(thumbH);
    return p + std::string(size_t(thumbBytes), '\x40');
}

// Sets the frame's and the scan's component identifiers.
void SetIds(Segments& s, int a, int b, int c)
{
    // Both segments must be present and describe three components: a result of -1 from find would
    // become a huge index here.
    Segment& sof = s.list[size_t(s.find(0xC0))];
    Segment& sos = s.list[size_t(s.find(0xDA))];
    const int ids[3] = {a, b, c};
    for (int i = 0; i < 3; ++i)
    {
        // Six bytes precede the components in the frame, which take three bytes each; one count
        // byte precedes them in the scan, where they take two. The scan names its components by
        // the frame's identifiers, so both places must change together or the file no longer fits
        // itself.
        sof.payload[6 + 3 * i] = char(ids[i]);
        sos.payload[1 + 2 * i] = char(ids[i]);
    }
}

// Removes just the first segment with this marker and leaves the list alone when there is none.
void Erase(Segments& s, int marker)
{
    const int i = s.find(marker);
    if (i >= 0)
        s.list.erase(s.list.begin() + i);
}

// Computes in floating point the colour that three decoded components stand for in the named
// space; a name other than the two tested falls through to YIQ. For components 200, 60, 30, YCbCr
// gives red 200 + 1.402 * -98 = 62.6, so 63, green 293.4, cut to 255, and blue 79.5, so 80. YIQ
// gives 74, 255, 108 for the same components, far enough apart for a tolerance of 3 to tell the
// spaces from each other.
RGB_Color Expected(const char* space, int a, int b, int c)
{
    const auto clamp = [](double v) {
        // Adding 0.5 rounds to nearest, and it comes after the range checks: a value of exactly
        // 255 becomes 255.5 and is still cut down to 255.
        return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5);
    };
    if (std::string(space) == "RGB")
        return RGB_Color(static_cast<unsigned char>(a), static_cast<unsigned char>(b),
                         static_cast<unsigned char>(c));
    if (std::string(space) == "YCbCr")
        return RGB_Color(clamp(a + 1.402 * (c - 128)),
                         clamp(a - 0.344136 * (b - 128) - 0.714136 * (c - 128)),
                         clamp(a + 1.772 * (b - 128)));
    // YIQ
    const double i = b - 128, q = c - 128;
    return RGB_Color(clamp(a + 0.956 * i + 0.623 * q), clamp(a - 0.272 * i - 0.648 * q),
                     clamp(a - 1.105 * i + 1.705 * q));
}

/// Holds JPEG pixels in the persistent form of a picture, followed by a
/// value of its own.
class JpegPictureHolder : public GStreamable
{
public:
    std::string jpeg;
    PixelMap map;
    // Sits directly behind the JPEG data, so it comes back right only if reading the picture stops
    // at the exact end of that data.
    uint32_t after = 0;

    // Writes by hand the bytes that PixelMap's read takes in, so order and widths must match what
    // it expects. No length is written in front of the JPEG data: the reader has to find the end
    // from the data itself.
    void write(opstream& os) override
    {
        os.writeByte(3); // the picture's version
        os.writeByte(AbstractImage::RGB);
        os.writeStreamablePointer(nullptr, false);
        os.writeByte(1); // JPEG pixels
        os.writeBytes(jpeg.data(), jpeg.size());
        os.writeDWord(after);
    }
    void read(ipstream& is) override
    {
        map.read(is);
        after = is.readDWord();
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(JpegPictureHolder, GStreamable, nullptr)
} // namespace

// Each round writes a picture, lets cjpeg code it with the case's options, and compares this
// codec's pixels with djpeg's. The test needs both programs and is skipped without them, subject
// to the macro's rule for CI.
TEST(JpegReader, ReadsCjpegFilesAsDjpegDoes)
{
    if (!mrvtest::HaveTool("cjpeg") || !mrvtest::HaveTool("djpeg"))
        MRV_SKIP_UNLESS_CI("cjpeg or djpeg missing");
    mrvtest::ScratchFolder folder("mrv-jpeg-");
    struct Case
    {
        const char* name;
        const char* options;
        int width, height;
    };
    // 67 x 45 is no multiple of 8 or 16, so the right and bottom blocks are only partly used. 17 x
    // 17 goes one pixel past a 16 x 16 unit, the size that cjpeg's default halved chroma gives.
    const Case cases[] = {
        {"baseline", "", 67, 45},
        {"progressive", "-progressive", 67, 45},
        {"restart", "-restart 1", 67, 45},
        {"grey", "-grayscale", 67, 45},
        {"unsampled", "-sample 1x1", 67, 45},
        {"horizontal", "-sample 2x1", 67, 45},
        {"arithmetic", "-arithmetic", 67, 45},
        {"progressive arithmetic", "-arithmetic -progressive", 67, 45},
        {"rgb", "-rgb", 67, 45},
        {"optimised", "-optimize -quality 95", 67, 45},
        {"17 x 17", "", 17, 17},
        {"17 x 17 progressive", "-progressive", 17, 17},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string ppm = folder.file("in.ppm"), jpg = folder.file("in.jpg"),
                          pnm = folder.file("out.pnm");
        ASSERT_TRUE(WritePpm(ppm, PhotoLike(c.width, c.height)));
        std::string said;
        ASSERT_TRUE(
            Shell(std::string("cjpeg ") + c.options + " -outfile " + jpg + " " + ppm, &said))
            << said;
        // djpeg is held to the integer transform and to plain chroma upsampling, because its
        // default smoothing would give other values near colour edges and the tolerance of one
        // level below would not hold.
        ASSERT_TRUE(Shell("djpeg -dct int -nosmooth -pnm -outfile " + pnm + " " + jpg, &said))
            << said;
        int w = 0, h = 0;
        std::vector<unsigned char> reference;
        ASSERT_TRUE(ReadPnm(pnm, w, h, reference));
        const std::vector<unsigned char> bytes = mrvtest::ReadBytes(jpg);
        PixelMap map;
        ASSERT_TRUE(Decode(std::string(bytes.begin(), bytes.end()), map));
        ASSERT_EQ(map.get_width(), c.width);
        ASSERT_EQ(map.get_height(), c.height);
        // Buffers of different lengths count as a difference of 256, so this line fails on them
        // too. For the grey case ReadPnm has already spread the single channel over three.
        EXPECT_LE(MaxDifference(Pixels(map), reference), 1);
    }
}

// Each case edits the segments of one good file and states whether the result may be read. The
// edits in accepted cases leave the coded picture alone, so their pixels must equal those of the
// unedited file exactly.
TEST(JpegReader, MarkerRulesDecideWhatIsRead)
{
    const std::string base = Encode(PhotoLike(32, 24));
    ASSERT_FALSE(base.empty());
    PixelMap reference;
    ASSERT_TRUE(Decode(base, reference));
    using Edit = std::function<std::string(Segments)>;
    // Puts a segment directly behind the first one with the given marker. The marker must exist:
    // with find returning -1 the new segment would land at the very front instead.
    const auto after = [](Segments s, int marker, Segment seg)
    {
        s.list.insert(s.list.begin() + s.find(marker) + 1, seg);
        return Join(s);
    };
    struct Case
    {
        const char* name;
        Edit edit;
        bool accepted;
    };
    const Case cases[] = {
        {"as written", [](Segments s) { return Join(s); }, true},
        {"unknown APP0",
         [](Segments s)
         {
             // The cases that replace list[0] rely on the encoder writing its JFIF segment first.
             // This payload carries neither the JFIF identifier nor that of its extension.
             s.list[0].payload = "ABCDE12345678";
             return Join(s);
         },
         false},
        {"JFIF 1.00",
         [](Segments s)
         {
             s.list[0].payload = Jfif(1, 0);
             return Join(s);
         },
         true},
        {"JFIF 1.02",
         [](Segments s)
         {
             s.list[0].payload = Jfif(1, 2);
             return Join(s);
         },
         true},
        {"JFIF 1.03",
         [](Segments s)
         {
             // Minor version 2 is still accepted and 3 is not, so these two cases pin the border.
             s.list[0].payload = Jfif(1, 3);
             return Join(s);
         },
         false},
        {"JFIF 2.00",
         [](Segments s)
         {
             s.list[0].payload = Jfif(2, 0);
             return Join(s);
         },
         false},
        {"2 x 2 thumbnail",
         [](Segments s)
         {
             s.list[0].payload = Jfif(1, 1, 2, 2, 12);
             return Join(s);
         },
         true},
        {"thumbnail short",
         [](Segments s)
         {
             // One byte less than the 12 that a 2 x 2 thumbnail takes, which is enough for a
             // refusal.
             s.list[0].payload = Jfif(1, 1, 2, 2, 11);
             return Join(s);
         },
         false},
        {"JFIF extension",
         [&](Segments s)
         { return after(s, 0xE0, Seg(0xE0, std::string("JFXX\0\x10\x01\x02", 8))); },
         true},
        {"APP0 after the frame", [&](Segments s) { return after(s, 0xC0, Seg(0xE0, Jfif(1, 1))); },
         false},
        {"Adobe after the frame",
         [&](Segments s)
         { return after(s, 0xC0, Seg(0xEE, std::string("Adobe\0\x64\0\0\0\0\x01", 12))); },
         false},
        {"APP14 not Adobe",
         [&](Segments s) { return after(s, 0xE0, Seg(0xEE, std::string("Photoshop 3.0", 13))); },
         false},
        {"APP1, APP13, APP15 and COM anywhere",
         [&](Segments s)
         {
             // The first segment goes between JFIF and the tables, the other three go behind the
             // frame. As each of those is put directly after the frame, they end up in reverse
             // order: comment, APP15, APP1. The APP0 and APP14 cases above are refused in that
             // same place.
             s.list.insert(s.list.begin() + 1, Seg(0xED, "before"));
             s.list.insert(s.list.begin() + s.find(0xC0) + 1, Seg(0xE1, "Exif"));
             s.list.insert(s.list.begin() + s.find(0xC0) + 1, Seg(0xEF, "x"));
             s.list.insert(s.list.begin() + s.find(0xC0) + 1, Seg(0xFE, "comment"));
             return Join(s);
         },
         true},
        {"garbage between segments",
         [](Segments s)
         {
             std::string j = Join(s);
             const size_t dqt = j.find("\xFF\xDB");
             return j.insert(dqt, "\x12\x34\x56\x00\x99");
         },
         true},
        {"16-bit table, precision 2",
         [](Segments s)
         {
             Segment& q = s.list[size_t(s.find(0xDB))];
             // The first byte holds the precision in its high half and the table number in its low
             // half; the number is kept and the precision becomes 2. The loop then widens each
             // entry to two bytes with a zero high byte, so 64 entries make a payload of 129 bytes
             // and the values stay the same. It treats all bytes after the first as entries, which
             // fits a segment with a single table.
             std::string wide(1, char(0x20 | (q.payload[0] & 0x0F)));
             for (size_t k = 1; k < q.payload.size(); ++k)
                 wide += std::string(1, '\0') + q.payload[k];
             q.payload = wide;
             return Join(s);
         },
         true},
        {"height in DNL",
         [](Segments s)
         {
             Segment& f = s.list[size_t(s.find(0xC0))];
             // A height of zero in the frame means that a later DNL segment gives it. The codec is
             // expected to refuse such a file from its header.
             f.payload = PutWord(f.payload, 1, 0);
             return Join(s);
         },
         false},
        {"12-bit samples",
         [](Segments s)
         {
             s.list[size_t(s.find(0xC0))].payload[0] = 12;
             return Join(s);
         },
         false},
        {"lossless frame",
         [](Segments s)
         {
             // Only the marker changes, from baseline to the lossless process; the payload would
             // still parse as a frame.
             s.list[size_t(s.find(0xC0))].marker = 0xC3;
             return Join(s);
         },
         false},
        {"tables only",
         [](Segments s)
         {
             // Drops the frame and everything behind it, then ends the file at once, which leaves
             // a valid stream of tables without a picture.
             s.list.resize(size_t(s.find(0xC0)));
             s.data = "\xFF\xD9";
             return Join(s);
         },
         false},
        {"no image", [](Segments) { return std::string("\xFF\xD8\xFF\xD9", 4); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Splitting anew for each case gives the edit a fresh copy, so changes do not add up from
        // case to case.
        const std::string bytes = c.edit(Split(base));
        impstream in(bytes.data(), long(bytes.size()));
        std::unique_ptr<FileImageInfo> info(Codec()->read_info(in));
        // Reading the header and decoding must come to the same verdict, so a file refused by one
        // may not get through the other.
        EXPECT_EQ(info != nullptr, c.accepted);
        PixelMap map;
        EXPECT_EQ(Decode(bytes, map), c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ(Pixels(map), Pixels(reference));
        }
        else
        {
            EXPECT_EQ(map.get_width(), 0); // untouched
        }
    }
}

// The same coded components are decoded under different markers and identifiers, and the resulting
// colour shows which space the reader chose. The cases set a precedence: JFIF wins over Adobe,
// Adobe over the identifiers, and the identifiers decide only when both markers are missing.
TEST(JpegReader, ColourSpaceComesFromMarkersAndIdentifiers)
{
    // One flat colour coded as three plain components 200, 60, 30.
    std::vector<unsigned char> flat;
    for (int i = 0; i < 16 * 16; ++i)
        flat.insert(flat.end(), {200, 60, 30});
    // Coding RGB as RGB stores the components unconverted, and libjpeg then writes an Adobe
    // segment with transform 0 and no JFIF segment. At quality 100 the flat colour survives nearly
    // unchanged.
    const std::string base = LibJpeg(flat, 16, 16, 3, JCS_RGB, JCS_RGB, 100);
    const Segment adobe = Split(base).list[size_t(Split(base).find(0xEE))];
    struct Case
    {
        const char* name;
        std::function<void(Segments&)> edit;
        const char* space;
    };
    // The first three cases set the sources against each other. Identifiers 1, 2, 3 alone mean
    // YCbCr, as the last case shows, yet transform 0 makes them RGB. The next two keep libjpeg's
    // identifiers R, G, B and still expect YCbCr, since the marker decides. Payload offset 11 is
    // Adobe's transform byte.
    const Case cases[] = {
        {"Adobe, transform 0", [](Segments& s) { SetIds(s, 1, 2, 3); }, "RGB"},
        {"Adobe, transform 1", [](Segments& s) { s.list[size_t(s.find(0xEE))].payload[11] = 1; },
         "YCbCr"},
        {"JFIF before Adobe",
         [](Segments& s) { s.list.insert(s.list.begin(), Seg(0xE0, Jfif(1, 1))); }, "YCbCr"},
        {"identifiers R, G, B",
         [](Segments& s)
         {
             Erase(s, 0xEE);
             SetIds(s, 'R', 'G', 'B');
         },
         "RGB"},
        {"identifiers 1, 4, 5",
         [](Segments& s)
         {
             Erase(s, 0xEE);
             SetIds(s, 1, 4, 5);
         },
         "YIQ"},
        {"identifiers 0, 1, 2",
         [](Segments& s)
         {
             Erase(s, 0xEE);
             SetIds(s, 0, 1, 2);
         },
         "YCbCr"},
        {"identifiers 1, 2, 3",
         [](Segments& s)
         {
             Erase(s, 0xEE);
             SetIds(s, 1, 2, 3);
         },
         "YCbCr"},
    };
    ASSERT_EQ(adobe.payload.substr(0, 5), "Adobe");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Segments s = Split(base);
        c.edit(s);
        PixelMap map;
        ASSERT_TRUE(Decode(Join(s), map));
        const RGB_Color want = Expected(c.space, 200, 60, 30);
        const RGB_Color got = map.get_pixel(7, 9);
        EXPECT_NEAR(got.red, want.red, 3);
        EXPECT_NEAR(got.green, want.green, 3);
        EXPECT_NEAR(got.blue, want.blue, 3);
    }

    // Four components and grey ones.
    std::vector<unsigned char> four(8 * 8 * 4, 100);
    // Four-component pictures are refused whether their inks are stored plainly or converted to
    // YCCK.
    for (J_COLOR_SPACE coded : {JCS_CMYK, JCS_YCCK})
    {
        PixelMap map;
        EXPECT_FALSE(Decode(LibJpeg(four, 8, 8, 4, JCS_CMYK, coded, 90), map));
    }
    // Grey must match exactly. At quality 100 the quantiser steps are 1, and a flat block of 77
    // has the single coefficient (77 - 128) * 8 = -408, which is stored without loss.
    std::vector<unsigned char> grey(8 * 8, 77);
    PixelMap map;
    ASSERT_TRUE(Decode(LibJpeg(grey, 8, 8, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, 100), map));
    const RGB_Color g = map.get_pixel(3, 3);
    EXPECT_EQ(g.red, 77);
    EXPECT_EQ(g.green, 77);
    EXPECT_EQ(g.blue, 77);
}

// Decoding a part must give the same bytes as cutting that part out of the full decode, for a file
// with halved chroma and for a progressive one.
TEST(JpegReader, WindowsEqualTheFullDecode)
{
    const PixelMap photo = PhotoLike(64, 48);
    // Rows for libjpeg, red first.
    std::vector<unsigned char> rgb;
    const std::vector<unsigned char> bgr = Pixels(photo);
    for (size_t i = 0; i < bgr.size(); i += 3)
        rgb.insert(rgb.end(), {bgr[i + 2], bgr[i + 1], bgr[i]});
    const std::pair<const char*, std::string> files[] = {
        {"sampled 4:2:0", Encode(photo)},
        {"progressive", LibJpeg(rgb, 64, 48, 3, JCS_RGB, JCS_YCbCr, 85, true)},
    };
    for (const auto& [name, jpeg] : files)
    {
        SCOPED_TRACE(name);
        PixelMap full;
        ASSERT_TRUE(Decode(jpeg, full));
        const std::vector<unsigned char> all = Pixels(full);
        struct Case
        {
            GPoint origin, size;
            int width, height; // of the inside part
        };
        // The windows start off block borders, or are a single column or row. The last one hangs
        // over the edge: from (50, 40) only 64 - 50 = 14 columns and 48 - 40 = 8 rows lie inside.
        // The picture still gets the full 30 x 30 that was asked for, and the pixels outside are
        // not compared.
        for (const Case c :
             {Case{GPoint(5, 20), GPoint(10, 10), 10, 10},
              Case{GPoint(17, 0), GPoint(1, 48), 1, 48}, Case{GPoint(0, 33), GPoint(64, 1), 64, 1},
              Case{GPoint(50, 40), GPoint(30, 30), 14, 8}})
        {
            SCOPED_TRACE(testing::Message() << c.origin.x << "," << c.origin.y);
            PixelMap part;
            ASSERT_TRUE(Decode(jpeg, part, c.origin, c.size));
            ASSERT_EQ(part.get_width(), c.size.x);
            ASSERT_EQ(part.get_height(), c.size.y);
            EXPECT_EQ(Window(Pixels(part), c.size.x, 0, 0, c.width, c.height),
                      Window(all, 64, c.origin.x, c.origin.y, c.width, c.height));
        }
        PixelMap whole;
        // One negative dimension is enough to ask for the whole picture; the origin and the other
        // dimension then have no effect.
        ASSERT_TRUE(Decode(jpeg, whole, GPoint(7, 7), GPoint(-1, 5)));
        EXPECT_EQ(Pixels(whole), all);
        // A picture of another layout gets the same pixels, converted.
        PixelMap alpha(0, 0, AbstractImage::RGBAlpha, nullptr);
        impstream in(jpeg.data(), long(jpeg.size()));
        ASSERT_TRUE(Codec()->read_image(in, alpha));
        EXPECT_EQ(alpha.get_format(), AbstractImage::RGBAlpha);
        // Pixels collects only red, green and blue, so this compares colours and says nothing
        // about the alpha values.
        EXPECT_EQ(Pixels(alpha), all);
    }
}

// Two records and a plain number are written one behind the other. Were a decoder to read past the
// end of its JPEG data, or stop short of it, the values that follow would come back wrong.
TEST(JpegReader, JpegPixelsInsideARecordReadOn)
{
    JpegPictureHolder first, second;
    first.jpeg = Encode(PhotoLike(30, 20));
    first.after = 0xC0FFEE;
    second.jpeg =
        LibJpeg(std::vector<unsigned char>(9 * 5, 99), 9, 5, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, 90);
    second.after = 0xBEEF;
    ASSERT_TRUE(Codec()); // the plug-in is there
    ompstream out;
    out.writeStreamablePointer(&first, false);
    out.writeStreamablePointer(&second, false);
    out.writeDWord(0x12345678);

    impstream in(out.buffer(), out.length());
    // Records must be read in the order they were written, as the stream is consumed step by step.
    std::unique_ptr<JpegPictureHolder> a(in.readPointer<JpegPictureHolder>());
    std::unique_ptr<JpegPictureHolder> b(in.readPointer<JpegPictureHolder>());
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(a->after, 0xC0FFEEu);
    EXPECT_EQ(b->after, 0xBEEFu);
    EXPECT_EQ(in.readDWord(), 0x12345678u);
    PixelMap direct;
    ASSERT_TRUE(Decode(first.jpeg, direct));
    EXPECT_EQ(Pixels(a->map), Pixels(direct));
    EXPECT_EQ(b->map.get_width(), 9);
    // The flat grey survives quality 90: (99 - 128) * 8 = -232 is stored in steps of 3 as -77,
    // which gives back -231 / 8 = -28.9, so 99 after rounding.
    EXPECT_EQ(b->map.get_pixel(4, 2).green, 99);
}

TEST(JpegReader, DamagedAndHostileFilesFailCleanly)
{
    std::vector<unsigned char> rgb(48 * 40 * 3);
    // A fixed pattern with much fine detail, so the progressive file is the same in each run and
    // has plenty of coded data to damage.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<unsigned char>((i * 37) ^ (i / 97));
    const std::string files[] = {
        Encode(PhotoLike(48, 40)),
        LibJpeg(rgb, 48, 40, 3, JCS_RGB, JCS_YCbCr, 80, true),
    };
    // Truncated anywhere: a refusal or a picture of the right size.
    for (const std::string& jpeg : files)
        for (size_t cut = 0; cut < jpeg.size(); cut += jpeg.size() / 23 + 1)
        {
            SCOPED_TRACE(cut);
            const std::string part = jpeg.substr(0, cut);
            impstream in(part.data(), long(part.size()));
            std::unique_ptr<FileImageInfo> info(Codec()->read_info(in));
            PixelMap map;
            if (Decode(part, map))
            {
                EXPECT_EQ(map.get_width(), 48);
            }
        }
    // Garbage after SOI, and bytes changed at random.
    std::mt19937 random(45);
    std::string garbage("\xFF\xD8", 2);
    for (int i = 0; i < 4000; ++i)
        garbage += char(random() & 0xFF);
    PixelMap map;
    EXPECT_FALSE(Decode(garbage, map));
    // A changed file that decodes gives a picture of the size its accepted
    // header declares; one that fails says so, and one
    // whose header is refused is left without pixels.
    int decoded = 0, failed = 0;
    for (int round = 0; round < 150; ++round)
    {
        SCOPED_TRACE(round);
        // Even rounds damage the baseline file, odd rounds the progressive one.
        std::string bad = files[round % 2];
        // The first two bytes are spared, so the file still starts as a JPEG and the damage
        // reaches the parser behind that check. Positions may repeat and a byte may get its old
        // value back, so fewer than three bytes can really change.
        for (int k = 0; k < 3; ++k)
            bad[2 + random() % (bad.size() - 2)] = char(random() & 0xFF);
        impstream in(bad.data(), long(bad.size()));
        std::unique_ptr<FileImageInfo> info(Codec()->read_info(in));
        PixelMap m;
        if (Decode(bad, m))
        {
            ++decoded;
            ASSERT_NE(info, nullptr);
            EXPECT_GT(m.get_width(), 0);
            EXPECT_GT(m.get_height(), 0);
            EXPECT_EQ(m.get_width(), info->width);
            EXPECT_EQ(m.get_height(), info->height);
            EXPECT_LE(m.get_width(), 65535) << "the format's limit";
            EXPECT_LE(m.get_height(), 65535) << "the format's limit";
        }
        else
        {
            ++failed;
            // Only a refused header promises a picture without pixels. When the header was good
            // and the data failed later, the map may already have its storage, so nothing is asked
            // of it.
            if (!info)
            {
                EXPECT_FALSE(m.has_pixels());
            }
        }
    }
    // Both outcomes must occur, otherwise the checks in one of the branches would never have run.
    EXPECT_GT(decoded, 0);
    EXPECT_GT(failed, 0);

    // Huge headers fail before anything is allocated.
    struct Huge
    {
        const char* name;
        const std::string* file;
        int marker, width, height;
    };
    // Takes only the first 8 * 8 * 3 = 192 bytes of the larger pattern. The progressive flag
    // matters, as the cases below look for the marker 0xC2 in this file.
    const std::string small = LibJpeg(rgb, 8, 8, 3, JCS_RGB, JCS_YCbCr, 80, true);
    for (const Huge h : {Huge{"65535 square progressive", &small, 0xC2, 65535, 65535},
                         Huge{"beyond the pixel budget", &files[0], 0xC0, 20000, 20000},
                         Huge{"beyond the coefficient budget", &small, 0xC2, 16000, 16000}})
    {
        SCOPED_TRACE(h.name);
        Segments s = Split(*h.file);
        const int i = s.find(h.marker);
        ASSERT_GE(i, 0);
        // Only the size in the frame changes, height first and then width; the coded data stays
        // that of the small picture.
        s.list[size_t(i)].payload = PutWord(s.list[size_t(i)].payload, 1, h.height);
        s.list[size_t(i)].payload = PutWord(s.list[size_t(i)].payload, 3, h.width);
        const std::string bytes = Join(s);
        impstream in(bytes.data(), long(bytes.size()));
        // These sizes are refused while the header is read, so Decode returns false and throws
        // nothing. The next test covers a size whose header is accepted and whose decoding throws.
        EXPECT_EQ(Codec()->read_info(in), nullptr);
        PixelMap m;
        EXPECT_FALSE(Decode(bytes, m));
        EXPECT_EQ(m.get_width(), 0);
    }
}

// A small file declaring a picture of 16383 x 16384 pixels, within the
// format's limit: over the default pixel budget, or a set one, it is
// refused with its reason before the decoder allocates.
TEST(JpegReader, PicturesOverThePixelBudgetAreRefusedWithTheirReason)
{
    std::vector<unsigned char> rgb(8 * 8 * 3, 0x80);
    const std::string small = LibJpeg(rgb, 8, 8, 3, JCS_RGB, JCS_YCbCr, 80, false);
    Segments s = Split(small);
    const int i = s.find(0xC0);
    ASSERT_GE(i, 0);
    s.list[size_t(i)].payload = PutWord(s.list[size_t(i)].payload, 1, 16384);
    s.list[size_t(i)].payload = PutWord(s.list[size_t(i)].payload, 3, 16383);
    const std::string bytes = Join(s);
    // Keeps the input tiny, so the refusal can come only from the declared size and not from the
    // amount of data.
    ASSERT_LT(bytes.size(), 1000u);
    {
        impstream in(bytes.data(), long(bytes.size()));
        std::unique_ptr<FileImageInfo> info(Codec()->read_info(in));
        ASSERT_NE(info, nullptr);
        // The header alone is still readable at this size, so a caller can learn the dimensions of
        // a picture that it may not decode.
        EXPECT_EQ(info->width, 16383);
    }
    // The default budget is 100 megapixels; the reason names the setting
    // that raises it.
    const uint64_t before = AbstractImageReaderWriter::GetPixelBudget();
    AbstractImageReaderWriter::SetPixelBudget(0);
    EXPECT_EQ(AbstractImageReaderWriter::GetPixelBudget(), 100000000u);
    // The picture has 16383 * 16384 = 268419072 pixels, more than the default 100000000 and more
    // than the set 16 * 1048576 = 16777216.
    for (const uint64_t budget : {uint64_t(0), uint64_t(16) << 20})
    {
        SCOPED_TRACE(budget);
        AbstractImageReaderWriter::SetPixelBudget(budget);
        PixelMap m;
        try
        {
            Decode(bytes, m);
            // Reached whenever Decode returns, whether with true or false: a plain refusal without
            // the exception also fails the test, because the reason would be lost.
            ADD_FAILURE() << "decoded";
        }
        catch (const PictureTooLarge_Exception& e)
        {
            const std::string why = e.what();
            EXPECT_NE(why.find("16383 x 16384 pixels"), std::string::npos) << why;
            EXPECT_NE(why.find("PictureBudgetMegapixels"), std::string::npos) << why;
        }
        EXPECT_FALSE(m.has_pixels());
    }
    AbstractImageReaderWriter::SetPixelBudget(0);
    EXPECT_EQ(AbstractImageReaderWriter::GetPixelBudget(), before);
}
