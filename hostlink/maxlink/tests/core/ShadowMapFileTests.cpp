// Shadow-map files read back by their own reader and byte by byte: the
// size, the column order of the depths, and files that are refused.
#include "hostlink/maxlink/ShadowMapFile.h"
#include "hostlink/maxlink/tests/core/MaxTestSupport.h"

#include "base/pstream.h"
#include "math/FMatrix.h"
#include "platform/program/TestSupport.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
/// A spot whose first map is n x n with m[i][j] = i + 1000 j.
struct MappedLight
{
    UniformLightSource3D* light;
    explicit MappedLight(int n) : light(maxtest::MappedLight("Sun", n)) {}
    // Releases the light even when a failed ASSERT leaves the test early.
    ~MappedLight() { maxtest::DestroyLight(light); }
};

/// The maps of a file of `size` bytes; false when the reader refused it.
bool ReadMaps(const std::string& path, std::size_t size, std::vector<shm::Map>& maps)
{
    // The caller gives the size because the stream is opened with it. A stream that can't be
    // created counts as refused too.
    mix::FileMapStream s(path.c_str(), mix::FileMapStream::OpenFile, std::uint32_t(size), nullptr);
    if (s.Create() != 0)
        return false;
    double scale = 0;
    return shm::Read(s, maps, scale);
}

std::string Read(const std::string& path)
{
    return mrvtest::ReadText(path);
}

TEST(ShadowMapFiles, AMapIsWrittenColumnAfterColumnAndReadsBackWhole)
{
    mrvtest::ScratchFolder folder;
    MappedLight spot(256);
    // The size expected below holds for a file with exactly one map.
    ASSERT_EQ(spot.light->get_shadows().getCount(), 1);
    const std::string path = folder.path() + "/sun.shm";
    ASSERT_EQ(shm::SaveToFile(*spot.light, path), shm::Saved::kSaved);

    // The default projection is streamed here just to learn its length, which the expected file
    // size depends on.
    ompstream os;
    os << ProjectorInfo();
    const std::size_t l0 = std::size_t(os.length());
    const std::string bytes = Read(path);
    // 24 bytes of head, the projection's 4-byte length, the projection itself, the 4-byte n, then
    // 256 * 256 floats of 4 bytes = 262144.
    EXPECT_EQ(bytes.size(), 24 + l0 + 8 + 262144);
    EXPECT_EQ(bytes.substr(0, 4), "SHMP");

    std::int32_t length = 0, n = 0;
    std::memcpy(&length, bytes.data() + 24, 4);
    std::memcpy(&n, bytes.data() + 28 + std::size_t(length), 4);
    EXPECT_EQ(n, 256);
    float first = 0, second = 0;
    std::memcpy(&first, bytes.data() + 32 + std::size_t(length), 4);
    // This tells the two orders apart: m[1][0] is 1, whereas a file written row after row would
    // have m[0][1] = 1000 here.
    std::memcpy(&second, bytes.data() + 36 + std::size_t(length), 4);
    EXPECT_EQ(first, 0.0f);  // row 0, column 0
    EXPECT_EQ(second, 1.0f); // row 1, column 0

    std::vector<shm::Map> maps;
    ASSERT_TRUE(ReadMaps(path, bytes.size(), maps));
    ASSERT_GE(maps.size(), 1u);
    EXPECT_EQ(maps[0].n, 256);
    // In memory the depths lie row after row, so m[3][7] is at 3 * 256 + 7 = 775. In the file the
    // same depth is number 7 * 256 + 3 = 1795, so the reader has to swap the two.
    EXPECT_EQ(maps[0].depths[std::size_t(3) * 256 + 7], 3.0f + 7000.0f);
}

TEST(ShadowMapFiles, AProjectionLongerThanTheDefaultOneIsWrittenAndReadBackWhole)
{
    mrvtest::ScratchFolder folder;
    MappedLight spot(8);
    shm::Prepared prepared = shm::Prepare(*spot.light);
    ASSERT_TRUE(prepared.complete);
    // A record with fields this reader does not know after its own.
    const std::string further(40, '\x5A');
    // The projection and the total size must grow by the same 40 bytes, since the file is created
    // with that size and the depths come after the projection.
    prepared.blocks[0].projection += further;
    prepared.size += further.size();
    const std::string path = folder.path() + "/long.shm";
    {
        // The stream lives in a block of its own, so that it is closed before the file is opened
        // again for reading.
        mix::FileMapStream s(path.c_str(), mix::FileMapStream::ReplaceFile,
                             std::uint32_t(prepared.size), nullptr);
        ASSERT_EQ(s.Create(), 0);
        ASSERT_TRUE(shm::Write(s, prepared));
    }
    std::vector<shm::Map> maps;
    ASSERT_TRUE(ReadMaps(path, std::size_t(prepared.size), maps));
    ASSERT_GE(maps.size(), 1u);
    // The record comes back with the 40 unknown bytes still at its end.
    EXPECT_EQ(maps[0].record, prepared.blocks[0].projection);
    ASSERT_EQ(maps[0].n, 8);
    // The last depth, row 7 of column 7, is all there.
    EXPECT_EQ(maps[0].depths.back(), 7.0f + 7000.0f);
}

TEST(ShadowMapFiles, AnotherVersionOrDepthsBeyondTheFileAreRefused)
{
    mrvtest::ScratchFolder folder;
    MappedLight spot(4);
    const std::string path = folder.path() + "/a.shm";
    ASSERT_EQ(shm::SaveToFile(*spot.light, path), shm::Saved::kSaved);
    const std::string good = Read(path);
    std::int32_t length = 0;
    // The place of n depends on this length: it follows the projection, at 28 + length.
    std::memcpy(&length, good.data() + 24, 4);

    // Each case overwrites one 4-byte field at offset `at`. The 65536 rows are there for the
    // arithmetic: 65536 * 65536 is 2^32, which is 0 in 32 bits, so a size worked out in 32 bits
    // would seem to fit the file.
    struct Case
    {
        const char* what;
        std::size_t at;
        std::int32_t value;
    } cases[] = {
        {"version 2", 4, 2},
        {"a map of 2^31 - 1 rows", 28 + std::size_t(length), 0x7FFFFFFF},
        {"a map of 65536 rows", 28 + std::size_t(length), 65536},
        {"a projection longer than the file", 24, 0x7FFFFFF0},
        {"a count beyond the file", 20, 0x40000000},
    };
    for (const Case& c : cases)
    {
        // Starting from the good bytes each time leaves one wrong field per file, and the file's
        // length stays as it was.
        std::string bad = good;
        std::memcpy(bad.data() + c.at, &c.value, 4);
        mrvtest::WriteText(path, bad);
        std::vector<shm::Map> maps;
        EXPECT_FALSE(ReadMaps(path, bad.size(), maps)) << c.what;
    }
}

TEST(ShadowMapFiles, ALightWithoutAComputedMapLeavesAnOlderFileAsItWas)
{
    mrvtest::ScratchFolder folder;
    const std::string path = folder.path() + "/old.shm";
    mrvtest::WriteText(path, "older");
    auto* light = new UniformLightSource3D(UniformLightSource3D::Spot, Vector3D(0, 0, 10),
                                           Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0);
    // The older text can survive only if the absence of a map is found before the file is
    // replaced.
    EXPECT_EQ(shm::SaveToFile(*light, path), shm::Saved::kNotComputed);
    EXPECT_EQ(Read(path), "older");
    GStreamable::Destroy(static_cast<Projector_Manager*>(light));
}
} // namespace
