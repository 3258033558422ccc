/*
 * Checks the solver that spreads heights over a terrain from its skeleton lines, from the
 * tridiagonal solve up to whole multi-level runs, area effects and locking. Most cases use a
 * fixture that owns a scene, makes it the current one and adds terrains and lines to it. Some then
 * call run_solution on the terrain; others gather the lines with collect_lines, fix them with
 * update_lines and drive a Solution object themselves. The random generator behind Math, the
 * interrupt flag and the solution lock are shared beyond a single object, so a test that touches
 * them sets them first or puts them back.
 */
#include "scene3d/terrain/DiffusionSolution.h"

#include "base/pstream.h"
#include "image/GTools.h"
#include "math/FMatrix.h"
#include "math/Math.h"
#include "math/Vector3D.h"
#include "platform/program/TestSupport.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/lines/BrokenLine3D.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/terrain/LandscapeModificator.h"
#include "scene3d/terrain/SolutionParametersContents.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if MRV_HAVE_LAPACK
// Fortran routine, so each argument goes by pointer. It overwrites the three diagonals and leaves
// the solution in b.
extern "C" void dgtsv_(const int* n, const int* nrhs, double* dl, double* d, double* du, double* b,
                       const int* ldb, int* info);
#endif

using namespace scenetest;

// Solves 1000 random tridiagonal systems twice and compares the answers. The generator has a fixed
// seed, so a failing system number can be run again.
TEST(DiffusionSolutionTest, ThomasSolveAgreesWithLapack)
{
#if !MRV_HAVE_LAPACK
    MRV_SKIP_UNLESS_CI("LAPACK is not installed");
#else
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> off(-1.0, 1.0);
    for (int system = 0; system < 1000; ++system)
    {
        // Sizes run from 2 to 301. Two is the least that leaves LAPACK one element on each side
        // diagonal.
        const int n = 2 + system % 300; // unknowns
        std::vector<double> a(n), b(n), c(n), f(n), x(n), alpha(n), beta(n);
        for (int i = 0; i < n; ++i)
        {
            // The first row has no left neighbour and the last has no right one, so these
            // coefficients are zero and add nothing to the size of the diagonal below.
            a[i] = i ? off(gen) : 0.0;
            c[i] = i < n - 1 ? off(gen) : 0.0;
            // The size drawn before the sign, one a statement: operands
            // have no order of their own.
            const double size = std::fabs(a[i]) + std::fabs(c[i]) + 0.1 + std::fabs(off(gen));
            // The diagonal outweighs its two neighbours by at least 0.1, which keeps elimination
            // without pivoting stable. Its sign varies so that negative pivots are covered too.
            b[i] = size * (off(gen) < 0 ? -1.0 : 1.0);
            f[i] = 100.0 * off(gen);
        }
        // The first argument is the index of the last unknown, not their number; alpha and beta
        // are work arrays of the same length as the system.
        LinearDiffusionEquationSolution::Progon(n - 1, a.data(), b.data(), c.data(), f.data(),
                                                x.data(), alpha.data(), beta.data());
        // LAPACK's lower diagonal starts with the second row, hence a from index 1, and its upper
        // one stops a row early. These are copies because dgtsv_ overwrites what it is given.
        std::vector<double> dl(a.begin() + 1, a.end()), d(b), du(c.begin(), c.end() - 1), r(f);
        int nrhs = 1, info = 0;
        dgtsv_(&n, &nrhs, dl.data(), d.data(), du.data(), r.data(), &n, &info);
        ASSERT_EQ(info, 0);
        double norm = 0, err = 0;
        for (int i = 0; i < n; ++i)
        {
            norm = std::max(norm, std::fabs(r[i]));
            err = std::max(err, std::fabs(r[i] - x[i]));
        }
        // The bound is relative to the largest unknown, since the size of the solutions differs
        // from system to system.
        ASSERT_LT(err, 1e-12 * norm) << "system " << system;
    }
#endif
}

namespace
{
// A terrain and its skeleton lines in the current scene.
struct TerrainScene : ::testing::Test
{
    // The scene member is already built when this body runs, and the destructor clears the current
    // scene before that member goes, so the global pointer never outlives it.
    TerrainScene() { G3D_Object::SetScene(&scene); }
    ~TerrainScene() override { G3D_Object::SetScene(nullptr); }

    // A power p gives 2^p + 1 nodes a side: terrain(5) has 33, numbered 0 to 32. The scene
    // receives the terrain, and callers keep a plain pointer they don't delete.
    ZMatrix* terrain(int power, float step = 1.0f)
    {
        auto* z = new ZMatrix(static_cast<unsigned short>(power), 0, 0, step, step);
        scene.insert(z);
        return z;
    }
    BrokenLine3D* line(std::initializer_list<Vector3D> points)
    {
        auto* l = new BrokenLine3D();
        for (const Vector3D& p : points)
            l->insert_last(p);
        // The modificator is what makes the line count as a skeleton line; tests find it again
        // with has_me.
        l->attach(new BrokLineLandModificator());
        scene.insert(l);
        return l;
    }
    // Copies the heights row after row, so node (i, j) lands at i * get_nv() + j. Tests that index
    // the result rely on this order.
    static std::vector<float> Heights(const ZMatrix& z)
    {
        std::vector<float> out;
        for (int i = 0; i < z.get_nu(); ++i)
            out.insert(out.end(), z[i], z[i] + z.get_nv());
        return out;
    }

    Tree<G3D_Scene> scene;
};

// Raises the interrupt at the first progress report, as if the user had stopped the run. The flag
// stays up until GTools::ResetInterrupt.
struct InterruptingProgress : SolutionProgress
{
    void info(double) override { GTools::Interrupt(); }
};
} // namespace

// A linear ramp is a steady state of diffusion, so with the borders held the interior must settle
// on it: node row 8 of 32 at height 25, for instance. The worst node may be off by 0.1.
TEST_F(TerrainScene, ALinearRampBetweenFrozenBordersIsReproduced)
{
    const int n = 32;
    const float H = 100.0f;
    ZMatrix* z = terrain(5);
    z->set_dispersion(0);
    z->set_iterations(400);
    // Four border lines at h = H i / N.
    line({Vector3D(0, 0, 0), Vector3D(0, n, 0)});
    line({Vector3D(n, 0, H), Vector3D(n, n, H)});
    line({Vector3D(0, 0, 0), Vector3D(n, 0, H)});
    line({Vector3D(0, n, 0), Vector3D(n, n, H)});
    z->run_solution();
    EXPECT_FALSE(z->get_dirty());
    EXPECT_EQ(z->get_skeleton_lines().size(), 4u);
    double worst = 0;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            worst = std::max(worst, std::fabs(double((*z)[i][j]) - H * i / n));
    EXPECT_LT(worst, 1e-3 * H);
}

TEST_F(TerrainScene, LevelsHalveTheIterationsAndRunsAreRepeatable)
{
    ZMatrix* z = terrain(8);
    z->set_iterations(40);
    line({Vector3D(10, 10, 5), Vector3D(200, 150, 40), Vector3D(60, 240, -10)});
    z->run_solution();
    // Levels 5 to 8 with 20, 10, 5 and 2 iterations, 2 (2^L - 1) lines each.
    const double lines = 20 * 2 * 31 + 10 * 2 * 63 + 5 * 2 * 127 + 2 * 2 * 255;
    // The sum is 1240 + 1260 + 1270 + 1020 = 4790. Level 5 has 33 nodes a side and so 31 inner
    // lines in each direction, solved in both directions per iteration. These are whole numbers,
    // so doubles compare exactly.
    EXPECT_EQ(LinearDiffusionEquationSolution::get_total_value(), lines);
    EXPECT_EQ(LinearDiffusionEquationSolution::get_current_value(), lines);
    EXPECT_FALSE(z->get_dirty());
    const std::vector<float> first = Heights(*z);
    // This node lies off the skeleton line, so a height here shows that the solve spread;
    // otherwise two flat terrains would pass the comparison below.
    EXPECT_NE((*z)[128][128], 0.0f);
    z->clear();
    z->run_solution();
    const std::vector<float> second = Heights(*z);
    // Compares bits rather than values, so even a difference in the last place or in the sign of a
    // zero fails.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

TEST_F(TerrainScene, EscapeLeavesTheTerrainDirtyAndNoLinesLeaveItAlone)
{
    ZMatrix* z = terrain(6);
    (*z)[3][4] = 7.0f;
    z->invalidate_skin();
    const std::vector<float> before = Heights(*z);
    // With no lines in the scene the run still clears the dirty mark but writes no height, so the
    // 7 at (3, 4) survives.
    z->run_solution();
    EXPECT_FALSE(z->get_dirty());
    EXPECT_EQ(Heights(*z), before);

    line({Vector3D(1, 1, 5), Vector3D(50, 40, 20)});
    z->invalidate_skin();
    InterruptingProgress esc;
    z->run_solution(&esc);
    EXPECT_TRUE(Solution::Interrupted());
    EXPECT_TRUE(z->get_dirty());
    // The flag isn't tied to this terrain; left up, it would reach solutions run by later tests.
    GTools::ResetInterrupt();
}

// An exception thrown in mid-solution must release the terrain on its way out. Holding the lock
// would go unnoticed on the same thread if it can be taken again there, so a second thread tries.
TEST_F(TerrainScene, ASolutionThatFailsLeavesTheTerrainUnlocked)
{
    // A terrain that cannot make the coarser levels of its solution.
    struct Failing : ZMatrix
    {
        using ZMatrix::ZMatrix;
        ZMatrix* create_submesh(short) override { throw std::bad_alloc(); }
    };
    // Power 6 is needed: levels start at 5, so a smaller terrain would have no coarser level to
    // ask create_submesh for.
    auto* z = new Failing(6, 0, 0, 1, 1);
    scene.insert(z);
    line({Vector3D(1, 1, 5), Vector3D(50, 40, 20)});
    z->invalidate_skin();
    EXPECT_THROW(z->rebuild_skin(), std::bad_alloc);
    // Another thread gets into the terrain (and fails the same way).
    auto entered = std::make_shared<std::promise<void>>();
    std::future<void> done = entered->get_future();
    // The thread is detached and shares ownership of the promise, because a join would hang the
    // whole run if the terrain stayed locked. The timed wait below turns that into a failure
    // instead.
    std::thread(
        [z, entered]
        {
            // The same failure is expected here and must be caught, as an exception leaving a
            // thread's function ends the process. The promise is fulfilled whether or not it was
            // thrown.
            try
            {
                z->smart_rebuild_skin();
            }
            catch (const std::bad_alloc&)
            {
            }
            entered->set_value();
        })
        .detach();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the terrain stayed locked";
}

// Of three lines only the last may be collected. The first lies wholly beyond node 32, the second
// is inside but has its influence set to 0, and the third starts at x = -5 yet runs into the
// terrain.
TEST_F(TerrainScene, LinesOutsideTheTerrainOrWithoutInfluenceDoNotApply)
{
    ZMatrix* z = terrain(5);
    line({Vector3D(100, 100, 1), Vector3D(120, 100, 1)});
    BrokenLine3D* off = line({Vector3D(1, 1, 1), Vector3D(20, 3, 1)});
    LandscapeModificator::has_me(off)->influenceOnLandscape(0);
    BrokenLine3D* in = line({Vector3D(-5, 3, 1), Vector3D(20, 3, 1)});
    std::vector<PLine> lines;
    z->collect_lines(lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].get(), LandscapeModificator::has_me(in));
}

namespace
{
// An area over the unit chart square [lo, hi]^2 with one contents.
Area* AddArea(ZMatrix& z, double lo, double hi, Contents* contents)
{
    // A behaviour already on the terrain is reused, so a second call adds its area beside the
    // first instead of replacing it.
    AreaEditBehaviour* behaviour = AreaEditBehaviour::Of(&z);
    if (!behaviour)
    {
        behaviour = new AreaEditBehaviour();
        z.attach_behaviour(behaviour);
    }
    auto* region = new Polyangle(RGB_Color(0, 0, 0), 0);
    region->add_point_data(Vector2D(lo, lo));
    region->add_point_data(Vector2D(hi, lo));
    region->add_point_data(Vector2D(hi, hi));
    region->add_point_data(Vector2D(lo, hi));
    auto* area = new Area(region);
    area->add_contents(contents);
    behaviour->get_areas()->insert_area(area);
    return area;
}

bool Inside(int i, int j, int n, double lo, double hi)
{
    const double s = double(i) / n, t = double(j) / n;
    return lo < s && s < hi && lo < t && t < hi;
}
} // namespace

namespace
{
// The iteration line by line: each line's rows, then the Thomas solve.
struct LineByLine : Solution
{
    using Solution::Solution;
    // One iteration is a sweep along x and then one along y, each reading m_current and writing
    // m_working. It serves as the plain reference for the solver's own sweeps, so its order of
    // arithmetic matters: results are compared exactly.
    void one_iteration() override
    {
        const int nx = dimension_x(), ny = dimension_y();
        double c0, v0, cN, vN;
        FMatrix* u = m_current;
        FMatrix* w = m_working;
        // The loop below skips the first and last j, so the corners are set here from the border
        // relation: value = v - c * neighbour.
        x_boundaries(c0, v0, cN, vN, 0);
        (*w)[0][0] = float(v0 - c0 * (*u)[0][1]);
        (*w)[nx - 1][0] = float(vN - cN * (*u)[nx - 1][1]);
        x_boundaries(c0, v0, cN, vN, short(ny - 1));
        (*w)[0][ny - 1] = float(v0 - c0 * (*u)[0][ny - 2]);
        (*w)[nx - 1][ny - 1] = float(vN - cN * (*u)[nx - 1][ny - 2]);
        for (int j = 1; j < ny - 1; ++j)
        {
            init_x_coefficient(short(j));
            // Takes the last index, like Progon, and leaves the solved line in m_X.
            progon(nx - 1);
            for (int i = 0; i < nx; ++i)
                (*w)[i][j] = float(m_X[i]);
        }
        // The y sweep must start from what the x sweep wrote. The local pointers are plain copies,
        // so they have to be fetched again after the swap.
        std::swap(m_current, m_working);
        u = m_current;
        w = m_working;
        y_boundaries(c0, v0, cN, vN, 0);
        (*w)[0][0] = float(v0 - c0 * (*u)[1][0]);
        (*w)[0][ny - 1] = float(vN - cN * (*u)[1][ny - 1]);
        y_boundaries(c0, v0, cN, vN, short(nx - 1));
        (*w)[nx - 1][0] = float(v0 - c0 * (*u)[nx - 2][0]);
        (*w)[nx - 1][ny - 1] = float(vN - cN * (*u)[nx - 2][ny - 1]);
        for (int i = 1; i < nx - 1; ++i)
        {
            init_y_coefficient(short(i));
            progon(ny - 1);
            for (int j = 0; j < ny; ++j)
                (*w)[i][j] = float(m_X[j]);
        }
        // Leaves the newest heights in m_current, where the next iteration reads them.
        std::swap(m_current, m_working);
    }
};
} // namespace

// Runs Solution and the reference above on equal terrains, in all four combinations of the two
// flags, and demands identical heights.
TEST_F(TerrainScene, SweepsSolveLinesSideBySideAsLineByLine)
{
    line({Vector3D(3, 2, 30), Vector3D(20, 25, -12), Vector3D(31, 9, 44)});
    struct Case
    {
        bool inPlace, half;
    };
    for (const Case c :
         {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}})
    {
        ZMatrix* a = terrain(5);
        ZMatrix* b = terrain(5);
        // Seeded anew for each case, and each drawn height goes to both terrains, so the pair
        // starts out equal.
        std::mt19937 gen(3);
        std::uniform_real_distribution<float> h(-5.0f, 5.0f);
        for (int i = 0; i < a->get_nu(); ++i)
            for (int j = 0; j < a->get_nv(); ++j)
                (*a)[i][j] = (*b)[i][j] = h(gen);
        for (ZMatrix* z : {a, b})
        {
            std::vector<PLine> lines;
            z->collect_lines(lines);
            z->update_lines(lines);
        }
        // The steps differ in x and y, so mixing up the two directions would change the result.
        const Step_Dimension sx{1.0f, 33}, sy{0.5f, 33};
        Math::SetRand(1);
        {
            Solution s(a, a, nullptr, sx, sy, 1.0f, {}, {}, c.inPlace, false, false, c.half);
            s.main_loop(3, nullptr);
        }
        // Back to the seed the first solution had, so that both see the same random numbers.
        Math::SetRand(1);
        {
            LineByLine s(b, b, nullptr, sx, sy, 1.0f, {}, {}, c.inPlace, false, false, c.half);
            s.main_loop(3, nullptr);
        }
        EXPECT_EQ(Heights(*a), Heights(*b)) << c.inPlace << c.half;
        EXPECT_NE(Heights(*a), std::vector<float>(33 * 33, 0.0f));
    }
}

// Solves the same lines with and without a smoothing area. Outside the outline the heights must
// match exactly, which depends on runs being repeatable.
TEST_F(TerrainScene, SmoothingAreasChangeHeightsOnlyInsideTheirOutline)
{
    const int n = 32;
    ZMatrix* plain = terrain(5);
    line({Vector3D(2, 3, 40), Vector3D(16, 28, -20), Vector3D(30, 5, 60)});
    plain->run_solution();
    const std::vector<float> without = Heights(*plain);

    ZMatrix* smoothed = terrain(5);
    AddArea(*smoothed, 0.3, 0.7, new SolutionParametersContents(spcSmoothing, 1.0f, 0.0f));
    smoothed->run_solution();
    const std::vector<float> with = Heights(*smoothed);
    int changed = 0;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
        {
            const size_t k = size_t(i) * (n + 1) + size_t(j);
            if (Inside(i, j, n, 0.3, 0.7))
                changed += with[k] != without[k];
            else
                ASSERT_EQ(with[k], without[k]) << i << ", " << j;
        }
    // Without this the test would also pass if the area did nothing.
    EXPECT_GT(changed, 0);
}

TEST_F(TerrainScene, AreaContentsFreezeNodesInsideTheirOutline)
{
    const int n = 16;
    ZMatrix* z = terrain(4);
    const Step_Dimension step{1.0f, short(n + 1)};
    {
        // No area-edit behaviour: nothing acts.
        Solution s(z, z, nullptr, step, step, 1.0f, {}, {}, true, true, false, false);
        EXPECT_EQ(s.createAreaCoefficient(), 0);
    }
    AddArea(*z, 0.2, 0.6, new SolutionParametersContents(spcFreezing, 1.0f, 0.5f));
    AddArea(*z, 0.25, 0.75, new SolutionParametersContents(spcSmoothing, 1.0f, 0.5f));
    Solution s(z, z, nullptr, step, step, 1.0f, {}, {}, true, true, false, false);
    // Only the freezing area counts here, though the smoothing one overlaps it. Nodes 4 to 9 in
    // each direction (0.25 to 0.5625) are frozen, and nothing else.
    EXPECT_EQ(s.createAreaCoefficient(), 1);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            EXPECT_EQ(s.getBoundaryAttribute(i, j), Inside(i, j, n, 0.2, 0.6)) << i << ", " << j;
    // The smoothing area unfreezes what it covers.
    s.freezeAll();
    // With everything frozen first, the one smoothing area opens the nodes it covers: (8, 8) is at
    // 0.5 and inside, (0, 0) stays frozen.
    EXPECT_EQ(s.smoothArea(), 1);
    EXPECT_FALSE(s.getBoundaryAttribute(8, 8));
    EXPECT_TRUE(s.getBoundaryAttribute(0, 0));
}

TEST(SolutionParametersContentsTest, CoefficientsCopiesAndRecords)
{
    SolutionParametersContents defaults;
    EXPECT_EQ(defaults.get_type(), spcCoefficients);
    EXPECT_FLOAT_EQ(defaults.get_scale(), 1.0f);
    EXPECT_FLOAT_EQ(defaults.get_dispersion(), 0.5f);
    EXPECT_STREQ(defaults.getMetaClass()->getName(), "SolutionParametersContents");

    // Dispersion 0: 10 scale, one random number drawn all the same.
    SolutionParametersContents fixed(spcSmoothing, 0.25f, 0.0f);
    Math::SetRand(1);
    EXPECT_FLOAT_EQ(fixed.makeKoefficient(), 2.5f);
    // This is the second number after the seed only if makeKoefficient drew exactly one; the lines
    // below draw and drop the first to compare.
    const double next = Math::Rand();
    Math::SetRand(1);
    Math::Rand();
    EXPECT_EQ(Math::Rand(), next);
    SolutionParametersContents spread(spcCoefficients, 2.0f, 0.5f);
    Math::SetRand(1);
    const double r = Math::Rand();
    Math::SetRand(1);
    // The factor is 10 * scale * (0.5 + r * 0.5) at this dispersion: r = 0.4 would give 20 * 0.7 =
    // 14.
    EXPECT_FLOAT_EQ(spread.makeKoefficient(), float(20.0 * (0.5 + r * 0.5)));

    std::unique_ptr<Contents> copy(fixed.Clone());
    auto* typed = g_cast<SolutionParametersContents>(copy.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->get_type(), spcSmoothing);
    EXPECT_FLOAT_EQ(typed->get_scale(), 0.25f);

    ompstream os;
    fixed.write(os);
    const std::string bytes(os.buffer(), size_t(os.length()));
    // Version, type, dispersion, scale.
    ASSERT_EQ(bytes.size(), 10u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 1);
    SolutionParametersContents back;
    impstream is(bytes.data(), long(bytes.size()));
    back.read(is);
    ompstream again;
    back.write(again);
    // Writing the object read back must give the same bytes, which covers every field in the
    // record at once.
    EXPECT_EQ(std::string(again.buffer(), size_t(again.length())), bytes);
    SolutionParametersContents cut;
    // Five bytes hold the version, the type and three of the four bytes of the dispersion, so
    // reading has to fail inside a number.
    impstream shortStream(bytes.data(), 5);
    EXPECT_ANY_THROW(cut.read(shortStream));
}

// A solution holds the lock from its construction to its destruction. Busy tells whether another
// thread holds it, so the holder itself gets false.
TEST(SolutionThreads, OneSolutionRunsAtATime)
{
    FMatrix field(5, 5);
    field.zero();
    const Step_Dimension step{1.0f, 5};
    bool busy = false;
    {
        LinearDiffusionEquationSolution s(&field, nullptr, step, step, 1.0f, {}, {}, true, false);
        // Joining at once makes it correct to read the plain bool afterwards without further
        // synchronisation.
        std::thread([&] { busy = SolutionLock::Busy(); }).join();
        EXPECT_TRUE(busy);
        // The holding thread may take it again.
        EXPECT_FALSE(SolutionLock::Busy());
        // Declared after the solution, so it is released first; main_loop runs with the lock taken
        // twice by one thread.
        const SolutionLock again;
        s.main_loop(2, nullptr);
    }
    std::thread([&] { busy = SolutionLock::Busy(); }).join();
    EXPECT_FALSE(busy);
}

TEST_F(TerrainScene, SegmentsLeavingTheTerrainAreDroppedWholeAndBordersFollowFrozenNodes)
{
    ZMatrix* z = terrain(4);
    // The second segment ends beyond the last node (16): dropped whole.
    line({Vector3D(1, 1, 3), Vector3D(5, 1, 7), Vector3D(16.5, 1, 9)});
    std::vector<PLine> lines;
    z->collect_lines(lines);
    z->update_lines(lines);
    const Step_Dimension step{1.0f, 17};
    Solution s(z, z, nullptr, step, step, 1.0f, {}, {}, true, false, true, false);
    // Only nodes 1 to 5 of the first segment are fixed. The part of the second that lies within
    // the terrain, nodes 6 to 16, stays free.
    for (int i = 0; i <= 16; ++i)
        EXPECT_EQ(s.getBoundaryAttribute(i, 1), i >= 1 && i <= 5) << i;
    EXPECT_FLOAT_EQ((*s.getHeightMatrix())[5][1], 7.0f);

    // A node frozen beside the border pulls the border node to its height.
    s.putHeight(1, 9, 4.5);
    s.main_loop(1, nullptr);
    EXPECT_FLOAT_EQ((*z)[0][9], 4.5f);
    EXPECT_FLOAT_EQ((*z)[1][9], 4.5f);
}

// The nodes the lines fix, as the erosion plug-in asks for them.
TEST_F(TerrainScene, BoundaryAttributesAreTheNodesOfTheLines)
{
    ZMatrix* z = terrain(5);
    line({Vector3D(0, 16, 5), Vector3D(32, 16, 5)});
    line({Vector3D(8, 0, 1), Vector3D(8, 10, 1)});
    z->run_solution();
    // Deliberately not the terrain's size: the checks below show that the call resizes it to 33 by
    // 33.
    BitMatrix bits(3, 3);
    z->getBoundaryAttribute(bits);
    ASSERT_EQ(bits.get_nu(), 33);
    ASSERT_EQ(bits.get_nv(), 33);
    int set = 0;
    for (int u = 0; u <= 32; ++u)
        for (int v = 0; v <= 32; ++v)
        {
            const bool onLine = v == 16 || (u == 8 && v <= 10);
            EXPECT_EQ(bits.get_bit(u, v) != 0, onLine) << u << "," << v;
            set += bits.get_bit(u, v) != 0;
        }
    // The full line gives 33 nodes and the short one 11 (v from 0 to 10). They don't meet, as the
    // first runs at v = 16, so no node is counted twice.
    EXPECT_EQ(set, 33 + 11);
}
