/*
 * Writes one icon to disk, either as a 24-bit bitmap or as an icon file with a single 32-bit
 * image. Both writers go the same way: ReadIcon turns the icon's GDI bitmaps into plain pixel
 * arrays, the writer builds the whole file in a byte vector, and WriteAll puts that on disk in one
 * go. Rows are held top first in memory and turned over on output, since both formats are written
 * with the bottom row first.
 */
#include "app/frame/IconFiles.h"

#include "platform/gdi.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
/// The pixels of an icon, top row first: colour as 0xAARRGGBB and the
/// mask bit (set: transparent).
struct IconPixels
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> colour;
    std::vector<bool> transparent;
};

/// The 32-bit rows of a bitmap, top row first.
bool ReadRows(HDC dc, HBITMAP bitmap, int width, int height, std::vector<uint32_t>& rows)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height asks GDI for the top row first, so pixel (x, y) lands at y * width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    rows.assign(size_t(width) * size_t(height), 0);
    return ::GetDIBits(dc, bitmap, 0, UINT(height), rows.data(), &info, DIB_RGB_COLORS) == height;
}

bool ReadIcon(HICON icon, IconPixels& out)
{
    ICONINFO info{};
    if (!icon || !::GetIconInfo(icon, &info))
        return false;
    struct Release
    {
        // GetIconInfo makes new bitmaps that the caller has to delete; the destructor does so on
        // each return below.
        HBITMAP a, b;
        ~Release()
        {
            if (a)
                ::DeleteObject(a);
            if (b)
                ::DeleteObject(b);
        }
    } release{info.hbmColor, info.hbmMask};
    BITMAP bm{};
    HBITMAP source = info.hbmColor ? info.hbmColor : info.hbmMask;
    if (!source || !::GetObjectA(source, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return false;
    out.width = bm.bmWidth;
    // An icon without a colour bitmap stacks two images in its mask, so a 32 x 64 mask belongs to
    // an icon 32 high.
    out.height = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    HDC dc = ::CreateCompatibleDC(nullptr);
    std::vector<uint32_t> mask;
    bool read =
        (!info.hbmColor || ReadRows(dc, info.hbmColor, out.width, out.height, out.colour)) &&
        (!info.hbmMask || ReadRows(dc, info.hbmMask, out.width, out.height, mask));
    ::DeleteDC(dc);
    if (!read)
        return false;
    if (out.colour.empty())
        out.colour.assign(mask.size(), 0);
    out.transparent.assign(out.colour.size(), false);
    // Mask pixels come back as black or white; the top byte is no colour and is left out of the
    // test.
    for (size_t i = 0; i < mask.size(); ++i)
        out.transparent[i] = (mask[i] & 0xFFFFFF) != 0;
    return true;
}

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

void Put16(std::vector<uint8_t>& b, unsigned v)
{
    // Low byte first: 0x1234 is stored as 34 12. Put32 keeps the same order by writing its low
    // half first.
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

/// The info header of a bottom-up image `height` rows high.
void PutInfoHeader(std::vector<uint8_t>& b, int width, int height, int bits, uint32_t imageSize)
{
    Put32(b, 40);
    Put32(b, uint32_t(width));
    Put32(b, uint32_t(height));
    Put16(b, 1);
    Put16(b, unsigned(bits));
    Put32(b, 0); // BI_RGB
    Put32(b, imageSize);
    Put32(b, 2835); // 72 dots per inch
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
}

bool WriteAll(const char* path, const std::vector<uint8_t>& bytes)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "wb"));
    // A short write counts as failure. The file is closed on return, and the closer is not called
    // when fopen gave null.
    return file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}
} // namespace

bool WriteIconAsBitmap(HICON icon, const char* path)
{
    IconPixels p;
    if (!path || !ReadIcon(icon, p))
        return false;
    // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 gives 15 + 3 = 18, rounded
    // down to 16.
    const uint32_t stride = (uint32_t(p.width) * 3 + 3) & ~3u;
    const uint32_t imageSize = stride * uint32_t(p.height);
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, 14 + 40 + imageSize);
    Put32(b, 0);
    Put32(b, 14 + 40);
    PutInfoHeader(b, p.width, p.height, 24, imageSize);
    for (int y = p.height - 1; y >= 0; --y)
    {
        size_t start = b.size();
        for (int x = 0; x < p.width; ++x)
        {
            uint32_t c = p.colour[size_t(y) * size_t(p.width) + size_t(x)];
            b.push_back(uint8_t(c));
            b.push_back(uint8_t(c >> 8));
            b.push_back(uint8_t(c >> 16));
        }
        // Fills the row up to the stride with zeros, one byte for a width of 5.
        b.resize(start + stride, 0);
    }
    return WriteAll(path, b);
}

bool WriteIconAsIcon(HICON icon, const char* path)
{
    IconPixels p;
    // The directory entry has one byte for each side, where 0 means 256, so a larger icon cannot
    // be described.
    if (!path || !ReadIcon(icon, p) || p.width > 256 || p.height > 256)
        return false;
    // One bit per pixel, rounded up to whole 32-bit words: a width of 32 takes 4 bytes, 33 takes
    // 8.
    const uint32_t maskStride = ((uint32_t(p.width) + 31) / 32) * 4;
    const uint32_t colourSize = uint32_t(p.width) * uint32_t(p.height) * 4;
    const uint32_t imageSize = 40 + colourSize + maskStride * uint32_t(p.height);
    std::vector<uint8_t> b;
    Put16(b, 0);
    Put16(b, 1); // an icon
    Put16(b, 1); // one image
    b.push_back(uint8_t(p.width == 256 ? 0 : p.width));
    b.push_back(uint8_t(p.height == 256 ? 0 : p.height));
    b.push_back(0);
    b.push_back(0);
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, imageSize);
    // The image starts right after the 6-byte header and the single 16-byte entry.
    Put32(b, 6 + 16);
    // The image: colour and mask stacked, hence the doubled height.
    PutInfoHeader(b, p.width, p.height * 2, 32, colourSize);
    for (int y = p.height - 1; y >= 0; --y)
        for (int x = 0; x < p.width; ++x)
        {
            size_t i = size_t(y) * size_t(p.width) + size_t(x);
            // Alpha is either 0 or 255 and comes from the mask alone; the top byte read with the
            // colour is dropped.
            uint32_t alpha = p.transparent[i] ? 0 : 0xFF000000u;
            Put32(b, (p.colour[i] & 0xFFFFFF) | alpha);
        }
    for (int y = p.height - 1; y >= 0; --y)
    {
        std::vector<uint8_t> row(maskStride, 0);
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        for (int x = 0; x < p.width; ++x)
            if (p.transparent[size_t(y) * size_t(p.width) + size_t(x)])
                row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return WriteAll(path, b);
}
