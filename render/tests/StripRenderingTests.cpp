// A picture split into vertical strips, each drawn by a renderer of its
// own, must come out as the renderer of the whole picture draws it, to the
// last bit of every sample: shaded polygons and anti-aliased lines that
// cross the borders between strips included.
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/Z_Buffer.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include "math/PictureRaster.h"
#include "math/Projector.h"
#include "math/ViewportRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace rendertest;

namespace
{
// 61 is divided evenly by none of the strip counts tried in this file, 2 to 7, so a split can't
// come out in strips of one width.
constexpr int kStripsW = 61, kStripsH = 37;

/// A window that puts no strip border on a round position of the view:
/// perspective from an eye behind the view plane, or parallel and tilted.
ProjectorInfo StripsView(bool perspective)
{
    // Looking along +z with up -y, the window's centre at (0.25, 0.15).
    GViewportInfo v(GViewportPlaneInfo(Vector3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(0, -1, 0)),
                    GViewportWindowInfo(Vector2D(-3.1, -1.9), Vector2D(6.7, 4.1)),
                    perspective ? 1 : 0, perspective ? 9.0f : 0.0f);
    // The second window argument is a size, not a corner: -3.1 + 6.7 / 2 = 0.25 and -1.9 + 4.1 / 2
    // = 0.15 give the centre above. In its own coordinates the window so runs from -3.1 to 3.6 and
    // from -1.9 to 2.2.
    v.setEyePosition(perspective ? Vector3D(0.2, 0.1, 9.0) : Vector3D(0.18, 0.19, 1.0));
    return ProjectorInfo(v, GPoint(kStripsW, kStripsH));
}

/// Draws `draw` through n renderers of the strips of `whole`, one after
/// another, each with the sink `sinkFor` makes for its strip.
template <class Renderer>
void DrawInStrips(const ProjectorInfo& whole, int n,
                  const std::function<GRendererInputOutput*(int start)>& sinkFor,
                  const std::function<void(Renderer&)>& draw)
{
    // A renderer lives for one turn of the loop and takes its sink with it, so whatever a caller
    // wants from a sink has to be read inside `draw`. With n = 1 the single strip is the whole
    // picture, which gives the tests their reference by the same path.
    const int X = whole.getXResolution();
    for (int i = 0; i < n; ++i)
    {
        int start = 0, width = 0;
        PictureRaster::StripColumns(X, n, i, start, width);
        Renderer r;
        // The strip is the renderer's own view, and pixels are counted from the strip's left
        // column. The two calls that follow tell it of the whole picture the strip belongs to.
        r.setProjectorInfo(PictureRaster::StripView(whole, start, width));
        r.set_full_projector_info(whole, GRenderer::PictureViewport);
        r.set_full_projector_info(whole, GRenderer::FullViewport);
        // `true` hands the sink over to the renderer, so `sinkFor` has to return a new object for
        // each strip.
        r.setIO(sinkFor(start), true);
        draw(r);
    }
}

/// What a recording sink was handed, by pixel of the whole picture, in
/// the order it came.
using Samples =
    std::map<std::pair<long, long>, std::vector<std::tuple<int, float, float, float, float, float,
                                                           float, float, unsigned long, long>>>;

// Gathers the records of all n strips into one log keyed by whole-picture pixel. No record is
// dropped for lying outside its strip, so a strip that spills over its border lengthens its
// neighbour's list, or adds a pixel, and the comparison with the log of one strip fails.
template <class Renderer>
Samples RecordInStrips(const ProjectorInfo& whole, int n,
                       const std::function<void(Renderer&)>& draw)
{
    Samples log;
    // Only the last entry may be used: the sinks before it are gone along with their renderers.
    std::vector<std::pair<int, RecordingSink*>> sinks;
    DrawInStrips<Renderer>(
        whole, n,
        [&](int start)
        {
            // DrawInStrips asks for the sink before it calls `draw`, so `sinks.back()` is the
            // current strip's when the second callback runs.
            sinks.emplace_back(start, new RecordingSink());
            return sinks.back().second;
        },
        [&](Renderer& r)
        {
            draw(r);
            const auto& [start, sink] = sinks.back();
            // The sink goes with the renderer: its records are read first.
            for (const SinkRecord& rec : sink->records)
            {
                const SurfaceOutputParameters& s = rec.sample;
                // A Point record carries its values in `sample`, the other kinds in the record
                // itself. Those others get zeros for coverage, depth range, mask and surface id,
                // so that every kind fits one tuple.
                const bool point = rec.kind == SinkRecord::Point;
                const GFColor& c = point ? s.color : rec.color;
                // Adding `start` turns the strip's column into the picture's: column 5 of a strip
                // starting at 20 is logged at 25. The list under a pixel keeps the order of
                // arrival, so the same samples in another order count as a difference. The floats
                // are later compared with ==, without tolerance.
                log[{rec.x + start, rec.y}].emplace_back(
                    int(rec.kind), point ? s.depth : rec.depth, c.red, c.green, c.blue,
                    point ? s.opacity : rec.opacity, point ? s.coverage : 0.0f,
                    point ? s.min_depth - s.max_depth : 0.0f, point ? s.mask : 0UL,
                    point ? s.surface_id : 0L);
            }
        });
    return log;
}

/// Smooth-shaded triangles and a quad crossing the borders of every split
/// tried, some nearer the eye at one corner than at another, one of them
/// cut by the window's edge.
void DrawShadedScene(GFilledPolygonRenderer& r)
{
    struct Corner
    {
        double x, y, z;
        // Given at any length; the loop below normalizes it before it goes into the polygon.
        Vector3D n;
    };
    const std::vector<std::vector<Corner>> polygons = {
        {{-2.9, -1.7, 1.0, {0.1, 0.2, -1}},
         {2.7, -1.1, 3.0, {-0.4, 0.1, -1}},
         {-0.4, 1.8, 2.0, {0.3, -0.6, -1}}},
        {{-1.3, 1.7, 0.5, {0.9, 0.1, -0.4}},
         {3.9, 0.3, 4.5, {-0.2, 0.8, -0.5}},
         {0.6, -2.4, 1.5, {0.0, -0.7, -0.7}}},
        {{-0.7, -0.9, 0.2, {0.5, 0.5, -0.7}},
         {1.9, -1.2, 0.9, {-0.5, 0.3, -0.8}},
         {2.3, 0.8, 1.7, {-0.1, -0.4, -0.9}},
         {-1.1, 1.1, 0.8, {0.6, -0.2, -0.8}}},
    };
    for (const auto& corners : polygons)
    {
        GRenderablePolygon poly(long(corners.size()));
        for (size_t i = 0; i < corners.size(); ++i)
        {
            poly.at(long(i))->position = Vector3D(corners[i].x, corners[i].y, corners[i].z);
            poly.at(long(i))->normal = corners[i].n.normalized();
            poly.at(long(i))->u = float(i) * 0.3f;
        }
        // Clipping is asked for because one triangle reaches past the window, and both sides
        // because the order of a polygon's corners should not decide whether it is drawn.
        r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
    }
}

// One setting of the renderer for the shaded scene. Cases with a non-zero `increase` are run by
// the recording test alone; the two tests that draw into a depth buffer skip them.
struct ShadedCase
{
    const char* name;
    bool perspective;
    int scheme;
    GFilledPolygonRenderer::PolygonRendererType type;
    double increase;
};

const ShadedCase kShadedCases[] = {
    {"perspective, 8 x 4, per pixel", true, 1, GFilledPolygonRenderer::PerPixel, 0.0},
    {"perspective, one sample, per vertex", true, 0, GFilledPolygonRenderer::PerVertex, 0.0},
    {"perspective, points", true, 0, GFilledPolygonRenderer::PerPixel, 0.5},
    {"parallel, 8 x 4, per pixel", false, 1, GFilledPolygonRenderer::PerPixel, 0.0},
    {"parallel, one sample, flat", false, 0, GFilledPolygonRenderer::Flat, 0.0},
};

/// A renderer of the shaded scene: Lambert shading from one light.
class ShadedRenderer : public GFilledPolygonRenderer
{
public:
    // DrawInStrips makes its renderers with the default constructor and can't pass settings, so
    // they come from `Current`. A test has to set `Current` before it draws, or the renderers take
    // over the case set last.
    ShadedRenderer()
    {
        setEvaluator(&m_lambert, false);
        set_antialiasing_scheme(Current.scheme);
        set_renderer_type(Current.type);
        set_increase(Current.increase);
    }
    // m_lambert is destroyed after this body but before the base class's destructor runs.
    // Detaching it here keeps the base from being left with a pointer to a dead evaluator.
    ~ShadedRenderer() override { setEvaluator(nullptr, false); }
    // A copy shared by all renderers of this class and read only while one is constructed;
    // changing it later doesn't touch a renderer that exists.
    static ShadedCase Current;

private:
    LambertEvaluator m_lambert{GFColor(0.9f, 0.7f, 0.4f), Vector3D(0.3, -0.5, -1.0), 0.1f};
};
// Has to stay below kShadedCases, which it copies from: within one file, such variables are
// initialized in the order of their definitions.
ShadedCase ShadedRenderer::Current = kShadedCases[0];
} // namespace

TEST(StripRendering, ShadedPolygonsAcrossStripBordersGiveTheWholePicturesSamples)
{
    for (const ShadedCase& c : kShadedCases)
    {
        SCOPED_TRACE(c.name);
        ShadedRenderer::Current = c;
        const ProjectorInfo whole = StripsView(c.perspective);
        const std::function<void(ShadedRenderer&)> draw = [](ShadedRenderer& r)
        { DrawShadedScene(r); };
        const Samples one = RecordInStrips<ShadedRenderer>(whole, 1, draw);
        // At least a quarter of the picture, 61 * 37 / 4 = 564 pixels, must be exceeded. Without
        // this an empty scene would pass, since two empty logs are equal.
        ASSERT_GT(one.size(), size_t(kStripsW * kStripsH / 4));
        for (int n : {2, 3, 5, 7})
        {
            SCOPED_TRACE(std::to_string(n) + " strips");
            const Samples split = RecordInStrips<ShadedRenderer>(whole, n, draw);
            // The loop below walks the pixels of `one` only and would not notice extra pixels in
            // `split`. Equal sizes, together with every pixel of `one` being found, mean that both
            // logs hold the same pixels.
            ASSERT_EQ(split.size(), one.size());
            // Differences are counted and checked once, so a failure gives one message for a split
            // and not one for each pixel.
            long differing = 0;
            for (const auto& [pixel, records] : one)
            {
                const auto it = split.find(pixel);
                if (it == split.end() || it->second != records)
                    ++differing;
            }
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST(StripRendering, StripsDrawingIntoOneDepthBufferMakeTheWholePicture)
{
    // Straight into the buffer, as opaque samples into a plain depth
    // buffer are written, and through its sink when translucent.
    for (const ShadedCase& c : kShadedCases)
    {
        // The case drawn with an increase is left to the recording test above.
        if (c.increase != 0.0)
            continue;
        SCOPED_TRACE(c.name);
        ShadedRenderer::Current = c;
        const ProjectorInfo whole = StripsView(c.perspective);
        const auto picture = [&](int n)
        {
            // All n strips write into this one buffer of the whole picture's size. The lambda for
            // the sinks ignores `start`: no column is shifted here, so a strip drawn at the wrong
            // place shows up as differing pixels.
            Z_Buffer z(kStripsW, kStripsH);
            DrawInStrips<ShadedRenderer>(
                whole, n, [&](int) { return new GRendererZBufferInputOutput(z); },
                [](ShadedRenderer& r) { DrawShadedScene(r); });
            // The renderers and their sinks, which were given `z`, ended inside DrawInStrips, so
            // none of them is still at work on the buffer when it is returned.
            return z;
        };
        const Z_Buffer one = picture(1);
        for (int n : {3, 4, 6})
        {
            const Z_Buffer split = picture(n);
            long differing = 0, drawn = 0;
            for (int y = 0; y < kStripsH; ++y)
                for (int x = 0; x < kStripsW; ++x)
                {
                    // The comparisons are bools added up as 0 or 1. Only the reference is asked
                    // for drawn pixels, as a pixel missing from `split` already differs in its
                    // depth.
                    drawn += one.GetDepth(x, y) != Z_Buffer::EmptyDepth;
                    differing += one.GetPixel(x, y) != split.GetPixel(x, y) ||
                                 one.GetDepth(x, y) != split.GetDepth(x, y);
                }
            EXPECT_GT(drawn, kStripsW * kStripsH / 4);
            EXPECT_EQ(differing, 0) << n << " strips";
        }
    }
}

TEST(StripRendering, AntiAliasedLinesAcrossStripBordersGiveTheWholePicturesPixels)
{
    // Thin and wide lines of every slope, one of them leaving the window,
    // and a polyline whose joints fall on strip borders.
    struct Line
    {
        Vector3D a, b;
        float w1, w2;
    };
    const std::vector<Line> lines = {
        {{-2.9, -1.6, 1.0}, {3.3, 1.2, 2.5}, 0.6f, 2.5f},
        {{-1.7, 1.5, 0.5}, {2.1, -1.8, 3.0}, 1.5f, 1.5f},
        {{-3.5, 0.1, 2.0}, {4.2, 0.4, 2.2}, 3.0f, 1.0f},
        {{0.2, -2.5, 1.0}, {0.5, 2.6, 1.0}, 2.2f, 0.8f},
    };
    const std::vector<Vector3D> polyline = {
        {-2.6, 1.2, 1.0}, {-0.9, -1.1, 1.4}, {0.7, 0.9, 2.0}, {2.4, -0.6, 1.2}, {3.0, 1.4, 1.0}};
    const GFColor ink(0.8f, 0.3f, 0.1f);
    for (bool perspective : {true, false})
    {
        SCOPED_TRACE(perspective ? "perspective" : "parallel");
        const ProjectorInfo whole = StripsView(perspective);
        // Takes the base class, as lines need neither the evaluator nor the settings of
        // ShadedRenderer. It is called once for each strip and draws everything each time; what
        // falls outside the strip is for the renderer to leave out.
        const std::function<void(GRenderer&)> draw = [&](GRenderer& r)
        {
            for (const Line& l : lines)
                r.putAALine(l.a, l.b, l.w1, l.w2, ink, 0.9f);
            // Passed from one segment to the next, so the four segments of the five points have to
            // be drawn in order. Being local to the lambda, it starts fresh for each strip and
            // carries nothing over from the strip before.
            GRenderer::SLineHist hist;
            for (size_t i = 1; i < polyline.size(); ++i)
                r.putAALine2(polyline[i - 1], polyline[i], 2.5f, 2.5f, ink, 1.0f, &hist, 7);
        };
        const Samples one = RecordInStrips<GRenderer>(whole, 1, draw);
        ASSERT_GT(one.size(), size_t(200));
        for (int n : {2, 3, 4, 7})
        {
            const Samples split = RecordInStrips<GRenderer>(whole, n, draw);
            long differing = 0;
            for (const auto& [pixel, records] : one)
            {
                const auto it = split.find(pixel);
                // The test for `end()` has to come first: it keeps the iterator from being
                // followed when the pixel is missing from the split picture.
                differing += it == split.end() || it->second != records;
            }
            EXPECT_EQ(split.size(), one.size()) << n << " strips";
            EXPECT_EQ(differing, 0) << n << " strips";
        }
    }
}

TEST(StripRendering, LinesAndPointsAcrossStripBordersGiveTheWholePicturesPixels)
{
    // Lines of every slope, one leaving the window, and points on and
    // beside strip borders: each strip keeps the pixels of its own columns.
    const std::vector<std::pair<Vector3D, Vector3D>> lines = {
        {{-2.9, -1.6, 1.0}, {3.3, 1.2, 2.5}},
        {{-1.7, 1.5, 0.5}, {2.1, -1.8, 3.0}},
        {{-3.5, 0.1, 2.0}, {4.2, 0.4, 2.2}},
        {{0.2, -2.5, 1.0}, {0.5, 2.6, 1.0}},
    };
    const RGB_Color ink(200, 80, 20);
    for (bool perspective : {true, false})
    {
        SCOPED_TRACE(perspective ? "perspective" : "parallel");
        const ProjectorInfo whole = StripsView(perspective);
        // Does the work of DrawInStrips itself, because it needs the width of the strip to sort
        // out the pixels that belong to it.
        auto drawn = [&](int n)
        {
            // A set drops repeats and order: a pixel handed over twice with the same depth counts
            // once, while the same pixel with another depth is a second entry. Colour isn't part
            // of the comparison.
            std::set<std::tuple<long, long, float>> pixels;
            for (int i = 0; i < n; ++i)
            {
                int start = 0, width = 0;
                PictureRaster::StripColumns(whole.getXResolution(), n, i, start, width);
                GRenderer r;
                r.setProjectorInfo(PictureRaster::StripView(whole, start, width));
                r.set_full_projector_info(whole, GRenderer::PictureViewport);
                r.set_full_projector_info(whole, GRenderer::FullViewport);
                auto* sink = new RecordingSink();
                r.setIO(sink, true);
                for (const auto& [a, b] : lines)
                    r.putLine(a, b, ink);
                // Gives 18 points, from x = -3.0 to 3.29, on a slightly sloping line; the next
                // would be at 3.66, past the limit.
                for (double x = -3.0; x < 3.6; x += 0.37)
                    r.putPixel(Vector3D(x, 0.05 * x, 1.5), ink);
                // The sink may be handed pixels beyond the strip, so only columns 0 to width - 1
                // are kept. In a strip starting at 20, x = -1 is dropped and x = 0 becomes column
                // 20. The sink belongs to `r` and is read here while `r` still lives.
                for (const SinkRecord& rec : sink->of(SinkRecord::Pixel))
                    if (rec.x >= 0 && rec.x < width)
                        pixels.emplace(rec.x + start, rec.y, rec.depth);
            }
            return pixels;
        };
        const auto one = drawn(1);
        ASSERT_GT(one.size(), size_t(100));
        // Comparing whole sets catches missing and extra pixels alike, so no separate check of the
        // sizes is needed.
        for (int n : {2, 3, 4, 7})
            EXPECT_EQ(drawn(n), one) << n << " strips";
    }
}

TEST(StripRendering, WindowsOfRowsAndColumnsDrawTheWholePicturesPixels)
{
    // A picture cut into windows of rows and columns, each window's
    // renderer seeing only its part, into one depth buffer; pixels outside
    // every window stay empty.
    struct Cut
    {
        // Left column, top row, width and height in pixels of the whole picture.
        int x, y, w, h;
    };
    // The first two cuts cover the picture without overlap: rows 11 + 26 = 37 in one; in the other
    // columns 23 + 38 and 40 + 21, both 61, over rows 17 + 20 = 37, so its upright borders don't
    // meet. The third is a single window of 29 * 19 = 551 pixels with nothing drawn around it.
    const std::vector<std::vector<Cut>> cuts = {
        {{0, 0, kStripsW, 11}, {0, 11, kStripsW, kStripsH - 11}},
        {{0, 0, 23, 17}, {23, 0, kStripsW - 23, 17}, {0, 17, 40, 20}, {40, 17, 21, 20}},
        {{13, 5, 29, 19}},
    };
    for (const ShadedCase& c : kShadedCases)
    {
        if (c.increase != 0.0)
            continue;
        SCOPED_TRACE(c.name);
        ShadedRenderer::Current = c;
        const ProjectorInfo whole = StripsView(c.perspective);
        const auto picture = [&](const std::vector<Cut>& windows)
        {
            Z_Buffer z(kStripsW, kStripsH);
            for (const Cut& w : windows)
            {
                ShadedRenderer r;
                r.setProjectorInfo(PictureRaster::WindowView(whole, w.x, w.y, w.w, w.h));
                r.set_full_projector_info(whole, GRenderer::PictureViewport);
                r.set_full_projector_info(whole, GRenderer::FullViewport);
                r.setIO(new GRendererZBufferInputOutput(z), true);
                DrawShadedScene(r);
                // What looks through the window's own view (the sky's
                // directions) sees the whole view's points.
                Projector all;
                all.setProjectorInfo(whole);
                // Two opposite corners of the window are tried. For the window {23, 0, 38, 17} the
                // second is its own pixel (37, 16), which is (60, 16) in the whole picture.
                for (const auto& [px, py] : {std::pair{0, 0}, std::pair{w.w - 1, w.h - 1}})
                {
                    const Vector3D own = r.pixelToLocal(px, py);
                    const Vector3D seen = all.pixelToLocal(w.x + px, w.y + py);
                    // Points get a small tolerance, unlike the pixels and depths below, as they
                    // are computed through two different views.
                    EXPECT_NEAR((own - seen).length(), 0.0, 1e-9);
                }
            }
            return z;
        };
        // The reference is a single window covering everything, so it too goes through WindowView
        // and the check of the corners.
        const Z_Buffer one = picture({{0, 0, kStripsW, kStripsH}});
        for (const std::vector<Cut>& windows : cuts)
        {
            const Z_Buffer split = picture(windows);
            long differing = 0, drawn = 0;
            for (int y = 0; y < kStripsH; ++y)
                for (int x = 0; x < kStripsW; ++x)
                {
                    // The upper bounds are exclusive, so windows that touch share no pixel: column
                    // 23 belongs to the window starting there and not to the one of width 23
                    // before it.
                    const bool inside = std::any_of(windows.begin(), windows.end(),
                                                    [&](const Cut& w) {
                                                        return x >= w.x && x < w.x + w.w &&
                                                               y >= w.y && y < w.y + w.h;
                                                    });
                    if (!inside)
                    {
                        // Catches a window that writes past its own edges. This matters for the
                        // third cut only, since the first two leave no pixel outside.
                        differing += split.GetDepth(x, y) != Z_Buffer::EmptyDepth;
                        continue;
                    }
                    drawn += one.GetDepth(x, y) != Z_Buffer::EmptyDepth;
                    differing += one.GetPixel(x, y) != split.GetPixel(x, y) ||
                                 one.GetDepth(x, y) != split.GetDepth(x, y);
                }
            // A lower bar than the quarter picture used for strips, because the lone window of the
            // third cut has just 551 pixels in all.
            EXPECT_GT(drawn, 100);
            EXPECT_EQ(differing, 0) << windows.size() << " windows";
        }
    }
}
