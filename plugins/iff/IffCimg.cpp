// Maya CIMG pictures: the version, the tile header, tiles of colour (alpha,
// blue, green, red) and of depth, and the clipping planes.
#include "plugins/iff/IffChunks.h"

#include "base/pstream.h"
#include "image/ImageReaderWriter.h"
#include "render/Z_Buffer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
constexpr float kNoSurface = 1e30f;
constexpr uint32_t kNoSurfaceBits = 0x7149F2CA; // kNoSurface's bits
constexpr double kFarthestWritten = 1e20;
constexpr int kDepthBytes = 4;
constexpr long kBandLines = 64; // lines of a tile converted before they are spread
constexpr size_t kBandPad = 16; // floats: a cache line
static_assert(std::bit_cast<uint32_t>(kNoSurface) == kNoSurfaceBits);
constexpr long long kMaxRun = 128; // bytes one coded byte can give at most

/// Depths i0 .. i1 - 1 of one line of the four depth planes (the first at
/// p0, the others n bytes apart), as the reader stores them, into out. The
/// double division dominates: processors that have it take the build with
/// four-wide vectors.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
void DepthLine(const uint8_t* __restrict p0, size_t n, long i0, long i1, double nearPlane,
               double scale, float* __restrict out)
{
    const uint8_t* __restrict p1 = p0 + n;
    const uint8_t* __restrict p2 = p1 + n;
    const uint8_t* __restrict p3 = p2 + n;
    for (long i = i0; i < i1; ++i)
    {
        const uint32_t bits =
            uint32_t(p0[i]) << 24 | uint32_t(p1[i]) << 16 | uint32_t(p2[i]) << 8 | p3[i];
        float v;
        std::memcpy(&v, &bits, 4);
        // No surface chosen by mask, so that the loop has no branch.
        const float depth = float((-1.0 / double(v) - nearPlane) * scale);
        uint32_t d;
        std::memcpy(&d, &depth, 4);
        const uint32_t surface = (bits & 0x7FFFFFFFu) != 0 ? ~0u : 0u;
        const uint32_t stored = (d & surface) | (kNoSurfaceBits & ~surface);
        std::memcpy(&out[i], &stored, 4);
    }
}

/// Columns i0 .. i1 - 1 of `lines` lines of a band (lines `stride` floats
/// apart) into the depth columns: column i of the band goes to
/// columns[i] - k for line k.
void SpreadColumns(const float* band, size_t stride, long lines, long i0, long i1,
                   float* const* columns)
{
    long i = i0;
#if defined(__SSE2__)
    // Blocks of four lines by four columns, turned with four registers.
    for (; i + 4 <= i1; i += 4)
    {
        long k = 0;
        for (; k + 4 <= lines; k += 4)
        {
            const float* in = band + size_t(k) * stride + size_t(i);
            __m128 r0 = _mm_loadu_ps(in), r1 = _mm_loadu_ps(in + stride),
                   r2 = _mm_loadu_ps(in + 2 * stride), r3 = _mm_loadu_ps(in + 3 * stride);
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            // Line k + 3 lies lowest in the column.
            constexpr int kReversed = _MM_SHUFFLE(0, 1, 2, 3);
            _mm_storeu_ps(columns[i] - k - 3, _mm_shuffle_ps(r0, r0, kReversed));
            _mm_storeu_ps(columns[i + 1] - k - 3, _mm_shuffle_ps(r1, r1, kReversed));
            _mm_storeu_ps(columns[i + 2] - k - 3, _mm_shuffle_ps(r2, r2, kReversed));
            _mm_storeu_ps(columns[i + 3] - k - 3, _mm_shuffle_ps(r3, r3, kReversed));
        }
        for (; k < lines; ++k)
            for (long j = i; j < i + 4; ++j)
                columns[j][-k] = band[size_t(k) * stride + size_t(j)];
    }
#endif
    for (; i < i1; ++i)
        for (long k = 0; k < lines; ++k)
            columns[i][-k] = band[size_t(k) * stride + size_t(i)];
}

struct Tile
{
    uint16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int width() const { return x2 - x1 + 1; }
    int height() const { return y2 - y1 + 1; }
    size_t pixels() const { return size_t(width()) * size_t(height()); }
};

/// The tile's corners, refused unless they lie in the picture in order.
bool ReadTile(IffChunk& c, const CimgHeader& h, Tile& t)
{
    uint8_t b[8];
    if (!c.read(b, 8))
        return false;
    t.x1 = uint16_t(b[0] << 8 | b[1]);
    t.y1 = uint16_t(b[2] << 8 | b[3]);
    t.x2 = uint16_t(b[4] << 8 | b[5]);
    t.y2 = uint16_t(b[6] << 8 | b[7]);
    return t.x2 >= t.x1 && t.y2 >= t.y1 && t.x2 < h.width && t.y2 < h.height;
}

/// N pixels of C byte channels: planes one after another when compressed,
/// interleaved when raw; `planar` receives them plane by plane (kept from
/// tile to tile, with the chunk's bytes in `data`, so that no tile
/// allocates). Bytes the data does not reach are 0.
bool ReadChannels(IffChunk& c, const CimgHeader& h, size_t pixels, int channels,
                  std::vector<uint8_t>& data, std::vector<uint8_t>& planar)
{
    if (!c.read_rest(data))
        return false;
    // Data that cannot fill the tile is refused before the tile is made.
    const long long bytes = static_cast<long long>(pixels) * channels;
    const long long mostPerByte = h.compression == 1 ? kMaxRun : 1;
    if (bytes > static_cast<long long>(data.size()) * mostPerByte)
        return false;
    const uint8_t* end = data.data() + data.size();
    if (h.compression == 1)
    {
        planar.resize(size_t(bytes));
        const uint8_t* p = data.data();
        if (!IffDecode(IffCoding::Maya, p, end, planar.data(), planar.size()))
        {
            // Short data: what it decodes, and zeros after.
            std::fill(planar.begin(), planar.end(), uint8_t(0));
            p = data.data();
            IffDecode(IffCoding::Maya, p, end, planar.data(), planar.size());
        }
        return true;
    }
    planar.assign(size_t(bytes), 0);
    const uint8_t* p = data.data();
    std::vector<uint8_t> interleaved(planar.size(), 0);
    IffDecode(IffCoding::Raw, p, end, interleaved.data(), interleaved.size());
    for (size_t i = 0; i < pixels; ++i)
        for (int k = 0; k < channels; ++k)
            planar[size_t(k) * pixels + i] = interleaved[i * size_t(channels) + size_t(k)];
    return true;
}

bool ReadVersion(IffChunk&, IffContext&)
{
    return true;
}

bool WriteVersion(IffChunkWriter& c, IffContext&)
{
    for (uint8_t b : {0, 1, 0, 1})
        c.put(b);
    return true;
}

bool ReadCimgHeader(IffChunk& c, IffContext& x)
{
    CimgHeader& h = x.tiles;
    c.get(h.width);
    c.get(h.height);
    c.get(h.prnum);
    c.get(h.prden);
    c.get(h.flags);
    c.get(h.bytes);
    c.get(h.tiles);
    c.get(h.compression);
    c.get(h.reserved[0]);
    c.get(h.reserved[1]);
    x.tilesRead = true;
    return true;
}

bool WriteCimgHeader(IffChunkWriter& c, IffContext& x)
{
    const CimgHeader& h = x.tiles;
    c.put(h.width);
    c.put(h.height);
    c.put(h.prnum);
    c.put(h.prden);
    c.put(h.flags);
    c.put(h.bytes);
    c.put(h.tiles);
    c.put(h.compression);
    c.put(h.reserved[0]);
    c.put(h.reserved[1]);
    return true;
}

/// n pixels of one line of colour planes (alpha may be null) into `out`
/// as blue, green, red and, with four bytes a pixel, alpha. Three-byte
/// lines may be written up to two bytes past their end.
template <int Bytes>
void InterleaveColor(const uint8_t* __restrict a, const uint8_t* __restrict b,
                     const uint8_t* __restrict g, const uint8_t* __restrict r, int n,
                     uint8_t* __restrict out)
{
    int i = 0;
#if defined(__SSE2__)
    // Sixteen pixels at a time: blue with green and red with alpha paired,
    // then the pairs joined into four-byte pixels.
    const __m128i zero = _mm_setzero_si128();
    const __m128i low3 = _mm_set1_epi64x(0xFFFFFF), high3 = _mm_set1_epi64x(0xFFFFFF000000);
    for (; i + 16 <= n; i += 16)
    {
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i vg = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + i));
        const __m128i vr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i));
        const __m128i va =
            Bytes == 4 && a ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)) : zero;
        const __m128i bgLow = _mm_unpacklo_epi8(vb, vg), bgHigh = _mm_unpackhi_epi8(vb, vg);
        const __m128i raLow = _mm_unpacklo_epi8(vr, va), raHigh = _mm_unpackhi_epi8(vr, va);
        const __m128i quads[4] = {
            _mm_unpacklo_epi16(bgLow, raLow), _mm_unpackhi_epi16(bgLow, raLow),
            _mm_unpacklo_epi16(bgHigh, raHigh), _mm_unpackhi_epi16(bgHigh, raHigh)};
        uint8_t* o = out + size_t(i) * Bytes;
        for (int q = 0; q < 4; ++q)
        {
            if constexpr (Bytes == 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16 * q), quads[q]);
            else
            {
                // Two pixels a half: six bytes each, stored eight wide.
                const __m128i packed =
                    _mm_or_si128(_mm_and_si128(quads[q], low3),
                                 _mm_and_si128(_mm_srli_epi64(quads[q], 8), high3));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 12 * q), packed);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 12 * q + 6),
                                 _mm_unpackhi_epi64(packed, packed));
            }
        }
    }
#endif
    for (out += size_t(i) * Bytes; i < n; ++i, out += Bytes)
    {
        out[0] = b[i];
        out[1] = g[i];
        out[2] = r[i];
        if constexpr (Bytes == 4)
            out[3] = a ? a[i] : 0;
    }
}

bool ReadColor(IffChunk& c, IffContext& x)
{
    const CimgHeader& h = x.tiles;
    if (!x.tilesRead || !x.reader || h.compression > 1)
        return false;
    Tile t;
    if (!ReadTile(c, h, t))
        return false;
    const int channels = (h.flags & (CimgHeader::HasRgb | CimgHeader::HasAlpha)) ==
                                 (CimgHeader::HasRgb | CimgHeader::HasAlpha)
                             ? 4
                             : 3;
    const size_t n = t.pixels();
    std::vector<uint8_t>& planes = x.planes;
    if (!ReadChannels(c, h, n, channels, x.chunkBytes, planes))
        return false;
    // Planes alpha (with four channels), blue, green, red.
    const uint8_t* a = channels == 4 ? planes.data() : nullptr;
    const uint8_t* b = planes.data() + (channels == 4 ? n : 0);
    const uint8_t* g = b + n;
    const uint8_t* r = g + n;
    // Lines go straight into an RGB or RGBA image in its own layout; any
    // other image takes RGBA lines through the helper's conversion.
    const int layout = AbstractImage::Layout(x.reader->image_format());
    const bool direct = layout == AbstractImage::RGB || layout == AbstractImage::RGBAlpha;
    const int bytes = direct && layout == AbstractImage::RGB ? 3 : 4;
    const size_t width = size_t(t.width());
    x.line.resize(width * 4);
    uint8_t* row = x.line.data();
    for (int y = 0; y < t.height(); ++y)
    {
        const size_t at = size_t(y) * width;
        if (bytes == 3)
            InterleaveColor<3>(nullptr, b + at, g + at, r + at, t.width(), row);
        else
            InterleaveColor<4>(a ? a + at : nullptr, b + at, g + at, r + at, t.width(), row);
        const int line = int(h.height) - 1 - (t.y1 + y);
        if (direct)
            x.reader->set_image_line(t.x1, line, t.width(), row);
        else
            x.reader->set_line(t.x1, line, t.width(), row);
    }
    return true;
}

bool ReadDepth(IffChunk& c, IffContext& x)
{
    const CimgHeader& h = x.tiles;
    if (!x.tilesRead || !x.reader)
        return false;
    if (!x.zbuffer)
        return true;
    if (h.compression > 1)
        return false;
    Tile t;
    if (!ReadTile(c, h, t))
        return false;
    const size_t n = t.pixels();
    std::vector<uint8_t>& planes = x.planes;
    if (!ReadChannels(c, h, n, kDepthBytes, x.chunkBytes, planes))
        return false;
    Z_Buffer& z = *x.zbuffer;
    // Lines of the tile are converted a band at a time (the compiler
    // vectorises it), then each column of the band goes to its depth column
    // in one stretch: the depths are stored a column at a time, and columns
    // lie a power of two apart, which defeats the cache when written across.
    // The band's lines lie a little more than a power of two apart for the
    // same reason.
    const bool plain = z.getMetaClass() == &Z_Buffer::gMetaClass_ && z.getRows() >= z.get_width() &&
                       z.getCols() >= z.get_height();
    const long top = long(h.height) - x.origin.y - t.y1 - 1; // row of the tile's first line
    const long y0 = std::max(0L, top - z.get_height() + 1),
               y1 = std::min<long>(t.height(), top + 1);
    const long i0 = std::max(0L, long(x.origin.x) - long(t.x1)),
               i1 = std::min<long>(t.width(), z.get_width() + x.origin.x - t.x1);
    if (y0 >= y1 || i0 >= i1)
        return true;
    const double nearPlane = x.nearPlane, scale = x.depthScale;
    const size_t width = size_t(t.width());
    const size_t stride = (width + kBandPad - 1) / kBandPad * kBandPad + kBandPad;
    const long bandLines = std::min<long>(kBandLines, y1 - y0);
    x.depthBand.resize(stride * size_t(bandLines));
    float* band = x.depthBand.data();
    x.depthColumns.resize(width);
    float** columns = x.depthColumns.data();
    for (long b0 = y0; b0 < y1; b0 += kBandLines)
    {
        const long lines = std::min<long>(kBandLines, y1 - b0);
        for (long k = 0; k < lines; ++k)
        {
            const size_t at = size_t(b0 + k) * width;
            DepthLine(&planes[at], n, i0, i1, nearPlane, scale, band + size_t(k) * stride);
        }
        if (plain)
        {
            for (long i = i0; i < i1; ++i)
                columns[size_t(i)] = z[long(t.x1) + i - x.origin.x] + (top - b0);
            SpreadColumns(band, stride, lines, i0, i1, columns);
            continue;
        }
        for (long i = i0; i < i1; ++i)
        {
            const long col = long(t.x1) + i - x.origin.x;
            for (long k = 0; k < lines; ++k)
                z.SetDepth(col, top - b0 - k, band[size_t(k) * stride + size_t(i)]);
        }
    }
    return true;
}

bool ReadClipping(IffChunk& c, IffContext& x)
{
    c.get(x.nearPlane);
    c.get(x.farPlane);
    return true;
}

bool WriteClipping(IffChunkWriter& c, IffContext& x)
{
    c.put(x.nearPlane);
    c.put(x.farPlane);
    return true;
}

void WriteTileCorners(IffChunkWriter& c, const Tile& t)
{
    c.put(t.x1);
    c.put(t.y1);
    c.put(t.x2);
    c.put(t.y2);
}

/// Writes planes of N bytes each: coded plane by plane, or interleaved raw.
void WriteChannels(IffChunkWriter& c, const std::vector<uint8_t>& planes, size_t n, int channels,
                   bool compress, std::vector<uint8_t>& out)
{
    out.clear();
    if (compress)
        for (int k = 0; k < channels; ++k)
            IffEncode(IffCoding::Maya, planes.data() + size_t(k) * n, n, out);
    else
    {
        out.resize(planes.size());
        for (size_t i = 0; i < n; ++i)
            for (int k = 0; k < channels; ++k)
                out[i * size_t(channels) + size_t(k)] = planes[size_t(k) * n + i];
    }
    c.stream().writeBytes(out.data(), out.size());
}

bool WriteColor(IffChunkWriter& c, IffContext& x)
{
    const Tile t{x.tile[0], x.tile[1], x.tile[2], x.tile[3]};
    const AbstractImage& image = *x.source;
    const int height = image.get_height();
    WriteTileCorners(c, t);
    const size_t n = t.pixels();
    std::vector<uint8_t> planes(n * 4);
    std::vector<uint8_t> line(size_t(t.width()) * 4);
    ImageWriteHelper helper(&image, AbstractImage::RGBAlpha, image.get_width(), height, nullptr);
    for (int y = 0; y < t.height(); ++y)
    {
        helper.get_line(t.x1, height - 1 - (t.y1 + y), t.width(), line.data());
        for (int i = 0; i < t.width(); ++i)
        {
            const size_t at = size_t(y) * size_t(t.width()) + size_t(i);
            const uint8_t* p = &line[size_t(i) * 4];
            planes[at] = p[3];
            planes[n + at] = p[0];
            planes[2 * n + at] = p[1];
            planes[3 * n + at] = p[2];
        }
    }
    WriteChannels(c, planes, n, 4, x.compress, x.chunkBytes);
    return true;
}

/// One line of depths (width of them) into the four depth planes (the
/// first at p0, the others n bytes apart), as the writer stores them. The
/// double division dominates: processors that have it take the build with
/// four-wide vectors.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
void DepthBytes(const float* __restrict in, size_t width, double nearPlane, double scale,
                uint8_t* __restrict p0, size_t n)
{
    uint8_t* __restrict p1 = p0 + n;
    uint8_t* __restrict p2 = p1 + n;
    uint8_t* __restrict p3 = p2 + n;
    for (size_t i = 0; i < width; ++i)
    {
        // Stored as -1 / (distance from the eye); the reader takes the near
        // distance off again. Beyond the farthest written, 0, chosen by
        // mask so that the loop has no branch.
        const double d = double(in[i]) * scale;
        const float v = float(-1.0 / (d + nearPlane));
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        bits &= d > kFarthestWritten ? 0u : ~0u;
        p0[i] = uint8_t(bits >> 24);
        p1[i] = uint8_t(bits >> 16);
        p2[i] = uint8_t(bits >> 8);
        p3[i] = uint8_t(bits);
    }
}

/// `lines` depths down each of the columns i0 .. i1 - 1 (column i from
/// columns[i] downwards) into a band, line k at band + k * stride.
void GatherColumns(float* const* columns, long i0, long i1, long lines, float* band, size_t stride)
{
    long i = i0;
#if defined(__SSE2__)
    // Blocks of four columns by four lines, turned with four registers.
    constexpr int kReversed = _MM_SHUFFLE(0, 1, 2, 3);
    for (; i + 4 <= i1; i += 4)
    {
        long k = 0;
        for (; k + 4 <= lines; k += 4)
        {
            // Line k + 3 lies lowest in the column.
            __m128 r0 = _mm_loadu_ps(columns[i] - k - 3), r1 = _mm_loadu_ps(columns[i + 1] - k - 3),
                   r2 = _mm_loadu_ps(columns[i + 2] - k - 3),
                   r3 = _mm_loadu_ps(columns[i + 3] - k - 3);
            r0 = _mm_shuffle_ps(r0, r0, kReversed);
            r1 = _mm_shuffle_ps(r1, r1, kReversed);
            r2 = _mm_shuffle_ps(r2, r2, kReversed);
            r3 = _mm_shuffle_ps(r3, r3, kReversed);
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            float* out = band + size_t(k) * stride + size_t(i);
            _mm_storeu_ps(out, r0);
            _mm_storeu_ps(out + stride, r1);
            _mm_storeu_ps(out + 2 * stride, r2);
            _mm_storeu_ps(out + 3 * stride, r3);
        }
        for (; k < lines; ++k)
            for (long j = i; j < i + 4; ++j)
                band[size_t(k) * stride + size_t(j)] = columns[j][-k];
    }
#endif
    for (; i < i1; ++i)
        for (long k = 0; k < lines; ++k)
            band[size_t(k) * stride + size_t(i)] = columns[i][-k];
}

bool WriteDepth(IffChunkWriter& c, IffContext& x)
{
    const Tile t{x.tile[0], x.tile[1], x.tile[2], x.tile[3]};
    const Z_Buffer& z = *x.sourceDepth;
    const int height = z.get_height();
    WriteTileCorners(c, t);
    const size_t n = t.pixels();
    std::vector<uint8_t>& planes = x.planes;
    planes.resize(n * kDepthBytes);
    // A band of lines at a time: each column's stretch is read in one go
    // (the depths are stored a column at a time) and turned into the
    // band's lines, lying a little more than a power of two apart, which
    // are then coded into the planes.
    const bool plain = z.getMetaClass() == &Z_Buffer::gMetaClass_;
    const long top = height - 1 - t.y1; // row of the tile's first line
    const size_t width = size_t(t.width());
    const size_t stride = (width + kBandPad - 1) / kBandPad * kBandPad + kBandPad;
    const double nearPlane = x.nearPlane, scale = x.depthScale;
    x.depthBand.resize(stride * size_t(std::min<long>(kBandLines, t.height())));
    float* band = x.depthBand.data();
    for (long b0 = 0; b0 < t.height(); b0 += kBandLines)
    {
        const long lines = std::min<long>(kBandLines, t.height() - b0);
        // Columns in the store are gathered in blocks; any other column
        // depth by depth.
        long run = 0; // columns in the store from the last one not
        x.depthColumns.resize(width);
        for (size_t i = 0; i <= width; ++i)
        {
            const long col = t.x1 + long(i);
            const bool direct = i < width && plain && col < z.getRows() && top - b0 < z.getCols() &&
                                top - b0 - lines + 1 >= 0;
            if (direct)
            {
                x.depthColumns[i] = const_cast<float*>(z[col]) + (top - b0);
                ++run;
                continue;
            }
            GatherColumns(x.depthColumns.data(), long(i) - run, long(i), lines, band, stride);
            run = 0;
            if (i < width)
                for (long k = 0; k < lines; ++k)
                    band[size_t(k) * stride + i] = z.GetDepth(col, top - b0 - k);
        }
        for (long k = 0; k < lines; ++k)
            DepthBytes(band + size_t(k) * stride, width, nearPlane, scale,
                       &planes[size_t(b0 + k) * width], n);
    }
    WriteChannels(c, planes, n, kDepthBytes, x.compress, x.chunkBytes);
    return true;
}
} // namespace

const IffChunkHandler kCimgHandlers[5] = {
    {IffId("CLPZ"), ReadClipping, WriteClipping}, {IffId("FVER"), ReadVersion, WriteVersion},
    {IffId("RGBA"), ReadColor, WriteColor},       {IffId("TBHD"), ReadCimgHeader, WriteCimgHeader},
    {IffId("ZBUF"), ReadDepth, WriteDepth},
};

bool IffWriteCimg(opstream& s, IffContext& x)
{
    const AbstractImage& image = *x.source;
    const int w = image.get_width(), h = image.get_height();
    const int tx = (w + 255) / 256, ty = (h + 255) / 256;
    const int tw = (w + tx - 1) / tx, th = (h + ty - 1) / ty;
    CimgHeader& hd = x.tiles;
    hd.width = uint32_t(w);
    hd.height = uint32_t(h);
    hd.flags =
        CimgHeader::HasRgb | CimgHeader::HasAlpha | (x.sourceDepth ? CimgHeader::HasDepth : 0);
    hd.tiles = uint16_t(tx * ty);
    hd.compression = x.compress ? 1 : 0;
    constexpr int kAlign = 2; // four bytes
    IffChunkWriter form(s, kAlign, IffId("FOR4"), IffId("CIMG"));
    IffWriteChunk(s, kAlign, IffId("FVER"), x);
    IffWriteChunk(s, kAlign, IffId("TBHD"), x);
    IffChunkWriter bitmap(s, kAlign, IffId("FOR4"), IffId("TBMP"));
    for (int j = 0; j < ty; ++j)
        for (int i = 0; i < tx; ++i)
        {
            x.tile[0] = uint16_t(i * tw);
            x.tile[1] = uint16_t(j * th);
            x.tile[2] = uint16_t(std::min(w, (i + 1) * tw) - 1);
            x.tile[3] = uint16_t(std::min(h, (j + 1) * th) - 1);
            IffWriteChunk(s, kAlign, IffId("RGBA"), x);
            if (x.sourceDepth)
                IffWriteChunk(s, kAlign, IffId("ZBUF"), x);
        }
    bitmap.close();
    IffWriteChunk(s, kAlign, IffId("CLPZ"), x);
    form.close();
    return !s.fail();
}
