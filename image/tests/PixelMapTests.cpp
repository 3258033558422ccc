/*
 * Checks PixelMap through its public calls: how rows are stored, how pixels are read and written
 * in each format, palettes, and its flat and stream forms. Pattern builds maps whose pixels depend
 * on their position, so a shifted or swapped pixel shows up, and ExpectSamePixels compares two
 * maps by colour. Grey4 supplies the palette for index maps. The stream tests write a map into
 * memory, read those bytes back whole, cut short or altered, and expect either an equal map or an
 * exception. The tests share no state, apart from the last one using a file in the temporary
 * directory.
 */
#include "image/GPalette.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"

#include "base/GException.h"
#include "base/GObjectPlace.h"
#include "base/pstream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
GPalette Grey4()
{
    // The greys are evenly spaced, so index i has the value 85 * i in all three channels, and 3 is
    // white. Tests below rely on this to go from an index to a colour and back.
    const RGB_Color c[4] = {RGB_Color(0, 0, 0), RGB_Color(85, 85, 85), RGB_Color(170, 170, 170),
                            RGB_Color(255, 255, 255)};
    return GPalette(c, 4, 0);
}

// A map whose pixel (x, y) has a colour made from x and y.
PixelMap Pattern(int w, int h, int format, const GPalette* palette = nullptr)
{
    // With a null palette an index map still gets its indices, but there are no colours to look up
    // for them.
    PixelMap m(w, h, format, palette);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The index stays within 0 to 3 so that it always has an entry in Grey4: pixel (3, 1)
            // gives (3 + 2) % 4 = 1. The cast to unsigned char selects the overload that stores an
            // index rather than a colour.
            if (AbstractImage::Layout(format) == AbstractImage::Index)
                m.set_pixel(x, y, static_cast<unsigned char>((x + 2 * y) % 4));
            else
                m.set_pixel(x, y,
                            RGBA_Color(static_cast<unsigned char>(x * 10),
                                       static_cast<unsigned char>(y * 20),
                                       static_cast<unsigned char>(x + y),
                                       static_cast<unsigned char>(x * y)));
        }
    return m;
}

void ExpectSamePixels(const PixelMap& a, const PixelMap& b)
{
    // The sizes must agree before the loops, which use the size of a to read b. A failed ASSERT
    // here leaves only this helper, so the calling test carries on. Formats are not compared.
    ASSERT_EQ(a.get_width(), b.get_width());
    ASSERT_EQ(a.get_height(), b.get_height());
    for (int y = 0; y < a.get_height(); ++y)
        for (int x = 0; x < a.get_width(); ++x)
            ASSERT_EQ(a.get_rgba(x, y), b.get_rgba(x, y)) << x << "," << y;
}
} // namespace

TEST(PixelMap, LayoutOfTheStore)
{
    PixelMap rgb(5, 3, 2, nullptr);
    // Rows are padded to a multiple of four bytes: 5 pixels of 3 bytes make 15, rounded up to 16,
    // and three such rows make 48.
    EXPECT_EQ(rgb.get_stride(), 16);
    EXPECT_EQ(rgb.get_size(), 48);
    const GPalette grey = Grey4();
    // One byte a pixel gives 5, padded to 8; four bytes a pixel give 20, which needs no padding.
    EXPECT_EQ(PixelMap(5, 3, 1, &grey).get_stride(), 8);
    EXPECT_EQ(PixelMap(5, 3, 3, nullptr).get_stride(), 20);
    // Row 0 lies two strides after the start of the store, since rows 2 and 1 come before it. Rows
    // outside 0 to 2 have no address.
    EXPECT_EQ(rgb.get_pixels_address(0) - rgb.get_pixels_address(), 2 * 16);
    EXPECT_EQ(rgb.get_pixels_address(3), nullptr);
    EXPECT_EQ(rgb.get_pixels_address(-1), nullptr);

    // Row 0 is the top row, stored last.
    rgb.set_pixel(1, 0, RGB_Color(10, 20, 30));
    // Two rows of 16 bytes are skipped, then one pixel of 3 bytes, which leads to column 1 of the
    // top row. The channels lie in the order blue, green, red, so 30 comes first and 10 third.
    const unsigned char* top = rgb.get_pixels_address() + 2 * 16 + 3;
    EXPECT_EQ(top[0], 30);
    EXPECT_EQ(top[2], 10);

    // These formats give a map with a size but no pixels. Writing to it has no effect, reading
    // gives the default colour, and contains refuses even a position within the size.
    for (int format : {0, 4})
    {
        PixelMap none(4, 4, format, nullptr);
        EXPECT_FALSE(none.has_pixels());
        none.set_pixel(1, 1, RGB_Color(1, 2, 3));
        EXPECT_EQ(none.get_pixel(1, 1), RGB_Color());
        EXPECT_FALSE(none.contains(1, 1));
    }
    // The flag changes neither the row length, 9 bytes padded to 12, nor the buffer format, which
    // is reported without it.
    PixelMap mem(3, 3, AbstractImage::RGB | AbstractImage::InMemory, nullptr);
    EXPECT_EQ(mem.get_stride(), 12);
    EXPECT_EQ(mem.get_buffer_format(), 2);
}

TEST(PixelMap, PixelAccessByFormat)
{
    const GPalette grey = Grey4();
    PixelMap idx(4, 2, 1, &grey);
    // A colour that is not in the palette is stored as a close entry: (90, 80, 80) lies nearest to
    // grey 85, which is index 1, and reads back as that grey.
    idx.set_pixel(0, 0, RGB_Color(90, 80, 80));
    EXPECT_EQ(idx.get_index(0, 0), 1);
    EXPECT_EQ(idx.get_pixel(0, 0), RGB_Color(85, 85, 85));
    idx.set_pixel(1, 0, static_cast<unsigned char>(3));
    // The exclusive or works on the index, not on the colour: 3 ^ 1 = 2, which the palette shows
    // as 170. An index map has no alpha and reports 0.
    idx.xor_pixel(1, 0, static_cast<unsigned char>(1));
    EXPECT_EQ(idx.get_index(1, 0), 2);
    EXPECT_EQ(idx.get_rgba(1, 0), RGBA_Color(170, 170, 170, 0));

    PixelMap rgba(2, 2, 3, nullptr);
    rgba.set_pixel(0, 0, RGBA_Color(1, 2, 3, 4));
    // Each colour channel is combined on its own: 1 ^ 1 = 0, 2 ^ 1 = 3, 3 ^ 1 = 2. The colour
    // given has no alpha, so the stored 4 stays.
    rgba.xor_pixel(0, 0, RGB_Color(1, 1, 1));
    EXPECT_EQ(rgba.get_rgba(0, 0), RGBA_Color(0, 3, 2, 4));
    // Setting a colour without alpha writes 0 into the alpha channel.
    rgba.set_pixel(1, 1, RGB_Color(5, 6, 7));
    EXPECT_EQ(rgba.get_rgba(1, 1), RGBA_Color(5, 6, 7, 0));
    // Column 2 is outside a map two pixels wide and reads as the default colour. A map that holds
    // no indices answers 0 when asked for one.
    EXPECT_EQ(rgba.get_rgba(2, 0), RGBA_Color());
    EXPECT_EQ(rgba.get_index(0, 0), 0);

    PixelMap rgb(3, 1, 2, nullptr);
    // The map has no room for alpha, so the 6 is dropped and 0 comes back.
    rgb.set_pixel(2, 0, RGBA_Color(9, 8, 7, 6));
    EXPECT_EQ(rgb.get_rgba(2, 0), RGBA_Color(9, 8, 7, 0));
    RGB_Color line[4];
    // The run is one pixel longer than the row; the element past the edge gets the default colour.
    rgb.get_hline(line, 0, 0, 4);
    EXPECT_EQ(line[2], RGB_Color(9, 8, 7));
    EXPECT_EQ(line[3], RGB_Color());

    // An index map without a palette stores nothing from a colour.
    PixelMap bare(2, 1, 1, nullptr);
    bare.set_pixel(0, 0, static_cast<unsigned char>(5));
    bare.set_pixel(0, 0, RGB_Color(255, 255, 255));
    EXPECT_EQ(bare.get_index(0, 0), 5);
    EXPECT_EQ(bare.get_pixel(0, 0), RGB_Color());
}

TEST(PixelMap, ARowReadAtOnceHoldsThePixelsTheyAreOneByOne)
{
    // Runs inside, across either end, past both and wholly outside, on
    // rows inside and outside, of every layout (an index map with and
    // without a palette).
    const GPalette grey = Grey4();
    const PixelMap maps[] = {
        Pattern(5, 3, AbstractImage::RGB),      Pattern(5, 3, 2, nullptr),
        Pattern(5, 3, AbstractImage::RGBAlpha), Pattern(5, 3, AbstractImage::Index, &grey),
        Pattern(5, 3, AbstractImage::Index),    PixelMap()};
    // Each pair is a first column and a length. On five columns {-2, 4} covers -2 to 1, {-1, 7}
    // sticks out at both ends, and {6, 2} and {-4, 2} touch no column at all.
    const std::pair<int, int> runs[] = {{0, 5}, {1, 3}, {-2, 4}, {3, 4}, {-1, 7}, {6, 2}, {-4, 2}};
    for (const PixelMap& m : maps)
        for (int y = -1; y <= 3; ++y)
            for (const auto& [x, n] : runs)
            {
                SCOPED_TRACE(testing::Message() << m.get_format() << " row " << y << " from " << x);
                // The extra parentheses are needed: without them the line would declare a function
                // taking a size_t named n.
                std::vector<RGB_Color> rgb((size_t(n)));
                std::vector<RGBA_Color> rgba((size_t(n)));
                // Pattern never stores 99, so an element that get_hline leaves untouched differs
                // from the index read singly.
                std::vector<unsigned char> index(size_t(n), 99);
                m.get_hline(rgb.data(), x, y, n);
                m.get_hline(rgba.data(), x, y, n);
                m.get_hline(index.data(), x, y, n);
                for (int i = 0; i < n; ++i)
                {
                    EXPECT_EQ(rgb[size_t(i)], m.get_pixel(x + i, y)) << i;
                    EXPECT_EQ(rgba[size_t(i)], m.get_rgba(x + i, y)) << i;
                    EXPECT_EQ(index[size_t(i)], m.get_index(x + i, y)) << i;
                }
            }
}

TEST(PixelMap, ShapeChangesAndPalettes)
{
    PixelMap rgb = Pattern(4, 3, 2);
    const PixelMap saved = rgb;
    // Resizing to the size it already has must keep the pixels. After a real change of size only
    // the shape is checked.
    rgb.resize(4, 3);
    ExpectSamePixels(rgb, saved);
    rgb.resize(5, 3);
    EXPECT_EQ(rgb.get_width(), 5);
    rgb.set_format(3);
    EXPECT_EQ(rgb.get_stride(), 20);

    GPalette grey = Grey4();
    // A map that is not an index map takes no palette, which the result 0 tells.
    EXPECT_EQ(rgb.set_palette(&grey, 0), 0);
    PixelMap idx = Pattern(4, 3, 1, &grey);
    // Reversed palette: remapping keeps the colours, no remap keeps indices.
    GPalette reversed(4, 0);
    for (int i = 0; i < 4; ++i)
        reversed.set_color(static_cast<unsigned char>(i),
                           grey.get_color(static_cast<unsigned char>(3 - i)));
    PixelMap remapped(idx);
    // With remapping the indices change to keep the colours: a pixel with index 1, grey 85,
    // becomes index 2, where the reversed palette has 85.
    EXPECT_EQ(remapped.set_palette(&reversed, 1), 1);
    PixelMap kept(idx);
    // Without remapping index 1 stays 1 and now shows 170.
    EXPECT_EQ(kept.set_palette(&reversed, 0), 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
        {
            EXPECT_EQ(remapped.get_pixel(x, y), idx.get_pixel(x, y));
            EXPECT_EQ(kept.get_index(x, y), idx.get_index(x, y));
        }
    // In-memory index maps hold palettes as well.
    PixelMap mem(2, 2, AbstractImage::Index | AbstractImage::InMemory, &grey);
    ASSERT_TRUE(mem.get_palette());
    EXPECT_EQ(mem.set_palette(&reversed, 0), 1);
    EXPECT_EQ(mem.get_palette()->get_color(0), RGB_Color(255, 255, 255));

    // Assignment between different sizes changes nothing.
    PixelMap a = Pattern(3, 3, 2), b(2, 2, 2, nullptr);
    // The two maps differ in size, so a must keep its own pattern: pixel (1, 1) is still (10, 20,
    // 1 + 1), not the fill colour of b.
    b.full_fill(RGB_Color(1, 1, 1));
    a = b;
    EXPECT_EQ(a.get_pixel(1, 1), RGB_Color(10, 20, 2));
    PixelMap c(3, 3, 2, nullptr);
    c = Pattern(3, 3, 2);
    ExpectSamePixels(c, Pattern(3, 3, 2));
}

TEST(PixelMap, FlatBlock)
{
    const PixelMap a = Pattern(5, 3, 2);
    std::vector<char> block(size_t(a.SizeOf()));
    // The block is a header of three 32-bit numbers, format, width and height, followed by the 48
    // bytes of padded rows. Pack returns the bytes written.
    EXPECT_EQ(a.Pack(block.data()), 48 + 12);
    int32_t head[3];
    std::memcpy(head, block.data(), 12);
    EXPECT_EQ(head[0], 2);
    EXPECT_EQ(head[1], 5);
    EXPECT_EQ(head[2], 3);
    PixelMap b(1, 1, 3, nullptr);
    // The target takes format and size from the block, whatever it was before, and the result is
    // the number of bytes used.
    EXPECT_EQ(b.Unpack(block.data()), 60);
    ExpectSamePixels(a, b);
    EXPECT_EQ(b.get_format(), 2);

    // A block cut short is refused by the bounded form.
    PixelMap c;
    // 50 bytes hold the header but only 38 of the 48 pixel bytes, and 11 do not even hold the
    // header. Exactly 60 is enough.
    EXPECT_EQ(c.Unpack(block.data(), 50), 0);
    EXPECT_EQ(c.Unpack(block.data(), 11), 0);
    EXPECT_EQ(c.Unpack(block.data(), 60), 60);

    // Sizes whose product overflows are refused, not wrapped round.
    const int32_t hostile[3] = {3, 0x7FFFFFF0, 0x7FFFFFF0};
    std::memcpy(block.data(), hostile, 12);
    EXPECT_EQ(c.Unpack(block.data(), long(block.size())), 0);
    // The refused block leaves the map as the last good Unpack made it, five columns wide.
    EXPECT_EQ(c.get_width(), 5);
}

TEST(PixelMap, ImageFaceClipsLines)
{
    PixelMap m(4, 2, 2, nullptr);
    m.full_fill(RGB_Color(0, 0, 0));
    unsigned char px[6 * 3];
    // Source pixel k holds the bytes 3k + 1 to 3k + 3 in the order blue, green, red. Pixel 2 is 7,
    // 8, 9 and so reads as RGB_Color(9, 8, 7).
    for (int i = 0; i < 18; ++i)
        px[i] = static_cast<unsigned char>(i + 1);
    m.set_color_line(-2, 1, 6, px); // source pixels 2 to 5 land in columns 0 to 3
    EXPECT_EQ(m.get_pixel(0, 1), RGB_Color(9, 8, 7));
    EXPECT_EQ(m.get_pixel(3, 1), RGB_Color(18, 17, 16));
    // Only the first source pixel falls inside, in the last column.
    m.set_color_line(3, 0, 6, px);
    EXPECT_EQ(m.get_pixel(3, 0), RGB_Color(3, 2, 1));
    // These three lines miss the map: below it, right of it, and in columns -6 to -1. None may
    // write a pixel.
    m.set_color_line(0, 2, 6, px);
    m.set_color_line(4, 0, 1, px);
    m.set_color_line(-6, 0, 6, px);
    EXPECT_EQ(m.get_pixel(0, 0), RGB_Color());

    // Zeroed first, so that the pixel skipped at the left edge can be told from one that was
    // written.
    unsigned char out[3 * 3] = {};
    m.get_color_line(-1, 1, 3, out);
    EXPECT_EQ(out[0], 0); // nothing for the column left of the map
    EXPECT_EQ(out[3], 7);
}

TEST(PixelMap, PersistentFormRoundTrips)
{
    const GPalette grey = Grey4();
    for (int format : {1, 2, 3, 5, 6, 7})
    {
        PixelMap a = Pattern(7, 5, format, AbstractImage::Layout(format) == 1 ? &grey : nullptr);
        ompstream out;
        out.writeStreamablePointer(&a, false);
        impstream in(out.buffer(), out.length());
        std::unique_ptr<PixelMap> b(in.readPointer<PixelMap>());
        ASSERT_TRUE(b) << format;
        EXPECT_EQ(b->get_format(), format);
        ExpectSamePixels(a, *b);
        if (AbstractImage::Layout(format) == 1)
        {
            ASSERT_TRUE(b->get_palette());
            EXPECT_EQ(GPalette::CompareRGB(b->get_palette(), &grey), 1);
        }
        // Reading must use exactly the bytes that were written, or whatever followed in a stream
        // would be read from the wrong place.
        EXPECT_EQ(in.bytesLeft(), 0);
    }
}

TEST(PixelMap, PersistentFormFixedBytes)
{
    PixelMap a(1, 1, 2, nullptr);
    a.set_pixel(0, 0, RGB_Color(1, 2, 3));
    ompstream out;
    a.write(out);
    // version 3, format 2, null palette (the stream's null pointer), marker
    // 0, then a bitmap file.
    const std::string bytes(out.buffer(), size_t(out.length()));
    ompstream null;
    // The bytes of a null pointer are taken from the stream class itself, so the test does not fix
    // their form.
    null.writeStreamablePointer(nullptr, false);
    const std::string head = std::string("\x03\x02", 2) +
                             std::string(null.buffer(), size_t(null.length())) +
                             std::string(1, '\0') + "BM";
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    // The 2 taken off is "BM", which head includes but which already belongs to the 54 bytes of
    // bitmap headers. The last 4 are one pixel of 3 bytes with one byte of padding.
    EXPECT_EQ(bytes.size(), head.size() - 2 + 54 + 4);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\x03\x02\x01\x00", 4));

    // The marker 1 asks for a JPEG codec, which is not there.
    std::string jpeg = bytes;
    // The marker sits just before the two letters "BM" that end head, hence three from its end.
    jpeg[head.size() - 3] = 1;
    impstream j(jpeg.data(), long(jpeg.size()));
    PixelMap c;
    EXPECT_THROW(c.read(j), InvalidFileFormat_Exception);

    // Version 66 and unknown versions are refused.
    std::string old = bytes;
    // The version is the first byte of the stream, so changing it alone is enough.
    old[0] = 66;
    impstream o(old.data(), long(old.size()));
    PixelMap b;
    EXPECT_THROW(b.read(o), OldVersionOfClass_Exception);
    old[0] = 9;
    impstream p(old.data(), long(old.size()));
    EXPECT_THROW(b.read(p), OldVersionOfClass_Exception);
}

TEST(PixelMap, CorruptStreamsAreRefused)
{
    const GPalette grey = Grey4();
    PixelMap a = Pattern(9, 4, 1, &grey);
    ompstream out;
    a.write(out);
    const std::string bytes(out.buffer(), size_t(out.length()));
    // Each cut is shorter than the whole, so every one of these reads has to throw.
    for (size_t cut = 0; cut < bytes.size(); cut += 5)
    {
        impstream in(bytes.data(), long(cut));
        PixelMap b;
        EXPECT_THROW(b.read(in), GException) << cut;
    }
    PixelMap c;
    impstream good(bytes.data(), long(bytes.size()));
    c.read(good);
    ExpectSamePixels(a, c);

    // Damaged bytes: refused with an exception or read, never a crash.
    std::mt19937 rng(23);
    // The fixed seed repeats the same damage on each run. A changed pixel byte may well read
    // without error, so the result is not checked; an exception of another type would fail the
    // test.
    for (int round = 0; round < 1500; ++round)
    {
        std::string damaged = bytes;
        // The right side of the assignment is evaluated first, so the new byte is drawn before its
        // position.
        damaged[rng() % damaged.size()] = char(rng());
        impstream in(damaged.data(), long(damaged.size()));
        PixelMap d;
        try
        {
            d.read(in);
        }
        catch (const GException&)
        {
        }
    }
}

TEST(PixelMap, ObjectPlacesOpenImageFilesAsPixelMaps)
{
    const std::string path = ::testing::TempDir() + "mrv_place_image.bmp";
    PixelMap written(3, 2, AbstractImage::RGB, nullptr);
    written.set_pixel(2, 1, RGB_Color(10, 20, 30));
    ASSERT_TRUE(written.save(path.c_str()));

    GObjectPlace place(path.c_str(), 1);
    std::unique_ptr<GObject> object(place.get(false));
    // The map still belongs to object; the cast gives null if the file was opened as something
    // else.
    PixelMap* map = g_cast<PixelMap>(object.get());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->get_width(), 3);
    EXPECT_EQ(map->get_height(), 2);
    EXPECT_TRUE(map->get_pixel(2, 1) == RGB_Color(10, 20, 30));
    // Pixels never set in the written map come back black.
    EXPECT_TRUE(map->get_pixel(0, 0) == RGB_Color(0, 0, 0));
    std::remove(path.c_str());
}
