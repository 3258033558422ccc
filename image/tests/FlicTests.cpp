// FLIC decoding against files built here from pictures with small encoders
// of the published chunk formats.
#include "image/FlicPlayer.h"
#include "image/PixelMap.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapSequence.h"

#include "base/pstream.h"

#include "image/tests/ImageTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <random>

using imgtest::TempDir;
using imgtest::WriteBytes;

namespace
{
typedef std::vector<uint8_t> FlicBytes;
// The same type as FlicBytes, so a picture can serve directly as a chunk payload, and the compiler
// will not notice if the two are mixed up.
typedef std::vector<uint8_t> Frame; // width x height indices, top row first

// Low byte first, as FLIC files store numbers. Bits above the lower 16 are dropped.
void Put16(FlicBytes& b, unsigned v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void Put32(FlicBytes& b, unsigned long v)
{
    Put16(b, unsigned(v & 0xFFFF));
    Put16(b, unsigned(v >> 16));
}

void Append(FlicBytes& to, const FlicBytes& b)
{
    to.insert(to.end(), b.begin(), b.end());
}

FlicBytes Chunk(unsigned type, const FlicBytes& payload)
{
    FlicBytes c;
    // The stored size counts the chunk's own six header bytes, so an empty chunk says 6.
    Put32(c, 6 + payload.size());
    Put16(c, type);
    Append(c, payload);
    return c;
}

FlicBytes FrameChunk(const std::vector<FlicBytes>& subs)
{
    FlicBytes payload;
    Put16(payload, unsigned(subs.size()));
    // Eight zero bytes fill up the frame header. With the six bytes of the chunk header and the
    // two of the count, the first sub-chunk starts at offset 16.
    payload.resize(payload.size() + 8, 0);
    for (const FlicBytes& s : subs)
        Append(payload, s);
    return Chunk(FlicPlayer::FrameChunk, payload);
}

FlicBytes FlicFile(bool flc, int frames, int w, int h, const std::vector<FlicBytes>& chunks,
                   int flags = 3)
{
    FlicBytes f;
    // Holds the place of the file size, which is known only after the chunks have been appended.
    Put32(f, 0);
    Put16(f, flc ? 0xAF12 : 0xAF11);
    Put16(f, unsigned(frames));
    Put16(f, unsigned(w));
    Put16(f, unsigned(h));
    Put16(f, 8);
    Put16(f, unsigned(flags));
    Put32(f, 5);
    // The header is always 128 bytes, so the first chunk starts there; tests that cut, damage or
    // join files rely on this offset.
    f.resize(128, 0);
    for (const FlicBytes& c : chunks)
        Append(f, c);
    // The low three bytes are enough for files below 16 MB; the fourth stays 0 from the start.
    f[0] = uint8_t(f.size());
    f[1] = uint8_t(f.size() >> 8);
    f[2] = uint8_t(f.size() >> 16);
    return f;
}

// ---- encoders

FlicBytes Brun(const Frame& img, int w, int h)
{
    FlicBytes p;
    for (int y = 0; y < h; ++y)
    {
        const uint8_t* row = &img[size_t(y) * w];
        // The packet count of each line is written as 0, so a decoder must find the end of a line
        // from the picture's width.
        p.push_back(0);
        int x = 0;
        while (x < w)
        {
            int run = 1;
            // A run is limited to 127 because its length is stored as a positive signed byte.
            while (x + run < w && run < 127 && row[x + run] == row[x])
                ++run;
            if (run >= 3)
            {
                p.push_back(uint8_t(run));
                p.push_back(row[x]);
                x += run;
                continue;
            }
            int n = 0;
            // Collects literal pixels until three equal ones begin, which the next round stores as
            // a run. At x itself the run was shorter than three, so n is at least 1 and the outer
            // loop always advances.
            while (x + n < w && n < 128)
            {
                int r = 1;
                while (x + n + r < w && r < 3 && row[x + n + r] == row[x + n])
                    ++r;
                if (r >= 3)
                    break;
                ++n;
            }
            // Here a negative count means literal pixels and a positive one a run, the opposite of
            // Lc and Ss2. Five literals are written as 251.
            p.push_back(uint8_t(-n));
            p.insert(p.end(), row + x, row + x + n);
            x += n;
        }
    }
    return Chunk(FlicPlayer::ByteRun, p);
}

FlicBytes Copy(const Frame& img)
{
    return Chunk(FlicPlayer::Copy, img);
}

/// Byte-oriented delta: changed spans as copies, uniform ones as runs.
FlicBytes Lc(const Frame& a, const Frame& b, int w, int h)
{
    // Find the first and last changed rows. If the frames are equal, first stays -1, two zero
    // words are written and the row loop below does not run.
    int first = -1, last = -1;
    for (int y = 0; y < h; ++y)
        if (!std::equal(a.begin() + long(y) * w, a.begin() + long(y + 1) * w,
                        b.begin() + long(y) * w))
        {
            if (first < 0)
                first = y;
            last = y;
        }
    FlicBytes p;
    Put16(p, unsigned(first < 0 ? 0 : first));
    Put16(p, unsigned(first < 0 ? 0 : last - first + 1));
    // Unchanged rows between the first and the last still need an entry; they get a packet count
    // of 0.
    for (int y = first; first >= 0 && y <= last; ++y)
    {
        FlicBytes packets;
        int count = 0, pos = 0, x = 0;
        const uint8_t* was = &a[size_t(y) * w];
        const uint8_t* now = &b[size_t(y) * w];
        while (x < w)
        {
            if (was[x] == now[x])
            {
                ++x;
                continue;
            }
            int e = x;
            // The limit of 120 keeps the length within a signed byte. A longer change continues in
            // another packet with skip 0.
            while (e < w && e - x < 120 && was[e] != now[e])
                ++e;
            int skip = x - pos;
            // A skip is a single byte, so wide gaps need filler packets that copy nothing: a gap
            // of 300 becomes (255, 0) followed by a skip of 45.
            while (skip > 255)
            {
                packets.push_back(255), packets.push_back(0), ++count;
                skip -= 255;
            }
            packets.push_back(uint8_t(skip));
            // Only a changed span that is one colour throughout becomes a run; a shorter or mixed
            // span is copied whole.
            const bool uniform =
                e - x >= 3 && std::all_of(now + x, now + e, [&](uint8_t v) { return v == now[x]; });
            if (uniform)
            {
                packets.push_back(uint8_t(-(e - x)));
                packets.push_back(now[x]);
            }
            else
            {
                packets.push_back(uint8_t(e - x));
                packets.insert(packets.end(), now + x, now + e);
            }
            ++count;
            // pos is the column a decoder has reached after the packet, and the next skip is
            // counted from there.
            pos = x = e;
        }
        p.push_back(uint8_t(count));
        Append(p, packets);
    }
    return Chunk(FlicPlayer::DeltaFLI, p);
}

/// Word-oriented delta; an odd width puts its last pixel in a word of its own.
FlicBytes Ss2(const Frame& a, const Frame& b, int w, int h)
{
    FlicBytes body;
    // lines counts just the rows that are written, and next is the row a decoder stands on after
    // the previous one.
    int lines = 0, next = 0;
    const int pairs = w / 2;
    for (int y = 0; y < h; ++y)
    {
        const uint8_t* was = &a[size_t(y) * w];
        const uint8_t* now = &b[size_t(y) * w];
        if (std::equal(was, was + w, now))
            continue;
        // Skipped rows are a negative word. If rows 1, 5, 6 and 9 change, the words are -1, -3,
        // none and -2.
        if (y > next)
            Put16(body, unsigned(uint16_t(int16_t(-(y - next)))));
        // The high byte 0x80 marks a last-pixel word and the low byte is the colour: 77 gives
        // 0x804D. It has to come before the packet count, which ends the words that introduce a
        // row.
        if ((w & 1) && was[w - 1] != now[w - 1])
            Put16(body, 0x8000u | now[w - 1]);
        FlicBytes packets;
        int count = 0, pos = 0, k = 0;
        // The unit is a pair of pixels. If one of them changed, both are sent, and the other is
        // rewritten with the value it already has.
        auto pairChanged = [&](int i)
        { return was[2 * i] != now[2 * i] || was[2 * i + 1] != now[2 * i + 1]; };
        while (k < pairs)
        {
            if (!pairChanged(k))
            {
                ++k;
                continue;
            }
            int e = k;
            while (e < pairs && e - k < 100 && pairChanged(e))
                ++e;
            // Skips count pixels while packet lengths count pairs, hence the factor 2. There are
            // no filler packets as in Lc, so a gap may be at most 127 pairs, or 254 pixels, to fit
            // the byte.
            packets.push_back(uint8_t(2 * (k - pos)));
            // Two equal pairs already pay off: a run stores two pixel bytes instead of four.
            bool uniform = e - k >= 2;
            for (int i = k; i < e && uniform; ++i)
                uniform = now[2 * i] == now[2 * k] && now[2 * i + 1] == now[2 * k + 1];
            if (uniform)
            {
                packets.push_back(uint8_t(-(e - k)));
                packets.push_back(now[2 * k]);
                packets.push_back(now[2 * k + 1]);
            }
            else
            {
                packets.push_back(uint8_t(e - k));
                packets.insert(packets.end(), now + 2 * k, now + 2 * e);
            }
            ++count;
            pos = k = e;
        }
        // Written even when it is 0, as for a row where only the last pixel of an odd width
        // changed.
        Put16(body, unsigned(count));
        Append(body, packets);
        ++lines;
        next = y + 1;
    }
    FlicBytes p;
    Put16(p, unsigned(lines));
    Append(p, body);
    return Chunk(FlicPlayer::DeltaFLC, p);
}

struct Rgb
{
    uint8_t r, g, b;
    // Lets whole palettes be compared with ==, which the tests use to check colours and to tell
    // whether a palette changed.
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
typedef std::vector<Rgb> Palette;

/// Palette packets (skip, colours); a packet of 256 colours is written
/// with count byte 0. scale 4: components are stored divided by 4.
FlicBytes Colours(unsigned type, const std::vector<std::pair<int, std::vector<Rgb>>>& packets,
                  Palette& palette, int scale)
{
    // Besides encoding, this updates the caller's palette, which so follows what a decoder should
    // hold after each frame.
    FlicBytes p;
    Put16(p, unsigned(packets.size()));
    int index = 0;
    for (const auto& [skip, colours] : packets)
    {
        p.push_back(uint8_t(skip));
        p.push_back(uint8_t(colours.size() == 256 ? 0 : colours.size()));
        // A skip counts from the end of the previous packet. Skip 5 with two colours fills entries
        // 5 and 6; a following skip of 10 then lands on entry 17.
        index += skip;
        for (const Rgb& c : colours)
        {
            p.push_back(uint8_t(c.r / scale));
            p.push_back(uint8_t(c.g / scale));
            p.push_back(uint8_t(c.b / scale));
            // The undivided colour is kept as the expected one, so with scale 4 the components
            // must be multiples of 4 or the decoded value would differ.
            palette[size_t(index++)] = c;
        }
    }
    return Chunk(type, p);
}

std::vector<Rgb> Ramp(int n, int seed, int scale)
{
    std::vector<Rgb> c(static_cast<size_t>(n));
    // The modulo and the multiplication yield only multiples of scale. For i = 0, seed 3 and scale
    // 4 the colour is (12, 24, 8).
    for (int i = 0; i < n; ++i)
        c[size_t(i)] = Rgb{uint8_t((i * 5 + seed) % (256 / scale) * scale),
                           uint8_t((i * 3 + 2 * seed) % (256 / scale) * scale),
                           uint8_t((255 - i + seed) % (256 / scale) * scale)};
    return c;
}

Frame FlicPicture(int w, int h, int seed)
{
    Frame f(size_t(w) * h);
    std::mt19937 rng(static_cast<unsigned>(seed));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f[size_t(y) * w + x] = y % 3 == 0 ? uint8_t(7 + seed) : uint8_t(rng() & 0xFF);
    return f;
}

/// A movie built from known pictures and palettes, and what each frame shows.
struct Movie
{
    // shown[k] and palettes[k] belong to frame k, and frames is their common length.
    int width = 0, height = 0, frames = 0;
    FlicBytes file;
    std::vector<Frame> shown;
    std::vector<Palette> palettes;
};

/// FLI: COLOR_64, BRUN, LC, BLACK, COPY with a stamp, an empty frame, LC.
Movie FliMovie()
{
    Movie m;
    const int w = 17, h = 9;
    m.width = w, m.height = h;
    Palette pal(256, Rgb{0, 0, 0});
    std::vector<FlicBytes> chunks;
    Frame f0 = FlicPicture(w, h, 1);
    // Runs before pal is stored as the palette of frame 0, since the call fills it in.
    FlicBytes colours = Colours(FlicPlayer::Color64, {{0, Ramp(256, 3, 4)}}, pal, 4);
    chunks.push_back(FrameChunk({colours, Brun(f0, w, h)}));
    m.shown.push_back(f0), m.palettes.push_back(pal);

    Frame f1 = f0;
    // Row 3 was a single colour, so its eight changed pixels become a skip of 3 and a run of 8.
    // Row 5 stays as it was and gets a count of 0, and row 6 gets a two-pixel copy.
    for (int y = 2; y <= 4; ++y)
        for (int x = 3; x <= 10; ++x)
            f1[size_t(y) * w + x] = 99;
    f1[size_t(h - 1) * w + w - 1] = 5;
    f1[size_t(6) * w + 1] = 200, f1[size_t(6) * w + 2] = 201;
    chunks.push_back(FrameChunk({Lc(f0, f1, w, h)}));
    m.shown.push_back(f1), m.palettes.push_back(pal);

    chunks.push_back(FrameChunk({Chunk(FlicPlayer::Black, {})}));
    // Black clears the indices to 0 but leaves the palette as it was.
    m.shown.push_back(Frame(size_t(w) * h, 0)), m.palettes.push_back(pal);

    Frame f3 = FlicPicture(w, h, 4);
    // The stamp holds bytes unrelated to the picture, so a decoder must step over it to reach the
    // Copy chunk.
    chunks.push_back(FrameChunk({Chunk(FlicPlayer::PStamp, FlicBytes(40, 0xEE)), Copy(f3)}));
    m.shown.push_back(f3), m.palettes.push_back(pal);

    chunks.push_back(FrameChunk({}));
    m.shown.push_back(f3), m.palettes.push_back(pal);

    Frame f5 = f3;
    f5[0] = 1, f5[1] = 1, f5[2] = 1, f5[3] = 1;
    chunks.push_back(FrameChunk({Lc(f3, f5, w, h)}));
    m.shown.push_back(f5), m.palettes.push_back(pal);

    m.frames = int(m.shown.size());
    m.file = FlicFile(false, m.frames, w, h, chunks);
    return m;
}

/// FLC: a prefix chunk, COLOR_256, BRUN, SS2 with line skips and last
/// pixels, a partial palette, COPY, then a ring frame that is never shown.
Movie FlcMovie()
{
    Movie m;
    const int w = 19, h = 10;
    m.width = w, m.height = h;
    Palette pal(256, Rgb{0, 0, 0});
    std::vector<FlicBytes> chunks;
    // This chunk stands before the first frame and is not included in the header's frame count, so
    // the player must pass over it.
    chunks.push_back(Chunk(0xF100, FlicBytes(20, 0x11)));
    Frame f0 = FlicPicture(w, h, 2);
    FlicBytes colours = Colours(FlicPlayer::Color256, {{0, Ramp(256, 9, 1)}}, pal, 1);
    chunks.push_back(FrameChunk({colours, Brun(f0, w, h)}));
    m.shown.push_back(f0), m.palettes.push_back(pal);

    Frame f1 = f0;
    for (int x = 2; x < 12; ++x)
        f1[size_t(1) * w + x] = 42; // a repeated word
    f1[size_t(5) * w + 3] = 1, f1[size_t(5) * w + 9] = 2;
    // Row 6 carries a last-pixel word and a packet count of 0, while row 9 below carries both a
    // last-pixel word and a packet.
    f1[size_t(6) * w + w - 1] = 77; // last pixel only
    f1[size_t(9) * w + w - 1] = 78;
    f1[size_t(9) * w + 0] = 79;
    chunks.push_back(FrameChunk({Ss2(f0, f1, w, h)}));
    m.shown.push_back(f1), m.palettes.push_back(pal);

    Frame f2 = f1;
    f2[size_t(8) * w + w - 1] = 3;
    FlicBytes partial =
        Colours(FlicPlayer::Color256,
                {{5, {Rgb{1, 2, 3}, Rgb{4, 5, 6}}}, {10, {Rgb{250, 251, 252}}}}, pal, 1);
    chunks.push_back(FrameChunk({partial, Ss2(f1, f2, w, h)}));
    m.shown.push_back(f2), m.palettes.push_back(pal);

    Frame f3 = FlicPicture(w, h, 5);
    chunks.push_back(FrameChunk({Copy(f3)}));
    m.shown.push_back(f3), m.palettes.push_back(pal);

    // Taken before the ring frame is appended, so the header counts four frames although the file
    // holds five.
    m.frames = int(m.shown.size());
    chunks.push_back(FrameChunk({Ss2(f3, f0, w, h)})); // ring frame
    m.file = FlicFile(true, m.frames, w, h, chunks);
    return m;
}

Palette PaletteOf(const GPalette& p)
{
    Palette out(256);
    for (int i = 0; i < 256; ++i)
    {
        // A palette with fewer than 256 entries is filled up with the default colour, so any two
        // results can be compared entry by entry.
        const RGB_Color c = i < p.getCount() ? p.get_color(uint8_t(i)) : RGB_Color();
        out[size_t(i)] = Rgb{c.red, c.green, c.blue};
    }
    return out;
}

Frame FrameOf(const PixelMap& m)
{
    Frame f(size_t(m.get_width()) * m.get_height());
    for (int y = 0; y < m.get_height(); ++y)
        for (int x = 0; x < m.get_width(); ++x)
            f[size_t(y) * m.get_width() + x] = m.get_index(x, y);
    return f;
}

struct Case
{
    const char* name;
    // A function pointer, so the movie is built when the test runs and not when the cases are
    // listed.
    Movie (*make)();
    bool preload;
};

class FlicChunks : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P(FlicChunks, EveryFrameDecodesToThePictureEncoded)
{
    const Movie movie = GetParam().make();
    TempDir dir;
    // The FLI movies are stored under this name too, so the player must tell the kinds apart by
    // the header and not by the extension.
    const std::string path = dir.file("movie.flc");
    WriteBytes(path, movie.file);
    FlicPlayer player(path.c_str(), GetParam().preload, 0);
    ASSERT_EQ(player.get_state(), 0);
    ASSERT_EQ(player.get_width(), movie.width);
    ASSERT_EQ(player.get_height(), movie.height);
    ASSERT_EQ(player.get_frames_number(), movie.frames);
    Frame out(size_t(movie.width) * movie.height);
    for (int k = 0; k < movie.frames; ++k)
    {
        // Starts as a nonzero value, so the player has to write 0 itself when the palette did not
        // change.
        unsigned char changed = 9;
        ASSERT_EQ(player.get_next_frame(out.data(), changed), k);
        EXPECT_EQ(out, movie.shown[size_t(k)]) << "frame " << k;
        EXPECT_EQ(PaletteOf(player.get_palette()), movie.palettes[size_t(k)]) << "frame " << k;
        // Frame 0 always reports a change. After that only frame 2 of the FLC movie does, through
        // its partial palette; the FLI movie keeps one palette throughout.
        EXPECT_EQ(changed != 0,
                  k == 0 || movie.palettes[size_t(k)] != movie.palettes[size_t(k - 1)]);
    }
    // Without looping the last frame is held; with looping frame 0 comes
    // again (a ring frame after the last is not shown).
    EXPECT_EQ(player.get_next_frame(), movie.frames - 1);
    // The call above decoded without a buffer, so the picture is fetched separately.
    player.copy_current_frame(out.data());
    EXPECT_EQ(out, movie.shown.back());
    player.set_loop_play(1);
    EXPECT_EQ(player.get_next_frame(), 0);
    player.copy_current_frame(out.data());
    EXPECT_EQ(out, movie.shown[0]);
    EXPECT_EQ(player.get_state(), 0);

    // The image form: every pixel the colour its index names.
    PixelMap image(movie.width, movie.height, AbstractImage::RGB, nullptr);
    // Rewinds, so that the next frame decoded into the image is frame 0 again.
    ASSERT_TRUE(player.go_start());
    ASSERT_EQ(player.get_next_frame(image), 0);
    // Index width + 3 is column 3 of row 1, the pixel read from the image below.
    const Rgb c = movie.palettes[0][movie.shown[0][size_t(movie.width) + 3]];
    EXPECT_EQ(image.get_pixel(3, 1), RGB_Color(c.r, c.g, c.b));
}

INSTANTIATE_TEST_SUITE_P(Flic, FlicChunks,
                         ::testing::Values(Case{"FliStream", &FliMovie, false},
                                           Case{"FliPreload", &FliMovie, true},
                                           Case{"FlcStream", &FlcMovie, false},
                                           Case{"FlcPreload", &FlcMovie, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FlicPlayer, PaletteRulesAndRefusedHeaders)
{
    // COLOR_64 components are multiplied by 4; a count byte 0 is 256
    // colours, fewer when a skip moved the index.
    FlicBytes p;
    Put16(p, 2);
    p.push_back(0), p.push_back(1), p.push_back(63), p.push_back(0), p.push_back(32);
    // The first packet ends at entry 1, and a skip of 249 leads to 250. Only six entries are left,
    // so the count byte 0 stands for six colours here, not 256.
    p.push_back(249), p.push_back(0);
    for (int i = 0; i < 6; ++i)
        p.push_back(uint8_t(i)), p.push_back(uint8_t(i + 1)), p.push_back(uint8_t(i + 2));
    FlicBytes file = FlicFile(false, 1, 4, 2, {FrameChunk({Chunk(FlicPlayer::Color64, p)})});
    impstream s(file.data(), long(file.size()));
    FlicPlayer player(s, 0, 0);
    ASSERT_EQ(player.get_next_frame(), 0);
    // 63 x 4 = 252 and 32 x 4 = 128. The last colour, stored as (5, 6, 7), becomes (20, 24, 28) in
    // entry 255.
    EXPECT_EQ(player.get_palette().get_color(0), RGB_Color(252, 0, 128));
    EXPECT_EQ(player.get_palette().get_color(250), RGB_Color(0, 4, 8));
    EXPECT_EQ(player.get_palette().get_color(255), RGB_Color(20, 24, 28));
    EXPECT_EQ(player.get_state(), 0);

    struct Bad
    {
        const char* what;
        FlicBytes file;
        int state;
    } bad[] = {
        {"flags not 3", FlicFile(true, 1, 4, 2, {}, 0), -2},
        {"no frame area", FlicFile(true, 1, 0, 2, {}), -2},
        {"short header", FlicBytes(100, 0), -2},
    };
    // A refused file must keep answering -1 for frames while its state says why.
    for (Bad& b : bad)
    {
        impstream in(b.file.data(), long(b.file.size()));
        FlicPlayer refused(in, 0, 0);
        EXPECT_EQ(refused.get_state(), b.state) << b.what;
        EXPECT_EQ(refused.get_next_frame(), -1) << b.what;
    }
    FlicBytes magic = FlicFile(true, 1, 4, 2, {});
    // Byte 5 is the high byte of the file's type word, which turns 0xAF12 into 0x1212.
    magic[5] = 0x12;
    impstream in(magic.data(), long(magic.size()));
    EXPECT_EQ(FlicPlayer(in, 0, 0).get_state(), -2);
    // State -1 stands for a file that could not be opened, and -2 for content that was refused.
    EXPECT_EQ(FlicPlayer("/nonexistent/movie.fli", 0, 0).get_state(), -1);
}

TEST(FlicPlayer, HostileChunksStopWithTheErrorState)
{
    const int w = 8, h = 4;
    FlicBytes runPastEnd; // the last line's run passes the frame's end
    // Three lines of 8 pixels fit, then a run of 20 meets the last line: 44 pixels for a frame of
    // 32.
    for (int y = 0; y < h; ++y)
    {
        runPastEnd.push_back(0);
        runPastEnd.push_back(uint8_t(y == h - 1 ? 20 : 8));
        runPastEnd.push_back(1);
    }
    FlicBytes lcBelow; // first line beyond the picture
    Put16(lcBelow, 9), Put16(lcBelow, 1);
    lcBelow.push_back(1), lcBelow.push_back(0), lcBelow.push_back(1), lcBelow.push_back(5);
    FlicBytes lcLong; // a copy from the last line past the frame
    Put16(lcLong, 3), Put16(lcLong, 1);
    lcLong.push_back(1), lcLong.push_back(4), lcLong.push_back(100);
    lcLong.resize(lcLong.size() + 100, 3);
    FlicBytes ss2Skip; // a line skip below the picture, then pixels
    Put16(ss2Skip, 1), Put16(ss2Skip, uint16_t(int16_t(-30))), Put16(ss2Skip, 1);
    ss2Skip.push_back(0), ss2Skip.push_back(1), ss2Skip.push_back(9), ss2Skip.push_back(9);
    FlicBytes ss2Last; // a last-pixel word below the picture
    Put16(ss2Last, 1), Put16(ss2Last, uint16_t(int16_t(-10))), Put16(ss2Last, 0x8005);
    Put16(ss2Last, 0);
    FlicBytes ss2Run; // a word run past the frame's end
    Put16(ss2Run, 1), Put16(ss2Run, uint16_t(int16_t(-3))), Put16(ss2Run, 1);
    ss2Run.push_back(6), ss2Run.push_back(uint8_t(-50)), ss2Run.push_back(1), ss2Run.push_back(2);
    FlicBytes cutPalette;
    // Announces three packets, the first with ten colours, but the data ends after one byte of the
    // first colour.
    Put16(cutPalette, 3);
    cutPalette.push_back(0), cutPalette.push_back(10), cutPalette.push_back(1);

    struct Hostile
    {
        const char* what;
        FlicBytes frame;
    } cases[] = {
        {"BRUN run", FrameChunk({Chunk(FlicPlayer::ByteRun, runPastEnd)})},
        {"BRUN short", FrameChunk({Chunk(FlicPlayer::ByteRun, FlicBytes{0, 2, 1})})},
        {"LC first line", FrameChunk({Chunk(FlicPlayer::DeltaFLI, lcBelow)})},
        {"LC copy", FrameChunk({Chunk(FlicPlayer::DeltaFLI, lcLong)})},
        {"SS2 skip", FrameChunk({Chunk(FlicPlayer::DeltaFLC, ss2Skip)})},
        {"SS2 last pixel", FrameChunk({Chunk(FlicPlayer::DeltaFLC, ss2Last)})},
        {"SS2 run", FrameChunk({Chunk(FlicPlayer::DeltaFLC, ss2Run)})},
        {"palette", FrameChunk({Chunk(FlicPlayer::Color256, cutPalette)})},
    };
    // The second frame in each file is valid, so the second -1 comes from the error state being
    // kept and not from more bad data.
    for (Hostile& c : cases)
    {
        // A sub-chunk larger than its frame as well.
        FlicBytes file =
            FlicFile(true, 2, w, h, {c.frame, FrameChunk({Chunk(FlicPlayer::Black, {})})});
        impstream in(file.data(), long(file.size()));
        FlicPlayer player(in, 0, 0);
        EXPECT_EQ(player.get_next_frame(), -1) << c.what;
        EXPECT_EQ(player.get_state(), -2) << c.what;
        EXPECT_EQ(player.get_next_frame(), -1) << c.what << ": the damage stops the player";
    }
    FlicBytes big = FrameChunk({Chunk(FlicPlayer::Black, {})});
    // Offset 16 is the low byte of the sub-chunk's size. It was 6, all that the frame has left at
    // that point.
    big[16] = 200; // the sub-chunk claims more than its frame holds
    FlicBytes file = FlicFile(true, 1, w, h, {big});
    impstream in(file.data(), long(file.size()));
    FlicPlayer player(in, 0, 0);
    EXPECT_EQ(player.get_next_frame(), -1);
    EXPECT_EQ(player.get_state(), -2);
}

TEST(FlicPlayer, TruncatedAndScrambledFilesEndCleanly)
{
    const Movie movie = FlcMovie();
    Frame out(size_t(movie.width) * movie.height);
    // Every cut: the frames before it decode as they should, then the
    // player stops.
    for (size_t cut = 0; cut < movie.file.size(); cut += 7)
        for (unsigned char preload : {0, 1})
        {
            FlicBytes file(movie.file.begin(), movie.file.begin() + long(cut));
            impstream in(file.data(), long(file.size()));
            // Looping is on, and the loop below asks for two frames more than the movie has, so
            // going back to the start is covered as well.
            FlicPlayer player(in, preload, 1);
            int decoded = 0;
            for (int k = 0; k < movie.frames + 2; ++k)
            {
                unsigned char changed = 0;
                const int n = player.get_next_frame(out.data(), changed);
                if (n < 0)
                    break;
                // Only frames that arrive in order for the first time are compared; after a wrap n
                // falls behind decoded and the frame is not checked again.
                if (n == decoded && decoded < movie.frames)
                {
                    EXPECT_EQ(out, movie.shown[size_t(n)]) << "cut " << cut;
                    ++decoded;
                }
            }
            // The header itself is incomplete here, so the player must refuse the file whether or
            // not it preloads.
            if (cut < 128)
            {
                EXPECT_EQ(player.get_state(), -2) << "cut " << cut;
            }
        }
    // Random damage never reads or writes outside the data.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 300; ++trial)
    {
        FlicBytes file = movie.file;
        // One to eight bytes are changed, all after the header, so the picture size stays the same
        // and out remains large enough. Nothing is compared: a stray access would show as a crash
        // or in a memory checker.
        for (int k = 0; k < 1 + trial % 8; ++k)
            file[128 + rng() % (file.size() - 128)] = uint8_t(rng());
        for (unsigned char preload : {0, 1})
        {
            impstream in(file.data(), long(file.size()));
            FlicPlayer player(in, preload, 1);
            unsigned char changed = 0;
            for (int k = 0; k < 12; ++k)
                player.get_next_frame(out.data(), changed);
        }
    }
}

TEST(FLICSequence, FramesInAnyOrderAndFilesThatEndEarly)
{
    const Movie movie = FliMovie();
    TempDir dir;
    const std::string path = dir.file("clip.FLI");
    WriteBytes(path, movie.file);
    PixelMapLocation location(new FLICPMSequence(path.c_str(), false));
    ASSERT_EQ(location.get_map_count(), movie.frames);
    EXPECT_TRUE(location.exists());
    // The order jumps ahead, goes back and repeats. Frames 1 and 5 are deltas, so they come out
    // right only if the frames they build on were decoded first.
    for (long k : {3L, 0L, 5L, 1L, 1L, 4L, 2L, 0L})
    {
        location.set_index(k);
        const PixelMap* map = location.get_map();
        ASSERT_NE(map, nullptr) << k;
        EXPECT_EQ(map->get_format(), AbstractImage::Index);
        EXPECT_EQ(FrameOf(*map), movie.shown[size_t(k)]) << "frame " << k;
        EXPECT_EQ(PaletteOf(*map->get_palette()), movie.palettes[size_t(k)]);
    }

    // The header promises more frames than the file holds: the missing
    // ones are null, at once.
    FlicBytes shortFile = FlicFile(false, movie.frames + 3, movie.width, movie.height, {});
    shortFile.insert(shortFile.end(), movie.file.begin() + 128, movie.file.end());
    const std::string cut = dir.file("short.fli");
    WriteBytes(cut, shortFile);
    PixelMapLocation early(new FLICPMSequence(cut.c_str(), true));
    ASSERT_EQ(early.get_map_count(), movie.frames + 3);
    // Index 7 in a file of six frames whose header promises nine. Asking for it first also shows
    // that a missing frame does not spoil the later request for frame 5.
    early.set_index(movie.frames + 1);
    EXPECT_EQ(early.get_map(), nullptr);
    early.set_index(movie.frames - 1);
    ASSERT_NE(early.get_map(), nullptr);
    EXPECT_EQ(FrameOf(*early.get_map()), movie.shown.back());

    PixelMapLocation missing(new FLICPMSequence(dir.file("none.flc").c_str(), false));
    // A file that cannot be opened acts as an empty sequence.
    EXPECT_EQ(missing.get_map_count(), 0);
    EXPECT_FALSE(missing.exists());
}

TEST(FLICSequence, LargeFrameFillsTheWholeImage)
{
    const int w = 320, h = 200;
    Frame f = FlicPicture(w, h, 3);
    // Lines of 320 pixels are longer than any single packet, so each one is put together from
    // several. No palette chunk is included.
    FlicBytes file = FlicFile(true, 1, w, h, {FrameChunk({Brun(f, w, h)})});
    impstream in(file.data(), long(file.size()));
    FlicPlayer player(in, 0, 0);
    PixelMap image(w, h, AbstractImage::RGB, nullptr);
    // Filled with a colour other than black, so a pixel the player fails to write stands out.
    image.full_fill(RGB_Color(1, 2, 3));
    ASSERT_EQ(player.get_next_frame(image), 0);
    // Every row is sampled at seven columns, from 0 to 318. All indices show as black here, so
    // this proves that the image is covered, not that the indices are right.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; x += 53)
            EXPECT_EQ(image.get_pixel(x, y), RGB_Color()) << x << "," << y; // black palette
}
