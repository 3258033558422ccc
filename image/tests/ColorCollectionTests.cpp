/*
 * Checks the four colour collections through their text files, object streams and editing calls.
 * The named collection is loaded from and saved to scratch folders, where exact file contents,
 * skipped lines and refused saves are compared. All four go through RoundTrip, which writes an
 * object to memory and reads a second one back, sometimes handing out the raw bytes so that the
 * layout can be checked too. The last part cuts or alters such records and expects the reader to
 * throw.
 */
#include "image/ColorCollections.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <zlib.h>

namespace
{
using mrvtest::ReadText;
using mrvtest::WriteText;

// The input stream reads straight from the output stream's buffer, so both live until the new
// object is built. The caller owns the result, and bytes, when given, receives a copy of the whole
// record.
template <class T> std::unique_ptr<T> RoundTrip(T& object, std::string* bytes = nullptr)
{
    ompstream out;
    out.writeStreamablePointer(&object, false);
    if (bytes)
        *bytes = std::string(out.buffer(), size_t(out.length()));
    impstream in(out.buffer(), out.length());
    return std::unique_ptr<T>(in.readPointer<T>());
}
} // namespace

TEST(NamedColors, FileRoundTripsByteForByte)
{
    mrvtest::ScratchFolder dir("mrv_colors_");
    // Sorted by name (byte-wise), then number, as save writes them.
    const std::string text = "Blue,2=Deep sky,0,0,255\n"
                             "Red,1=Bright red,255,0,0\n"
                             "Red,7=,128,0,0\n"
                             "grey,-3=A grey = mid,127,127,127\n";
    WriteText(dir.file("in.txt"), text);
    // Byte-wise order puts capitals before small letters, so "grey" comes after "Red". The label
    // "A grey = mid" must survive whole: only the first equals sign of a line separates the key
    // from the label.
    NamedColorCollection c;
    ASSERT_TRUE(c.load(dir.file("in.txt").c_str(), false));
    ASSERT_EQ(c.getCount(), 4);
    EXPECT_EQ(c.get_label("Red", 1, "?"), GString("Bright red"));
    EXPECT_EQ(c.get_color("Red", 1, RGB_Color()), RGB_Color(255, 0, 0));
    EXPECT_EQ(c.get_label("grey", -3, "?"), GString("A grey = mid"));
    ASSERT_TRUE(c.save(dir.file("out.txt").c_str(), false));
    EXPECT_EQ(ReadText(dir.file("out.txt")), text);

    // Appending adds the lines behind the old ones.
    ASSERT_TRUE(c.save(dir.file("out.txt").c_str(), true));
    EXPECT_EQ(ReadText(dir.file("out.txt")), text + text);
}

TEST(NamedColors, LineRules)
{
    mrvtest::ScratchFolder dir("mrv_colors_");
    WriteText(dir.file("in.txt"), "Red,1=Bright red,255,0\n" // five fields: skipped
                                  "#Red,2=Commented,1,2,3\n" // comment: skipped
                                  "Green,3=Label,1,2,3,4\n"  // blue field "3,4" gives 3
                                  "Twice,1=first,1,1,1\r\n"
                                  "Twice,1=second,2,2,2\n" // replaces the first
                                  "Wide,4=x,256,-1,65\n"   // low bytes
                                  "\n"
                                  "NoNumber,=empty number,9,9,9\n"); // atoi("") is 0
    NamedColorCollection c;
    // This entry is there to be lost: a load with false as its second argument starts from an
    // empty collection.
    c.add_entry("Old", 1, "gone", RGB_Color());
    ASSERT_TRUE(c.load(dir.file("in.txt").c_str(), false));
    EXPECT_EQ(c.find_color("Old", 1), -1);
    EXPECT_EQ(c.find_color("Red", 1), -1);
    EXPECT_EQ(c.find_color("#Red", 2), -1);
    EXPECT_EQ(c.get_color("Green", 3, RGB_Color()), RGB_Color(1, 2, 3));
    EXPECT_EQ(c.get_label("Twice", 1, ""), GString("second"));
    EXPECT_EQ(c.get_color("Twice", 1, RGB_Color()), RGB_Color(2, 2, 2));
    // 256 is 0x100 and leaves 0, -1 leaves 255, and 65 fits as it is.
    EXPECT_EQ(c.get_color("Wide", 4, RGB_Color()), RGB_Color(0, 255, 65));
    EXPECT_EQ(c.get_label("NoNumber", 0, "?"), GString("empty number"));
    // Green, Twice, Wide and NoNumber remain. The blank line adds nothing, and the two Twice lines
    // count once because they share name and number.
    EXPECT_EQ(c.getCount(), 4);

    EXPECT_FALSE(c.load(dir.file("missing.txt").c_str(), false));
}

TEST(NamedColors, UnsavableNamesAndFailedWrites)
{
    mrvtest::ScratchFolder dir("mrv_colors_");
    const std::string path = dir.file("colors.txt");
    WriteText(path, "Keep,1=me,1,2,3\n");
    NamedColorCollection c;
    c.add_entry("Ok", 1, "fine", RGB_Color(1, 1, 1));
    // The comma in the label would be read back as a field separator, so save has to refuse the
    // entry.
    c.add_entry("Bad", 2, "a, b", RGB_Color(2, 2, 2));
    EXPECT_THROW(c.save(path.c_str(), false), GLibraryException);
    // The old contents are intact even though the save was to overwrite them, so the refusal must
    // come before the file is truncated.
    EXPECT_EQ(ReadText(path), "Keep,1=me,1,2,3\n");

    NamedColorCollection d;
    d.add_entry("Comma,name", 1, "x", RGB_Color());
    // A comma in the name is refused as well, here in append mode, again with nothing written.
    EXPECT_THROW(d.save(path.c_str(), true), GLibraryException);
    EXPECT_EQ(ReadText(path), "Keep,1=me,1,2,3\n");

    NamedColorCollection e;
    e.add_entry("Fine", 1, "x", RGB_Color());
    // A file that can't be opened is reported by a false result, while an entry that can't be
    // written as text throws.
    EXPECT_FALSE(e.save(dir.file("no/such/folder/colors.txt").c_str(), false));
    // On Linux this device opens normally but fails each write as if the disk were full, so the
    // error shows up only when data is written or flushed. The trial open skips the check on
    // systems without the device.
    if (std::FILE* full = std::fopen("/dev/full", "a"))
    {
        std::fclose(full);
        EXPECT_FALSE(e.save("/dev/full", true));
    }
}

TEST(NamedColors, EditingAndStreams)
{
    NamedColorCollection c;
    // add_entry returns the index where the entry ends up. Both "a" entries go in front of "b",
    // moving it from 0 to 2, so the repeated key ("b", 1) replaces the entry there and returns 2
    // without raising the count.
    EXPECT_EQ(c.add_entry("b", 1, "one", RGB_Color(1, 0, 0)), 0);
    EXPECT_EQ(c.add_entry("a", 5, "five", RGB_Color(5, 0, 0)), 0);
    EXPECT_EQ(c.add_entry("a", 2, "two", RGB_Color(2, 0, 0)), 0);
    EXPECT_EQ(c.add_entry("b", 1, "uno", RGB_Color(9, 0, 0)), 2);
    ASSERT_EQ(c.getCount(), 3);
    EXPECT_EQ(c.at(2)->label, GString("uno"));

    NamedColorCollection o;
    o.add_entry("a", 2, "TWO", RGB_Color(7, 7, 7));
    o.add_entry("z", 1, "new", RGB_Color(8, 8, 8));
    // The merges work on a copy, since c is compared with its streamed form further down.
    NamedColorCollection labels(c);
    // The three flags act separately. With only the middle one set, the matching entry takes the
    // new label but keeps its colour, and the unmatched "z" is left out.
    labels.add_collection(o, false, true, false);
    EXPECT_EQ(labels.get_label("a", 2, ""), GString("TWO"));
    EXPECT_EQ(labels.get_color("a", 2, RGB_Color()), RGB_Color(2, 0, 0));
    EXPECT_EQ(labels.find_color("z", 1), -1);
    labels.add_collection(o, true, false, true);
    EXPECT_EQ(labels.get_color("a", 2, RGB_Color()), RGB_Color(7, 7, 7));
    // "z" sorts behind a/2, a/5 and b/1, hence index 3.
    EXPECT_EQ(labels.find_color("z", 1), 3);

    // The bytes searched for below are the item a/2: length 1 and "a", number 2, length 3 and
    // "two", then blue 0, green 0, red 2. That is 4+1+4+4+3+3 = 19 bytes, and the length is passed
    // explicitly because a plain literal would end at its first zero.
    std::string bytes;
    auto back = RoundTrip(c, &bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->getCount(), 3);
    for (long i = 0; i < 3; ++i)
    {
        EXPECT_EQ(back->at(i)->name, c.at(i)->name);
        EXPECT_EQ(back->at(i)->number, c.at(i)->number);
        EXPECT_EQ(back->at(i)->label, c.at(i)->label);
        EXPECT_EQ(back->at(i)->color, c.at(i)->color);
    }
    // Each item: name, 32-bit number, label, colour blue-green-red.
    EXPECT_NE(bytes.find(std::string("\x01\x00\x00\x00"
                                     "a\x02\x00\x00\x00\x03\x00\x00\x00two\x00\x00\x02",
                                     19)),
              std::string::npos);
}

TEST(ColorCollections, PaletteAndColorSets)
{
    PaletteCollection p;
    // The numbers arrive unsorted and 10 comes twice: the entries end up as 10, 20, 30, with the
    // later colour kept for 10.
    p.add_entry(30, RGB_Color(3, 0, 0));
    p.add_entry(10, RGB_Color(1, 0, 0));
    p.add_entry(20, RGB_Color(2, 0, 0));
    p.add_entry(10, RGB_Color(9, 0, 0));
    ASSERT_EQ(p.getCount(), 3);
    EXPECT_EQ(p.at(0)->number, 10);
    EXPECT_EQ(p.find_color(20), 1);
    EXPECT_EQ(p.find_color(25), -1);
    EXPECT_EQ(p.get_color(10, RGB_Color()), RGB_Color(9, 0, 0));
    // A missing number gives back the caller's default.
    EXPECT_EQ(p.get_color(11, RGB_Color(4, 4, 4)), RGB_Color(4, 4, 4));
    auto pb = RoundTrip(p);
    ASSERT_TRUE(pb);
    ASSERT_EQ(pb->getCount(), 3);
    EXPECT_EQ(pb->at(2)->number, 30);
    EXPECT_EQ(pb->get_color(30, RGB_Color()), RGB_Color(3, 0, 0));
    PaletteCollection copy = p;
    EXPECT_EQ(copy.get_color(20, RGB_Color()), RGB_Color(2, 0, 0));

    ColorCollection s;
    // Sorting compares red first, then green, then blue, so the order becomes (0,0,9), (0,9,0),
    // (1,0,0).
    s.insert(new RGB_Color(0, 9, 0));
    s.insert(new RGB_Color(1, 0, 0));
    s.insert(new RGB_Color(0, 0, 9));
    EXPECT_EQ(*s.at(0), RGB_Color(0, 0, 9));
    EXPECT_EQ(*s.at(2), RGB_Color(1, 0, 0));
    auto sb = RoundTrip(s);
    ASSERT_TRUE(sb);
    ASSERT_EQ(sb->getCount(), 3);
    EXPECT_EQ(*sb->at(1), RGB_Color(0, 9, 0));
}

TEST(ColorCollections, OrderedColors)
{
    OrderedColorCollection g;
    g.insert(new OrderedColor(RGB_Color(255, 0, 0), 1.0));
    g.insert(new OrderedColor(RGB_Color(0, 0, 255), 0.0));
    g.insert(new OrderedColor(RGB_Color(0, 255, 0), 0.5));
    ASSERT_EQ(g.getCount(), 3);
    EXPECT_EQ(g.at(1)->position, 0.5);
    EXPECT_EQ(g.at(0)->color, RGB_Color(0, 0, 255));

    OrderedColorCollection h(g);
    EXPECT_TRUE(h == g);
    // Equality is exact, with no tolerance for positions.
    h.at(1)->position = 0.5000001;
    EXPECT_FALSE(h == g);

    // copy: in place for the common part, then append or free.
    OrderedColorCollection small;
    small.insert(new OrderedColor(RGB_Color(1, 1, 1), 0.25));
    // The pointer is remembered to prove that copy overwrites the existing item instead of
    // replacing it.
    OrderedColor* kept = small.at(0);
    small.copy(g);
    EXPECT_EQ(small.at(0), kept);
    EXPECT_TRUE(small == g);
    small.copy(OrderedColorCollection());
    EXPECT_EQ(small.getCount(), 0);

    // The bytes searched for are the green item: 00 ff 00, then 0.5 as a little-endian double,
    // which is six zero bytes followed by e0 3f.
    std::string bytes;
    auto back = RoundTrip(g, &bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == g);
    // An item: colour (blue, green, red), then the position as a double.
    EXPECT_NE(bytes.find(std::string("\x00\xff\x00\x00\x00\x00\x00\x00\x00\xe0\x3f", 11)),
              std::string::npos);
}

namespace
{
// Every cut of the record is refused, and so is a count of one item more
// than the record holds; what was read before is freed (the leak checker of
// the sanitized build sees the rest).
template <class C> void ExpectEveryCutRefused(C& c)
{
    ompstream out;
    out.writeStreamablePointer(&c, false);
    for (long cut = 1; cut < out.length(); ++cut)
    {
        impstream in(out.buffer(), cut);
        // The delete matters only if the read wrongly succeeds: the object is then freed and the
        // test still fails.
        EXPECT_THROW(delete in.readPointer<C>(), GException) << cut;
    }

    std::string bytes(out.buffer(), size_t(out.length()));
    // Gives the four bytes of a 32-bit little-endian number, zeros included.
    const auto le = [](long v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    // The item count is stored directly before the delta, and searching for the pair makes a
    // chance match on other bytes less likely than searching for the count alone.
    const size_t at = bytes.find(le(c.getCount()) + le(c.getDelta()));
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 4, le(c.getCount() + 1));
    // The record ends in a CRC-32 of everything before it. It is computed anew after the change,
    // so that the false count itself has to be noticed and not merely a wrong checksum.
    const size_t crcAt = bytes.size() - 4;
    bytes.replace(crcAt, 4,
                  le(long(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(crcAt)))));
    impstream in(bytes.data(), long(bytes.size()));
    EXPECT_THROW(delete in.readPointer<C>(), GException);
}
} // namespace

TEST(ColorCollections, TruncatedStreamsAreRefused)
{
    // Each collection holds two items, so the altered record claims three.
    NamedColorCollection named;
    named.add_entry("name", 1, "label", RGB_Color(1, 2, 3));
    named.add_entry("other", 2, "label", RGB_Color(1, 2, 3));
    ExpectEveryCutRefused(named);

    PaletteCollection palette;
    palette.add_entry(10, RGB_Color(1, 0, 0));
    palette.add_entry(20, RGB_Color(2, 0, 0));
    ExpectEveryCutRefused(palette);

    ColorCollection colors;
    colors.insert(new RGB_Color(0, 9, 0));
    colors.insert(new RGB_Color(1, 0, 0));
    ExpectEveryCutRefused(colors);

    OrderedColorCollection ordered;
    ordered.insert(new OrderedColor(RGB_Color(255, 0, 0), 1.0));
    ordered.insert(new OrderedColor(RGB_Color(0, 0, 255), 0.0));
    ExpectEveryCutRefused(ordered);
}
