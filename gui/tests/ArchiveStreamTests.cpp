// Object streams over framework files and archives.
#include "gui/tests/GuiTestSupport.h"
#include "gui/tests/ResponderTestSupport.h"

#include "base/pstream.h"
#include "gui/GArchiveStream.h"
#include "gui/responders/GResponder.h"
#include "platform/mfc/afx.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using guitest::TestNode;

namespace
{
// A file in memory that counts its flushes.
struct CountingFile : CMemFile
{
    int flushes = 0;
    void Flush() override { ++flushes; }
};
} // namespace

TEST(ArchiveStream, CompressedRoundTripThroughArchives)
{
    mrvtest::ScratchFolder folder("gui-archive-");
    const std::string path = folder.file("tree.gz");
    TestNode* root = guitest::BuildBigTree();
    const std::string expected = guitest::Fingerprint(root, true);
    ompstream plain;
    plain.writeStreamablePointer(root, true);
    plain.writeDWord(0xC0FFEE);
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive archive(&file, CArchive::store);
        {
            GArchiveStream os(archive, true);
            os.writeStreamablePointer(root, true);
            os.writeDWord(0xC0FFEE);
            // A flush brings the bytes written so far to the file.
            os.flush();
            EXPECT_TRUE(os.good());
            EXPECT_GT(file.GetLength(), 0u);
        }
        archive.Close();
        file.Close();
    }
    GStreamable::destroy(root);

    // The file is gzip data holding what an uncompressed stream writes.
    if (mrvtest::HaveTool("gzip"))
    {
        std::string inflated;
        ASSERT_TRUE(mrvtest::RunCommand("gzip -dc " + mrvtest::QuoteArgument(path), &inflated));
        EXPECT_EQ(inflated, std::string(plain.buffer(), size_t(plain.length())));
    }

    CFile file(path.c_str(), CFile::modeRead);
    CArchive archive(&file, CArchive::load);
    GArchiveStream is(archive, true);
    GStreamable* object = is.readPointer();
    GResponder* back = g_cast<GResponder>(object);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(guitest::Fingerprint(back, false), expected);
    EXPECT_EQ(is.readDWord(), 0xC0FFEEu);
    EXPECT_TRUE(is.good());
    GStreamable::destroy(back);
}

TEST(ArchiveStream, PlainStreamOverAFileSeeksAndReadsBack)
{
    CMemFile file;
    {
        GArchiveStream os(file, IO_Write, false);
        os.writeDWord(1);
        os.writeString("two");
        EXPECT_EQ(os.tellp(), 4 + 4 + 3);
        os.seekp(0);
        os.writeDWord(11);
    }
    EXPECT_EQ(file.GetLength(), 11u);
    file.SeekToBegin();
    GArchiveStream is(file, IO_Read, false);
    EXPECT_EQ(is.readDWord(), 11u);
    GString text;
    is.readString(text);
    EXPECT_STREQ(text.c_str(), "two");
}

TEST(ArchiveStream, BackEndsPassFrameworkErrorsOnAndDoNotSeekArchives)
{
    // An archive cannot seek; the archive is left alone.
    CMemFile memory;
    {
        CArchive archive(&memory, CArchive::store);
        CArchiveIO io(archive);
        EXPECT_TRUE(io.is_writable());
        EXPECT_EQ(io.gseek(0, IO_SeekBegin), -1);
        EXPECT_TRUE(archive.IsBufferEmpty());
        EXPECT_EQ(io.gwrite("abc", 3), 3);
    }
    EXPECT_EQ(memory.GetLength(), 3u);

    // A write the file refuses: error 4 in the back-end, the exception to the caller.
    BYTE small[8];
    CMemFile full(small, sizeof small, 0);
    CFileIO io(full, IO_Write);
    const char data[16] = {};
    bool thrown = false;
    try
    {
        io.gwrite(data, sizeof data);
    }
    catch (CException* e)
    {
        thrown = e->IsKindOf(RUNTIME_CLASS(CFileException));
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(io.error(), IO_WriteError);

    // Buffered data the file refuses at the stream's end does not end the program.
    {
        GArchiveStream os(full, IO_Write, true);
        os.writeBytes(data, sizeof data);
    }

    // Flushing goes to the file only when writing.
    CountingFile counted;
    CFileIO reader(counted, IO_Read);
    EXPECT_TRUE(reader.flush());
    EXPECT_EQ(counted.flushes, 0);
    CFileIO writer(counted, IO_Write);
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(counted.flushes, 1);
}
