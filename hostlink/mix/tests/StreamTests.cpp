// The shared-memory stream: its encodings, its boundary at the end of the
// mapping, its sliding view and its unit scaling.
#include "hostlink/mix/FileMapStream.h"
#include "hostlink/mix/MixObjects.h"
#include "hostlink/mix/tests/MixTestSupport.h"

#include "base/GSUSInfo.h"
#include "platform/program/OwnerFileAccess.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace
{
using mix::FileMapStream;
using mixtest::Bytes;
using mixtest::BytesAt;
using mixtest::MakeStream;

TEST(FileMapStream, StringsAreTheirLengthWithTheNulThenTheBytes)
{
    auto s = MakeStream("strings", 64);
    ASSERT_TRUE(s->WriteString("abc"));
    ASSERT_TRUE(s->WriteString(""));
    ASSERT_TRUE(s->WriteString(nullptr));
    // "abc" takes 4 + 4 bytes, the empty string 4 + 1 and the null string its length word of 0
    // alone, which makes 17. The eighteenth byte is still the zero of a new mapping.
    EXPECT_EQ(BytesAt(*s, 0, 18),
              (Bytes{4, 0, 0, 0, 'a', 'b', 'c', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    s->Seek(0, 0);
    // The target for the null string starts out filled, to show that a length of 0 reads
    // successfully and leaves the target as it was.
    mix::CString abc, empty, none = mix::CopyOf("kept");
    ASSERT_TRUE(s->ReadString(abc) && s->ReadString(empty) && s->ReadString(none));
    EXPECT_STREQ(abc.get(), "abc");
    EXPECT_STREQ(empty.get(), "");
    EXPECT_STREQ(none.get(), "kept");
    EXPECT_FALSE(s->Failed());
}

TEST(FileMapStream, AnItemPastTheEndOfTheMappingIsRefusedAndMarksTheStream)
{
    auto s = MakeStream("boundary", 0x100000);
    // The last four bytes of the mapping. The item fits exactly, and the position may then equal
    // the size.
    s->Seek(0x0FFFFC, 0);
    EXPECT_TRUE(s->WriteInt32(0x01020304));
    EXPECT_FALSE(s->Failed());
    EXPECT_EQ(s->Position(), 0x100000u);

    // Three bytes are left for an item of four. It is refused whole: the position stays and the
    // bytes written before are not touched.
    s->Seek(0x0FFFFD, 0);
    EXPECT_FALSE(s->WriteInt32(-1));
    EXPECT_TRUE(s->Failed());
    EXPECT_EQ(s->Position(), 0x0FFFFDu);
    EXPECT_EQ(BytesAt(*s, 0x0FFFFC, 4), (Bytes{4, 3, 2, 1}));

    // A read there keeps its target, a string that does not fit is not
    // begun, and a block is all or nothing.
    std::int32_t kept = 7;
    // BytesAt put the position back to 0x0FFFFD, so this read has three bytes left as well.
    EXPECT_FALSE(s->ReadInt32(kept));
    EXPECT_EQ(kept, 7);
    s->Seek(0x0FFFF8, 0);
    // Eight bytes are left and "four" needs 4 + 5 = 9. The length word alone would fit, yet it is
    // not written either.
    EXPECT_FALSE(s->WriteString("four"));
    EXPECT_EQ(s->Position(), 0x0FFFF8u);
    // One byte more than the eight that are left.
    const unsigned char block[9] = {};
    EXPECT_FALSE(s->WriteBlock(block, 9));
    EXPECT_EQ(BytesAt(*s, 0x0FFFFC, 4), (Bytes{4, 3, 2, 1}));
}

TEST(FileMapStream, TheViewSlidesToAnItemThatLeavesIt)
{
    auto s = MakeStream("view", 0x100000);
    // The numbers below rest on this granularity: a view starts at a multiple of it and covers two
    // of them, 131072 bytes.
    ASSERT_EQ(s->Granularity(), 65536u);
    EXPECT_EQ(s->ViewOrigin(), 0u);
    EXPECT_EQ(s->ViewSize(), 131072u);
    // The item covers 131070 to 131073 and so crosses the first view's end at 131072. The view
    // moves on by one granule to 65536, where it reaches up to 196608 and holds the item whole.
    s->Seek(131070, 0);
    ASSERT_TRUE(s->WriteInt32(0x11223344));
    EXPECT_EQ(s->ViewOrigin(), 65536u);
    EXPECT_EQ(s->ViewSize(), 131072u);
    EXPECT_EQ(BytesAt(*s, 131070, 4), (Bytes{0x44, 0x33, 0x22, 0x11}));

    // A block crosses several views in pieces; the last view is cut at the
    // mapping's end.
    std::vector<unsigned char> pattern(300000);
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<unsigned char>(i * 7);
    s->Seek(0x100000 - pattern.size(), 0);
    ASSERT_TRUE(s->WriteBlock(pattern.data(), std::uint32_t(pattern.size())));
    // The block ends with the mapping, so the last view has to end there too and not beyond it.
    EXPECT_EQ(s->ViewOrigin() + s->ViewSize(), 0x100000u);
    std::vector<unsigned char> back(pattern.size());
    s->Seek(0x100000 - pattern.size(), 0);
    ASSERT_TRUE(s->ReadBlock(back.data(), std::uint32_t(back.size())));
    EXPECT_EQ(back, pattern);
}

TEST(FileMapStream, PointsAreScaledByTheWriterAndTheReader)
{
    // The unit settings are global to the process. They are put back before the first assertion
    // that could leave the test, so that other tests do not run with these.
    const GSUSInfo::SUSInfo before = GSUSInfo::GetInfo();
    GSUSInfo::SetInfo(SUSUnit::Metres, 100.0, false);
    auto writer = MakeStream("scale", 64);
    GSUSInfo::SetInfo(SUSUnit::Metres, 10.0, false);
    // A stream takes its scale when it is constructed: the reader keeps 10 although the settings
    // are restored before its Create.
    FileMapStream reader(nullptr, FileMapStream::OpenShared, 64, writer->StreamName());
    GSUSInfo::SetInfo(before);
    ASSERT_EQ(reader.Create(), 0);

    ASSERT_TRUE(mix::WritePoint(*writer, Vector3D(1, 2, 3)));
    float stored[3];
    // Read straight from the view, because ReadPoint would already undo the scale.
    std::memcpy(stored, writer->View(), sizeof stored);
    EXPECT_EQ(stored[0], 100.0f);
    EXPECT_EQ(stored[1], 200.0f);
    EXPECT_EQ(stored[2], 300.0f);
    Vector3D p;
    ASSERT_TRUE(mix::ReadPoint(reader, p));
    // The writer multiplies by 100 and the reader divides by 10, so 1 is stored as 100 and comes
    // back as 10.
    EXPECT_EQ(p, Vector3D(10, 20, 30));
}

TEST(FileMapStream, CreateRefusesWhatItCannotOpen)
{
    struct Case
    {
        int mode;
        std::uint32_t size;
        const char* name;
        // What Create returns. The constructor takes the settings without reporting on them.
        int error;
        const char* text;
    };
    const Case cases[] = {
        {7, 64, "MRV_MAX_Never", 2, "Invalid settings specified"},
        {FileMapStream::Memory, 0, "MRV_MAX_Never", 6, "Invalid open mode"},
        {FileMapStream::OpenShared, 64, "MRV_MAX_Never made", 5, "Error in file mapping"},
        {FileMapStream::OpenFile, 0, nullptr, 4, "Bad file or file name"},
    };
    for (const Case& c : cases)
    {
        FileMapStream s(nullptr, c.mode, c.size, c.name);
        const int error = s.Create();
        EXPECT_EQ(error, c.error) << c.mode;
        EXPECT_STREQ(s.ErrorText(error), c.text) << c.mode;
    }
}

// A file the user may only read: the read-write open is refused, the
// read-only one reads it across its views and writes nothing into it.
TEST(FileMapStream, AReadOnlyOpenReadsAFileTheUserMayNotWriteAndWritesNothing)
{
    mrvtest::ScratchFolder scratch("mix-read-only-");
    const std::string file = scratch.file("bytes.bin");
    // Longer than the 131072 bytes of one view, so that the read at 150000 needs a view other than
    // the first.
    std::vector<unsigned char> bytes(200000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7);
    mrvtest::WriteBytes(file, bytes);
    // Set after the bytes are written, since the file cannot be opened for writing from here on.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    mrvtest::OwnerFileAccess asUser;
    FileMapStream both(file.c_str(), FileMapStream::OpenFile, 0, nullptr);
    EXPECT_EQ(both.Create(), FileMapStream::BadFile);

    FileMapStream read(file.c_str(), FileMapStream::ReadOnlyFile, 0, nullptr);
    ASSERT_EQ(read.Create(), FileMapStream::NoError);
    // The stream was given a size of 0 and takes the size of the file.
    EXPECT_EQ(read.Size(), 200000u);
    read.Seek(150000, 0);
    unsigned char far[4] = {};
    ASSERT_TRUE(read.ReadBlock(far, 4));
    EXPECT_EQ(std::vector<unsigned char>(far, far + 4),
              std::vector<unsigned char>(bytes.begin() + 150000, bytes.begin() + 150004));
    read.Seek(0, 0);
    const unsigned char block[3] = {1, 2, 3};
    EXPECT_FALSE(read.WriteInt32(-1));
    EXPECT_TRUE(read.Failed());
    // Cleared so that the mark checked below comes from the block or the string and not from the
    // integer.
    read.ClearFailed();
    EXPECT_FALSE(read.WriteBlock(block, 3));
    EXPECT_FALSE(read.WriteString("x"));
    EXPECT_TRUE(read.Failed());
    EXPECT_EQ(read.Position(), 0u);
    read.Flush();
    std::int32_t first = 0;
    // The mark is not cleared before this read: refused writes do not keep a later read from
    // succeeding.
    ASSERT_TRUE(read.ReadInt32(first));
    // Little-endian: the bytes 0, 7, 14, 21 make 0x150E0700.
    EXPECT_EQ(first, std::int32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24));
    EXPECT_EQ(mrvtest::ReadBytes(file), bytes);
}

TEST(FileMapStream, AMappingOpenedIsUsedAtMostAtItsRealSize)
{
    auto made = MakeStream("real size", 4096);
    // Asks for far more than the 4096 bytes that were made. The boundary must be the real one, so
    // the integer at 4092 fits and the next is refused.
    FileMapStream opened(nullptr, FileMapStream::OpenShared, 0x7FFFFFF0, made->StreamName());
    ASSERT_EQ(opened.Create(), 0);
    EXPECT_EQ(opened.Size(), 4096u);
    opened.Seek(4092, 0);
    EXPECT_TRUE(opened.WriteInt32(5));
    EXPECT_FALSE(opened.WriteInt32(6));
    EXPECT_TRUE(opened.Failed());
}
} // namespace
