// Wire items, the chunked memory stream and message blocks.
#include "hostlink/comm/MessageArchive.h"
#include "hostlink/comm/SceneException.h"
#include "hostlink/comm/tests/GoldenMessages.h"
#include "hostlink/comm/tests/RecordChecks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using comm::CMessageArchive;

// Checks the archive from both ends: messages are written, taken as one block and compared with
// the expected bytes, and hand-made blocks are read back item by item. A block is a four-byte
// length word, which does not count itself, followed by the items; BlockSize gives the total with
// that word. Written bytes gather in chunks of 524288, and TakeBlock joins them and closes the
// archive to further writes.
TEST(MessageStream, GoldenMessagesHaveTheirBytes)
{
    for (const commtest::GoldenMessage& golden : commtest::GoldenMessages())
    {
        CMessageArchive archive;
        golden.write(archive);
        std::unique_ptr<std::uint8_t[]> block = archive.TakeBlock();
        ASSERT_TRUE(block);
        EXPECT_EQ(comm::LoadUInt32(block.get()), golden.bytes.size()) << golden.what;
        EXPECT_EQ(std::vector<std::uint8_t>(block.get() + 4, block.get() + 4 + golden.bytes.size()),
                  golden.bytes)
            << golden.what;
    }
}

TEST(MessageStream, AMessageFillsWholeChunksAndItsBlockHoldsAllInOrder)
{
    // One full chunk, one byte more, and three full chunks with five bytes over: the rounded-up
    // division below expects 1, 2 and 4 chunks.
    for (std::size_t size : {std::size_t(524288), std::size_t(524289), std::size_t(3 * 524288 + 5)})
    {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> bytes(size);
        // i * 7 alone repeats every 256 bytes, and a chunk is a multiple of 256, so all full
        // chunks would look alike. The i / 251 term makes them differ, so chunks joined in the
        // wrong order are noticed.
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = std::uint8_t(i * 7 + i / 251);
        CMessageArchive archive;
        // Pieces of odd sizes cross the chunk ends.
        for (std::size_t at = 0; at < size; at += 1000)
            archive.WriteRaw(bytes.data() + at, std::min<std::size_t>(1000, size - at));
        const comm::CMemoryStream& stream = archive.Stream();
        ASSERT_EQ(stream.ChunkCount(), (size + 524287) / 524288);
        for (std::size_t i = 0; i < stream.ChunkCount(); ++i)
        {
            EXPECT_EQ(stream.Chunk(i).Capacity(), 524288);
            EXPECT_EQ(stream.Chunk(i).Used(), std::min<std::size_t>(524288, size - i * 524288));
        }
        EXPECT_EQ(commtest::BlockItems(archive), bytes);
    }
}

TEST(MessageStream, TheChunksOfMessagesThatEndedAreTakenByTheNextOnesWithTheirOwnBytes)
{
    // The seed shifts every byte, so bytes left in a reused chunk by the round before cannot pass
    // for this round's.
    const auto pattern = [](std::size_t i, int seed) { return std::uint8_t(i * 13 + seed); };
    const std::size_t size = 3 * 524288 + 11;
    for (int seed = 0; seed < 3; ++seed)
    {
        SCOPED_TRACE(seed);
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = pattern(i, seed);
        const std::size_t stored = comm::CChunkBytes::Stored();
        {
            CMessageArchive archive;
            archive.WriteRaw(bytes.data(), size);
            // From the store once it holds chunks: fewer are left there.
            EXPECT_LE(comm::CChunkBytes::Stored(), stored);
            EXPECT_EQ(commtest::BlockItems(archive), bytes);
        }
        // The message needs four chunks, three full and one with 11 bytes. They are back in the
        // store only after the archive's scope has ended, hence the inner block.
        EXPECT_GE(comm::CChunkBytes::Stored(), 4u);
    }
}

TEST(MessageStream, ATextWithAZeroIsCutThereAndTheNextItemFollowsAllItsBytes)
{
    // The length word is 15: 4 for the text's length, 7 for its bytes and 4 for the int32. Reading
    // on from the zero instead of from the seventh byte would give a wrong number.
    const std::uint8_t message[] = {15, 0, 0, 0, // length of the block
                                    7,  0, 0, 0, 'a', 'b', 0, 'c', 'd', 'e', 'f', // text of 7
                                    42, 0, 0, 0}; // an int32 behind it
    CMessageArchive archive(message, sizeof message);
    EXPECT_EQ(archive.ReadString(), "ab");
    EXPECT_EQ(archive.ReadInt32(), 42);
    EXPECT_EQ(archive.Remaining(), 0u);
}

TEST(MessageStream, TheBlockIsTakenOnceAndLaterWritesChangeNothing)
{
    CMessageArchive archive;
    archive.WriteInt32(5);
    std::unique_ptr<std::uint8_t[]> block = archive.TakeBlock();
    EXPECT_TRUE(archive.IsClosed());
    // Writes to a closed archive are dropped without an exception, so the size stays at the 4
    // bytes of the first item.
    archive.WriteInt32(6).WriteString("more").WriteDouble(2.0);
    EXPECT_EQ(archive.Size(), 4u);
    ASSERT_TRUE(block);
    EXPECT_EQ(comm::BlockSize(block.get()), 8u);
    EXPECT_EQ(comm::LoadInt32(block.get() + 4), 5);
}

TEST(MessageStream, ReadingPastTheMessageOrABlockPastItsMemoryIsRefused)
{
    const std::uint8_t block[] = {6, 0, 0, 0, 1, 0, 0, 0, 2, 0};
    {
        CMessageArchive archive(block, sizeof block);
        EXPECT_EQ(archive.ReadInt32(), 1);
        EXPECT_THROW(archive.ReadInt32(), comm::ESceneException); // two bytes left
    }
    // The length word says 6 bytes follow; only 5 are there.
    EXPECT_THROW(CMessageArchive(block, 9), comm::ESceneException);
    // All bits set is -1 as a signed length and 4294967295 as an unsigned one; neither fits the
    // four bytes given.
    const std::uint8_t negative[] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_THROW(CMessageArchive(negative, 4), comm::ESceneException);
    EXPECT_THROW(CMessageArchive(block, 3), comm::ESceneException);
}
