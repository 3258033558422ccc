// The "LWOB" writer of LightWave object records (see LWOFile.h).
#include "plugins/Lwexchange/lightwave/LWFiles.h"
#include "plugins/Lwexchange/lightwave/LWMessages.h"
#include "plugins/Lwexchange/lightwave/LWOFile.h"

#include "gui/dialogs/MsgBox.h"

#include <cmath>
#include <cstring>

namespace LightWave
{
namespace
{
/// The most a sub-chunk's 16-bit size lets a string hold, with its NUL.
constexpr size_t kLongestSubChunkString = 65532;

// Grows a big-endian byte image. The wider writers split their value and end in u1, high byte
// first, so u2(0x1234) appends 12 and then 34 whatever the byte order of the host.
class Bytes
{
public:
    void id(ID4 v) { u4(v); }
    void u1(uint8_t v) { m_bytes.push_back(v); }
    void u2(uint16_t v) { u1(uint8_t(v >> 8)), u1(uint8_t(v)); }
    void u4(uint32_t v) { u2(uint16_t(v >> 16)), u2(uint16_t(v)); }
    void f4(double v)
    {
        // Narrowed to single precision first, then copied bit for bit through memcpy, which avoids
        // an aliasing cast. 1.0 comes out as 3F 80 00 00.
        const float f = float(v);
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        u4(bits);
    }
    void vec12(const LWVector& v) { f4(v.x), f4(v.y), f4(v.z); }
    void s0(const std::string& s, size_t longest = std::string::npos)
    {
        // `longest` counts characters without the NUL. Text, NUL and pad together always come to
        // an even length: "abc" takes 4 bytes, "ab" also takes 4 (two letters, NUL, pad), and an
        // empty string takes 2.
        const size_t n = std::min(s.size(), longest);
        m_bytes.insert(m_bytes.end(), s.begin(), s.begin() + std::ptrdiff_t(n));
        u1(0);
        if ((n + 1) & 1)
            u1(0);
    }

    /// A chunk: its ID, a size to come (32 bits, or 16 for a sub-chunk),
    /// what `data` writes, the pad byte of odd data, and the size.
    template <class Data> void chunk(ID4 id, bool sub, Data data)
    {
        this->id(id);
        // Kept as an index and not a pointer, because data() appends to the vector and may move
        // its storage.
        const size_t at = m_bytes.size();
        sub ? u2(0) : u4(0);
        const size_t start = m_bytes.size();
        data();
        // Measured before the pad byte is added, so the stored size leaves the pad out: 5 bytes of
        // data store a size of 5 and take up 6.
        const size_t length = m_bytes.size() - start;
        if (length & 1)
            u1(0);
        // Fills the reserved size from its top byte down. For a sub-chunk of 0x0102 bytes, i = 0
        // shifts by 8 and stores 01, then i = 1 stores 02. A sub-chunk keeps 16 bits of the
        // length, so its data has to stay below 65536 bytes.
        for (size_t i = 0, n = sub ? 2 : 4; i < n; ++i)
            m_bytes[at + i] = uint8_t(length >> (8 * (n - 1 - i)));
    }
    template <class Data> void sub(ID4 id, Data data) { chunk(id, true, data); }

    std::vector<uint8_t>& bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

/// The low eight bits of a colour value times 255, truncated toward zero.
uint8_t ColourByte(double v)
{
    // 1.0 gives 255 and 0.5 gives 127 (127.5 truncated). Values outside 0 to 1 wrap and are not
    // clamped: 2.0 becomes 510, whose low byte is 254. NaN, infinities and magnitudes from 1e15 up
    // give 0, which keeps the conversion to int64_t within range.
    const double scaled = std::trunc(v * 255);
    return std::isfinite(scaled) && std::fabs(scaled) < 1e15 ? uint8_t(int64_t(scaled) & 0xFF) : 0;
}

/// The old-style "GLOS" value of a glossiness.
uint16_t OldGlossiness(double g)
{
    // The upper bound belongs to each step, so 0.4 still gives 64. Anything above 0.6 gives 1024,
    // and so does NaN, which fails all three comparisons.
    return g <= 0.2 ? 16 : g <= 0.4 ? 64 : g <= 0.6 ? 256 : 1024;
}

// The channel sub-chunk has to come first. The T sub-chunks after it do not say which texture they
// belong to, and in LWOB they describe the one opened last.
void WriteTexture(Bytes& out, ID4 channel, const LWTexture& t)
{
    out.sub(channel, [&] { out.s0("Planar Image Map"); });
    out.sub(MakeID("TFLG"), [&] { out.u2(t.flags); });
    out.sub(MakeID("TSIZ"), [&] { out.vec12(t.size); });
    out.sub(MakeID("TCTR"), [&] { out.vec12(t.center); });
    // Clipped so the 16-bit size cannot overflow: 65532 characters, the NUL and a pad byte make
    // 65534.
    out.sub(MakeID("TIMG"), [&] { out.s0(t.image, kLongestSubChunkString); });
    if (!t.alpha_image.empty())
        out.sub(MakeID("TALP"), [&] { out.s0(t.alpha_image, kLongestSubChunkString); });
    out.sub(MakeID("TWRP"), [&] { out.u2(t.width_wrap), out.u2(t.height_wrap); });
    out.sub(MakeID("TOPC"), [&] { out.f4(t.opacity); });
}

// Writes the body of one SURF chunk. The name stands bare at the front, before the sub-chunks, and
// needs no clipping because SURF has a 32-bit size.
void WriteSurface(Bytes& out, const LWSurface& s)
{
    out.s0(s.name);
    out.sub(MakeID("COLR"),
            [&] {
                out.u1(ColourByte(s.red)), out.u1(ColourByte(s.green)), out.u1(ColourByte(s.blue)),
                    out.u1(0);
            });
    if (s.flags)
        out.sub(MakeID("FLAG"), [&] { out.u2(s.flags); });
    const struct
    {
        ID4 id;
        double value;
    } values[] = {{MakeID("VLUM"), s.luminosity},
                  {MakeID("VDIF"), s.diffuse},
                  {MakeID("VSPC"), s.specular},
                  {MakeID("VRFL"), s.reflection},
                  {MakeID("VTRN"), s.transparency}};
    // A value of exactly zero gets no sub-chunk, whereas GLOS below is written for every surface.
    for (const auto& v : values)
        if (v.value != 0)
            out.sub(v.id, [&] { out.f4(v.value); });
    out.sub(MakeID("GLOS"), [&] { out.u2(OldGlossiness(s.glossiness)); });
    if (s.max_smoothing_angle != 0)
        out.sub(MakeID("SMAN"), [&] { out.f4(s.max_smoothing_angle); });
    // Pairs each texture list with the sub-chunk that opens its textures. The order of the rows is
    // the order of the channels in the file.
    static const struct
    {
        LWSurface::Channel channel;
        ID4 id;
    } kLists[] = {
        {LWSurface::Colour, MakeID("CTEX")},       {LWSurface::Diffuse, MakeID("DTEX")},
        {LWSurface::Specular, MakeID("STEX")},     {LWSurface::Reflection, MakeID("RTEX")},
        {LWSurface::Transparency, MakeID("TTEX")}, {LWSurface::Bump, MakeID("BTEX")}};
    for (const auto& list : kLists)
        for (const auto& texture : s.textures[list.channel])
        {
            // TAMP has to follow the bump texture it applies to. The surface holds a single bump
            // value, so a surface with two bump textures writes that value twice.
            WriteTexture(out, list.id, *texture);
            if (list.channel == LWSurface::Bump)
                out.sub(MakeID("TAMP"), [&] { out.f4(s.bump); });
        }
}

} // namespace

// Builds the whole file in memory from the records the collect methods have filled. chunk runs
// each lambda at once and sets its size when the lambda returns, so the inner sizes are final
// before FORM gets its own. An empty list still writes its chunk, with size 0.
std::vector<uint8_t> LWOFile::lwob_bytes() const
{
    Bytes out;
    out.chunk(MakeID("FORM"), false,
              [&]
              {
                  out.id(LWOB);
                  out.chunk(MakeID("SRFS"), false,
                            [&]
                            {
                                // LWOB polygons name their surface by its place in this list, so
                                // the order here must agree with the numbers written to POLS.
                                for (const std::string& name : surface_names.items())
                                    out.s0(name);
                            });
                  out.chunk(MakeID("PNTS"), false,
                            [&]
                            {
                                for (const LWVector& p : points)
                                    out.vec12(p);
                            });
                  out.chunk(MakeID("POLS"), false,
                            [&]
                            {
                                for (const LWPolygon& polygon : polygons)
                                {
                                    // The count field has 16 bits, and the loop uses the same
                                    // clipped number so that count and indices agree. A polygon of
                                    // 70000 vertices writes 65535 and that many indices.
                                    const size_t n =
                                        std::min<size_t>(polygon.vertices.size(), 0xFFFF);
                                    out.u2(uint16_t(n));
                                    for (size_t i = 0; i < n; ++i)
                                        out.u2(uint16_t(polygon.vertices[i]));
                                    out.u2(polygon.surface);
                                }
                            });
                  for (const LWSurface& surface : surfaces)
                      out.chunk(MakeID("SURF"), false, [&] { WriteSurface(out, surface); });
              });
    // bytes() returns a reference to the member, so without the move the finished image would be
    // copied.
    return std::move(out.bytes());
}

// Collects the records afresh, builds the image and writes it. Too many points or a failed write
// shows a message and returns false. clear_all runs on both of those paths as well, so callers
// cannot count on the records afterwards.
bool LWOFile::write_lwob(const char* path)
{
    const char* name = path ? path : "";
    clear_all();
    collect_surface_names();
    collect_points();
    collect_polygons();
    collect_surfaces();
    bool written = false;
    // Point indices go out as 16-bit numbers, so the count is checked before the image is built.
    // No file is opened in this case.
    if (points.size() > size_t(MaxPoints))
        GMessageBox(ErrorOK, MessageModule(), TooManyPoints);
    else
    {
        const std::vector<uint8_t> bytes = lwob_bytes();
        written = WriteWholeFile(name, bytes.data(), bytes.size());
        if (!written)
            GMessageBox(ErrorOK, MessageModule(), CantOpenFile, name);
    }
    clear_all();
    return written;
}
} // namespace LightWave
