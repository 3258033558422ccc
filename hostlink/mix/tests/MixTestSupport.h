// Streams over fresh named mappings and the bytes they hold, for the MIX
// tests.
//
// `mix/tests` (`mix_tests`): the stream's encodings and boundaries, the records, the images against
// known bytes, hostile records, the link between two link threads, and two processes with
// `standin_max`. The fuzz target `fuzz_mix_records` reads its input as a mapping's bytes: as a
// list, as entries, as every record, and as ZBF and ABF images in a mapping and in a file, seeded
// with the tests' sample records and images (`mix/tests/SampleRecords.h`). `mix/benchmarks`
// (`mix_benchmarks`) writes and reads a 1920 x 1080 ZBF image record by record through the image
// stream, beside a plain loop over one mapped view (goal 0.5).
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
