// The ZBF and ABF images: their bytes, the checks of their headers, and
// runs of records inside and outside the image.
#include "hostlink/mix/ImageStreams.h"
#include "hostlink/mix/tests/MixTestSupport.h"

#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace mix;
using mixtest::Bytes;
using mixtest::BytesAt;

Image_Info Info(int width, int height, const std::string& what)
{
    Image_Info info;
    info.m_Width = width;
    info.m_Height = height;
    // Two calls with the same `what` name the same mapping. The tests use this to open an image
    // through a second stream, even with other sizes.
    info.m_MappingName = CopyOf(mixtest::MappingName(what).c_str());
    FillApplicationValues(info);
    return info;
}

void Append32(Bytes& b, std::uint32_t v)
{
    // Lowest byte first, so 22 is appended as 16 00 00 00 in hexadecimal.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

/// The 34 header bytes of an image.
Bytes Headers(const char* magic, int version, int width, int height, std::uint16_t field)
{
    // Takes the four letters without the string's terminating null. The parts add up to 4 for the
    // magic, 4 * 4 for the numbers, 2 for the field and 3 * 4 for the values, which is 34.
    Bytes b(magic, magic + 4);
    Append32(b, std::uint32_t(version));
    Append32(b, 22);
    Append32(b, std::uint32_t(width));
    Append32(b, std::uint32_t(height));
    b.push_back(static_cast<unsigned char>(field));
    b.push_back(static_cast<unsigned char>(field >> 8));
    for (std::uint32_t v : {0xE0AD78ECu, 0u, 0xE0AD78ECu}) // -1e20, 0, -1e20
        Append32(b, v);
    return b;
}

TEST(ZbfImage, ATwoByOneImageIsItsHeadersAndTwoRecords)
{
    Image_Info info = Info(2, 1, "zbf 2x1");
    // 34 header bytes and two records of 8.
    EXPECT_EQ(info.DataSize(), 50u);
    ZBF_ImageStream image(info, FileMapStream::CreateShared);
    ASSERT_EQ(image.Create(), 0);
    EXPECT_EQ(image.Size(), 50u);
    ASSERT_TRUE(image.WriteFileHeader() && image.WriteInfoHeader());
    // The second pixel is written before the first, which shows that the seek and not the order of
    // writing decides where a record lands. Its place is 34 + 1 * 8 = 42.
    ASSERT_TRUE(image.SeekToPixel(1, 0));
    EXPECT_EQ(image.Position(), 42u);
    ASSERT_TRUE(image.WriteRecord({2.5f, 10, 20, 30, 255}));
    ASSERT_TRUE(image.SeekToPixel(0, 0));
    ASSERT_TRUE(image.WriteRecord({1.0f, 1, 2, 3, 0}));

    Bytes expected = Headers("ZBFF", 0, 2, 1, 8);
    // 1.0f is 0x3F800000 and 2.5f is 0x40200000, both stored lowest byte first and followed by the
    // four colour bytes.
    for (unsigned char b :
         {0x00, 0x00, 0x80, 0x3F, 1, 2, 3, 0, 0x00, 0x00, 0x20, 0x40, 10, 20, 30, 255})
        expected.push_back(b);
    EXPECT_EQ(BytesAt(image, 0, 50), expected);

    // Another stream of the mapping reads it back.
    ZBF_ImageStream reader(info, FileMapStream::OpenShared);
    // `image` must still be alive here, because Windows removes a named mapping once its last
    // handle and view are gone.
    ASSERT_EQ(reader.Create(), 0);
    ZBF_Pixel p;
    ASSERT_TRUE(reader.SeekToPixel(1, 0));
    ASSERT_TRUE(reader.ReadRecord(p));
    EXPECT_EQ(p.depth, 2.5f);
    EXPECT_EQ(p.transparency, 255);
}

TEST(ZbfImage, RunsOfRecordsStayInsideTheImage)
{
    ZBF_ImageStream image(Info(4, 2, "zbf runs"), FileMapStream::CreateShared);
    ASSERT_EQ(image.Create(), 0);
    unsigned char two[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Pixel (3, 1) is the last of its row, so a run of two would pass the edge. The run is refused
    // whole with 2 and not shortened: record 1 * 4 + 3 = 7 keeps the zeros of a new mapping.
    EXPECT_EQ(image.WritePixels(two, 3, 1, 2), 2);
    EXPECT_EQ(BytesAt(image, 34 + 7 * 8, 8), Bytes(8, 0));
    EXPECT_EQ(image.WritePixels(two, 3, 1, 1), 0);
    EXPECT_EQ(BytesAt(image, 34 + 7 * 8, 8), Bytes(two, two + 8));
    // The starts lie just past the right and bottom edges and just before the left and top ones.
    // In the last case five records would fit in the eight of the image, but not in a row of four,
    // so a run may not continue on the next row.
    const int refused[][3] = {{4, 0, 1}, {0, 2, 1}, {-1, 0, 1}, {0, -1, 1}, {0, 0, 5}};
    for (const auto& r : refused)
        EXPECT_EQ(image.ReadPixels(two, r[0], r[1], r[2]), 2) << r[0] << " " << r[1];
    unsigned char back[8] = {};
    EXPECT_EQ(image.ReadPixels(back, 3, 1, 1), 0);
    EXPECT_EQ(Bytes(back, back + 8), Bytes(two, two + 8));
}

TEST(ZbfImage, AFileIsCheckedAndReadWithTheSizesItHolds)
{
    mrvtest::ScratchFolder folder("zbf");
    struct Case
    {
        const char* what;
        Bytes bytes;
        int error;
    };
    Bytes good = Headers("ZBFF", 0, 1, 1, 8);
    for (unsigned char b : {0, 0, 0x80, 0x3F, 9, 8, 7, 6})
        good.push_back(b);
    // The header promises a million records, 8,000,034 bytes in all, while the file is cut to the
    // 42 bytes of the good one.
    Bytes tooLarge = Headers("ZBFF", 0, 1000, 1000, 8);
    tooLarge.resize(good.size());
    // The 20 bytes of the last case end right after the height, before the 16-bit field.
    const Case cases[] = {
        {"a depth image", good, 0},
        {"version 1", Headers("ZBFF", 1, 0, 0, 8), 7},
        {"a coverage image", Headers("ABFF", 1, 0, 0, 0), 7},
        {"a header larger than its file", tooLarge, 7},
        {"a header cut short", Bytes(good.begin(), good.begin() + 20), 7},
    };
    for (const Case& c : cases)
    {
        const std::string path = folder.path() + "/image.zbf";
        mrvtest::WriteBytes(path, c.bytes);
        Image_Info info;
        // Only the file name is set. The width of 1 expected below can therefore come only from
        // the file's header.
        info.m_FileName = CopyOf(path.c_str());
        ZBF_ImageStream image(info, FileMapStream::OpenFile);
        const int error = image.Create();
        EXPECT_EQ(error, c.error) << c.what;
        if (c.error)
            EXPECT_STREQ(image.ErrorText(error), "Invalid image") << c.what;
        else
        {
            EXPECT_EQ(image.Width(), 1);
            EXPECT_EQ(image.Value(0), 0xE0AD78ECu);
            ZBF_Pixel p;
            ASSERT_TRUE(image.SeekToPixel(0, 0) && image.ReadRecord(p));
            EXPECT_EQ(p.depth, 1.0f);
            EXPECT_EQ(p.red, 9);
        }
    }
}

TEST(ZbfImage, AnImageLargerThanItsMappingIsRefused)
{
    Image_Info small = Info(2, 1, "zbf small");
    ZBF_ImageStream made(small, FileMapStream::CreateShared);
    ASSERT_EQ(made.Create(), 0);
    ASSERT_TRUE(made.WriteFileHeader() && made.WriteInfoHeader());
    // The same mapping name as above, but with sizes that need 8,000,034 bytes where the mapping
    // was made for 50.
    Image_Info claimed = Info(1000, 1000, "zbf small");
    ZBF_ImageStream opened(claimed, FileMapStream::OpenShared);
    EXPECT_EQ(opened.Create(), 7);
    // The product of these sizes does not fit in 64 bits either. Cut to 32 bits, the record bytes
    // would come out as 8 and the whole image as a harmless looking 42, so the size must be
    // checked before it is narrowed.
    Image_Info huge = Info(0x7FFFFFFF, 0x7FFFFFFF, "zbf huge");
    ZBF_ImageStream never(huge, FileMapStream::CreateShared);
    EXPECT_EQ(never.Create(), 7);
}

TEST(AbfImage, ItsSizeFieldKeepsTheLow16BitsOfTheExtraBlock)
{
    Image_Info info = Info(640, 480, "abf");
    // With a record size of 0 the pixels add nothing, and the size is 34 + 70000 whatever the
    // width and height are.
    info.m_RecordSize = 0;
    info.m_Version = 1;
    info.m_ExtraBlockSize = 70000;
    EXPECT_EQ(info.DataSize(), 70034u);
    ABF_ImageStream image(info, FileMapStream::CreateShared);
    ASSERT_EQ(image.Create(), 0);
    EXPECT_EQ(image.Size(), 70034u);
    ASSERT_TRUE(image.WriteFileHeader() && image.WriteInfoHeader());
    // 70000 - 65536 = 4464 is what the header field holds, while Size() above still gives the full
    // length. The extra block's size cannot be had from the header alone.
    EXPECT_EQ(BytesAt(image, 0, 34), Headers("ABFF", 1, 640, 480, 70000 & 0xFFFF));

    ABF_ImageStream reader(info, FileMapStream::OpenShared);
    ASSERT_EQ(reader.Create(), 0);
    // The mapping is there and large enough, but it holds the ABFF header written above, so a
    // stream of the other kind refuses it.
    ZBF_ImageStream wrongKind(info, FileMapStream::OpenShared);
    EXPECT_EQ(wrongKind.Create(), 7);
}
} // namespace
