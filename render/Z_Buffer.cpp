/*
 * Draws depth-tested pixels, lines, rows and triangles into a colour picture, and saves, loads and
 * packs the picture together with its depths. Triangles break down into HLine rows, lines into
 * single pixels, and each pixel is checked against the buffer's bounds before its depth is
 * compared. A colour write that passes stores the new depth as well, while XOR drawing leaves the
 * depth alone. The picture is width by height but the matrix is width rows of height columns, so
 * the two must be resized together; inside() tests against both sizes. The draw surface may be
 * owned or borrowed, and is never copied along with the buffer.
 */
#include "render/Z_Buffer.h"

#include "render/RasterLines.h"
#include "render/RendModule.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

// write, readDepths, Pack and Unpack move floats as plain bytes with no conversion, so the byte
// order of the machine is the byte order of the data.
static_assert(std::endian::native == std::endian::little,
              "depths are stored as raw little-endian floats");

namespace
{
// Written by write() and the highest version read() accepts. read() tests for 3 by its literal
// value, so raising this number also needs a matching branch there.
constexpr uint8_t kZBufferVersion = 3;

// Builder handed to the meta class macro below. A 0 by 0 buffer is enough, because read,
// start_read and resize all set the size afterwards.
GRTTIObject* BuildZBuffer()
{
    return new Z_Buffer(0, 0, AbstractImage::RGB);
}

/// Every pixel of a picture, opaque (the fourth byte of 32-bit pictures is
/// a transparency here).
void FillOpaque(PixelMap& map, const RGB_Color& c)
{
    if (AbstractImage::Layout(map.get_format()) != AbstractImage::RGBAlpha)
    {
        map.full_fill(c);
        return;
    }
    // Without pixels there are no row addresses to write through.
    if (!map.has_pixels())
        return;
    const RGBA_Color v(c);
    for (int y = 0; y < map.get_height(); ++y)
    {
        RGBA_Color* row = reinterpret_cast<RGBA_Color*>(map.get_pixels_address(y));
        std::fill(row, row + map.get_width(), v);
    }
}

// Never returns, so callers need no return after it and the checks that follow may rely on the
// tested condition.
[[noreturn]] void Refuse(const char* why)
{
    throw InvalidPStream_Exception(GString("Depth buffer: ") + why);
}
/// Every depth of the matrix set to `depth`: the first column filled, the
/// others copied from it in bulk (faster than the element loop).
void FillDepths(FMatrix& m, float depth)
{
    // m[0] exists only when there is at least one row. A 640 by 480 buffer gives 640 rows of 480
    // floats here.
    if (m.getRows() <= 0 || m.getCols() <= 0)
        return;
    float* first = m[0];
    std::fill_n(first, m.getCols(), depth);
    for (long r = 1; r < m.getRows(); ++r)
        std::memcpy(m[r], first, size_t(m.getCols()) * sizeof(float));
}
} // namespace

G_IMPLEMENT_META_BUILDER(Z_Buffer, PixelMap, &g_hRendModule, &BuildZBuffer)

Z_BufferDrawSurface::~Z_BufferDrawSurface() = default;

// Fallback for surfaces with no faster way to draw a run. A count of zero or less draws nothing.
void Z_BufferDrawSurface::hline(long x, long y, long count, const RGB_Color& c)
{
    for (long i = 0; i < count; ++i)
        put_pixel(x + i, y, c);
}

// --- life --------------------------------------------------------------------------------

Z_Buffer::Z_Buffer(long width, long height, AbstractImage::MapFormat format)
    : PixelMap(int(std::max(0L, width)), int(std::max(0L, height)), format, nullptr),
      FMatrix(int(std::max(0L, width)), int(std::max(0L, height)))
{
    // During construction virtual calls stop at this class, so a derived buffer's own FillDepth is
    // not run here and it must set up its extra state itself. The allowed depths already hold
    // their defaults at this point.
    ClearBuffer(RGB_Color());
}

// The surface pointer and its ownership flag keep their defaults, so two buffers never delete the
// same surface.
Z_Buffer::Z_Buffer(const Z_Buffer& other)
    : PixelMap(other), FMatrix(other), m_minAllowedDepth(other.m_minAllowedDepth),
      m_maxAllowedDepth(other.m_maxAllowedDepth)
{
}

Z_Buffer& Z_Buffer::operator=(const Z_Buffer& other)
{
    // copyPicture may call init on this picture, which must not happen while it is also the
    // source.
    if (&other == this)
        return *this;
    copyPicture(other);
    FMatrix::operator=(static_cast<const FMatrix&>(other));
    return *this;
}

Z_Buffer::~Z_Buffer()
{
    // Deletes an owned surface and merely forgets a borrowed one.
    set_draw_surface(nullptr, false);
}

void Z_Buffer::copyPicture(const PixelMap& picture)
{
    // An indexed picture is initialised again even at equal size and format, because init is also
    // what passes the source's palette on.
    if (picture.get_width() != PixelMap::get_width() ||
        picture.get_height() != PixelMap::get_height() ||
        picture.get_format() != PixelMap::get_format() || Layout(picture.get_format()) == Index)
        init(picture.get_width(), picture.get_height(), picture.get_format(),
             picture.get_palette());
    PixelMap::copy(picture);
}

void Z_Buffer::set_draw_surface(Z_BufferDrawSurface* surface, bool owns)
{
    // Setting the same surface again changes only the ownership flag; deleting it here would leave
    // the buffer holding a dead pointer.
    if (m_drawSurface && m_ownsDrawSurface && m_drawSurface != surface)
        delete m_drawSurface;
    m_drawSurface = surface;
    m_ownsDrawSurface = owns;
}

void Z_Buffer::resize(long width, long height)
{
    width = std::max(0L, width);
    height = std::max(0L, height);
    // Nothing is cleared when the size already fits, so callers that want an empty buffer must
    // clear it themselves. The matrix is compared too, since it is resized separately from the
    // picture.
    if (width == PixelMap::get_width() && height == PixelMap::get_height() && getRows() == width &&
        getCols() == height)
        return;
    PixelMap::resize(int(width), int(height));
    FMatrix::resize(width, height, false);
    // New depths are empty, not at the eye.
    FillDepths(*this, EmptyDepth);
}

GStreamable* Z_Buffer::clone() const
{
    return new Z_Buffer(*this);
}

// The flag is ignored: the copy is a full one either way.
GStreamable* Z_Buffer::clone(bool) const
{
    return clone();
}

int Z_Buffer::get_buffer_format() const
{
    return BF_Z_Buffer;
}

void Z_Buffer::start_read(MapFormat format, int width, int height, const GPalette* palette)
{
    // The matrix must follow the picture's new size, with negative sizes taken as 0, or the depth
    // rows would no longer match the picture's columns.
    PixelMap::start_read(format, width, height, palette);
    FMatrix::resize(std::max(0, width), std::max(0, height), false);
    FillDepths(*this, EmptyDepth);
}

// --- pixels ------------------------------------------------------------------------------

void Z_Buffer::SetPixel(long x, long y, const RGB_Color& c)
{
    set_pixel(int(x), int(y), c);
}

// Unlike SetPixel, this tells the draw surface itself. PutRGBAPixel and PutGFPixel end here and so
// must not mirror the colour a second time.
void Z_Buffer::SetRGBAPixel(long x, long y, const RGBA_Color& c)
{
    if (!inside(x, y))
        return;
    set_pixel(int(x), int(y), c);
    if (m_drawSurface)
        m_drawSurface->put_pixel(x, y, RGB_Color(c));
}

// Outside the buffer the depth reads as the nearest possible one, so any larger depth compared
// with it counts as hidden.
float Z_Buffer::GetDepth(long x, long y) const
{
    return inside(x, y) ? (*this)[x][y] : -EmptyDepth;
}

void Z_Buffer::SetDepth(long x, long y, float depth)
{
    if (inside(x, y))
        (*this)[x][y] = depth;
}

void Z_Buffer::PutPixel(long x, long y, float depth, const RGB_Color& c)
{
    // The order matters: passes() indexes the matrix without a check of its own. A NaN depth fails
    // both of its comparisons and is dropped.
    if (!inside(x, y) || !passes(x, y, depth))
        return;
    SetDepth(x, y, depth);
    SetPixel(x, y, c);
    if (m_drawSurface)
        m_drawSurface->put_pixel(x, y, c);
}

void Z_Buffer::PutRGBAPixel(long x, long y, float depth, const RGBA_Color& c)
{
    if (!inside(x, y) || !passes(x, y, depth))
        return;
    // The old pixel is read before anything is written, since the result mixes both. An alpha of 0
    // gives the new colour and 255 keeps the old one, yet the depth is stored in either case. With
    // alpha 64, new 200 over old 100 gives (200 * 191 + 100 * 64) / 255 = 174, and an old
    // transparency of 128 becomes 64 * 128 / 255 = 32.
    const RGBA_Color old = get_rgba(int(x), int(y));
    const unsigned a = c.alpha;
    auto mix = [a](unsigned n, unsigned o)
    { return (unsigned char)((n * (255 - a) + o * a) / 255); };
    const RGBA_Color result(mix(c.red, old.red), mix(c.green, old.green), mix(c.blue, old.blue),
                            (unsigned char)(a * old.alpha / 255));
    SetDepth(x, y, depth);
    SetRGBAPixel(x, y, result);
}

void Z_Buffer::PutGFPixel(long x, long y, float depth, const GFColor& c, float opacity)
{
    if (!inside(x, y) || !passes(x, y, depth))
        return;
    // With opacity 0.25, a new red of 0 over an old red of 255 gives 0.75 before conversion back
    // to a byte.
    const RGBA_Color result = Blend(get_rgba(int(x), int(y)), c, opacity);
    SetDepth(x, y, depth);
    SetRGBAPixel(x, y, result);
}

void Z_Buffer::XorPixel(long x, long y, float depth, const RGB_Color& c)
{
    if (!inside(x, y) || !passes(x, y, depth))
        return;
    // As the depth stays as it was, the same call made again passes the same test and XORs the
    // colour back, provided nothing nearer was drawn in between.
    xor_pixel(int(x), int(y), c);
    if (m_drawSurface)
        m_drawSurface->xor_pixel(x, y, c);
}

// --- lines and fills ---------------------------------------------------------------------

void Z_Buffer::Line(long x1, long y1, float z1, long x2, long y2, float z2, const RGBA_Color& c,
                    bool xor_mode)
{
    // x is bounded by the matrix rows and y by its columns. The pixel methods check each position
    // again, which also covers the picture's own size.
    const int64_t clip[4] = {0, 0, getRows(), getCols()};
    mrv_raster::WalkLine(x1, y1, z1, x2, y2, z2, clip,
                         [&](int64_t x, int64_t y, float z)
                         {
                             // XOR mode drops the fourth byte of the colour, so transparency plays
                             // no part in it.
                             if (xor_mode)
                                 XorPixel(long(x), long(y), z, RGB_Color(c));
                             else
                                 PutRGBAPixel(long(x), long(y), z, c);
                         });
}

void Z_Buffer::Line(long x1, long y1, float z1, long x2, long y2, float z2, const RGB_Color& c,
                    bool xor_mode)
{
    const int64_t clip[4] = {0, 0, getRows(), getCols()};
    mrv_raster::WalkLine(x1, y1, z1, x2, y2, z2, clip,
                         [&](int64_t x, int64_t y, float z)
                         {
                             if (xor_mode)
                                 XorPixel(long(x), long(y), z, c);
                             else
                                 PutPixel(long(x), long(y), z, c);
                         });
}

void Z_Buffer::HLine(long x1, long y, float z1, long x2, float z2, const RGB_Color& c,
                     bool xor_mode)
{
    const long width = std::min<long>(getRows(), PixelMap::get_width());
    if (y < 0 || y >= std::min<long>(getCols(), PixelMap::get_height()))
        return;
    // Taken before the ends are swapped, which is harmless because swapping both ends leaves the
    // quotient unchanged. From x 10, depth 1.0 to x 0, depth 0.5 the slope is 0.05, and after the
    // swap x 4 gets 0.5 + 4 * 0.05 = 0.7. A row of one pixel takes z1 and avoids a division by
    // zero.
    const double slope = x1 == x2 ? 0.0 : (double(z2) - double(z1)) / (double(x2) - double(x1));
    if (x2 < x1)
    {
        std::swap(x1, x2);
        std::swap(z1, z2);
    }
    // Only the loop range is clipped. x1 keeps its place, so depths in a partly hidden row are the
    // same as in the full one.
    const long first = std::max(0L, x1), last = std::min(width - 1, x2);
    if (first > last)
        return;
    auto depthAt = [&](long x) { return float(double(z1) + slope * double(x - x1)); };
    if (xor_mode)
    {
        for (long x = first; x <= last; ++x)
            XorPixel(x, y, depthAt(x), c);
        return;
    }
    long run = -1; // start of the current run of written pixels
    // Depths are stored pixel by pixel, but colours are drawn a run at a time. `end` is the first
    // pixel after the run: if 3, 4 and 5 pass and 6 fails, flush(6) draws 3 to 5 in the picture
    // and sends the surface a count of 3.
    auto flush = [&](long end)
    {
        if (run < 0)
            return;
        hline(int(run), int(y), int(end - 1), c, 0);
        if (m_drawSurface)
            m_drawSurface->hline(run, y, end - run, c);
        run = -1;
    };
    for (long x = first; x <= last; ++x)
    {
        const float depth = depthAt(x);
        if (passes(x, y, depth))
        {
            SetDepth(x, y, depth);
            if (run < 0)
                run = x;
        }
        else
            flush(x);
    }
    // Closes a run that reaches the end of the row, which no failing pixel has ended.
    flush(last + 1);
}

void Z_Buffer::FillTriangle(long x1, long y1, float z1, long x2, long y2, float z2, long x3,
                            long y3, float z3, RGB_Color c, bool xor_mode)
{
    struct V
    {
        long x, y;
        float z;
    } v[3] = {{x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3}};
    // Sorted by y alone; vertices on the same row keep the order they were given in.
    std::stable_sort(v, v + 3, [](const V& a, const V& b) { return a.y < b.y; });
    const V &top = v[0], &mid = v[1], &bottom = v[2];
    // All three vertices share a row, so the edge functions below would divide by zero. The x
    // order is unknown, and drawing all three edges covers the whole extent whichever vertex lies
    // in the middle.
    if (top.y == bottom.y)
    {
        HLine(top.x, top.y, top.z, mid.x, mid.z, c, xor_mode);
        HLine(mid.x, mid.y, mid.z, bottom.x, bottom.z, c, xor_mode);
        HLine(bottom.x, bottom.y, bottom.z, top.x, top.z, c, xor_mode);
        return;
    }
    // An edge walked row by row: whole pixels per row plus the remainder,
    // so x moves toward the far end by truncation; depth linear in y.
    auto edgeX = [](const V& a, const V& b, long y) {
        // The product of two 64-bit differences can exceed 64 bits, hence the wider type. From (0,
        // 0) to (-7, 4), row 1 gives -7 / 4 = -1 and row 3 gives -21 / 4 = -5.
        return a.x + long(__int128(int64_t(b.x) - a.x) * (int64_t(y) - a.y) / (int64_t(b.y) - a.y));
    };
    auto edgeZ = [](const V& a, const V& b, long y) {
        return float(double(a.z) +
                     (double(b.z) - double(a.z)) * double(y - a.y) / double(b.y - a.y));
    };
    const long rowsLast = std::min<long>(getCols(), PixelMap::get_height()) - 1;
    // Fills rows `from` to `to`, both included, between two edges. Clipping the rows first keeps a
    // triangle that reaches far outside from being walked where nothing shows. Neither edge may be
    // horizontal.
    auto fill = [&](const V& a1, const V& b1, const V& a2, const V& b2, long from, long to)
    {
        from = std::max(from, 0L);
        to = std::min(to, rowsLast);
        for (long y = from; y <= to; ++y)
            HLine(edgeX(a1, b1, y), y, edgeZ(a1, b1, y), edgeX(a2, b2, y), edgeZ(a2, b2, y), c,
                  xor_mode);
    };
    if (mid.y == bottom.y)
        fill(top, mid, top, bottom, top.y, bottom.y);
    else
    {
        // With a flat top the edge from top to mid has no height and must not be evaluated; the
        // lower part then covers everything.
        if (mid.y > top.y)
            fill(top, mid, top, bottom, top.y, mid.y - 1);
        // The middle row belongs to this part alone. With vertices on rows 0, 4 and 10, the upper
        // part fills 0 to 3 and this one 4 to 10, so in XOR mode row 4 is not toggled twice.
        fill(mid, bottom, top, bottom, mid.y, bottom.y);
    }
}

void Z_Buffer::FillBuffer(const RGB_Color& c, float depth)
{
    FillDepth(depth);
    FillColor(c);
}

// This is how the maximum allowed depth takes effect: passes() checks only the minimum, and
// anything beyond the maximum fails against the depths stored here. A changed maximum therefore
// counts from the next clear on.
void Z_Buffer::ClearBuffer(const RGB_Color& c)
{
    FillBuffer(c, m_maxAllowedDepth);
}

void Z_Buffer::FillColor(const RGB_Color& c)
{
    FillOpaque(*this, c);
}

void Z_Buffer::FillDepth(float depth)
{
    FillDepths(*this, depth);
}

// --- streams -----------------------------------------------------------------------------

void Z_Buffer::write(opstream& os)
{
    // The version comes first because read() chooses the layout of everything after it by this
    // byte.
    os.writeByte(kZBufferVersion);
    PixelMap::write(os);
    os.compat_writeDWord(uint32_t(getRows()));
    os.compat_writeDWord(uint32_t(getCols()));
    for (long x = 0; x < getRows(); ++x)
        os.writeBytes((*this)[x], size_t(getCols()) * sizeof(float));
    os << m_minAllowedDepth << m_maxAllowedDepth;
}

void Z_Buffer::readDepths(ipstream& is, uint32_t rows, uint32_t cols)
{
    // The data must be there before anything is made for it.
    is.checkCount(uint64_t(rows) * cols, sizeof(float));
    // A zero side makes the product 0, which asks the stream for no data however large the other
    // side claims to be. The limit stops a matrix of, say, four billion empty rows from being
    // made.
    if ((rows == 0 || cols == 0) && std::max(rows, cols) > 65536)
        Refuse("an empty depth matrix with a huge side");
    FMatrix::resize(long(rows), long(cols), false);
    for (uint32_t r = 0; r < rows; ++r)
        if (is.readBytes((*this)[r], size_t(cols) * sizeof(float)) != size_t(cols) * sizeof(float))
            throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
}

void Z_Buffer::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    if (version > kZBufferVersion)
        throw OldVersionOfClass_Exception(version, "Z_Buffer");

    // From version 2 on the picture precedes the depths, so the matrix size can be checked against
    // it before the matrix is resized.
    if (version >= 2)
    {
        PixelMap::read(is);
        const uint32_t rows = is.compat_readDWord();
        const uint32_t cols = is.compat_readDWord();
        if (is.fail())
            throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
        if (rows != uint32_t(PixelMap::get_width()) || cols != uint32_t(PixelMap::get_height()))
            Refuse("the depth matrix does not match the picture");
        readDepths(is, rows, cols);
        // Version 2 carries no allowed depths; the buffer keeps the ones it has.
        if (version == 3)
        {
            // Read into locals first, so that a truncated stream leaves the members as they were.
            float low = 0.0f, high = 0.0f;
            is >> low >> high;
            if (is.fail())
                throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
            m_minAllowedDepth = low;
            m_maxAllowedDepth = high;
        }
        return;
    }

    // Versions 0 and 1: the depths first, then an owned picture.
    uint32_t rows, cols;
    if (version == 1)
    {
        rows = is.compat_readDWord();
        cols = is.compat_readDWord();
        if (is.fail())
            throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
        readDepths(is, rows, cols);
    }
    else
    {
        // Version 0 stores its counts as 16-bit words, the inner loop's count first.
        const uint32_t a = is.readWord();
        const uint32_t b = is.readWord();
        if (is.fail())
            throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
        rows = b;
        cols = a;
        is.checkCount(uint64_t(a) * b, sizeof(float));
        FMatrix::resize(long(rows), long(cols), false);
        FillDepths(*this, EmptyDepth);
        // Stored from the last value back; an inner index beyond the rows
        // has no place in the matrix.
        for (long outer = long(b) - 1; outer >= 0; --outer)
            for (long inner = long(a) - 1; inner >= 0; --inner)
            {
                // Read even when the value has no place in the matrix, or the stream would fall
                // out of step with the values that follow.
                float value = 0.0f;
                is >> value;
                if (inner < getRows() && outer < getCols())
                    (*this)[inner][outer] = value;
            }
        if (is.fail())
            throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    }
    // Held by a smart pointer, so the picture is freed on the throw below as well as after
    // copying. A null pointer in the stream leaves a picture sized to match the depths.
    std::unique_ptr<PixelMap> picture(is.readPointer<PixelMap>());
    if (picture)
    {
        if (uint32_t(picture->get_width()) != rows || uint32_t(picture->get_height()) != cols)
            Refuse("the picture does not match the depth matrix");
        copyPicture(*picture);
    }
    else
        PixelMap::resize(int(rows), int(cols));
}

// --- packed form -------------------------------------------------------------------------

long Z_Buffer::SizeOf() const
{
    // Must agree with what Pack writes: 4 bytes per depth and 8 for the two allowed depths. A 2 by
    // 3 buffer adds 24 + 8 = 32 bytes to the picture's own size.
    return PixelMap::SizeOf() + 4 * getRows() * getCols() + 8;
}

long Z_Buffer::Pack(char* out) const
{
    // n is the running offset, starting after the picture's bytes. The caller must provide
    // SizeOf() bytes, as nothing is checked here.
    long n = PixelMap::Pack(out);
    const size_t rowBytes = size_t(getCols()) * sizeof(float);
    for (long x = 0; x < getRows(); ++x, n += long(rowBytes))
        std::memcpy(out + n, (*this)[x], rowBytes);
    std::memcpy(out + n, &m_minAllowedDepth, 4);
    std::memcpy(out + n + 4, &m_maxAllowedDepth, 4);
    return n + 8;
}

long Z_Buffer::Unpack(char* in)
{
    long n = PixelMap::Unpack(in);
    // The packed depths carry no size of their own, so the picture has to be unpacked first to
    // give the matrix its dimensions.
    FMatrix::resize(PixelMap::get_width(), PixelMap::get_height(), false);
    const size_t rowBytes = size_t(getCols()) * sizeof(float);
    for (long x = 0; x < getRows(); ++x, n += long(rowBytes))
        std::memcpy((*this)[x], in + n, rowBytes);
    std::memcpy(&m_minAllowedDepth, in + n, 4);
    std::memcpy(&m_maxAllowedDepth, in + n + 4, 4);
    return n + 8;
}

long Z_Buffer::Unpack(const char* in, long available)
{
    // 12 bytes are the three 32-bit values at the start of the packed picture: format, width and
    // height.
    if (available < 12)
        return 0;
    int32_t head[3];
    std::memcpy(head, in, 12);
    if (head[1] < 0 || head[2] < 0)
        return 0;
    // Per row of the picture: its bytes and the depths; compared by rows so
    // that no product of hostile sizes can overflow.
    const int64_t rows = head[2];
    const int64_t row = (head[1] > 0 && Layout(head[0]) ? int64_t(Stride(head[0], head[1])) : 0) +
                        int64_t(head[1]) * 4;
    // Takes off the header and the two allowed depths at the end. With 1000 bytes available 980
    // remain; if a row needs 72, then 13 rows pass, as 980 / 13 = 75, and 14 are refused, as 980 /
    // 14 = 70.
    const int64_t room = int64_t(available) - 12 - 8;
    if (room < 0 || (rows > 0 && row > room / rows))
        return 0;
    return Unpack(const_cast<char*>(in));
}
