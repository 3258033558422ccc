// Fuzz target of the A-buffer's line transfer: the first byte chooses the
// globals staff (bits 0-1), backgrounds (bit 2) and fill (bit 3); then a
// scene-globals block and the packed lines of a 3 x 2 buffer follow. What
// was read is resolved, packed again and read back the same.
#include "base/Check.h"
#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
std::vector<char> Line(const A_Buffer& a, long y)
{
    std::vector<char> out(size_t(a.sizeOfHLine(y)) + 1);
    MRV_CHECK_EQ(a.packHLine(y, out.data()), long(out.size()) - 1);
    out.pop_back();
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int flags = data[0];
    const int staff = (flags & 3) == 3 ? 1 : flags & 3;
    const char* in = reinterpret_cast<const char*>(data + 1);
    long left = long(size) - 1;

    A_Buffer a(3, 2);
    a.initCaches();
    const long g =
        a.unpackSceneGlobals(in, left, A_Buffer::GlobalsStaff(staff), flags & 4, flags & 8);
    if (g < 0)
        return 0;
    in += g;
    left -= g;
    for (long y = 0; y < 2 && left >= 0; ++y)
    {
        const long n = a.unpackHLine(y, in, left);
        if (n < 0)
            break;
        in += n;
        left -= n;
    }
    for (long y = 0; y < 2; ++y)
        for (long x = 0; x < 3; ++x)
        {
            a.drawPixel(x, y);
            a.GetDepth(x, y, A_Buffer::DepthVolume);
        }

    // Packed again, the lines read back whole, with the same counts.
    A_Buffer b(3, 2);
    b.initCaches();
    std::vector<char> globals(size_t(a.sizeOfSceneGlobals(A_Buffer::GlobalsOnly, true, true)));
    MRV_CHECK_EQ(a.packSceneGlobals(globals.data(), A_Buffer::GlobalsOnly, true, true),
                 long(globals.size()));
    MRV_CHECK_EQ(b.unpackSceneGlobals(globals.data(), long(globals.size()), A_Buffer::GlobalsOnly,
                                      true, true),
                 long(globals.size()));
    for (long y = 0; y < 2; ++y)
    {
        const std::vector<char> line = Line(a, y);
        MRV_CHECK_EQ(b.unpackHLine(y, line.data(), long(line.size())), long(line.size()));
        for (long x = 0; x < 3; ++x)
            MRV_CHECK_EQ(a.getPixelInfo(x, y)->count, b.getPixelInfo(x, y)->count);
    }
    a.applyHLine(0);
    a.mergeABGs();
    return 0;
}
