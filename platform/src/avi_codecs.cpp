// The built-in compressors: full frames ('DIB ') and Motion JPEG ('MJPG').
#include "platform/src/avi_internal.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <jpeglib.h>

namespace mrv::avi
{
namespace
{
// Answers Video for Windows driver messages for two compressors: one stores frames uncompressed,
// the other stores each frame as a JPEG picture. DibDriver and MjpgDriver first offer a message to
// DriverMessage, which handles opening, closing and state, and pass what it declines to their own
// message switch. There GeometryOf and IsRgb judge the formats before pixels are touched; the rows
// then go through RowToBgr, a plain copy or libjpeg. No picture data is kept between messages, so
// each frame stands alone and compressed frames are marked as key frames. The one state shared by
// all instances is the set of standard Huffman tables, built once on first use.
constexpr DWORD kMJPG = mmioFOURCC('M', 'J', 'P', 'G');
constexpr DWORD kDIB = mmioFOURCC('D', 'I', 'B', ' ');
/// Largest frame in pixels we decode or encode.
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

// One opened instance. DRV_OPEN returns its address, which comes back as `id` with later messages
// until DRV_CLOSE deletes it.
struct Codec
{
    // The dwFlags of the ICOPEN record, or 0 when the driver was opened without one.
    DWORD mode;
};

/// Geometry of a format: width, rows, depth, and whether rows go top-down.
struct Geometry
{
    LONG width = 0;
    LONG rows = 0;
    int bits = 0;
    bool topDown = false;
    // Bytes from one row to the next. It is 64 bits wide so that stride times rows is not cut to
    // 32 bits.
    uint64_t stride = 0;
};

// Fills `g` and returns true only for a header whose size can be worked with. The height is
// range-checked before Rows takes it, and its sign becomes topDown: a biHeight of -480 gives 480
// rows, top row first. A depth for which DibStride gives 0 is refused. The compression is not
// looked at, so callers test that themselves.
bool GeometryOf(const BITMAPINFOHEADER* h, Geometry* g)
{
    if (!h || h->biSize < sizeof(BITMAPINFOHEADER) || h->biWidth <= 0 ||
        h->biWidth > kMaxDimension || h->biHeight == 0 || h->biHeight < -kMaxDimension ||
        h->biHeight > kMaxDimension)
        return false;
    g->width = h->biWidth;
    g->rows = Rows(h->biHeight);
    g->topDown = h->biHeight < 0;
    g->bits = h->biBitCount;
    g->stride = DibStride(g->width, g->bits);
    // The product is taken in 64 bits. The limit is 67,108,864 pixels, so 8192 x 8192 just passes;
    // at 32 bits per pixel that is 268,435,456 bytes, which still fits the DWORD of biSizeImage.
    return g->stride != 0 && uint64_t(g->width) * uint64_t(g->rows) <= kMaxPixels;
}

// The colour table follows the header at biSize, not at sizeof(BITMAPINFOHEADER), so longer
// headers work too. The pointer means something only for formats that have a palette; RowToBgr
// reads it for 8-bit rows alone.
const RGBQUAD* ColoursOf(const BITMAPINFOHEADER* h)
{
    return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(h) + h->biSize);
}

// A null header counts as no match, so callers may pass an optional pointer straight in.
bool IsRgb(const BITMAPINFOHEADER* h, std::initializer_list<int> depths)
{
    if (!h || h->biCompression != BI_RGB)
        return false;
    for (int d : depths)
        if (h->biBitCount == d)
            return true;
    return false;
}

/// Whether out is a full-frame BI_RGB output of the same size as in.
bool SameFrame(const BITMAPINFOHEADER* in, const BITMAPINFOHEADER* out)
{
    // Rows are compared without their direction: a bottom-up frame of height 480 matches a
    // top-down one of -480, and the row functions do the flipping. Depths may differ here.
    Geometry a, b;
    return GeometryOf(in, &a) && GeometryOf(out, &b) && a.width == b.width && a.rows == b.rows;
}

/// Whole-frame rectangles (or none given) in an ICDECOMPRESSEX.
bool FullFrame(const ICDECOMPRESSEX& d)
{
    if (!d.lpbiSrc || !d.lpbiDst)
        return false;
    // Both rectangles are measured against the source size, so neither cropping nor scaling is
    // accepted. Four zeros stand for the whole frame.
    LONG w = d.lpbiSrc->biWidth, h = Rows(d.lpbiSrc->biHeight);
    auto full = [&](int x, int y, int dx, int dy) {
        return (x == 0 && y == 0 && dx == 0 && dy == 0) || (x == 0 && y == 0 && dx == w && dy == h);
    };
    return full(d.xSrc, d.ySrc, d.dxSrc, d.dySrc) && full(d.xDst, d.yDst, d.dxDst, d.dyDst);
}

// `y` must lie in 0 to rows - 1. In a bottom-up frame of 480 rows, y = 0 gives the last stored
// row, 479.
BYTE* RowOf(BYTE* bits, const Geometry& g, LONG y)
{
    // y counts from the top of the picture.
    return bits + g.stride * uint64_t(g.topDown ? y : g.rows - 1 - y);
}

// Copies at most lParam2 bytes of the record and returns how many were copied; a null pointer asks
// for the full size instead. The record starts zeroed and strncpy leaves the last byte alone, so
// the texts stay terminated.
LRESULT GetInfo(LPARAM lParam1, LPARAM lParam2, DWORD handler, DWORD flags, const char* name,
                const char* description)
{
    auto* info = reinterpret_cast<ICINFO*>(lParam1);
    if (!info)
        return sizeof(ICINFO);
    ICINFO all{};
    all.dwSize = sizeof all;
    all.fccType = ICTYPE_VIDEO;
    all.fccHandler = handler;
    all.dwFlags = flags;
    all.dwVersion = 1;
    std::strncpy(all.szName, name, sizeof all.szName - 1);
    std::strncpy(all.szDescription, description, sizeof all.szDescription - 1);
    size_t n = std::min<size_t>(size_t(lParam2), sizeof all);
    std::memcpy(info, &all, n);
    return LRESULT(n);
}

/// Common driver messages; true when handled.
bool DriverMessage(DWORD_PTR id, UINT message, LPARAM lParam2, LRESULT* result)
{
    switch (message)
    {
    case DRV_LOAD:
    case DRV_ENABLE:
    case DRV_DISABLE:
    case DRV_FREE:
        *result = 1;
        return true;
    case DRV_OPEN:
    {
        auto* open = reinterpret_cast<ICOPEN*>(lParam2);
        // A type other than video is refused with 0, which the opener sees as a failed open. A
        // missing record or a type of 0 is accepted.
        if (open && open->fccType != 0 && open->fccType != ICTYPE_VIDEO)
        {
            *result = 0;
            return true;
        }
        *result = LRESULT(new Codec{open ? open->dwFlags : 0});
        return true;
    }
    case DRV_CLOSE:
        delete reinterpret_cast<Codec*>(id);
        *result = 1;
        return true;
    // There is no state to save or restore, so both report 0 bytes.
    case ICM_GETSTATE:
    case ICM_SETSTATE:
        *result = 0;
        return true;
    // `*result` is left untouched; the caller goes on to its own switch.
    default:
        return false;
    }
}

LRESULT SetValue(LPARAM out, DWORD value)
{
    if (!out)
        return ICERR_BADPARAM;
    *reinterpret_cast<DWORD*>(out) = value;
    return ICERR_OK;
}

// ---- pixel conversion -----------------------------------------------------------------

/// Converts one row of BI_RGB pixels (8 with palette, 16 as 555, 24, 32)
/// into 24- or 32-bit BGR(X) pixels.
void RowToBgr(const BYTE* in, int inBits, const RGBQUAD* palette, DWORD colours, BYTE* out,
              int outBits, LONG width)
{
    // 3 or 4 bytes per output pixel. The row's padding is not written here; DibConvert clears it
    // for its own output.
    int step = outBits / 8;
    for (LONG x = 0; x < width; ++x, out += step)
    {
        // Alpha stays 0xFF unless the input has 32 bits, whose fourth byte is carried over.
        BYTE b, g, r, a = 0xFF;
        switch (inBits)
        {
        case 8:
        {
            BYTE i = in[x];
            // An index beyond the colour table turns black instead of reading past the table's
            // end.
            RGBQUAD q = i < colours ? palette[i] : RGBQUAD{0, 0, 0, 0};
            b = q.rgbBlue, g = q.rgbGreen, r = q.rgbRed;
            break;
        }
        case 16:
        {
            unsigned v = unsigned(in[2 * x] | (in[2 * x + 1] << 8));
            // The top bits are repeated below so that the full range is reached: 31 becomes 248 |
            // 7 = 255, 16 becomes 128 | 4 = 132 and 0 stays 0.
            auto five = [](unsigned c) { return BYTE((c << 3) | (c >> 2)); };
            b = five(v & 31), g = five((v >> 5) & 31), r = five((v >> 10) & 31);
            break;
        }
        case 24:
            b = in[3 * x], g = in[3 * x + 1], r = in[3 * x + 2];
            break;
        default:
            b = in[4 * x], g = in[4 * x + 1], r = in[4 * x + 2], a = in[4 * x + 3];
            break;
        }
        out[0] = b, out[1] = g, out[2] = r;
        if (step == 4)
            out[3] = a;
    }
}

// ---- 'DIB ' ----------------------------------------------------------------------------

bool DibInput(const BITMAPINFOHEADER* in)
{
    Geometry g;
    return IsRgb(in, {8, 16, 24, 32}) && GeometryOf(in, &g);
}

// A null `out` asks only whether the input can be decoded at all. Callers that need the output
// must therefore catch null later, as FullFrame and DibConvert do.
bool DibDecodeTo(const BITMAPINFOHEADER* in, const BITMAPINFOHEADER* out)
{
    if (!DibInput(in))
        return false;
    if (!out)
        return true;
    if (!SameFrame(in, out) || !IsRgb(out, {8, 24, 32}))
        return false;
    // No palette is ever built for true-colour input, so 8-bit output needs 8-bit input.
    return out->biBitCount != 8 || in->biBitCount == 8;
}

// Gives the format this codec would produce: same size, bottom-up, uncompressed. 16-bit input,
// accepted for decompression only, is widened to 24 bits. With a null `out` the needed size is
// returned: a frame with 256 colours takes 40 + 1024 = 1064 bytes.
LRESULT DibGetFormat(const BITMAPINFOHEADER* in, BITMAPINFOHEADER* out, bool compress)
{
    if (compress ? !IsRgb(in, {8, 24, 32}) || !DibInput(in) : !DibInput(in))
        return compress ? ICERR_BADFORMAT : ICERR_BADFORMAT;
    int bits = in->biBitCount == 16 ? 24 : in->biBitCount;
    DWORD colours = bits == 8 ? DibColours(*in) : 0;
    if (!out)
        return LRESULT(sizeof(BITMAPINFOHEADER) + 4 * colours);
    // The table's address depends on in->biSize, so it is taken before anything is written: `out`
    // may be the same block as `in`. The new header is built in a local and the colours are moved
    // with memmove for the same reason.
    const RGBQUAD* table = ColoursOf(in);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = in->biWidth;
    h.biHeight = Rows(in->biHeight);
    h.biPlanes = 1;
    h.biBitCount = WORD(bits);
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(DibStride(h.biWidth, bits) * uint64_t(h.biHeight));
    h.biClrUsed = colours;
    if (colours)
        std::memmove(reinterpret_cast<BYTE*>(out) + sizeof h, table, 4 * size_t(colours));
    std::memcpy(out, &h, sizeof h);
    return ICERR_OK;
}

/// Converts a whole frame; the input holds `size` bytes.
LRESULT DibConvert(const BITMAPINFOHEADER* in, const BYTE* data, size_t size,
                   const BITMAPINFOHEADER* out, BYTE* bits)
{
    Geometry gi, go;
    if (!GeometryOf(in, &gi) || !GeometryOf(out, &go) || !data || !bits)
        return ICERR_BADPARAM;
    // Rows padded to 4 bytes, or packed as some writers store them.
    uint64_t stride = gi.stride;
    // Bytes of pixels in a row without padding. A 24-bit row of 3 pixels has 9, against a stride
    // of 12.
    uint64_t packed = (uint64_t(gi.width) * uint64_t(gi.bits) + 7) / 8;
    // For two such rows, 24 bytes or more are read as padded, 18 to 23 as packed, and fewer are
    // refused before a byte is copied.
    if (size < stride * uint64_t(gi.rows))
    {
        if (size < packed * uint64_t(gi.rows))
            return ICERR_BADSIZE;
        stride = packed;
    }
    const RGBQUAD* palette = ColoursOf(in);
    DWORD colours = gi.bits == 8 ? DibColours(*in) : 0;
    for (LONG y = 0; y < gi.rows; ++y)
    {
        const BYTE* src = data + stride * uint64_t(gi.topDown ? y : gi.rows - 1 - y);
        BYTE* dst = RowOf(bits, go, y);
        // Equal depths need no conversion; 8-bit indices are copied as they are, without the
        // palette. In both branches the rest of the output row is zeroed, so no stale bytes end up
        // in a file.
        if (go.bits == gi.bits)
        {
            std::memcpy(dst, src, size_t(packed));
            std::memset(dst + packed, 0, size_t(go.stride - packed));
        }
        else
        {
            RowToBgr(src, gi.bits, palette, colours, dst, go.bits, gi.width);
            uint64_t used = uint64_t(gi.width) * uint64_t(go.bits / 8);
            std::memset(dst + used, 0, size_t(go.stride - used));
        }
    }
    return ICERR_OK;
}

// lParam1 and lParam2 are read as two headers, which holds for the query, begin and format
// messages. The cases that carry a record cast lParam1 again.
LRESULT DibMessage(UINT message, LPARAM lParam1, LPARAM lParam2)
{
    auto* in = reinterpret_cast<BITMAPINFOHEADER*>(lParam1);
    auto* out = reinterpret_cast<BITMAPINFOHEADER*>(lParam2);
    switch (message)
    {
    case ICM_GETINFO:
        return GetInfo(lParam1, lParam2, kDIB, 0, "DIB", "Full Frames (Uncompressed)");
    case ICM_DECOMPRESS_QUERY:
    case ICM_DECOMPRESS_BEGIN:
        return DibDecodeTo(in, out) ? ICERR_OK : ICERR_BADFORMAT;
    case ICM_DECOMPRESS_END:
    case ICM_DECOMPRESSEX_END:
    case ICM_COMPRESS_END:
        return ICERR_OK;
    case ICM_DECOMPRESS_GET_FORMAT:
        return DibGetFormat(in, out, false);
    case ICM_DECOMPRESS_GET_PALETTE:
    {
        if (!DibInput(in) || in->biBitCount != 8 || !out)
            return ICERR_UNSUPPORTED;
        DWORD colours = DibColours(*in);
        // The colours go behind the caller's header, so `out->biSize` must already be set and the
        // block must have room for the table.
        std::memmove(reinterpret_cast<BYTE*>(out) + out->biSize, ColoursOf(in),
                     4 * size_t(colours));
        out->biClrUsed = colours;
        return ICERR_OK;
    }
    case ICM_DECOMPRESS:
    {
        auto* d = reinterpret_cast<ICDECOMPRESS*>(lParam1);
        if (!d || !DibDecodeTo(d->lpbiInput, d->lpbiOutput))
            return ICERR_BADFORMAT;
        if (d->lpbiInput->biSizeImage == 0)
            return ICERR_OK; // an empty frame repeats the last one
        return DibConvert(d->lpbiInput, static_cast<const BYTE*>(d->lpInput),
                          d->lpbiInput->biSizeImage, d->lpbiOutput,
                          static_cast<BYTE*>(d->lpOutput));
    }
    case ICM_DECOMPRESSEX_QUERY:
    case ICM_DECOMPRESSEX_BEGIN:
    case ICM_DECOMPRESSEX:
    {
        auto* d = reinterpret_cast<ICDECOMPRESSEX*>(lParam1);
        // DibDecodeTo accepts a null output, but FullFrame does not, so the extended messages
        // always need both formats.
        if (!d || !DibDecodeTo(d->lpbiSrc, d->lpbiDst) || !FullFrame(*d))
            return ICERR_BADFORMAT;
        if (message != ICM_DECOMPRESSEX || d->lpbiSrc->biSizeImage == 0)
            return ICERR_OK;
        return DibConvert(d->lpbiSrc, static_cast<const BYTE*>(d->lpSrc), d->lpbiSrc->biSizeImage,
                          d->lpbiDst, static_cast<BYTE*>(d->lpDst));
    }
    case ICM_COMPRESS_QUERY:
    case ICM_COMPRESS_BEGIN:
    {
        if (!IsRgb(in, {8, 24, 32}) || !DibInput(in))
            return ICERR_BADFORMAT;
        // The depth must stay the same, as this codec stores frames without converting pixels when
        // compressing.
        if (out && (!SameFrame(in, out) || !IsRgb(out, {in->biBitCount})))
            return ICERR_BADFORMAT;
        return ICERR_OK;
    }
    case ICM_COMPRESS_GET_FORMAT:
        return DibGetFormat(in, out, true);
    case ICM_COMPRESS_GET_SIZE:
    {
        Geometry g;
        if (!IsRgb(in, {8, 24, 32}) || !GeometryOf(in, &g))
            return 0;
        return LRESULT(g.stride * uint64_t(g.rows));
    }
    case ICM_COMPRESS:
    {
        auto* c = reinterpret_cast<ICCOMPRESS*>(lParam1);
        if (!c || !IsRgb(c->lpbiInput, {8, 24, 32}) || !c->lpbiOutput ||
            !SameFrame(c->lpbiInput, c->lpbiOutput) ||
            c->lpbiOutput->biBitCount != c->lpbiInput->biBitCount)
            return ICERR_BADFORMAT;
        Geometry g;
        GeometryOf(c->lpbiInput, &g);
        // The input size is worked out from the format, because the message does not carry one:
        // lpInput must hold all rows at full padded stride. Null pixel pointers are refused by
        // DibConvert.
        LRESULT r =
            DibConvert(c->lpbiInput, static_cast<const BYTE*>(c->lpInput),
                       g.stride * uint64_t(g.rows), c->lpbiOutput, static_cast<BYTE*>(c->lpOutput));
        if (r != ICERR_OK)
            return r;
        // `g` now describes the output, whose size is reported back: 3 x 2 pixels at 24 bits give
        // 24 bytes.
        GeometryOf(c->lpbiOutput, &g);
        c->lpbiOutput->biSizeImage = DWORD(g.stride * uint64_t(g.rows));
        if (c->lpckid)
            *c->lpckid = cktypeDIBbits;
        if (c->lpdwFlags)
            *c->lpdwFlags = AVIIF_KEYFRAME;
        return ICERR_OK;
    }
    case ICM_GETDEFAULTKEYFRAMERATE:
        return SetValue(lParam1, 1);
    default:
        return ICERR_UNSUPPORTED;
    }
}

// ---- Motion JPEG -----------------------------------------------------------------------

bool IsJpegCode(DWORD code)
{
    DWORD up = UpperFourcc(code);
    return up == kMJPG || up == mmioFOURCC('J', 'P', 'E', 'G') ||
           up == mmioFOURCC('A', 'V', 'R', 'N');
}

bool JpegInput(const BITMAPINFOHEADER* in)
{
    Geometry g;
    if (!in || !IsJpegCode(in->biCompression))
        return false;
    // The depth field of a JPEG header says nothing about a row size, so a copy with 24 bits is
    // used to let GeometryOf judge width and height.
    BITMAPINFOHEADER h = *in;
    h.biBitCount = 24;
    return GeometryOf(&h, &g);
}

bool JpegDecodeTo(const BITMAPINFOHEADER* in, const BITMAPINFOHEADER* out)
{
    if (!JpegInput(in))
        return false;
    if (!out)
        return true;
    BITMAPINFOHEADER h = *in;
    h.biBitCount = 24;
    return SameFrame(&h, out) && IsRgb(out, {24, 32});
}

// libjpeg hands back a pointer to `base`; JpegFail casts it to the whole record, so `base` must
// remain the first member.
struct JpegError
{
    jpeg_error_mgr base;
    jmp_buf jump;
};

// Installed as error_exit, which libjpeg requires not to return. The jump skips the code between,
// so what must be released has to be reachable from the setjmp side.
void JpegFail(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Drops warnings and trace messages, which libjpeg would otherwise print to stderr. Damage that
// libjpeg treats as a warning does not stop a decode.
void JpegQuiet(j_common_ptr, int) {}

/// The standard Huffman tables (luminance and chrominance, DC and AC), as
/// the encoder's defaults give them.
struct StdTables
{
    JHUFF_TBL dc[2], ac[2];
};

const StdTables& StandardTables()
{
    static StdTables tables;
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       // jpeg_set_defaults installs the standard tables in a compressor that never
                       // encodes. It needs the colour space set first. The tables are copied by
                       // value because destroying the compressor frees the originals.
                       jpeg_compress_struct c;
                       JpegError err;
                       c.err = jpeg_std_error(&err.base);
                       err.base.error_exit = JpegFail;
                       if (setjmp(err.jump) == 0)
                       {
                           jpeg_create_compress(&c);
                           c.in_color_space = JCS_RGB;
                           c.input_components = 3;
                           jpeg_set_defaults(&c);
                           for (int i = 0; i < 2; ++i)
                           {
                               if (c.dc_huff_tbl_ptrs[i])
                                   tables.dc[i] = *c.dc_huff_tbl_ptrs[i];
                               if (c.ac_huff_tbl_ptrs[i])
                                   tables.ac[i] = *c.ac_huff_tbl_ptrs[i];
                           }
                       }
                       jpeg_destroy_compress(&c);
                   });
    return tables;
}

/// Decodes a JPEG image of exactly width x rows into BGR or BGRX rows.
/// Frames without Huffman tables (Motion JPEG) take the standard ones.
LRESULT JpegDecode(const BYTE* data, size_t size, const Geometry& out, BYTE* bits)
{
    const StdTables& standard = StandardTables();
    jpeg_decompress_struct d;
    JpegError err;
    d.err = jpeg_std_error(&err.base);
    err.base.error_exit = JpegFail;
    err.base.emit_message = JpegQuiet;
    jpeg_create_decompress(&d);
    if (setjmp(err.jump))
    {
        jpeg_destroy_decompress(&d);
        return ICERR_BADFORMAT;
    }
    d.mem->max_memory_to_use = 512L << 20;
    jpeg_mem_src(&d, data, (unsigned long)size);
    jpeg_read_header(&d, TRUE);
    // This must come after the header is read, when the tables found in the frame are known, and
    // before decompression starts, which needs them. Only empty slots are filled, so a frame's own
    // tables win.
    for (int i = 0; i < 2; ++i)
    {
        if (!d.dc_huff_tbl_ptrs[i])
        {
            d.dc_huff_tbl_ptrs[i] = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(&d));
            *d.dc_huff_tbl_ptrs[i] = standard.dc[i];
        }
        if (!d.ac_huff_tbl_ptrs[i])
        {
            d.ac_huff_tbl_ptrs[i] = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(&d));
            *d.ac_huff_tbl_ptrs[i] = standard.ac[i];
        }
    }
    // The output buffer was sized from the format, not from the picture. A 640 x 240 picture in a
    // 640 x 480 format is refused rather than partly filled, and a larger one cannot run past the
    // buffer.
    if (LONG(d.image_width) != out.width || LONG(d.image_height) != out.rows)
    {
        jpeg_destroy_decompress(&d);
        return ICERR_BADFORMAT;
    }
    // Reading the header sets a default colour space, so the choice has to follow it and precede
    // the start of decompression.
    d.out_color_space = out.bits == 32 ? JCS_EXT_BGRX : JCS_EXT_BGR;
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height)
    {
        LONG y = LONG(d.output_scanline);
        JSAMPROW row = RowOf(bits, out, y);
        jpeg_read_scanlines(&d, &row, 1);
        // libjpeg does not define the fourth byte of BGRX pixels, so it is made opaque, as
        // RowToBgr does.
        if (out.bits == 32)
            for (LONG x = 0; x < out.width; ++x)
                row[4 * x + 3] = 0xFF;
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return ICERR_OK;
}

/// What the encoder keeps across a failure (longjmp) of libjpeg.
struct EncodeState
{
    // Allocated by libjpeg's memory destination with malloc, and so released with free by
    // JpegEncode.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // One row of 24-bit BGR, 3 bytes per pixel, owned by JpegEncode.
    BYTE* line = nullptr;
};

// The state lives in the caller's frame because locals changed between setjmp and longjmp have no
// reliable value afterwards. `in` must have passed GeometryOf, `st->line` must hold width * 3
// bytes and `quality` is on libjpeg's scale of 1 to 100.
LRESULT JpegEncodeRows(const BITMAPINFOHEADER* in, const BYTE* data, int quality,
                       EncodeState* const st)
{
    Geometry g;
    GeometryOf(in, &g);
    const RGBQUAD* palette = ColoursOf(in);
    DWORD colours = g.bits == 8 ? DibColours(*in) : 0;
    jpeg_compress_struct c;
    JpegError err;
    c.err = jpeg_std_error(&err.base);
    err.base.error_exit = JpegFail;
    err.base.emit_message = JpegQuiet;
    jpeg_create_compress(&c);
    if (setjmp(err.jump))
    {
        jpeg_destroy_compress(&c);
        return ICERR_INTERNAL;
    }
    jpeg_mem_dest(&c, &st->buffer, &st->size);
    c.image_width = JDIMENSION(g.width);
    c.image_height = JDIMENSION(g.rows);
    c.input_components = 3;
    c.in_color_space = JCS_EXT_BGR;
    // The defaults depend on the input colour space set above and overwrite the quantisation
    // tables, so the quality comes after them.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height)
    {
        LONG y = LONG(c.next_scanline);
        // JPEG takes rows from the top, so bottom-up frames are read from their last stored row
        // backwards.
        const BYTE* src = data + g.stride * uint64_t(g.topDown ? y : g.rows - 1 - y);
        RowToBgr(src, g.bits, palette, colours, st->line, 24, g.width);
        JSAMPROW row = st->line;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return ICERR_OK;
}

/// Encodes a BI_RGB frame (8, 24 or 32 bits) into at most `room` bytes.
LRESULT JpegEncode(const BITMAPINFOHEADER* in, const BYTE* data, int quality, BYTE* out,
                   size_t room, size_t* written)
{
    Geometry g;
    if (!GeometryOf(in, &g))
        return ICERR_BADFORMAT;
    EncodeState st;
    st.line = static_cast<BYTE*>(std::malloc(size_t(g.width) * 3));
    if (!st.line)
        return ICERR_MEMORY;
    // The picture is built in libjpeg's own growing buffer and copied only if it fits, so `out` is
    // untouched when the result is larger than `room`. `*written` is set on success alone.
    LRESULT result = JpegEncodeRows(in, data, quality, &st);
    if (result == ICERR_OK)
    {
        if (st.size > room)
            result = ICERR_BADSIZE;
        else
        {
            std::memcpy(out, st.buffer, st.size);
            *written = st.size;
        }
    }
    std::free(st.buffer);
    std::free(st.line);
    return result;
}

// For 640 x 480 this is 1,843,200 + 65,536 = 1,908,736 bytes. At the pixel limit it is
// 402,718,720, which still fits 32 bits. The constant part covers the headers of tiny pictures.
uint64_t JpegRoom(const Geometry& g)
{
    // Far above what baseline JPEG of this size can take.
    return uint64_t(g.width) * uint64_t(g.rows) * 6 + 65536;
}

LRESULT MjpgMessage(UINT message, LPARAM lParam1, LPARAM lParam2)
{
    auto* in = reinterpret_cast<BITMAPINFOHEADER*>(lParam1);
    auto* out = reinterpret_cast<BITMAPINFOHEADER*>(lParam2);
    switch (message)
    {
    case ICM_GETINFO:
        return GetInfo(lParam1, lParam2, kMJPG, VIDCF_QUALITY, "MJPEG", "Motion JPEG");
    case ICM_GETDEFAULTQUALITY:
        // On the scale of 0 to 10000; ICM_COMPRESS divides by 100, giving JPEG quality 75.
        return SetValue(lParam1, 7500);
    case ICM_GETDEFAULTKEYFRAMERATE:
        return SetValue(lParam1, 1);
    case ICM_DECOMPRESS_QUERY:
    case ICM_DECOMPRESS_BEGIN:
        return JpegDecodeTo(in, out) ? ICERR_OK : ICERR_BADFORMAT;
    case ICM_DECOMPRESS_END:
    case ICM_DECOMPRESSEX_END:
    case ICM_COMPRESS_END:
        return ICERR_OK;
    case ICM_DECOMPRESS_GET_FORMAT:
    {
        if (!JpegInput(in))
            return ICERR_BADFORMAT;
        if (!out)
            return sizeof(BITMAPINFOHEADER);
        BITMAPINFOHEADER h{};
        h.biSize = sizeof h;
        h.biWidth = in->biWidth;
        h.biHeight = Rows(in->biHeight);
        h.biPlanes = 1;
        h.biBitCount = 24;
        h.biCompression = BI_RGB;
        h.biSizeImage = DWORD(DibStride(h.biWidth, 24) * uint64_t(h.biHeight));
        std::memcpy(out, &h, sizeof h);
        return ICERR_OK;
    }
    case ICM_DECOMPRESS:
    case ICM_DECOMPRESSEX:
    {
        const BITMAPINFOHEADER *fi, *fo;
        const void* data;
        void* bits;
        if (message == ICM_DECOMPRESS)
        {
            auto* d = reinterpret_cast<ICDECOMPRESS*>(lParam1);
            if (!d)
                return ICERR_BADPARAM;
            fi = d->lpbiInput, fo = d->lpbiOutput, data = d->lpInput, bits = d->lpOutput;
        }
        else
        {
            auto* d = reinterpret_cast<ICDECOMPRESSEX*>(lParam1);
            // FullFrame also rejects null formats, which JpegDecodeTo would accept for the output.
            if (!d || !FullFrame(*d))
                return ICERR_BADFORMAT;
            fi = d->lpbiSrc, fo = d->lpbiDst, data = d->lpSrc, bits = d->lpDst;
        }
        if (!JpegDecodeTo(fi, fo))
            return ICERR_BADFORMAT;
        if (fi->biSizeImage == 0)
            return ICERR_OK; // an empty frame repeats the last one
        if (!data || !bits)
            return ICERR_BADPARAM;
        Geometry g;
        // A null output format leaves `g` at zero, and JpegDecode then refuses the picture because
        // its size differs.
        GeometryOf(fo, &g);
        return JpegDecode(static_cast<const BYTE*>(data), fi->biSizeImage, g,
                          static_cast<BYTE*>(bits));
    }
    case ICM_DECOMPRESSEX_QUERY:
    case ICM_DECOMPRESSEX_BEGIN:
    {
        auto* d = reinterpret_cast<ICDECOMPRESSEX*>(lParam1);
        return d && JpegDecodeTo(d->lpbiSrc, d->lpbiDst) && FullFrame(*d) ? ICERR_OK
                                                                          : ICERR_BADFORMAT;
    }
    case ICM_COMPRESS_QUERY:
    case ICM_COMPRESS_BEGIN:
    {
        Geometry g;
        if (!IsRgb(in, {8, 24, 32}) || !GeometryOf(in, &g))
            return ICERR_BADFORMAT;
        if (out && (!IsJpegCode(out->biCompression) || out->biWidth != in->biWidth ||
                    Rows(out->biHeight) != Rows(in->biHeight)))
            return ICERR_BADFORMAT;
        return ICERR_OK;
    }
    case ICM_COMPRESS_GET_FORMAT:
    {
        Geometry g;
        if (!IsRgb(in, {8, 24, 32}) || !GeometryOf(in, &g))
            return ICERR_BADFORMAT;
        if (!out)
            return sizeof(BITMAPINFOHEADER);
        BITMAPINFOHEADER h{};
        h.biSize = sizeof h;
        h.biWidth = in->biWidth;
        h.biHeight = Rows(in->biHeight);
        h.biPlanes = 1;
        h.biBitCount = 24;
        h.biCompression = kMJPG;
        // A nominal figure of 3 bytes per pixel; ICM_COMPRESS replaces it with the real length of
        // each frame.
        h.biSizeImage = DWORD(uint64_t(g.width) * uint64_t(g.rows) * 3);
        std::memcpy(out, &h, sizeof h);
        return ICERR_OK;
    }
    case ICM_COMPRESS_GET_SIZE:
    {
        Geometry g;
        if (!IsRgb(in, {8, 24, 32}) || !GeometryOf(in, &g))
            return 0;
        return LRESULT(JpegRoom(g));
    }
    case ICM_COMPRESS:
    {
        auto* c = reinterpret_cast<ICCOMPRESS*>(lParam1);
        Geometry g;
        if (!c || !IsRgb(c->lpbiInput, {8, 24, 32}) || !GeometryOf(c->lpbiInput, &g) ||
            !c->lpbiOutput || !c->lpInput || !c->lpOutput)
            return ICERR_BADFORMAT;
        // The default value is tested first, since the cap at 10000 would turn it into quality
        // 100. Otherwise 7500 gives 75, and 0 to 99 would give 0, which is raised to 1.
        int quality = c->dwQuality == DWORD(ICQUALITY_DEFAULT)
                          ? 75
                          : std::clamp(int(std::min<DWORD>(c->dwQuality, 10000) / 100), 1, 100);
        size_t written = 0;
        // The message carries no buffer size, so lpOutput must have the room that
        // ICM_COMPRESS_GET_SIZE reported for the same input format.
        LRESULT r = JpegEncode(c->lpbiInput, static_cast<const BYTE*>(c->lpInput), quality,
                               static_cast<BYTE*>(c->lpOutput), size_t(JpegRoom(g)), &written);
        if (r != ICERR_OK)
            return r;
        c->lpbiOutput->biSizeImage = DWORD(written);
        if (c->lpckid)
            *c->lpckid = cktypeDIBcompressed;
        if (c->lpdwFlags)
            *c->lpdwFlags = AVIIF_KEYFRAME;
        return ICERR_OK;
    }
    default:
        return ICERR_UNSUPPORTED;
    }
}
} // namespace

// Entry point for uncompressed frames. DriverMessage goes first because DRV_OPEN and DRV_CLOSE
// manage the object behind `id`, which DibMessage never sees.
LRESULT CALLBACK DibDriver(DWORD_PTR id, HDRVR, UINT message, LPARAM lParam1, LPARAM lParam2)
{
    LRESULT result = 0;
    if (DriverMessage(id, message, lParam2, &result))
        return result;
    return DibMessage(message, lParam1, lParam2);
}

LRESULT CALLBACK MjpgDriver(DWORD_PTR id, HDRVR, UINT message, LPARAM lParam1, LPARAM lParam2)
{
    LRESULT result = 0;
    if (DriverMessage(id, message, lParam2, &result))
        return result;
    return MjpgMessage(message, lParam1, lParam2);
}
} // namespace mrv::avi
