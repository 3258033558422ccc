// The rain's drawing into a renderer that keeps what it is given: the
// plane's outline and arrows, the preview particles, the final streaks and
// flakes in depth order, and the order itself.
#include "plugins/Ziva/tests/ZivaStage.h"

#include "plugins/Ziva/Ziva.h"
#include "plugins/Ziva/ZivaDrawing.h"

#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/selection/ObjectSelector.h"

#include <gtest/gtest.h>

#include <thread>

#include <algorithm>
#include <cmath>
#include <vector>

using zivatest::Stage;

namespace
{
struct KeptLine
{
    Vector3D a, b;
};
// One streak as handed to putAALine: its two ends with a width at each, its colour and its
// opacity.
struct KeptStreak
{
    Vector3D a, b;
    float wa, wb;
    GFColor color;
    float opacity;
    // The depth of end a, taken from the renderer's own projection at the moment of drawing; a
    // greater value is farther away.
    double depth;
};
struct KeptPolygon
{
    // Copies of the corners rather than pointers, so they can be examined after the drawn polygon
    // is gone.
    std::vector<SurfaceLocalParameters> corners;
};

// What a drawing put.
struct RainKept
{
    std::vector<KeptLine> lines;
    int triangles = 0;
    std::vector<KeptStreak> streaks;
    std::vector<KeptPolygon> polygons;
};

// Keeps the lines, triangles, streaks and polygons drawn.
class RainShapes : public GRenderer
{
public:
    RainShapes()
    {
        // A parallel view of 640 x 480 units, a unit a pixel.
        ProjectorInfo info;
        // The window is centred on the origin, where the fixture's 200 x 100 plane lies, so the
        // plane fits inside with room to spare.
        info.setViewportWindowInfo(GViewportWindowInfo(Vector2D(-320, -240), Vector2D(640, 480)));
        info.setResolution(GPoint(640, 480));
        setProjectorInfo(info);
    }
    void putLine(const Vector3D& a, const Vector3D& b) override { kept.lines.push_back({a, b}); }
    void putTriangle(const Vector3D&, const Vector3D&, const Vector3D&) override
    {
        // The corners are dropped because the tests look only at the number of triangles.
        ++kept.triangles;
    }
    void putAALine(const Vector3D& a, const Vector3D& b, float wa, float wb, const GFColor& c,
                   float o) override
    {
        // Appending keeps the order of the calls, which is what the farthest-first test reads
        // back.
        kept.streaks.push_back({a, b, wa, wb, c, o, getDepth(a)});
    }
    void putPolygon(GRenderablePolygon& poly, bool, bool) override
    {
        KeptPolygon p;
        for (long i = 0; i < poly.getCount(); ++i)
            p.corners.push_back(*poly.at(i));
        kept.polygons.push_back(p);
    }
    RainKept kept;
};

Vector3D RainVec(const vec3f& v)
{
    return Vector3D(v.x, v.y, v.z);
}

void ExpectRainNear(const Vector3D& a, const Vector3D& b, double eps = 1e-4)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A stage with one rain whose particles are computed once in the constructor. The tests then
// change drawing settings and draw the same records again, so differences in the output come from
// the drawing alone.
struct RainDrawing : Stage
{
    std::unique_ptr<Ziva> rain = Stage::Rain(0, 0, 0, 200);
    RainDrawing()
    {
        // The z scale of 1 does not stay: the plane takes its longer side, 200, as the local z
        // unit, and the arrow lengths below follow from that.
        rain->assign_loc_matr(Matrix3D::scale(200, 100, 1));
        rain->m_psg_num = 5;
        rain->m_psg_v0 = 20;
        rain->m_psg_dv0 = 10;
        rain->m_psg_a0 = 40;
        rain->m_grav = 10;
        rain->m_psys.air_drag = 0;
        rain->m_visual_size = 2;
        rain->m_visual_time = 3;
        rain->m_clip_size = 1;
        at(4);
        // Comes after the settings and the frame, since drawing uses the records in m_state as
        // they stand and would not pick up a later change of, say, the speed.
        rain->recalc();
    }
    RainKept Draw(RendererType type)
    {
        // A fresh renderer for each call, so shapes of earlier drawings do not add to the counts.
        RainShapes s;
        rain->draw(s, type);
        return s.kept;
    }
};
} // namespace

// The plane's rectangle and four arrows down a fifth of the local z unit
// in every line drawing; particles only with the wireframe switch.
TEST_F(RainDrawing, LineDrawingsShowThePlaneAndItsArrows)
{
    // With no particles the missing particle lines below would prove nothing about the switch.
    ASSERT_GT(rain->m_state.count, 0);
    for (RendererType type :
         {RendererType::BoundingBoxes, RendererType::Skeleton, RendererType::Wireframe})
    {
        SCOPED_TRACE(int(type));
        const RainKept s = Draw(type);
        // Four edges and four arrow shafts. The order matters to the loop: entries 0 to 3 are the
        // edges and 4 to 7 the shafts, both starting from the same corners.
        ASSERT_EQ(s.lines.size(), 8u);
        const Vector3D corners[4] = {{-100, -50, 0}, {100, -50, 0}, {100, 50, 0}, {-100, 50, 0}};
        for (int i = 0; i < 4; ++i)
        {
            ExpectRainNear(s.lines[i].a, corners[i]);
            // The remainder closes the outline: edge 3 runs from (-100, 50) back to corner 0 at
            // (-100, -50).
            ExpectRainNear(s.lines[i].b, corners[(i + 1) % 4]);
            // The local z unit is the longer side: 200.
            ExpectRainNear(s.lines[4 + i].a, corners[i]);
            // A fifth of 200 is 40, pointing down the local z axis.
            ExpectRainNear(s.lines[4 + i].b, corners[i] + Vector3D(0, 0, -40));
        }
        // Four triangles for the head of each of the four arrows.
        EXPECT_EQ(s.triangles, 16);
        EXPECT_TRUE(s.streaks.empty());
    }
}

TEST_F(RainDrawing, PreviewsShowDropsAsSegmentsAndFlakesAsStars)
{
    rain->m_wireframe = 1;
    // Remembered before the modes change, to show further down that switching them does not
    // compute the particles anew.
    const int32_t n = rain->m_state.count;
    ASSERT_GT(n, 0);
    struct Case
    {
        const char* what;
        int mode;
        float visual_time;
        float clip;
        size_t lines_per_particle;
        bool drawn;
    } cases[] = {
        {"drops", 0, 3, 1, 1, true},
        {"points", 0, 0, 1, 1, true},
        {"flakes", 1, 3, 1, 4, true},
        {"clip nothing", 0, 3, 0, 1, false},
    };
    // A visual time of 0 still gives one line per drop, with both ends in the same place, while a
    // clip size of 0 leaves out the particles but not the plane.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set without a recalc, so the same records are drawn once as drops and once as flakes.
        rain->m_psys.mode = c.mode;
        rain->m_visual_time = c.visual_time;
        rain->m_clip_size = c.clip;
        const RainKept s = Draw(RendererType::Wireframe);
        ASSERT_EQ(rain->m_state.count, n) << "the cache is the same";
        // The 8 lines of the plane and its arrows are drawn before the particles and are taken off
        // here.
        const size_t drawn = s.lines.size() - 8;
        if (!c.drawn)
        {
            EXPECT_EQ(drawn, 0u);
            continue;
        }
        ASSERT_EQ(drawn, c.lines_per_particle * size_t(n));
        for (int32_t i = 0; i < n; ++i)
        {
            const ZivaParticle& p = rain->m_state.records[i];
            const Vector3D pos = RainVec(p.pos);
            // Previews follow the order of the records, unsorted. With four lines a flake, the
            // lines of flake 2 start at 8 + 4 * 2 = 16.
            const KeptLine* l = &s.lines[8 + c.lines_per_particle * size_t(i)];
            if (c.mode == 0)
            {
                ExpectRainNear(l->a, pos);
                // The visual time counts in frames of a 25th of a second: 3 / 25 = 0.12, so a drop
                // with a speed of 20 gets a segment 2.4 long.
                ExpectRainNear(l->b, pos + RainVec(p.vel) * (double(c.visual_time) / 25));
                continue;
            }
            // Four lines through the flake, each of the drawn size along
            // its axes or their diagonals.
            const double h = double(rain->m_visual_size) * p.size / 2;
            const ZivaDraw::Axes a = ZivaDraw::AxesOf(p.orientation);
            const double lengths[4] = {2 * h, 2 * h, 2 * h * std::sqrt(2.0),
                                       2 * h * std::sqrt(2.0)};
            for (int k = 0; k < 4; ++k)
            {
                // The middle of the line has to be the particle itself, so the star is centred and
                // does not start at the position.
                ExpectRainNear((l[k].a + l[k].b) * 0.5, pos);
                EXPECT_NEAR((l[k].b - l[k].a).length(), lengths[k], 1e-4);
                // The operator & is the dot product here; 0 means the line is at a right angle to
                // the flake's normal.
                EXPECT_NEAR(((l[k].b - l[k].a) & a.z), 0, 1e-4) << "in the flake's plane";
            }
        }
    }
    rain->m_wireframe = 0;
    EXPECT_EQ(Draw(RendererType::Wireframe).lines.size(), 8u);
}

// Filled drawings: every drop a streak of exactly the colour without the
// strand light, farthest first, flakes as square polygons; the cache as
// it stands, never computed again.
TEST_F(RainDrawing, FilledDrawingsPutStreaksAndFlakesFarthestFirst)
{
    rain->m_color = GFColor(0.2f, 0.5f, 0.9f);
    rain->m_opacity = 0.35f;
    // Marks the rain as out of date without computing it. The flag would be gone after the drawing
    // if the drawing had computed the particles, and the records from the constructor are still
    // there to draw.
    rain->setRebuild();
    const int32_t n = rain->m_state.count;
    // At least two streaks are needed for the order check to compare anything.
    ASSERT_GT(n, 1);
    const RainKept s = Draw(RendererType::SoftwarePixel);
    EXPECT_TRUE(rain->getRebuild()) << "drawing computes nothing";
    EXPECT_TRUE(s.lines.empty());
    ASSERT_EQ(s.streaks.size(), size_t(n));
    for (size_t i = 0; i < s.streaks.size(); ++i)
    {
        const KeptStreak& k = s.streaks[i];
        // Exact comparison is intended: the colour has to pass through unchanged, so there is no
        // rounding to allow for.
        EXPECT_EQ(k.color.red, 0.2f);
        EXPECT_EQ(k.color.green, 0.5f);
        EXPECT_EQ(k.color.blue, 0.9f);
        EXPECT_EQ(k.opacity, 0.35f);
        EXPECT_GT(k.wa, 0.0f);
        if (i > 0)
            EXPECT_LE(k.depth, s.streaks[i - 1].depth) << "farthest first";
    }

    rain->m_psys.mode = 1;
    const RainKept flakes = Draw(RendererType::SoftwarePixel);
    ASSERT_EQ(flakes.polygons.size(), size_t(n));
    for (const KeptPolygon& p : flakes.polygons)
    {
        ASSERT_EQ(p.corners.size(), 4u);
        // The texture corners run round the square in the same sense as the positions, starting at
        // (0, 0).
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(p.corners[size_t(k)].u, uv[k][0]);
            EXPECT_EQ(p.corners[size_t(k)].v, uv[k][1]);
            EXPECT_EQ(p.corners[size_t(k)].output.opacity, 0.35f);
        }
        // A square of the drawn size's side.
        const Vector3D e1 = p.corners[1].position - p.corners[0].position;
        const Vector3D e2 = p.corners[3].position - p.corners[0].position;
        EXPECT_NEAR(e1 & e2, 0, 1e-6);
        EXPECT_NEAR(e1.length(), e2.length(), 1e-6);
        // Here * is the cross product. The normal follows from the order of the corners, so
        // listing them the other way round would turn it over and fail this check.
        ExpectRainNear(p.corners[0].normal, (e1 * e2).normalized());
    }

    // The clip size holds back filled particles as it does the preview ones.
    rain->m_clip_size = 0;
    EXPECT_TRUE(Draw(RendererType::SoftwarePixel).polygons.empty());
}

// The flake's axes are the turned unit axes, its z the engine's normal.
TEST(ZivaDrawOrder, FlakeAxesAndTheDepthOrder)
{
    ZivaParticle p;
    const float half = float(std::sqrt(0.5));
    // The scalar part comes first. Read with the scalar last, these symmetric numbers would give
    // the same turn, which is why a second orientation is compared below.
    const float q[4] = {half, 0, 0, half}; // a quarter turn about z
    std::copy(q, q + 4, p.orientation);
    const ZivaDraw::Axes a = ZivaDraw::AxesOf(p.orientation);
    ExpectRainNear(a.x, Vector3D(0, 1, 0), 1e-6);
    ExpectRainNear(a.y, Vector3D(-1, 0, 0), 1e-6);
    // A third of a turn about the diagonal (1, 1, 1), which moves x to y, y to z and z to x, so
    // the flake's normal becomes (1, 0, 0).
    p.orientation[0] = 0.5f;
    p.orientation[1] = 0.5f;
    p.orientation[2] = 0.5f;
    p.orientation[3] = 0.5f;
    const vec3f n = p.flake_normal();
    ExpectRainNear(ZivaDraw::AxesOf(p.orientation).z, RainVec(n), 1e-6);

    // Against a stable sort by greater depth: negatives, ties, zeros of
    // both signs and large values.
    const float depths[] = {3.5f, -2.0f, 3.5f, 0.0f, -0.0f, 1e30f, -1e30f, 7.25f, -2.0f, 0.5f};
    // The records stay blank and serve as identities. The vector has its full size before the
    // pairs point into it, so those pointers stay valid.
    std::vector<ZivaParticle> records(std::size(depths));
    std::vector<ZivaDepthPair> pairs;
    for (size_t i = 0; i < records.size(); ++i)
        pairs.push_back({&records[i], depths[i]});
    std::vector<ZivaDepthPair> want = pairs;
    // The stable sort fixes the ties: the two 3.5 entries stay in the order 0, 2, and 0.0 and
    // -0.0, which compare equal, stay in the order 3, 4.
    std::stable_sort(want.begin(), want.end(),
                     [](const ZivaDepthPair& x, const ZivaDepthPair& y)
                     { return x.depth > y.depth; });
    ZivaDraw::FarthestFirst(pairs);
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        // The pointer is what tells ties apart; the depths alone would match even if two equal
        // entries had changed places.
        EXPECT_EQ(pairs[i].particle, want[i].particle) << i;
        EXPECT_EQ(pairs[i].depth, want[i].depth) << i;
    }
}

using RainThreads = RainDrawing;

// Strips draw at once on threads of their own: each of four drawings at
// once puts exactly what one drawing alone puts, drops and flakes.
TEST_F(RainThreads, FilledDrawingsAtOnceMatchTheSoloDrawing)
{
    ASSERT_GT(rain->m_state.count, 1);
    for (int mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        // Set before the threads start; while they run they share the rain and change none of its
        // settings here.
        rain->m_psys.mode = mode;
        const RainKept solo = Draw(RendererType::SoftwarePixel);
        // Sized up front, so the references handed to the threads stay valid and each thread
        // writes to an element of its own.
        std::vector<RainKept> kept(4);
        std::vector<std::thread> threads;
        for (RainKept& k : kept)
            threads.emplace_back(
                [this, &k]
                {
                    // The renderer belongs to the thread; the rain is the one object the drawings
                    // have in common.
                    RainShapes s;
                    rain->draw(s, RendererType::SoftwarePixel);
                    k = s.kept;
                });
        // The results may be read only after the joins, which also make the threads' writes
        // visible here.
        for (std::thread& t : threads)
            t.join();
        for (const RainKept& k : kept)
        {
            // The sizes are asserted first because the loops index the solo drawing by the same i.
            ASSERT_EQ(k.streaks.size(), solo.streaks.size());
            ASSERT_EQ(k.polygons.size(), solo.polygons.size());
            for (size_t i = 0; i < k.streaks.size(); ++i)
            {
                // Compared without a tolerance: the same records through the same arithmetic have
                // to give the same bits, and a shared scratch buffer would show up here.
                EXPECT_EQ(k.streaks[i].a, solo.streaks[i].a) << i;
                EXPECT_EQ(k.streaks[i].b, solo.streaks[i].b) << i;
                EXPECT_EQ(k.streaks[i].wa, solo.streaks[i].wa) << i;
            }
            for (size_t i = 0; i < k.polygons.size(); ++i)
                EXPECT_EQ(k.polygons[i].corners[2].position, solo.polygons[i].corners[2].position)
                    << i;
        }
    }
}
