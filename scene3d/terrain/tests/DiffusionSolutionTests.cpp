#include "scene3d/terrain/DiffusionSolution.h"

#include "image/GTools.h"
#include "math/FMatrix.h"
#include "math/Vector3D.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lines/BrokenLine3D.h"
#include "scene3d/terrain/LandscapeModificator.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#if MRV_HAVE_LAPACK
extern "C" void dgtsv_(const int* n, const int* nrhs, double* dl, double* d, double* du,
                       double* b, const int* ldb, int* info);
#endif

using namespace scenetest;

TEST(DiffusionSolutionTest, ThomasSolveAgreesWithLapack)
{
#if !MRV_HAVE_LAPACK
    GTEST_SKIP() << "LAPACK is not installed";
#else
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> off(-1.0, 1.0);
    for (int system = 0; system < 1000; ++system)
    {
        const int n = 2 + system % 300; // unknowns
        std::vector<double> a(n), b(n), c(n), f(n), x(n), alpha(n), beta(n);
        for (int i = 0; i < n; ++i)
        {
            a[i] = i ? off(gen) : 0.0;
            c[i] = i < n - 1 ? off(gen) : 0.0;
            b[i] = (std::fabs(a[i]) + std::fabs(c[i]) + 0.1 + std::fabs(off(gen))) *
                   (off(gen) < 0 ? -1.0 : 1.0);
            f[i] = 100.0 * off(gen);
        }
        LinearDiffusionEquationSolution::Progon(n - 1, a.data(), b.data(), c.data(), f.data(),
                                                x.data(), alpha.data(), beta.data());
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
        ASSERT_LT(err, 1e-12 * norm) << "system " << system;
    }
#endif
}

namespace
{
// A terrain and its skeleton lines in the current scene.
struct TerrainScene : ::testing::Test
{
    TerrainScene() { G3D_Object::SetScene(&scene); }
    ~TerrainScene() override { G3D_Object::SetScene(nullptr); }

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
        l->attach(new BrokLineLandModificator());
        scene.insert(l);
        return l;
    }
    static std::vector<float> Heights(const ZMatrix& z)
    {
        std::vector<float> out;
        for (int i = 0; i < z.get_nu(); ++i)
            out.insert(out.end(), z[i], z[i] + z.get_nv());
        return out;
    }

    Tree<G3D_Scene> scene;
};

struct InterruptingProgress : SolutionProgress
{
    void info(double) override { GTools::Interrupt(); }
};
}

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
    EXPECT_EQ(LinearDiffusionEquationSolution::get_total_value(), lines);
    EXPECT_EQ(LinearDiffusionEquationSolution::get_current_value(), lines);
    EXPECT_FALSE(z->get_dirty());
    const std::vector<float> first = Heights(*z);
    EXPECT_NE((*z)[128][128], 0.0f);
    z->clear();
    z->run_solution();
    const std::vector<float> second = Heights(*z);
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

TEST_F(TerrainScene, EscapeLeavesTheTerrainDirtyAndNoLinesLeaveItAlone)
{
    ZMatrix* z = terrain(6);
    (*z)[3][4] = 7.0f;
    z->invalidate_skin();
    const std::vector<float> before = Heights(*z);
    z->run_solution();
    EXPECT_FALSE(z->get_dirty());
    EXPECT_EQ(Heights(*z), before);

    line({Vector3D(1, 1, 5), Vector3D(50, 40, 20)});
    z->invalidate_skin();
    InterruptingProgress esc;
    z->run_solution(&esc);
    EXPECT_TRUE(Solution::Interrupted());
    EXPECT_TRUE(z->get_dirty());
    GTools::ResetInterrupt();
}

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
