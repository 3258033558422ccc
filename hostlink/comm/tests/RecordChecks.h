// Records, their bytes and their refusals in the link library's tests.
#pragma once

#include "hostlink/comm/MessageArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace commtest
{
/// The wire items of what an archive holds, taken as a block.
inline std::vector<std::uint8_t> BlockItems(comm::CMessageArchive& archive)
{
    std::unique_ptr<std::uint8_t[]> block = archive.TakeBlock();
    return std::vector<std::uint8_t>(block.get() + 4, block.get() + comm::BlockSize(block.get()));
}

/// The wire items of a record.
inline std::vector<std::uint8_t> BytesOf(const comm::CStreamable& record)
{
    comm::CMessageArchive archive;
    archive.WriteObject(record);
    return BlockItems(archive);
}

/// Reads a record from a block of what another wrote, all of it.
inline void ReadFrom(const comm::CStreamable& from, comm::CStreamable& to)
{
    comm::CMessageArchive out;
    out.WriteObject(from);
    std::unique_ptr<std::uint8_t[]> block = out.TakeBlock();
    comm::CMessageArchive in(block.get(), comm::BlockSize(block.get()));
    in.ReadObject(to);
    EXPECT_EQ(in.Remaining(), 0u);
}

/// A received message of the bytes in chunks of `piece` bytes (the last one
/// shorter): a record over the end of a chunk is read item by item.
inline std::unique_ptr<comm::CMessageArchive> InPieces(const std::vector<std::uint8_t>& bytes,
                                                       std::size_t piece)
{
    auto stream = comm::CMemoryStream::Received();
    std::size_t at = 0;
    do
    {
        const std::size_t n = std::min(piece, bytes.size() - at);
        comm::CChunkBytes chunk(n);
        std::copy_n(bytes.begin() + std::ptrdiff_t(at), n, chunk.data());
        stream->AppendReceived(std::move(chunk), std::int32_t(piece));
        at += n;
    } while (at < bytes.size());
    return std::make_unique<comm::CMessageArchive>(std::move(stream));
}

/// Expects each call to throw the library's exception with its message.
inline void
ExpectRefusals(std::initializer_list<std::pair<std::function<void()>, const char*>> calls)
{
    for (const auto& [call, message] : calls)
    {
        try
        {
            call();
            ADD_FAILURE() << "not refused: " << message;
        }
        catch (const std::exception& e)
        {
            EXPECT_STREQ(e.what(), message);
        }
    }
}
} // namespace commtest
