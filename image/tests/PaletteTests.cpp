/*
 * Checks how a palette clips and indexes its entries, matches colours, travels through streams and
 * serves as an image or as the shared program palette. Most tests take input from Ramp, whose
 * colours reveal their offset, and compare stream contents through Bytes. The last test replaces
 * the program palette, so it saves the contents first and restores them.
 */
#include "image/GPalette.h"
#include "image/ImageExceptions.h"

#include "base/pstream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
std::string Bytes(const mpbase& s)
{
    return std::string(s.buffer(), size_t(s.length()));
}

GPalette Ramp(unsigned short count, unsigned char first)
{
    GPalette p(count, first);
    // The bound is getCount(), not count, because the constructor may clip. Entry first + i gets
    // (i, 2i, 255 - i), so entry 4 of Ramp(10, 0) is (4, 8, 251).
    for (unsigned i = 0; i < p.getCount(); ++i)
        p.set_color(static_cast<unsigned char>(first + i),
                    RGB_Color(static_cast<unsigned char>(i), static_cast<unsigned char>(2 * i),
                              static_cast<unsigned char>(255 - i)));
    return p;
}
} // namespace

TEST(GPalette, ShapesAndClipping)
{
    const GPalette p(200, 100);
    EXPECT_EQ(p.getCount(), 156);
    EXPECT_EQ(p.getFirst(), 100);

    const RGB_Color colors[3] = {RGB_Color(1, 2, 3), RGB_Color(4, 5, 6), RGB_Color(7, 8, 9)};
    GPalette q(colors, 3, 254); // clipped to 2 colours
    EXPECT_EQ(q.getCount(), 2);
    EXPECT_EQ(q.get_color(254), RGB_Color(1, 2, 3));
    EXPECT_EQ(q.get_color(255), RGB_Color(4, 5, 6));
    EXPECT_EQ(q.get_color(0), RGB_Color());

    // Copies keep first, count, colours and flags; borders are zero.
    GPalette r = Ramp(20, 10);
    r.set_peflags(12, 4);
    GPalette s(Ramp(5, 0));
    // The target held colours at 0 to 4, so entry 3 shows that assignment also clears what lies
    // outside the source's range.
    s = r;
    EXPECT_EQ(s.getFirst(), 10);
    EXPECT_EQ(s.getCount(), 20);
    EXPECT_EQ(s.get_color(12), r.get_color(12));
    EXPECT_EQ(s.get_peflags(12), 4);
    EXPECT_EQ(s.get_color(3), RGB_Color());
}

TEST(GPalette, CompareAndNearest)
{
    GPalette* none = nullptr;
    EXPECT_EQ(GPalette::CompareRGB(none, none), 1);
    const GPalette a = Ramp(16, 0);
    EXPECT_EQ(GPalette::CompareRGB(&a, nullptr), 0);
    GPalette b = a;
    b.set_peflags(3, 4); // flags are not compared
    EXPECT_EQ(GPalette::CompareRGB(&a, &b), 1);
    b.set_color(3, RGB_Color(9, 9, 9));
    EXPECT_EQ(GPalette::CompareRGB(&a, &b), 0);
    // The sixteen colours and their order are the same; the different first index alone makes the
    // palettes unequal.
    const GPalette shifted = Ramp(16, 1);
    EXPECT_EQ(GPalette::CompareRGB(&a, &shifted), 0);

    // Nearest by squared distance, counted from first.
    GPalette p(3, 10);
    p.set_color(10, RGB_Color(0, 0, 0));
    p.set_color(11, RGB_Color(200, 0, 0));
    p.set_color(12, RGB_Color(0, 0, 200));
    // Squared distances are 22600 to entry 10, 2600 to entry 11 and 62600 to entry 12. get_index
    // returns the offset 1, nearest_entry the absolute index 10 + 1 = 11.
    EXPECT_EQ(p.get_index(RGB_Color(150, 10, 0)), 1);
    EXPECT_EQ(p.nearest_entry(RGB_Color(150, 10, 0)), 11);
    EXPECT_EQ(p.get_index(RGB_Color(10, 10, 90)), 0);
    EXPECT_EQ(p.nearest_entry(RGB_Color(0, 0, 255)), 12);
}

TEST(GPalette, DecodeTableRespectsFirst)
{
    unsigned char table[256];
    GPalette::ConstructDecodeTable(nullptr, nullptr, table);
    EXPECT_EQ(table[200], 0);

    // a holds its colours at 10..12; b holds the same colours at 0..2.
    GPalette a(3, 10), b(3, 0);
    const RGB_Color c[3] = {RGB_Color(255, 0, 0), RGB_Color(0, 255, 0), RGB_Color(0, 0, 255)};
    for (int i = 0; i < 3; ++i)
    {
        a.set_color(static_cast<unsigned char>(10 + i), c[i]);
        b.set_color(static_cast<unsigned char>(i), c[i]);
    }
    // The table is indexed by b's entries and yields a's absolute ones: b's 0 matches a's offset 0
    // and becomes 10.
    GPalette::ConstructDecodeTable(&a, &b, table);
    EXPECT_EQ(table[0], 10);
    EXPECT_EQ(table[1], 11);
    EXPECT_EQ(table[2], 12);
    // Same colour at the same index inside a's colours maps to itself.
    GPalette::ConstructDecodeTable(&a, &a, table);
    EXPECT_EQ(table[11], 11);
}

TEST(GPalette, BlockBytesAndRoundTrip)
{
    GPalette p(2, 10);
    p.set_color(10, RGB_Color(1, 2, 3));
    p.set_color(11, RGB_Color(4, 5, 6));
    ompstream out;
    p.savePLT(out);
    // After the tag come the count, low byte first, and each colour as blue, green, red. first is
    // not stored, so loading starts at 0. The explicit length keeps the zero byte.
    EXPECT_EQ(Bytes(out), std::string("PLT3\x02\x00\x03\x02\x01\x06\x05\x04", 12));

    impstream in(out.buffer(), out.length());
    GPalette q = Ramp(100, 0);
    q.loadPLT(in);
    EXPECT_EQ(q.getFirst(), 0);
    EXPECT_EQ(q.getCount(), 2);
    EXPECT_EQ(q.get_color(0), RGB_Color(1, 2, 3));
    EXPECT_EQ(q.get_color(1), RGB_Color(4, 5, 6));
    EXPECT_EQ(q.get_color(2), RGB_Color());
}

TEST(GPalette, BadBlocksAreRefused)
{
    // A count above 256 keeps 256 colours and consumes the rest.
    std::string big("PLT3\x01\x01", 6); // 257 colours
    for (int i = 0; i < 257; ++i)
        big += std::string{char(i), char(i), char(i)};
    // Reading this marker next proves that the surplus 257th colour was skipped and the stream
    // stands right behind the block.
    big += "Z";
    impstream in(big.data(), long(big.size()));
    GPalette p;
    p.loadPLT(in);
    EXPECT_EQ(p.getCount(), 256);
    EXPECT_EQ(p.get_color(255), RGB_Color(255, 255, 255));
    EXPECT_EQ(in.readByte(), 'Z');

    // Cut short: refused, the palette unchanged.
    const GPalette before = Ramp(7, 0);
    // The whole block has 4 + 2 + 4 * 3 = 18 bytes. The cuts leave nothing, part of the tag, of
    // the count, of the first colour and of the third.
    for (size_t cut : {0u, 3u, 5u, 8u, 14u})
    {
        ompstream out;
        Ramp(4, 0).savePLT(out);
        GPalette q = before;
        impstream short_in(out.buffer(), long(cut));
        EXPECT_THROW(q.loadPLT(short_in), InvalidFileFormat_Exception) << cut;
        EXPECT_EQ(GPalette::CompareRGB(&q, &before), 1);
    }
    // A huge count with little data allocates nothing and is refused.
    const std::string huge("PLT3\xff\xff\x01\x02\x03", 9);
    impstream h(huge.data(), long(huge.size()));
    EXPECT_THROW(p.loadPLT(h), InvalidFileFormat_Exception);
}

TEST(GPalette, PersistentForm)
{
    GPalette p = Ramp(3, 5);
    ompstream out;
    out.writeStreamablePointer(&p, false);
    // The record ends with the version byte 2 and the palette block.
    const std::string bytes = Bytes(out);
    ompstream block;
    block.writeByte(2);
    p.savePLT(block);
    EXPECT_NE(bytes.find(Bytes(block)), std::string::npos);

    impstream in(out.buffer(), out.length());
    std::unique_ptr<GPalette> q(in.readPointer<GPalette>());
    ASSERT_TRUE(q);
    EXPECT_EQ(q->getFirst(), 0);
    EXPECT_EQ(q->getCount(), 3);
    // Entry 7 lies 2 past first = 5; the block drops first, so its colour returns at 2.
    EXPECT_EQ(q->get_color(2), p.get_color(7));
    EXPECT_STREQ(q->getClassName(), "GPalette");
}

TEST(GPalette, ImageFaceTakesOnlyThePalette)
{
    GPalette p;
    AbstractImage& image = p;
    const GPalette src = Ramp(4, 0);
    // The size and format passed here are not kept: width and format still read 0 afterwards.
    image.start_read(AbstractImage::Index, 10, 10, &src);
    EXPECT_EQ(GPalette::CompareRGB(&p, &src), 1);
    EXPECT_EQ(image.get_width(), 0);
    EXPECT_EQ(image.get_format(), 0);
    EXPECT_EQ(image.get_palette(), &p);
    EXPECT_EQ(g_cast<AbstractImage>(static_cast<GRTTIObject*>(&p)), &image);
}

TEST(GPalette, ProgramPaletteAndCallbacks)
{
    GPalette& program = GPalette::GetProgramPalette();
    EXPECT_EQ(program.getCount(), 256);
    const GPalette saved = program;

    // Static variables need no capture, which keeps the lambda convertible to a plain function
    // pointer.
    static int calls = 0;
    static void* seen = nullptr;
    auto f = [](GCallBackReason, void* info, void*)
    {
        ++calls;
        seen = info;
    };
    GPalette::SetCallbackOnChangeProgramPalette(f, nullptr);
    // The shared palette is changed in place, so program stays valid and the callback receives
    // that same address.
    GPalette::SetProgramPalette(Ramp(10, 0), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, &program);
    EXPECT_EQ(program.getCount(), 10);

    RGB_Color c;
    c.index(3);
    EXPECT_EQ(c, program.get_color(3));
    EXPECT_EQ(RGB_Color(4, 8, 251).index(), 4);

    // An identity palette spans all 256 entries.
    GPalette::SetProgramPalette(Ramp(10, 0), 1);
    EXPECT_EQ(program.getCount(), 256);
    EXPECT_EQ(program.get_color(5), Ramp(10, 0).get_color(5));
    EXPECT_EQ(calls, 2);

    // The callback goes before the restore, so calls stays at 2 and later tests do not trigger it.
    GPalette::RemoveCallbackOnChangeProgramPalette(f, nullptr);
    GPalette::SetProgramPalette(saved, 0);
    EXPECT_EQ(calls, 2);
}
