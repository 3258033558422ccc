/*
 * Writes a 32-bit DIB section as a PNG without a compression library, and turns window message
 * numbers into names for test logs. WritePng builds the whole file in memory: pixel rows become
 * one raw buffer, that buffer is wrapped in a zlib stream of stored blocks, and Chunk frames each
 * part with its length and checksum. Nothing reaches the disk until the last chunk is complete.
 */
#include "platform/tests/WinTestUtil.h"

#include "platform/program/Headless.h"

#include <cstdint>
#include <cstring>

namespace wintest
{
namespace
{
// Returns the running value without the final inversion, which Chunk applies.
uint32_t Crc(const unsigned char* data, size_t n, uint32_t crc = 0xFFFFFFFFu)
{
    for (size_t i = 0; i < n; ++i)
    {
        crc ^= data[i];
        // The subtraction makes a mask of all ones when the low bit is set and zero otherwise, so
        // the polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return crc;
}

void Be32(std::vector<unsigned char>& v, uint32_t x)
{
    for (int s = 24; s >= 0; s -= 8)
        v.push_back((unsigned char)(x >> s));
}

// The length counts the data alone, while the checksum also covers the four type bytes.
void Chunk(std::vector<unsigned char>& out, const char* type,
           const std::vector<unsigned char>& data)
{
    Be32(out, uint32_t(data.size()));
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Be32(out, Crc(body.data(), body.size()) ^ 0xFFFFFFFFu);
}
} // namespace

bool WritePng(HBITMAP dib, const std::string& path)
{
    DIBSECTION ds{};
    if (!GetObject(dib, sizeof ds, &ds) || ds.dsBm.bmBitsPixel != 32)
        return false;
    int w = ds.dsBm.bmWidth, h = ds.dsBm.bmHeight;
    std::vector<unsigned char> raw;
    for (int y = 0; y < h; ++y)
    {
        // Each PNG row starts with a filter byte; 0 means the samples follow unfiltered.
        raw.push_back(0);
        const BYTE* row =
            static_cast<const BYTE*>(ds.dsBm.bmBits) + size_t(y) * ds.dsBm.bmWidthBytes;
        // The DIB stores blue, green, red and an unused byte; PNG wants red first, and the fourth
        // byte is dropped.
        for (int x = 0; x < w; ++x)
            raw.push_back(row[x * 4 + 2]), raw.push_back(row[x * 4 + 1]), raw.push_back(row[x * 4]);
    }
    std::vector<unsigned char> z{0x78, 0x01};
    size_t pos = 0;
    // Adler-32 runs over the raw bytes, not over the block headers added below.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw)
        a = (a + c) % 65521, b = (b + a) % 65521;
    // A stored block holds at most 65535 bytes, its length being 16 bits. A 200 by 200 image gives
    // 200 * 601 = 120200 raw bytes, so blocks of 65535 and 54665. An empty buffer still gets one
    // final block.
    while (pos < raw.size() || pos == 0)
    {
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n >= raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back((unsigned char)(n & 0xFF)), z.push_back((unsigned char)(n >> 8));
        z.push_back((unsigned char)(~n & 0xFF)), z.push_back((unsigned char)((~n >> 8) & 0xFF));
        z.insert(z.end(), raw.begin() + long(pos), raw.begin() + long(pos + n));
        pos += n;
        if (last)
            break;
    }
    Be32(z, (b << 16) | a);
    std::vector<unsigned char> out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<unsigned char> ihdr;
    Be32(ihdr, uint32_t(w));
    Be32(ihdr, uint32_t(h));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Closing comes first so that the file is closed even after a short write, and a failed flush
    // counts as failure.
    return std::fclose(f) == 0 && ok;
}

const char* MessageName(UINT m)
{
    switch (m)
    {
// clang-format off
#define N(x)                                                                                       \
    case x:                                                                                        \
        return #x;
        // The # operator takes the argument unexpanded, so the text is the message's name and not
        // its number.
        N(WM_NULL) N(WM_CREATE) N(WM_DESTROY) N(WM_MOVE) N(WM_SIZE) N(WM_ACTIVATE) N(WM_SETFOCUS)
        N(WM_KILLFOCUS) N(WM_ENABLE) N(WM_SETTEXT) N(WM_GETTEXT) N(WM_GETTEXTLENGTH) N(WM_PAINT)
        N(WM_CLOSE) N(WM_ERASEBKGND) N(WM_SHOWWINDOW) N(WM_SETCURSOR) N(WM_MOUSEACTIVATE)
        N(WM_WINDOWPOSCHANGING) N(WM_WINDOWPOSCHANGED) N(WM_NCCREATE) N(WM_NCDESTROY)
        N(WM_NCCALCSIZE) N(WM_NCHITTEST) N(WM_NCPAINT) N(WM_NCACTIVATE) N(WM_GETDLGCODE)
        N(WM_KEYDOWN) N(WM_KEYUP) N(WM_CHAR) N(WM_SYSKEYDOWN) N(WM_SYSKEYUP) N(WM_SYSCHAR)
        N(WM_INITDIALOG) N(WM_COMMAND) N(WM_SYSCOMMAND) N(WM_TIMER) N(WM_INITMENU)
        N(WM_INITMENUPOPUP) N(WM_MENUSELECT) N(WM_ENTERIDLE) N(WM_MOUSEMOVE) N(WM_LBUTTONDOWN)
        N(WM_LBUTTONUP) N(WM_LBUTTONDBLCLK) N(WM_PARENTNOTIFY) N(WM_ENTERMENULOOP)
        N(WM_EXITMENULOOP) N(WM_CAPTURECHANGED) N(WM_STYLECHANGING) N(WM_STYLECHANGED)
        N(WM_GETMINMAXINFO) N(WM_CANCELMODE) N(WM_CTLCOLORDLG) N(WM_CTLCOLORSTATIC)
        N(WM_CTLCOLORBTN) N(WM_CTLCOLOREDIT) N(WM_CTLCOLORLISTBOX) N(WM_SETFONT) N(WM_GETFONT)
        N(WM_NOTIFY) N(WM_DRAWITEM) N(WM_MEASUREITEM) N(WM_GETICON)
#undef N
                // clang-format on
                default : return m >= WM_USER
            ? "WM_USER+"
            : "?";
    }
}
} // namespace wintest
