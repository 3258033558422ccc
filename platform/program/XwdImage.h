// An X window dump as written by `xwd` (ZPixmap, 24 or 32 bits per pixel),
// read into 0x00RRGGBB pixels: the display tests compare the X screen with
// the program's own capture through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mrvtest
{
struct XwdImage
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

/// False, with `out` left empty, for another format or a short dump.
inline bool ReadXwd(const std::vector<unsigned char>& d, XwdImage* out)
{
    *out = XwdImage{};
    auto be = [&](size_t i) {
        return uint32_t(d[i]) << 24 | uint32_t(d[i + 1]) << 16 | uint32_t(d[i + 2]) << 8 | d[i + 3];
    };
    if (d.size() < 100)
        return false;
    uint32_t headerSize = be(0), format = be(8), width = be(16), height = be(20);
    uint32_t byteOrder = be(28), bpp = be(44), bytesPerLine = be(48), ncolors = be(76);
    const uint32_t masks[3] = {be(56), be(60), be(64)};
    if (format != 2 || (bpp != 32 && bpp != 24) || width == 0 || height == 0 || width > 16384 ||
        height > 16384)
        return false;
    size_t offset = size_t(headerSize) + size_t(ncolors) * 12;
    if (d.size() < offset + size_t(bytesPerLine) * height ||
        size_t(bytesPerLine) < size_t(width) * (bpp / 8))
        return false;
    out->width = int(width);
    out->height = int(height);
    out->pixels.resize(size_t(width) * height);
    // the shifts once, and plain pointers: tests read a screen many times
    int shifts[3] = {};
    for (int c = 0; c < 3; ++c)
        while (masks[c] && !((masks[c] >> shifts[c]) & 1))
            ++shifts[c];
    const uint32_t bytes = bpp / 8;
    const unsigned char* first = d.data() + offset;
    uint32_t* to = out->pixels.data();
    for (uint32_t y = 0; y < height; ++y)
    {
        const unsigned char* p = first + size_t(y) * bytesPerLine;
        for (uint32_t x = 0; x < width; ++x, p += bytes)
        {
            uint32_t v = 0;
            for (uint32_t k = 0; k < bytes; ++k)
                v |= uint32_t(p[k]) << (byteOrder == 0 ? 8 * k : 8 * (bytes - 1 - k));
            *to++ = ((v & masks[0]) >> shifts[0]) << 16 | ((v & masks[1]) >> shifts[1]) << 8 |
                    ((v & masks[2]) >> shifts[2]);
        }
    }
    return true;
}
} // namespace mrvtest
