/*
 * Writes values through memory and file streams and reads them back, checking the exact bytes as
 * well as the values. Reads must follow the order of the writes, since the raw primitives carry no
 * type tags. Running out of data sets state bits, unless the exception mask covers them; an
 * impossible string length throws without any mask.
 */
#include "base/GException.h"
#include "base/GString.h"
#include "base/pstream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::vector<unsigned char> PrimitiveBytes(const ompstream& os)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(os.buffer());
    return std::vector<unsigned char>(p, p + os.length());
}

std::string PrimitiveTempPath(const char* name)
{
    return std::string(::testing::TempDir()) + name;
}
} // namespace

TEST(Streams, PrimitivesAreRawLittleEndian)
{
    ompstream os;
    os.writeByte(0x01).writeWord(0x0302).writeDWord(0x07060504);
    os << 1.0f << -2.0;
    // The last 0x00 of the first row already belongs to 1.0f, whose bytes are 00 00 80 3F.
    std::vector<unsigned char> expected = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00,
                                           0x00, 0x80, 0x3F,                                // 1.0f
                                           0,    0,    0,    0,    0,    0,    0x00, 0xC0}; // -2.0
    EXPECT_EQ(PrimitiveBytes(os), expected);

    impstream is(os.buffer(), os.length());
    EXPECT_EQ(is.readByte(), 0x01);
    EXPECT_EQ(is.readWord(), 0x0302);
    EXPECT_EQ(is.readDWord(), 0x07060504u);
    float f;
    double d;
    is >> f >> d;
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, -2.0);
    // Using up the data exactly leaves the stream good; only the read beyond it sets the bit.
    EXPECT_TRUE(is.good());
    // Past the end: 0xFF and the end-of-file bit.
    EXPECT_EQ(is.readByte(), 0xFF);
    EXPECT_TRUE(is.eof());
    EXPECT_FALSE(is.good());
}

TEST(Streams, StringsKeepNullApartFromEmpty)
{
    ompstream os;
    os.writeString(nullptr);
    os.writeString("");
    os << GString("abc");
    impstream is(os.buffer(), os.length());
    EXPECT_EQ(is.readString(), nullptr);
    char* empty = is.readString();
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    // A non-null result is an array that the caller must free; the null string above needs
    // nothing.
    delete[] empty;
    GString s;
    is >> s;
    EXPECT_STREQ(s, "abc");
    EXPECT_TRUE(is.good());
}

TEST(Streams, BogusLengthsAreRefusedBeforeAllocating)
{
    ompstream os;
    os.writeDWord(0x7FFFFFF0u); // a string "length" far beyond the data
    os.writeBytes("abc", 3);
    impstream is(os.buffer(), os.length());
    EXPECT_THROW(is.readString(), InvalidPStream_Exception);
}

TEST(Streams, ExceptionMaskTurnsTruncationIntoAnException)
{
    const unsigned char data[] = {1, 2};
    impstream is(data, 2);
    is.generate_exception_on(pstream::eofbit | pstream::failbit);
    // Takes both bytes, low one first, without throwing; the next read finds nothing left.
    EXPECT_EQ(is.readWord(), 0x0201);
    EXPECT_THROW(is.readDWord(), InvalidPStream_Exception);
}

TEST(Streams, FilesRewriteSeekAndTruncate)
{
    std::string path = PrimitiveTempPath("mrv_stream_file.bin");
    {
        ofpstream os(path.c_str(), IO_Write | IO_Create);
        ASSERT_TRUE(os.good());
        for (int i = 0; i < 100000; ++i)
            os.writeDWord(uint32_t(i));
        // Offset 4 is the second value, so the 1 written there is replaced and the rest stays.
        os.seekp(4);
        os.writeDWord(0xDEADBEEF);
    }
    {
        fpstream io(path.c_str(), IO_ReadWrite, IO_OpenExisting, 0);
        ASSERT_TRUE(io.good());
        EXPECT_EQ(io.readDWord(), 0u);
        EXPECT_EQ(io.readDWord(), 0xDEADBEEFu);
        // The 100000 values fill 400000 bytes, so offset 399996 is the last one and reading it
        // leaves 0 bytes.
        io.seekg(4 * 99999);
        EXPECT_EQ(io.readDWord(), 99999u);
        EXPECT_EQ(io.bytesLeft(), 0);
        io.seekp(0);
        io.writeDWord(7);
        // Keeps the first two values, the new 7 and 0xDEADBEEF, which are the 8 bytes counted
        // below.
        EXPECT_TRUE(io.truncate(8));
    }
    ifpstream is(path.c_str(), IO_Read | IO_MustExist);
    ASSERT_TRUE(is.good());
    EXPECT_EQ(is.bytesLeft(), 8);
    EXPECT_EQ(is.readDWord(), 7u);
    std::remove(path.c_str());

    ifpstream absent(PrimitiveTempPath("mrv_no_such_file").c_str(), 33);
    EXPECT_FALSE(absent.good());
    EXPECT_FALSE(absent.is_open());
}

TEST(Streams, ForeignBufferIsOverwrittenButNeverGrown)
{
    char buffer[4] = {0, 0, 0, 0};
    mpstream ms(buffer, 4, IO_ReadWrite);
    // Uses two of the four bytes, low byte 0x41 first, so the four-byte write below finds only two
    // left.
    ms.writeWord(0x4241);
    EXPECT_EQ(buffer[0], 'A');
    ms.writeDWord(1); // does not fit
    EXPECT_TRUE(ms.bad());
}
