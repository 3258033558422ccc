// Streams over fresh named mappings and the bytes they hold, for the MIX
// tests.
#pragma once

#include "hostlink/mix/FileMapStream.h"

#include "platform/kernel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace mixtest
{
using Bytes = std::vector<unsigned char>;

/// A mapping name of the link's own, unique to this process and `what`.
inline std::string MappingName(const std::string& what)
{
    return "MRV_MAX_Test " + std::to_string(GetCurrentProcessId()) + " " + what;
}

/// A stream over a new mapping of `size` bytes.
inline std::unique_ptr<mix::FileMapStream> MakeStream(const std::string& what, std::uint32_t size)
{
    auto s = std::make_unique<mix::FileMapStream>(nullptr, mix::FileMapStream::CreateShared, size,
                                                  MappingName(what).c_str());
    EXPECT_EQ(s->Create(), 0) << what;
    return s;
}

/// `count` bytes of the stream's mapping from `offset`; the position stays.
inline Bytes BytesAt(mix::FileMapStream& s, std::uint32_t offset, std::uint32_t count)
{
    const std::uint32_t at = s.Position();
    const bool failed = s.Failed();
    Bytes bytes(count);
    s.Seek(offset, 0);
    EXPECT_TRUE(s.ReadBlock(bytes.data(), count));
    s.Seek(at, 0);
    if (!failed)
        s.ClearFailed();
    return bytes;
}
} // namespace mixtest
