// Bit pointers: bits, counts, nearest searches, shifts, iterators and the
// record and file layouts, checked against a plain std::vector<bool>.
#include "scene3d/terrain/Bits_Pointer.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "platform/program/TestSupport.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace
{
// The bits start out all zero, which the tests depend on when they compare whole lists of
// positions: a stray one would show up as an extra entry.
Bits_Pointer BitsWithOnes(unsigned long size, std::initializer_list<unsigned long> ones)
{
    Bits_Pointer bits(size);
    for (unsigned long b : ones)
        bits.set_1(b);
    return bits;
}

// Reads bit by bit through operator[], apart from the counts, searches and iterators under test.
// The positions come out ascending, so expected lists must be written in ascending order too.
std::vector<unsigned long> OnesOfBits(const Bits_Pointer& bits)
{
    std::vector<unsigned long> out;
    for (unsigned long b = 0; b < bits.bits_number(); ++b)
        if (bits[b])
            out.push_back(b);
    return out;
}

using BitList = std::vector<unsigned long>;
} // namespace

TEST(BitsPointer, CountsAndNearestSearchesAgreeWithAPlainVector)
{
    // A fixed seed, used through plain % rather than a distribution, gives the same bit patterns
    // on every run and standard library, so a failure can be repeated.
    std::mt19937 random(23011965);
    // 7, 8 and 9 straddle a byte boundary, 64 ends exactly on one, and 77 leaves a partly used
    // last byte.
    for (unsigned long size : {1ul, 7ul, 8ul, 9ul, 64ul, 77ul})
    {
        Bits_Pointer bits(size);
        std::vector<bool> plain(size);
        for (unsigned long b = 0; b < size; ++b)
            if (random() % 3 == 0)
            {
                bits.set_1(b);
                plain[b] = true;
            }
        unsigned long ones = 0;
        for (unsigned long a = 0; a < size; ++a)
        {
            // Counted before the comparisons because quantity_1(a) includes bit a itself;
            // positions 0 to a are a + 1 bits, and the zeros are what remains.
            ones += plain[a];
            EXPECT_EQ(bits.quantity_1(a), ones) << size << " up to " << a;
            EXPECT_EQ(bits.quantity_0(a), a + 1 - ones) << size << " up to " << a;
            // The size doubles as the answer for "none found", since it is one past the last valid
            // position.
            unsigned long left = size, right = size;
            for (unsigned long b = 0; b < a; ++b)
                if (plain[b])
                    left = b;
            // The test sees b before the decrement, so the body runs from size - 1 down to a + 1.
            // With size 8 and a = 5 it visits 7, then 6. The last match overwrites earlier ones
            // and is therefore the nearest.
            for (unsigned long b = size; b-- > a + 1;)
                if (plain[b])
                    right = b;
            EXPECT_EQ(bits.get_left_nearest_1(a), left) << size << " at " << a;
            EXPECT_EQ(bits.get_right_nearest_1(a), right) << size << " at " << a;
        }
        EXPECT_EQ(bits.quantity_1(), ones);
        EXPECT_EQ(bits.quantity_0(), size - ones);

        // Every iterator walks exactly the positions the plain vector names.
        std::vector<long> up1, down1, up0, down0, runs;
        for (Bits_Pointer_One_Iterator i(bits); i(); ++i)
            up1.push_back(i);
        for (Bits_Pointer_One_ReverseIterator i(bits); i(); --i)
            down1.push_back(i);
        for (Bits_Pointer_Zero_Iterator i(bits); i(); ++i)
            up0.push_back(i);
        for (Bits_Pointer_Zero_ReverseIterator i(bits); i(); --i)
            down0.push_back(i);
        // Each run is spread back into its single positions, so the same list checks run starts,
        // run lengths and that no run is split off, skipped or repeated.
        for (Bits_Pointer_Group1_Iterator g(bits); g(); ++g)
            for (long k = 0; k < g.number(); ++k)
                runs.push_back(long(g) + k);
        std::vector<long> want1, want0;
        for (unsigned long b = 0; b < size; ++b)
            (plain[b] ? want1 : want0).push_back(long(b));
        EXPECT_EQ(up1, want1);
        EXPECT_EQ(runs, want1);
        EXPECT_EQ(up0, want0);
        EXPECT_EQ(down1, std::vector<long>(want1.rbegin(), want1.rend()));
        EXPECT_EQ(down0, std::vector<long>(want0.rbegin(), want0.rend()));
    }
}

// Bits 2 and 4 are themselves set, yet a search from either looks strictly beyond it and, finding
// nothing on that side, answers the size, 10.
TEST(BitsPointer, NearestSearchesNeverAnswerTheStart)
{
    const Bits_Pointer bits = BitsWithOnes(10, {2, 3, 4});
    EXPECT_EQ(bits.get_left_nearest_1(3), 2u);
    EXPECT_EQ(bits.get_right_nearest_1(3), 4u);
    EXPECT_EQ(bits.get_left_nearest_1(2), 10u);
    EXPECT_EQ(bits.get_right_nearest_1(4), 10u);
}

TEST(BitsPointer, IteratorsStartWhereTheyAreTold)
{
    const Bits_Pointer bits = BitsWithOnes(20, {1, 2, 3, 8, 9, 15});
    EXPECT_EQ(long(Bits_Pointer_One_Iterator(bits, 4)), 8);
    // The reverse iterator passes over its starting position: bit 8 is set, but the first answer
    // is 3.
    EXPECT_EQ(long(Bits_Pointer_One_ReverseIterator(bits, 8)), 3);
    // Here the start counts. Position 2 lies inside the run 1 to 3, so the group is cut to what
    // remains from there: 2 and 3, length 2.
    Bits_Pointer_Group1_Iterator runs(bits, 2);
    EXPECT_EQ(long(runs), 2);
    EXPECT_EQ(runs.number(), 2);
    ++runs;
    EXPECT_EQ(long(runs), 8);
    EXPECT_EQ(runs.number(), 2);
    // A restart searches from the position given, whatever run it stood on.
    runs.restart(9);
    EXPECT_EQ(long(runs), 9);
    EXPECT_EQ(runs.number(), 1);
    // No ones follow 16, so the iterator turns false and its position rests at the bit count.
    runs.restart(16);
    EXPECT_FALSE(runs());
    EXPECT_EQ(long(runs), 20);
}

TEST(BitsPointer, ShiftsMoveEveryBitOrNothing)
{
    struct Case
    {
        long by;
        bool done;
        BitList after;
    };
    // Ones at 3 and 5 in 10 bits can move down by at most 3 and up by at most 4. A shift by 5
    // would fit bit 3 but push bit 5 to position 10, so it is refused and neither moves.
    const Case cases[] = {
        {-3, true, {0, 2}}, {-4, false, {3, 5}}, {0, true, {3, 5}},
        {4, true, {7, 9}},  {5, false, {3, 5}},  {1, true, {4, 6}},
    };
    for (const Case& c : cases)
    {
        Bits_Pointer bits = BitsWithOnes(10, {3, 5});
        EXPECT_EQ(bits.shift(c.by), c.done) << c.by;
        EXPECT_EQ(OnesOfBits(bits), c.after) << c.by;
    }
    // A run of neighbours moves whole in either direction.
    Bits_Pointer run = BitsWithOnes(12, {4, 5, 6});
    ASSERT_TRUE(run.shift(2));
    EXPECT_EQ(OnesOfBits(run), (BitList{6, 7, 8}));
    ASSERT_TRUE(run.shift(-6));
    EXPECT_EQ(OnesOfBits(run), (BitList{0, 1, 2}));
}

TEST(BitsPointer, CopyResizeReplaceAndSetAll)
{
    Bits_Pointer small = BitsWithOnes(9, {1, 8});
    Bits_Pointer large(16);
    // Both refusals must leave the target as it was; copy does not resize it to fit the source.
    EXPECT_EQ(large.copy(nullptr), Bits_Pointer::no_source);
    EXPECT_EQ(large.copy(&small), Bits_Pointer::sizes_differ);
    EXPECT_EQ(large.quantity_1(), 0u);
    Bits_Pointer same(9);
    EXPECT_EQ(same.copy(&small), Bits_Pointer::copied);
    EXPECT_EQ(OnesOfBits(same), (BitList{1, 8}));

    // Shrinking drops the bits beyond; growing again brings back none.
    small.resize(5);
    EXPECT_EQ(small.bits_number(), 5u);
    small.resize(12);
    EXPECT_EQ(OnesOfBits(small), (BitList{1}));

    small.replace(1, 11);
    EXPECT_EQ(OnesOfBits(small), (BitList{11}));
    // With equal positions the clearing wins over the setting, so the bit ends up zero.
    small.replace(11, 11);
    EXPECT_EQ(OnesOfBits(small), BitList{});

    small.set_all_1();
    // Twelve bits leave part of the second byte unused, and those spare bits must stay out of the
    // count.
    EXPECT_EQ(small.quantity_1(), 12u);
    small.set_all_0();
    EXPECT_EQ(small.quantity_1(), 0u);
}

TEST(BitsPointer, RecordsAndFilesKeepTheSpareByte)
{
    const Bits_Pointer eight = BitsWithOnes(8, {0, 7});
    const std::string record = scenetest::WriteRecord(const_cast<Bits_Pointer&>(eight));
    std::unique_ptr<Bits_Pointer, GStreamableDestroyer> back(
        scenetest::ReadRecord<Bits_Pointer>(record));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bits_number(), 8u);
    EXPECT_EQ(OnesOfBits(*back), (BitList{0, 7}));

    ompstream os;
    const_cast<Bits_Pointer&>(eight).write(os);
    const std::string body(os.buffer(), size_t(os.length()));
    // A four-byte size, low byte first, then size / 8 + 1 bytes of bits: 8 bits take two bytes,
    // the second one spare. The explicit length 6 is needed because the literal contains zero
    // bytes, which would otherwise end the string.
    EXPECT_EQ(body, std::string("\x08\0\0\0\x81\0", 6));

    mrvtest::ScratchFolder folder;
    const std::string path = folder.file("bits.bin");
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    eight.write(file);
    // Closing flushes the buffered bytes, so it has to come before the file is read back.
    std::fclose(file);
    EXPECT_EQ(mrvtest::ReadText(path), std::string("\x08\0\0\0\x81\0", 6));

    struct Case
    {
        std::string bytes;
        int result;
    };
    // In order: a whole file, one that ends within the size, one that lacks just the spare byte,
    // and one whose size claims 2147483647 bits with a single byte behind it.
    const Case cases[] = {{std::string("\x08\0\0\0\x81\0", 6), Bits_Pointer::file_read},
                          {std::string("\x08\0", 2), Bits_Pointer::no_size},
                          {std::string("\x08\0\0\0\x81", 5), Bits_Pointer::bytes_incomplete},
                          {std::string("\xff\xff\xff\x7f\x01", 5), Bits_Pointer::bytes_incomplete}};
    for (const Case& c : cases)
    {
        mrvtest::WriteText(path, c.bytes);
        // A size and pattern unlike those in the file, so that a partial read would show.
        Bits_Pointer bits = BitsWithOnes(3, {1});
        file = std::fopen(path.c_str(), "rb");
        ASSERT_TRUE(file);
        EXPECT_EQ(bits.read(file), c.result);
        std::fclose(file);
        if (c.result == Bits_Pointer::file_read)
            EXPECT_EQ(OnesOfBits(bits), (BitList{0, 7}));
        else
            EXPECT_EQ(OnesOfBits(bits), (BitList{1})) << "a failed read keeps the bits";
    }
}

TEST(BitsPointer, RecordsThatCannotHoldTheirSizeAreRefused)
{
    // The stream reader reports by exception where the file reader returns a code. The bodies hold
    // a huge size with two bytes, 9 bits with one byte where 9 / 8 + 1 = 2 are needed, and a size
    // cut short.
    for (const std::string& body : {std::string("\xff\xff\xff\x7f\x01\x02", 6),
                                    std::string("\x09\0\0\0\x01", 5), std::string("\x09", 1)})
    {
        Bits_Pointer bits = BitsWithOnes(4, {2});
        impstream is(body.data(), long(body.size()));
        EXPECT_THROW(bits.read(is), InvalidPStream_Exception);
        // The throw must come before the object changes: its old bits are still there afterwards.
        EXPECT_EQ(OnesOfBits(bits), (BitList{2}));
    }
}
