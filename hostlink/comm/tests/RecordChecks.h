// Records, their bytes and their refusals in the link library's tests.
#pragma once

#include "hostlink/comm/MessageArchive.h"

#include <gtest/gtest.h>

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
