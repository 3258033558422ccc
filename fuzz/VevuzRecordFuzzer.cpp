// Fuzz target of the water plug-in's records: the first byte chooses a
// linear or a cubic shore spline, the rest is its record. A spline read is
// evaluated along its length, written again, and must read back to the same
// bytes.
#include "base/GException.h"
#include "base/pstream.h"
#include "plugins/Vevuz/Splines.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace
{
std::string Written(CommonSpline& spline)
{
    ompstream os;
    spline.write(os);
    return std::string(os.buffer(), size_t(os.length()));
}

std::unique_ptr<LinearSpline> Make(bool cubic)
{
    if (cubic)
        return std::make_unique<CubicSpline>();
    return std::make_unique<LinearSpline>();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool cubic = data[0] & 1;
    std::unique_ptr<LinearSpline> spline = Make(cubic);
    impstream in(data + 1, long(size - 1));
    try
    {
        spline->read(in);
    }
    catch (const GException&)
    {
        return 0;
    }
    int hint = 0;
    for (int i = 0; i <= 16; ++i)
        spline->interpolate(i / 16.0, hint);
    if (cubic)
    {
        auto& c = static_cast<CubicSpline&>(*spline);
        c.normal(0.5);
        c.binormal(0.25);
    }
    const std::string first = Written(*spline);
    std::unique_ptr<LinearSpline> back = Make(cubic);
    impstream again(first.data(), long(first.size()));
    back->read(again);
    if (Written(*back) != first)
        __builtin_trap();
    return 0;
}
