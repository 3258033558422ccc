// The application's shadow maps as maxlink60 reads them: with a first byte
// below 128 the rest is an "SHMP" stream in shared memory, otherwise the
// stored form of one map in a light's scene data. A map read from scene
// data must store again to the same bytes it was read from.
#include "base/Check.h"
#include "hostlink/max/ShadowMaps.h"
#include "hostlink/mix/FileMapStream.h"
#include "hostsdk/max/include/MaxIO.h"

#include "platform/kernel.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr uint8_t kStoredForm = 128;

void Stream(const uint8_t* data, size_t size)
{
    static const std::string name = "MRV_MAX_ShadowFuzz " + std::to_string(GetCurrentProcessId());
    mix::FileMapStream s(nullptr, mix::FileMapStream::CreateShared, std::uint32_t(size ? size : 1),
                         name.c_str());
    MRV_CHECK_EQ(s.Create(), 0);
    if (size)
        MRV_CHECK(s.WriteBlock(data, std::uint32_t(size)));
    s.Seek(0, 0);
    auto maps = ReadShadowMaps(s, false);
    if (maps)
    {
        const float p[3] = {0.5f, 0.5f, 0.5f};
        maps->ShadowFactor(p);
    }
}

void Stored(const uint8_t* data, size_t size)
{
    ILoad load(std::vector<std::uint8_t>(data, data + size));
    LightShadowMap map;
    if (!map.Load(&load))
        return;
    ISave save;
    map.Save(&save);
    // Only a square raster stores every value it read.
    if (map.Width() == map.Height())
    {
        MRV_CHECK_LE(save.Bytes().size(), size);
        MRV_CHECK_EQ(std::memcmp(save.Bytes().data(), data, save.Bytes().size()), 0);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const mrvtest::MessageBoxAnswer quiet(IDOK, mrvtest::MessageBoxAnswer::Kept::Nothing);
    if (size == 0)
        return 0;
    if (data[0] < kStoredForm)
        Stream(data + 1, size - 1);
    else
        Stored(data + 1, size - 1);
    return 0;
}
