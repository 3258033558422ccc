/*
 * Checks the sinks that renderers write into: one each for a picture, a depth buffer and a depth
 * matrix, plus the base class seen through a recording sink. The tests send the same pixels,
 * samples, lines or whole maps to one or more sinks and then inspect the target itself, mostly by
 * collecting the pixels that hold a known ink colour. Sinks refer to targets owned by the test, so
 * the effect of a call can be read at once. The last test puts a renderer in front of a sink and
 * follows lines and samples all the way through.
 */
#include "render/tests/fixtures/RenderFixtures.h"

#include "render/GRendererInputOutput.h"
#include "render/Z_Buffer.h"

#include "math/FMatrix.h"

#include "image/PixelMap.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

using namespace rendertest;

namespace
{
typedef std::set<std::pair<long, long>> Pixels;
// Three different channel values, so that a write with swapped channels does not count as ink.
const RGB_Color kInk(200, 100, 50);
// The largest finite float, which stands for a pixel where nothing has been drawn; any ordinary
// depth is nearer.
constexpr float kEmpty = 3.4028235e38f;

PixelMap Blank(int w, int h, const RGB_Color& c = RGB_Color(0, 0, 0), int format = 2)
{
    PixelMap m(w, h, format, nullptr);
    m.full_fill(c);
    return m;
}

// Collects the coordinates whose colour equals the ink exactly. A blended pixel is therefore left
// out, and the order of drawing is lost, which lets lines drawn from opposite ends be compared.
Pixels Inked(const PixelMap& m, const RGB_Color& ink = kInk)
{
    Pixels out;
    for (int y = 0; y < m.get_height(); ++y)
        for (int x = 0; x < m.get_width(); ++x)
            if (m.get_pixel(x, y) == ink)
                out.insert({x, y});
    return out;
}
} // namespace

TEST(OutputSink, TranslucentSamplesBlendWithWhatIsThere)
{
    PixelMap map = Blank(4, 4, RGB_Color(255, 255, 255));
    GRendererPixelMapInputOutput sink(map, false);
    SurfaceOutputParameters s;
    s.x = 1;
    s.y = 2;
    s.color = GFColor(0, 0, 0);
    // Half black over white gives 127.5 in each channel, rounded up to 128.
    s.opacity = 0.5f;
    sink.set_point(s);
    EXPECT_EQ(map.get_pixel(1, 2), RGB_Color(128, 128, 128));

    // Dropped: no coverage, no opacity.
    s.x = 2;
    s.coverage = 0.0f;
    sink.set_point(s);
    s.coverage = 1.0f;
    s.opacity = 0.0f;
    sink.set_point(s);
    EXPECT_EQ(map.get_pixel(2, 2), RGB_Color(255, 255, 255));

    // Opaque samples are written as they are; coverage does not weight them.
    s.opacity = 1.0f;
    s.coverage = 0.25f;
    // Written as 0.2 * 255 = 51 and 0.4 * 255 = 102. A weight of 0.25 from the coverage would have
    // left the pixel much closer to white.
    s.color = GFColor(0.2f, 0.4f, 1.0f);
    sink.set_point(s);
    EXPECT_EQ(map.get_pixel(2, 2), RGB_Color(51, 102, 255));

    // The float-colour pixel goes the same way.
    sink.set_pixel(3, 3, 1.0f, GFColor(1, 0, 0), 0.25f);
    EXPECT_EQ(map.get_pixel(3, 3), RGB_Color(255, 191, 191));
}

TEST(OutputSink, PictureDepthRejectsFartherAndAcceptsEqualDepths)
{
    PixelMap map = Blank(4, 4);
    GRendererPixelMapInputOutput sink(map, true);
    EXPECT_EQ(sink.get_depth(1, 1), kEmpty);
    sink.set_pixel(1, 1, 5.0f, RGB_Color(1, 1, 1));
    sink.set_pixel(1, 1, 6.0f, RGB_Color(2, 2, 2));
    EXPECT_EQ(map.get_pixel(1, 1), RGB_Color(1, 1, 1));
    // At equal depth the later write wins, so a surface drawn twice shows its last colour.
    sink.set_pixel(1, 1, 5.0f, RGB_Color(3, 3, 3));
    EXPECT_EQ(map.get_pixel(1, 1), RGB_Color(3, 3, 3));
    EXPECT_EQ(sink.get_depth(1, 1), 5.0f);
    sink.set_pixel(-1, 1, 1.0f, RGB_Color(4, 4, 4)); // outside: ignored
    sink.set_pixel(4, 1, 1.0f, RGB_Color(4, 4, 4));
    sink.clear_depth(2.0f);
    EXPECT_EQ(sink.get_depth(3, 3), 2.0f);

    // Without a depth matrix every write lands.
    GRendererPixelMapInputOutput flat(map, false);
    flat.set_pixel(1, 1, 99.0f, RGB_Color(7, 7, 7));
    EXPECT_EQ(map.get_pixel(1, 1), RGB_Color(7, 7, 7));
    EXPECT_EQ(flat.get_depth(1, 1), kEmpty);
}

TEST(OutputSink, LinesDrawTheImageLibrarysPixelsInEitherDirection)
{
    std::mt19937 rng(3);
    // Ends range from -5 to 20 around a 16 by 16 picture, so the lines include ones that cross a
    // border or miss the picture. The fixed seed repeats the same lines on every run.
    std::uniform_int_distribution<int> c(-5, 20);
    for (int i = 0; i < 200; ++i)
    {
        const int x1 = c(rng), y1 = c(rng), x2 = c(rng), y2 = c(rng);
        PixelMap reference = Blank(16, 16);
        reference.line(x1, y1, x2, y2, kInk, 0);

        // The base walk, the depth-tested picture walk, the depth buffer's.
        PixelMap a = Blank(16, 16), b = Blank(16, 16);
        RecordingSink base;
        GRendererPixelMapInputOutput withDepth(a, true);
        Z_Buffer z(16, 16);
        GRendererZBufferInputOutput zsink(z);
        base.put_line(x1, y1, 1.0f, x2, y2, 1.0f, kInk);
        // Drawn from the other end on purpose: the set of pixels must not depend on the direction.
        withDepth.put_line(x2, y2, 1.0f, x1, y1, 1.0f, kInk);
        zsink.put_line(x1, y1, 1.0f, x2, y2, 1.0f, kInk);
        GRendererPixelMapInputOutput plain(b, false);
        plain.put_line(x1, y1, 1.0f, x2, y2, 1.0f, kInk);

        const Pixels expected = Inked(reference);
        Pixels fromBase;
        // The recording sink has no picture to clip against and also keeps pixels outside it,
        // which have to be dropped before comparing.
        for (const auto& p : base.pixels(SinkRecord::Pixel))
            if (p.first >= 0 && p.first < 16 && p.second >= 0 && p.second < 16)
                fromBase.insert(p);
        EXPECT_EQ(fromBase, expected) << x1 << "," << y1 << " " << x2 << "," << y2;
        EXPECT_EQ(Inked(a), expected);
        EXPECT_EQ(Inked(b), expected);
        EXPECT_EQ(Inked(z), expected);
        // The base walks the whole line, ends included.
        EXPECT_EQ(long(base.of(SinkRecord::Pixel).size()),
                  std::max(std::abs(x2 - x1), std::abs(y2 - y1)) + 1);
    }

    RecordingSink one, other;
    one.put_line(5, 0, 1.0f, 0, 3, 1.0f, kInk);
    other.put_line(0, 3, 1.0f, 5, 0, 1.0f, kInk);
    EXPECT_EQ(one.pixels(SinkRecord::Pixel), other.pixels(SinkRecord::Pixel));
    EXPECT_TRUE(one.pixels(SinkRecord::Pixel).count({5, 0}));
    EXPECT_TRUE(one.pixels(SinkRecord::Pixel).count({0, 3}));
}

TEST(OutputSink, LineDepthsAreLinearAndClippedLinesKeepThem)
{
    RecordingSink sink;
    // Depth rises by 8 over the 4 steps in x, so by 2 a pixel: the pixel at x = 3 must hold 8.
    sink.put_line(0, 0, 2.0f, 4, 2, 10.0f, kInk);
    for (const SinkRecord& r : sink.of(SinkRecord::Pixel))
        EXPECT_FLOAT_EQ(r.depth, 2.0f + 2.0f * r.x);

    // A horizontal line from x = -3 into the picture: the first pixel drawn
    // is x = 0 at the depth three steps along.
    PixelMap map = Blank(8, 8);
    GRendererPixelMapInputOutput pic(map, true);
    pic.put_line(-3, 2, 0.0f, 5, 2, 8.0f, kInk);
    EXPECT_FLOAT_EQ(pic.get_depth(0, 2), 3.0f);
    EXPECT_FLOAT_EQ(pic.get_depth(5, 2), 8.0f);
    EXPECT_EQ(Inked(map), (Pixels{{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}));

    // A line far outside costs only its visible part and draws nothing.
    Z_Buffer z(8, 8);
    // The ends are 2,000,000,000 apart, which still fits a 32-bit long. This line passes above the
    // picture and the next one crosses it along the diagonal, so only the 8 diagonal pixels may
    // appear.
    z.Line(-1000000000L, -5, 1.0f, 1000000000L, -5, 1.0f, kInk, false);
    z.Line(-1000000000L, -1000000000L, 1.0f, 1000000000L, 1000000000L, 1.0f, kInk, false);
    EXPECT_EQ(Inked(z), (Pixels{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}));
}

TEST(OutputSink, FieldMaskAppliesToEveryLine)
{
    const GFieldRenderingInfo first(GFieldRenderingInfo::FirstField, 1);
    PixelMap a = Blank(8, 8), b = Blank(8, 8);
    Z_Buffer z(8, 8);
    RecordingSink base;
    GRendererPixelMapInputOutput withDepth(a, true), plain(b, false);
    GRendererZBufferInputOutput zsink(z);
    for (GRendererInputOutput* s :
         std::initializer_list<GRendererInputOutput*>{&base, &withDepth, &plain, &zsink})
    {
        s->set_field_info(first);
        s->put_line(3, 0, 1.0f, 3, 7, 1.0f, kInk);
        // Runs upwards and takes the overload with alpha. The same even rows must remain, so the
        // mask goes by the row of the pixel and not by the step along the line.
        s->put_line(5, 7, 1.0f, 5, 0, 1.0f, RGBA_Color(kInk));
    }
    const Pixels even = {{3, 0}, {3, 2}, {3, 4}, {3, 6}, {5, 0}, {5, 2}, {5, 4}, {5, 6}};
    EXPECT_EQ(base.pixels(SinkRecord::Pixel), even);
    EXPECT_EQ(Inked(a), even);
    EXPECT_EQ(Inked(b), even);
    EXPECT_EQ(Inked(z), even);
}

TEST(OutputSink, OriginsMoveEveryWrite)
{
    // A sink with origin (100, 0) writes the renderer's pixel (3, 4) to the
    // target's (103, 4).
    PixelMap map = Blank(110, 10);
    Z_Buffer z(110, 10);
    FMatrix m(110, 10);
    GRendererPixelMapInputOutput pic(map, true);
    GRendererZBufferInputOutput zsink(z);
    GRendererFMatrixInputOutput msink(m);
    for (GRendererInputOutput* s :
         std::initializer_list<GRendererInputOutput*>{&pic, &zsink, &msink})
    {
        s->set_origin(GPoint(100, 0));
        s->set_pixel(3, 4, 2.0f, kInk);
        EXPECT_EQ(s->get_depth(3, 4), 2.0f);
        // Changes the depth and no colour, whereas set_color below does the reverse. That is why
        // (104, 4) is missing from the inked pixels and (105, 4) is among them.
        s->set_depth(4, 4, 7.0f);
        EXPECT_EQ(s->get_depth(4, 4), 7.0f);
        s->set_color(5, 4, kInk);
    }
    EXPECT_EQ(Inked(map), (Pixels{{103, 4}, {105, 4}}));
    EXPECT_EQ(Inked(z), (Pixels{{103, 4}, {105, 4}}));
    EXPECT_EQ(z.GetDepth(103, 4), 2.0f);
    EXPECT_EQ(z.GetDepth(104, 4), 7.0f);
    // The matrix is indexed by column first, then row.
    EXPECT_EQ(m[103][4], 2.0f);
    EXPECT_EQ(m[104][4], 7.0f);
    EXPECT_EQ(msink.get_color(3, 4), RGB_Color()); // no colours in a matrix

    // Lines move with the origin too.
    zsink.put_line(0, 1, 1.0f, 3, 1, 1.0f, RGB_Color(9, 9, 9));
    EXPECT_EQ(Inked(z, RGB_Color(9, 9, 9)), (Pixels{{100, 1}, {101, 1}, {102, 1}, {103, 1}}));
}

TEST(OutputSink, DepthMatrixSinkKeepsTheNearestDepth)
{
    FMatrix m(4, 3);
    // These values are lost: creating the sink resets the whole matrix to the empty depth.
    m.fill(1.0f);
    GRendererFMatrixInputOutput sink(m);
    EXPECT_EQ(m[2][1], kEmpty); // filled on construction
    sink.set_pixel(2, 1, 5.0f, kInk);
    sink.set_pixel(2, 1, 6.0f, kInk);
    EXPECT_EQ(m[2][1], 5.0f);
    sink.set_pixel(2, 1, 4.0f, kInk);
    EXPECT_EQ(m[2][1], 4.0f);
    sink.set_pixel(4, 1, 1.0f, kInk); // outside
    EXPECT_EQ(sink.get_depth(9, 9), kEmpty);
    sink.clear_depth(3.0f);
    EXPECT_EQ(m[0][0], 3.0f);

    // Depths come from a depth buffer of the same size only.
    Z_Buffer same(4, 3), other(3, 4);
    same.SetDepth(1, 2, 0.5f);
    other.SetDepth(1, 2, 0.25f);
    sink.put_map(other);
    EXPECT_EQ(m[1][2], 3.0f);
    // The size fits, but a plain picture carries no depths, so the matrix keeps its values.
    sink.put_map(Blank(4, 3));
    EXPECT_EQ(m[1][2], 3.0f);
    sink.put_map(same);
    EXPECT_EQ(m[1][2], 0.5f);
    // The map replaces every depth and does not merge: the 3 from the clear gives way to the empty
    // depth of the untouched cell.
    EXPECT_EQ(m[0][0], kEmpty);
}

TEST(OutputSink, MapsOfAnotherSizeChangeNothing)
{
    PixelMap map = Blank(4, 4, RGB_Color(1, 1, 1));
    GRendererPixelMapInputOutput pic(map, false);
    pic.put_map(Blank(5, 4, kInk));
    EXPECT_TRUE(Inked(map).empty());
    pic.put_map(Blank(4, 4, kInk));
    EXPECT_EQ(Inked(map).size(), 16u);
    pic.clear_color(RGB_Color(2, 2, 2));
    EXPECT_EQ(map.get_pixel(3, 3), RGB_Color(2, 2, 2));

    // Into a depth buffer: a plain picture gives its colours and empties
    // every depth; a depth buffer is taken over whole.
    Z_Buffer z(4, 4);
    // A known depth shows that a map of the wrong size is refused before colours or depths are
    // touched.
    z.FillDepth(1.0f);
    GRendererZBufferInputOutput zsink(z);
    zsink.put_map(Blank(3, 4, kInk));
    EXPECT_EQ(z.GetDepth(0, 0), 1.0f);
    EXPECT_TRUE(Inked(z).empty());
    zsink.put_map(Blank(4, 4, kInk));
    EXPECT_EQ(Inked(z).size(), 16u);
    EXPECT_EQ(z.GetDepth(2, 3), kEmpty);
    Z_Buffer source(4, 4);
    source.PutPixel(1, 1, 2.0f, RGB_Color(5, 5, 5));
    zsink.put_map(source);
    EXPECT_EQ(z.GetDepth(1, 1), 2.0f);
    EXPECT_EQ(z.GetPixel(1, 1), RGB_Color(5, 5, 5));
    // This pixel held ink from the plain picture, so black here means that the undrawn pixels of
    // the source were copied too.
    EXPECT_EQ(z.GetPixel(0, 0), RGB_Color(0, 0, 0));

    // Clears go to the buffer's fills.
    zsink.clear_color(RGB_Color(3, 3, 3));
    zsink.clear_depth(4.0f);
    EXPECT_EQ(z.GetPixel(2, 2), RGB_Color(3, 3, 3));
    EXPECT_EQ(z.GetDepth(2, 2), 4.0f);
    EXPECT_EQ(zsink.get_color(2, 2), RGB_Color(3, 3, 3));
}

TEST(OutputSink, BaseAnswersAsAnEmptyTargetWithoutABuffer)
{
    RecordingSink s;
    // With no target behind it, the base must give harmless answers: empty depth, transparent
    // black, no buffer, and nothing reported as hidden.
    EXPECT_EQ(s.get_depth(0, 0), kEmpty);
    EXPECT_EQ(s.get_alpha_color(0, 0), RGBA_Color(0, 0, 0, 0));
    EXPECT_FALSE(s.HasABuffer());
    EXPECT_EQ(s.getABuffer(), nullptr);
    EXPECT_EQ(s.PutABS(nullptr), -1);
    EXPECT_EQ(s.getTellDepthMode(), -1);
    EXPECT_FALSE(s.can_clip_by_z_buffer());
    EXPECT_FALSE(s.is_clip_by_z_buffer(GRect(0, 0, 4, 4), 1.0f));
    EXPECT_EQ(s.cast_to_(GRendererInputOutput::gTypeInfo_), &s);
    PixelMap map = Blank(2, 2);
    GRendererPixelMapInputOutput pic(map, false);
    EXPECT_EQ(pic.cast_to_(GRendererPixelMapInputOutput::gTypeInfo_), &pic);
    EXPECT_EQ(pic.cast_to_(GRendererInputOutput::gTypeInfo_),
              static_cast<GRendererInputOutput*>(&pic));
    // Another sink class that is not among its bases gives null, so callers can use the cast to
    // ask what kind of sink they hold.
    EXPECT_EQ(pic.cast_to_(GRendererZBufferInputOutput::gTypeInfo_), nullptr);
}

TEST(OutputSink, RendererDrawsThroughADepthBufferSink)
{
    // The whole road: a renderer, a depth-buffer sink with an origin, a
    // depth-tested line and shaded samples in front of and behind it.
    Z_Buffer z(30, 10);
    TestRenderer r(10, 10);
    ProjectorInfo strip = PixelAlignedView(10, 10);
    // The test never sets the sink's origin itself; the renderer has to pass this one on, so that
    // its columns 0 to 9 land in columns 20 to 29 of the buffer.
    strip.setResolutionOrigin(GPoint(20, 0));
    r.setProjectorInfo(strip);
    r.setIO(new GRendererZBufferInputOutput(z), true);
    r.clear(RGB_Color(1, 1, 1));
    r.putLine(Vector3D(0, 5, 4), Vector3D(9, 5, 4), kInk);
    ConstantEvaluator eval(GFColor(0, 0, 1));
    r.setEvaluator(&eval, false);
    SurfaceLocalParameters s;
    // Falls on pixel (2, 5), which is (22, 5) in the buffer. Depth 3 beats the line's 4, while the
    // next sample at depth 5 loses to it at (23, 5).
    s.position = Vector3D(2.5, 5.5, 3.0); // in front of the line
    r.putPixel(s, true);
    s.position = Vector3D(3.5, 5.5, 5.0); // behind it
    r.putPixel(s, true);
    // The evaluator is declared after the renderer and so destroyed before it; detaching it leaves
    // the renderer no pointer to a dead object.
    r.setEvaluator(nullptr, false);
    EXPECT_EQ(z.GetPixel(22, 5), RGB_Color(0, 0, 255));
    EXPECT_EQ(z.GetDepth(22, 5), 3.0f);
    EXPECT_EQ(z.GetPixel(23, 5), kInk);
    EXPECT_EQ(z.GetDepth(23, 5), 4.0f);
    EXPECT_EQ(z.GetPixel(5, 5), RGB_Color(1, 1, 1)); // the clear fills the whole buffer
    // Reading back goes through the same origin: the renderer's (3, 5) is the buffer's (23, 5).
    EXPECT_EQ(r.getOldDepth(3, 5), 4.0f);
    EXPECT_EQ(r.getOldColor(2, 5), RGB_Color(0, 0, 255));
}
