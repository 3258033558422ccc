// Gardens: how many candidates a seeding pass draws, which seedlings it
// keeps, when a garden is built again, how rendering threads share one,
// and the record of gardener contents.
#include "scene3d/tests/SceneTestSupport.h"

#include "animation/MovieController.h"
#include "base/GSUSInfo.h"
#include "gui/dialogs/MsgBox.h"
#include "math/Matrix3D.h"
#include "math/Random.h"
#include "platform/program/TestSupport.h"
#include "render/GRenderer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/terrain/Seedling.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

using namespace scenetest;

namespace
{
/// A region of chart points.
Polyangle* Region(std::initializer_list<Vector2D> points)
{
    // The result is a raw pointer whose release falls to the receiver: one test wraps it in a
    // unique_ptr, the others hand it to an Area.
    auto* region = new Polyangle(RGB_Color(0, 0, 0), 0);
    for (const Vector2D& p : points)
        region->add_point_data(p);
    return region;
}

/// A flat grid over 100 x 100 units: surface range 0 to 1, area 10000.
std::unique_ptr<ProjectableMesh> FlatMesh()
{
    // Two nodes each way make a single cell, so a chart coordinate from 0 to 1 maps to the surface
    // by a factor of 100. The checks on seedling roots rely on that factor.
    return std::make_unique<ProjectableMesh>(2, 2, 0.0f, 0.0f, 100.0f, 100.0f);
}

/// A mesh that is not projectable, with the area of the flat grid.
class PlainMesh : public RenderableMesh
{
public:
    // Must stay equal to the flat grid's area: the candidate table expects the same count of 3
    // from both kinds of mesh.
    double get_mesh_square() override { return 10000.0; }
};

/// The candidates' sequence written out: each stream steps
/// x' = (843314861 x + 453816693) mod 2^31 and maps a state x to
/// min + x / 2^31 (max - min).
struct Stream
{
    // Must start below 2^31. The product with the multiplier then stays under 2^61 and fits the
    // 64-bit arithmetic in next(), and value() reaches min at state 0 but stops short of max. From
    // state 1 the next state is 843314861 + 453816693 = 1297131554.
    uint32_t state;
    double min, max;
    double value() const { return min + double(state) / 2147483648.0 * (max - min); }
    void next() { state = uint32_t((843314861ull * state + 453816693ull) % 2147483648ull); }
};

// Adds nothing to GRenderer, so what the tests observe comes from the contents and from the
// seedlings that override draw.
class PlainRenderer : public GRenderer
{
};

struct Dump
{
    int index;
    Vector2D point;
    Vector3D root;
};

// Copies index, chart point and surface root by value, so a dump can still be compared after a
// later build has replaced the seedlings it was taken from.
std::vector<Dump> DumpOf(const GardenerContents& contents)
{
    std::vector<Dump> dump;
    for (int i = 0; i < contents.get_seedlings_count(); ++i)
    {
        auto& s = const_cast<Seedling&>(contents.get_seedling(i));
        dump.push_back({s.get_index(), s.getPoint(), s.getRoot()});
    }
    return dump;
}
} // namespace

TEST(SeedingPass, CandidateCountFollowsTheRegionsRectangleAtSinglePrecision)
{
    // The region's points come back from the grid of 10000 through the
    // single-precision factor: the unit square is a little smaller than
    // itself, 3.9999... candidates, hence 3 and not 4.
    struct Case
    {
        const char* what;
        bool projectable;
        std::initializer_list<Vector2D> region;
        float distance;
        // The count follows rectangle area * mesh area / distance^2, cut down to a whole number.
        // The unit square at 50 gives 10000 / 2500 = 4 and the quarter at 25 gives 2500 / 625 = 4,
        // each falling just short and ending at 3. At 150 it is 10000 / 22500, about 0.44, hence
        // 0.
        long want;
    };
    const Case cases[] = {
        {"unit square on a projectable mesh", true, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 50, 3},
        {"unit square on another mesh", false, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 50, 3},
        {"a quarter, twice as dense", true, {{0, 0}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}}, 25, 3},
        {"a wider distance than the mesh", true, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 150, 0},
    };
    auto flat = FlatMesh();
    ASSERT_EQ(flat->get_mesh_square(), 10000.0);
    PlainMesh plain;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GardenerContents contents;
        contents.set_distance(c.distance);
        std::unique_ptr<Polyangle> region(Region(c.region));
        std::unique_ptr<PointArray> points(region->get_point_array());
        Vector2D upper, lower;
        // The two mesh classes are siblings, so the conditional needs one branch cast to their
        // common base before it has a type.
        RenderableMesh* mesh = c.projectable ? static_cast<RenderableMesh*>(flat.get()) : &plain;
        EXPECT_EQ(contents.seedlings_number(mesh, upper, lower, points.get()), c.want);
        EXPECT_LT(upper.x, 1.0);
        EXPECT_EQ(lower.x, 0.0);
    }
    GardenerContents contents;
    Vector2D upper, lower;
    // A null mesh with null points counts as no candidates.
    EXPECT_EQ(contents.seedlings_number(nullptr, upper, lower, nullptr), 0);
}

TEST(SeedingPass, KeepsASeedlingAtEveryCandidateInsideTheAreaInStreamOrder)
{
    struct Case
    {
        const char* what;
        int32_t seed;
    };
    // A negative seed, and one whose seven-fold wraps past 32 bits, run
    // from seeds reduced into the generators' range.
    const Case cases[] = {{"the default seed", 23011965},
                          {"a seed of 12345", 12345},
                          {"a negative seed", -99991},
                          {"a seed whose seven-fold wraps", 2000000011}};
    auto mesh = FlatMesh();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Declared before the contents, which are given its address, so that it is destroyed after
        // them.
        Area area(Region({{0.1, 0.1}, {0.9, 0.1}, {0.1, 0.9}}));
        GardenerContents contents;
        contents.set_seed(c.seed);
        contents.set_distance(5);
        contents.set_area(&area);
        ASSERT_TRUE(contents.build_garden(mesh.get()));
        EXPECT_FALSE(contents.get_dirty());

        std::unique_ptr<PointArray> points(area.get_region()->get_point_array());
        Vector2D upper, lower;
        const long n = contents.seedlings_number(mesh.get(), upper, lower, points.get());
        // Converted to unsigned before any arithmetic: multiplying by seven may then wrap with a
        // defined result, and a negative seed has a defined bit pattern to mask.
        const uint32_t seed = uint32_t(c.seed);
        // The upper corner is passed as min and the lower as max, so values run downwards: state 0
        // gives the upper corner, and the lower one is approached but not reached. Swapping the
        // two would mirror every expected point.
        Stream s{seed & 0x7fffffffu, upper.x, lower.x};
        // The second coordinate has its own stream, started from seven times the seed. For
        // 2000000011 the product 14000000077 wraps to 1115098189, which is already below 2^31, so
        // the mask leaves it as it is.
        Stream t{(7u * seed) & 0x7fffffffu, upper.y, lower.y};
        std::vector<Vector2D> want;
        // Both streams step once for each candidate, kept or not, so a rejected point does not
        // shift the ones after it.
        for (long i = 0; i < n; ++i, s.next(), t.next())
        {
            const double x = s.value(), y = t.value();
            // Inside the triangle, clear of its edges by a hair.
            if (x > 0.1 + 1e-9 && y > 0.1 + 1e-9 && x + y < 1.0 - 1e-9)
                want.push_back(Vector2D(x, y));
            EXPECT_GE(x, 0.0);
            EXPECT_GE(y, 0.0);
        }
        const std::vector<Dump> got = DumpOf(contents);
        ASSERT_EQ(got.size(), want.size());
        // Guards against a comparison of nearly empty lists. The triangle's rectangle is 0.8 by
        // 0.8, which at distance 5 gives about 0.64 * 10000 / 25 = 256 candidates, and the
        // triangle covers half of it, so about 128 are expected.
        ASSERT_GT(got.size(), 50u);
        for (size_t i = 0; i < got.size(); ++i)
        {
            // Indices number the kept seedlings without gaps; rejected candidates use none up.
            EXPECT_EQ(got[i].index, int(i));
            EXPECT_NEAR(got[i].point.x, want[i].x, 1e-12);
            EXPECT_NEAR(got[i].point.y, want[i].y, 1e-12);
            // Settled on the flat grid of 100 units.
            EXPECT_NEAR(got[i].root.x, want[i].x * 100, 1e-3);
            EXPECT_NEAR(got[i].root.y, want[i].y * 100, 1e-3);
        }

        // Equal inputs, equal garden, in the same order.
        ASSERT_TRUE(contents.build_garden(mesh.get()));
        // Compared exactly, not within a tolerance: the second build must restart its generators
        // from the seed instead of carrying on from where the first one stopped.
        const std::vector<Dump> again = DumpOf(contents);
        ASSERT_EQ(again.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(again[i].point.x, got[i].point.x);
            EXPECT_EQ(again[i].point.y, got[i].point.y);
            EXPECT_EQ(again[i].root.z, got[i].root.z);
        }
    }
}

namespace
{
/// A kind without a generator, as an object set without samples.
class Barren : public GardenerContents
{
protected:
    SeedlingGenerator* makeSeedlingGenerator() override { return nullptr; }
};

/// Counts its seeding passes.
class Counted : public GardenerContents
{
public:
    // Counts the attempt before passing it on, so a failed build is counted too. The counter is
    // atomic because the thread test draws from several threads at once.
    bool build_garden(RenderableMesh* mesh) override
    {
        ++builds;
        return GardenerContents::build_garden(mesh);
    }
    std::atomic<int> builds{0};
};
} // namespace

TEST(SeedingPass, FailsWithoutCandidatesOrGeneratorAndStaysDirty)
{
    auto mesh = FlatMesh();
    Area area(Region({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    Barren barren;
    barren.set_area(&area);
    EXPECT_FALSE(barren.build_garden(mesh.get()));
    EXPECT_EQ(MsgBox::GetStatusInfo(MsgBox::InformationLine), GString("Empty contents!"));
    // A failed build must leave the dirty flag set; cleared, it would make later draws take the
    // empty garden for a finished one.
    EXPECT_TRUE(barren.get_dirty());
    EXPECT_EQ(barren.get_seedlings_count(), 0);

    Counted sparse;
    // At this distance the whole mesh yields 10000 / 1000000 = 0.01 candidates, which is cut to
    // none, so each build fails for lack of candidates although a generator is available.
    sparse.set_distance(1000);
    PlainRenderer renderer;
    sparse.draw_garden(renderer, RendererType::SoftwarePixel, mesh.get(), &area);
    sparse.draw_garden(renderer, RendererType::SoftwarePixel, mesh.get(), &area);
    // Every draw tries again.
    EXPECT_EQ(sparse.builds.load(), 2);
    EXPECT_TRUE(sparse.get_dirty());
}

TEST(GardenRebuild, AreaTerrainAndFrameChangesMarkTheGardenDirtyAndTheNextDrawRebuilds)
{
    // A terrain whose area-edit behaviour holds the area of the contents.
    Tree<ZMatrix> terrain(2, 0, 0, 25, 25);
    auto* behaviour = new AreaEditBehaviour;
    terrain.attach_behaviour(behaviour);
    auto* area = new Area(Region({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    // This insertion ties the area to the terrain. The rebuild cases depend on it to tell this
    // terrain from the other one.
    behaviour->get_areas()->insert_area(area);
    // Has the same outline as the watched area, so only the identity of the object can keep its
    // callback from marking the garden.
    Area elsewhere(Region({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    Tree<ZMatrix> other(2, 0, 0, 25, 25);

    struct Case
    {
        const char* what;
        std::function<void()> change;
        bool dirties;
    };
    const Case cases[] = {
        {"the area's region changed", [&] { Area::EvokeCallback(Area::ReasonRegionChanged, area); },
         true},
        {"another area's region changed",
         [&] { Area::EvokeCallback(Area::ReasonRegionChanged, &elsewhere); }, false},
        {"the terrain under the area was rebuilt",
         [&]
         {
             // The callback receives the address of a ZMatrix pointer, so the tree is first
             // converted to that base type and held in a local variable; the same goes for the
             // other terrain.
             ZMatrix* t = &terrain;
             ZMatrix::EvokeCallback(ZMatrix::skin_rebuilt, &t);
         },
         true},
        {"another terrain was rebuilt",
         [&]
         {
             ZMatrix* t = &other;
             ZMatrix::EvokeCallback(ZMatrix::skin_rebuilt, &t);
         },
         false},
        {"the animation moved to another frame",
         [&] { MovieController::EvokeCallback(MovieController::frame_changed, nullptr); }, true},
    };
    Counted contents;
    contents.set_distance(10);
    PlainRenderer renderer;
    auto mesh = FlatMesh();
    // The area reaches the contents through this call, as no set_area comes before it. This first
    // draw also gives the cases a clean garden to start from.
    contents.draw_garden(renderer, RendererType::SoftwarePixel, mesh.get(), area);
    ASSERT_EQ(contents.builds.load(), 1);
    ASSERT_GT(contents.get_seedlings_count(), 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int before = contents.builds.load();
        // Holding the old garden keeps its memory from being reused. Otherwise a new garden could
        // land at the same address and the pointer comparison below would see no change.
        const std::shared_ptr<Garden> old = contents.get_garden();
        c.change();
        EXPECT_EQ(contents.get_dirty(), c.dirties);
        contents.draw_garden(renderer, RendererType::SoftwarePixel, mesh.get(), area);
        EXPECT_EQ(contents.builds.load() - before, c.dirties ? 1 : 0);
        EXPECT_EQ(contents.get_garden() != old, c.dirties);
        // Each case must end clean, since the next one reads the dirty flag right after its own
        // change.
        EXPECT_FALSE(contents.get_dirty());
    }
}

namespace
{
/// Seedlings that count their drawing; those of the first garden hold
/// their drawers until the test lets them go.
struct Gate
{
    std::atomic<int> waiting{0};
    std::atomic<long> drawn{0};
    mrvtest::Latch release;
};

class GatedSeedling : public Seedling
{
public:
    GatedSeedling(GardenerContents* contents, Gate* gate) : Seedling(contents), m_gate(gate) {}
    void draw(GRenderer&, RendererType) override
    {
        // Only the first seedling waits, so a thread stops once per garden and the number waiting
        // equals the number of threads inside a draw. A null gate lets everything through.
        if (m_gate && get_index() == 0)
        {
            // Raised before the wait; the test opens the gate only after it has seen all the
            // threads counted here.
            ++m_gate->waiting;
            m_gate->release.wait();
        }
        ++gDrawn;
    }
    // One tally shared by the seedlings of both gardens, so the test resets it before starting its
    // threads.
    static std::atomic<long> gDrawn;

private:
    Gate* m_gate;
};
std::atomic<long> GatedSeedling::gDrawn{0};

class GatedGenerator : public SeedlingGenerator
{
public:
    GatedGenerator(GardenerContents* contents, Gate* gate)
        : SeedlingGenerator(contents), m_gate(gate)
    {
    }
    Seedling* current() override { return new GatedSeedling(m_contents, m_gate); }

private:
    Gate* m_gate;
};

class GatedGarden : public Counted
{
public:
    Gate gate;
    std::atomic<bool> gated{true};

protected:
    SeedlingGenerator* makeSeedlingGenerator() override
    {
        // The exchange returns true to the first caller only, so the first garden's seedlings get
        // the gate and later gardens draw freely.
        return new GatedGenerator(this, gated.exchange(false) ? &gate : nullptr);
    }
};
} // namespace

TEST(GardenThreads, EightDrawingThreadsShareOneRebuildAndKeepTheirGardenThroughTheNext)
{
    auto mesh = FlatMesh();
    Area area(Region({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    GatedGarden contents;
    contents.set_distance(10);
    GatedSeedling::gDrawn = 0;
    const int kThreads = 8;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&]
            {
                PlainRenderer renderer;
                contents.draw_garden(renderer, RendererType::SoftwarePixel, mesh.get(), &area);
            });
    // Every thread is in the middle of drawing the first garden.
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return contents.gate.waiting.load() == kThreads; }));
    EXPECT_EQ(contents.builds.load(), 1);
    // Stands for the second garden as well: seed, distance, mesh and area do not change between
    // the builds, so both hold the same number of seedlings.
    const long count = contents.get_seedlings_count();
    ASSERT_GT(count, 0);

    // A second rebuild while they draw: the new garden is swapped in, the
    // drawers keep theirs.
    contents.set_dirty();
    PlainRenderer renderer;
    // Runs on the test's own thread while the gate is still closed. It can return only because the
    // second garden has no gate; a gated one would block here before the release below.
    contents.draw_garden(renderer, RendererType::SoftwarePixel, mesh.get(), &area);
    EXPECT_EQ(contents.builds.load(), 2);
    contents.gate.release.open();
    for (std::thread& t : threads)
        t.join();
    // Eight threads finish the first garden and this thread draws the second, nine full passes in
    // all. A drawer that switched gardens midway or lost seedlings would upset the total.
    EXPECT_EQ(GatedSeedling::gDrawn.load(), (kThreads + 1) * count);
}

TEST(GardenerRecord, CurrentVersionRoundTripsByteIdentical)
{
    GardenerContents contents;
    contents.set_seed(4242);
    contents.set_distance(12.5f);
    contents.set_wireframe_color(RGB_Color(1, 2, 3));
    contents.allow_shadow(true);
    // This value and the next are the opposites of the defaults, 1 and 0, that the version 3 case
    // below expects, so a field dropped from the record would show.
    contents.set_draw_in_reflections(0);
    contents.set_flipboards_in_reflections(1);
    contents.set_wire_mode(true);
    contents.set_enabled(false);
    const std::string bytes = WriteRecord(contents);
    std::unique_ptr<GardenerContents> back(ReadRecord<GardenerContents>(bytes));
    ASSERT_TRUE(back);
    // Comparing the bytes also covers the fields that are not read back one by one below, such as
    // the wireframe colour.
    EXPECT_EQ(WriteRecord(*back), bytes);
    EXPECT_EQ(back->get_seed(), 4242);
    EXPECT_EQ(back->get_distance(), 12.5f);
    EXPECT_TRUE(back->cast_shadow());
    EXPECT_EQ(back->get_draw_in_reflections(), 0);
    EXPECT_TRUE(back->get_wire_mode());
    EXPECT_FALSE(back->get_enabled());
    EXPECT_TRUE(back->get_dirty());
}

namespace
{
class ScaleRange : public GardenerContents
{
public:
    // A value of -1 means that no scale range has been applied yet.
    double min = -1, max = -1;

protected:
    void applyMinMaxScale(double a, double b) override
    {
        min = a;
        max = b;
    }
};
} // namespace

TEST(GardenerRecord, OldVersionsReadAsTheyWereStored)
{
    // Version 0: seed, distance, two floats of a scale range (the second
    // is its minimum).
    {
        ompstream os;
        os.writeByte(0);
        // The literal types fix the stored layout: one int, then three floats. The range is stored
        // as 2 then 1 and must arrive as minimum 1 and maximum 2.
        os << int(777) << 20.0f << 2.0f << 1.0f;
        impstream is(os.buffer(), os.length());
        ScaleRange contents;
        // Version 0 stores no colour. Setting another one first shows that reading puts the
        // default back instead of leaving the old value.
        contents.set_wireframe_color(RGB_Color(9, 9, 9));
        contents.read(is);
        EXPECT_EQ(contents.get_seed(), 777);
        EXPECT_EQ(contents.get_distance(), 20.0f);
        EXPECT_EQ(contents.min, 1.0);
        EXPECT_EQ(contents.max, 2.0);
        EXPECT_EQ(contents.getWireframeColor().red, 0);
        EXPECT_EQ(contents.getWireframeColor().green, 128);
    }
    // Version 3: up to the distance track; reflections keep their
    // defaults.
    {
        GardenerContents source;
        ompstream os;
        os.writeByte(3);
        os << int(5) << 30.0f << RGB_Color(10, 20, 30);
        // The shadow flag, which the check on cast_shadow reads back.
        os.writeByte(1);
        os << source.distance_track();
        GardenerContents contents;
        contents.set_flipboards_for_shadows(1);
        impstream is(os.buffer(), os.length());
        contents.read(is);
        EXPECT_EQ(contents.get_seed(), 5);
        EXPECT_TRUE(contents.cast_shadow());
        EXPECT_EQ(contents.get_draw_in_reflections(), 1);
        EXPECT_EQ(contents.get_flipboards_in_reflections(), 0);
        EXPECT_EQ(contents.getWireframeColor().blue, 30);
    }
    // A cut record is refused with the stream error.
    {
        ompstream os;
        os.writeByte(7);
        os << int(5);
        GardenerContents contents;
        impstream is(os.buffer(), os.length());
        EXPECT_THROW(contents.read(is), InvalidPStream_Exception);
        // The seed 5 was complete in the stream, yet it must not be taken over: the contents keep
        // their initial seed when a later field is lacking.
        EXPECT_EQ(contents.get_seed(), Random_Long::MagicNumber);
    }
}

namespace
{
/// Seedlings that write down the order they are drawn in.
class LoggedSeedling : public Seedling
{
public:
    LoggedSeedling(GardenerContents* contents, std::vector<Seedling*>& log)
        : Seedling(contents), m_log(log)
    {
    }
    void draw(GRenderer&, RendererType) override { m_log.push_back(this); }

private:
    // Refers to the log inside the garden that made the seedling. The log holds plain pointers, so
    // they are good only while that garden keeps its seedlings.
    std::vector<Seedling*>& m_log;
};

class LoggedGenerator : public SeedlingGenerator
{
public:
    LoggedGenerator(GardenerContents* contents, std::vector<Seedling*>& log)
        : SeedlingGenerator(contents), m_log(log)
    {
    }
    Seedling* current() override { return new LoggedSeedling(m_contents, m_log); }

private:
    std::vector<Seedling*>& m_log;
};

class SortedGarden : public GardenerContents
{
public:
    explicit SortedGarden(bool sorted) : m_sorted(sorted) {}
    // Asking for sorting is not enough by itself: the second case returns 1 here, but without a
    // sink there are no depths and the order falls back to last to first.
    unsigned char must_be_sorted(RendererType) override { return m_sorted ? 1 : 0; }
    std::vector<Seedling*> log;

protected:
    SeedlingGenerator* makeSeedlingGenerator() override { return new LoggedGenerator(this, log); }

private:
    bool m_sorted;
};
} // namespace

TEST(GardenDrawing, SortedGardensDrawTheFarthestSeedlingFirstOthersFromTheLast)
{
    auto mesh = FlatMesh();
    Area area(Region({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    struct Case
    {
        const char* what;
        bool sorted;
        bool sink;
    };
    const Case cases[] = {
        {"sorted with a pixel sink", true, true},
        {"sorted without a sink: no depths", true, false},
        {"not sorted", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SortedGarden contents(c.sorted);
        contents.set_distance(10);
        PlainRenderer renderer;
        // The mesh tilted, so that the depths of its points differ.
        renderer.setLocalCSMatrix(Matrix3D::rot(Vector3D(1, 1, 0), 0.7));
        if (c.sink)
            renderer.setIO(new rendertest::RecordingSink(8, 8), true);
        contents.draw_garden(renderer, RendererType::SoftwarePixel, mesh.get(), &area);
        const int n = contents.get_seedlings_count();
        ASSERT_GT(n, 10);
        ASSERT_EQ(contents.log.size(), size_t(n));
        // If all depths were equal, the sorted check would pass in any order, so the tilt has to
        // separate at least the two ends of the log.
        ASSERT_NE(renderer.getDepth(contents.log.front()->getRoot()),
                  renderer.getDepth(contents.log.back()->getRoot()));
        // Neighbours are compared pairwise. A sorted garden may have ties but depth must not grow;
        // in the other cases the index drops by exactly one each step, so n seedlings run from n -
        // 1 down to 0.
        for (int i = 1; i < n; ++i)
        {
            Seedling* before = contents.log[size_t(i - 1)];
            Seedling* after = contents.log[size_t(i)];
            if (c.sorted && c.sink)
                EXPECT_GE(renderer.getDepth(before->getRoot()),
                          renderer.getDepth(after->getRoot()));
            else
                EXPECT_EQ(before->get_index(), after->get_index() + 1);
        }
    }
}
