/*
 * Sends text and object graphs through the deflate streams, in files and in memory, and checks
 * what comes back, with zlib's own functions taking one side in two of the tests. Positions and
 * sizes seen through the streams are those of the uncompressed data. A memory output must be
 * finished before its buffer is read, and a file output must leave its scope before the file is
 * opened again.
 */
#include "base/tests/TestObjects.h"

#include "base/GException.h"
#include "base/zpstream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string TempPath(const char* name)
{
    return std::string(::testing::TempDir()) + name;
}

// Repeatable text in which each letter depends only on its position, so a read after a seek can be
// checked against it. Letter 13 is (91 + 1) % 26 = 14, an 'o'. The sequence repeats every 338
// letters, which makes it compress well.
std::string Pattern(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += char('a' + (i * 7 + i / 13) % 26);
    return s;
}
} // namespace

TEST(Deflate, OutputIsGzipThatZlibReadsBack)
{
    std::string path = TempPath("deflate.gz");
    std::string data = Pattern(200000);
    {
        ozpstream os(path.c_str(), IO_Write, IO_CreateAlways, 0, 3);
        ASSERT_TRUE(os.good());
        os.writeBytes(data.data(), data.size());
        EXPECT_EQ(os.tellp(), long(data.size()));
    }
    gzFile gz = gzopen(path.c_str(), "rb");
    ASSERT_NE(gz, nullptr);
    // Ten bytes more than expected, so that surplus output would show up as a larger count from
    // gzread.
    std::string back(data.size() + 10, '\0');
    int n = gzread(gz, back.data(), unsigned(back.size()));
    gzclose(gz);
    ASSERT_EQ(n, int(data.size()));
    back.resize(size_t(n));
    EXPECT_EQ(back, data);

    // Much smaller than the input, and our reader agrees.
    FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    EXPECT_LT(std::ftell(f), long(data.size() / 4));
    std::fclose(f);
    izpstream is(path.c_str(), IO_Read);
    EXPECT_EQ(is.bytesLeft(), long(data.size()));
    std::string mine(data.size(), '\0');
    EXPECT_EQ(is.readBytes(mine.data(), mine.size()), data.size());
    EXPECT_EQ(mine, data);
    // Reading past the end gives 0xFF, which could also be data; only eof tells the two apart.
    EXPECT_EQ(is.readByte(), 0xFF);
    EXPECT_TRUE(is.eof());
    std::remove(path.c_str());
}

TEST(Deflate, SeeksForwardByAndBackByRestarting)
{
    std::string data = Pattern(300000);
    ozmpstream os;
    os.writeBytes(data.data(), data.size());
    os.finish();
    izmpstream is(os.buffer(), os.length());
    char c;
    is.seekg(250000);
    is >> c;
    EXPECT_EQ(c, data[250000]);
    // Going back means decompressing again from the start, yet the position must read as if the
    // data were plain.
    is.seekg(10);
    EXPECT_EQ(is.tellg(), 10);
    is >> c;
    EXPECT_EQ(c, data[10]);
    // The read at 10 left the position at 11, so five back is 6.
    is.seekg(-5, IO_SeekCurrent);
    is >> c;
    EXPECT_EQ(c, data[6]);
    is.seekg(-1, IO_SeekEnd);
    is >> c;
    EXPECT_EQ(c, data.back());
    EXPECT_TRUE(is.good());
}

TEST(Deflate, ZlibDataAndPlainDataAreReadToo)
{
    std::string data = Pattern(5000);
    // compressBound gives the largest size needed. compress2 then puts the used length into the
    // same variable, and that is the length handed to the reader.
    uLongf size = compressBound(uLong(data.size()));
    std::vector<unsigned char> z(size);
    ASSERT_EQ(compress2(z.data(), &size, reinterpret_cast<const Bytef*>(data.data()),
                        uLong(data.size()), 9),
              Z_OK);
    izmpstream zs(z.data(), long(size));
    std::string back(data.size(), '\0');
    EXPECT_EQ(zs.readBytes(back.data(), back.size()), data.size());
    EXPECT_EQ(back, data);

    // Plain data passes through with its own positions.
    izmpstream plain(data.data(), long(data.size()));
    plain.seekg(4000);
    EXPECT_EQ(plain.readByte(), uint8_t(data[4000]));
    // The seek to 4000 and one byte read leave 5000 - 4001 = 999 bytes.
    EXPECT_EQ(plain.bytesLeft(), long(data.size()) - 4001);
}

TEST(Deflate, PlainFileOpenedAsDeflateKeepsItsOffsets)
{
    // As an archive holding a block at a known offset.
    std::string path = TempPath("plain.odb");
    std::unique_ptr<TNode> graph(MakeGraph());
    long offset;
    {
        ofpstream os(path.c_str(), IO_Write, IO_CreateAlways, 0);
        // The thousand numbers put the object block at byte 4000, away from the start.
        for (int i = 0; i < 1000; ++i)
            os.writeDWord(uint32_t(i));
        offset = os.tellp();
        os.writeStreamablePointer(graph.get(), true);
    }
    izpstream is(path.c_str(), IO_Read);
    ASSERT_TRUE(is.good());
    is.seekg(offset);
    std::unique_ptr<TNode> back(is.readPointer<TNode>());
    ASSERT_TRUE(back);
    EXPECT_TRUE(SameGraph(graph.get(), back.get()));
    // Byte 8 is the third number, which is 2. Going back also has to work after an object was
    // read.
    is.seekg(8);
    EXPECT_EQ(is.readDWord(), 2u);
    std::remove(path.c_str());
}

TEST(Deflate, GraphSurvivesDeflateFileAndMemory)
{
    int live = LiveTestObjects();
    std::unique_ptr<TNode> graph(MakeGraph());
    std::unique_ptr<TNode> second(MakeGraph());
    // Makes the second record point at an object that the first record writes, so the link has to
    // be resolved across records of one stream.
    second->b = graph->children[0]; // refers into the first record
    std::string path = TempPath("graph.mrvz");
    {
        ozpstream os(path.c_str(), IO_Write, IO_CreateAlways, 0, 3);
        os.writeByte(5);
        os.writeStreamablePointer(graph.get(), true);
        // Written in place and not as a pointer, so the reader supplies an existing object for it.
        os.writeStreamable(second.get());
    }
    {
        izpstream is(path.c_str(), IO_Read, IO_OpenExisting, 1, 3);
        EXPECT_EQ(is.readByte(), 5);
        std::unique_ptr<TNode> back(is.readPointer<TNode>());
        ASSERT_TRUE(back);
        EXPECT_TRUE(SameGraph(graph.get(), back.get()));
        TNode embedded;
        is.readStreamable(&embedded);
        EXPECT_EQ(embedded.children.size(), back->children.size());
        // The second record refers to what the first one brought.
        EXPECT_EQ(embedded.b, back->children[0]);
        EXPECT_TRUE(is.good());
    }
    {
        ozmpstream os(9);
        os.writeStreamablePointer(graph.get(), true);
        os.finish();
        izmpstream is(os.buffer(), os.length());
        std::unique_ptr<TNode> back(is.readPointer<TNode>());
        ASSERT_TRUE(back);
        EXPECT_TRUE(SameGraph(graph.get(), back.get()));
    }
    // Both source graphs must be gone before the live count is compared with the one taken at the
    // start.
    graph.reset();
    second.reset();
    EXPECT_EQ(LiveTestObjects(), live);
    std::remove(path.c_str());
}

TEST(Deflate, EmptyOutputIsAValidEmptyStream)
{
    ozmpstream os;
    os.finish();
    // Even without data the format needs its framing bytes, so the length is not zero.
    EXPECT_GT(os.length(), 0);
    izmpstream is(os.buffer(), os.length());
    EXPECT_EQ(is.readByte(), 0xFF);
    EXPECT_TRUE(is.eof());
    // A deflate output cannot go back.
    ozmpstream out;
    out.writeDWord(1);
    out.seekp(0);
    EXPECT_TRUE(out.fail());
}
