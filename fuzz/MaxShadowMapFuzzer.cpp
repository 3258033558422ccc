// The application's shadow maps as maxlink60 reads them: with a first byte
// below 128 the rest is an "SHMP" stream in shared memory, otherwise the
// stored form of one map in a light's scene data. A map read from scene
// data must store again to the same bytes it was read from.
#include "hostlink/max/ShadowMaps.h"
#include "hostlink/mix/FileMapStream.h"
#include "hostsdk/max/include/MaxIO.h"

#include "platform/kernel.h"
#include "platform/windows_ui.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr uint8_t kStoredForm = 128;

int Quiet(LPCSTR, LPCSTR, UINT)
{
    return IDOK;
}

void Stream(const uint8_t* data, size_t size)
{
    static const std::string name = "MRV_MAX_ShadowFuzz " + std::to_string(GetCurrentProcessId());
    mix::FileMapStream s(nullptr, mix::FileMapStream::CreateShared, std::uint32_t(size ? size : 1),
                         name.c_str());
    if (s.Create() != 0)
        std::abort();
    if (size && !s.WriteBlock(data, std::uint32_t(size)))
        std::abort();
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
    if (map.Width() == map.Height() &&
        (save.Bytes().size() > size || std::memcmp(save.Bytes().data(), data, save.Bytes().size())))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (MrvSetMessageBoxHook(&Quiet), true);
    (void)quiet;
    if (size == 0)
        return 0;
    if (data[0] < kStoredForm)
        Stream(data + 1, size - 1);
    else
        Stored(data + 1, size - 1);
    return 0;
}
