// The terrain's diffusion solution: the line solve beside LAPACK's dgtsv on
// the same systems, and the whole coarse-to-fine run with one skeleton line
// beside the same coarse levels followed by Eigen's conjugate gradients on
// the finest grid's steady-state system with the same pinned nodes, started
// from the field our finest level starts from and stopped at the residual
// our result reaches: the same work, the finest level done by another
// solver. Either anchor is skipped when it is not installed.
#include "math/FMatrix.h"
#include "math/Vector3D.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lines/BrokenLine3D.h"
#include "scene3d/terrain/DiffusionSolution.h"
#include "scene3d/terrain/LandscapeModificator.h"
#include "scene3d/terrain/ZMatrix.h"

#include <benchmark/benchmark.h>

#ifdef MRV_HAVE_EIGEN
#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCore>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#ifdef MRV_HAVE_LAPACK
extern "C" void dgtsv_(const int* n, const int* nrhs, double* dl, double* d, double* du, double* b,
                       const int* ldb, int* info);
#endif

namespace
{
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The rows of a terrain's grid line as the solution builds them: random
// coefficients scaled by tau/dx^2, a frozen node now and then, the border
// held at its value.
struct LineSystems
{
    LineSystems(int count, int n) : count(count), n(n)
    {
        std::mt19937 rng(17);
        std::uniform_real_distribution<double> r(0.0, 1.0);
        const size_t all = size_t(count) * size_t(n);
        a.resize(all);
        b.resize(all);
        c.resize(all);
        f.resize(all);
        for (int s = 0; s < count; ++s)
        {
            double* A = &a[size_t(s) * n];
            double* B = &b[size_t(s) * n];
            double* C = &c[size_t(s) * n];
            double* F = &f[size_t(s) * n];
            std::vector<double> k(static_cast<size_t>(n));
            for (double& v : k)
                v = 10.0 * ((1 - 0.73) + r(rng) * 0.73);
            A[0] = C[0] = A[n - 1] = C[n - 1] = 0;
            B[0] = B[n - 1] = 1;
            F[0] = 10 * r(rng);
            F[n - 1] = 10 * r(rng);
            for (int i = 1; i < n - 1; ++i)
            {
                if (r(rng) < 0.01)
                {
                    A[i] = C[i] = 0;
                    B[i] = 1;
                    F[i] = 50 * r(rng);
                    continue;
                }
                A[i] = k[size_t(i - 1)];
                C[i] = k[size_t(i + 1)];
                B[i] = -(A[i] + C[i] + 1);
                F[i] = -100 * r(rng);
            }
        }
    }
    int count, n;
    std::vector<double> a, b, c, f;
};
} // namespace

/// progon on 512 line systems of 4097 nodes (one sixteenth of a half sweep
/// of a 4097 terrain): progon_vs_dgtsv is dgtsv's time over ours (goal
/// >= 1.0).
void BM_Progon(benchmark::State& state)
{
    static const LineSystems systems(512, 4097);
    const int n = systems.n;
    const size_t all = systems.a.size();
    const size_t length = static_cast<size_t>(n);
    std::vector<double> x(length), alpha(length), beta(length);
    std::vector<double> dl(all), d(all), du(all), rhs(all);
    double tOurs = 0, tLapack = 0, sink = 0;
    for (auto _ : state)
    {
        double t = Now();
        for (int s = 0; s < systems.count; ++s)
        {
            const size_t o = size_t(s) * n;
            LinearDiffusionEquationSolution::Progon(n - 1, &systems.a[o], &systems.b[o],
                                                    &systems.c[o], &systems.f[o], x.data(),
                                                    alpha.data(), beta.data());
            sink += x[size_t(n / 2)];
        }
        tOurs += Now() - t;
#ifdef MRV_HAVE_LAPACK
        // dgtsv overwrites its arrays: fresh copies, outside the time.
        std::memcpy(dl.data(), systems.a.data(), all * sizeof(double));
        std::memcpy(d.data(), systems.b.data(), all * sizeof(double));
        std::memcpy(du.data(), systems.c.data(), all * sizeof(double));
        std::memcpy(rhs.data(), systems.f.data(), all * sizeof(double));
        t = Now();
        for (int s = 0; s < systems.count; ++s)
        {
            const size_t o = size_t(s) * n;
            const int nrhs = 1;
            int info = 0;
            // Below-diagonal entries start at row 1.
            dgtsv_(&n, &nrhs, &dl[o + 1], &d[o], &du[o], &rhs[o], &n, &info);
            sink += rhs[o + size_t(n / 2)];
        }
        tLapack += Now() - t;
#endif
    }
    benchmark::DoNotOptimize(sink);
    const double rows = double(systems.count) * n * double(state.iterations());
    state.counters["progon_rows_per_s"] = rows / tOurs;
#ifdef MRV_HAVE_LAPACK
    state.counters["dgtsv_rows_per_s"] = rows / tLapack;
    state.counters["progon_vs_dgtsv"] = tLapack / tOurs;
#else
    state.SetLabel("LAPACK not installed: no anchor");
#endif
}
BENCHMARK(BM_Progon)->Unit(benchmark::kMillisecond)->Iterations(10);

/// One iteration (two half sweeps) of the solver on a 4097 x 4097 field:
/// cell_updates_per_s is the cells written per second and half sweep
/// (one thread; aim >= 1 G).
void BM_HalfSweeps(benchmark::State& state)
{
    const short n = 4097;
    FMatrix field(n, n);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> h(-50.0f, 50.0f);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            field[i][j] = h(rng);
    const Step_Dimension step{1.0f, n};
    LinearDiffusionEquationSolution solver(&field, nullptr, step, step, 1.0f, BoundaryCondition(),
                                           BoundaryCondition(), true, false);
    for (short i = 0; i < n; ++i)
        for (short j = 0; j < n; ++j)
            solver.putKoefficient(i, j, 0.5f + float((i ^ j) & 7) * 0.25f);
    double t = 0;
    for (auto _ : state)
    {
        const double a = Now();
        solver.one_iteration();
        t += Now() - a;
    }
    benchmark::DoNotOptimize(field[n / 2][n / 2]);
    const double cells = 2.0 * double(n - 2) * n * double(state.iterations());
    state.counters["cell_updates_per_s"] = cells / t;
}
BENCHMARK(BM_HalfSweeps)->Unit(benchmark::kMillisecond)->Iterations(4);

namespace
{
// A terrain of 2^p + 1 nodes a side with one skeleton line across it, in a
// scene of its own. Dispersion 0: the coefficients are uniform and the
// steady state is Laplace's equation, a symmetric system.
struct SolvedTerrain
{
    explicit SolvedTerrain(int power)
    {
        G3D_Object::SetScene(scene);
        terrain = new ZMatrix(static_cast<unsigned short>(power), 0, 0, 1, 1);
        terrain->set_dispersion(0);
        scene->insert(terrain);
        const double s = double(terrain->get_nu() - 1);
        auto* line = new BrokenLine3D();
        line->insert_last(Vector3D(0.1 * s, 0.2 * s, 40));
        line->insert_last(Vector3D(0.5 * s, 0.7 * s, 120));
        line->insert_last(Vector3D(0.9 * s, 0.6 * s, -30));
        line->attach(new BrokLineLandModificator());
        scene->insert(line);
    }
    ~SolvedTerrain()
    {
        G3D_Object::SetScene(nullptr);
        scene->shut_down();
        delete scene;
    }
    // Cells written by one run: per level, two half sweeps per iteration,
    // each over (n - 2) lines of n nodes.
    double cell_updates() const
    {
        const int p = terrain->get_power_two();
        int k = terrain->get_iterations();
        double cells = 0;
        for (int level = std::min(p, 5); level <= p; ++level)
        {
            k = std::max(k / 2, 1);
            const double n = double((1 << level) + 1);
            cells += double(k) * 2 * (n - 2) * n;
        }
        return cells;
    }

    G3D_Scene* scene = new G3D_Scene();
    ZMatrix* terrain = nullptr;
};

#ifdef MRV_HAVE_EIGEN
// The steady state of the solved terrain: free inner nodes obey the
// five-point Laplacian, the border and the skeleton line's nodes are pinned
// at the heights of our result.
struct SteadyState
{
    explicit SteadyState(ZMatrix& z)
    {
        const int n = z.get_nu();
        const Step_Dimension sx{z.get_dx(), short(n)}, sy{z.get_dy(), short(n)};
        // The line's nodes, projected as the finest level projects them.
        Solution pins(&z, &z, nullptr, sx, sy, z.get_dx(), BoundaryCondition(), BoundaryCondition(),
                      true, false, true, false);
        const BitMatrix& frozen = pins.getYesMatrix();
        index.assign(size_t(n) * n, -1);
        long unknowns = 0;
        for (int i = 1; i < n - 1; ++i)
            for (int j = 1; j < n - 1; ++j)
                if (!frozen.get_bit(i, j))
                    index[size_t(i) * n + j] = unknowns++;
        A.resize(unknowns, unknowns);
        A.reserve(Eigen::VectorXi::Constant(unknowns, 5));
        rhs = Eigen::VectorXd::Zero(unknowns);
        ours.resize(unknowns);
        for (int i = 1; i < n - 1; ++i)
            for (int j = 1; j < n - 1; ++j)
            {
                const long row = index[size_t(i) * n + j];
                if (row < 0)
                    continue;
                ours[row] = z[i][j];
                A.insert(row, row) = 4.0;
                const int ni[4] = {i - 1, i + 1, i, i}, nj[4] = {j, j, j - 1, j + 1};
                for (int e = 0; e < 4; ++e)
                {
                    const long col = index[size_t(ni[e]) * n + nj[e]];
                    if (col >= 0)
                        A.insert(row, col) = -1.0;
                    else
                        rhs[row] += z[ni[e]][nj[e]];
                }
            }
        A.makeCompressed();
        residual = (rhs - A * ours).norm() / rhs.norm();
    }
    std::vector<long> index;
    Eigen::SparseMatrix<double, Eigen::RowMajor> A;
    Eigen::VectorXd rhs, ours;
    double residual = 0;
};
#endif
} // namespace

#ifdef MRV_HAVE_EIGEN
namespace
{
/// The field of the finest level's solution as it starts (the coarse
/// levels' result refined, the line's nodes pinned), caught when that
/// solution has projected the lines, and how long the run took to get there.
struct FinestStart
{
    ZMatrix* terrain = nullptr;
    double began = 0, coarse_s = 0;
    std::vector<float> field;

    static void Caught(GCallBackReason, void* info, void* data)
    {
        auto* self = static_cast<FinestStart*>(data);
        const Solution* s = *static_cast<Solution**>(info);
        if (s->get_ZMatrix() != self->terrain || s->get_owner() != self->terrain ||
            !self->field.empty())
            return;
        self->coarse_s = Now() - self->began;
        const int n = self->terrain->get_nu();
        self->field.resize(size_t(n) * n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                self->field[size_t(i) * n + j] = (*self->terrain)[i][j];
    }
};
} // namespace
#endif

/// run_solution with one skeleton line on a 1025 or 4097 terrain:
/// cell_updates_per_s counts the cells written per second (one thread);
/// ours_vs_eigen_cg is the anchor's time over ours (goal >= 1.0): our coarse
/// levels (coarse_s, timed in a second run) and then Eigen's
/// ConjugateGradient (diagonal preconditioner) on the finest grid from the
/// field our finest level starts from, stopped at our relative residual;
/// residual is that relative residual of our result, start_residual the
/// start's.
void BM_RunSolution(benchmark::State& state)
{
    const int power = int(state.range(0));
    SolvedTerrain t(power);
    double tOurs = 0;
    for (auto _ : state)
    {
        t.terrain->clear();
        t.terrain->invalidate_skin();
        const double a = Now();
        t.terrain->run_solution();
        tOurs += Now() - a;
    }
    const double runs = double(state.iterations());
    state.counters["ours_s"] = tOurs / runs;
    state.counters["cell_updates_per_s"] = t.cell_updates() * runs / tOurs;
#ifdef MRV_HAVE_EIGEN
    // A second run, untimed but for its coarse levels, catches the start.
    FinestStart start;
    start.terrain = t.terrain;
    Solution::RegisterCallback(Solution::boundary_made, &FinestStart::Caught, &start);
    t.terrain->clear();
    t.terrain->invalidate_skin();
    start.began = Now();
    t.terrain->run_solution();
    Solution::UnRegisterCallback(Solution::boundary_made, &FinestStart::Caught, &start);
    if (start.field.empty())
    {
        state.SkipWithError("the finest level's start was not caught");
        return;
    }
    SteadyState steady(*t.terrain);
    Eigen::VectorXd guess(steady.ours.size());
    for (size_t k = 0; k < steady.index.size(); ++k)
        if (steady.index[k] >= 0)
            guess[steady.index[k]] = start.field[k];
    Eigen::ConjugateGradient<Eigen::SparseMatrix<double, Eigen::RowMajor>,
                             Eigen::Lower | Eigen::Upper>
        cg;
    cg.setTolerance(steady.residual);
    const double a = Now();
    cg.compute(steady.A);
    const Eigen::VectorXd x = cg.solveWithGuess(steady.rhs, guess);
    const double tEigen = Now() - a;
    benchmark::DoNotOptimize(x.data());
    state.counters["residual"] = steady.residual;
    state.counters["start_residual"] = (steady.rhs - steady.A * guess).norm() / steady.rhs.norm();
    state.counters["coarse_s"] = start.coarse_s;
    state.counters["eigen_cg_s"] = tEigen;
    state.counters["eigen_cg_iterations"] = double(cg.iterations());
    state.counters["ours_vs_eigen_cg"] = (start.coarse_s + tEigen) / (tOurs / runs);
#else
    state.SetLabel("Eigen not installed: no anchor");
#endif
}
BENCHMARK(BM_RunSolution)->Arg(10)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(1);
